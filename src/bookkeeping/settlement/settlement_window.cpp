/*
 * Runs the settlement of the whole book and, optionally, the export of open receivables, showing
 * each on its own progress bar. The index of the checked radio button is passed to Settlement as
 * its Mode. start() disables the ddkn table's controls and the Start button, runs the settlement
 * and then the export, and turns both back on whether or not a step threw. It then refreshes the
 * table and shows one final message. Progress callbacks repaint the dialog while the work runs on
 * the calling thread.
 */
#include "bookkeeping/settlement/settlement_window.h"

#include "bookkeeping/settlement/settlement.h"

#include "platform/prompt/prompt.h"
#include "platform/store/table.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bookkeeping {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Moves a bar and lets the window repaint; clicks wait until the run is over.
Settlement::Progress barProgress(QProgressBar *bar)
{
    return [bar](int done, int total) {
        // The maximum never drops below 1, and the value is capped at it. With total 0 the bar
        // shows 0 of 1 instead of getting an empty range, and done 7 with total 5 shows 5 of 5.
        bar->setMaximum(std::max(1, total));
        bar->setValue(std::min(done, std::max(1, total)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace

TFRozrachunki::TFRozrachunki(store::Database &db, store::Table *ddkn, QWidget *parent)
    : QDialog(parent), db_(db), ddkn_(ddkn)
{
    setObjectName(QStringLiteral("TFRozrachunki"));
    setWindowTitle(QStringLiteral("Rozrachunki"));
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(s("Przeprowadź rozrachunki dla wszystkich kont"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    col->addWidget(title);

    auto *run = new QGridLayout;
    run->addWidget(new QLabel(QStringLiteral("Rozliczenie"), this), 0, 0);
    bar1_ = new QProgressBar(this);
    bar1_->setObjectName(QStringLiteral("settlementBar"));
    run->addWidget(bar1_, 0, 1);
    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("Start"));
    start_->setAutoDefault(false);
    run->addWidget(start_, 0, 2);
    col->addLayout(run);

    auto *kind = new QGroupBox(QStringLiteral("Rodzaj rozliczenia"), this);
    auto *kl = new QVBoxLayout(kind);
    auto *group = new QButtonGroup(kind);
    const char *captions[] = {"Normalne - nie rozliczone zapisy",
                              "Pełna odbudowa rozrachunków (gdy wystąpił błąd lub eksportujemy)",
                              "Tylko wycofanie wszystkich rozliczeń"};
    // The button id and the array index both equal i (0, 1, 2), the same numbers as
    // Settlement::Mode. mode() and the cast in start() depend on that order.
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QRadioButton(s(captions[i]), kind);
        modes_[i]->setObjectName(QStringLiteral("mode%1").arg(i));
        group->addButton(modes_[i], i);
        kl->addWidget(modes_[i]);
    }
    // Normal is checked when the dialog is built. Later choices stay because the dialog keeps its
    // widgets.
    modes_[0]->setChecked(true);
    col->addWidget(kind);

    export_ = new QCheckBox(s("Wyeksportuj listę niezapłaconych do programu Ordax"), this);
    export_->setObjectName(QStringLiteral("export"));
    col->addWidget(export_);
    col->addWidget(new QLabel(s("(Polecenie wyzeruje listę nie rozliczonych dokumentów w prog. Tytuły)"), this));
    auto *exp = new QHBoxLayout;
    exp->addWidget(new QLabel(QStringLiteral("Eksport danych "), this));
    bar2_ = new QProgressBar(this);
    bar2_->setObjectName(QStringLiteral("exportBar"));
    exp->addWidget(bar2_, 1);
    col->addLayout(exp);

    // OK only closes the dialog. The run is started by Start alone.
    auto [ok, cancel] = widgets::addOkCancel(this, col, false);
    Q_UNUSED(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(start_, &QPushButton::clicked, this, &TFRozrachunki::start);
    setMinimumWidth(460);
}

// Both bars go back to 0 of 100. barProgress changes the maximum during a run, so this restores it
// for the next one.
void TFRozrachunki::resetBars()
{
    for (QProgressBar *b : {bar1_, bar2_}) {
        b->setMaximum(100);
        b->setValue(0);
    }
}

int TFRozrachunki::mode() const
{
    // Returns 0 (Normal) if no button is checked.
    for (int i = 0; i < 3; ++i)
        if (modes_[i]->isChecked())
            return i;
    return 0;
}

void TFRozrachunki::start()
{
    const int m = mode();
    const bool withExport = export_->isChecked();
    // This check happens before anything is disabled or written, so a refused export changes
    // nothing.
    if (withExport && m != int(Settlement::Mode::Rebuild)) {
        widgets::showMessage(s("Eksport może być wykonany tylko przy włączonej opcji pełnej odbudowy rozrachunków"));
        return;
    }
    resetBars();
    ddkn_->disableControls();
    start_->setEnabled(false);
    bool ok = true;
    try {
        Settlement settlement(db_);
        // If run throws, the export is skipped. If the export throws after run succeeded, the
        // settlement stays done, but the user still sees the error message.
        settlement.run(Settlement::Mode(m), barProgress(bar1_));
        if (withExport) {
            bar2_->setValue(0);
            settlement.exportOpenReceivables(barProgress(bar2_));
        }
    } catch (const std::exception &e) {
        prompt::swallowed("TFRozrachunki::start", e);
        ok = false;
    }
    start_->setEnabled(true);
    ddkn_->enableControls();
    // The refresh has its own try, so a refresh failure is only logged and does not change the
    // message based on ok.
    try {
        ddkn_->refresh();
        if (m != int(Settlement::Mode::WithdrawOnly))
            ddkn_->first();
    } catch (const std::exception &e) {
        prompt::swallowed("TFRozrachunki::start refresh", e);
    }
    // A successful WithdrawOnly shows no message and leaves the table at its current record.
    if (!ok)
        widgets::showMessage(s("Wystąpił błąd podczas przeliczeń."));
    else if (m != int(Settlement::Mode::WithdrawOnly))
        widgets::showMessage(s("Zakończono pomyślnie"));
}

} // namespace bookkeeping
