/*
 * Checks the dunning program's printouts by capturing report::Document values instead of paper:
 * the reminder form, its QR payment code, range printing, the interest sheet, and the statement
 * and register. The Printouts fixture seeds five reminders and starts the program; the interest
 * dates are relative to today. Printer replaces the print seams so that jobs, refused jobs and
 * error messages are recorded, and it restores the seams when it goes out of scope. Previews are
 * answered through handlers built by previewed, and questions through ScriptedPrompter. Helpers
 * read text back by item name or by laid-out line. When pdftotext or zbarimg is installed, text is
 * also read from a written PDF or a drawn PNG.
 */
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/period_choice.h"
#include "dunning/frame/main_window.h"
#include "dunning/reminders/print_range_dialog.h"
#include "dunning/reminders/reminder_layouts.h"
#include "dunning/reminders/reminder_print_actions.h"
#include "dunning/reminders/reminder_register.h"
#include "dunning/round/round_printouts.h"
#include "platform/launcher/launcher.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "platform/widgets/datefield.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QFileInfo>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

namespace {

// The Polish locale groups thousands with this no-break space, not an ordinary space.
const QChar kNbsp(0x00A0);
// Turns a readable expected amount into the printed form, for example "1 234,56" with its space
// swapped for U+00A0.
QString nb(QString s) { return s.replace(QLatin1Char(' '), kNbsp); }

// As long as "Opis sposobu płatności" takes: it wraps on the form.
const QString kPayment = QStringLiteral(
    "Wpłaty należy dokonać w ciągu 7 dni od doręczenia upomnienia na rachunek bankowy urzędu podany poniżej "
    "lub w kasie urzędu (pokój 12, w godzinach 8-15), podając w tytule przelewu numer upomnienia i numer NIP.");

// Dates for SQL literals, as yyyy-MM-dd.
QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

// Five reminders. 5 (1 March, never printed) and 6 (31 March, printed) fall
// in March; 8 is dated 29 February and 10 on 1 April; 9 (15 March) is
// cancelled. There is no 7. Reminder 5 has no interest start, so its interest
// is 0 and its positions' amounts make "1 234,56"; reminder 6 runs interest
// over a change of rate four days ago.
struct Printouts : testing::RivovoSession {
    // Read once: the seeded interest dates and the dates the tests expect are both computed from
    // this value.
    QDate today = QDate::currentDate();
    Printouts() : ProgramSession()
    {
        // With up_przedrostek 'FN.3122.', reminder 5 prints as "FN.3122.5". kPayment goes into the
        // SQL by arg and holds no quote, so the literal stays intact.
        sql(QStringLiteral(
            "UPDATE param SET f_nazwa1 = 'Urząd Gminy Żółkiewka', f_nazwa2 = 'Referat Finansowy', "
            "f_miasto = '22-335 Żółkiewka', f_ulica = 'ul. Długa 1', f_telefon = '82 566 00 00', "
            "f_bank = 'Bank Spółdzielczy w Łęcznej', f_konto = '12 3456 0007 0000 0000 1234 5678', "
            "up_przedrostek = 'FN.3122.', u_platnosc_info = '%1', "
            "id_upn = 6, up_numer = 10, id_upp = 10, koszt = 11.6").arg(kPayment));
        // razem is kwota plus the 11.6 of costs in each row, for example 1234.56 + 11.6 = 1246.16.
        // Only reminder 6 has wyslane 1, and only 9 is cancelled with the mark 'X'.
        sql(QStringLiteral(
            "INSERT INTO upn (id_upn, numer, data, k_numer, k_nazwa, k_adres, k_nr_domu, k_nr_lokalu, k_miasto_kod, "
            "k_miasto, k_nip, k_konto, kwota, koszty, razem, wyslane, anulowane, anulowane_s, opis, data_dor) VALUES "
            "(1, 5, '2024-03-01', 1, 'Zakład Ślusarski Łęcki', 'Źródlana', '2', '5', '90-001', 'Łódź', "
            "'111-111-11-11', '221-0001', 1234.56, 11.6, 1246.16, 0, 0, '', 'Czynsz za marzec', '2024-03-08'),"
            "(2, 6, '2024-03-31', 2, 'Kowalski Jan', 'Rynek', '3', '', '30-001', 'Kraków', '222-222-22-22', "
            "'221-0002', 40, 11.6, 51.6, 1, 0, '', 'Woda', NULL),"
            "(3, 8, '2024-02-29', 3, 'Zawada Maria', 'Długa', '7', '', '80-001', 'Gdańsk', '333-333-33-33', "
            "'221-0003', 100, 11.6, 111.6, 0, 0, '', 'Śmieci', NULL),"
            "(4, 9, '2024-03-15', 1, 'Zakład Ślusarski Łęcki', 'Źródlana', '2', '5', '90-001', 'Łódź', "
            "'111-111-11-11', '221-0001', 300, 11.6, 311.6, 0, 1, 'X', 'Dzierżawa', NULL),"
            "(5, 10, '2024-04-01', 2, 'Kowalski Jan', 'Rynek', '3', '', '30-001', 'Kraków', '222-222-22-22', "
            "'221-0002', 50, 11.6, 61.6, 0, 0, '', 'Woda', NULL)"));
        // Reminder 5's positions sum to 1000 + 234.56 = 1234.56. Only position 3, of reminder 6,
        // has an interest start, nine days before today; its kwota_od of 20 differs from its kwota
        // of 40.
        sql(QStringLiteral(
                       "INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, data_fakt, kwota, kwota_od, odsetki_od, "
                       "tytul, tytul_s) VALUES "
                       "(1, 1, 5, 1, 'FV/1/2024', '2024-01-10', 1000, 1000, NULL, 0, ''),"
                       "(2, 1, 5, 2, 'FV/2/2024', '2024-01-11', 234.56, 200, NULL, 0, ''),"
                       "(3, 2, 6, 1, 'FV/3/2024', '2024-01-12', 40, 20, '%1', 0, ''),"
                       "(4, 3, 8, 1, 'FV/4/2024', '2024-01-13', 100, 100, NULL, 0, ''),"
                       "(5, 4, 9, 1, 'FV/5/2024', '2024-01-14', 300, 300, NULL, 0, ''),"
                       "(6, 5, 10, 1, 'FV/6/2024', '2024-01-15', 50, 50, NULL, 0, '')")
                       .arg(iso(today.addDays(-9))));
        // The rate changes from 14.5 to 11.25 four days ago, so position 3's interest spans two
        // rate periods.
        sql(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2000-01-01', 14.5), ('%1', 11.25)")
                       .arg(iso(today.addDays(-4))));
        // The program starts only after all rows are in place, so its views open on the seeded
        // data.
        start();
    }
    // Moves the reminder register to the reminder with this Numer and fails the test if there is
    // none.
    void on(int number) { QVERIFY(DM->Tupn->locate(QStringLiteral("Numer"), number)); }
    bool wyslane(int number)
    {
        // True only when the row exists and wyslane is exactly 1; a missing reminder reads as not
        // marked.
        QSqlQuery q = DM->DSP().run(QStringLiteral("SELECT wyslane FROM upn WHERE numer = %1").arg(number));
        return q.next() && q.value(0).toInt() == 1;
    }
};

// The printer as the tests see it: what went to it, and whether it takes the
// next job.
struct Printer {
    // Copy of the seams taken before the constructor replaces them; the destructor puts it back.
    report::PrintSeams saved = report::printSeams();
    QList<report::Document> jobs;
    QList<bool> accepts; // one per job tried; true when empty
    // Every message the print code reports through showError, in order.
    QStringList errors;
    Printer()
    {
        report::PrintSeams &s = report::printSeams();
        // Both printer choices report success without showing anything, so every print reaches
        // send.
        s.printDialog = [](QPrinter &, QWidget *) { return true; };
        s.defaultPrinter = [](QPrinter &) { return true; };
        s.send = [this](const report::Document &doc, QPrinter &) {
            // Each job consumes one entry of accepts. Only accepted jobs are kept, and the result
            // tells the print code whether the printer took the job.
            const bool ok = accepts.isEmpty() || accepts.takeFirst();
            if (ok)
                jobs << doc;
            return ok;
        };
        // The save dialog always returns an empty name.
        s.saveFileDialog = [](QWidget *, const QString &) { return QString(); };
        s.showError = [this](QWidget *, const QString &m) { errors << m; };
    }
    ~Printer() { report::printSeams() = saved; }
    // The reminder numbers of the forms that were printed, in order.
    QStringList numbers() const
    {
        // Takes the text after the last dot of each page's number item, so "FN.3122.5" gives "5";
        // a page with no number item adds nothing.
        QStringList out;
        for (const report::Document &d : jobs)
            for (const report::Page &p : d.pages)
                if (const report::Item *i = p.find(QStringLiteral("number")))
                    out << i->text.section(QLatin1Char('.'), -1);
        return out;
    }
};

// The preview shows `doc`; with `print` the user prints from it.
DialogScript::Handler previewed(report::Document *doc, bool print = false)
{
    // The handler rejects any dialog that is not a PreviewDialog. Otherwise it copies the document
    // when asked, prints when asked, and accepts.
    return [doc, print](QDialog *d) {
        auto *p = qobject_cast<report::PreviewDialog *>(d);
        if (!p)
            return int(QDialog::Rejected);
        if (doc)
            *doc = p->document();
        if (print)
            p->print();
        return int(QDialog::Accepted);
    };
}

// Every page's texts joined into one list, page by page.
QStringList texts(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages)
        out << p.texts();
    return out;
}

