/*
 * Checks the receivable summary's three figures against a small seeded database: by age band, by
 * largest debtor and by month. It then checks the summary window as the program opens it from its
 * menu. Each data test gets a fresh upgraded location from init(), seeded by the same four
 * statements, and drops it in cleanup(). The window test drops that database and lets a Session
 * seed the program's own. Helpers turn bands, months and table cells into string lists, so one
 * QCOMPARE shows every figure that differs.
 */
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/frame/windows.h"
#include "dunning/summary/receivable_summary.h"
#include "dunning/summary/summary_window.h"

#include "common/windows/summary_chart.h"
#include "platform/store/database.h"
#include "platform/widgets/datefield.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;

namespace {

// Contractors 1 Adamski and 2 Bąk (NIP 222-222-22-22), and one receivable
// on each side of every age bound of a summary dated 30 June 2026:
//   due 30.06.2026 (today, Bąk) 1,00, 15.07.2026 2,00, no due date 4,00: not yet due
//   29.06.2026 (1 day) 10,10 and 31.05.2026 (30 days) 20,20
//   30.05.2026 (31 days) 100,00 and 01.04.2026 (90 days) 200,00
//   31.03.2026 (91 days) 1000,00 and 01.01.2026 (180 days) 2000,00
//   31.12.2025 (181 days) 10000,00 and 30.06.2025 (365 days) 20000,00
//   29.06.2025 (366 days, Bąk) 100000,00, and the same day 0,01 booked on
//   account 130 rather than by hand, and a payment of 5000,00 that is no receivable.
const char *kEntries =
    "INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, datpla) VALUES "
    "(1, 78, 222, 2, 'N1', 1, '2026-06-30'), (2, 78, 222, 1, 'N2', 2, '2026-07-15'),"
    "(3, 78, 222, 1, 'N3', 4, NULL),"
    "(4, 78, 222, 1, 'A1', 10.10, '2026-06-29'), (5, 78, 222, 1, 'A30', 20.20, '2026-05-31'),"
    "(6, 78, 222, 1, 'A31', 100, '2026-05-30'), (7, 78, 222, 1, 'A90', 200, '2026-04-01'),"
    "(8, 78, 222, 1, 'A91', 1000, '2026-03-31'), (9, 78, 222, 1, 'A180', 2000, '2026-01-01'),"
    "(10, 78, 222, 1, 'A181', 10000, '2025-12-31'), (11, 78, 222, 1, 'A365', 20000, '2025-06-30'),"
    "(12, 78, 222, 2, 'A366', 100000, '2025-06-29'), (13, 78, 130, 1, 'K130', 0.01, '2025-06-29'),"
    "(14, 90, 0, 1, 'KP1', 5000, '2020-01-01')";

// Reminders and titles around the twelve months July 2025 - June 2026:
//   reminders of 30.06.2025 (before), 01.07.2025 (Adamski 100), 15.01.2026 (Bąk 40,50 and
//   a cancelled one), 30.06.2026 (Bąk 9,50), 01.07.2026 (after);
//   titles of 31.07.2025 (from Adamski's reminder, 70), 10.03.2026 (from Bąk's reminder, 40,50),
//   11.03.2026 (made for Bąk by NIP, 12,25), 12.03.2026 (cancelled).
const char *kReminders =
    "INSERT INTO upn (id_upn, numer, data, k_numer, k_nazwa, kwota, anulowane) VALUES "
    "(1, 1, '2025-06-30', 1, 'Adamski', 11, 0), (2, 2, '2025-07-01', 1, 'Adamski', 100, 0),"
    "(3, 3, '2026-01-15', 2, 'Bąk', 40.50, 0), (4, 4, '2026-01-15', 2, 'Bąk', 33, 1),"
    "(5, 5, '2026-06-30', 2, 'Bąk', 9.50, 0), (6, 6, '2026-07-01', 2, 'Bąk', 7, 0)";
// A title's id_upn ties it to the reminder it came from. Title 3 has 0 and reaches contractor 2
// only through its NIP. That is how contractor 2's March holds two titles, 40,50 + 12,25 = 52,75,
// with cancelled title 4 left out.
const char *kTitles =
    "INSERT INTO tytn (id_tytn, id_upn, \"05_numer\", \"06_data\", \"13_nip\", \"33_kwota\", anulowane) VALUES "
    "(1, 2, 1, '2025-07-31', '111-111-11-11', 70, 0), (2, 3, 2, '2026-03-10', '222-222-22-22', 40.50, 0),"
    "(3, 0, 3, '2026-03-11', '222-222-22-22', 12.25, 0), (4, 5, 4, '2026-03-12', '222-222-22-22', 9.50, 1)";
// These NIPs are the ones the titles carry in 13_nip. No contractor 3 exists, which the "a
// contractor with nothing" row relies on.
const char *kContractors =
    "INSERT INTO ek (id_ek, numer, nazwa, nip, opcje) VALUES (1, 1, 'Adamski Adam', '111-111-11-11', 'U'),"
    " (2, 2, 'Bąk Barbara', '222-222-22-22', 'U')";

// The day every summary is taken at. It splits the entries into age bands and makes July 2025 the
// first of the twelve months counted.
const QDate kDay(2026, 6, 30);

// Plain text uses a dot, e.g. "30.30", even under the Polish default locale that gives the window
// "30,30".
QString money(text::Currency c) { return c.toPlainString(); }

// One "count:amount" string per band in the order given, e.g. "2:30.30" for the 1–30 day band.
QStringList ageRows(const QList<ReceivableSummary::AgeBand> &bands)
{
    QStringList out;
    for (const auto &b : bands)
        out << QStringLiteral("%1:%2").arg(b.count).arg(money(b.amount));
    return out;
}

// One "MM.yyyy reminders:amount titles:amount" string per month, e.g. "03.2026 0:0.00 2:52.75".
QStringList monthRows(const QList<ReceivableSummary::Month> &months)
{
    QStringList out;
    for (const auto &m : months)
        out << QStringLiteral("%1 %2:%3 %4:%5")
                   .arg(m.month.toString(QStringLiteral("MM.yyyy")))
                   .arg(m.reminders)
                   .arg(money(m.remindersAmount))
                   .arg(m.titles)
                   .arg(money(m.titlesAmount));
    return out;
}

// What the table beside a chart shows, a row per line, cells joined by "|"
// (the thousands separator written as a plain space).
QStringList shown(QTableView *table)
{
    QStringList out;
    const QAbstractItemModel *m = table->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString().replace(QChar(0xA0), QLatin1Char(' '));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Saves through the program's own file dialog: the name typed, "Zapisz" pressed.
DialogScript::Handler saveAs(const QString &file)
{
    return [file](QDialog *d) {
        // The name goes in without an extension; the expected messages name wiek.png and wiek.pdf.
        testing::fill(d, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(d, QStringLiteral("Zapisz"));
    };
}

// Seeds the program's own database with the rows init() uses and sets opcje4 to '0'. The window
// therefore counts the 0,01 on account 130, as the "all" age row does.
struct Session : testing::RivovoSession {
    Session()
    {
        sql("UPDATE param SET opcje4 = '0'");
        sql(kContractors);
        sql(kEntries);
        sql(kReminders);
        sql(kTitles);
        // Called after every row is in, so the program starts on a database that already holds
        // them.
        start();
    }
};

} // namespace

// The figures on a small database of the engine under test; the window once
// through the program's frame.
class TestSummary : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestLocation> dir_;
    // Opened on dir_'s location in init(). Declared after dir_, so it is destroyed first even
    // without cleanup().
    std::unique_ptr<store::Database> db_;

    // The seed texts hold Polish letters, so they are read as UTF-8.
    void sql(const char *statement) { db_->execute(QString::fromUtf8(statement)); }

private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        // The window figures are expected in Polish format: comma decimals, space-grouped
        // thousands and dates typed as dd.MM.yyyy.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void init()
    {
        dir_ = std::make_unique<testing::TestLocation>();
        // The fresh location is upgraded before it is opened, so the tables the seed statements
        // fill are there.
        tools::upgradeDatabase(dir_->path());
        db_ = std::make_unique<store::Database>(QStringLiteral("summary"), dir_->path());
        sql(kContractors);
        sql(kEntries);
        sql(kReminders);
        sql(kTitles);
    }
    void cleanup()
    {
        // The database is closed before its location is removed. Both resets do nothing when the
        // window test has already called cleanup().
        db_.reset();
        dir_.reset();
    }

    void byAgeAcrossEveryBound_data();
    void byAgeAcrossEveryBound();
    void largestDebtorsInOrderWithTies();
    void remindersAndTitlesPerMonth_data();
    void remindersAndTitlesPerMonth();
    void windowShowsSavesAndPrintsTheFigures();
};

void TestSummary::byAgeAcrossEveryBound_data()
{
    QTest::addColumn<QString>("opcje4");
    QTest::addColumn<qint64>("contractor"); // 0: all
    QTest::addColumn<QStringList>("expected"); // count:amount per band
    // The first band is 1 + 2 + 4 = 7,00. Each later band adds its pair, e.g. 10,10 + 20,20 =
    // 30,30. The last band adds the 0,01 on account 130 to 100000,00, and the 5000,00 payment
    // counts in no band.
    QTest::newRow("all") << "0" << qint64(0)
                         << QStringList{"3:7.00", "2:30.30", "2:300.00", "2:3000.00", "2:30000.00", "2:100000.01"};
    // opcje4 '1' drops the entry on account 130, leaving 1:100000.00 in the last band. The other
    // bands are unchanged.
    QTest::newRow("only entries added by hand") << "1" << qint64(0)
                         << QStringList{"3:7.00", "2:30.30", "2:300.00", "2:3000.00", "2:30000.00", "1:100000.00"};
    // Contractor 2 has only the 1,00 due today and the 100000,00 of 366 days. The 0,01 booked that
    // same day belongs to contractor 1.
    QTest::newRow("one contractor") << "0" << qint64(2)
                         << QStringList{"1:1.00", "0:0.00", "0:0.00", "0:0.00", "0:0.00", "1:100000.00"};
    // No contractor 3 exists, yet all six bands still come back, each empty.
    QTest::newRow("a contractor with nothing") << "0" << qint64(3)
                         << QStringList{"0:0.00", "0:0.00", "0:0.00", "0:0.00", "0:0.00", "0:0.00"};
}

void TestSummary::byAgeAcrossEveryBound()
{
    QFETCH(QString, opcje4);
    QFETCH(qint64, contractor);
    QFETCH(QStringList, expected);
    // Set for each row before the summary is built and queried.
    db_->execute(QStringLiteral("UPDATE param SET opcje4 = :o"), {{QStringLiteral("o"), opcje4}});
    ReceivableSummary s(*db_);
    // A 0 in the data becomes nullopt, meaning every contractor. Any other number asks for that
    // contractor alone.
    const auto bands = s.byAge(kDay, contractor ? std::optional<qint64>(contractor) : std::nullopt);
    QCOMPARE(ageRows(bands), expected);
}

void TestSummary::largestDebtorsInOrderWithTies()
{
    // Twelve debtors and one not in the register (99); 3, 4 and 10 owe the
    // same and stand in number order; 11, 7 and 5 owe least and are left out.
    sql("DELETE FROM sfkrn");
    sql("INSERT INTO ek (id_ek, numer, nazwa, opcje) VALUES (3, 3, 'Cichy', 'U'), (4, 4, 'Dudek', 'U'),"
        " (5, 5, 'Ewa', 'U'), (6, 6, 'Filipek', 'U'), (7, 7, 'Gaweł', 'U'), (8, 8, 'Hala', 'U'),"
        " (9, 9, 'Igła', 'U'), (10, 10, 'Jóźwiak', 'U'), (11, 11, 'Kania', 'U'), (12, 12, 'Lis', 'U')");
    // The sums per contractor: 6 300; 2 120; 12 90; 8 80; 3, 4 (35,05 + 34,95) and 10 70 each; 99
    // 65; 9 60; 1 50 (20,10 + 29,90); 5 10; 7 5; 11 1. Row 16 is a 1000 payment (nalzap 90) and
    // would put 7 first if it counted.
    sql("INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, datpla) VALUES "
        "(1, 78, 222, 1, 'a', 20.10, '2026-01-01'), (2, 78, 222, 1, 'b', 29.90, '2026-02-01'),"
        "(3, 78, 222, 2, 'c', 120, NULL), (4, 78, 222, 3, 'd', 70, NULL), (5, 78, 222, 4, 'e', 35.05, NULL),"
        "(6, 78, 222, 4, 'f', 34.95, NULL), (7, 78, 222, 5, 'g', 10, NULL), (8, 78, 222, 6, 'h', 300, NULL),"
        "(9, 78, 222, 7, 'i', 5, NULL), (10, 78, 222, 8, 'j', 80, NULL), (11, 78, 222, 9, 'k', 60, NULL),"
        "(12, 78, 222, 10, 'l', 70, NULL), (13, 78, 222, 11, 'm', 1, NULL), (14, 78, 222, 12, 'n', 90, NULL),"
        "(15, 78, 222, 99, 'o', 65, NULL), (16, 90, 0, 7, 'p', 1000, NULL)");
    ReceivableSummary s(*db_);
    QStringList got;
    // Without arguments ten of the thirteen debtors come back. Contractor 99 has no register row,
    // so its name is empty and two spaces follow its number.
    for (const auto &d : s.largestDebtors())
        got << QStringLiteral("%1 %2 %3 %4").arg(d.contractor).arg(d.name).arg(d.count).arg(money(d.amount));
    QCOMPARE(got, (QStringList{"6 Filipek 1 300.00", "2 Bąk Barbara 1 120.00", "12 Lis 1 90.00", "8 Hala 1 80.00",
                               "3 Cichy 1 70.00", "4 Dudek 2 70.00", "10 Jóźwiak 1 70.00", "99  1 65.00",
                               "9 Igła 1 60.00", "1 Adamski Adam 2 50.00"}));
    got.clear();
    // With 4 as the second argument only contractor 4 comes back, its two entries summed: 35,05 +
    // 34,95 = 70,00.
    for (const auto &d : s.largestDebtors(10, 4))
        got << QStringLiteral("%1 %2 %3").arg(d.contractor).arg(d.count).arg(money(d.amount));
    QCOMPARE(got, QStringList{"4 2 70.00"});
}

void TestSummary::remindersAndTitlesPerMonth_data()
{
    QTest::addColumn<qint64>("contractor");
    QTest::addColumn<QStringList>("expected"); // month reminders:amount titles:amount
    // All twelve months from July 2025 to June 2026 come back, even when a month is empty.
    const QStringList empty = {"07.2025 0:0.00 0:0.00", "08.2025 0:0.00 0:0.00", "09.2025 0:0.00 0:0.00",
                               "10.2025 0:0.00 0:0.00", "11.2025 0:0.00 0:0.00", "12.2025 0:0.00 0:0.00",
                               "01.2026 0:0.00 0:0.00", "02.2026 0:0.00 0:0.00", "03.2026 0:0.00 0:0.00",
                               "04.2026 0:0.00 0:0.00", "05.2026 0:0.00 0:0.00", "06.2026 0:0.00 0:0.00"};
    QStringList all = empty;
    // July 2025 holds reminder 2 (100) and the title made from it (70). Reminder 1 of 30.06.2025
    // falls before the twelve months.
    all[0] = "07.2025 1:100.00 1:70.00";
    // January holds reminder 3's 40,50. The cancelled 33 of the same day is not counted.
    all[6] = "01.2026 1:40.50 0:0.00";
    // March holds titles 2 and 3, 40,50 + 12,25 = 52,75. Cancelled title 4 (9,50) is left out.
    all[8] = "03.2026 0:0.00 2:52.75";
    // June holds reminder 5 of 30.06.2026, since kDay closes the range. Reminder 6 of 01.07.2026
    // falls outside it.
    all[11] = "06.2026 1:9.50 0:0.00";
    QTest::newRow("all") << qint64(0) << all;
    QStringList bak = all;
    // Contractor 2's figures are the full ones without contractor 1's July.
    bak[0] = "07.2025 0:0.00 0:0.00";
    QTest::newRow("Bąk: titles through the reminder and by NIP") << qint64(2) << bak;
    QStringList adamski = empty;
    adamski[0] = "07.2025 1:100.00 1:70.00";
    QTest::newRow("Adamski") << qint64(1) << adamski;
}

void TestSummary::remindersAndTitlesPerMonth()
{
    QFETCH(qint64, contractor);
    QFETCH(QStringList, expected);
    ReceivableSummary s(*db_);
    QCOMPARE(monthRows(s.byMonth(kDay, contractor ? std::optional<qint64>(contractor) : std::nullopt)), expected);
}

void TestSummary::windowShowsSavesAndPrintsTheFigures()
{
    cleanup(); // the program makes its own database
    // The program starts on its own database, seeded like init()'s.
    Session s;
    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("wiek.png"));
    const QString pdf = out.filePath(QStringLiteral("wiek.pdf"));
    // The three messages the steps below raise: the refused date, then each saved file.
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Podaj poprawną datę (\"Stan na dzień\")."));
    p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(png));
    p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(pdf));
    DialogScript d;
    QStringList ages, debtors, bak, caption;
    d.expect(QStringLiteral("TFPodsumowanie"), [&](QDialog *dlg) {
        auto *w = static_cast<TFPodsumowanie *>(dlg);
        // "Odswiez" recomputes the figures for the date in the field.
        auto *again = dlg->findChild<QPushButton *>(QStringLiteral("Odswiez"));
        // A date that is none is refused and the figures stay.
        testing::type(w->dateField()->lineEdit(), QStringLiteral("31.02.2026"));
        QTest::mouseClick(again, Qt::LeftButton);
        // A valid date, the same as kDay, then gives the figures of the data tests.
        testing::type(w->dateField()->lineEdit(), QStringLiteral("30.06.2026"));
        QTest::mouseClick(again, Qt::LeftButton);
        // Read before "Wybierz", so these are the figures for every contractor.
        ages = shown(w->agePanel()->table());
        debtors = shown(w->debtorsPanel()->table());
        // Each button opens a save dialog, answered by the "Zapisz PNG" and "Zapisz PDF" scripts
        // below.
        QTest::mouseClick(w->agePanel()->pngButton(), Qt::LeftButton);
        QTest::mouseClick(w->agePanel()->pdfButton(), Qt::LeftButton);
        // Opens the contractor choice, answered by the "TFBek" script. The table and the label
        // then show contractor 2 alone.
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Wybierz")), Qt::LeftButton);
        bak = shown(w->agePanel()->table());
        caption << w->contractorLabel()->text();
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    d.expect(QStringLiteral("Zapisz PNG"), saveAs(out.filePath(QStringLiteral("wiek"))));
    d.expect(QStringLiteral("Zapisz PDF"), saveAs(out.filePath(QStringLiteral("wiek"))));
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        // Moves the contractor register to number 2 before OK, so that contractor becomes the
        // choice.
        DM->Tek->locate(QStringLiteral("Numer"), 2);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // The window is reached through its menu entry, which must exist and be enabled.
    QAction *menu = windows().FMenu->menuAction(QStringLiteral("Zapisy nie rozl."), QStringLiteral("Podsumowanie"));
    QVERIFY(menu && menu->isEnabled());
    menu->trigger();
    // Checks that every message and dialog expected above came.
    VERIFY_SCRIPTS(p, d);
    // The same bands as the "all" data row, in Polish format and with the window's band names.
    QCOMPARE(ages, (QStringList{"Nie wymagalne|3|7,00", "1–30 dni|2|30,30", "31–90 dni|2|300,00",
                                "91–180 dni|2|3 000,00", "181–365 dni|2|30 000,00", "Ponad 365 dni|2|100 000,01"}));
    // The columns are name|number|count|amount. Contractor 2 has 2 entries, 1,00 + 100 000,00.
    // Contractor 1 has 11 entries summing 33 336,31, the 0,01 on account 130 included.
    QCOMPARE(debtors, (QStringList{"Bąk Barbara|2|2|100 001,00", "Adamski Adam|1|11|33 336,31"}));
    // Contractor 2 alone, matching the "one contractor" data row.
    QCOMPARE(bak, (QStringList{"Nie wymagalne|1|1,00", "1–30 dni|0|0,00", "31–90 dni|0|0,00", "91–180 dni|0|0,00",
                               "181–365 dni|0|0,00", "Ponad 365 dni|1|100 000,00"}));
    QCOMPARE(caption, QStringList{"Bąk Barbara (nr 2)"});

    QFile image(png);
    QVERIFY(image.open(QIODevice::ReadOnly));
    // Only the file signatures are checked here. The PDF's text is checked below.
    QVERIFY(image.read(8).startsWith("\x89PNG\r\n"));
    QFile document(pdf);
    QVERIFY(document.open(QIODevice::ReadOnly));
    QVERIFY(document.read(5).startsWith("%PDF-"));
    // The text checks need pdftotext; without it the test ends as skipped after the file checks.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess tool;
    // "-layout" keeps each printed line together, and "-" sends the text to standard output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(tool.waitForFinished(30000));
    // No-break spaces become plain, so grouped figures match as written below.
    const QString text = QString::fromUtf8(tool.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
    // The total is the six bands: 7,00 + 30,30 + 300,00 + 3 000,00 + 30 000,00 + 100 000,01 = 133
    // 337,31.
    for (const char *figure : {"Należności według wieku", "stan na 30.06.2026", "Wiek (dni po terminie)",
                               "Ponad 365 dni", "100 000,01", "30 000,00", "Razem", "133 337,31"})
        QVERIFY2(text.contains(QString::fromUtf8(figure)), figure);
}

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
