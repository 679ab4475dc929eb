#pragma once

#include "data_deletion.h"

#include <QDialog>

class QCheckBox;

namespace widgets { class DateField; }

namespace dunning {

// "Usunięcie danych": the range and the kinds of records. Made once at
// start-up, so it shows the values of its last use.
class TFDelData : public QDialog {
    Q_OBJECT
public:
    explicit TFDelData(QWidget *parent = nullptr);
    DeletionChoice choice() const;

private:
    bool okClicked();
    widgets::DateField *from_, *to_;
    QCheckBox *entries_, *reminders_, *titles_;
};


// The menu command: the dialog, the three questions, the deletion.
void deleteData();

} // namespace dunning
