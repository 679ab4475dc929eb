/*
 * Checks that exporting a DBGrid's model with widgets::exportRows, or through the button from
 * widgets::addExportButton, writes the rows the grid shows to CSV and XLSX files. Before each
 * test, init builds a new database holding five contractors and two regions and opens ek_ in
 * numer1 order. cleanup deletes them again. CSV files are read back as lines without their
 * byte-order mark, and the first XLSX worksheet is pulled out with the unzip program. Most checks
 * also wrap the grid's model in a QIdentityProxyModel, so the same files must come out when the
 * model is read cell by cell. Save dialogs and messages are answered by DialogScript and
 * ScriptedPrompter, in the order they are expected.
 */
#include "common/tables.h"
#include "engines.h"
#include "platform/store/schemasync.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/grid_export.h"
#include "scripted.h"

#include <QComboBox>
#include <QIdentityProxyModel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace store;
using testing::ScriptedPrompter;

// "Eksport" of a grid over a view, on either engine.
class TestGridExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exportWritesTheRowsShown_data();
    void exportWritesTheRowsShown();
    void exportWhileAppendingWritesTheNewRow();
    void namesLikeFormulasStayText();
    void savingAsksBeforeReplacingTheFileWritten();
    void blankNumbersStayBlank();

private:
    // Created in init and deleted in cleanup for every test function, so each test starts from the
    // same rows.
    testing::TestLocation *location_ = nullptr;
    Database *db_ = nullptr;
    Table *ek_ = nullptr;
};

void TestGridExport::initTestCase()
{
    ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
    // The expected texts, such as "1234,50" and "5.03.2024", assume this default locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The run must not inherit ORDAX_PROMPT_ALONE from its environment.
    qunsetenv("ORDAX_PROMPT_ALONE");
    // Runs once, before any init calls syncSchema for "ek" and "ewoj".
    common::declareTables(Catalog::instance());
}

// Contractors with amounts, dates, a text that must be quoted and two regions.
void TestGridExport::init()
{
    location_ = new testing::TestLocation;
    db_ = new Database(QStringLiteral("export"), location_->path(), true);
    syncSchema(*db_, {QStringLiteral("ek"), QStringLiteral("ewoj")});
    // Contractor 5's name contains a semicolon and quotes, so its CSV field must be quoted.
    // Contractors 2, 4 and 5 have no date, and 3 has an empty Rodzaj.
    db_->execute(QStringLiteral("INSERT INTO ek (numer, nazwa, saldo, rodzaj, wojewodztwo, dow_wydany_dnia) VALUES "
                                "(1, 'Żaneta Łoś', 1234.5, '1', 'mazowieckie', '2024-03-05'), "
                                "(2, 'Bogdan Ćwik', -20.05, '2', 'śląskie', NULL), "
                                "(3, 'Anna Ślęzak', 7, '', 'mazowieckie', '2024-03-05'), "
                                "(4, 'Cezary Dąb', 0.1, '1', 'mazowieckie', NULL), "
                                "(5, 'Ewa Wrona; \"Sklep\"', 99999.99, '2', 'śląskie', NULL)"));
    db_->execute(QStringLiteral("INSERT INTO ewoj (id_ewoj, nazwa, kod) VALUES (1, 'mazowieckie', 'M'), (2, 'śląskie', 'S')"));
    ek_ = new Table(*db_, QStringLiteral("ek"));
    // The numer1 index orders the grid by number, 1 to 5, which the expected files rely on.
    ek_->setIndexName(QStringLiteral("numer1"));
    ek_->open();
}

void TestGridExport::cleanup()
{
    // Teardown runs in reverse order of creation: the table, then the database, then the location
    // holding it.
    delete ek_;
    ek_ = nullptr;
    delete db_;
    db_ = nullptr;
    delete location_;
    location_ = nullptr;
}

