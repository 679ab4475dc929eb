/*
 * Runs the year close and the deletion of all documents as the clerk sees them. Each action first
 * checks for unposted documents, then asks a chain of questions that must all get the expected
 * answer. Only then does it disable the controls of the "ddkn" table and hand the work to YearEnd.
 * Failures are logged and shown as one message. Both tables are refreshed after success or
 * failure. TFBilans is only the frameless progress dialog; YearChange moves it, fills its bar and
 * hides it again.
 */
#include "bookkeeping/year_end/year_close_window.h"

#include "bookkeeping/year_end/year_end.h"

#include "platform/prompt/prompt.h"
#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace bookkeeping {

using widgets::Answer;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// True only when the clerk's answer is exactly `wanted`; any other answer, including a cancelled
// prompt, counts as a refusal.
bool answered(const char *question, Answer wanted) { return widgets::ask(s(question)) == wanted; }

} // namespace

TFBilans::TFBilans(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFBilans"));
    setWindowTitle(s("Zamknięcie roku i bilans otwarcia"));
    auto *col = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *fl = new QVBoxLayout(frame);
    auto *caption = new QLabel(s("Zamknięcie roku i bilans otwarcia"), frame);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    fl->addWidget(caption);
    fl->addWidget(new QLabel(s("Zamykanie roku i przenoszenie zapisów nie rozliczonych."), frame));
    bar_ = new QProgressBar(frame);
    fl->addWidget(bar_);
    fl->addWidget(new QLabel(s("Proszę czekać"), frame), 0, Qt::AlignHCenter);
    col->addWidget(frame);
    setMinimumWidth(380);
}

YearChange::YearChange(store::Database &db, store::Table *ddkn, store::Table *dparam, TFBilans *progress)
    : db_(db), ddkn_(ddkn), dparam_(dparam), progress_(progress)
{
}

// A database error while checking is shown and counts as a refusal. With no unposted documents it
// proceeds without asking.
bool YearChange::enteredDocumentsAccepted()
{
    bool entered = false;
    try {
        entered = YearEnd(db_).hasEnteredDocuments();
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    return !entered || answered("Istnieją nie zaksięgowane dokumenty. Kontynuować ?", Answer::Yes);
}

void YearChange::refresh()
{
    // Each table is refreshed on its own, and its error is swallowed, so a failure on "ddkn" still
    // lets "dparam" reload.
    for (store::Table *t : {ddkn_, dparam_}) {
        try {
            t->refresh();
        } catch (const std::exception &e) {
            prompt::swallowed("YearChange::refresh", e);
        }
    }
}

bool YearChange::closeYear()
{
    if (!enteredDocumentsAccepted())
        return false;
    // The first question asks whether to abandon the close, so only "No" goes on. The other three
    // need "Yes".
    if (!answered("Czy porzucić zamykanie roku ?", Answer::No)
        || !answered("Czy wykonano kopię bazy z bieżącego roku ?", Answer::Yes)
        || !answered("Czy wykonano rozrachunki ?", Answer::Yes)
        || !answered("Zamknąć rok i utworzyć bilans otwarcia ?", Answer::Yes))
        return false;
    ddkn_->disableControls();
    progress_->bar()->setValue(0);
    if (QScreen *sc = QApplication::primaryScreen())
        progress_->move(sc->availableGeometry().center() - progress_->rect().center());
    progress_->show();
    // Lets the dialog paint before the long transaction starts. User input stays queued, so
    // nothing can be clicked mid-close.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool ok = true;
    try {
        QProgressBar *bar = progress_->bar();
        // The numbering follows the columns of the index "ddkn" is currently sorted by, so the new
        // numbers match the grid the clerk sees.
        YearEnd(db_).closeYear(today(), YearEnd::indexColumns(db_, ddkn_->indexName()), [bar](int done, int total) {
            // A maximum of at least 1 keeps the bar out of Qt's busy mode (range 0..0) when the
            // book is empty, and the value is clamped to that maximum.
            bar->setMaximum(std::max(1, total));
            bar->setValue(std::min(done, std::max(1, total)));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception &e) {
        prompt::swallowed("YearChange::closeYear", e);
        ok = false;
    }
    // Controls come back and the tables reload whether the transaction committed or not.
    ddkn_->enableControls();
    if (!ok)
        widgets::showMessage(s("Wystapił błąd !"));
    refresh();
    progress_->hide();
    return ok;
}

bool YearChange::deleteAllData()
{
    if (!enteredDocumentsAccepted())
        return false;
    if (!answered("Czy porzucić usunięcie danych ?", Answer::No) || !answered("Czy wykonano kopię bazy ?", Answer::Yes)
        || !answered("Czy jesteś pewien ?", Answer::Yes)
        || !answered("Usunąć dane i ustawić rok księgowania na bieżący ?", Answer::Yes))
        return false;
    ddkn_->disableControls();
    bool ok = true;
    try {
        YearEnd(db_).deleteAllDocuments(today().year());
    } catch (const std::exception &e) {
        prompt::swallowed("YearChange::deleteAllData", e);
        ok = false;
    }
    ddkn_->enableControls();
    if (!ok)
        widgets::showMessage(s("Wystapił błąd !"));
    refresh();
    return ok;
}

} // namespace bookkeeping