// Texts of one laid-out line (items of the same top), left to right.
QStringList lineOf(const report::Page &page, const report::Item *anchor)
{
    // Text items whose top lies within half a unit of the anchor's count as the same line; empty
    // texts are left out, so blank cells take no place in the result.
    QList<const report::Item *> row;
    for (const report::Item &i : page.items)
        if (i.kind == report::Item::Kind::Text && qAbs(i.rect.top() - anchor->rect.top()) < 0.5 && !i.text.isEmpty())
            row << &i;
    // Sorted by left edge, so the list reads like the printed line.
    std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->rect.left() < b->rect.left(); });
    QStringList out;
    for (auto *i : row)
        out << i->text;
    return out;
}

// Writes the document as a PDF and returns what pdftotext reads back; if writing fails, the
// writer's error text is returned instead, so a contains check fails and shows it.
QString pdfText(const report::Document &doc, const QString &name)
{
    // When ORDAX_SHOT_DIR is set, files go there and are kept after the run; otherwise they go to
    // a temporary folder.
    const QByteArray shots = qgetenv("ORDAX_SHOT_DIR");
    // Static, so the folder lasts for the whole run instead of being removed while pdftotext is
    // still reading.
    static QTemporaryDir tmp;
    const QString file = (shots.isEmpty() ? tmp.path() : QString::fromLocal8Bit(shots)) + QLatin1Char('/') + name +
                         QStringLiteral(".pdf");
    QString error;
    if (!report::writePdf(doc, file, &error))
        return error;
    QProcess p;
    // -layout keeps each printed line on one text line, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the QR code on the first page of `doc`, read back by zbar from
// the page drawn at 300 dpi, as a phone reads the printout.
QString scannedCode(const report::Document &doc, const QString &name)
{
    // 300 dots per inch over 25.4 mm per inch is about 11.81 dots per mm, so the A4 image is 2480
    // by 3507 pixels.
    const double dotsPerMm = 300 / 25.4;
    QImage image(int(210 * dotsPerMm), int(297 * dotsPerMm), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        report::renderPage(painter, doc.pages.first(), dotsPerMm);
    }
    static QTemporaryDir tmp;
    const QByteArray shots = qgetenv("ORDAX_SHOT_DIR");
    const QString file = (shots.isEmpty() ? tmp.path() : QString::fromLocal8Bit(shots)) + QLatin1Char('/') + name +
                         QStringLiteral(".png");
    image.save(file);
    QProcess p;
    // --raw prints only the decoded text and -q leaves out the summary. Output is empty when no
    // code is found, or when zbarimg does not finish within 60 seconds.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    p.waitForFinished(60000);
    // Trimming drops the line break zbarimg puts after the code.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestPrintouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polish locale, so amounts format as "1 234,56" and dates as "1.03.2024".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void reminderFormReadsLikeThePaper();
    void printWithCopy_data();
    void printWithCopy();
    void paymentCodeScansFromOriginalAndCopy_data();
    void paymentCodeScansFromOriginalAndCopy();
    void previewMarksOnlyWhenPrinted_data();
    void previewMarksOnlyWhenPrinted();
    void pdfOfferedUnderTheReminderNumber();
    void printRange_data();
    void printRange();
    void rangeGoesOnAfterAnuluj();
    void rangeDialogFromMainWindow();
    void grandTotalFromPrintedSum_data();
    void grandTotalFromPrintedSum();
    void interestInformation();
    void statementAndRegister_data();
    void statementAndRegister();
    void periodDialogCancelledPrintsNothing();
};

void TestPrintouts::reminderFormReadsLikeThePaper()
{
    Printouts f;
    f.on(5);
    // The form is built directly from the tables and rates, without going through the window or
    // the printer.
    const BodyTexts body = BodyTexts::fromParam(*DM->Tparam);
    const report::Document doc = reminderForm(*DM->Tupn, *DM->Tupp, body, DM->rates->rates());
    QCOMPARE(doc.pages.size(), 1);
    const report::Page &page = doc.pages.first();
    const QStringList t = page.texts();
    // Each fragment must be a whole text item of its own, because contains compares complete
    // strings.
    for (const char *s :
         {"Urząd Gminy Żółkiewka", "Referat Finansowy", "22-335 Żółkiewka", "ul. Długa 1", "82 566 00 00",
          "Za potwierdzeniem odbioru", "UPOMNIENIE Nr Up FN.3122.5", "z dnia: 1.03.2024",
          "Na podstawie art. 15 ustawy z", "dnia 17 czerwca 1966 r. o postępowaniu",
          "egzekucyjnym w administracji (Dz.U. z", "2005 r. Nr 229 poz. 1954 ze zm.)", "wzywa się do uregulowania",
          "należności wymienionych w zestawieniu.", "Adresat:", "Zakład Ślusarski Łęcki", "Źródlana 2/5",
          "90-001 Łódź", "111-111-11-11",
          "Bank Spółdzielczy w Łęcznej nr 12 3456 0007 0000 0000 1234 5678",
          "W razie niewpłacenia należności we wskazanym terminie, zostanie wszczęte postępowanie",
          "egzekucyjne w celu przymusowego ściągnięcia tych należności w trybie egzekucji administracyjnej,",
          "co spowoduje dodatkowe obciążenie kosztami egzekucji, które zaspokajane są w pierwszej kolejności.",
          "(podpis z podaniem imienia, nazwiska i stanowiska służbowego)"})
        QVERIFY2(t.contains(QString::fromUtf8(s)), s);

    // The heading, the rows and the footer rows, column by column.
    double left = -1;
    // Each heading must lie strictly to the right of the one before it, which fixes the column
    // order.
    for (const char *head : {"Lp.", "Rodzaj należności", "Miesiąc/Rok", "Kwota", "Kwota,", "Odsetki za zwłokę"}) {
        const report::Item *i = page.findText(QString::fromUtf8(head));
        QVERIFY2(i && i->rect.left() > left, head);
        left = i->rect.left();
    }
    // Second heading lines share the left edge of the line above them and lie lower, so a two-line
    // heading stays in one column.
    for (const auto &[top, below] : {std::pair{"Miesiąc/Rok", "(Data fakt.)"}, {"Kwota", "nal. głównej"},
                                     {"Kwota,", "od której nal."}, {"od której nal.", "się odsetki"},
                                     {"Odsetki za zwłokę", "liczy się od dnia"}}) {
        const report::Item *a = page.findText(QString::fromUtf8(top));
        const report::Item *b = page.findText(QString::fromUtf8(below));
        QVERIFY2(b && a->rect.left() == b->rect.left() && b->rect.top() > a->rect.top(), below);
    }
    // Reminder 5 has no interest start, so a row holds lp, invoice, date, kwota and kwota_od, and
    // nothing else.
    QCOMPARE(lineOf(page, page.findText(QStringLiteral("FV/1/2024"))),
             (QStringList{"1", "FV/1/2024", "10.01.2024", nb("1 000,00"), nb("1 000,00")}));
    QCOMPARE(lineOf(page, page.findText(QStringLiteral("FV/2/2024"))),
             (QStringList{"2", "FV/2/2024", "11.01.2024", "234,56", "200,00"}));
    // Costs and the total put "x" in the columns that have no value for them.
    QCOMPARE(lineOf(page, page.findText(QStringLiteral("Koszty upomnienia"))),
             (QStringList{"Koszty upomnienia", "x", "11,60", "x"}));
    QCOMPARE(lineOf(page, page.findText(QStringLiteral("RAZEM"))), (QStringList{"RAZEM", "x", nb("1 246,16"), "x"}));
    // The interest amount itself is not on the reminder.
    QVERIFY(!t.contains(QStringLiteral("Odsetki")));
    // The table lies under the texts above it and over the texts below it.
    QVERIFY(page.findText(QStringLiteral("Lp."))->rect.top() > page.find(QStringLiteral("K_NIP"))->rect.top());
    const report::Item *payment = page.find(QStringLiteral("paymentInfo"));
    QCOMPARE(payment->text, kPayment);
    // kPayment is long enough that it must wrap into exactly two lines.
    QCOMPARE(payment->lines.size(), 2);
    QVERIFY(payment->rect.top() > page.findText(QStringLiteral("RAZEM"))->rect.top());
    // The bank line starts at or below the payment text's bottom, so the wrapped lines do not
    // overlap it.
    QVERIFY(page.find(QStringLiteral("bank"))->rect.top() >= payment->rect.bottom());

    // The PDF check runs only where pdftotext is installed; the layout checks above have already
    // run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString pdf = pdfText(doc, QStringLiteral("upomnienie"));
    for (const char *s : {"UPOMNIENIE Nr Up FN.3122.5", "Zakład Ślusarski Łęcki", "należności wymienionych w zestawieniu.",
                          "Urząd Gminy Żółkiewka", "Źródlana 2/5"})
        QVERIFY2(pdf.contains(QString::fromUtf8(s)), s);
}

void TestPrintouts::printWithCopy_data()
{
    QTest::addColumn<int>("number");
    // The question is asked only for reminder 6, which is already marked as printed.
    QTest::addColumn<int>("answer"); // -1: not asked
    QTest::addColumn<QList<bool>>("printer");
    QTest::addColumn<int>("printed");
    // marked is the expected wyslane flag, and error is the expected error message, empty for
    // none.
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("error");
    // Reminder 5 was never printed, so the original and a copy go out without a question.
    QTest::newRow("never printed: both, no question") << 5 << -1 << QList<bool>{} << 2 << true << "";
    QTest::newRow("printed, Tak: both") << 6 << int(Answer::Yes) << QList<bool>{} << 2 << true << "";
    // Nie and Anuluj both skip the original of an already printed reminder, yet the copy is still
    // printed.
    QTest::newRow("printed, Nie: the copy") << 6 << int(Answer::No) << QList<bool>{} << 1 << true << "";
    QTest::newRow("printed, Anuluj: the copy") << 6 << int(Answer::Cancel) << QList<bool>{} << 1 << true << "";
    // The first job is refused, so nothing is printed, the reminder stays unmarked and one error
    // is shown.
    QTest::newRow("printer refuses: not marked") << 5 << -1 << QList<bool>{false} << 0 << false
                                                 << "Nie można wydrukować raportu.";
    // The original is taken and the copy refused: one job, the mark stays, and the error is shown
    // once.
    QTest::newRow("copy refused: the original's mark stays")
        << 5 << -1 << QList<bool>{true, false} << 1 << true << "Nie można wydrukować raportu.";
    // Only the copy is tried and it is refused; wyslane was already 1 and stays so.
    QTest::newRow("printed, Nie, copy refused: mark stays")
        << 6 << int(Answer::No) << QList<bool>{false} << 0 << true << "Nie można wydrukować raportu.";
}

void TestPrintouts::printWithCopy()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(QList<bool>, printer);
    QFETCH(int, printed);
    QFETCH(bool, marked);
    QFETCH(QString, error);
    Printouts f;
    f.on(number);
    Printer pr;
    pr.accepts = printer;
    ScriptedPrompter p;
    if (answer >= 0)
        p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer(answer));
    DialogScript d;
    // print is a callable member of the window, checked for being set before it is called.
    QVERIFY(windows().FBupom->print);
    windows().FBupom->print();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(pr.jobs.size(), printed);
    // Every printed form carries this reminder's number, once per job.
    QCOMPARE(pr.numbers(), QStringList(printed, QString::number(number)));
    QCOMPARE(f.wyslane(number), marked);
    QCOMPARE(pr.errors, error.isEmpty() ? QStringList() : QStringList{error});
    // After printing, the register is back in browse state on the same reminder.
    QCOMPARE(DM->Tupn->state(), store::State::Browse);
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), number);
}

