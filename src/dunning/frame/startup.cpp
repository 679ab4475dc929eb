/*
 * Creates and tears down the program's windows and wires the main window's actions to them.
 * createMainWindow builds the main window and the log-in windows, createDataModule builds the
 * data, and createWindows builds every other window parented on the main window. Each window is
 * stored in the Windows object that windows() reaches through a file-level pointer. createWindows
 * needs the data already created, because it reads the parameters and binds windows to tables.
 * Tear-down resets the windows in a fixed order ending with the main window, clears the pointer,
 * and releases the data last.
 */
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/registers/period_choice.h"
#include "dunning/registers/tax_office_choice.h"
#include "dunning/frame/main_window.h"
#include "dunning/reminders/reminder_creation.h"
#include "dunning/registers/rate_table.h"
#include "dunning/registers/unsettled_entries.h"
#include "dunning/reminders/print_range_dialog.h"
#include "dunning/reminders/reminder_layouts.h"
#include "dunning/reminders/reminder_print_actions.h"
#include "dunning/reminders/reminder_register.h"
#include "dunning/frame/option_windows.h"
#include "dunning/titles/title_register.h"
#include "dunning/titles/title_editor.h"
#include "dunning/titles/title_kind_dialogs.h"
#include "dunning/titles/title_file_command.h"
#include "dunning/titles/title_print_dialog.h"
#include "dunning/titles/title_printouts.h"
#include "dunning/titles/unsettled_listings.h"
#include "dunning/maintenance/data_deletion_dialog.h"
#include "dunning/maintenance/loader_choice.h"
#include "dunning/round/ready_for_title.h"
#include "dunning/round/round_window.h"
#include "dunning/summary/summary_window.h"

#include "common/windows/contractors.h"

#include "common/windows/login.h"
#include "common/windows/dictionaries.h"
#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/widgets/prompt.h"

#include <QApplication>

