/*
 * Holds the "Upomnienia dla wszystkich" window and the tree model behind its list. show_ checks
 * the criteria fields, saves them, calls DunningRound::find and loads the found debtors into
 * RoundModel, where the clerk ticks debtors or single entries. create passes the ticked debtors to
 * DunningRound::create and keeps the new ids in made_ with their date in madeOn_. print and
 * preview lay out roundPrintout for made_ and mark the reminders sent once they are sent.
 * choosePastRound refills made_ and madeOn_ from an earlier day, so an older round can be printed
 * again. shown_ holds the criteria of the last "Pokaż", while the cost box and the cost-once box
 * can still change afterwards.
 */
#include "dunning/round/round_window.h"

#include "dunning/round/round_printouts.h"

#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace dunning {

using text::Currency;

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
// Debtors sit on top-level rows with internal id 0. An entry's internal id is its debtor's row
// plus one: entry 2 of the debtor on row 4 has internal id 5, and parent() gets row 4 back from
// it.
constexpr quintptr kTop = 0; // internal id of a debtor's row; an entry's is its debtor's row + 1

QString money(Currency c) { return text::formatNumber(c.toDouble(), kMoney); }

void keepUi()
{
    // Long work repaints, but takes no clicks meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// ---------------------------------------------------------------- the list

RoundModel::RoundModel(QObject *parent) : QAbstractItemModel(parent) {}

// ticksChanged is emitted after the reset, so the totals line follows the new list.
void RoundModel::setDebtors(QList<RoundDebtor> debtors, Currency cost)
{
    beginResetModel();
    debtors_ = std::move(debtors);
    cost_ = cost;
    endResetModel();
    Q_EMIT ticksChanged();
}

// Only the Cost column of debtor rows shows the cost, so only that column is refreshed. Entry rows
// have no cost.
void RoundModel::setCost(Currency cost)
{
    cost_ = cost;
    if (!debtors_.isEmpty())
        Q_EMIT dataChanged(index(0, Cost), index(int(debtors_.size()) - 1, Cost));
    Q_EMIT ticksChanged();
}

void RoundModel::setCostOnce(bool once)
{
    once_ = once;
    // Calling setCost with the same cost reuses its refresh, because the charged count depends on
    // once_.
    setCost(cost_);
}

// Debtors are copied with all their entries. Each entry's ticked flag goes with it to
// DunningRound::create.
QList<RoundDebtor> RoundModel::ticked() const
{
    QList<RoundDebtor> out;
    for (const RoundDebtor &d : debtors_)
        if (d.ticked())
            out << d;
    return out;
}

// Costs are the cost times the sum of the charged reminders. With a cost of 10.00 and one debtor
// with 8 ticked entries, reminders() gives 2: with once_ one is charged (10.00), without it both
// are (20.00).
QString RoundModel::totalLine() const
{
    int who = 0, entries = 0, reminders = 0, charged = 0;
    Currency sum, interest;
    for (const RoundDebtor &d : debtors_) {
        if (!d.ticked())
            continue;
        ++who;
        entries += d.tickedEntries();
        reminders += d.reminders();
        charged += d.charged(once_);
        sum += d.sum();
        interest += d.interest();
    }
    return QStringLiteral("Razem: kontrahentów %1, zapisów %2, upomnień %3; kwota %4, odsetki %5, koszty %6")
        .arg(who)
        .arg(entries)
        .arg(reminders)
        .arg(money(sum), money(interest), money(cost_ * charged));
}

// Only debtor rows have children. A parent that is itself an entry, or a row past the debtor's
// entries, gives an invalid index.
QModelIndex RoundModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid())
        return row < debtors_.size() ? createIndex(row, column, kTop) : QModelIndex();
    if (parent.internalId() != kTop || row >= debtors_[parent.row()].entries.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex RoundModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTop)
        return {};
    // An entry's parent is always column 0 of its debtor's row.
    return createIndex(int(child.internalId() - 1), 0, kTop);
}

int RoundModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(debtors_.size());
    // Only column 0 of a debtor row reports children, as a tree view expects.
    if (parent.internalId() == kTop && parent.column() == 0)
        return int(debtors_[parent.row()].entries.size());
    return 0;
}

int RoundModel::columnCount(const QModelIndex &) const { return ColumnCount; }

QVariant RoundModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool top = index.internalId() == kTop;
    // The debtor is found by row for a top row and by internal id for an entry.
    const RoundDebtor &d = debtors_[top ? index.row() : int(index.internalId() - 1)];
    if (role == Qt::CheckStateRole && index.column() == Who) {
        if (!top)
            return d.entries[index.row()].ticked ? Qt::Checked : Qt::Unchecked;
        const int n = d.tickedEntries();
        // The debtor's box shows a state derived from its entries: none ticked, all ticked, or
        // partly ticked. With 2 of 3 ticked it is PartiallyChecked.
        return n == 0 ? Qt::Unchecked : n == d.entries.size() ? Qt::Checked : Qt::PartiallyChecked;
    }
    // Amount and every column after it hold numbers and are aligned right.
    if (role == Qt::TextAlignmentRole && index.column() >= Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == widgets::RawValueRole) {
        // What the export writes: the amounts themselves, not their text.
        if (top) {
            switch (index.column()) {
            case Amount: return QVariant::fromValue(d.sum());
            case Interest: return QVariant::fromValue(d.interest());
            case Cost: return QVariant::fromValue(cost_ * d.charged(once_));
            case Reminders: return qint64(d.reminders());
            }
            return {};
        }
        const RoundEntry &e = d.entries[index.row()];
        switch (index.column()) {
        case DueDate: return e.entry.datpla;
        case Amount: return QVariant::fromValue(e.entry.kwotaw);
        case Interest: return QVariant::fromValue(e.interest);
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (top) {
        switch (index.column()) {
        case Who: return QStringLiteral("%1 %2").arg(d.numer).arg(d.name);
        // The second column holds the address on a debtor row and the due date on an entry row.
        case DueDate: return d.address;
        case Amount: return money(d.sum());
        case Interest: return money(d.interest());
        case Cost: return money(cost_ * d.charged(once_));
        case Reminders: return d.reminders();
        }
        return {};
    }
    const RoundEntry &e = d.entries[index.row()];
    switch (index.column()) {
    case Who: return e.entry.ident.trimmed();
    case DueDate: return text::formatDate(e.entry.datpla);
    case Amount: return money(e.entry.kwotaw);
    case Interest: return money(e.interest);
    }
    return {};
}

bool RoundModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != Who)
        return false;
    // Any state other than Unchecked, partial included, counts as ticked.
    const bool on = value.toInt() != Qt::Unchecked;
    const bool top = index.internalId() == kTop;
    const int row = top ? index.row() : int(index.internalId() - 1);
    RoundDebtor &d = debtors_[row];
    if (top) {
        for (RoundEntry &e : d.entries)
            e.ticked = on;
        // A debtor without entries has no child range to refresh.
        if (!d.entries.isEmpty()) {
            const QModelIndex parent = createIndex(row, 0, kTop);
            Q_EMIT dataChanged(this->index(0, 0, parent), this->index(int(d.entries.size()) - 1, 0, parent));
        }
    } else {
        d.entries[index.row()].ticked = on;
        Q_EMIT dataChanged(index, index);
    }
    // The whole debtor row is refreshed, because its check state, sums, cost and reminder count
    // all depend on the ticks.
    Q_EMIT dataChanged(createIndex(row, 0, kTop), createIndex(row, ColumnCount - 1, kTop));
    Q_EMIT ticksChanged();
    return true;
}

Qt::ItemFlags RoundModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the first column carries a check box.
    if (index.column() == Who)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RoundModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == widgets::SheetKindRole) {
        using K = sheet::Column::Kind;
        // Reminders is tested first because it also lies past Amount but holds a count, not money.
        return int(section == Reminders ? K::Integer : section >= Amount ? K::Money : K::Text);
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *captions[] = {"Kontrahent / dokument", "Adres / termin płatności", "Kwota", "Odsetki", "Koszt",
                                     "Upomnień"};
    return QString::fromUtf8(captions[section]);
}