void TestPrintouts::paymentCodeScansFromOriginalAndCopy_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("bankLine");
    QTest::addColumn<QString>("code");
    // due is the amount text printed beside the code.
    QTest::addColumn<QString>("due"); // the line beside the code
    QTest::addColumn<bool>("typed");  // the payer types the amount
    // With an empty prefix the code and the bank line use the office's account. The amount field
    // of the code is in grosze, zero-padded to six digits: 1246,16 gives 124616.
    QTest::newRow("the office's account")
        << "" << 5 << "Bank Spółdzielczy w Łęcznej nr 12 3456 0007 0000 0000 1234 5678"
        << "1234563218|PL|12345600070000000012345678|124616|Urząd Gminy Żółkiewk|Upomnienie FN.3122.5 FV/1/2024|||"
        << QStringLiteral("Do zapłaty z odsetkami na dzień 1.03.2024: %1 zł").arg(nb("1 246,16")) << false;
    // Contractor 2's own account: 19 1090 1014 7777 0000 0000 0002. Due: 40,00 and
    // 11,60 of costs and the interest on 40,00 up to the reminder's date,
    // 22 to 31 March 2024 at 14,5%: 40 * 10 * 14,5 / 100 / 365 = 0,16.
    QTest::newRow("the contractor's individual account")
        << "1090 1014 7777" << 6 << "Bank Spółdzielczy w Łęcznej nr 19 1090 1014 7777 0000 0000 0002"
        << "1234563218|PL|19109010147777000000000002|005176|Urząd Gminy Żółkiewk|Upomnienie FN.3122.6 FV/3/2024|||"
        << "Do zapłaty z odsetkami na dzień 31.03.2024: 51,76 zł" << false;
    // 10 000,00 and costs: more than the code's six digits hold.
    QTest::newRow("too much for the code")
        << "" << 10 << "Bank Spółdzielczy w Łęcznej nr 12 3456 0007 0000 0000 1234 5678"
        << "1234563218|PL|12345600070000000012345678|000000|Urząd Gminy Żółkiewk|Upomnienie FN.3122.10 FV/6/2024|||"
        << QStringLiteral("Do zapłaty z odsetkami na dzień 1.04.2024: %1 zł").arg(nb("10 011,60")) << true;
}

