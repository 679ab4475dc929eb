/*
 * Builds the report dialogs of the book and a small document search. Each report dialog reads its
 * widgets into a selection struct, runs the matching function of report_selections and keeps the
 * resulting store::Query in a unique_ptr member. A new query replaces the old one only after it
 * opened without error, so a failed search leaves the previous result on screen. QueryModel shows
 * such a query in a read-only grid by matching configured columns to result columns by name.
 * Reports are laid out from the held query and Body, then shown through ReportContext::show when
 * set, or else in a preview dialog.
 */
#include "bookkeeping/reports/report_windows.h"

#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/reports/report_layouts.h"

#include "platform/prompt/prompt.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace bookkeeping {

namespace {

// Converts UTF-8 literals, which the captions with Polish letters need.
QString s(const char *t) { return QString::fromUtf8(t); }

const QString kCalcError = QString::fromUtf16(kCalculationError);
// Money columns must carry exactly this mask: headerData compares it by value to report a column
// as money.
const QString kMoney = QStringLiteral("###,###,##0.00");

// When the context's show callback is set, it takes over completely; otherwise the document opens
// in a modal preview titled after it.
void showReport(const ReportContext &c, const report::Document &doc, QWidget *parent)
{
    if (c.show) {
        c.show(doc, parent);
        return;
    }
    report::PreviewDialog dlg(doc, parent);
    dlg.setWindowTitle(doc.title);
    widgets::execDialog(&dlg);
}

QGroupBox *group(const QString &title, QWidget *parent) { return new QGroupBox(title, parent); }

QPushButton *button(const QString &caption, QWidget *parent, QBoxLayout *layout)
{
    QPushButton *b = widgets::addButton(caption, parent, layout);
    // The caption doubles as the object name, so a button can be found by what it says.
    b->setObjectName(caption);
    return b;
}

QTableView *queryGrid(QueryModel *model, QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    // Columns without a positive width get 80 pixels.
    for (int c = 0; c < model->columns().size(); ++c)
        grid->setColumnWidth(c, model->columns()[c].width > 0 ? model->columns()[c].width : 80);
    return grid;
}

// First, prior, next and last row of a result grid.
QWidget *queryNavigator(QTableView *grid, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("navigator"));
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    const std::pair<const char *, QStyle::StandardPixmap> buttons[] = {
        {"Pierwszy", QStyle::SP_MediaSkipBackward}, {"Poprzedni", QStyle::SP_MediaSeekBackward},
        {"Następny", QStyle::SP_MediaSeekForward}, {"Ostatni", QStyle::SP_MediaSkipForward}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(bar);
        b->setObjectName(s(buttons[i].first));
        b->setToolTip(s(buttons[i].first));
        b->setIcon(bar->style()->standardIcon(buttons[i].second));
        l->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, grid, [grid, i] {
            const int rows = grid->model()->rowCount();
            if (rows == 0)
                return;
            const int at = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
            // i is the button: 0 first, 1 prior, 2 next, 3 last. With no current row, at is -1, so
            // next goes to row 0 and prior stays on 0. With 5 rows and row 4 current, next stays
            // on 4.
            const int to = i == 0 ? 0 : i == 1 ? std::max(0, at - 1) : i == 2 ? std::min(rows - 1, at + 1) : rows - 1;
            // Keeps the current column, or column 0 when there is none.
            grid->setCurrentIndex(grid->model()->index(to, std::max(0, grid->currentIndex().column())));
        });
    }
    l->addStretch();
    return bar;
}

} // namespace

// ---------------------------------------------------------------- query grid

