#include "platform/sheet/sheet.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>

using sheet::Column;
using text::Currency;

Q_DECLARE_METATYPE(sheet::Column::Kind)

namespace {

// One part of a workbook, as unzip reads it.
QByteArray part(const QString &xlsx, const QString &name)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Cell {
    QString type;    // t="…": inlineStr, str, n (empty)
    QString value;   // <v> or the inline text
    QString formula; // <f>
    int style = 0;
};

std::map<QString, Cell> cells(const QByteArray &xml)
{
    std::map<QString, Cell> out;
    QXmlStreamReader r(xml);
    QString at;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"c") {
            at = r.attributes().value(QStringLiteral("r")).toString();
            out[at].type = r.attributes().value(QStringLiteral("t")).toString();
            out[at].style = r.attributes().value(QStringLiteral("s")).toInt();
        } else if (r.name() == u"v" || r.name() == u"t") {
            out[at].value = r.readElementText();
        } else if (r.name() == u"f") {
            out[at].formula = r.readElementText();
        }
    }
    return out;
}

// The number format of each cell style.
QStringList styleFormats(const QByteArray &xml)
{
    std::map<int, QString> formats = {{0, QStringLiteral("General")}};
    QStringList styles;
    QXmlStreamReader r(xml);
    bool inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"numFmt")
            formats[r.attributes().value(QStringLiteral("numFmtId")).toInt()] =
                r.attributes().value(QStringLiteral("formatCode")).toString();
        else if (r.isStartElement() && r.name() == u"cellXfs")
            inXfs = true;
        else if (r.isEndElement() && r.name() == u"cellXfs")
            inXfs = false;
        else if (inXfs && r.isStartElement() && r.name() == u"xf") {
            const int id = r.attributes().value(QStringLiteral("numFmtId")).toInt();
            styles << (formats.count(id) ? formats[id] : QString::number(id));
        }
    }
    return styles;
}

sheet::Sheet register3()
{
    sheet::Sheet s;
    s.title = QStringLiteral("Upomnienia: 2026/1");
    s.columns = {{QStringLiteral("Numer"), Column::Kind::Integer, 8},
                 {QStringLiteral("Data"), Column::Kind::Date, 11},
                 {QStringLiteral("Nazwa kontr."), Column::Kind::Text, 30},
                 {QStringLiteral("Kwota"), Column::Kind::Money, 14, true}};
    s.rows = {{qint64(1), QDate(2026, 1, 5), QStringLiteral("Łucja Śliwińska; „Żuraw”"), QVariant::fromValue(Currency::fromDouble(0.1))},
              {qint64(2), QDate(), QStringLiteral("Jan Kowalczyk"), QVariant::fromValue(Currency::fromDouble(0.2))},
              {qint64(3), QDate(2026, 12, 31), QString(), QVariant::fromValue(Currency::fromDouble(1234567.89))}};
    return s;
}

} // namespace

class TestSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvFields_data();
    void csvFields();
    void csvFileReadsBack();
    void xlsxReadsBack();
    void unwritableFileIsRefused();
};

void TestSheet::csvFields_data()
{
    QTest::addColumn<Column::Kind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << Column::Kind::Money << QVariant::fromValue(Currency::fromDouble(-1234.5)) << "-1234,50";
    QTest::newRow("money from a double") << Column::Kind::Money << QVariant(0.1 + 0.2) << "0,30";
    QTest::newRow("money below a złoty") << Column::Kind::Money << QVariant::fromValue(Currency::fromDouble(-0.5)) << "-0,50";
    QTest::newRow("integer") << Column::Kind::Integer << QVariant(qint64(42)) << "42";
    QTest::newRow("negative integer") << Column::Kind::Integer << QVariant(qint64(-1203)) << "-1203";
    QTest::newRow("large number") << Column::Kind::Number << QVariant(1e20) << "1e+20";
    QTest::newRow("rate") << Column::Kind::Number << QVariant(11.25) << "11,25";
    QTest::newRow("date") << Column::Kind::Date << QVariant(QDate(2026, 3, 1)) << "1.03.2026";
    QTest::newRow("no date") << Column::Kind::Date << QVariant(QDate()) << "";
    QTest::newRow("null") << Column::Kind::Money << QVariant() << "";
    // Blank in the grid stays blank in the file, not 0,00 or 0.
    QTest::newRow("empty text as money") << Column::Kind::Money << QVariant(QString()) << "";
    QTest::newRow("empty text as integer") << Column::Kind::Integer << QVariant(QString()) << "";
    QTest::newRow("typed empty number") << Column::Kind::Number << QVariant(QMetaType(QMetaType::Double)) << "";
    QTest::newRow("semicolon quoted") << Column::Kind::Text << QVariant(QStringLiteral("a;b")) << "\"a;b\"";
    QTest::newRow("quote doubled") << Column::Kind::Text << QVariant(QStringLiteral("Zakład \"Łęcki\""))
                                   << "\"Zakład \"\"Łęcki\"\"\"";
    QTest::newRow("new line quoted") << Column::Kind::Text << QVariant(QStringLiteral("a\nb")) << "\"a\nb\"";
}