// The amount of the code is fixed by the reminder's date: the register's
// print, its preview a week later and the dunning round's print carry the
// same code, and the paper says the same amount beside it.
void TestPrintouts::paymentCodeScansFromOriginalAndCopy()
{
    QFETCH(QString, prefix);
    QFETCH(int, number);
    QFETCH(QString, bankLine);
    QFETCH(QString, code);
    QFETCH(QString, due);
    QFETCH(bool, typed);
    Printouts f;
    // The prefix from the data row decides which account the bank line and the code use.
    f.sql(QStringLiteral("UPDATE param SET f_nip = '123-456-32-18', f_konto_prefiks = '%1'").arg(prefix));
    // A fixed interest start on reminder 6's position replaces the fixture's date relative to
    // today, so the expected 51,76 does not depend on when the test runs.
    f.sql(QStringLiteral("UPDATE upp SET odsetki_od = '2024-03-22' WHERE id_upp = 3"));
    // Reminder 10 and its position are raised together, so that reminder and position agree on 10
    // 000,00.
    f.sql(QStringLiteral("UPDATE upn SET kwota = 10000, razem = 10011.6 WHERE id_upn = 5"));
    f.sql(QStringLiteral("UPDATE upp SET kwota = 10000, kwota_od = 10000 WHERE id_upp = 6"));
    // Both views are refreshed, so the program reads the updated parameters and reminders before
    // printing.
    DM->Tparam->refresh();
    DM->Tupn->refresh();
    f.on(number);
    Printer pr;
    ScriptedPrompter p;
    // For reminder 6 the print already asks. For every reminder the preview asks, because the
    // print has just marked it as printed.
    if (number == 6)
        p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer::Yes);
    p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer::Yes);
    DialogScript d;
    report::Document shown;
    d.expect(QStringLiteral("report::PreviewDialog"), previewed(&shown));
    windows().FBupom->print();
    windows().FBupom->preview(); // a reprint, printed before now
    VERIFY_SCRIPTS(p, d);
    // Two jobs: the original and the copy.
    QCOMPARE(pr.jobs.size(), 2);
    // The dunning round's printout for the same reminder is built with today's date. The code must
    // still match, because its amount follows the reminder's date.
    const report::Document round = roundPrintout(DM->DSP(), {DM->Tupn->integer(QStringLiteral("Id_upn"))},
                                                 BodyTexts::fromParam(*DM->Tparam), DM->rates->rates(), f.today);
    const QList<const report::Document *> docs{&pr.jobs[0], &pr.jobs[1], &shown, &round};
    for (const report::Document *doc : docs) {
        const report::Page &page = doc->pages.first();
        QCOMPARE(page.find(QStringLiteral("bank"))->text, bankLine);
        QString qr;
        // The last QR item on the page is the one compared.
        for (const report::Item &i : page.items)
            if (i.kind == report::Item::Kind::QrCode)
                qr = i.text;
        QCOMPARE(qr, code);
        QCOMPARE(page.find(QStringLiteral("paymentDue"))->text, due);
        QCOMPARE(page.find(QStringLiteral("paymentDueTyped")) != nullptr, typed);
    }
    if (typed)
        QCOMPARE(pr.jobs[0].pages.first().find(QStringLiteral("paymentDueTyped"))->text,
                 QStringLiteral("Kwota nie mieści się w kodzie płatności: wpisz ją w przelewie samodzielnie."));
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed");
    // Both printed jobs are drawn and scanned, and each must read back the exact code text.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(scannedCode(pr.jobs[i], QStringLiteral("kod-qr-%1-%2").arg(number).arg(i)), code);
}

