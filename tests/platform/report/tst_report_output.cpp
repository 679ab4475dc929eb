/*
 * Tests what happens to a laid-out Document on output: PDF writing, checked with the external
 * pdftotext and pdfinfo tools; printing through replaceable PrintSeams callbacks; the preview
 * dialog's navigation, zoom, save and print; and saving over a symbolic link. sample() builds a
 * 120-row report spanning several pages. scriptedSeams supplies dialog and printer answers so no
 * window opens. initTestCase installs rejecting global seams that collect any error, and
 * cleanupTestCase fails the run if any arrived.
 */
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using namespace report;

namespace {

// Upper- and lower-case Polish letters, used to check that text extracted from the PDF comes back
// unchanged.
const QString kPolish = QStringLiteral("Zażółć gęślą jaźń ŻÓŁW");

// Pages with Polish texts and "Strona N z M".
Document sample(QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    MemorySource src({QStringLiteral("Nazwa"), QStringLiteral("Kwota")});
    // 120 rows of 6 mm need several pages. Amounts run from 1234.5 to 1353.5.
    for (int i = 0; i < 120; ++i)
        src.addRow({QStringLiteral("%1 %2").arg(kPolish).arg(i + 1), 1234.5 + i});
    Report r;
    r.title = QStringLiteral("Ewidencja upomnień");
    r.orientation = orientation;
    r.setDataSource(src);
    r.addBand(BandType::Title, 10).addText({20, 0, 100, 10}, QStringLiteral("EWIDENCJA WYSŁANYCH UPOMNIEŃ"), Font{12, true});
    Band &d = r.addBand(BandType::Detail, 6);
    d.addBox({0, 0, 100, 6});
    d.addField({1, 0, 98, 6}, QStringLiteral("Nazwa"));
    // The amount is right-aligned with a grouping mask, beside the 100 mm framed name.
    d.addField({100, 0, 40, 6}, QStringLiteral("Kwota"), QStringLiteral("###,###,##0.00"), Font{}, Qt::AlignRight | Qt::AlignVCenter);
    r.addBand(BandType::PageFooter, 6)
        .addSystem({0, 0, 190, 6}, SystemData::PageNumber, QStringLiteral("Strona %1 z %2"), Font{8}, Qt::AlignCenter);
    return r.layout();
}

// Returns an empty string if the program fails to start, takes more than 30 s or exits non-zero,
// so the callers' contains() checks then fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Print seams that never open a window: the dialog answers as told and, when
// accepting, points the printer at a PDF file.
PrintSeams scriptedSeams(bool accept, const QString &pdf, QStringList *errors, int *dialogs = nullptr)
{
    PrintSeams s;
    // The callback captures by value, so errors and dialogs must point to objects that outlive the
    // seams.
    s.printDialog = [=](QPrinter &printer, QWidget *) {
        if (dialogs)
            ++*dialogs;
        if (accept)
            printer.setOutputFileName(pdf);
        return accept;
    };
    // With accept false, this answer means there is no default printer.
    s.defaultPrinter = [=](QPrinter &printer) {
        if (!accept)
            return false;
        printer.setOutputFileName(pdf);
        return true;
    };
    // The save dialog always answers with pdf. The tests expect ".pdf" to be appended to that
    // name.
    s.saveFileDialog = [=](QWidget *, const QString &) { return pdf; };
    // Errors are collected for comparison instead of being shown.
    s.showError = [=](QWidget *, const QString &m) { *errors << m; };
    return s;
}

} // namespace

class TestReportOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        // No test may open a real dialog.
        printSeams() = scriptedSeams(false, QString(), &unexpected_);
    }
    // Any error reaching the global seams means some test used them unexpectedly.
    void cleanupTestCase() { QVERIFY2(unexpected_.isEmpty(), qPrintable(unexpected_.join(u'\n'))); }

    void pdfKeepsPolishTextsOnA4_data();
    void pdfKeepsPolishTextsOnA4();
    void pdfToUnwritablePlaceFails();
    void printReportSaysWhetherPagesWent_data();
    void printReportSaysWhetherPagesWent();
    void previewNavigatesAndZooms();
    void previewPrintedOnlyWhenPrintAccepted();
    void savedPdfReplacesAPlantedLink();

private:
    QStringList unexpected_;
};

void TestReportOutput::pdfKeepsPolishTextsOnA4_data()
{
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QString>("size");
    // A4 in points is 595 × 842, swapped for landscape.
    QTest::newRow("portrait") << QPageLayout::Portrait << QStringLiteral("595 x 842 pts (A4)");
    QTest::newRow("landscape") << QPageLayout::Landscape << QStringLiteral("842 x 595 pts (A4)");
}

