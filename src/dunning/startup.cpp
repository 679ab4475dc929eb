/*
 * Builds the program's windows and data module at start and removes them at the end. Rivovo::run
 * calls startUp, which shows a splash, creates the menu window, then the data module, reads
 * whether a log-in is required, creates each dialog with FMenu as parent and binds menu action
 * numbers to handlers. If all of this succeeds, run shows FMenu and enters the Qt event loop. The
 * destructor deletes the dialogs in a fixed order, nulls each global pointer, deletes FMenu and
 * releases the data module last. The handlers registered with FMenu reach the dialogs through
 * these shared globals.
 */
#include "startup.h"

#include "udm.h"
#include "ufind_period.h"
#include "ufind_us.h"
#include "ufmenu.h"
#include "ucupom.h"
#include "ufpercent.h"
#include "usfkrn.h"
#include "uprint_upom.h"
#include "uupom.h"
#include "uwindows.h"
#include "titles/title_register.h"
#include "titles/title_file_command.h"
#include "titles/title_print_dialog.h"
#include "titles/title_printouts.h"
#include "titles/unsettled_listings.h"
#include "maintenance/data_deletion_dialog.h"
#include "maintenance/loader_choice.h"

#include "common/contractors.h"

#include "common/login.h"
#include "common/udictionary.h"
#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/splash.h"

#include <QApplication>

namespace dunning {

// Window pointers for this namespace start null, are filled by startUp and are deleted and set
// back to null by the destructor.
common::TFLogin *FLogin = nullptr;
common::TFChPass *FChPass = nullptr;
common::TFadmin *Fadmin = nullptr;
common::TFBek *FBek = nullptr;
common::TFBeus *FBeus = nullptr;
common::TFBewoj *FBewoj = nullptr;

namespace {



// Body text of the unsettled-entries description window, passed to FHopis_sfkrn below.
const QString kSfkrnOpis = QStringLiteral(
    "Ewidencja zapisów nie rozliczonych zawiera faktury i inne należności, które czekają na zapłatę, "
    "a obok nich nie rozliczone wpłaty kontrahentów.\n\n"
    "Zapisy można dopisywać ręcznie albo wczytać z programów zewnętrznych (Narzędzia – Aktualizacja "
    "danych); wczytanie zastępuje wszystkie dotychczasowe zapisy.\n\n"
    "Upomnienia tworzy się z tych zapisów przez menu główne: Upomnienia – Utwórz z nie rozliczonych.");

} // namespace

// Nothing is created here; every window and the data module come from startUp.
Rivovo::Rivovo() = default;

Rivovo::~Rivovo()
{
    // Windows go first (the main window's end starts the backup), then the data.
    delete FHelp;
    // Deleting a null pointer does nothing, so this destructor also works after startUp stopped
    // early and left most pointers null.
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
    // Pointers to the four globals let one loop both delete each window and null the global
    // through *p.
    for (TFHopis **p : {&FHopis_upom, &FHopis_tyt, &FHopis_sfkrn, &FHopis_nowe}) {
        delete *p;
        *p = nullptr;
    }
    delete Fpercent;
    Fpercent = nullptr;
    delete FBewoj;
    FBewoj = nullptr;
    delete Ffind_us;
    Ffind_us = nullptr;
    delete FBeus;
    FBeus = nullptr;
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
    // The menu window goes after its child dialogs; since each was already deleted, it no longer
    // owns them. The data module is released after every window.
    delete FMenu;
    dm_.reset();
}

bool Rivovo::startUp()
{
    // Clears any flags left from an earlier start before this one sets them.
    flags() = Flags{};
    auto splash = std::make_unique<widgets::Splash>(QStringLiteral("Uruchamianie programu. Proszę czekać..."),
                                                    QStringLiteral("Ordax"));
    splash->show();
    splash->repaint();
    // The splash bar runs 1 to 50 here and 51 to 100 once all windows exist, so it shows two
    // stages only.
    for (int i = 1; i <= 50; ++i)
        splash->setProgress(i);
    QApplication::setApplicationDisplayName(QStringLiteral("Ordax"));

    // The result of new is not kept; the lines after it rely on FMenu pointing to the menu window.
    new TFMenu;
    FLogin = new common::TFLogin(FMenu);
    FChPass = new common::TFChPass(FMenu);

    // When the data module cannot be built, the start stops: the flag is set, the splash closed,
    // Upgrade.exe launched and false returned, so run exits with 0 and FMenu is never shown.
    try {
        dm_ = std::make_unique<TDM>();
    } catch (const std::exception &) {
        flags().dataModuleFailed = true;
        splash.reset();
        launcher::startProgram(QStringLiteral("Upgrade.exe"));
        return false;
    }
    try {
        // Only the text "T" in CheckAuth of the first parameter row requires a log-in; "N" gives
        // false.
        DM->Tparam->first();
        flags().loginRequired = DM->Tparam->text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
        flags().loginRequired = true; // unreadable: the log-in fails and the program ends
    }
    Fopcje_upow = new TFopcje_upow(DM->Tparam, FMenu);

    FBsfkrn = new TFBsfkrn(FMenu);
    common::ContractorOptions contractorOptions;
    // Refuses to delete a contractor while Tupn holds a row whose K_numer equals its Numer: the
    // user is told why and false is returned.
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
    FBeus = new common::TFBeus(DM->Teus, FMenu);
    Ffind_us = new TFfind_us(DM, FMenu);
    Fadmin = new common::TFadmin(DM->Tparam, FMenu);
    FBewoj = new common::TFBewoj(DM->Tewoj, FMenu);
    // The reminders description shows TFHupom::kLines, one per line.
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
    // Action 23 prints the title register.
    FMenu->setActionHandler(23, [] { PrintTitleRegister(); });
    registerUnsettledListings();
    // Printer troubles reach the user like every other message.
    report::printSeams().showError = [](QWidget *, const QString &message) { widgets::showError(message); };
    registerReminderPrintouts();
    registerTitleFileCommand();
    FDelData = new TFDelData(FMenu);
    FLoadChoice = new TFLoadChoice(FMenu);
    FMenu->setActionHandler(51, [] { chooseLoader(); });
    FMenu->setActionHandler(102, [] { deleteData(); });

    FMenu->setActionHandler(12, [] { createReminderFromEntries(); });
    // Lets the reminder-creation window open the reminder register at a given reminder id.
    TFCupom::openRegister = [](qint64 idUpn) { showReminderRegister(idUpn); };
    FMenu->setActionHandler(11, [] { addReminderFromMainWindow(); });
    FMenu->setActionHandler(13, [] { showReminderRegister(); });
    FMenu->setActionHandler(31, [] { addUnsettledEntry(); });
    FMenu->setActionHandler(32, [] { widgets::execDialog(FBsfkrn); });
    FMenu->setActionHandler(41, [] { FBek->browse(); });
    FMenu->setActionHandler(42, [] { widgets::execDialog(FBeus); });
    FMenu->setActionHandler(43, [] { widgets::execDialog(FBewoj); });
    FMenu->setActionHandler(44, [] { widgets::execDialog(Fpercent); });

    for (int i = 51; i <= 100; ++i)
        splash->setProgress(i);
    // The splash is destroyed before returning, so it is gone when run shows FMenu.
    splash.reset();
    return true;
}

int Rivovo::run()
{
    // A failed start ends the program with 0 without entering the event loop; otherwise the loop's
    // exit code is returned.
    if (!startUp())
        return 0;
    FMenu->show();
    return QApplication::exec();
}

} // namespace dunning
