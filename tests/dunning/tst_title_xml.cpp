/*
 * Checks the hand-off of a dunning title to an XML file and the helpers behind it. Each test
 * builds a fresh database in a temporary folder through Db. Db::create reads the reminder's
 * positions ordered by Lp and passes them to TitleHandOff::create, together with the issue date
 * 10.07.2024 and a Polish locale. The tests compare the written file byte for byte with reference
 * files, and check the marks left on upp, the rows of tytn and tytn_n, the file's permissions and
 * that no other file stays in the folder. Planted links, a folder standing at the file's name and
 * a failing step given to replaceFile show how the file is replaced and put back.
 */
#include "dunning/titles/title_xml.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace dunning;

// Reminder 3 (a person) with one position and reminder 4 (a company) with
// five; rates 10 % from 1.01.2024 and 20 % from 1.07.2024; titles made on
// 10.07.2024 with the interest counted on the whole principal.
struct Db {
    // Holds both the database and tytul.xml, so otherFiles sees what either leaves behind;
    // everything goes when Db is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    // Two periods: 10 % up to 30.06.2024, then 20 % from 1.07.2024 onwards.
    common::Rates rates{{{QDate(2024, 1, 1), 10.0}, {QDate(2024, 7, 1), 20.0}}};
    // rateOption lands in tytw.37_stopa_op; with "O" every block of the file carries interest
    // 0,00, as givenRateWritesNoInterest checks.
    explicit Db(const QString &rateOption = QStringLiteral("T"))
    {
        // The schema must exist in the folder before store::Database opens it.
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("titlexml"), dir.path());
        // Next ids 100 and 200 and title number 41, so the first title made is 41, written "TW/41"
        // with the template's prefix; opcje1 '0' leaves amounts unrounded and opcje2 '1' copies
        // the interest base.
        db->execute(QStringLiteral("UPDATE param SET id_tytn = 100, id_tytn_n = 200, tyt_numer = 41, opcje1 = '0', "
                                   "opcje2 = '1'"));
        db->execute(QStringLiteral("INSERT INTO tytw (id_tytw, 05_numerS, 31_rodzaj, 37_stopa, 37_stopa_op) "
                                   "VALUES (1, 'TW/', 'Faktura ', 8.5, :op)"),
                    {{QStringLiteral("op"), rateOption}});
        // Reminder 3's name holds "&", "<" and ">", which must come out escaped for the file to
        // stay XML, and both reminders use Polish letters throughout.
        db->execute(QStringLiteral(
            "INSERT INTO upn (id_upn, numer, data, koszty, k_numer, k_nazwa, k_nip, k_regon, k_rodzaj, k_telefon, "
            "k_przedsiebiorstwo, k_kraj, k_wojewodztwo, k_powiat, k_gmina, k_adres, k_nr_domu, k_nr_lokalu, k_miasto, "
            "k_miasto_kod, k_miasto_poczta) VALUES "
            "(3, 12, '2024-05-01', 8.8, 7, 'Kowalski & Syn <Łódź>', '725-000-00-01', '80010112345', '4', "
            "'600 łącze 12', 'Zakład Śląski', 'POLSKA', 'łódzkie', 'Zgierz', 'Ozorków', 'Żytnia', '7', '2a', 'Łódź', "
            "'90-001', 'Łódź Bałuty'),"
            "(4, 13, '2024-05-02', 11.6, 8, 'Spółka Źródło', '657-000-11-22', '290000111', '1', '', "
            "'', 'POLSKA', 'świętokrzyskie', 'Kielce', 'Kielce', 'Źródłowa', '1', '', 'Kielce', '25-001', 'Kielce')"));
        // Position 43 counts interest from 10.07.2024, the issue date itself; tytul 0 and an empty
        // tytul_s leave every position free for a title.
        db->execute(QStringLiteral(
            "INSERT INTO upp (id_upp, id_upn, lp, faktura, data_fakt, kwota, odsetki_od, tytul, tytul_s, tytul_num) VALUES "
            "(31, 3, 1, 'FV/1', '2024-03-01', 1234.56, '2024-06-22', 0, '', 0),"
            "(41, 4, 1, 'FV/11', '2024-03-01', 1000.04, '2024-07-01', 0, '', 0),"
            "(42, 4, 2, 'FV/12', '2024-03-02', 365, '2024-07-01', 0, '', 0),"
            "(43, 4, 3, 'FV/13', '2024-03-03', 12345.65, '2024-07-10', 0, '', 0),"
            "(44, 4, 4, 'FV/14', '2024-03-04', 50, '2024-07-01', 0, '', 0),"
            "(45, 4, 5, 'FV/15', '2024-03-05', 70, '2024-07-01', 0, '', 0)"));
    }
    // Walks all of upp by Lp, keeps only the rows of idUpn and stops after n; rows 31 and 41 share
    // Lp 1, so the filter, not the order, picks them.
    QList<PositionForTitle> positions(qint64 idUpn, int n)
    {
        QList<PositionForTitle> out;
        store::Table upp(*db, QStringLiteral("upp"));
        upp.setOrderFields({QStringLiteral("Lp")});
        upp.open();
        for (upp.first(); !upp.eof() && out.size() < n; upp.next())
            if (upp.integer(QStringLiteral("Id_upn")) == idUpn)
                out << PositionForTitle{upp.integer(QStringLiteral("Id_upp")), upp.text(QStringLiteral("Faktura")),
                                        upp.date(QStringLiteral("Data_fakt")), upp.number(QStringLiteral("Kwota")),
                                        upp.date(QStringLiteral("Odsetki_od"))};
        return out;
    }
    // Lies in the same temporary folder as the database.
    QString file() const { return dir.filePath(QStringLiteral("tytul.xml")); }
    // Locates the reminder before the hand-off; a fresh TitleHandOff is built on each call.
    CreatedTitle create(qint64 idUpn, int n)
    {
        store::Table upn(*db, QStringLiteral("upn"));
        upn.open();
        upn.locate(QStringLiteral("Id_upn"), idUpn);
        TitleHandOff handOff(*db, rates);
        return handOff.create(upn, positions(idUpn, n), QDate(2024, 7, 10), file(), QLocale(QLocale::Polish, QLocale::Poland));
    }
    // First column of the first row, or an invalid QVariant when the query yields none.
    QVariant value(const QString &sql)
    {
        QSqlQuery q = db->run(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // One "id:tytul tytul_num_s" entry per position in id order: "31:1TW/41" for a position taken
    // into title 41, "41:0" for a free one.
    QString marks()
    {
        QStringList out;
        QSqlQuery q = db->run(QStringLiteral("SELECT id_upp, tytul, tytul_num_s FROM upp ORDER BY id_upp"));
        while (q.next())
            out << QStringLiteral("%1:%2%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join(QLatin1Char(' '));
    }
};

// Files of the folder beside the database and its journals.
static QStringList otherFiles(const QString &dir)
{
    QStringList out;
    // Hidden is included so a dot-named leftover would also make the comparisons fail.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (!name.startsWith(QLatin1String("ordax.sqlite")))
            out << name;
    return out;
}

// Gives an empty array when the file cannot be opened, which is why the reference file is checked
// for being non-empty.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TestTitleXml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatFileAmount_data();
    void formatFileAmount();
    void plainLettersKeepOtherCharacters();
    void fileOfTitle_data();
    void fileOfTitle();
    void fivePositionsGiveFourBlocks();
    void givenRateWritesNoInterest();
    void controlCharactersLeftOut();
    void plantedLinksAreNotFollowed_data();
    void plantedLinksAreNotFollowed();
    void failedFileKeepsPreviousAndStoresNoTitle();
    void failedStepPutsBackTheVeryFile();
};

// Eight characters wide, right aligned, a space between thousands and a decimal comma: 12.3 gives
// "   12,30". Longer amounts are not cut, so 1234567.8 takes twelve characters.
void TestTitleXml::formatFileAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("    0,00");
    QTest::newRow("5.5") << 5.5 << QStringLiteral("    5,50");
    QTest::newRow("12.3") << 12.3 << QStringLiteral("   12,30");
    QTest::newRow("thousands") << 1234.6 << QStringLiteral("1 234,60");
    QTest::newRow("tens of thousands") << 12345.6 << QStringLiteral("12 345,60");
    QTest::newRow("millions") << 1234567.8 << QStringLiteral("1 234 567,80");
    QTest::newRow("hundreds of thousands") << 100000.0 << QStringLiteral("100 000,00");
}