void TestReportOutput::pdfKeepsPolishTextsOnA4()
{
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QString, size);
    // pdfinfo is used below without its own check. It is assumed to be installed along with
    // pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    const Document doc = sample(orientation);
    const QString pages = QString::number(doc.pages.size());
    QVERIFY(doc.pages.size() > 1);
    QVERIFY2(writePdf(doc, file, &error), qPrintable(error));

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("EWIDENCJA WYSŁANYCH UPOMNIEŃ")));
    QVERIFY(text.contains(kPolish + QStringLiteral(" 120")));
    // The last amount, 1234.5 + 119 = 1353.5, printed through the mask.
    QVERIFY(text.contains(QStringLiteral("1 353,50"))); // 1234.5 + 119 with the mask
    // The last page's footer reads "Strona M z M".
    QVERIFY(text.contains(QStringLiteral("Strona %1 z %1").arg(pages)));

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    QVERIFY2(info.contains(size), qPrintable(info));
    // The report title appears in the PDF's metadata, as shown by pdfinfo.
    QVERIFY(info.contains(QStringLiteral("Ewidencja upomnień")));

    // Millimetres land where they should: the title starts 30 mm from the left
    // edge (margin 10 + 20) and its band 10 mm from the top.
    const QString boxes = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), file, QStringLiteral("-")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">EWIDENCJA"))
            .match(boxes);
    QVERIFY(m.hasMatch());
    // Points per millimetre, about 2.835, so 30 mm is about 85.0 pt with a 1.5 pt tolerance.
    const double mm = 72 / 25.4;
    QVERIFY(qAbs(m.captured(1).toDouble() - 30 * mm) < 1.5);
    // The title text must lie inside its band: its top below 10 mm (about 28.3 pt) and its bottom
    // above 20 mm (about 56.7 pt).
    QVERIFY(m.captured(2).toDouble() > 10 * mm && m.captured(3).toDouble() < 20 * mm);
}

void TestReportOutput::pdfToUnwritablePlaceFails()
{
    QString error;
    QVERIFY(!writePdf(sample(), QStringLiteral("/nonexistent-dir/r.pdf"), &error));
    // The error message names the path that failed.
    QVERIFY(error.contains(QStringLiteral("/nonexistent-dir/r.pdf")));
    // A document with no pages also makes writePdf return false.
    QVERIFY(!writePdf(Document{}, QStringLiteral("/tmp/never.pdf"), &error));
}

void TestReportOutput::printReportSaysWhetherPagesWent_data()
{
    QTest::addColumn<PrintMode>("mode");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("dialog accepted") << PrintMode::Dialog << true << false << false << true << QStringList();
    QTest::newRow("dialog cancelled") << PrintMode::Dialog << false << false << false << false << QStringList();
    QTest::newRow("default printer") << PrintMode::Direct << true << false << false << true << QStringList();
    QTest::newRow("no default printer") << PrintMode::Direct << false << false << false << false
                                        << QStringList{QStringLiteral("Brak drukarki domyślnej.")};
    QTest::newRow("printer fails") << PrintMode::Direct << true << false << true << false
                                   << QStringList{QStringLiteral("Nie można wydrukować raportu.")};
    // An empty document is not printed, and no error is reported for it.
    QTest::newRow("no pages") << PrintMode::Dialog << true << true << false << false << QStringList();
}

void TestReportOutput::printReportSaysWhetherPagesWent()
{
    QFETCH(PrintMode, mode);
    QFETCH(bool, accept);
    QFETCH(bool, empty);
    QFETCH(bool, printerFails);
    QFETCH(bool, printed);
    QFETCH(QStringList, errors);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printer.pdf"));
    QStringList got;
    const Document doc = empty ? Document{} : sample();
    PrintSeams seams = scriptedSeams(accept, pdf, &got);
    // Replaces only the sending step, so the printer is chosen but the pages fail to go out.
    if (printerFails)
        seams.send = [](const Document &, QPrinter &) { return false; };
    const bool result = printReport(doc, mode, seams);
    QCOMPARE(result, printed);
    QCOMPARE(got, errors);
    // A file over 1000 bytes stands for real printed output and must exist exactly when the print
    // succeeded.
    QCOMPARE(QFileInfo(pdf).size() > 1000, printed);
    if (printed && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(
            QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pages.size()))));
}

