/*
 * Screens and a printout for the revenue plan and the Rb-27S report of its execution. TFPlan edits
 * dplan rows, filling a missing year before checkPlanRecord runs. TFRb27s takes a year and month,
 * gets lines from PlanExecution, and shows them in a grid with a list of leaf lines that break the
 * identity check. The same lines feed planExecutionReport for the preview and a sheet for export.
 * codesOf, nameOf and amountsOf turn a line into cells the same way for grid, sheet and printout.
 * BudgetCommands builds both windows once and adds them to the Raporty menu if it exists.
 */
#include "bookkeeping/budget/budget_windows.h"

#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/reports/report_layouts.h"
#include "bookkeeping/summary/revenue_summary.h"

#include "platform/prompt/prompt.h"
#include "platform/report/datasource.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sheet/sheet.h"
#include "platform/store/table.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using text::Currency;

namespace bookkeeping {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

const QString kMask = QStringLiteral("###,###,##0.00");
const QLocale kPolish(QLocale::Polish, QLocale::Poland);

// Every amount in the grid, the notes and the printout goes through this one mask and the Polish
// locale.
QString money(Currency v) { return text::formatNumber(v.toDouble(), kMask, kPolish); }

QString reportTitle() { return s("Sprawozdanie z wykonania planu dochodów (Rb-27S)"); }

// Only non-sum lines are checked against the identity; sums are never marked.
bool isLeaf(const PlanLine &l) { return !l.isSum(); }

// The three code columns of a line as the report shows them.
QStringList codesOf(const PlanLine &l)
{
    // Total and Unclassified put their word in the first column. Section and Chapter leave the
    // deeper columns empty.
    switch (l.kind) {
    case PlanLine::Kind::Total:
        return {s("Razem"), {}, {}};
    case PlanLine::Kind::Unclassified:
        return {s("bez klasyfikacji"), {}, {}};
    case PlanLine::Kind::Section:
        return {l.code.section, {}, {}};
    case PlanLine::Kind::Chapter:
        return {l.code.section, l.code.chapter, {}};
    case PlanLine::Kind::Paragraph:
        break;
    }
    return {l.code.section, l.code.chapter, l.code.paragraph};
}

// What the line is, in words: its paragraph of the dictionary.
QString nameOf(const PlanLine &l)
{
    // Sum lines show their name, except the total, which shows nothing. A leaf with paragraph < 0
    // has no paragraph record and falls back to a fixed text when it has no name.
    if (l.isSum())
        return l.kind == PlanLine::Kind::Total ? QString() : l.name;
    if (l.paragraph < 0)
        return l.name.isEmpty() ? s("(plan bez paragrafu w ewidencji)") : l.name;
    return s("paragraf nr %1: %2").arg(l.paragraph).arg(l.name);
}

QList<Currency> amountsOf(const PlanLine &l)
{
    // The order matches kAmountHeadings, grid columns 4..9 and the report columns plan..overpaid.
    return {l.plan, l.due, l.paid, l.remaining, l.arrears, l.overpaid};
}

const char *const kAmountHeadings[] = {"Plan", "Należności", "Dochody wykonane", "Należności pozostałe do zapłaty",
                                       "w tym zaległości netto", "Nadpłaty"};

} // namespace

QString identityNote(const PlanLine &l)
{
    const QStringList codes = codesOf(l);
    // Example: due 1000 and paid 600 give 400, while remaining 450 and overpaid 0 give 450; the
    // note shows both. Amounts not yet due are added only when non-zero.
    const QString where = l.kind == PlanLine::Kind::Unclassified ? s("bez klasyfikacji, paragraf nr %1").arg(l.paragraph)
                                                                 : codes.join(QLatin1Char(' '));
    QString note = s("%1: Należności − Dochody wykonane = %2 zł, a Należności pozostałe do zapłaty − Nadpłaty = %3 zł")
                       .arg(where, money(l.due - l.paid), money(l.remaining - l.overpaid));
    if (!l.notYetDue.isZero())
        note += s(" (należności z terminem płatności po końcu okresu: %1 zł)").arg(money(l.notYetDue));
    return note + QLatin1Char('.');
}

// ---- "Plan dochodów"