void TestPrintouts::previewMarksOnlyWhenPrinted_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer"); // -1: not asked
    QTest::addColumn<bool>("printFromPreview");
    QTest::addColumn<bool>("marked");
    // An unprinted reminder opens the preview without a question. Looking at it leaves the
    // reminder unmarked; printing from it marks it.
    QTest::newRow("looked at only") << 5 << -1 << false << false;
    QTest::newRow("printed from the preview") << 5 << -1 << true << true;
    // Nie for an already printed reminder means no preview opens; the mark set by the fixture
    // stays.
    QTest::newRow("printed before, Nie: no preview") << 6 << int(Answer::No) << false << true;
    QTest::newRow("printed before, Tak") << 6 << int(Answer::Yes) << false << true;
}

void TestPrintouts::previewMarksOnlyWhenPrinted()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(bool, printFromPreview);
    QFETCH(bool, marked);
    Printouts f;
    f.on(number);
    Printer pr;
    ScriptedPrompter p;
    if (answer >= 0)
        p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer(answer));
    DialogScript d;
    report::Document shown;
    // No preview is expected after Nie, so no handler is queued for it.
    if (answer != int(Answer::No))
        d.expect(QStringLiteral("report::PreviewDialog"), previewed(&shown, printFromPreview));
    windows().FBupom->preview();
    VERIFY_SCRIPTS(p, d);
    if (answer != int(Answer::No))
        QVERIFY(texts(shown).contains(QStringLiteral("UPOMNIENIE Nr Up FN.3122.%1").arg(number)));
    QCOMPARE(pr.jobs.size(), printFromPreview ? 1 : 0);
    // Reminder 6 was already marked, so it stays marked whatever happens in the preview.
    QCOMPARE(f.wyslane(number), marked);
}

// "Zapisz PDF" of a reminder's preview offers a file named after that
// reminder, not one "Upomnienie.pdf" for all of them.
void TestPrintouts::pdfOfferedUnderTheReminderNumber()
{
    Printouts f;
    f.on(5);
    Printer pr;
    QString offered;
    // Records the name the preview offers and returns an empty path.
    report::printSeams().saveFileDialog = [&offered](QWidget *, const QString &name) {
        offered = name;
        return QString();
    };
    DialogScript d;
    d.expect(QStringLiteral("report::PreviewDialog"), [](QDialog *dlg) {
        // Asks the preview to save as PDF, then rejects it, so only the offered name matters.
        static_cast<report::PreviewDialog *>(dlg)->saveAsPdf();
        return int(QDialog::Rejected);
    });
    ScriptedPrompter p;
    windows().FBupom->preview();
    VERIFY_SCRIPTS(p, d);
    // Only the file name is compared, not the folder it is offered in.
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Upomnienie nr FN.3122.5.pdf"));
}

void TestPrintouts::printRange_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("printed");
    const QString none;
    // Numbers 5 to 8 with no 7 print 5, 6 and 8; with copies, each form is followed by its copy.
    QTest::newRow("5 to 8") << 0 << "5" << "8" << false << none << QStringList{"5", "6", "8"};
    QTest::newRow("5 to 8 with copies") << 0 << "5" << "8" << true << none
                                        << QStringList{"5", "5", "6", "6", "8", "8"};
    // A range whose start is not a reminder number prints nothing and shows no message.
    QTest::newRow("no 4: nothing") << 0 << "4" << "8" << false << none << QStringList{};
    // The cancelled reminder 9 is printed along with the others.
    QTest::newRow("cancelled ones too") << 0 << "8" << "10" << false << none << QStringList{"8", "9", "10"};
    // In date order the reminders run 8, 5, 9, 6, 10. The range starts at 8 and stops at 10, the
    // first number above 9.
    QTest::newRow("by date: from 8 on until one above 9") << 1 << "8" << "9" << false << none
                                                          << QStringList{"8", "5", "9", "6"};
    // A reversed range and a non-numeric end give "Błąd zakresu...", while an empty or blank field
    // gives "Brak zakresu...".
    QTest::newRow("5 to 3") << 0 << "5" << "3" << false << "Błąd zakresu..." << QStringList{};
    QTest::newRow("not a number") << 0 << "5" << "8a" << false << "Błąd zakresu..." << QStringList{};
    QTest::newRow("no end") << 0 << "5" << " " << false << "Brak zakresu..." << QStringList{};
    QTest::newRow("no start") << 0 << "" << "8" << false << "Brak zakresu..." << QStringList{};
}

void TestPrintouts::printRange()
{
    QFETCH(int, sort);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, copy);
    QFETCH(QString, message);
    QFETCH(QStringList, printed);
    Printouts f;
    // The sort order is set before moving to reminder 10, so the range is walked in that order.
    windows().FBupom->setSortOrder(sort);
    f.on(10);
    Printer pr;
    ScriptedPrompter p;
    if (!message.isEmpty())
        p.expectInfo(message);
    else if (printed.contains(QStringLiteral("6")))
        p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer::Yes);
    windows().Fprint_range->fromEdit()->setText(from);
    windows().Fprint_range->toEdit()->setText(to);
    windows().Fprint_range->withCopyBox()->setChecked(copy);
    // The click handler is called directly, without showing the dialog.
    windows().Fprint_range->printClicked();
    VERIFY_SCRIPTS(p, p);
    QCOMPARE(pr.numbers(), printed);
    // Each form carries its own reminder's positions.
    const QHash<QString, QString> invoice = {{"5", "FV/1/2024"}, {"6", "FV/3/2024"}, {"8", "FV/4/2024"},
                                             {"9", "FV/5/2024"}, {"10", "FV/6/2024"}};
    for (int i = 0; i < pr.jobs.size(); ++i)
        QCOMPARE(pr.jobs[i].pages.first().find(QStringLiteral("Faktura"))->text, invoice.value(printed[i]));
    // After the run, a reminder is marked if it was printed or, in the case of 6, already marked
    // before.
    for (int n : {5, 6, 8, 9, 10})
        QCOMPARE(f.wyslane(n), n == 6 || printed.contains(QString::number(n)));
    // The register stays on the reminder it was on.
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), 10);
}

