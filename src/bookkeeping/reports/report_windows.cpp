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

QString s(const char *t) { return QString::fromUtf8(t); }

const QString kCalculationError = QStringLiteral("Błąd obliczeń...");
const QString kMoney = QStringLiteral("###,###,##0.00");

[[noreturn]] void badInput() { throw store::Error(kCalculationError); }

QDate dateOf(const widgets::DateField *f)
{
    // An empty box is the zero date; anything else must be a date.
    const QString t = f->text().trimmed();
    if (t.isEmpty())
        return QDate();
    const QDate d = widgets::parseDate(t);
    if (!d.isValid())
        badInput();
    return d;
}

qint64 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        badInput();
    return v;
}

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

QRadioButton *radio(const QString &caption, QButtonGroup *g, QWidget *parent, int id)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(caption);
    g->addButton(r, id);
    return r;
}

QPushButton *button(const QString &caption, QWidget *parent, QBoxLayout *layout)
{
    QPushButton *b = widgets::addButton(caption, parent, layout);
    b->setObjectName(caption);
    return b;
}

widgets::DateField *dateField(const QString &name, QWidget *parent)
{
    auto *f = new widgets::DateField(parent);
    f->setObjectName(name);
    return f;
}

// "Za okres": the two dates and the button that fills them with the book's
// whole span; the caller connects the button.
QGroupBox *periodGroup(const QString &fromCaption, const QString &toCaption, QWidget *parent,
                       widgets::DateField **from, widgets::DateField **to, QPushButton **all)
{
    auto *period = group(QStringLiteral("Za okres"), parent);
    auto *pg = new QGridLayout(period);
    pg->addWidget(new QLabel(fromCaption, period), 0, 0);
    *from = dateField(fromCaption, period);
    pg->addWidget(*from, 0, 1);
    pg->addWidget(new QLabel(toCaption, period), 1, 0);
    *to = dateField(toCaption, period);
    pg->addWidget(*to, 1, 1);
    *all = new QPushButton(QStringLiteral("Wszystkie daty dow."), period);
    (*all)->setObjectName((*all)->text());
    (*all)->setAutoDefault(false);
    pg->addWidget(*all, 2, 0, 1, 2);
    return period;
}

// A row of switched filters in `grid`, its pick button showing `pick`.
CodeFilter *addFilter(QList<CodeFilter *> &list, QGridLayout *grid, QWidget *parent, const QString &caption,
                      const QString &column, CodeFilter::Kind kind, const ReportContext &c)
{
    auto *f = new CodeFilter;
    f->caption = caption;
    f->column = column;
    f->kind = kind;
    const int row = grid->rowCount();
    f->box = new QCheckBox(caption, parent);
    f->box->setObjectName(caption);
    grid->addWidget(f->box, row, 0);
    if (kind == CodeFilter::Kind::Dates) {
        f->from = dateField(caption + QStringLiteral(" od"), parent);
        f->to = dateField(caption + QStringLiteral(" do"), parent);
        auto *line = new QHBoxLayout;
        line->addWidget(f->from);
        line->addWidget(new QLabel(QStringLiteral("do"), parent));
        line->addWidget(f->to);
        grid->addLayout(line, row, 1, 1, 2);
    } else {
        f->edit = new QLineEdit(parent);
        f->edit->setObjectName(caption + QStringLiteral(" wartość"));
        grid->addWidget(f->edit, row, 1);
        if (!column.isEmpty()) {
            auto *pick = new QToolButton(parent);
            pick->setText(QStringLiteral("..."));
            pick->setObjectName(caption + QStringLiteral(" wybór"));
            grid->addWidget(pick, row, 2);
            QObject::connect(pick, &QToolButton::clicked, parent, [f, c] {
                QVariant v;
                try {
                    if (c.pick && c.pick(f->column, &v)) {
                        f->edit->setText(v.toString());
                        f->box->setChecked(true);
                    }
                } catch (const std::exception &e) {
                    prompt::swallowed("pick", e);
                }
            });
        }
    }
    list << f;
    return f;
}

