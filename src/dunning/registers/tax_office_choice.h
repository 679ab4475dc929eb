#pragma once

#include <QDialog>

class QRadioButton;

namespace widgets { class DBLookupCombo; }

namespace dunning {

class TDM;

// "Według U.S.": which tax office's titles a title print covers. The office
// is kept in "Id1" of the scratch record of "temp1"; after "OK" the choice is
// in force for the title filter of the data module until the next "OK".
class TFfind_us : public QDialog {
    Q_OBJECT
public:
    explicit TFfind_us(TDM *dm, QWidget *parent = nullptr);

    // In force since the last "OK" ("Tylko wybrany Urząd Skarbowy").
    bool onlyChosen() const { return onlyChosen_; }
    // "Id_eus" of the office chosen at the last "OK"; 0 when none.
    qint64 chosenOffice() const { return chosenOffice_; }

    widgets::DBLookupCombo *officeList() const { return office_; }
    QRadioButton *allButton() const { return all_; }
    QRadioButton *onlyChosenButton() const { return only_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool okClicked();
    void ensureScratchRecord();
    TDM *dm_;
    widgets::DBLookupCombo *office_;
    QRadioButton *all_, *only_;
    bool onlyChosen_ = false;
    qint64 chosenOffice_ = 0;
};


} // namespace dunning
