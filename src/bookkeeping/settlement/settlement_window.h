#pragma once

#include <QDialog>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace store { class Database; class Table; }

namespace bookkeeping {

// "Rozrachunki": the settlement of the whole book in one of three modes and
// the export of the open receivables to the reminders. Keeps its mode and
// export choice between showings.
class TFRozrachunki : public QDialog {
    Q_OBJECT
public:
    TFRozrachunki(store::Database &db, store::Table *ddkn, QWidget *parent = nullptr);

    void resetBars(); // done by the main window before each showing
    void start();     // "Start"

    QRadioButton *modeButton(int mode) const { return modes_[mode]; }
    QCheckBox *exportBox() const { return export_; }
    QPushButton *startButton() const { return start_; }
    QProgressBar *settlementBar() const { return bar1_; }
    QProgressBar *exportBar() const { return bar2_; }

private:
    int mode() const;
    store::Database &db_;
    store::Table *ddkn_;
    QRadioButton *modes_[3] = {};
    QCheckBox *export_;
    QPushButton *start_;
    QProgressBar *bar1_, *bar2_;
};

} // namespace bookkeeping