void TestReportOutput::previewNavigatesAndZooms()
{
    PreviewDialog dlg(sample());
    dlg.show();
    auto button = [&](const char *name) { return dlg.findChild<QToolButton *>(QString::fromLatin1(name)); };
    // The portrait sample has three pages. The first/prior buttons start disabled.
    QCOMPARE(dlg.pageLabel(), QStringLiteral("Strona 1 z 3"));
    QVERIFY(!button("first")->isEnabled() && !button("prior")->isEnabled() && button("next")->isEnabled());
    button("next")->click();
    QCOMPARE(dlg.currentPage(), 1);
    button("last")->click();
    QCOMPARE(dlg.pageLabel(), QStringLiteral("Strona 3 z 3"));
    QVERIFY(!button("next")->isEnabled() && !button("last")->isEnabled());
    button("prior")->click();
    QCOMPARE(dlg.currentPage(), 1);
    button("first")->click();
    QCOMPARE(dlg.currentPage(), 0);

    // The initial zoom is fit-to-width, and the fitWidth button restores it after zooming.
    const double fit = dlg.zoom();
    button("zoomIn")->click();
    QVERIFY(dlg.zoom() > fit);
    button("zoomOut")->click();
    button("zoomOut")->click();
    QVERIFY(dlg.zoom() < fit);
    button("fitWidth")->click();
    QCOMPARE(dlg.zoom(), fit);

    // The action buttons are found by their captions rather than by object names.
    for (const char *caption : {"Drukuj", "Zapisz jako PDF", "Zamknij"}) {
        bool found = false;
        for (QToolButton *b : dlg.findChildren<QToolButton *>())
            found = found || b->text() == QString::fromUtf8(caption);
        QVERIFY2(found, caption);
    }
    button("close")->click();
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.printed());
}

// Previewing, saving as PDF and a cancelled print leave the flag clear; an
// accepted print sets it and sends the pages.
void TestReportOutput::previewPrintedOnlyWhenPrintAccepted()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("zapis"));
    const QString printedPdf = dir.filePath(QStringLiteral("printer.pdf"));
    QStringList errors;
    int dialogs = 0;
    PreviewDialog dlg(sample());
    dlg.show();
    // Per-dialog seams replace the global ones for this dialog only.
    dlg.seams = scriptedSeams(false, saved, &errors, &dialogs);
    dlg.nextPage();
    // Saving as PDF writes saved + ".pdf" and does not count as printing.
    QVERIFY(dlg.saveAsPdf());
    QVERIFY(QFileInfo(saved + QStringLiteral(".pdf")).size() > 1000);
    QVERIFY(!dlg.printed());
    // The dialog is cancelled here: it is shown once and the printed flag stays clear.
    dlg.findChild<QToolButton *>(QStringLiteral("print"))->click();
    QCOMPARE(dialogs, 1);
    QVERIFY(!dlg.printed());

    dlg.seams = scriptedSeams(true, printedPdf, &errors, &dialogs);
    dlg.findChild<QToolButton *>(QStringLiteral("print"))->click();
    QCOMPARE(dialogs, 2);
    QVERIFY(dlg.printed());
    QVERIFY(QFileInfo(printedPdf).size() > 1000);
    QVERIFY(errors.isEmpty());
}

// A link planted under the PDF's name is replaced, never written through: the
// file it points to stays as it was, and the PDF is kept from other users.
void TestReportOutput::savedPdfReplacesAPlantedLink()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("upomnienia"));
    const QString victim = dir.filePath(QStringLiteral("ordax.sqlite"));
    {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("dane biura");
    }
    // Plants a symbolic link at the exact path the save will write.
    QVERIFY(QFile::link(victim, saved + QStringLiteral(".pdf")));
    // 0666 with umask 022 would give 0644. Expecting 0660 shows that the saved file's mode does
    // not come from the umask alone.
    const mode_t oldMask = ::umask(022);
    QStringList errors;
    PreviewDialog dlg(sample());
    dlg.seams = scriptedSeams(false, saved, &errors);
    QVERIFY(dlg.saveAsPdf());
    ::umask(oldMask);
    QVERIFY(errors.isEmpty());
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("dane biura"));
    const QByteArray pdf = QFile::encodeName(saved + QStringLiteral(".pdf"));
    struct stat st {};
    // lstat looks at the path itself, not at a link target, so this checks that a regular file has
    // replaced the link.
    QCOMPARE(::lstat(pdf.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(unsigned(st.st_mode & 0777), 0660u);
    QVERIFY(st.st_size > 1000);
}

QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