QueryModel::QueryModel(QList<widgets::GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void QueryModel::setQuery(store::Query *q)
{
    beginResetModel();
    // A closed or null query is dropped, leaving an empty model. The model keeps only the pointer,
    // so the dialog owning the query must keep it alive while it is set.
    q_ = q && q->isOpen() ? q : nullptr;
    positions_.clear();
    for (const widgets::GridColumn &c : columns_) {
        int at = -1;
        // Looks each configured field up among the result columns, ignoring case; the first match
        // wins. -1 marks a field the query lacks, and data returns nothing for such a column.
        for (int j = 0; q_ && j < q_->columnNames().size() && at < 0; ++j)
            if (q_->columnNames()[j].compare(c.field, Qt::CaseInsensitive) == 0)
                at = j;
        positions_ << at;
    }
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !q_ ? 0 : q_->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!q_ || !index.isValid() || positions_.value(index.column(), -1) < 0)
        return {};
    const widgets::GridColumn &c = columns_[index.column()];
    const QVariant v = q_->valueAt(index.row(), positions_[index.column()]);
    switch (role) {
    case Qt::DisplayRole:
        return widgets::displayText(v, c.mask);
    // The unformatted value, for callers that need the value rather than its mask text.
    case widgets::RawValueRole:
        return v;
    case Qt::TextAlignmentRole:
        if (c.alignment)
            return int(c.alignment);
        // Without an explicit alignment, doubles and 64-bit integers align right and everything
        // else aligns left.
        return int((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ? Qt::AlignRight : Qt::AlignLeft)
                   | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].caption;
    if (o == Qt::Horizontal && role == widgets::SheetKindRole && section < columns_.size()) {
        using K = sheet::Column::Kind;
        if (columns_[section].mask == kMoney)
            return int(K::Money);
        // The kind of the first value the column holds.
        for (int r = 0; q_ && r < q_->recordCount() && positions_.value(section, -1) >= 0; ++r) {
            const QVariant v = q_->valueAt(r, positions_[section]);
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QDate:
                return int(K::Date);
            case QMetaType::LongLong:
            case QMetaType::Int:
                return int(K::Integer);
            case QMetaType::Double:
                return int(K::Number);
            default:
                return int(K::Text);
            }
        }
        // A column that is all null, or missing from the result, counts as text.
        return int(K::Text);
    }
    return QAbstractTableModel::headerData(section, o, role);
}

// ---------------------------------------------------------------- documents