void TestTitleXml::formatFileAmount()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(FormatFileAmount(amount), text);
}

// Only the Polish letters are folded to plain ones; other non-ASCII letters and signs such as "ü",
// "Č", "№" and "€" pass unchanged.
void TestTitleXml::plainLettersKeepOtherCharacters()
{
    QCOMPARE(plainLetters(QStringLiteral("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż")), QStringLiteral("ACELNOSZZ acelnoszz"));
    QCOMPARE(plainLetters(QStringLiteral("Müller & Čapek № 5 €")), QStringLiteral("Müller & Čapek № 5 €"));
}

void TestTitleXml::fileOfTitle_data()
{
    QTest::addColumn<qint64>("idUpn");
    QTest::addColumn<int>("positions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("marks");
    // The person's single position: only 31 is marked, with "TW/41".
    QTest::newRow("TYT-1, a person") << qint64(3) << 1 << QStringLiteral("tytul_tyt1.xml")
                                     << QStringLiteral("31:1TW/41 41:0 42:0 43:0 44:0 45:0");
    // Three of the company's five positions go into the same title 41; 44 and 45 stay free, and 31
    // of the other reminder is untouched.
    QTest::newRow("TYT-2, three positions of a company")
        << qint64(4) << 3 << QStringLiteral("tytul_tyt2.xml") << QStringLiteral("31:0 41:1TW/41 42:1TW/41 43:1TW/41 44:0 45:0");
}

void TestTitleXml::fileOfTitle()
{
    QFETCH(qint64, idUpn);
    QFETCH(int, positions);
    QFETCH(QString, expected);
    QFETCH(QString, marks);
    // A fresh database per data row, so the number is 41 in both.
    Db d;
    const CreatedTitle t = d.create(idUpn, positions);
    QCOMPARE(t.number, 41);
    // EXPECTED_DIR comes from the build and names the folder of reference files.
    const QByteArray want = readAll(QStringLiteral(EXPECTED_DIR "/") + expected);
    QVERIFY(!want.isEmpty());
    const QByteArray got = readAll(d.file());
    // On a mismatch the lines are compared one by one first, so the failure shows the first
    // differing line instead of two whole files; the byte comparison after it still decides.
    if (got != want) {
        const QList<QByteArray> g = got.split('\n'), w = want.split('\n');
        for (int i = 0; i < qMax(g.size(), w.size()); ++i)
            QCOMPARE(QString::fromUtf8(g.value(i)), QString::fromUtf8(w.value(i)));
    }
    QCOMPARE(got, want);
    QCOMPARE(d.marks(), marks);
    // One title makes exactly one row in tytn and one in tytn_n.
    QCOMPARE(d.value(QStringLiteral("SELECT COUNT(*) FROM tytn")).toInt(), 1);
    QCOMPARE(d.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n")).toInt(), 1);
    // Nothing else is left in the folder; the file holds PESEL and NIP: owner and group only.
    QCOMPARE(otherFiles(d.dir.path()), QStringList{"tytul.xml"});
    // The mask keeps the user, group and other bits and drops Qt's separate Owner flags, so the
    // check reads rw for user and group and nothing for others.
    QCOMPARE(QFileInfo(d.file()).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup);
}

// Control characters in a name would make the file no XML at all, and a line
// break would split its line.
void TestTitleXml::controlCharactersLeftOut()
{
    Db d;
    // The name carries SOH, a tab, CR LF and ESC, and the NIP a DEL (0x7f); the expected text
    // shows all of them dropped, tab and line break included.
    d.db->execute(QStringLiteral("UPDATE upn SET k_nazwa = :n, k_nip = :nip WHERE id_upn = 3"),
                  {{QStringLiteral("n"), QStringLiteral("Kowal\x01ski\tJan\r\nDruga linia\x1b")},
                   {QStringLiteral("nip"), QStringLiteral("725\x7f-00-01")}});
    d.create(3, 1);
    const QByteArray got = readAll(d.file());
    // Lines end in CR LF and elements are indented by four spaces.
    QVERIFY2(got.contains("    <A4_Nazwisko>KowalskiJanDruga linia</A4_Nazwisko>\r\n"), got.constData());
    QVERIFY(got.contains("    <A15_NIP>725-00-01</A15_NIP>\r\n"));
    // Counting '\n' gives the number of lines: 75 for a one-position title, the same as with no
    // stray line break.
    QCOMPARE(got.split('\n').size() - 1, 75);
}

// A link planted where the file goes, or at the name the old temporary file
// had, writes nothing through to what it points at.
void TestTitleXml::plantedLinksAreNotFollowed_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("at the file") << "tytul.xml";
    QTest::newRow("at the old temporary name") << "tytul.xml.tmp";
}

void TestTitleXml::plantedLinksAreNotFollowed()
{
    QFETCH(QString, planted);
    Db d;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("cudzy.txt"));
    {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("nie ruszać\n");
    }
    // QFile::link makes a symbolic link at the planted name pointing at a file outside the folder.
    QVERIFY(QFile::link(victim, d.dir.filePath(planted)));
    d.create(3, 1);
    // The outside file keeps its bytes, and the title ends up as a regular file holding the XML,
    // not as the link.
    QCOMPARE(readAll(victim), QByteArray("nie ruszać\n"));
    QVERIFY(!QFileInfo(d.file()).isSymLink());
    QVERIFY(readAll(d.file()).startsWith("<?xml"));
}