namespace {

// The lines of a CSV file, without its byte-order mark.
QStringList csvLines(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty list, so the QCOMPARE that follows fails with a readable
    // difference.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // mid(3) drops the three-byte UTF-8 mark. SkipEmptyParts drops the empty piece after the final
    // CRLF, so "\xEF\xBB\xBFNumer;Nazwa\r\n1;X\r\n" gives ["Numer;Nazwa", "1;X"].
    return QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QByteArray xlsxSheet(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    // Returns an empty array if unzip fails or takes longer than 20 s, which is why callers check
    // isEmpty before comparing sheets.
    return p.waitForFinished(20000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// Selects how exportWritesTheRowsShown narrows or orders its view before opening it.
enum class ViewKind { ByName, Expression, FilterInCpp, Master, Range, Calculated };

} // namespace

// Needed so that QTest::addColumn<ViewKind> and QFETCH can carry the enum.
Q_DECLARE_METATYPE(ViewKind)

void TestGridExport::exportWritesTheRowsShown_data()
{
    QTest::addColumn<ViewKind>("kind");
    QTest::addColumn<QStringList>("rows");
    // Amounts have two decimals and a decimal comma, dates are d.MM.yyyy, and a missing date
    // leaves the last field empty.
    const QString r1 = QStringLiteral("1;Żaneta Łoś;1234,50;5.03.2024");
    const QString r2 = QStringLiteral("2;Bogdan Ćwik;-20,05;");
    const QString r3 = QStringLiteral("3;Anna Ślęzak;7,00;5.03.2024");
    const QString r4 = QStringLiteral("4;Cezary Dąb;0,10;");
    // The field is quoted because it contains ";", and each inner quote is doubled.
    const QString r5 = QStringLiteral("5;\"Ewa Wrona; \"\"Sklep\"\"\";99999,99;");
    // Sorted by Nazwa: Anna, Bogdan, Cezary, Ewa, Żaneta, which gives contractors 3, 2, 4, 5, 1.
    QTest::newRow("ordered by name") << ViewKind::ByName << QStringList{r3, r2, r4, r5, r1};
    // Saldo > 5 keeps 1234.5, 7 and 99999.99. It drops -20.05 and 0.1.
    QTest::newRow("filter expression") << ViewKind::Expression << QStringList{r1, r3, r5};
    // The SQL part, numer > 1, leaves 2 to 5. The C++ part then keeps only Rodzaj "2", which
    // leaves 2 and 5.
    QTest::newRow("record filter, partly in C++") << ViewKind::FilterInCpp << QStringList{r2, r5};
    // woj is located on "mazowieckie", and contractors 1, 3 and 4 have that Wojewodztwo.
    QTest::newRow("master link") << ViewKind::Master << QStringList{r1, r3, r4};
    // The range runs from 2 to 4 on the numer1 index, both ends included.
    QTest::newRow("range") << ViewKind::Range << QStringList{r2, r3, r4};
    // Saldo < 100 keeps 2, 3 and 4. Skrot is the name's first letter followed by the number, for
    // example "Bogdan Ćwik" with 2 gives B2.
    QTest::newRow("calculated column under a filter")
        << ViewKind::Calculated << QStringList{r2 + QStringLiteral(";B2"), r3 + QStringLiteral(";A3"), r4 + QStringLiteral(";C4")};
}

// "Eksport" of a grid over a view reads the view in one pass: the file holds
// the rows the grid shows, in its order, as the grid read cell by cell gives
// them, and the view's current record stays where it was.
void TestGridExport::exportWritesTheRowsShown()
{
    QFETCH(ViewKind, kind);
    QFETCH(QStringList, rows);
    // The master's current record picks the detail rows, so woj must be positioned before the view
    // opens.
    Table woj(*db_, QStringLiteral("ewoj"));
    woj.open();
    QVERIFY(woj.locate(QStringLiteral("Nazwa"), QStringLiteral("mazowieckie")));
    Table view(*db_, QStringLiteral("ek"));
    view.setIndexName(QStringLiteral("numer1"));
    // Each column is a field followed by its caption. The CSV header uses the captions, so
    // Dow_wydany_dnia appears as "Wydany".
    QList<widgets::GridColumn> columns{{QStringLiteral("Numer"), QStringLiteral("Numer")},
                                       {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                                       {QStringLiteral("Saldo"), QStringLiteral("Saldo")},
                                       {QStringLiteral("Dow_wydany_dnia"), QStringLiteral("Wydany")}};
    switch (kind) {
    case ViewKind::ByName:
        view.setOrderFields({QStringLiteral("Nazwa")});
        break;
    case ViewKind::Expression:
        view.setFilterExpression(QStringLiteral("Saldo > 5"));
        view.setFiltered(true);
        break;
    case ViewKind::FilterInCpp:
        view.setRecordFilter([](const RowRef &r) { return r.text(QStringLiteral("Rodzaj")) == QLatin1String("2"); },
                             [] { return SqlPredicate{QStringLiteral("numer > 1"), {}, false}; });
        view.setFiltered(true);
        break;
    case ViewKind::Master:
        view.setMaster(&woj, QStringLiteral("Nazwa"), QStringLiteral("Wojewodztwo"));
        break;
    case ViewKind::Range:
        view.setRange({2}, {4});
        break;
    case ViewKind::Calculated:
        view.addCalcField(QStringLiteral("Skrot"), FieldType::Alpha);
        view.setCalcHandler([](RowRef &r) {
            const QString shortName = r.text(QStringLiteral("Nazwa")).left(1) + QString::number(r.integer(QStringLiteral("Numer")));
            r.setValue(QStringLiteral("Skrot"), shortName);
        });
        view.setFilterExpression(QStringLiteral("Saldo < 100"));
        view.setFiltered(true);
        columns << widgets::GridColumn{QStringLiteral("Skrot"), QStringLiteral("Skrót")};
        break;
    }
    // Opened only after every order, filter, range and calculated field has been set.
    view.open();
    widgets::DBGrid grid;
    grid.setTable(&view);
    grid.setColumns(columns);
    // Moves the view to its last record, so the check after export can show the export did not
    // move it.
    QVERIFY(view.last());
    const qint64 current = view.currentId();

    QTemporaryDir out;
    QString error;
    const QString csv = out.filePath(QStringLiteral("eksport.csv"));
    const QString xlsx = out.filePath(QStringLiteral("eksport.xlsx"));
    // The two calls differ only in the file's suffix, which decides the format.
    QVERIFY2(widgets::exportRows(*grid.model(), QStringLiteral("Kontrahenci"), csv, &error), qPrintable(error));
    QVERIFY2(widgets::exportRows(*grid.model(), QStringLiteral("Kontrahenci"), xlsx, &error), qPrintable(error));
    const QStringList lines = csvLines(csv);
    QCOMPARE(lines.value(0), kind == ViewKind::Calculated ? QStringLiteral("Numer;Nazwa;Saldo;Wydany;Skrót")
                                                          : QStringLiteral("Numer;Nazwa;Saldo;Wydany"));
    QCOMPARE(lines.mid(1), rows);
    QCOMPARE(view.state(), State::Browse);
    QCOMPARE(view.currentId(), current);
    // The grid still points at the last row. With three rows, that is row 2.
    QCOMPARE(grid.currentIndex().row(), rows.size() - 1);

    // The grid read cell by cell writes the same files.
    QIdentityProxyModel cells;
    // Through the proxy, exportRows sees a plain item model rather than the grid's own, so it has
    // to read each cell through data().
    cells.setSourceModel(grid.model());
    const QString cellCsv = out.filePath(QStringLiteral("komorki.csv"));
    const QString cellXlsx = out.filePath(QStringLiteral("komorki.xlsx"));
    QVERIFY(widgets::exportRows(cells, QStringLiteral("Kontrahenci"), cellCsv, &error));
    QVERIFY(widgets::exportRows(cells, QStringLiteral("Kontrahenci"), cellXlsx, &error));
    QCOMPARE(csvLines(cellCsv), lines);
    const QByteArray sheet = xlsxSheet(xlsx);
    // Guards the comparison below from passing with two empty sheets when unzip fails.
    QVERIFY(!sheet.isEmpty());
    QCOMPARE(xlsxSheet(cellXlsx), sheet);
}

// While a record is being added the grid shows it as its last row, as typed:
// "Eksport" writes it there too, and the record stays open for typing.
void TestGridExport::exportWhileAppendingWritesTheNewRow()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new widgets::DBGrid(&window);
    layout->addWidget(grid);
    grid->setTable(ek_);
    grid->setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                      {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                      {QStringLiteral("Saldo"), QStringLiteral("Saldo")}});
    // The button goes into the layout under the grid and opens the "Eksport" dialog.
    QPushButton *exportButton = widgets::addExportButton(grid, QStringLiteral("Kontrahenci"), &window, layout);
    window.show();
    // The appended record, number 9, is typed but not posted when the export runs.
    ek_->append();
    ek_->setInteger(QStringLiteral("Numer"), 9);
    ek_->setText(QStringLiteral("Nazwa"), QStringLiteral("Nowy Nabywca"));
    ek_->setNumber(QStringLiteral("Saldo"), 15);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("kontrahenci.csv"));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(file));
    testing::DialogScript d;
    d.expect(QStringLiteral("Eksport"), [file](QDialog *dlg) {
        auto *kinds = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        kinds->setFocus();
        // The combo box starts on XLSX, and one Down key picks CSV.
        QTest::keyClick(kinds, Qt::Key_Down); // CSV
        testing::fill(dlg, QStringLiteral("fileNameEdit"), file);
        return testing::DialogScript::clickButton(dlg, QStringLiteral("Zapisz"));
    });
    QTest::mouseClick(exportButton, Qt::LeftButton);
    VERIFY_SCRIPTS(p, d);
    // The unposted record is written last, with Saldo 15 formatted as "15,00".
    QCOMPARE(csvLines(file), QStringList({QStringLiteral("Numer;Nazwa;Saldo"), QStringLiteral("1;Żaneta Łoś;1234,50"),
                                          QStringLiteral("2;Bogdan Ćwik;-20,05"), QStringLiteral("3;Anna Ślęzak;7,00"),
                                          QStringLiteral("4;Cezary Dąb;0,10"),
                                          QStringLiteral("5;\"Ewa Wrona; \"\"Sklep\"\"\";99999,99"),
                                          QStringLiteral("9;Nowy Nabywca;15,00")}));
    QCOMPARE(ek_->state(), State::Insert);
    QCOMPARE(ek_->text(QStringLiteral("Nazwa")), QStringLiteral("Nowy Nabywca"));
    // Cancelling closes the insert before cleanup deletes ek_.
    ek_->cancel();
}