void TestPrintouts::rangeGoesOnAfterAnuluj()
{
    Printouts f;
    f.on(10);
    Printer pr;
    ScriptedPrompter p;
    // Anuluj for reminder 6 skips only its original; its copy and the rest of the range still
    // print.
    p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer::Cancel);
    // Here the dialog is shown and used through typing and mouse clicks, unlike printRange.
    windows().Fprint_range->show();
    QApplication::setActiveWindow(windows().Fprint_range.get());
    QVERIFY(QTest::qWaitForWindowActive(windows().Fprint_range.get()));
    testing::type(windows().Fprint_range->fromEdit(), QStringLiteral("5"));
    testing::type(windows().Fprint_range->toEdit(), QStringLiteral("8"));
    // A real click on the box, so its checked state comes from the user's action.
    QTest::mouseClick(windows().Fprint_range->withCopyBox(), Qt::LeftButton);
    QVERIFY(windows().Fprint_range->withCopyBox()->isChecked());
    const auto buttons = windows().Fprint_range->findChildren<QPushButton *>();
    const auto print = std::find_if(buttons.begin(), buttons.end(), [](QPushButton *b) { return testing::plain(b->text()) == QStringLiteral("Drukuj"); });
    QVERIFY(print != buttons.end());
    QTest::mouseClick(*print, Qt::LeftButton);
    windows().Fprint_range->hide();
    VERIFY_SCRIPTS(p, p);
    // Reminder 6 was printed before: only its original is left out.
    QCOMPARE(pr.numbers(), (QStringList{"5", "5", "6", "8", "8"}));
}

void TestPrintouts::rangeDialogFromMainWindow()
{
    Printouts f;
    // Menu actions 14, 15 and 16 must all be enabled once the program has started.
    for (int code : {14, 15, 16})
        QVERIFY(windows().FMenu->actionEnabled(code));
    Printer pr;
    ScriptedPrompter p;
    // Nie for reminder 6 with no copy box checked leaves nothing of it, so the range 6 to 8 prints
    // only 8.
    p.expectQuestion(QStringLiteral("Upomnienie było drukowane - kontynuować ?"), Answer::No);
    DialogScript d;
    d.expect(QStringLiteral("TFprint_range"), [](QDialog *dlg) {
        if (dlg->windowTitle() != QStringLiteral("Drukowanie zakresu upomnień"))
            return int(QDialog::Rejected);
        dlg->findChild<QLineEdit *>(QStringLiteral("Od_numeru"))->setText(QStringLiteral("6"));
        dlg->findChild<QLineEdit *>(QStringLiteral("Do_numeru"))->setText(QStringLiteral("8"));
        // Saves a picture of the filled dialog under the name print-range.
        testing::shot(dlg, QStringLiteral("print-range"));
        // Drukuj runs the range, and Koniec then closes the dialog.
        DialogScript::clickButton(dlg, QStringLiteral("Drukuj"));
        return DialogScript::clickButton(dlg, QStringLiteral("Koniec"));
    });
    windows().FMenu->runAction(14);
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(pr.numbers(), (QStringList{"8"}));
}

void TestPrintouts::grandTotalFromPrintedSum_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<double>("costs");
    QTest::addColumn<QString>("total");
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    // The printed sum is parsed in the given locale and the costs are added; the result has no
    // grouping, for example 1 234,56 + 11,60 gives "1246,16".
    QTest::newRow("no-break space") << pl << nb("1 234,56") << 11.6 << "1246,16";
    // An ordinary space and a tab inside the printed amount are read past as well.
    QTest::newRow("space and tab") << pl << "1 234,\t56" << 11.6 << "1246,16";
    // 1 000 000,01 + 0,99 makes 1000001.00, which comes out as "1000001", with no decimals.
    QTest::newRow("millions") << pl << nb("1 000 000,01") << 0.99 << "1000001";
    QTest::newRow("no costs") << pl << "0,00" << 0.0 << "0";
    // In the English locale the comma groups and the dot is the decimal point, so the result uses
    // a dot.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,234.56" << 11.6 << "1246.16";
}

void TestPrintouts::grandTotalFromPrintedSum()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, printed);
    QFETCH(double, costs);
    QFETCH(QString, total);
    QCOMPARE(grandTotal(printed, costs, locale), total);
}