CodeFilter *findFilter(const QList<CodeFilter *> &list, const QString &caption)
{
    for (CodeFilter *f : list)
        if (f->caption == caption)
            return f;
    return nullptr;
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
            const int to = i == 0 ? 0 : i == 1 ? std::max(0, at - 1) : i == 2 ? std::min(rows - 1, at + 1) : rows - 1;
            grid->setCurrentIndex(grid->model()->index(to, std::max(0, grid->currentIndex().column())));
        });
    }
    l->addStretch();
    return bar;
}

} // namespace

// ---------------------------------------------------------------- filters

bool CodeFilter::on() const { return box && box->isChecked(); }

std::optional<qint64> CodeFilter::number() const
{
    if (!on())
        return std::nullopt;
    return wholeNumber(edit->text());
}

std::optional<QString> CodeFilter::text() const
{
    if (!on())
        return std::nullopt;
    return edit->text().trimmed();
}

std::optional<text::Currency> CodeFilter::amount() const
{
    if (!on())
        return std::nullopt;
    text::Currency v;
    if (!widgets::parseAmount(edit->text(), &v))
        badInput();
    return v;
}

std::optional<std::pair<QDate, QDate>> CodeFilter::dates() const
{
    if (!on())
        return std::nullopt;
    return std::make_pair(dateOf(from), dateOf(to));
}

// ---------------------------------------------------------------- query grid