TFRdow::TFRdow(const ReportContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TFRdow"));
    setWindowTitle(QStringLiteral("Raport - dowody "));
    auto *col = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    col->addLayout(top);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    // The period rows reach the database through a callback, so they always use the data module's
    // current database.
    period_ = new PeriodRows(QStringLiteral("Od daty dow."), QStringLiteral("Do daty dow."),
                             [this]() -> store::Database & { return c_.dm->DBdochody(); }, this);
    left->addWidget(period_);
    // kinds_ receives the three radio buttons in this order; search maps them to
    // DocumentSelection::Kind 0, 1 and 2.
    left->addWidget(choiceGroup(QStringLiteral("Rodzaj"), {QStringLiteral("Wszystkie"), s("Należność"), s("Zapłata")},
                                this, kinds_));
    posted_ = new QCheckBox(QStringLiteral("Tylko zaksięgowane"), this);
    posted_->setObjectName(posted_->text());
    posted_->setChecked(true);
    open_ = new QCheckBox(QStringLiteral("Tylko nie rozliczone"), this);
    open_->setObjectName(open_->text());
    left->addWidget(posted_);
    left->addWidget(open_);
    left->addStretch();

    // search reads the filters by position: 0 symbol, 1 WINIEN, 2 MA, 3 type, 4 paragraph, 5
    // place, 6 branch, 7 outpost, 8 contractor, 9 document dates, 10 due dates, 11 amount. Adding
    // or moving a row here needs the same change in search.
    filters_ = new FilterRows(c_.pick, this);
    using K = CodeFilter::Kind;
    filters_->add(QStringLiteral("Symbol dow."), QStringLiteral("Dsymbol"), K::Text);
    filters_->addCodes({{"WINIEN", "Kwn"}, {"MA", "Kma"}, {"Typ", "Ktyp"}, {"Paragraf", "Kparagraf"},
                        {"Miejsc.", "Kmiejscowosc"}, {"Dział", "Koddzial"}, {"Plac.", "Kplacowka"},
                        {"Kontrahent", "Kkontrahent"}});
    // The date and amount rows have no field name; search reads them through dates() and amount().
    filters_->add(QStringLiteral("Od daty dokumentu"), {}, K::Dates);
    filters_->add(s("Od daty płatności"), {}, K::Dates);
    filters_->add(QStringLiteral("Kwota"), {}, K::Amount);
    top->addWidget(filters_, 1);

    auto *find = new QHBoxLayout;
    auto *searchButton = button(QStringLiteral("Wyszukaj"), this, find);
    find->addStretch();
    col->addLayout(find);

    auto *resultBox = group(QStringLiteral("Wynik wyszukiwania"), this);
    auto *rl = new QVBoxLayout(resultBox);
    QList<widgets::GridColumn> columns;
    // Each entry is field, caption and width. Width 24 marks the one-letter flag columns, which
    // are centred below.
    const std::tuple<const char *, const char *, int> shown[] = {
        {"Zatwierdzony", "Z", 24}, {"Rodzaj", "P", 24}, {"Rozliczony", "R", 24}, {"Storno", "S", 24},
        {"Dsymbol", "Dsymbol", 55}, {"Dnumer", "Dnumer", 60}, {"Drok", "Drok", 45}, {"Diden", "Diden", 110},
        {"Ddatadow", "Ddatadow", 80}, {"Ddatadok", "Ddatadok", 80}, {"Ddataplatnosci", "Ddataplatnosci", 95},
        {"Kwn", "Kwn", 50}, {"Dkwotawn", "Dkwotawn", 90}, {"Kma", "Kma", 50}, {"Dkwotama", "Dkwotama", 90},
        {"Ktyp", "Ktyp", 45}, {"Kparagraf", "Kparagraf", 65}, {"Kmiejscowosc", "Kmiejscowosc", 85},
        {"Koddzial", "Koddzial", 60}, {"Kplacowka", "Kplacowka", 65}, {"Kkontrahent", "Kkontrahent", 75},
        {"Kwota", "Kwota", 90}, {"EKnazwa", "EKnazwa", 180}};
    for (const auto &[field, caption, width] : shown) {
        widgets::GridColumn c{QString::fromLatin1(field), QString::fromLatin1(caption), width};
        // The document amounts and Kwota get the money mask, which also marks them as money for
        // export.
        if (c.field.startsWith(QLatin1String("Dkwota")) || c.field == QLatin1String("Kwota"))
            c.mask = kMoney;
        if (width == 24)
            c.alignment = Qt::AlignCenter;
        columns << c;
    }
    model_ = new QueryModel(columns, this);
    grid_ = queryGrid(model_, resultBox, QStringLiteral("result"));
    rl->addWidget(grid_);
    rl->addWidget(queryNavigator(grid_, resultBox));
    col->addWidget(resultBox, 1);

    auto *foot = new QHBoxLayout;
    auto *docs = button(QStringLiteral("Raport-dowody"), this, foot);
    auto *settled = button(QStringLiteral("Raport-rozliczenie"), this, foot);
    widgets::addExportButton(grid_, QStringLiteral("Raport - dowody"), this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);

    connect(searchButton, &QPushButton::clicked, this, &TFRdow::search);
    connect(docs, &QPushButton::clicked, this, [this] { report(false); });
    connect(settled, &QPushButton::clicked, this, [this] { report(true); });
    resize(1000, 680);
}

TFRdow::~TFRdow() = default;

CodeFilter *TFRdow::filter(const QString &caption) const { return filters_->find(caption); }

void TFRdow::allDates() { period_->allDates(); }

void TFRdow::search()
{
    // The query is built on the side; result_ and the model change only after selectDocuments
    // succeeds.
    auto q = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        DocumentSelection sel;
        sel.closedYears = c_.closedYears();
        sel.from = typedDate(period_->from());
        sel.to = typedDate(period_->to());
        // The cast relies on Kind listing All, Receivables and Payments in the order of the radio
        // buttons.
        sel.kind = DocumentSelection::Kind(kinds_[1]->isChecked() ? 1 : kinds_[2]->isChecked() ? 2 : 0);
        sel.onlyPosted = posted_->isChecked();
        sel.onlyOpen = open_->isChecked();
        sel.symbol = filters_->at(0)->text();
        sel.debitAccount = filters_->at(1)->number();
        sel.creditAccount = filters_->at(2)->number();
        sel.type = filters_->at(3)->number();
        sel.paragraph = filters_->at(4)->number();
        sel.place = filters_->at(5)->number();
        sel.branch = filters_->at(6)->number();
        sel.outpost = filters_->at(7)->number();
        sel.contractor = filters_->at(8)->number();
        sel.issued = filters_->at(9)->dates();
        sel.due = filters_->at(10)->dates();
        sel.amount = filters_->at(11)->amount();
        selectDocuments(*q, sel);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRdow::search", e);
        widgets::showMessage(kCalcError);
        return;
    }
    // Moving in frees the previous query, and the model is pointed at the new one on the next
    // line.
    result_ = std::move(q);
    model_->setQuery(result_.get());
}