void TestSheet::csvFields()
{
    QFETCH(Column::Kind, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    Column c;
    c.kind = kind;
    QCOMPARE(sheet::csvField(c, value), expected);
}

void TestSheet::csvFileReadsBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("upomnienia.csv"));
    QString error;
    QVERIFY2(sheet::writeCsv(register3(), file, &error), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)),
             QStringLiteral("Numer;Data;Nazwa kontr.;Kwota\r\n"
                            "1;5.01.2026;\"Łucja Śliwińska; „Żuraw”\";0,10\r\n"
                            "2;;Jan Kowalczyk;0,20\r\n"
                            "3;31.12.2026;;1234567,89\r\n"));
}

void TestSheet::xlsxReadsBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("upomnienia.xlsx"));
    QString error;
    QVERIFY2(sheet::writeXlsx(register3(), file, &error), qPrintable(error));
    const QByteArray xml = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(!xml.isEmpty(), "unzip could not read the worksheet");
    const auto c = cells(xml);
    const QStringList formats = styleFormats(part(file, QStringLiteral("xl/styles.xml")));

    // Header row, frozen.
    QCOMPARE(c.at(QStringLiteral("A1")).value, QStringLiteral("Numer"));
    QCOMPARE(c.at(QStringLiteral("D1")).value, QStringLiteral("Kwota"));
    QVERIFY(xml.contains("state=\"frozen\""));
    QVERIFY(xml.contains("ySplit=\"1\""));
    // Numbers are numbers, text is text, dates are serial days in a date format.
    QCOMPARE(c.at(QStringLiteral("A2")).type, QString());
    QCOMPARE(c.at(QStringLiteral("A2")).value, QStringLiteral("1"));
    QCOMPARE(c.at(QStringLiteral("C2")).value, QStringLiteral("Łucja Śliwińska; „Żuraw”"));
    QCOMPARE(c.at(QStringLiteral("B2")).value, QStringLiteral("46027")); // 5.01.2026
    QCOMPARE(formats.value(c.at(QStringLiteral("B2")).style), QStringLiteral("dd.mm.yyyy"));
    QVERIFY(!c.count(QStringLiteral("B3"))); // no date, no cell
    QCOMPARE(c.at(QStringLiteral("D4")).value.toDouble(), 1234567.89);
    QCOMPARE(formats.value(c.at(QStringLiteral("D4")).style), QStringLiteral("#,##0.00"));
    // The totals line: a formula with the exact sum as its shown result.
    QCOMPARE(c.at(QStringLiteral("A5")).value, QStringLiteral("Razem"));
    QCOMPARE(c.at(QStringLiteral("D5")).formula, QStringLiteral("SUM(D2:D4)"));
    QCOMPARE(c.at(QStringLiteral("D5")).value.toDouble(), 1234568.19);
    // Column widths follow the columns.
    QVERIFY(xml.contains("<col min=\"3\" max=\"3\" width=\"31"));
    // The worksheet's name without the characters the format forbids.
    QVERIFY(part(file, QStringLiteral("xl/workbook.xml")).contains("name=\"Upomnienia  2026 1\""));
}

void TestSheet::unwritableFileIsRefused()
{
    const QString file = QStringLiteral("/nonexistent-folder/upomnienia");
    QString error;
    QVERIFY(!sheet::writeXlsx(register3(), file + QStringLiteral(".xlsx"), &error));
    QCOMPARE(error, QStringLiteral("Nie można utworzyć pliku /nonexistent-folder/upomnienia.xlsx."));
    QVERIFY(!sheet::writeCsv(register3(), file + QStringLiteral(".csv"), &error));
    QCOMPARE(error, QStringLiteral("Nie można utworzyć pliku /nonexistent-folder/upomnienia.csv."));
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