// ---------------------------------------------------------------- the window

TFRupom::TFRupom(store::Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TFRupom"));
    setWindowTitle(QStringLiteral("Upomnienia dla wszystkich"));
    auto *col = new QVBoxLayout(this);

    auto *criteria = new QGroupBox(QStringLiteral("Kryteria"), this);
    auto *top = new QHBoxLayout(criteria);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    // Limits a box's width to `chars` digit widths plus 16 pixels of frame: with a 7-pixel digit,
    // 6 chars gives 58.
    auto edit = [this](const QString &name, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 16);
        return e;
    };
    overdue_ = edit(QStringLiteral("Dni_po_terminie"), 6);
    left->addRow(QStringLiteral("Po terminie płatności więcej niż (dni):"), overdue_);
    minimum_ = edit(QStringLiteral("Kwota_min"), 12);
    minimum_->setAlignment(Qt::AlignRight);
    left->addRow(QStringLiteral("Najmniejsza kwota dla kontrahenta:"), minimum_);
    recent_ = edit(QStringLiteral("Dni_upomnienia"), 6);
    left->addRow(QStringLiteral("Pomiń zapisy z upomnień z ostatnich dni:"), recent_);
    excluded_ = new QLineEdit(this);
    excluded_->setObjectName(QStringLiteral("Pominieci"));
    excluded_->setToolTip(QStringLiteral("Numery kontrahentów oddzielone przecinkami"));
    left->addRow(QStringLiteral("Pomiń kontrahentów (numery):"), excluded_);
    date_ = new widgets::DateField(this);
    date_->setObjectName(QStringLiteral("Data"));
    right->addRow(QStringLiteral("Data upomnienia:"), date_);
    cost_ = edit(QStringLiteral("Koszt"), 12);
    cost_->setAlignment(Qt::AlignRight);
    right->addRow(QStringLiteral("Koszt upomnienia:"), cost_);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("Opis"));
    description_->setMaxLength(50);
    right->addRow(QStringLiteral("Opis upomnienia:"), description_);
    costOnce_ = new QCheckBox(QStringLiteral("Koszt upomnienia raz dla kontrahenta"), this);
    costOnce_->setObjectName(QStringLiteral("Koszt_raz"));
    costOnce_->setToolTip(QStringLiteral("Kilka upomnień jednego kontrahenta idzie w jednym liście poleconym"));
    costOnce_->setChecked(true);
    right->addRow(costOnce_);
    right->addRow(new QLabel(QStringLiteral("Pomijane są też zapisy, z których wystawiono tytuł."), this));
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    col->addWidget(criteria);

    model_ = new RoundModel(this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setModel(model_);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(RoundModel::Who, 300);
    list_->setColumnWidth(RoundModel::DueDate, 260);
    col->addWidget(list_, 1);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("razem"));
    col->addWidget(total_);
    progress_ = new QProgressBar(this);
    progress_->setVisible(false);
    col->addWidget(progress_);
    // The totals are refreshed on every tick change, including a new list or a new cost.
    connect(model_, &RoundModel::ticksChanged, this, [this] { total_->setText(model_->totalLine()); });
    // The cost-once box changes the costs shown at once. create reads the same box again when it
    // runs.
    connect(costOnce_, &QCheckBox::toggled, model_, &RoundModel::setCostOnce);
    // The list takes the cost only when the text parses. A bad amount leaves the last good cost on
    // the list until cost() rejects it.
    connect(cost_, &QLineEdit::editingFinished, this, [this] {
        Currency c;
        if (widgets::parseAmount(cost_->text(), &c))
            model_->setCost(c);
    });

    auto *row = new QHBoxLayout;
    // Every button goes into buttons_ so that setBusy can disable them together, "Zamknij"
    // included.
    auto button = [this, row](const QString &caption, auto slot) {
        QPushButton *b = widgets::addButton(caption, this, row);
        connect(b, &QPushButton::clicked, this, slot);
        buttons_ << b;
        return b;
    };
    button(QStringLiteral("Pokaż"), [this] { show_(); });
    button(QStringLiteral("Utwórz"), [this] { create(); });
    button(QStringLiteral("Podgląd"), [this] { preview(); });
    button(QStringLiteral("Drukuj"), [this] { print(); });
    button(QStringLiteral("Wcześniejsza runda"), [this] { choosePastRound(); });
    button(QStringLiteral("Gotowe do tytułu"), [this] {
        if (openReady)
            openReady();
    });
    buttons_ << widgets::addExportButton(list_, QStringLiteral("Upomnienia dla wszystkich"), this, row);
    row->addStretch();
    button(QStringLiteral("Zamknij"), [this] { accept(); });
    col->addLayout(row);
    resize(1000, 700);
}

