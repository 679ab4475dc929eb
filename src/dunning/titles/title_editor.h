#pragma once

#include <QDialog>

namespace widgets { class DBLookupCombo; }

namespace dunning {

// "Edycja tytułu wykonawczego": the header of the form and a button per
// section, on the title under edit in `Ttytn` (and its "tytn_n" record). It
// never posts: its caller stores or drops both by how it ends.
class TFEtytn : public QDialog {
    Q_OBJECT
public:
    explicit TFEtytn(QWidget *parent = nullptr);
    void okClicked();
    void insertOffice(); // "Wstaw do pola 7"
    // Opens the dialog of a section ('A' ... 'N') in the variant of "Typ".
    void openSection(char section);
    widgets::DBLookupCombo *officeList() const { return office_; }

private:
    widgets::DBLookupCombo *office_;
};


} // namespace dunning