TFPlan::TFPlan(store::Table *dplan, std::function<int()> year, QWidget *parent)
    : common::TFDictionary(dplan, s("Plan dochodów"),
                           {{QStringLiteral("Rok"), QStringLiteral("Rok"), 60},
                            {QStringLiteral("Kl_dzial"), s("Dział"), 60},
                            {QStringLiteral("Kl_rozdzial"), s("Rozdział"), 80},
                            {QStringLiteral("Kl_paragraf"), s("Paragraf"), 80},
                            {QStringLiteral("Plan"), QStringLiteral("Plan"), 140, kMask}},
                           QStringLiteral("Plan"), parent)
{
    // Registered as the table's before-post step, so both the year fill and the check run on every
    // store. The check comes after the fill, so a filled-in year is checked too. An empty year
    // function leaves the field empty, and the check then refuses it.
    setObjectName(QStringLiteral("TFPlan"));
    // A row typed without its year is of the book's year.
    dplan->setBeforePost([year](store::Table &t) {
        if (t.isEmpty(QStringLiteral("Rok")) && year)
            t.setInteger(QStringLiteral("Rok"), year());
        checkPlanRecord(t);
    });
}

// ---- the report window

TFRb27s::TFRb27s(store::Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TFRb27s"));
    setWindowTitle(reportTitle());
    auto *col = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto label = [this, top](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        top->addWidget(l);
        top->addWidget(buddy);
    };
    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("Rok"));
    year_->setAccessibleName(QStringLiteral("Rok"));
    // Same range as checkPlanRecord accepts for a plan year.
    year_->setRange(1990, 2100);
    year_->setValue(today().year());
    label(QStringLiteral("&Rok:"), year_);
    month_ = new QSpinBox(this);
    month_->setObjectName(QStringLiteral("Miesiac"));
    month_->setAccessibleName(s("Miesiąc"));
    month_->setRange(1, 12);
    month_->setValue(today().month());
    label(s("&Miesiąc:"), month_);
    QPushButton *compute = widgets::addButton(QStringLiteral("&Wylicz"), this, top);
    compute->setObjectName(QStringLiteral("Wylicz"));
    compute->setDefault(true);
    top->addSpacing(12);
    period_ = new QLabel(this);
    period_->setObjectName(QStringLiteral("okres"));
    top->addWidget(period_, 1);
    col->addLayout(top);

    // Eleven columns: three codes, the name, six amounts and the check mark.
    grid_ = new QTableWidget(0, 11, this);
    grid_->setObjectName(QStringLiteral("linie"));
    grid_->setAccessibleName(s("Linie sprawozdania"));
    // The long headings in two lines, so that the amounts keep their width.
    const QStringList headings{s("Dział"), s("Rozdział"), s("Paragraf"), s("Treść"), s("Plan"), s("Należności"),
                               s("Dochody\nwykonane"), s("Należności pozostałe\ndo zapłaty"),
                               s("w tym zaległości\nnetto"), s("Nadpłaty"), s("Kontrola")};
    grid_->setHorizontalHeaderLabels(headings);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {110, 70, 70, 240, 110, 110, 110, 130, 120, 100, 90};
    for (int c = 0; c < 11; ++c)
        grid_->setColumnWidth(c, widths[c]);
    col->addWidget(grid_, 1);

    auto *checksLabel = new QLabel(s("&Kontrola: Należności − Dochody wykonane = Należności pozostałe do zapłaty − Nadpłaty"),
                                   this);
    col->addWidget(checksLabel);
    checks_ = new QListWidget(this);
    checks_->setObjectName(QStringLiteral("Kontrola"));
    checks_->setAccessibleName(QStringLiteral("Kontrola"));
    checks_->setMaximumHeight(90);
    checksLabel->setBuddy(checks_);
    col->addWidget(checks_);

    auto *bottom = new QHBoxLayout;
    QPushButton *preview = widgets::addButton(s("&Podgląd"), this, bottom);
    preview->setObjectName(QStringLiteral("Podglad"));
    QPushButton *exportButton = widgets::addButton(QStringLiteral("&Eksport"), this, bottom);
    exportButton->setObjectName(QStringLiteral("Eksport"));
    bottom->addStretch();
    QPushButton *close = widgets::addButton(QStringLiteral("&Zamknij"), this, bottom);
    close->setObjectName(QStringLiteral("Zamknij"));
    col->addLayout(bottom);

    connect(compute, &QPushButton::clicked, this, [this] { refresh(); });
    connect(preview, &QPushButton::clicked, this, &TFRb27s::showPreview);
    connect(exportButton, &QPushButton::clicked, this, &TFRb27s::exportLines);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(1300, 620);
}