namespace {

// A grid of the contractors with its "Eksport" button, in a window.
struct ExportWindow {
    // grid and button are created with window as their parent, so the window owns them.
    explicit ExportWindow(Table *ek)
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new widgets::DBGrid(&window);
        layout->addWidget(grid);
        grid->setTable(ek);
        grid->setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                          {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
        button = widgets::addExportButton(grid, QStringLiteral("Kontrahenci"), &window, layout);
        window.show();
    }
    QWidget window;
    widgets::DBGrid *grid;
    QPushButton *button;
};

// Chooses the kind of file (0 XLSX, 1 CSV), types `name` unless it is empty,
// and presses "Zapisz" or "Anuluj".
testing::DialogScript::Handler saveAs(int kind, const QString &name, const QString &button = QStringLiteral("Zapisz"))
{
    // Captures by value because the handler runs later, when the dialog opens.
    return [=](QDialog *dlg) {
        auto *kinds = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        kinds->setFocus();
        for (int i = 0; i < kind; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        // An empty name leaves the file name the dialog suggests.
        if (!name.isEmpty())
            testing::fill(dlg, QStringLiteral("fileNameEdit"), name);
        return testing::DialogScript::clickButton(dlg, button);
    };
}

unsigned modeOf(const QString &file)
{
    struct stat st {};
    // lstat does not follow links, so for a link this gives the link's own bits. Only the
    // permission bits are kept, for example 0660, and a missing file gives 0.
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Names any payer or contractor may give themselves that a spreadsheet would
// run as formulas go into the CSV as text; in the workbook they stay strings.
void TestGridExport::namesLikeFormulasStayText()
{
    // Each name except the last starts with =, +, -, @, a tab or a carriage return. "Kowalski -
    // Nowak" has "-" only in the middle.
    const QStringList names{QStringLiteral("=1+2"), QStringLiteral("+3+4"), QStringLiteral("-5+6"),
                            QStringLiteral("@SUM(7;8)"), QStringLiteral("=HYPERLINK(\"http://zly.example/\";\"Faktura\")"),
                            QStringLiteral("\t=1+2"), QStringLiteral("\r=1+2"), QStringLiteral("Kowalski - Nowak")};
    // Removes init's contractors, so that only these names are exported, numbered 1 to 8.
    db_->execute(QStringLiteral("DELETE FROM ek"));
    for (int i = 0; i < names.size(); ++i)
        db_->execute(QStringLiteral("INSERT INTO ek (numer, nazwa) VALUES (:n, :name)"),
                     {{QStringLiteral("n"), i + 1}, {QStringLiteral("name"), names[i]}});
    // ek_ must reread the table to see the rows inserted directly.
    ek_->refresh();
    ExportWindow w(ek_);
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("kontrahenci.csv"));
    const QString xlsx = out.filePath(QStringLiteral("kontrahenci.xlsx"));
    {
        ScriptedPrompter p;
        p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(csv));
        p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(xlsx));
        testing::DialogScript d;
        d.expect(QStringLiteral("Eksport"), saveAs(1, csv));
        // The two clicks answer these dialogs in order: the first saves CSV, the second XLSX.
        d.expect(QStringLiteral("Eksport"), saveAs(0, xlsx));
        QTest::mouseClick(w.button, Qt::LeftButton);
        QTest::mouseClick(w.button, Qt::LeftButton);
        VERIFY_SCRIPTS(p, d);
    }
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read raw rather than through csvLines, because the file's exact bytes are compared. Each
    // risky name is quoted and gets a leading apostrophe, and the quotes inside HYPERLINK are
    // doubled.
    QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
             QStringLiteral("Numer;Nazwa\r\n"
                            "1;\"'=1+2\"\r\n"
                            "2;\"'+3+4\"\r\n"
                            "3;\"'-5+6\"\r\n"
                            "4;\"'@SUM(7;8)\"\r\n"
                            "5;\"'=HYPERLINK(\"\"http://zly.example/\"\";\"\"Faktura\"\")\"\r\n"
                            "6;\"'\t=1+2\"\r\n"
                            "7;\"'\r=1+2\"\r\n"
                            "8;Kowalski - Nowak\r\n"));
    const QByteArray sheet = xlsxSheet(xlsx);
    // In the workbook the names are plain strings, with no <f> formula element anywhere.
    QVERIFY(sheet.contains("<t>=1+2</t>"));
    QVERIFY(sheet.contains("<t>@SUM(7;8)</t>"));
    QVERIFY2(!sheet.contains("<f>"), sheet.constData());
}

