/*
 * Builds a decisions database with two approved decisions, hands receivables over, then starts
 * rivovo on the same directory and drives its reminder creation against the result. The fixture's
 * database handle is released before rivovo starts, and launcher, environment and prompt scripting
 * are set up first and undone last.
 */
#include "decisions/decisions/decisions.h"
#include "dunning/frame/windows.h"
#include "decisions/receivables/handover.h"
#include "decisionsfixture.h"
#include "dunning/frame/startup.h"
#include "dunning/reminders/reminder_creation.h"
#include "dunning/frame/data_module.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "scripted.h"

#include <QItemSelectionModel>
#include <QtTest>

// A receivable handed over by decyzje is offered by rivovo's reminder
// creation, numbered like the receivable, with interest from the day after
// its due date.
class TestHandoverToRivovo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void offeredByReminderCreation();
};

void TestHandoverToRivovo::offeredByReminderCreation()
{
    DecisionsDb f;
    // Two decisions, 7 and 8, with different amounts, so the amount check later shows which one
    // reached rivovo.
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 123.45);
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 50);
    // Both are approved, so approval alone cannot explain why only one is offered.
    decisions::Decisions(*f.db).approve(7);
    decisions::Decisions(*f.db).approve(8);
    decisions::Handover(*f.db).handOver(100, QDate(2006, 4, 3));
    // Releases the fixture's database before rivovo opens the same directory.
    f.db.reset();

    qputenv("KW_RIVOVO", f.dir.path().toLocal8Bit());
    // Any program rivovo tries to launch gets 33 back instead of running.
    launcher::setStarterForTests([](const QString &) { return 33; });
    testing::ScriptedPrompter strictPrompts;
    testing::DialogScript strictDialogs;
    {
        // The scope destroys rivovo before prompt failures are checked and the stubs are removed.
        dunning::Rivovo rivovo;
        QVERIFY(rivovo.startUp());
        using dunning::DM;
        using dunning::windows;
        // What action 12 does once the contractor is chosen.
        DM->Tsfkrn1->close();
        // Tsfkrn1 is reopened only after Tek is located on Numer 5.
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        DM->Tsfkrn1->open();
        QCOMPARE(DM->Tsfkrn1->recordCount(), 1); // the receivable not handed over is not offered
        QCOMPARE(DM->Tsfkrn1->text(QStringLiteral("IDENT_")), QStringLiteral("12/2006-1"));
        auto *grid = windows().FCupom->receivables();
        grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        windows().FCupom->dateEdit()->setValue(QDate(2006, 5, 2));
        QVERIFY(windows().FCupom->createReminder());
        DM->Tupp->first();
        QCOMPARE(DM->Tupp->text(QStringLiteral("Faktura")), QStringLiteral("12/2006-1"));
        QCOMPARE(DM->Tupp->number(QStringLiteral("Kwota")), 123.45);
        QCOMPARE(DM->Tupp->date(QStringLiteral("Data_fakt")), QDate(2006, 3, 1));
        // Interest starts on 2006-04-01, a month after the 2006-03-01 invoice date and before both
        // the 2006-04-03 handover and the 2006-05-02 reminder date.
        QCOMPARE(DM->Tupp->date(QStringLiteral("Odsetki_od")), QDate(2006, 4, 1));
    }
    QVERIFY2(strictPrompts.failures().isEmpty(), qPrintable(strictPrompts.report()));
    // Restores the launcher and environment so later runs start unstubbed.
    launcher::setStarterForTests({});
    qunsetenv("KW_RIVOVO");
}

QTEST_MAIN(TestHandoverToRivovo)
#include "tst_handover_to_rivovo.moc"
