#include "dunning/frame/startup.h"
#include "dunning/frame/shared_windows.h"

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
#include "dunning/titles/title_file_command.h"
#include "dunning/titles/title_print_dialog.h"
#include "dunning/titles/title_printouts.h"
#include "dunning/titles/unsettled_listings.h"
#include "dunning/maintenance/data_deletion_dialog.h"
#include "dunning/maintenance/loader_choice.h"
#include "dunning/round/ready_for_title.h"
#include "dunning/round/round_window.h"

#include "common/windows/contractors.h"

#include "common/windows/login.h"
#include "common/windows/dictionaries.h"
#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/widgets/prompt.h"

#include <QApplication>

namespace dunning {

common::TFLogin *FLogin = nullptr;
common::TFChPass *FChPass = nullptr;
common::TFadmin *Fadmin = nullptr;
common::TFBek *FBek = nullptr;

namespace {



const QString kSfkrnOpis = QStringLiteral(
    "Ewidencja zapisów nie rozliczonych zawiera faktury i inne należności, które czekają na zapłatę.\n\n"
    "Zapisy można wczytać z programów zewnętrznych (Narzędzia – Aktualizacja danych); wczytanie zastępuje "
    "wszystkie dotychczasowe zapisy.\n\n"
    "Upomnienia tworzy się z tych zapisów przez menu główne: Upomnienia – Utwórz z nie rozliczonych.");

} // namespace

Rivovo::Rivovo() : WindowProgram({QStringLiteral("Ordax"), QStringLiteral("Ordax")}) {}

Rivovo::~Rivovo()
{
    // Windows go first (the main window's end starts the backup), then the data.
    delete round_;
    round_ = nullptr;
    delete readyForTitle_;
    readyForTitle_ = nullptr;
    delete FHelp;
    FHelp = nullptr;
    releaseTitlePrinting();
    releaseTitleWindows();
    delete FDelData;
    FDelData = nullptr;
    delete FLoadChoice;
    FLoadChoice = nullptr;
    delete FEsfkrn;
    FEsfkrn = nullptr;
    delete Ffind_sfkrn;
    Ffind_sfkrn = nullptr;
    delete FIsfkrn;
    FIsfkrn = nullptr;
    delete FCupom;
    FCupom = nullptr;
    delete FBek;
    FBek = nullptr;
    delete FBsfkrn;
    FBsfkrn = nullptr;
    delete FEupn;
    FEupn = nullptr;
    delete FEupp;
    FEupp = nullptr;
    delete Ffind_upn;
    Ffind_upn = nullptr;
    delete FIupn;
    FIupn = nullptr;
    delete FHupom;
    FHupom = nullptr;
    delete Fprint_range;
    Fprint_range = nullptr;
    delete FBupom;
    FBupom = nullptr;
    for (TFHopis **p : {&FHopis_upom, &FHopis_tyt, &FHopis_sfkrn, &FHopis_nowe}) {
        delete *p;
        *p = nullptr;
    }
    delete Fpercent;
    Fpercent = nullptr;
    delete voivodeships_;
    voivodeships_ = nullptr;
    delete Ffind_us;
    Ffind_us = nullptr;
    delete taxOffices_;
    taxOffices_ = nullptr;
    delete Ffind_period;
    Ffind_period = nullptr;
    delete FAbout;
    FAbout = nullptr;
    delete FInfo;
    FInfo = nullptr;
    delete Fnumer;
    Fnumer = nullptr;
    delete Fadmin;
    Fadmin = nullptr;
    delete Fopcje_upow;
    Fopcje_upow = nullptr;
    delete FChPass;
    FChPass = nullptr;
    delete FLogin;
    FLogin = nullptr;
    delete FMenu;
    dm_.reset();
}

void Rivovo::createMainWindow()
{
    flags() = Flags{};
    new TFMenu;
    FLogin = new common::TFLogin(FMenu);
    FChPass = new common::TFChPass(FMenu);
}

void Rivovo::createDataModule() { dm_ = std::make_unique<TDM>(); }

void Rivovo::dataModuleFailed()
{
    flags().dataModuleFailed = true;
    launcher::startProgram(QStringLiteral("Upgrade.exe"));
}

QWidget *Rivovo::mainWidget() const { return FMenu; }

void Rivovo::createWindows()
{
    try {
        DM->Tparam->first();
        flags().loginRequired = DM->Tparam->text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
        flags().loginRequired = true; // unreadable: the log-in fails and the program ends
    }
    Fopcje_upow = new TFopcje_upow(DM->Tparam, FMenu);

    FBsfkrn = new TFBsfkrn(FMenu);
    common::ContractorOptions contractorOptions;
    contractorOptions.deleteCheck = [](store::Table &ek) {
        if (DM->Tupn->locate(QStringLiteral("K_numer"), ek.value(QStringLiteral("Numer")))) {
            widgets::showMessage(QStringLiteral("Dla kontrahenta istnieją upomnienia."));
            return false;
        }
        return true;
    };
    FBek = new common::TFBek({DM->Tek, DM->Tparam, DM->Tewoj}, contractorOptions, FMenu);
    FCupom = new TFCupom(FMenu);
    FIsfkrn = new TFIsfkrn(FMenu);
    Ffind_sfkrn = new TFfind_sfkrn(FMenu);

    FAbout = new TFAbout(FMenu);
    Ffind_period = new TFfind_period(FMenu);
    FInfo = new TFInfo(FMenu);
    taxOffices_ = new common::TFBeus(DM->Teus, FMenu);
    Ffind_us = new TFfind_us(DM, FMenu);
    Fadmin = new common::TFadmin(DM->Tparam, FMenu);
    voivodeships_ = new common::TFBewoj(DM->Tewoj, FMenu);
    FHopis_upom = new TFHopis(QStringLiteral("FHopis_upom"), QStringLiteral("Upomnienia - opis"),
                              TFHupom::kLines.join(QLatin1Char('\n')), FMenu);
    FHopis_tyt = new TFHtytul(FMenu, QStringLiteral("FHopis_tyt"));
    FHopis_sfkrn = new TFHopis(QStringLiteral("FHopis_sfkrn"), QStringLiteral("Zapisy nie rozliczone - opis"),
                               kSfkrnOpis, FMenu);
    FHopis_nowe = new TFHopis(QStringLiteral("FHopis_nowe"), QStringLiteral("Nowe upomnienie - opis"), newReminderHelpText(), FMenu);
    FHelp = new TFHelp(FMenu);
    FEsfkrn = new TFEsfkrn(FMenu);
    Fpercent = new TFpercent(DM->Tso, FMenu);
    Fnumer = new TFnumer(DM->Tparam, FMenu);
    FBupom = new TFBupom(FMenu);
    FEupn = new TFEupn(FMenu);
    FEupp = new TFEupp(FMenu);
    Ffind_upn = new TFfind_upn(FMenu);
    FIupn = new TFIupn(FMenu);
    FHupom = new TFHupom(FMenu);
    Fprint_range = new TFprint_range(FMenu);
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
    FDelData = new TFDelData(FMenu);
    FLoadChoice = new TFLoadChoice(FMenu);
    FMenu->setActionHandler(LoadData, [] { chooseLoader(); });
    FMenu->setActionHandler(DeleteData, [] { deleteData(); });

    FMenu->setActionHandler(ReminderFromEntries, [] { createReminderFromEntries(); });
    TFCupom::openRegister = [](qint64 idUpn) { showReminderRegister(idUpn); };
    FMenu->setActionHandler(NewReminder, [] { addReminderFromMainWindow(); });
    FMenu->setActionHandler(ReminderRegister, [] { showReminderRegister(); });
    FMenu->setActionHandler(NewUnsettledEntry, [] { addUnsettledEntry(); });
    FMenu->setActionHandler(UnsettledEntriesRegister, [] { widgets::execDialog(FBsfkrn); });
    FMenu->setActionHandler(ContractorsRegister, [] { FBek->browse(); });
    FMenu->setActionHandler(TaxOfficesRegister, [this] { widgets::execDialog(taxOffices_); });
    FMenu->setActionHandler(VoivodeshipsRegister, [this] { widgets::execDialog(voivodeships_); });
    FMenu->setActionHandler(InterestRateTable, [] { widgets::execDialog(Fpercent); });

    readyForTitle_ = new TFGupom(DM->DSP(), FMenu);
    readyForTitle_->openReminder = [](qint64 idUpn) { showReminderRegister(idUpn); };
    round_ = new TFRupom(DM->DSP(), FMenu);
    round_->rates = []() -> const common::Rates & { return DM->rates->rates(); };
    round_->openReady = [this] { widgets::execDialog(readyForTitle_); };
    round_->created = [] {
        try {
            DM->Tupn->refresh();
        } catch (const std::exception &e) {
            prompt::swallowed("TFRupom::created", e);
        }
    };
    FMenu->setActionHandler(ReminderRound, [this] { widgets::execDialog(round_); });
    FMenu->setActionHandler(ReadyForTitle, [this] { widgets::execDialog(readyForTitle_); });
}

} // namespace dunning