void TestTitleXml::fivePositionsGiveFourBlocks()
{
    Db d;
    d.create(4, 5);
    const QByteArray got = readAll(d.file());
    // Five positions are passed but four blocks are written: the fifth, 70 zł, is left out
    // entirely and position 45 stays free.
    QCOMPARE(got.count("\r\n<E>\r\n"), 4);
    // Each block beyond the first adds nine lines: 75 + 3 × 9 = 102.
    QCOMPARE(got.split('\n').size() - 1, 75 + 3 * 9);
    // Position 44's 50 zł in the eight-wide amount format.
    QVERIFY(got.contains("<E1_KwotaNaleznosci>   50,00</E1_KwotaNaleznosci>"));
    QVERIFY(!got.contains("   70,00"));
    QCOMPARE(d.marks(), QStringLiteral("31:0 41:1TW/41 42:1TW/41 43:1TW/41 44:1TW/41 45:0"));
}

void TestTitleXml::givenRateWritesNoInterest()
{
    // n = 1 takes reminder 3 with its single position, n = 3 the first three of reminder 4; a new
    // Db is built for each round.
    for (int n : {1, 3}) {
        Db d(QStringLiteral("O"));
        d.create(n == 1 ? 3 : 4, n);
        const QByteArray got = readAll(d.file());
        // Each block carries an interest of exactly 0,00, and no block carries any other E3 value.
        QCOMPARE(got.count("<E3_KwotaOdsetek>    0,00</E3_KwotaOdsetek>\r\n"), n);
        QCOMPARE(got.count("<E3_KwotaOdsetek>"), n);
    }
}

