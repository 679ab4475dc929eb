#include "dunning/reminders/reminder_print_actions.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/registers/period_choice.h"
#include "dunning/reminders/print_range_dialog.h"
#include "dunning/reminders/reminder_layouts.h"
#include "dunning/reminders/reminder_register.h"

#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

namespace dunning {

namespace {

const QString kPrintedQuestion = QStringLiteral("Upomnienie było drukowane - kontynuować ?");

QWidget *owner()
{
    if (windows().FBupom && windows().FBupom->isVisible())
        return windows().FBupom.get();
    return windows().FMenu.get();
}

BodyTexts readBody()
{
    store::Query q(DM->DSP());
    q.setSql(QStringLiteral("SELECT * FROM param"));
    q.open();
    return q.first() ? BodyTexts::fromParam(q) : BodyTexts{};
}

// The preview of laid-out pages; true when they were printed from it.
bool showPreview(const report::Document &doc)
{
    if (doc.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak danych do wydruku."));
        return false;
    }
    report::PreviewDialog dlg(doc, owner());
    dlg.setWindowTitle(doc.title);
    widgets::execDialog(&dlg);
    return dlg.printed();
}

// Records that the reminder went to the printer: one post of its header.
void markPrinted(qint64 idUpn)
{
    store::Table *h = DM->Tupn;
    if (h->integer(QStringLiteral("Id_upn")) != idUpn && !h->locate(QStringLiteral("Id_upn"), idUpn))
        return;
    try {
        h->edit();
        if (h->logical(QStringLiteral("Wyslane"))) {
            h->cancel();
            return;
        }
        h->setLogical(QStringLiteral("Wyslane"), true);
        h->post();
    } catch (...) {
        if (h->state() != store::State::Browse)
            h->cancel();
        throw;
    }
}

// While a statement or register is made: the period dialog's filter, order
// and range on the headers view; afterwards the register's own again, on the
// reminder the user was on.
class PeriodView {
public:
    explicit PeriodView(store::Table &t) : t_(t), filtered_(t.isFiltered()), index_(t.indexName())
    {
        if (t.recordCount() > 0)
            current_ = t.integer(QStringLiteral("Id_upn"));
    }
    ~PeriodView()
    {
        try {
            t_.setFiltered(filtered_);
            if (ranged_) {
                t_.cancelRange();
                if (windows().FBupom)
                    windows().FBupom->setSortOrder(windows().FBupom->sortOrder());
                else
                    t_.setIndexName(index_);
            }
            t_.refresh();
            if (current_)
                t_.locate(QStringLiteral("Id_upn"), current_);
        } catch (const std::exception &e) {
            widgets::showError(e);
        }
    }
    void apply(const TFfind_period::Range &range)
    {
        if (!range.withCancelled)
            t_.setFiltered(true);
        if (range.kind == TFfind_period::ByDates) {
            ranged_ = true;
            t_.setIndexName(QStringLiteral("data1"));
            t_.setRange({range.dateFrom}, {range.dateTo});
        } else if (range.kind == TFfind_period::ByNumbers) {
            ranged_ = true;
            t_.setIndexName(QStringLiteral("numer1"));
            t_.setRange({range.numberFrom}, {range.numberTo});
        }
    }

private:
    store::Table &t_;
    bool filtered_;
    QString index_;
    qint64 current_ = 0;
    bool ranged_ = false;
};

void printPeriodReport(bool fullRegister)
{
    if (!windows().Ffind_period)
        return;
    windows().Ffind_period->clearNumbers();
    if (widgets::execDialog(windows().Ffind_period.get()) != QDialog::Accepted)
        return;
    try {
        PeriodView view(*DM->Tupn);
        view.apply(windows().Ffind_period->range());
        const report::Document doc =
            fullRegister ? reminderRegister(*DM->Tupn, DM->DSP(), windows().FBupom.get() && windows().FBupom->registerWithoutCosts())
                         : reminderStatement(*DM->Tupn);
        showPreview(doc);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

} // namespace

// Prints the form of the header under the cursor straight to the printer, and
// its copy when asked. A printed reminder asks first; "Nie" leaves out only
// the original. False when the user cancelled or the printer refused: a range
// stops there.
bool printCurrentReminder(bool withCopy)
{
    store::Table *h = DM->Tupn;
    const qint64 id = h->integer(QStringLiteral("Id_upn"));
    const bool original =
        !h->logical(QStringLiteral("Wyslane")) || widgets::ask(kPrintedQuestion) == widgets::Answer::Yes;
    const int runs = (original ? 1 : 0) + (withCopy ? 1 : 0);
    if (runs == 0)
        return true;
    const report::Document doc = reminderForm(*h, *DM->Tupp, readBody(), DM->rates->rates());
    // The copy is not asked about. The mark is not cleared to get there, so a
    // copy the printer refuses cannot take away the mark of a printed original.
    for (int i = 0; i < runs; ++i) {
        if (!report::printReport(doc, report::PrintMode::Direct, owner()))
            return false;
        markPrinted(id);
    }
    return true;
}

void previewReminder()
{
    store::Table *h = DM->Tupn;
    try {
        if (h->recordCount() == 0)
            return;
        if (h->logical(QStringLiteral("Wyslane")) && widgets::ask(kPrintedQuestion) != widgets::Answer::Yes)
            return;
        const qint64 id = h->integer(QStringLiteral("Id_upn"));
        if (showPreview(reminderForm(*h, *DM->Tupp, readBody(), DM->rates->rates())))
            markPrinted(id);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void printReminder()
{
    try {
        if (DM->Tupn->recordCount() == 0)
            return;
        printCurrentReminder(true);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void previewInterestInformation()
{
    store::Table *h = DM->Tupn;
    if (h->recordCount() == 0)
        return;
    showPreview(interestInformation(*h, *DM->Tupp, DM->rates->rates(), QDate::currentDate()));
}

void printStatement() { printPeriodReport(false); }

void printRegister() { printPeriodReport(true); }

// ---------------------------------------------------------------- wiring

void registerReminderPrintouts()
{
    if (windows().FBupom) {
        windows().FBupom->printInterest = previewInterestInformation;
        windows().FBupom->preview = previewReminder;
        windows().FBupom->print = printReminder;
        windows().FBupom->printRange = [] { widgets::execDialog(windows().Fprint_range.get()); };
        windows().FBupom->printStatement = printStatement;
        windows().FBupom->printRegister = printRegister;
        windows().FBupom->updateButtons();
    }
    if (windows().FMenu) {
        windows().FMenu->setActionHandler(PrintReminderRange, [] { widgets::execDialog(windows().Fprint_range.get()); });
        windows().FMenu->setActionHandler(PrintReminderRegister, printRegister);
        windows().FMenu->setActionHandler(PrintReminderStatement, printStatement);
    }
}

} // namespace dunning