void TFRdow::report(bool settlement)
{
    if (!result_) {
        // Nothing searched yet: the report of an empty selection.
        result_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    }
    try {
        const Body body = Body::read(c_.dm->DBdochody());
        // The report reads result_ as the last search left it, whatever the filters show now.
        showReport(c_, documentsReport(*result_, body, settlement ? DocumentsLayout::Settlement : DocumentsLayout::Documents),
                   this);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// ---------------------------------------------------------------- account

TFRkonto::TFRkonto(const ReportContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TFRkonto"));
    setWindowTitle(QStringLiteral("Stan konta"));
    auto *col = new QVBoxLayout(this);
    auto *accountBox = group(QStringLiteral("Konto"), this);
    auto *al = new QHBoxLayout(accountBox);
    al->addWidget(new QLabel(QStringLiteral("Numer konta"), accountBox));
    // The account is a picked code; calculate refuses an empty one.
    account_ = pickedCode(QStringLiteral("Numer konta"), QStringLiteral("Kwn"), c_.pick, accountBox, al);
    col->addWidget(accountBox);

    period_ = new PeriodRows(QStringLiteral("Od daty"), QStringLiteral("Do daty"),
                             [this]() -> store::Database & { return c_.dm->DBdochody(); }, this);
    col->addWidget(period_);

    col->addWidget(choiceGroup(QStringLiteral("Zakres dat"),
                               {QStringLiteral("Wg daty dowodu"), QStringLiteral("Wg daty dokumentu"), s("Wg daty płatności")},
                               this, dates_));

    filters_ = new FilterRows(c_.pick, this);
    filters_->addCodes({{"Typ", "Ktyp"}, {"Paragraf", "Kparagraf"}, {"Miejsc.", "Kmiejscowosc"}, {"Dział", "Koddzial"},
                        {"Plac.", "Kplacowka"}, {"Kontrahent", "Kkontrahent"}});
    col->addWidget(filters_);

    auto *foot = new QHBoxLayout;
    auto *calc = button(QStringLiteral("Oblicz"), this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);
    connect(calc, &QPushButton::clicked, this, &TFRkonto::calculate);
}

CodeFilter *TFRkonto::filter(const QString &caption) const { return filters_->find(caption); }

void TFRkonto::calculate()
{
    if (account_->text().trimmed().isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak konta !"));
        return;
    }
    AccountReportData data;
    try {
        AccountSelection sel;
        sel.closedYears = c_.closedYears();
        // typedWholeNumber can throw on text that is not a whole number; the catch below turns
        // that into the calculation message.
        sel.account = typedWholeNumber(account_->text());
        // Radio order 0, 1, 2 matches DateColumn Recorded, Issued, Due and the 0/1/2 of
        // AccountReportData::dateColumn.
        sel.dateColumn = AccountSelection::DateColumn(dates_[1]->isChecked() ? 1 : dates_[2]->isChecked() ? 2 : 0);
        sel.from = typedDate(period_->from());
        sel.to = typedDate(period_->to());
        sel.type = filters_->at(0)->number();
        sel.paragraph = filters_->at(1)->number();
        sel.place = filters_->at(2)->number();
        sel.branch = filters_->at(3)->number();
        sel.outpost = filters_->at(4)->number();
        sel.contractor = filters_->at(5)->number();
        const AccountBalance b = accountBalance(c_.dm->DBdochody(), sel);
        // The report prints the dates as typed, not as parsed.
        data.from = period_->from()->text();
        data.to = period_->to()->text();
        // Only filters that are switched on print their code. The index follows the six addCodes
        // rows of the constructor, the same order sel uses above.
        for (int i = 0; i < 6; ++i)
            data.filters[i] = filters_->at(i)->on() ? filters_->at(i)->edit->text().trimmed() : QString();
        data.account = QString::number(sel.account);
        data.debit = b.debit;
        data.credit = b.credit;
        data.dateColumn = int(sel.dateColumn);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRkonto::calculate", e);
        widgets::showMessage(kCalcError);
        return;
    }
    // A separate try block, so a layout or Body failure is shown as an error rather than as a
    // calculation failure.
    try {
        showReport(c_, accountReport(data, Body::read(c_.dm->DBdochody())), this);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// ---------------------------------------------------------------- totals per contractor

TFRrozdow::TFRrozdow(const ReportContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TFRrozdow"));
    setWindowTitle(s("Sumy stron wg kontrahentów"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(choiceGroup(QStringLiteral("Rodzaj wydruku"),
                               {s("Sumowane według kontrahentów - wszyscy"), s("Sumowane według kontrahentów - salda <> 0")},
                               this, kinds_));
    auto *foot = new QHBoxLayout;
    auto *calc = button(QStringLiteral("Oblicz"), this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);
    connect(calc, &QPushButton::clicked, this, &TFRrozdow::calculate);
    setMinimumWidth(380);
}

TFRrozdow::~TFRrozdow() = default;

void TFRrozdow::calculate()
{
    // The second radio button asks for nonzero balances only.
    const bool nonZero = kinds_[1]->isChecked();
    auto q = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        // Read again on every press: the book may have changed meanwhile.
        selectContractorTotals(*q, nonZero);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRrozdow::calculate", e);
        widgets::showMessage(kCalcError);
        return;
    }
    // Kept in the dialog until the next press replaces it.
    totals_ = std::move(q);
    try {
        showReport(c_, contractorTotalsReport(*totals_, Body::read(c_.dm->DBdochody()), nonZero), this);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// ---------------------------------------------------------------- unsettled

TFRroz::TFRroz(const ReportContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TFRroz"));
    setWindowTitle(QStringLiteral("Rozliczenie ogólne"));
    auto *col = new QVBoxLayout(this);
    auto *intro = new QLabel(s("Raport zawiera listę kontrahentów, którzy mają zapisy nie rozliczone. Pozostałe do "
                               "zapłaty kwoty sumowane są według kontrahentów. Przed uruchomieniem raportu należy "
                               "wykonać rozrachunki."), this);
    intro->setWordWrap(true);
    col->addWidget(intro);
    auto *scope = group(QStringLiteral("Zakres"), this);
    auto *sl = new QHBoxLayout(scope);
    // choiceGroup fills both slots: first "Wszyscy", then "Tylko wybrany".
    QRadioButton *who[2] = {};
    sl->addWidget(choiceGroup(QStringLiteral("Kontrahenci"), {QStringLiteral("Wszyscy"), QStringLiteral("Tylko wybrany")},
                              scope, who));
    all_ = who[0];
    one_ = who[1];
    sl->addWidget(new QLabel(QStringLiteral("Kontrahent"), scope));
    // Picking a contractor switches the scope to the chosen one.
    contractor_ = pickedCode(QStringLiteral("Kontrahent"), QStringLiteral("Kkontrahent"), c_.pick, scope, sl,
                             [this] { one_->setChecked(true); });
    auto *searchButton = new QPushButton(QStringLiteral("Wyszukaj"), scope);
    searchButton->setObjectName(QStringLiteral("Wyszukaj"));
    // Not auto-default, so focusing it does not make it the dialog's default button.
    searchButton->setAutoDefault(false);
    sl->addWidget(searchButton);
    sl->addStretch();
    col->addWidget(scope);

    auto *resultBox = group(QStringLiteral("Wynik wyszukiwania"), this);
    auto *rl = new QVBoxLayout(resultBox);
    // KR is the open sum from selectUnsettled and gets the money mask. The address columns without
    // a width fall back to 80 pixels.
    model_ = new QueryModel({{QStringLiteral("numer"), QStringLiteral("Numer"), 55}, {QStringLiteral("nip"), QStringLiteral("NIP"), 100},
                             {QStringLiteral("nazwa"), QStringLiteral("Nazwa"), 180}, {QStringLiteral("nazwa2"), QStringLiteral("Nazwa 2"), 120},
                             {QStringLiteral("miasto_kod"), QStringLiteral("Kod")},
                             {QStringLiteral("miasto_poczta"), QStringLiteral("Poczta")},
                             {QStringLiteral("adres"), QStringLiteral("Adres")}, {QStringLiteral("Nr_domu"), QStringLiteral("Dom")},
                             {QStringLiteral("Nr_lokalu"), QStringLiteral("Lokal")},
                             {QStringLiteral("KR"), s("Do zapłaty"), 95, kMoney}},
                            this);
    upper_ = queryGrid(model_, resultBox, QStringLiteral("contractors"));
    rl->addWidget(upper_, 1);
    lower_ = new widgets::DBGrid(resultBox);
    lower_->setObjectName(QStringLiteral("documents"));
    lower_->setEditable(false);
    // The lower grid shows the data module's Tddkn_r table; showDocumentsOf narrows its range to
    // one contractor number.
    lower_->setTable(c_.dm->Tddkn_r);
    lower_->setColumns({
        {QStringLiteral("Dsymbol"), QStringLiteral("Symbol"), 50},
        {QStringLiteral("Dnumer"), QStringLiteral("Num"), 50},
        {QStringLiteral("Diden"), QStringLiteral("Iden."), 110},
        {QStringLiteral("Ddatadok"), QStringLiteral("Data dok."), 80},
        {QStringLiteral("Ddataplatnosci"), s("Data płat."), 80},
        {QStringLiteral("Kwotawn"), QStringLiteral("Kwota WN"), 90, kMoney},
        {QStringLiteral("Nie_rozl"), QStringLiteral("Nie rozl."), 90, kMoney},
        {QStringLiteral("odsetki"), QStringLiteral("Odsetki"), 80, kMoney},
        {QStringLiteral("Kkontrahent"), QStringLiteral("Kontrahent"), 70},
        {QStringLiteral("Dtresc"), s("Treść"), 220},
    });
    rl->addWidget(lower_, 1);
    col->addWidget(resultBox, 1);

    auto *foot = new QHBoxLayout;
    auto *general = button(s("Raport ogólny"), this, foot);
    auto *detailed = button(s("Raport szczegółowy"), this, foot);
    widgets::addExportButton(upper_, QStringLiteral("Rozliczenie ogólne"), this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);

    connect(searchButton, &QPushButton::clicked, this, &TFRroz::search);
    // Every change of the current contractor row refills the documents below.
    connect(upper_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showDocumentsOf(current.isValid() ? current.row() : -1); });
    connect(general, &QPushButton::clicked, this, [this] { report(false); });
    connect(detailed, &QPushButton::clicked, this, [this] { report(true); });
    // Starts with an empty document list.
    showDocumentsOf(-1);
    resize(900, 620);
}

TFRroz::~TFRroz() = default;

void TFRroz::showDocumentsOf(int row)
{
    store::Table *docs = c_.dm->Tddkn_r;
    // No contractor is numbered below 0, so this shows no documents (and fits
    // the column on every engine).
    QVariant n = -1;
    // Walks the result cursor from the first record to row; for row 2 that is first and then two
    // next calls. This moves result_'s current record for every later reader of result_.
    if (result_ && row >= 0 && row < result_->recordCount()) {
        result_->first();
        for (int i = 0; i < row; ++i)
            result_->next();
        n = result_->value(QStringLiteral("numer"));
    }
    try {
        // A range from n to n. A failure is only logged, so the dialog stays usable.
        docs->setRange({n}, {n});
    } catch (const std::exception &e) {
        prompt::swallowed("TFRroz::showDocumentsOf", e);
    }
}

void TFRroz::search()
{
    auto q = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        std::optional<qint64> who;
        // The code is read only for the single-contractor scope; typedWholeNumber can throw on bad
        // text, which is caught below.
        if (one_->isChecked())
            who = typedWholeNumber(contractor_->text());
        selectUnsettled(*q, who);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRroz::search", e);
        widgets::showMessage(kCalcError);
        return;
    }
    result_ = std::move(q);
    model_->setQuery(result_.get());
    try {
        // Re-reads the documents table so the lower grid matches the book the new sums came from.
        // A failure here is only logged.
        c_.dm->Tddkn_r->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFRroz::search refresh", e);
    }
    // Selecting row 0 fires currentRowChanged and so fills the documents grid; with no rows the
    // grid is emptied directly.
    if (result_->recordCount() > 0)
        upper_->setCurrentIndex(model_->index(0, 0));
    else
        showDocumentsOf(-1);
}

void TFRroz::report(bool detailed)
{
    if (!result_)
        result_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    // The row is remembered first, because the detailed report narrows Tddkn_r to each contractor
    // in turn and may move result_.
    const int row = upper_->currentIndex().isValid() ? upper_->currentIndex().row() : -1;
    try {
        const Body body = Body::read(c_.dm->DBdochody());
        const report::Document doc = detailed ? unsettledDetailedReport(*result_, *c_.dm->Tddkn_r, body)
                                              : unsettledReport(*result_, body);
        // Restores the document grid to the remembered contractor, and the error path below does
        // the same.
        showDocumentsOf(row);
        showReport(c_, doc, this);
    } catch (const std::exception &e) {
        showDocumentsOf(row);
        widgets::showError(e);
    }
}

// ---------------------------------------------------------------- balance confirmation

TFRpotw::TFRpotw(const ReportContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TFRpotw"));
    setWindowTitle(QStringLiteral("Raport - potwierdzenie salda"));
    auto *col = new QVBoxLayout(this);
    auto *note = new QLabel(s("UWAGA: przed wywołaniem polecenia należy przeprowadzić rozrachunki."), this);
    note->setWordWrap(true);
    col->addWidget(note);
    auto *params = group(QStringLiteral("Parametry"), this);
    auto *pg = new QGridLayout(params);
    pg->addWidget(new QLabel(s("na dzień"), params), 0, 0);
    day_ = dateField(s("na dzień"), params);
    pg->addWidget(day_, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Kontrahent"), params), 1, 0);
    auto *contractorRow = new QHBoxLayout;
    contractor_ = pickedCode(QStringLiteral("Kontrahent"), QStringLiteral("Kkontrahent"), c_.pick, params, contractorRow);
    pg->addLayout(contractorRow, 1, 1);
    col->addWidget(params);
    auto *foot = new QHBoxLayout;
    auto *one = button(QStringLiteral("Pokaż kontrahenta"), this, foot);
    auto *all = button(QStringLiteral("Drukuj wszystkich"), this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);
connect(one, &QPushButton::clicked, this, &TFRpotw::showContractor);
    connect(all, &QPushButton::clicked, this, [this] { printAll(); });
    setMinimumWidth(420);
}

TFRpotw::~TFRpotw() = default;

// docs_ is created once and reused by every confirmation. typedDate can throw on an unreadable
// day; that ends as false after the calculation message.
bool TFRpotw::select(qint64 contractor)
{
    if (!docs_)
        docs_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        return selectConfirmation(c_.dm->DBdochody(), *docs_, contractor, typedDate(day_));
    } catch (const std::exception &e) {
        prompt::swallowed("TFRpotw::select", e);
        widgets::showMessage(kCalcError);
        return false;
    }
}

// Needs docs_ already selected for the same contractor by select or selectConfirmation, because it
// lays out whatever docs_ holds.
report::Document TFRpotw::confirmation(qint64 contractor)
{
    store::Database &db = c_.dm->DBdochody();
    store::Query ek(db);
    ek.setSql(QStringLiteral("SELECT * FROM ek WHERE Numer = :n"));
    ek.bind(QStringLiteral("n"), contractor);
    ek.open();
    store::Query text(db);
    // The confirmation text comes from the first dparam row by _id; an empty dparam gives empty
    // text.
    text.setSql(QStringLiteral("SELECT Potw_salda FROM dparam ORDER BY _id LIMIT 1"));
    text.open();
    return balanceConfirmation(*docs_, ek, Body::read(db), text.isEmpty() ? QString() : text.text(QStringLiteral("Potw_salda")),
                               day_->text().trimmed());
}

void TFRpotw::showContractor()
{
    // An empty contractor box does nothing, and text that is not a whole number gets the
    // calculation message.
    if (contractor_->text().trimmed().isEmpty())
        return;
    bool ok = false;
    const qint64 n = contractor_->text().trimmed().toLongLong(&ok);
    if (!ok) {
        widgets::showMessage(kCalcError);
        return;
    }
    // False also covers an unknown contractor and a contractor with nothing open by the day.
    if (!select(n)) {
        widgets::showMessage(QStringLiteral("Saldo 0"));
        return;
    }
    try {
        showReport(c_, confirmation(n), this);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

int TFRpotw::printAll()
{
    // One day for everyone, read once: a day that is not there stops the run
    // with one message before anything goes to the printer.
    QDate day;
    try {
        day = typedDate(day_);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRpotw::printAll", e);
    }
    // Both a throwing typedDate and an invalid date end here.
    if (!day.isValid()) {
        widgets::showMessage(kCalcError);
        return 0;
    }
    if (!docs_)
        docs_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    report::Document all;
    int printed = 0;
    try {
        store::Query ek(c_.dm->DBdochody());
        // Every contractor number in ascending order; null numbers are skipped below.
        ek.setSql(QStringLiteral("SELECT Numer FROM ek ORDER BY Numer"));
        ek.open();
        for (bool more = ek.first(); more; more = ek.next()) {
            if (ek.value(QStringLiteral("Numer")).isNull())
                continue;
            const qint64 n = ek.integer(QStringLiteral("Numer"));
            // Contractors that are unknown or have nothing open by the day are skipped without a
            // page.
            if (!selectConfirmation(c_.dm->DBdochody(), *docs_, n, day))
                continue;
            const report::Document one = confirmation(n);
            // Two copies: one goes back signed.
            all.append(one);
            all.append(one);
            // The combined document takes the title of the last confirmation added.
            all.title = one.title;
            ++printed;
        }
    } catch (const std::exception &e) {
        // Any failure abandons the whole run: nothing is printed and 0 is returned, even if some
        // confirmations were already built.
        prompt::swallowed("TFRpotw::printAll", e);
        widgets::showMessage(kCalcError);
        return 0;
    }
    // Sent straight to the printer, and only when at least one contractor had open documents. The
    // return value counts contractors, not pages: with three contractors of whom one has nothing
    // open, it is 2 and the job holds four confirmations.
    if (printed > 0)
        report::printReport(all, report::PrintMode::Direct, this);
    return printed;
}

// ---------------------------------------------------------------- search

TFSzukaj::TFSzukaj(std::function<store::Table *()> table, QWidget *parent) : QDialog(parent), table_(std::move(table))
{
    setObjectName(QStringLiteral("TFSzukaj"));
    setWindowTitle(QStringLiteral("Szukaj dowodu"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    // Each field's caption is also its object name.
    auto add = [this, form](const QString &caption, int row) {
        form->addWidget(new QLabel(caption, this), row, 0);
        auto *e = new QLineEdit(this);
        e->setObjectName(caption);
        form->addWidget(e, row, 1);
        return e;
    };
    symbol_ = add(QStringLiteral("Symbol"), 0);
    number_ = add(QStringLiteral("Numer"), 1);
    iden_ = add(QStringLiteral("Identyfikator"), 2);
    col->addLayout(form);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, [this] { find(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFSzukaj::find()
{
    // The table is requested at search time, so the search runs on whichever table the callback
    // returns then.
    store::Table *t = table_();
    const QString symbol = symbol_->text().trimmed(), number = number_->text().trimmed(), iden = iden_->text().trimmed();
    bool found = false;
    try {
        // A symbol with a number searches both fields, and a symbol alone searches the symbol. The
        // identifier is used only when the symbol is empty, and a number without a symbol is
        // ignored. A number that is not an integer finds nothing, and no lookup runs.
        if (!symbol.isEmpty() && !number.isEmpty()) {
            bool ok = false;
            const qint64 n = number.toLongLong(&ok);
            found = ok && t->locate({QStringLiteral("Dsymbol"), QStringLiteral("Dnumer")}, {symbol, n});
        } else if (!symbol.isEmpty()) {
            found = t->locate(QStringLiteral("Dsymbol"), symbol);
        } else if (!iden.isEmpty()) {
            found = t->locate(QStringLiteral("Diden"), iden);
        }
    } catch (const std::exception &e) {
        prompt::swallowed("TFSzukaj::find", e);
        found = false;
    }
    // When all boxes are empty, found stays false and this not-found message appears as well.
    if (!found)
        widgets::showMessage(QStringLiteral("Nie znaleziono dokumentu."));
    return found;
}

} // namespace bookkeeping