// The name the dialog suggests gets its suffix afterwards: the question is
// asked about that file, before anything is written. A link planted at the
// name is replaced, never written through, and what is saved is kept from
// other users.
void TestGridExport::savingAsksBeforeReplacingTheFileWritten()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Points HOME at an empty directory, so that the dialog's suggested file lands there.
    qputenv("HOME", QFile::encodeName(home.path()));
    // With umask 022 a plain create would give 0644, so 0660 shows the export sets the mode
    // itself.
    const mode_t oldMask = ::umask(022);
    ExportWindow w(ek_);
    // The suggested name "Kontrahenci" gets the ".csv" suffix of the chosen file type.
    const QString file = QDir(home.path()).filePath(QStringLiteral("Kontrahenci.csv"));
    const QString asked = QStringLiteral("Plik %1 już istnieje. Zastąpić go?").arg(file);
    {
        ScriptedPrompter p;
        p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(file));
        testing::DialogScript d;
        d.expect(QStringLiteral("Eksport"), saveAs(1, QString()));
        QTest::mouseClick(w.button, Qt::LeftButton);
        VERIFY_SCRIPTS(p, d);
    }
    const QByteArray first = contents(file);
    QVERIFY(first.contains("Cezary"));
    QCOMPARE(modeOf(file), 0660u);
    // Changes a name, so that an overwritten file can be told from the first one.
    db_->execute(QStringLiteral("UPDATE ek SET nazwa = 'Cezary Dąbrowski' WHERE numer = 4"));
    ek_->refresh();
    {
        // "Nie" goes back to the dialog, which the clerk then cancels.
        ScriptedPrompter p;
        // The question names the file with its suffix, and answering "Nie" reopens the dialog.
        p.expectQuestion(asked, widgets::Answer::No);
        testing::DialogScript d;
        d.expect(QStringLiteral("Eksport"), saveAs(1, QString()));
        d.expect(QStringLiteral("Eksport"), saveAs(1, QString(), QStringLiteral("Anuluj")));
        QTest::mouseClick(w.button, Qt::LeftButton);
        VERIFY_SCRIPTS(p, d);
    }
    QCOMPARE(contents(file), first);
    // A link planted under the name: the file it points to stays as it was.
    const QString victim = QDir(home.path()).filePath(QStringLiteral("ofiara.txt"));
    {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("nie ruszać");
    }
    QVERIFY(QFile::remove(file));
    // The export name becomes a link to another file.
    QVERIFY(QFile::link(victim, file));
    {
        ScriptedPrompter p;
        p.expectQuestion(asked, widgets::Answer::Yes);
        p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(file));
        testing::DialogScript d;
        d.expect(QStringLiteral("Eksport"), saveAs(1, QString()));
        QTest::mouseClick(w.button, Qt::LeftButton);
        VERIFY_SCRIPTS(p, d);
    }
    QCOMPARE(contents(victim), QByteArray("nie ruszać"));
    QVERIFY(!QFileInfo(file).isSymLink());
    QVERIFY(contents(file).contains("Cezary Dąbrowski"));
    QCOMPARE(modeOf(file), 0660u);
    // The directory holds only these two files, so no temporary or backup file is left behind.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("Kontrahenci.csv"), QStringLiteral("ofiara.txt")}));
    ::umask(oldMask);
    qputenv("HOME", oldHome);
}