void TestPrintouts::interestInformation()
{
    Printouts f;
    ScriptedPrompter p;
    DialogScript d;
    report::Document first, second;
    d.expect(QStringLiteral("report::PreviewDialog"), previewed(&first));
    d.expect(QStringLiteral("report::PreviewDialog"), previewed(&second));
    f.on(5);
    // Each interest call opens one preview; the first captures reminder 5, the second reminder 6.
    windows().FBupom->interest();
    f.on(6);
    windows().FBupom->interest();
    VERIFY_SCRIPTS(p, d);
    // The interest mode flag must be off again after both previews.
    QVERIFY(!flags().InterestInfoMode);

    // 1000,00 + 234,56 without interest, costs 11,60.
    const report::Page &a = first.pages.first();
    for (const char *s : {"Upomnienie - informacje", "Kontrahent:", "Zakład Ślusarski Łęcki", "Źródlana",
                          "90-001 Łódź", "111-111-11-11", "Numer upomnienia:", "z dnia:", "1.03.2024",
                          "odsetki liczone na dzień:", "Suma kwot i odsetek", "Koszty upomnienia",
                          "Suma ogółem do zapłaty na dzień wystawienia upomnienia (należność+odsetki+koszty)"})
        QVERIFY2(a.texts().contains(QString::fromUtf8(s)), s);
    // The sheet shows the day it was made, formatted from the fixture's today.
    QCOMPARE(a.find(QStringLiteral("today"))->text, text::formatDate(f.today));
    QCOMPARE(lineOf(a, a.findText(QStringLiteral("Lp."))),
             (QStringList{"Lp.", "Dokument", "Data dok.", "Data płat.", "Kwota dok.", "Odsetki", "RAZEM",
                          "Kwota do od.", "Odsetki"}));
    QCOMPARE(lineOf(a, a.findText(QStringLiteral("FV/1/2024"))),
             (QStringList{"1", "FV/1/2024", "10.01.2024", nb("1 000,00"), "0,00", nb("1 000,00"), nb("1 000,00"),
                          "0,00"}));
    QCOMPARE(a.find(QStringLiteral("sumRazem"))->text, nb("1 234,56"));
    QCOMPARE(a.find(QStringLiteral("Koszty"))->text, QStringLiteral("11,60"));
    // 1 234,56 + 11,60 with no grouping gives "1246,16".
    QCOMPARE(a.find(QStringLiteral("grandTotal"))->text, QStringLiteral("1246,16"));
    QVERIFY(a.findAll(QStringLiteral("period")).isEmpty());

    // 40,00 from nine days ago: five days at 14,50 %, then five at 11,25 %;
    // the periods' shares add up to the position's interest.
    const report::Page &b = second.pages.first();
    // From nine days ago to five days ago is 5 days counted inclusively at 14,50%. From four days
    // ago to today is 5 more at 11,25%.
    const auto periods = b.findAll(QStringLiteral("period"));
    QCOMPARE(periods.size(), 2);
    QCOMPARE(periods[0]->text, QStringLiteral("%1 – %2: 5 dni po 14,50% rocznie")
                                   .arg(text::formatDate(f.today.addDays(-9)), text::formatDate(f.today.addDays(-5))));
    QCOMPARE(periods[1]->text, QStringLiteral("%1 – %2: 5 dni po 11,25% rocznie")
                                   .arg(text::formatDate(f.today.addDays(-4)), text::formatDate(f.today)));
    // k1 = 40 * 5 * 25.75 / 365 / 100 ≈ 0.141, shown as "0,14". k2 uses 20 in place of 40, giving
    // ≈ 0.071, shown as "0,07".
    const double k1 = 40 * 5 * (14.5 + 11.25) / 365 / 100;
    const double k2 = 20 * 5 * (14.5 + 11.25) / 365 / 100;
    QCOMPARE(b.find(QStringLiteral("Codsetki_k1"))->text, text::formatNumber(k1, QStringLiteral("###,###,##0.00")));
    QCOMPARE(b.find(QStringLiteral("Codsetki_k2"))->text, text::formatNumber(k2, QStringLiteral("###,###,##0.00")));
    // 40 * 5 * 14.5 / 365 / 100 ≈ 0.079 gives "0,08" on the first item; 20 * 5 * 11.25 / 365 / 100
    // ≈ 0.031 gives "0,03" on the second.
    QCOMPARE(b.findAll(QStringLiteral("periodInterest1"))[0]->text,
             text::formatNumber(40 * 5 * 14.5 / 365 / 100, QStringLiteral("0.00")));
    QCOMPARE(b.findAll(QStringLiteral("periodInterest2"))[1]->text,
             text::formatNumber(20 * 5 * 11.25 / 365 / 100, QStringLiteral("0.00")));
    // 40 + 0.141 prints as "40,14", and grandTotal adds 11.6 to give "51,74".
    const QString sum = text::formatNumber(40 + k1, QStringLiteral("###,###,##0.00"));
    QCOMPARE(b.find(QStringLiteral("sumRazem"))->text, sum);
    QCOMPARE(b.find(QStringLiteral("grandTotal"))->text, grandTotal(sum, 11.6));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString pdf = pdfText(second, QStringLiteral("upomnienie-informacje"));
    QVERIFY2(pdf.contains(QStringLiteral("Suma ogółem do zapłaty")), qPrintable(pdf));
    QVERIFY2(pdf.contains(QStringLiteral("5 dni po 11,25% rocznie")), qPrintable(pdf));
}

void TestPrintouts::statementAndRegister_data()
{
    // fullRegister picks printRegister over printStatement, and withoutCosts sums amounts without
    // the costs.
    QTest::addColumn<bool>("fullRegister");
    QTest::addColumn<bool>("withoutCosts");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withCancelled");
    QTest::addColumn<QString>("numberFrom");
    QTest::addColumn<QString>("numberTo");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("sum");
    const int dates = TFfind_period::ByDates, numbers = TFfind_period::ByNumbers, all = TFfind_period::All;
    // March holds 5 and 6 (8 is in February, 10 in April, 9 is cancelled): 1246,16 + 51,60 =
    // 1297,76.
    QTest::newRow("statement, March") << false << false << dates << false << "" << "" << QStringList{"5", "6"}
                                      << nb("1 297,76");
    // Adding the cancelled 9 gives 1297,76 + 311,60 = 1609,36, listed in the register's name
    // order.
    QTest::newRow("statement, March with cancelled")
        << false << false << dates << true << "" << "" << QStringList{"5", "9", "6"} << nb("1 609,36");
    // All uncancelled reminders in name order: 51,60 + 61,60 + 1246,16 + 111,60 = 1470,96.
    QTest::newRow("statement, all, the register's order")
        << false << false << all << false << "" << "" << QStringList{"6", "10", "5", "8"} << nb("1 470,96");
    QTest::newRow("register with costs, 5 to 6")
        << true << false << numbers << false << "5" << "6" << QStringList{"5", "6"} << nb("1 297,76");
    // Without costs the sum takes kwota: 1234,56 + 40,00 = 1274,56.
    QTest::newRow("register without costs, 5 to 6")
        << true << true << numbers << false << "5" << "6" << QStringList{"5", "6"} << nb("1 274,56");
    // There is no 7, so 8 and the cancelled 9 remain: 111,60 + 311,60 = 423,20.
    QTest::newRow("register, 7 to 9 with cancelled")
        << true << false << numbers << true << "7" << "9" << QStringList{"8", "9"} << "423,20";
}