QueryModel::QueryModel(QList<widgets::GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void QueryModel::setQuery(store::Query *q)
{
    beginResetModel();
    q_ = q && q->isOpen() ? q : nullptr;
    positions_.clear();
    for (const widgets::GridColumn &c : columns_) {
        int at = -1;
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
    case Qt::TextAlignmentRole:
        if (c.alignment)
            return int(c.alignment);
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
    QPushButton *all = nullptr;
    auto *period = periodGroup(QStringLiteral("Od daty dow."), QStringLiteral("Do daty dow."), this, &from_, &to_, &all);
    left->addWidget(period);
    auto *kind = group(QStringLiteral("Rodzaj"), this);
    auto *kl = new QVBoxLayout(kind);
    auto *kinds = new QButtonGroup(kind);
    const char *kindCaptions[] = {"Wszystkie", "Należność", "Zapłata"};
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = radio(s(kindCaptions[i]), kinds, kind, i);
        kl->addWidget(kinds_[i]);
    }
    kinds_[0]->setChecked(true);
    left->addWidget(kind);
    posted_ = new QCheckBox(QStringLiteral("Tylko zaksięgowane"), this);
    posted_->setObjectName(posted_->text());
    posted_->setChecked(true);
    open_ = new QCheckBox(QStringLiteral("Tylko nie rozliczone"), this);
    open_->setObjectName(open_->text());
    left->addWidget(posted_);
    left->addWidget(open_);
    left->addStretch();

    auto *extra = group(QStringLiteral("Dodatkowy filtr"), this);
    auto *eg = new QGridLayout(extra);
    using K = CodeFilter::Kind;
    addFilter(filters_, eg, extra, QStringLiteral("Symbol dow."), QStringLiteral("Dsymbol"), K::Text, c_);
    const std::pair<const char *, const char *> codes[] = {
        {"WINIEN", "Kwn"}, {"MA", "Kma"}, {"Typ", "Ktyp"}, {"Paragraf", "Kparagraf"}, {"Miejsc.", "Kmiejscowosc"},
        {"Dział", "Koddzial"}, {"Plac.", "Kplacowka"}, {"Kontrahent", "Kkontrahent"}};
    for (const auto &[caption, column] : codes)
        addFilter(filters_, eg, extra, s(caption), QString::fromLatin1(column), K::Number, c_);
    addFilter(filters_, eg, extra, QStringLiteral("Od daty dokumentu"), {}, K::Dates, c_);
    addFilter(filters_, eg, extra, s("Od daty płatności"), {}, K::Dates, c_);
    addFilter(filters_, eg, extra, QStringLiteral("Kwota"), {}, K::Amount, c_);
    top->addWidget(extra, 1);

    auto *find = new QHBoxLayout;
    auto *searchButton = button(QStringLiteral("Wyszukaj"), this, find);
    find->addStretch();
    col->addLayout(find);

    auto *resultBox = group(QStringLiteral("Wynik wyszukiwania"), this);
    auto *rl = new QVBoxLayout(resultBox);
    QList<widgets::GridColumn> columns;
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
    foot->addStretch();
    auto [ok, cancel] = widgets::addOkCancel(this, foot, false);
    Q_UNUSED(cancel);
    col->addLayout(foot);

    connect(all, &QPushButton::clicked, this, &TFRdow::allDates);
    connect(searchButton, &QPushButton::clicked, this, &TFRdow::search);
    connect(docs, &QPushButton::clicked, this, [this] { report(false); });
    connect(settled, &QPushButton::clicked, this, [this] { report(true); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 680);
}

TFRdow::~TFRdow() { qDeleteAll(filters_); }

CodeFilter *TFRdow::filter(const QString &caption) const { return findFilter(filters_, caption); }

void TFRdow::allDates()
{
    try {
        if (const auto span = documentDateSpan(c_.dm->DBdochody())) {
            from_->setDate(span->first);
            to_->setDate(span->second);
        }
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void TFRdow::search()
{
    auto q = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        DocumentSelection sel;
        sel.closedYears = c_.closedYears();
        sel.from = dateOf(from_);
        sel.to = dateOf(to_);
        sel.kind = DocumentSelection::Kind(kinds_[1]->isChecked() ? 1 : kinds_[2]->isChecked() ? 2 : 0);
        sel.onlyPosted = posted_->isChecked();
        sel.onlyOpen = open_->isChecked();
        sel.symbol = filters_[0]->text();
        sel.debitAccount = filters_[1]->number();
        sel.creditAccount = filters_[2]->number();
        sel.type = filters_[3]->number();
        sel.paragraph = filters_[4]->number();
        sel.place = filters_[5]->number();
        sel.branch = filters_[6]->number();
        sel.outpost = filters_[7]->number();
        sel.contractor = filters_[8]->number();
        sel.issued = filters_[9]->dates();
        sel.due = filters_[10]->dates();
        sel.amount = filters_[11]->amount();
        selectDocuments(*q, sel);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRdow::search", e);
        widgets::showMessage(kCalculationError);
        return;
    }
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
    account_ = new QLineEdit(accountBox);
    account_->setObjectName(QStringLiteral("Numer konta"));
    al->addWidget(account_);
    auto *pickAccount = new QToolButton(accountBox);
    pickAccount->setText(QStringLiteral("..."));
    pickAccount->setObjectName(QStringLiteral("Numer konta wybór"));
    al->addWidget(pickAccount);
    col->addWidget(accountBox);

    QPushButton *all = nullptr;
    auto *period = periodGroup(QStringLiteral("Od daty"), QStringLiteral("Do daty"), this, &from_, &to_, &all);
    col->addWidget(period);

    auto *range = group(QStringLiteral("Zakres dat"), this);
    auto *rl = new QVBoxLayout(range);
    auto *dates = new QButtonGroup(range);
    const char *dateCaptions[] = {"Wg daty dowodu", "Wg daty dokumentu", "Wg daty płatności"};
    for (int i = 0; i < 3; ++i) {
        dates_[i] = radio(s(dateCaptions[i]), dates, range, i);
        rl->addWidget(dates_[i]);
    }
    dates_[0]->setChecked(true);
    col->addWidget(range);

    auto *extra = group(QStringLiteral("Dodatkowy filtr"), this);
    auto *eg = new QGridLayout(extra);
    const std::pair<const char *, const char *> codes[] = {
        {"Typ", "Ktyp"}, {"Paragraf", "Kparagraf"}, {"Miejsc.", "Kmiejscowosc"}, {"Dział", "Koddzial"},
        {"Plac.", "Kplacowka"}, {"Kontrahent", "Kkontrahent"}};
    for (const auto &[caption, column] : codes)
        addFilter(filters_, eg, extra, s(caption), QString::fromLatin1(column), CodeFilter::Kind::Number, c_);
    col->addWidget(extra);

    auto *foot = new QHBoxLayout;
    auto *calc = button(QStringLiteral("Oblicz"), this, foot);
    foot->addStretch();
    auto [ok, cancel] = widgets::addOkCancel(this, foot, false);
    Q_UNUSED(cancel);
    col->addLayout(foot);
    connect(pickAccount, &QToolButton::clicked, this, [this] {
        QVariant v;
        if (c_.pick && c_.pick(QStringLiteral("Kwn"), &v))
            account_->setText(v.toString());
    });
    connect(all, &QPushButton::clicked, this, [this] {
        try {
            if (const auto span = documentDateSpan(c_.dm->DBdochody())) {
                from_->setDate(span->first);
                to_->setDate(span->second);
            }
        } catch (const std::exception &e) {
            widgets::showError(e);
        }
    });
    connect(calc, &QPushButton::clicked, this, &TFRkonto::calculate);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CodeFilter *TFRkonto::filter(const QString &caption) const { return findFilter(filters_, caption); }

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
        sel.account = wholeNumber(account_->text());
        sel.dateColumn = AccountSelection::DateColumn(dates_[1]->isChecked() ? 1 : dates_[2]->isChecked() ? 2 : 0);
        sel.from = dateOf(from_);
        sel.to = dateOf(to_);
        sel.type = filters_[0]->number();
        sel.paragraph = filters_[1]->number();
        sel.place = filters_[2]->number();
        sel.branch = filters_[3]->number();
        sel.outpost = filters_[4]->number();
        sel.contractor = filters_[5]->number();
        const AccountBalance b = accountBalance(c_.dm->DBdochody(), sel);
        data.from = from_->text();
        data.to = to_->text();
        for (int i = 0; i < 6; ++i)
            data.filters[i] = filters_[i]->on() ? filters_[i]->edit->text().trimmed() : QString();
        data.account = QString::number(sel.account);
        data.debit = b.debit;
        data.credit = b.credit;
        data.dateColumn = int(sel.dateColumn);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRkonto::calculate", e);
        widgets::showMessage(kCalculationError);
        return;
    }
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
    auto *kind = group(QStringLiteral("Rodzaj wydruku"), this);
    auto *kl = new QVBoxLayout(kind);
    auto *kinds = new QButtonGroup(kind);
    kinds_[0] = radio(s("Sumowane według kontrahentów - wszyscy"), kinds, kind, 0);
    kinds_[1] = radio(s("Sumowane według kontrahentów - salda <> 0"), kinds, kind, 1);
    kinds_[0]->setChecked(true);
    kl->addWidget(kinds_[0]);
    kl->addWidget(kinds_[1]);
    col->addWidget(kind);
    auto *foot = new QHBoxLayout;
    auto *calc = button(QStringLiteral("Oblicz"), this, foot);
    foot->addStretch();
    auto [ok, cancel] = widgets::addOkCancel(this, foot, false);
    Q_UNUSED(cancel);
    col->addLayout(foot);
    connect(calc, &QPushButton::clicked, this, &TFRrozdow::calculate);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(380);
}

TFRrozdow::~TFRrozdow() = default;

void TFRrozdow::calculate()
{
    const bool nonZero = kinds_[1]->isChecked();
    auto q = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        // Read again on every press: the book may have changed meanwhile.
        selectContractorTotals(*q, nonZero);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRrozdow::calculate", e);
        widgets::showMessage(kCalculationError);
        return;
    }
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
    auto *who = group(QStringLiteral("Kontrahenci"), scope);
    auto *wl = new QVBoxLayout(who);
    auto *whoGroup = new QButtonGroup(who);
    all_ = radio(QStringLiteral("Wszyscy"), whoGroup, who, 0);
    one_ = radio(QStringLiteral("Tylko wybrany"), whoGroup, who, 1);
    all_->setChecked(true);
    wl->addWidget(all_);
    wl->addWidget(one_);
    sl->addWidget(who);
    sl->addWidget(new QLabel(QStringLiteral("Kontrahent"), scope));
    contractor_ = new QLineEdit(scope);
    contractor_->setObjectName(QStringLiteral("Kontrahent"));
    sl->addWidget(contractor_);
    auto *pick = new QToolButton(scope);
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("Kontrahent wybór"));
    sl->addWidget(pick);
    auto *searchButton = new QPushButton(QStringLiteral("Wyszukaj"), scope);
    searchButton->setObjectName(QStringLiteral("Wyszukaj"));
    searchButton->setAutoDefault(false);
    sl->addWidget(searchButton);
    sl->addStretch();
    col->addWidget(scope);

    auto *resultBox = group(QStringLiteral("Wynik wyszukiwania"), this);
    auto *rl = new QVBoxLayout(resultBox);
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
    lower_->setTable(c_.dm->Tddkn_r);
    lower_->setColumns({
        {QStringLiteral("Dsymbol"), QStringLiteral("Symbol"), 50},
        {QStringLiteral("Dnumer"), QStringLiteral("Num"), 50},
        {QStringLiteral("Diden"), QStringLiteral("Iden."), 110},
        {QStringLiteral("Ddatadok"), QStringLiteral("Data dok."), 80},
        {QStringLiteral("Ddataplatnosci"), s("Data płat."), 80},
        {QStringLiteral("Kwotawn"), QStringLiteral("Kwota WN"), 90, kMoney},
        {QStringLiteral("Kwota"), QStringLiteral("Nie rozl."), 90, kMoney},
        {QStringLiteral("odsetki"), QStringLiteral("Odsetki"), 80, kMoney},
        {QStringLiteral("Kkontrahent"), QStringLiteral("Kontrahent"), 70},
        {QStringLiteral("Dtresc"), s("Treść"), 220},
    });
    rl->addWidget(lower_, 1);
    col->addWidget(resultBox, 1);

    auto *foot = new QHBoxLayout;
    auto *general = button(s("Raport ogólny"), this, foot);
    auto *detailed = button(s("Raport szczegółowy"), this, foot);
    foot->addStretch();
    auto [ok, cancel] = widgets::addOkCancel(this, foot, false);
    Q_UNUSED(cancel);
    col->addLayout(foot);

    connect(pick, &QToolButton::clicked, this, [this] {
        QVariant v;
        if (c_.pick && c_.pick(QStringLiteral("Kkontrahent"), &v)) {
            contractor_->setText(v.toString());
            one_->setChecked(true);
        }
    });
    connect(searchButton, &QPushButton::clicked, this, &TFRroz::search);
    connect(upper_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showDocumentsOf(current.isValid() ? current.row() : -1); });
    connect(general, &QPushButton::clicked, this, [this] { report(false); });
    connect(detailed, &QPushButton::clicked, this, [this] { report(true); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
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
    if (result_ && row >= 0 && row < result_->recordCount()) {
        result_->first();
        for (int i = 0; i < row; ++i)
            result_->next();
        n = result_->value(QStringLiteral("numer"));
    }
    try {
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
        if (one_->isChecked())
            who = wholeNumber(contractor_->text());
        selectUnsettled(*q, who);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRroz::search", e);
        widgets::showMessage(kCalculationError);
        return;
    }
    result_ = std::move(q);
    model_->setQuery(result_.get());
    try {
        c_.dm->Tddkn_r->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFRroz::search refresh", e);
    }
    if (result_->recordCount() > 0)
        upper_->setCurrentIndex(model_->index(0, 0));
    else
        showDocumentsOf(-1);
}

void TFRroz::report(bool detailed)
{
    if (!result_)
        result_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    const int row = upper_->currentIndex().isValid() ? upper_->currentIndex().row() : -1;
    try {
        const Body body = Body::read(c_.dm->DBdochody());
        const report::Document doc = detailed ? unsettledDetailedReport(*result_, *c_.dm->Tddkn_r, body)
                                              : unsettledReport(*result_, body);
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
    contractor_ = new QLineEdit(params);
    contractor_->setObjectName(QStringLiteral("Kontrahent"));
    pg->addWidget(contractor_, 1, 1);
    auto *pick = new QToolButton(params);
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("Kontrahent wybór"));
    pg->addWidget(pick, 1, 2);
    col->addWidget(params);
    auto *foot = new QHBoxLayout;
    auto *one = button(QStringLiteral("Pokaż kontrahenta"), this, foot);
    auto *all = button(QStringLiteral("Drukuj wszystkich"), this, foot);
    foot->addStretch();
    auto [ok, cancel] = widgets::addOkCancel(this, foot, false);
    Q_UNUSED(cancel);
    col->addLayout(foot);
    connect(pick, &QToolButton::clicked, this, [this] {
        QVariant v;
        if (c_.pick && c_.pick(QStringLiteral("Kkontrahent"), &v))
            contractor_->setText(v.toString());
    });
    connect(one, &QPushButton::clicked, this, &TFRpotw::showContractor);
    connect(all, &QPushButton::clicked, this, [this] { printAll(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

TFRpotw::~TFRpotw() = default;

bool TFRpotw::select(qint64 contractor)
{
    if (!docs_)
        docs_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    try {
        return selectConfirmation(c_.dm->DBdochody(), *docs_, contractor, dateOf(day_));
    } catch (const std::exception &e) {
        prompt::swallowed("TFRpotw::select", e);
        widgets::showMessage(kCalculationError);
        return false;
    }
}

report::Document TFRpotw::confirmation(qint64 contractor)
{
    store::Database &db = c_.dm->DBdochody();
    store::Query ek(db);
    ek.setSql(QStringLiteral("SELECT * FROM ek WHERE Numer = :n"));
    ek.bind(QStringLiteral("n"), contractor);
    ek.open();
    store::Query text(db);
    text.setSql(QStringLiteral("SELECT Potw_salda FROM dparam ORDER BY _id LIMIT 1"));
    text.open();
    return balanceConfirmation(*docs_, ek, Body::read(db), text.isEmpty() ? QString() : text.text(QStringLiteral("Potw_salda")),
                               day_->text().trimmed());
}

void TFRpotw::showContractor()
{
    if (contractor_->text().trimmed().isEmpty())
        return;
    bool ok = false;
    const qint64 n = contractor_->text().trimmed().toLongLong(&ok);
    if (!ok) {
        widgets::showMessage(kCalculationError);
        return;
    }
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
        day = dateOf(day_);
    } catch (const std::exception &e) {
        prompt::swallowed("TFRpotw::printAll", e);
    }
    if (!day.isValid()) {
        widgets::showMessage(kCalculationError);
        return 0;
    }
    if (!docs_)
        docs_ = std::make_unique<store::Query>(c_.dm->DBdochody());
    report::Document all;
    int printed = 0;
    try {
        store::Query ek(c_.dm->DBdochody());
        ek.setSql(QStringLiteral("SELECT Numer FROM ek ORDER BY Numer"));
        ek.open();
        for (bool more = ek.first(); more; more = ek.next()) {
            if (ek.value(QStringLiteral("Numer")).isNull())
                continue;
            const qint64 n = ek.integer(QStringLiteral("Numer"));
            if (!selectConfirmation(c_.dm->DBdochody(), *docs_, n, day))
                continue;
            const report::Document one = confirmation(n);
            // Two copies: one goes back signed.
            all.append(one);
            all.append(one);
            all.title = one.title;
            ++printed;
        }
    } catch (const std::exception &e) {
        prompt::swallowed("TFRpotw::printAll", e);
        widgets::showMessage(kCalculationError);
        return 0;
    }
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
    store::Table *t = table_();
    const QString symbol = symbol_->text().trimmed(), number = number_->text().trimmed(), iden = iden_->text().trimmed();
    bool found = false;
    try {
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
    if (!found)
        widgets::showMessage(QStringLiteral("Nie znaleziono dokumentu."));
    return found;
}

} // namespace bookkeeping