void TFRb27s::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // shownYear_ stays 0 until the first successful refresh, so only the first showing picks the
    // year and month. Later showings keep what was chosen but still recompute.
    if (shownYear_ == 0) {
        // The book's year to begin with, at the current month while it lasts.
        int year = today().year();
        try {
            // The book's year is taken only inside the spin box's range. A failure is swallowed
            // and the current year is kept.
            if (const int y = RevenueSummary(db_).bookYear(); y >= year_->minimum() && y <= year_->maximum())
                year = y;
        } catch (const std::exception &ex) {
            prompt::swallowed("TFRb27s::showEvent", ex);
        }
        year_->setValue(year);
        // The current year starts at the current month; any other year starts at 12, the whole
        // year.
        month_->setValue(year == today().year() ? today().month() : 12);
    }
    refresh();
}

bool TFRb27s::refresh()
{
    const int year = year_->value(), month = month_->value();
    try {
        // The lines are fetched before any state changes. On an error, the previous lines, period
        // and grid stay, and false is returned.
        lines_ = PlanExecution(db_).lines(year, month);
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    shownYear_ = year;
    shownMonth_ = month;
    period_->setText(s("Okres: od 1.01.%1 do %2").arg(year).arg(text::formatDate(PlanExecution::periodEnd(year, month))));

    // Cleared to 0 first, so every row and its items are rebuilt rather than kept from the last
    // result.
    grid_->setRowCount(0);
    grid_->setRowCount(int(lines_.size()));
    checks_->clear();
    for (int r = 0; r < lines_.size(); ++r) {
        const PlanLine &l = lines_[r];
        const bool broken = isLeaf(l) && l.breaksIdentity();
        QStringList cells = codesOf(l);
        cells << nameOf(l);
        for (Currency v : amountsOf(l))
            cells << money(v);
        cells << (broken ? s("do sprawdzenia") : QString());
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Columns 4..9 hold the six amounts.
            if (c >= 4 && c < 10)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.isSum()) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (broken) {
                item->setForeground(Qt::darkRed);
                item->setToolTip(identityNote(l));
            }
            grid_->setItem(r, c, item);
        }
        if (broken)
            checks_->addItem(identityNote(l));
    }
    // The list is never left empty: with no broken line it says so.
    if (checks_->count() == 0)
        checks_->addItem(s("Wszystkie linie spełniają równość."));
    return true;
}

report::Document TFRb27s::document() const
{
    // Uses the year and month of the last refresh, not the spin boxes, so the printout matches the
    // grid even after the spins were changed without recomputing.
    return planExecutionReport(lines_, shownYear_, shownMonth_, Body::read(db_));
}