void TestPrintouts::statementAndRegister()
{
    QFETCH(bool, fullRegister);
    QFETCH(bool, withoutCosts);
    QFETCH(int, kind);
    QFETCH(bool, withCancelled);
    QFETCH(QString, numberFrom);
    QFETCH(QString, numberTo);
    QFETCH(QStringList, numbers);
    QFETCH(QString, sum);
    Printouts f;
    windows().FBupom->setSortOrder(2); // by name: Kowalski 6, 10; Zakład 5, 9; Zawada 8
    windows().FBupom->setRegisterWithoutCosts(withoutCosts);
    f.on(8);
    // Taken before the dialog, so the view can be checked for returning to the same rows
    // afterwards.
    const int rowsBefore = DM->Tupn->recordCount();
    windows().Ffind_period->numberFromEdit()->setText(QStringLiteral("1")); // emptied before the dialog shows
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFfind_period"), [&](QDialog *) {
        // The handler rejects the dialog if the number field was not cleared before showing.
        if (!windows().Ffind_period->numberFromEdit()->text().isEmpty())
            return int(QDialog::Rejected);
        // Every field is set in each row; only those that matter to the chosen kind decide the
        // selection.
        windows().Ffind_period->kindButton(TFfind_period::Kind(kind))->setChecked(true);
        windows().Ffind_period->dateFromField()->setDate(QDate(2024, 3, 1));
        windows().Ffind_period->dateToField()->setDate(QDate(2024, 3, 31));
        windows().Ffind_period->numberFromEdit()->setText(numberFrom);
        windows().Ffind_period->numberToEdit()->setText(numberTo);
        windows().Ffind_period->withCancelledBox()->setChecked(withCancelled);
        return DialogScript::clickButton(windows().Ffind_period.get(), QStringLiteral("OK"));
    });
    report::Document doc;
    d.expect(QStringLiteral("report::PreviewDialog"), previewed(&doc));
    // The same dialog and preview script serves both printouts.
    fullRegister ? windows().FBupom->printRegister() : windows().FBupom->printStatement();
    VERIFY_SCRIPTS(p, d);

    const report::Page &page = doc.pages.first();
    // Both printouts are laid out in landscape.
    QCOMPARE(page.orientation, QPageLayout::Landscape);
    const QString title = fullRegister ? QStringLiteral("EWIDENCJA WYSŁANYCH UPOMNIEŃ")
                                       : QStringLiteral("EWIDENCJA SKRÓCONA WYSŁANYCH UPOMNIEŃ");
    QCOMPARE(page.find(QStringLiteral("title"))->text, title);
    QCOMPARE(lineOf(page, page.findText(QStringLiteral("Lp"))),
             (QStringList{"Lp", "Nr ewid. upomnienia", "Data wystawienia upomnienia", "Nr konta zobowiązanego",
                          "Nazwisko i imię lub nazwa (firma) zobowiązanego", "Adres (siedziba)", "Należność",
                          "Data daręczenia upomnienia"}));
    QStringList printed, lps;
    // Numbers in printed order, which must follow the register's sort order.
    for (const report::Item *i : page.findAll(QStringLiteral("Numer")))
        printed << i->text;
    for (const report::Item *i : page.findAll(QStringLiteral("lp")))
        lps << i->text;
    QCOMPARE(printed, numbers);
    QCOMPARE(lps.size(), numbers.size());
    // lp numbers the printed rows from 1 with no gaps.
    for (int i = 0; i < lps.size(); ++i)
        QCOMPARE(lps[i], QString::number(i + 1));
    QCOMPARE(page.find(QStringLiteral("sum"))->text, sum);
    // A cancelled reminder shows "X" under its number.
    const auto marks = page.findAll(QStringLiteral("Anulowane_S"));
    // Exactly one "X" when reminder 9 is in the list, none otherwise.
    QCOMPARE(std::count_if(marks.begin(), marks.end(), [](auto *i) { return i->text == QLatin1String("X"); }),
             qsizetype(numbers.contains(QStringLiteral("9"))));

    if (fullRegister) {
        // The invoices under their reminder, in the "rodzaj, okres" column.
        const bool five = numbers.first() == QLatin1String("5");
        const report::Item *invoice = page.findText(five ? QStringLiteral("FV/1/2024") : QStringLiteral("FV/4/2024"));
        QVERIFY(invoice);
        QCOMPARE(lineOf(page, invoice), (QStringList{invoice->text, five ? "10.01.2024" : "13.01.2024"}));
        const report::Item *rowLabel = page.findText(QStringLiteral("faktura,data:"));
        // The invoice sits below its "faktura,data:" label, at the same left edge.
        QVERIFY(invoice->rect.top() > rowLabel->rect.top());
        QCOMPARE(invoice->rect.left(), rowLabel->rect.left());
    } else if (numbers.first() == QLatin1String("5")) {
        // The statement row of reminder 5, with lp 1, the amount including costs and the delivery
        // date.
        QCOMPARE(lineOf(page, page.findText(QStringLiteral("Zakład Ślusarski Łęcki"))),
                 (QStringList{"1", "5", "1.03.2024", "221-0001", "Zakład Ślusarski Łęcki", "90-001 Łódź",
                              "Czynsz za marzec", nb("1 246,16"), "8.03.2024"}));
    }

    // The headers view is the register's again, on the same reminder.
    QCOMPARE(DM->Tupn->indexName(), QStringLiteral("k_nazwa1"));
    // The filter used for the printout is removed again, and the view's record count is the same
    // as before.
    QVERIFY(!DM->Tupn->isFiltered());
    QCOMPARE(DM->Tupn->recordCount(), rowsBefore);
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), 8);
    // Controls bound to the view are enabled again after the printout.
    QVERIFY(!DM->Tupn->controlsDisabled());

    // The PDF check runs only where pdftotext is installed; the checks above have already run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString pdf = pdfText(doc, fullRegister ? QStringLiteral("ewidencja") : QStringLiteral("zestawienie"));
    QVERIFY2(pdf.contains(title), qPrintable(pdf));
}

void TestPrintouts::periodDialogCancelledPrintsNothing()
{
    Printouts f;
    ScriptedPrompter p;
    DialogScript d;
    // Anuluj in the period dialog opened by action 15 must end it with no preview and no message.
    d.expect(QStringLiteral("TFfind_period"), DialogScript::press(QStringLiteral("Anuluj")));
    windows().FMenu->runAction(15);
    // An empty selection: a message instead of an empty preview.
    d.expect(QStringLiteral("TFfind_period"), [](QDialog *) {
        windows().Ffind_period->kindButton(TFfind_period::ByNumbers)->setChecked(true);
        windows().Ffind_period->numberFromEdit()->setText(QStringLiteral("20"));
        windows().Ffind_period->numberToEdit()->setText(QStringLiteral("30"));
        return DialogScript::clickButton(windows().Ffind_period.get(), QStringLiteral("OK"));
    });
    p.expectInfo(QStringLiteral("Brak danych do wydruku."));
    windows().FMenu->runAction(16);
    VERIFY_SCRIPTS(p, d);
    // Neither run leaves the view filtered: all five reminders are there, and with no sort order
    // chosen its index is numer1.
    QCOMPARE(DM->Tupn->recordCount(), 5);
    QCOMPARE(DM->Tupn->indexName(), QStringLiteral("numer1"));
}

// One QApplication runs all the slots, each with a fresh fixture and, where used, a fresh Printer.
QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