namespace dunning {

namespace {



// Text of the unsettled entries help panel (FHopis_sfkrn), which TFHelp shows as its third topic.
const QString kSfkrnOpis = QStringLiteral(
    "Ewidencja zapisów nie rozliczonych zawiera faktury i inne należności, które czekają na zapłatę.\n\n"
    "Zapisy można wczytać z programów zewnętrznych (Narzędzia – Aktualizacja danych); wczytanie zastępuje "
    "wszystkie dotychczasowe zapisy.\n\n"
    "Zapis można też dopisać ręcznie: przyciskiem „Dodaj” w oknie ewidencji albo z menu głównego: Zapisy nie "
    "rozl. – Dodaj nowy. Przyciskiem „Zmień” poprawia się zapis, a przyciskiem „Usuń” usuwa.\n\n"
    "Upomnienia tworzy się z tych zapisów przez menu główne: Upomnienia – Utwórz z nie rozliczonych.");

} // namespace

namespace {
// Set by the Rivovo constructor and cleared by its destructor; windows() asserts it is set.
Windows *running = nullptr;
} // namespace

Windows &windows()
{
    Q_ASSERT_X(running, "dunning::windows", "no rivovo program object lives");
    return *running;
}

Windows::Windows() = default;

Windows::~Windows()
{
    // Windows that look at others go before them; the main window, whose
    // end starts the backup, goes last.
    FPodsumowanie.reset();
    FRupom.reset();
    FGupom.reset();
    FHelp.reset();
    FTprint.reset();
    FCtype_add.reset();
    FHtytul.reset();
    FEfakt.reset();
    Ffind_tyt.reset();
    FItytn.reset();
    FEtytn.reset();
    FBtytul.reset();
    FDelData.reset();
    FLoadChoice.reset();
    FEsfkrn.reset();
    Ffind_sfkrn.reset();
    FIsfkrn.reset();
    FCupom.reset();
    FBek.reset();
    FBsfkrn.reset();
    FEupn.reset();
    FEupp.reset();
    Ffind_upn.reset();
    FIupn.reset();
    FHupom.reset();
    Fprint_range.reset();
    FBupom.reset();
    FHopis_upom.reset();
    FHopis_tyt.reset();
    FHopis_sfkrn.reset();
    FHopis_nowe.reset();
    Fpercent.reset();
    FBewoj.reset();
    Ffind_us.reset();
    FBeus.reset();
    Ffind_period.reset();
    FAbout.reset();
    FInfo.reset();
    Fnumer.reset();
    Fadmin.reset();
    Fopcje_upow.reset();
    FChPass.reset();
    // The log-in windows, like the others, have the main window as Qt parent. Resetting them first
    // removes them from it, so deleting FMenu last does not delete them a second time.
    FLogin.reset();
    FMenu.reset();
}

Rivovo::Rivovo()
    : WindowProgram({QStringLiteral("Ordax"), QStringLiteral("Ordax")}), windows_(std::make_unique<Windows>())
{
    // Asserts that no other Rivovo exists, then publishes its Windows object for windows().
    Q_ASSERT_X(!running, "dunning::Rivovo", "one rivovo program object at a time");
    running = windows_.get();
}

TFRupom *Rivovo::dunningRound() const { return windows_->FRupom.get(); }

TFGupom *Rivovo::readyForTitle() const { return windows_->FGupom.get(); }

Rivovo::~Rivovo()
{
    // Windows go first (the main window's end starts the backup), then the data.
    windows_.reset();
    // Cleared after the windows and before the data, so any windows() call from here on trips the
    // assertion.
    running = nullptr;
    dm_.reset();
}

void Rivovo::createMainWindow()
{
    // Resets the start-up flags, then builds the main window and the two log-in windows parented
    // on it.
    flags() = Flags{};
    Windows &w = *windows_;
    w.FMenu = std::make_unique<TFMenu>();
    w.FLogin = std::make_unique<common::TFLogin>(w.FMenu.get());
    w.FChPass = std::make_unique<common::TFChPass>(w.FMenu.get());
}

void Rivovo::createDataModule() { dm_ = std::make_unique<TDM>(); }

void Rivovo::dataModuleFailed()
{
    // Records the failure in the flags and starts "Upgrade.exe" through the launcher.
    flags().dataModuleFailed = true;
    launcher::startProgram(QStringLiteral("Upgrade.exe"));
}

QWidget *Rivovo::mainWidget() const { return windows_->FMenu.get(); }

void Rivovo::createWindows()
{
    Windows &w = *windows_;
    TFMenu *FMenu = w.FMenu.get();
    try {
        // A log-in is required only when the first parameters record holds "T" in CheckAuth, the
        // value the options window's check box writes.
        DM->Tparam->first();
        flags().loginRequired = DM->Tparam->text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
        flags().loginRequired = true; // unreadable: the log-in fails and the program ends
    }
    // Bound to the parameters table and reopened by the options window's "Parametry wydruku
    // upomnień" button.
    w.Fopcje_upow = std::make_unique<TFopcje_upow>(DM->Tparam, FMenu);

    w.FBsfkrn = std::make_unique<TFBsfkrn>(FMenu);
    common::ContractorOptions contractorOptions;
    // Refuses to delete a contractor whose Numer appears as K_numer in any record of DM->Tupn,
    // after telling the user. Otherwise it lets the deletion go on.
    contractorOptions.deleteCheck = [](store::Table &ek) {
        if (DM->Tupn->locate(QStringLiteral("K_numer"), ek.value(QStringLiteral("Numer")))) {
            widgets::showMessage(QStringLiteral("Dla kontrahenta istnieją upomnienia."));
            return false;
        }
        return true;
    };
    w.FBek.reset(new common::TFBek({DM->Tek, DM->Tparam, DM->Tewoj}, contractorOptions, FMenu));
    w.FCupom = std::make_unique<TFCupom>(FMenu);
    w.FIsfkrn = std::make_unique<TFIsfkrn>(FMenu);
    w.Ffind_sfkrn = std::make_unique<TFfind_sfkrn>(FMenu);

    w.FAbout = std::make_unique<TFAbout>(FMenu);
    w.Ffind_period = std::make_unique<TFfind_period>(FMenu);
    w.FInfo = std::make_unique<TFInfo>(FMenu);
    w.FBeus = std::make_unique<common::TFBeus>(DM->Teus, FMenu);
    w.Ffind_us = std::make_unique<TFfind_us>(DM, FMenu);
    w.Fadmin = std::make_unique<common::TFadmin>(DM->Tparam, FMenu);
    w.FBewoj = std::make_unique<common::TFBewoj>(DM->Tewoj, FMenu);
    // The reminders panel text is TFHupom::kLines joined with line breaks.
    w.FHopis_upom = std::make_unique<TFHopis>(QStringLiteral("FHopis_upom"), QStringLiteral("Upomnienia - opis"),
                              TFHupom::kLines.join(QLatin1Char('\n')), FMenu);
    // Held through a TFHopis pointer, so TFHtytul derives from TFHopis; TFHelp shows it as its
    // second topic.
    w.FHopis_tyt = std::make_unique<TFHtytul>(FMenu, QStringLiteral("FHopis_tyt"));
    w.FHopis_sfkrn = std::make_unique<TFHopis>(QStringLiteral("FHopis_sfkrn"), QStringLiteral("Zapisy nie rozliczone - opis"),
                               kSfkrnOpis, FMenu);
    w.FHopis_nowe = std::make_unique<TFHopis>(QStringLiteral("FHopis_nowe"), QStringLiteral("Nowe upomnienie - opis"), newReminderHelpText(), FMenu);
    w.FHelp = std::make_unique<TFHelp>(FMenu);
    w.FEsfkrn = std::make_unique<TFEsfkrn>(FMenu);
    w.Fpercent = std::make_unique<TFpercent>(DM->Tso, FMenu);
    // Bound to the parameters table and opened from the options window's "Numeracja" button.
    w.Fnumer = std::make_unique<TFnumer>(DM->Tparam, FMenu);
    w.FBupom = std::make_unique<TFBupom>(FMenu);
    w.FEupn = std::make_unique<TFEupn>(FMenu);
    w.FEupp = std::make_unique<TFEupp>(FMenu);
    w.Ffind_upn = std::make_unique<TFfind_upn>(FMenu);
    w.FIupn = std::make_unique<TFIupn>(FMenu);
    w.FHupom = std::make_unique<TFHupom>(FMenu);
    w.Fprint_range = std::make_unique<TFprint_range>(FMenu);
    createTitleWindows(FMenu);
    registerTitleActions();
    registerTitlePrinting(FMenu);
    registerTitleRegisterPrintout();
    FMenu->setActionHandler(TitleRegisterPrintout, [] { PrintTitleRegister(); });
    registerUnsettledListings();
    // Printer troubles reach the user like every other message.
    report::printSeams().showError = [](QWidget *, const QString &message) { widgets::showError(message); };
    registerReminderPrintouts();
    registerTitleFileCommand();
    w.FDelData = std::make_unique<TFDelData>(FMenu);
    w.FLoadChoice = std::make_unique<TFLoadChoice>(FMenu);
    FMenu->setActionHandler(LoadData, [] { chooseLoader(); });
    FMenu->setActionHandler(DeleteData, [] { deleteData(); });

    FMenu->setActionHandler(ReminderFromEntries, [] { createReminderFromEntries(); });
    // TFCupom, and FGupom below, hand a reminder id to showReminderRegister.
    TFCupom::openRegister = [](qint64 idUpn) { showReminderRegister(idUpn); };
    FMenu->setActionHandler(NewReminder, [] { addReminderFromMainWindow(); });
    FMenu->setActionHandler(ReminderRegister, [] { showReminderRegister(); });
    FMenu->setActionHandler(NewUnsettledEntry, [] { addUnsettledEntry(); });
    // The handlers capture w, the Windows object that owns FMenu and so outlives every handler
    // stored on it.
    FMenu->setActionHandler(UnsettledEntriesRegister, [&w] { widgets::execDialog(w.FBsfkrn.get()); });
    FMenu->setActionHandler(ContractorsRegister, [&w] { w.FBek->browse(); });
    FMenu->setActionHandler(TaxOfficesRegister, [&w] { widgets::execDialog(w.FBeus.get()); });
    FMenu->setActionHandler(VoivodeshipsRegister, [&w] { widgets::execDialog(w.FBewoj.get()); });
    FMenu->setActionHandler(InterestRateTable, [&w] { widgets::execDialog(w.Fpercent.get()); });

    w.FGupom = std::make_unique<TFGupom>(DM->DSP(), FMenu);
    w.FGupom->openReminder = [](qint64 idUpn) { showReminderRegister(idUpn); };
    w.FRupom = std::make_unique<TFRupom>(DM->DSP(), FMenu);
    // The round fetches the current interest rates from the rates object each time it asks.
    w.FRupom->rates = []() -> const common::Rates & { return DM->rates->rates(); };
    w.FRupom->openReady = [&w] { widgets::execDialog(w.FGupom.get()); };
    // After the round creates reminders, the reminder table is refreshed; a failed refresh goes to
    // prompt::swallowed and is not shown.
    w.FRupom->created = [] {
        try {
            DM->Tupn->refresh();
        } catch (const std::exception &e) {
            prompt::swallowed("TFRupom::created", e);
        }
    };
    FMenu->setActionHandler(ReminderRound, [&w] { widgets::execDialog(w.FRupom.get()); });
    FMenu->setActionHandler(ReadyForTitle, [&w] { widgets::execDialog(w.FGupom.get()); });

    w.FPodsumowanie = std::make_unique<TFPodsumowanie>(DM->DSP(), FMenu);
    // Lets the summary pick a contractor through the contractors register, yielding the current
    // Tek record's Numer and Nazwa. It yields nothing when the register is missing or not
    // accepted, when the table is empty, or when reading fails (after the error is shown).
    w.FPodsumowanie->chooseContractor = [&w]() -> std::optional<std::pair<qint64, QString>> {
        if (!w.FBek || w.FBek->browse() != QDialog::Accepted)
            return std::nullopt;
        try {
            if (DM->Tek->recordCount() == 0)
                return std::nullopt;
            return std::make_pair(DM->Tek->integer(QStringLiteral("Numer")), DM->Tek->text(QStringLiteral("Nazwa")));
        } catch (const std::exception &e) {
            widgets::showError(e);
            return std::nullopt;
        }
    };
    FMenu->setActionHandler(Summary, [&w] { widgets::execDialog(w.FPodsumowanie.get()); });
}

} // namespace dunning
