#pragma once

#include "titles.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace widgets { class DBDateEdit; }

namespace dunning {

// "Rodzaj tytułu": TYT-1 or TYT-2; keeps the last choice.
class TFctype_add : public QDialog {
    Q_OBJECT
public:
    explicit TFctype_add(QWidget *parent = nullptr);
    TitleKind kind() const;
    void setKind(TitleKind kind);

private:
    QButtonGroup *group_;
};

// "Dane do tytułu": the receivable of a TYT-1 title made for a contractor.
// The fields keep their values from one showing to the next.
class TFEfakt : public QDialog {
    Q_OBJECT
public:
    explicit TFEfakt(QWidget *parent = nullptr);
    // What was typed; valid after the dialog ended with OK.
    TitleData data() const { return data_; }
    void okClicked();

private:
    QLineEdit *document_, *amount_, *costs_;
    widgets::DBDateEdit *date_;
    TitleData data_;
};

} // namespace dunning