void TFRb27s::showPreview()
{
    try {
        report::PreviewDialog dlg(document(), this);
        dlg.setWindowTitle(reportTitle());
        widgets::execDialog(&dlg);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void TFRb27s::exportLines()
{
    // The month is padded to two digits, e.g. 3 gives "03".
    const QString name = QStringLiteral("Rb-27S %1-%2").arg(shownYear_).arg(shownMonth_, 2, 10, QLatin1Char('0'));
    widgets::exportSheet(this, name, [&] {
        using K = sheet::Column::Kind;
        sheet::Sheet sh;
        sh.title = name;
        // Codes stay text: "0310" keeps its zero.
        sh.columns = {{s("Dział"), K::Text, 16}, {s("Rozdział"), K::Text, 9}, {s("Paragraf"), K::Text, 9},
                      {s("Treść"), K::Text, 40}};
        for (const char *h : kAmountHeadings)
            sh.columns << sheet::Column{s(h), K::Money, 16};
        sh.columns << sheet::Column{s("Kontrola"), K::Text, 60};
        for (const PlanLine &l : lines_) {
            QVariantList row;
            for (const QString &c : codesOf(l))
                row << c;
            row << nameOf(l);
            for (Currency v : amountsOf(l))
                row << QVariant::fromValue(v);
            row << (isLeaf(l) && l.breaksIdentity() ? identityNote(l) : QString());
            sh.rows.push_back(row);
        }
        return sh;
    });
}

// ---- the printout

report::Document planExecutionReport(const QList<PlanLine> &lines, int year, int month, const Body &body)
{
    using report::Band;
    using report::BandType;
    using report::Context;
    using report::Font;
    constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment kCenter = Qt::AlignCenter;
    // Dział, rozdział, paragraf, then the six amounts: 277 mm of A4 landscape.
    const double x[] = {0, 17, 36, 55, 92, 129, 166, 203, 240, 277};
    constexpr double kWidth = 277;

    report::Report r;
    r.title = reportTitle();
    r.orientation = QPageLayout::Landscape;
    r.margins = QMarginsF(10, 10, 10, 10);
    r.printIfEmpty = true;
    r.locale = kPolish;

    Band &t = r.addBand(BandType::Title, 30);
    t.addText({0, 0, 150, 4.2}, s("Nazwa i adres jednostki sprawozdawczej"), Font{7});
    const QStringList bodyLines{body.name1, body.name2, body.street, body.town};
    for (int i = 0; i < bodyLines.size(); ++i)
        t.addText({0, 4.5 + 4.2 * i, 120, 4.2}, bodyLines[i], Font{8, i == 0}).named(QStringLiteral("body%1").arg(i + 1));
    t.addText({60, 0, 157, 7}, QStringLiteral("Rb-27S"), Font{12, true}, kCenter).named(QStringLiteral("form"));
    t.addText({60, 7, 157, 6}, s("Sprawozdanie z wykonania planu dochodów budżetowych"), Font{10.5, true}, kCenter)
        .named(QStringLiteral("title"));
    t.addText({60, 13, 157, 5},
              s("za okres od początku roku do dnia %1 r.").arg(text::formatDate(PlanExecution::periodEnd(year, month))),
              Font{9}, kCenter)
        .named(QStringLiteral("period"));
    t.addText({60, 18.5, 157, 4.5}, s("w złotych i groszach"), Font{8}, kCenter).named(QStringLiteral("unit"));
    t.addSystem({217, 0, 60, 4.5}, report::SystemData::DateTime, QStringLiteral("%1"), Font{7}, kRight);

    // The form's headings, numbered, repeated on each page.
    Band &h = r.addBand(BandType::ColumnHeader, 18);
    h.repeatOnEveryPage = true;
    const Font head{7.5, true};
    const char *const codeHeads[] = {"Dział", "Rozdział", "Paragraf"};
    for (int c = 0; c < 3; ++c)
        h.addCell({x[c], 0, x[c + 1] - x[c], 14}, s(codeHeads[c]), head, kCenter).named(QStringLiteral("h%1").arg(c));
    const char *const amountHeads[] = {"Plan", "Należności", "Dochody wykonane"};
    for (int c = 0; c < 3; ++c)
        h.addCell({x[c + 3], 0, x[c + 4] - x[c + 3], 14}, s(amountHeads[c]), head, kCenter)
            .named(QStringLiteral("h%1").arg(c + 3));
    // This heading spans columns x[6]..x[8] in its top 6 mm, with "ogółem" and "w tym zaległości
    // netto" split beneath it.
    h.addCell({x[6], 0, x[8] - x[6], 6}, s("Należności pozostałe do zapłaty"), head, kCenter).named(QStringLiteral("h6a"));
    h.addCell({x[6], 6, x[7] - x[6], 8}, s("ogółem"), head, kCenter).named(QStringLiteral("h6"));
    h.addCell({x[7], 6, x[8] - x[7], 8}, s("w tym zaległości netto"), head, kCenter).wrap().named(QStringLiteral("h7"));
    h.addCell({x[8], 0, x[9] - x[8], 14}, s("Nadpłaty"), head, kCenter).named(QStringLiteral("h8"));
    // The form's column numbers 1..9 sit in a 4 mm row under the headings.
    for (int c = 0; c < 9; ++c)
        h.addCell({x[c], 14, x[c + 1] - x[c], 4}, QString::number(c + 1), Font{6.5}, kCenter)
            .named(QStringLiteral("n%1").arg(c + 1));

    // Names of the data source's columns. The detail fields bind to the first nine; "sum" only
    // drives the bold in beforePrint.
    QStringList columns{QStringLiteral("d"), QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("plan"),
                        QStringLiteral("due"), QStringLiteral("paid"), QStringLiteral("remaining"),
                        QStringLiteral("arrears"), QStringLiteral("overpaid"), QStringLiteral("sum")};
    QList<QVector<QVariant>> rows;
    QStringList notes;
    for (const PlanLine &l : lines) {
        QStringList codes = codesOf(l);
        if (l.kind == PlanLine::Kind::Unclassified)
            codes = {s("bez klasyfikacji (par. nr %1)").arg(l.paragraph), {}, {}};
        const bool broken = isLeaf(l) && l.breaksIdentity();
        if (broken) {
            notes << identityNote(l);
            // The star goes on the column that has text for the line: the paragraph, or the first
            // column for an unclassified line. The notes keep the order of the lines.
            codes[l.kind == PlanLine::Kind::Unclassified ? 0 : 2] += QStringLiteral(" *");
        }
        QVector<QVariant> row{codes[0], codes[1], codes[2]};
        for (Currency v : amountsOf(l))
            row << money(v);
        row << (l.isSum() ? 1 : 0);
        rows << row;
    }
    r.setDataSource(std::make_unique<report::MemorySource>(columns, rows));

    Band &d = r.addBand(BandType::Detail, 5);
    const Font text{8};
    // Dział's cell lends its text room to the rest of the codes ("Razem",
    // "bez klasyfikacji").
    d.addField({x[0] + 1, 0, x[3] - x[0] - 2, 5}, QStringLiteral("d"), {}, text, kLeft).named(QStringLiteral("d"));
    d.addField({x[1] + 1, 0, x[2] - x[1] - 2, 5}, QStringLiteral("r"), {}, text, kLeft).named(QStringLiteral("r"));
    d.addField({x[2] + 1, 0, x[3] - x[2] - 2, 5}, QStringLiteral("p"), {}, text, kLeft).named(QStringLiteral("p"));
    // c = 3..8 binds plan..overpaid, each field inset 1 mm on both sides of its column.
    for (int c = 3; c < 9; ++c)
        d.addField({x[c] + 1, 0, x[c + 1] - x[c] - 2, 5}, columns[c + 0], {}, text, kRight).named(columns[c]);
    // Vertical rules at x[0] and x[3]..x[9] only, so nothing crosses the code columns that "d" can
    // run over.
    for (int c = 0; c <= 9; ++c)
        if (c == 0 || c >= 3)
            d.addLine({x[c], 0}, {x[c], 5}, 0.1);
    d.addLine({0, 5}, {kWidth, 5}, 0.1);
    // Sets every field on each row, so a plain row after a sum row goes back to normal weight.
    d.beforePrint = [](report::BandEvent &e) {
        const bool sum = e.context.row().integer(QStringLiteral("sum")) != 0;
        for (report::Element &el : e.band.elements)
            if (el.kind == report::Element::Kind::Field)
                el.font.bold = sum;
    };

    // With two notes: 8 + 6 + 4·2 = 22 mm. The notes start at 12 mm, 4 mm each, ending at 20.
    const double noteHeight = notes.isEmpty() ? 0 : 6 + 4 * notes.size();
    Band &sum = r.addBand(BandType::Summary, 8 + noteHeight);
    sum.addText({0, 2, kWidth, 4.5}, s("Kontrola: Należności − Dochody wykonane = Należności pozostałe do zapłaty − Nadpłaty."),
                Font{7.5})
        .named(QStringLiteral("check"));
    if (!notes.isEmpty()) {
        sum.addText({0, 7, kWidth, 4.5}, s("* Linie do sprawdzenia (równość nie zachodzi):"), Font{7.5, true})
            .named(QStringLiteral("checkHead"));
        for (int i = 0; i < notes.size(); ++i)
            sum.addText({3, 12 + 4.0 * i, kWidth - 3, 4}, notes[i], Font{7.5}).named(QStringLiteral("note%1").arg(i + 1));
    } else {
        // With no broken line the check sentence says the equality holds in all lines.
        sum.element(QStringLiteral("check"))->text += s(" Zachodzi we wszystkich liniach.");
    }
    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1.5, kWidth, 4.5}, report::SystemData::PageNumber, QStringLiteral("Strona: %1"), Font{7}, kRight);
    return r.layout();
}

