/*
 * Builds, once, the windows that sit behind the main window's extra commands and wires them into
 * the menu's hooks and its `extraCommands` table. Every report window gets the same ReportContext,
 * so each one routes code lookups through `pick()`, which opens the contractors register or a
 * dictionary window and reads the chosen record. The search window gets a getter, not a table, so
 * each time it asks it follows the menu's closed-period mode. The bank statement window lives only
 * for one import, and `statementWindow()` returns it only while that import runs.
 */
#include "bookkeeping/frame/book_commands.h"

#include "bookkeeping/budget/budget_windows.h"
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/reports/report_layouts.h"
#include "bookkeeping/reports/report_windows.h"
#include "bookkeeping/settlement/settlement_window.h"
#include "bookkeeping/statements/statement_window.h"
#include "bookkeeping/summary/summary_window.h"
#include "bookkeeping/year_end/year_close_window.h"

#include "common/windows/contractors.h"
#include "platform/report/preview.h"
#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

#include <QAction>

namespace bookkeeping {

BookCommands::BookCommands(TFMenu *menu, TDM *dm) : QObject(menu), menu_(menu), dm_(dm)
{
    // The settlement window works on the same `Tddkn` view as the main grid, so the Settlements
    // hook refreshes that view once the dialog closes.
    settlement_ = new TFRozrachunki(dm->DBdochody(), dm->Tddkn, menu);
    progress_ = new TFBilans(menu);
    years_ = std::make_unique<YearChange>(dm->DBdochody(), dm->Tddkn, dm->Tdparam, progress_);
    // The year change reads the date from the menu, so it uses the same date the main window
    // checks against the book's year.
    years_->today = [menu] { return menu->today(); };

    ReportContext c;
    c.dm = dm;
    // The report windows call back into this object; they and this object are all children of the
    // menu.
    c.pick = [this](const QString &column, QVariant *value) { return pick(column, value); };
    c.closedYears = [menu] { return menu->closedPeriod(); };
    documents_ = new TFRdow(c, menu);
    account_ = new TFRkonto(c, menu);
    totals_ = new TFRrozdow(c, menu);
    unsettled_ = new TFRroz(c, menu);
    confirmation_ = new TFRpotw(c, menu);
    summary_ = new TFPodsumowanie(dm->DBdochody(), menu);
    // The choice is made on every call, so a search opened in closed-period mode looks through
    // `Tddknzo`.
    search_ = new TFSzukaj([this] { return menu_->closedPeriod() ? dm_->Tddknzo : dm_->Tddkn; }, menu);

    // The menu runs these hooks for the Opening balance and Delete data commands and from its
    // year-check window.
    menu->closeYear = [this] { years_->closeYear(); };
    menu->deleteAllData = [this] { years_->deleteAllData(); };
    auto &extra = menu->extraCommands;
    extra[Action::Print] = [this] { printDocument(); };
    extra[Action::Settlements] = [this] {
        settlement_->resetBars();
        widgets::execDialog(settlement_);
        dm_->Tddkn->refresh();
    };
    extra[Action::ImportStatement] = [this] { importStatement(); };
    extra[Action::DocumentsReport] = [this] { widgets::execDialog(documents_); };
    extra[Action::AccountReport] = [this] { widgets::execDialog(account_); };
    extra[Action::ContractorTotalsReport] = [this] { widgets::execDialog(totals_); };
    extra[Action::UnsettledReport] = [this] { widgets::execDialog(unsettled_); };
    extra[Action::BalanceConfirmation] = [this] { widgets::execDialog(confirmation_); };
    extra[Action::Search] = [this] { widgets::execDialog(search_); };
    extra[Action::Summary] = [this] { widgets::execDialog(summary_); };
    new BudgetCommands(menu, dm);
}

BookCommands::~BookCommands() = default;

void BookCommands::printDocument()
{
    store::Table *ddkn = dm_->Tddkn;
    if (ddkn->recordCount() == 0)
        return;
    try {
        const report::Document doc = documentPrint(*ddkn);
        report::PreviewDialog dlg(doc, menu_);
        dlg.setWindowTitle(doc.title);
        widgets::execDialog(&dlg);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// A stack window is used, so `statement_` is cleared before the function returns and the window is
// destroyed.
void BookCommands::importStatement()
{
    // A fresh window for each statement: nothing of the last one lingers.
    TFWyciag window(dm_->DBdochody(), menu_);
    // Returns -1 when the choice is cancelled or the contractors register is empty; otherwise it
    // returns the chosen contractor's "Numer".
    window.pickContractor = [this]() -> qint64 {
        if (menu_->contractors()->choose(QStringLiteral("Wybierz kontrahenta"), 1) != QDialog::Accepted
            || dm_->Tek->recordCount() == 0)
            return -1;
        return dm_->Tek->integer(QStringLiteral("Numer"));
    };
    window.openSettings = [this] {
        // The parameters window is reached through the menu action found by its captions; if that
        // action is not found, nothing happens.
        if (QAction *a = menu_->menuAction(QStringLiteral("Opcje"), QStringLiteral("Parametry")))
            a->trigger();
    };
    statement_ = &window;
    if (window.openFile())
        widgets::execDialog(&window);
    statement_ = nullptr;
    // The grid is refreshed after every import attempt, including when `openFile()` refused and no
    // dialog was shown.
    dm_->Tddkn->refresh();
}

bool BookCommands::pick(const QString &column, QVariant *value)
{
    // Contractors come from the contractors register rather than a dictionary window, and the
    // value is their "Numer".
    if (column == QLatin1String("Kkontrahent")) {
        if (menu_->contractors()->choose(QStringLiteral("Wybierz kontrahenta"), 1) != QDialog::Accepted
            || dm_->Tek->recordCount() == 0)
            return false;
        *value = dm_->Tek->value(QStringLiteral("Numer"));
        return true;
    }
    const DictionaryWindows &d = menu_->dictionaries();
    TFEwidencja *window = nullptr;
    QString field = QStringLiteral("Numer");
    // "Kwn" and "Kma" both choose from the accounts dictionary; any column not listed leaves
    // `window` null.
    if (column == QLatin1String("Kwn") || column == QLatin1String("Kma"))
        window = d.accounts;
    else if (column == QLatin1String("Ktyp"))
        window = d.types;
    else if (column == QLatin1String("Kparagraf"))
        window = d.paragraphs;
    else if (column == QLatin1String("Kmiejscowosc"))
        window = d.places;
    else if (column == QLatin1String("Koddzial"))
        window = d.branches;
    else if (column == QLatin1String("Kplacowka"))
        window = d.outposts;
    else if (column == QLatin1String("Dsymbol")) {
        window = d.symbols;
        // For symbols the symbol text itself is returned, not a number.
        field = QStringLiteral("Symbol");
    }
    // On an unknown column, a cancelled dialog or an empty dictionary, the result is false and
    // `*value` is left as it was.
    if (!window || widgets::execDialog(window) != QDialog::Accepted || window->table()->recordCount() == 0)
        return false;
    *value = window->table()->value(field);
    return true;
}

} // namespace bookkeeping