// A contractor without a balance or a number shows blank cells: the files
// leave them blank too, read in one pass or cell by cell.
void TestGridExport::blankNumbersStayBlank()
{
    // Numer and Saldo are both NULL, so two of the three cells are blank.
    db_->execute(QStringLiteral("INSERT INTO ek (numer, nazwa, saldo) VALUES (NULL, 'Dorota Nowak', NULL)"));
    Table view(*db_, QStringLiteral("ek"));
    // The filter leaves only the new contractor.
    view.setFilterExpression(QStringLiteral("Nazwa = 'Dorota Nowak'"));
    view.setFiltered(true);
    view.open();
    widgets::DBGrid grid;
    grid.setTable(&view);
    grid.setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                     {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                     {QStringLiteral("Saldo"), QStringLiteral("Saldo")}});
    // The grid shows a NULL amount as empty text, not "0,00".
    QCOMPARE(grid.model()->index(0, 2).data().toString(), QString());
    QIdentityProxyModel cells;
    cells.setSourceModel(grid.model());
    QTemporaryDir out;
    QString error;
    // Both passes write to the same paths, and the second overwrites the first.
    for (const QAbstractItemModel *model : {static_cast<const QAbstractItemModel *>(grid.model()),
                                            static_cast<const QAbstractItemModel *>(&cells)}) {
        const QString csv = out.filePath(QStringLiteral("eksport.csv"));
        const QString xlsx = out.filePath(QStringLiteral("eksport.xlsx"));
        QVERIFY2(widgets::exportRows(*model, QStringLiteral("Kontrahenci"), csv, &error), qPrintable(error));
        QVERIFY2(widgets::exportRows(*model, QStringLiteral("Kontrahenci"), xlsx, &error), qPrintable(error));
        // The missing number and amount stay as empty fields around the name.
        QCOMPARE(csvLines(csv), QStringList({QStringLiteral("Numer;Nazwa;Saldo"), QStringLiteral(";Dorota Nowak;")}));
        const QByteArray sheet = xlsxSheet(xlsx);
        QVERIFY(sheet.contains("<c r=\"B2\""));
        // Blank cells are left out of row 2 entirely, leaving only B2.
        QVERIFY2(!sheet.contains("<c r=\"A2\"") && !sheet.contains("<c r=\"C2\""), sheet.constData());
    }
}

// Creates the application object and runs every private slot of TestGridExport in order.
QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