// ---- the commands

BudgetCommands::BudgetCommands(TFMenu *menu, TDM *dm) : QObject(menu)
{
    store::Database &db = dm->DBdochody();
    // Parented to the commands object, so the table lives as long as they do; opened in the order
    // of index Rok01.
    auto *dplan = new store::Table(db, QStringLiteral("dplan"), this);
    dplan->setIndexName(QStringLiteral("Rok01"));
    dplan->open();
    store::Database *book = &db;
    // Each call builds a RevenueSummary over the book database, so the year is read fresh whenever
    // a plan row is stored without one.
    plan_ = new TFPlan(dplan, [book] { return RevenueSummary(*book).bookYear(); }, menu);
    report_ = new TFRb27s(db, menu);
    report_->today = [menu] { return menu->today(); };
    QMenu *reports = menu->menuBar()->findChild<QMenu *>(QStringLiteral("Raporty"));
    // Without a Raporty menu both windows are still built, but no action opens them.
    if (!reports)
        return;
    reports->addSeparator();
    connect(reports->addAction(s("Plan dochodów")), &QAction::triggered, this, [this] { widgets::execDialog(plan_); });
    connect(reports->addAction(reportTitle()), &QAction::triggered, this, [this] { widgets::execDialog(report_); });
}

} // namespace bookkeeping