void TestTitleXml::failedFileKeepsPreviousAndStoresNoTitle()
{
    Db d;
    // The file cannot be renamed over a folder standing at its name.
    QVERIFY(QDir(d.dir.path()).mkpath(QStringLiteral("tytul.xml/w_srodku")));
    QVERIFY_THROWS_EXCEPTION(store::Error, d.create(4, 3));
    QVERIFY(QFileInfo(d.file()).isDir());
    // The temporary file is gone as well; the folder itself is not listed because it is not a
    // file.
    QCOMPARE(otherFiles(d.dir.path()), QStringList());
    QCOMPARE(d.value(QStringLiteral("SELECT COUNT(*) FROM tytn")).toInt(), 0);
    QCOMPARE(d.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n")).toInt(), 0);
    // The title counter stays at 41, so no number was used up, and no position is marked.
    QCOMPARE(d.value(QStringLiteral("SELECT tyt_numer FROM param")).toInt(), 41);
    QCOMPARE(d.marks(), QStringLiteral("31:0 41:0 42:0 43:0 44:0 45:0"));
}

// The step fails after the new file took the name: the old one comes back
// as it was, without being read (a clerk may lack the right to read it), and
// where there was none, none is left.
void TestTitleXml::failedStepPutsBackTheVeryFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tytul.xml"));
    // The step throws store::Error, which replaceFile lets through after putting things back.
    auto failingStep = [] { throw store::Error(QStringLiteral("zerwane połączenie")); };
    // With no file before, the failed call leaves none behind.
    QVERIFY_THROWS_EXCEPTION(store::Error, replaceFile(path, "nowy", failingStep));
    QVERIFY(!QFileInfo::exists(path));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stary tytuł");
    }
    // Write-only for the owner, so putting the old file back cannot depend on reading it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    struct stat before;
    // The inode taken here later proves that the very file came back, not a copy of its bytes.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QVERIFY_THROWS_EXCEPTION(store::Error, replaceFile(path, "nowy", failingStep));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    // Its mode is kept as well: 0200, owner write only.
    QCOMPARE(after.st_mode & 07777, 0200u);
    // The read right is restored only so the test can check the content.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readAll(path), QByteArray("stary tytuł"));
    QCOMPARE(otherFiles(dir.path()), QStringList{QStringLiteral("tytul.xml")});
    // A step that goes through leaves only the new file.
    replaceFile(path, "nowy", [] {});
    QCOMPARE(readAll(path), QByteArray("nowy"));
    QCOMPARE(otherFiles(dir.path()), QStringList{QStringLiteral("tytul.xml")});
}

QTEST_GUILESS_MAIN(TestTitleXml)
#include "tst_title_xml.moc"