void TFRupom::showEvent(QShowEvent *e)
{
    // The fields are reset to the saved criteria and today's date on every showing, so edits from
    // a previous showing are dropped.
    loadCriteria();
    QDialog::showEvent(e);
}

void TFRupom::loadCriteria()
{
    date_->setDate(QDate::currentDate());
    try {
        const RoundCriteria c = DunningRound(db_).loadCriteria();
        overdue_->setText(QString::number(c.overdueDays));
        minimum_->setText(text::formatNumber(c.minimum.toDouble(), kMoney));
        recent_->setText(QString::number(c.recentDays));
        excluded_->setText(DunningRound::joinNumbers(c.excluded));
        costOnce_->setChecked(c.costOncePerDebtor);
        // The cost comes from "param", not from the saved criteria. With no row in "param" it is
        // 0.
        QSqlQuery q = db_.run(QStringLiteral("SELECT koszt FROM param"));
        cost_->setText(text::formatNumber(q.next() ? Currency::fromVariant(q.value(0)).toDouble() : 0.0,
                                          kMoney));
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// Checks the fields in screen order. The first bad one gets a message and the focus, and nothing
// is returned.
std::optional<RoundCriteria> TFRupom::criteria()
{
    RoundCriteria c;
    auto days = [](QLineEdit *e, int *out) {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        // " 14 " is accepted after trimming. Negative or non-numeric text is rejected.
        if (!ok || n < 0) {
            widgets::showMessage(QStringLiteral("Błędna liczba dni: \"%1\".").arg(e->text().trimmed()));
            e->setFocus();
            return false;
        }
        *out = n;
        return true;
    };
    if (!days(overdue_, &c.overdueDays))
        return std::nullopt;
    // Negative minimums are rejected along with text that does not parse.
    if (!widgets::parseAmount(minimum_->text(), &c.minimum) || c.minimum.isNegative()) {
        widgets::showMessage(QString::fromUtf16(widgets::kBadAmount));
        minimum_->setFocus();
        return std::nullopt;
    }
    if (!days(recent_, &c.recentDays))
        return std::nullopt;
    QString bad;
    const auto excluded = DunningRound::parseNumbers(excluded_->text(), &bad);
    if (!excluded) {
        widgets::showMessage(QStringLiteral("Błędny numer kontrahenta: \"%1\".").arg(bad));
        excluded_->setFocus();
        return std::nullopt;
    }
    c.excluded = *excluded;
    c.costOncePerDebtor = costOnce_->isChecked();
    c.date = date_->date();
    if (!c.date.isValid()) {
        widgets::showMessage(QStringLiteral("Nie określono daty lub błędny format."));
        date_->lineEdit()->setFocus();
        return std::nullopt;
    }
    return c;
}

// Refills only made_ and madeOn_. The list and its ticks stay as they are. Returns false on an
// error, when there are no rounds, or on cancel.
bool TFRupom::choosePastRound()
{
    QList<QDate> days;
    try {
        days = DunningRound(db_).pastRounds();
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    if (days.isEmpty()) {
        widgets::showMessage(QStringLiteral("Nie utworzono jeszcze żadnej rundy upomnień."));
        return false;
    }
    QDialog choice(this);
    choice.setObjectName(QStringLiteral("TFRunda"));
    choice.setWindowTitle(QStringLiteral("Wcześniejsza runda"));
    auto *col = new QVBoxLayout(&choice);
    auto *form = new QFormLayout;
    auto *list = new QComboBox(&choice);
    list->setObjectName(QStringLiteral("Runda"));
    for (const QDate &d : days)
        list->addItem(text::formatDate(d), d);
    form->addRow(QStringLiteral("Runda z dnia:"), list);
    col->addLayout(form);
    auto [ok, cancel] = widgets::addOkCancel(&choice, col);
    connect(ok, &QPushButton::clicked, &choice, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &choice, &QDialog::reject);
    if (widgets::execDialog(&choice) != QDialog::Accepted)
        return false;
    const QDate day = list->currentData().toDate();
    try {
        made_ = DunningRound(db_).roundReminders(day);
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    // madeOn_ changes only after the reminders were read, so it stays paired with made_.
    madeOn_ = day;
    total_->setText(QStringLiteral("Runda z dnia %1: upomnień %2; \"Drukuj\" i \"Podgląd\" wydrukują je ponownie.")
                        .arg(text::formatDate(day))
                        .arg(made_.size()));
    return true;
}

std::optional<Currency> TFRupom::cost()
{
    Currency c;
    // An empty box is accepted and leaves c as constructed. Anything else must parse and not be
    // negative.
    const bool ok = cost_->text().trimmed().isEmpty() || widgets::parseAmount(cost_->text(), &c);
    if (!ok || c.isNegative()) {
        widgets::showMessage(QStringLiteral("Błędny koszt upomnienia."));
        cost_->setFocus();
        return std::nullopt;
    }
    return c;
}

void TFRupom::setBusy(bool busy)
{
    for (QPushButton *b : buttons_)
        b->setEnabled(!busy);
    progress_->setVisible(busy);
    // The bar starts at zero each time it appears, so a previous run's value is not shown.
    if (busy)
        progress_->setValue(0);
}

bool TFRupom::show_()
{
    // Both inputs are checked before any database work.
    const std::optional<RoundCriteria> c = criteria();
    if (!c)
        return false;
    const std::optional<Currency> perReminder = cost();
    if (!perReminder)
        return false;
    try {
        DunningRound round(db_);
        // The criteria are saved before find runs, so they are kept even if the search then fails.
        round.saveCriteria(*c); // every desk starts from these next time
        // Used when no rates callback is set.
        static const common::Rates none;
        QList<RoundDebtor> found = round.find(*c, rates ? rates() : none);
        // shown_ changes only once find has succeeded. It is the only place where shown_ and a
        // non-empty list are set together.
        shown_ = *c;
        model_->setDebtors(std::move(found), *perReminder);
        if (model_->debtors().isEmpty())
            widgets::showMessage(QStringLiteral("Żaden kontrahent nie spełnia kryteriów."));
        else
            list_->setFocus();
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    return true;
}

bool TFRupom::create()
{
    // A non-empty ticked list means show_ has succeeded, so shown_ holds the criteria the list was
    // found with.
    const QList<RoundDebtor> debtors = model_->ticked();
    if (debtors.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak zaznaczonych kontrahentów."));
        return false;
    }
    const std::optional<Currency> perReminder = cost();
    if (!perReminder)
        return false;
    int reminders = 0;
    for (const RoundDebtor &d : debtors)
        reminders += d.reminders();
    if (widgets::ask(QStringLiteral("Utworzyć upomnienia (%1) dla zaznaczonych kontrahentów (%2) ?")
                         .arg(reminders)
                         .arg(debtors.size())) != widgets::Answer::Yes)
        return false;
    setBusy(true);
    // This first range is the confirmed count. The callback below resets it to the total
    // DunningRound::create reports, which can be lower when another desk took entries meanwhile.
    progress_->setRange(0, reminders);
    QList<qint64> made;
    try {
        // The cost as the box says now, whatever it said at "Pokaż".
        RoundCriteria c = shown_;
        c.costOncePerDebtor = costOnce_->isChecked();
        DunningRound(db_).saveCriteria(c); // the choice stays for the next round
        made = DunningRound(db_).create(debtors, c, *perReminder, description_->text(), [this](int done, int total) {
            progress_->setRange(0, total);
            progress_->setValue(done);
            keepUi();
        });
    } catch (const std::exception &e) {
        setBusy(false);
        QString why = QString::fromLocal8Bit(e.what());
        // A store::Error carries the message naming the contractor that failed, so it is preferred
        // over what().
        if (auto *se = dynamic_cast<const store::Error *>(&e))
            why = se->message();
        widgets::showMessage(QStringLiteral("Nie utworzono upomnień. Żadne dane nie zostały zapisane.\n") + why);
        return false;
    }
    setBusy(false);
    made_ = made;
    madeOn_ = shown_.date;
    // The list is emptied after success, so the same entries cannot be made into reminders a
    // second time from it.
    model_->setDebtors({}, *perReminder);
    QString done = QStringLiteral("Nie utworzono żadnego upomnienia: zaznaczone zapisy są już w innych upomnieniach.");
    if (!made.isEmpty()) {
        // The new numbers are read back for the ids from the first to the last one made.
        QSqlQuery q = db_.run(QStringLiteral("SELECT MIN(numer), MAX(numer) FROM upn WHERE id_upn BETWEEN :a AND :b"),
                              {{QStringLiteral("a"), made.first()}, {QStringLiteral("b"), made.last()}});
        q.next();
        done = QStringLiteral("Utworzono upomnienia: %1, numery od %2 do %3.")
                   .arg(made.size())
                   .arg(q.value(0).toLongLong())
                   .arg(q.value(1).toLongLong());
    }
    // created runs after every successful call, even one that made no reminder.
    if (created)
        created();
    widgets::showMessage(done);
    return !made.isEmpty();
}

bool TFRupom::readyToPrint()
{
    if (made_.isEmpty()) {
        widgets::showMessage(
            QStringLiteral("Brak upomnień do wydruku: najpierw utwórz upomnienia albo wybierz wcześniejszą rundę."));
        return false;
    }
    try {
        // Any reminder already marked sent triggers the question, even if the others were never
        // printed.
        if (DunningRound(db_).alreadySent(made_) > 0 &&
            widgets::ask(QStringLiteral("Upomnienie było drukowane - kontynuować ?")) != widgets::Answer::Yes)
            return false;
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    return true;
}

bool TFRupom::printRound(const std::function<bool(const report::Document &)> &send)
{
    if (!readyToPrint())
        return false;
    try {
        setBusy(true);
        progress_->setRange(0, int(made_.size()));
        static const common::Rates none;
        const report::Document doc = roundPrintout(db_, made_, bodyTexts(db_), rates ? rates() : none, madeOn_,
                                                   [this](int done, int) {
            // Progress is shown every 50 reminders: for 120 it moves at 50 and 100. This keeps
            // repainting from slowing the layout.
            if (done % 50 == 0) {
                progress_->setValue(done);
                keepUi();
            }
        });
        // The window is freed before send, which may open its own dialog.
        setBusy(false);
        // Reminders are marked sent only when send reports success. A cancelled dialog leaves them
        // unmarked.
        if (!send(doc))
            return false;
        // Sent to the printer: marked as printing a reminder marks it.
        DunningRound(db_).markSent(made_);
        if (created)
            created();
    } catch (const std::exception &e) {
        setBusy(false);
        widgets::showError(e);
        return false;
    }
    return true;
}

bool TFRupom::print()
{
    return printRound([this](const report::Document &doc) {
        // Goes through the print dialog and returns whether it printed.
        return report::printReport(doc, report::PrintMode::Dialog, this);
    });
}

bool TFRupom::preview()
{
    return printRound([this](const report::Document &doc) {
        report::PreviewDialog dlg(doc, this);
        dlg.setWindowTitle(doc.title);
        widgets::execDialog(&dlg);
        // Only printing from the preview counts as sent. Just looking at it marks nothing.
        return dlg.printed();
    });
}

} // namespace dunning
