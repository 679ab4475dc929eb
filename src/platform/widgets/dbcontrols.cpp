/*
 * Binds Qt input controls to one column of a store::Table, each through its own FieldLink. The
 * link calls the control's show() when the view's current record, rows or state change, or when
 * its own field changes. The control's change signal sends the typed value back through
 * FieldLink::write, which first puts a browsing record into edit. A single updating flag guards
 * both directions: a value shown from the record is never written back, and a write does not
 * refresh the control partway through. Free functions format values for display, parse typed dates
 * and let a form check every typed edit before saving.
 */
#include "dbcontrols.h"

#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "forms.h"
#include "prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLocale>
#include <QHeaderView>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

namespace widgets {

// A null or invalid value gives the empty text. An integer with no mask shows plain digits (1830
// as "1830"); with a mask it is formatted the same way as a double. Booleans map to two fixed
// words, and any other type uses QVariant's own string.
QString displayText(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return text::formatNumber(value.toDouble(), mask);
    case QMetaType::QDate:
        return text::formatDate(value.toDate());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return mask.isEmpty() ? QString::number(value.toLongLong()) : text::formatNumber(value.toDouble(), mask);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    default:
        return value.toString();
    }
}

namespace {
// Drops the ordinary space and the no-break and narrow no-break spaces that locales use as group
// separators, so "1 830,00" becomes "1830,00".
QString withoutSpaces(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    return s;
}
} // namespace

QDate parseDate(const QString &text)
{
    const QString s = text.trimmed();
    // A year of two digits is a date half typed, never the first century.
    static const QRegularExpression wholeYear(QStringLiteral("(^|\\D)\\d{4}($|\\D)"));
    // The four-digit run must stand alone. "19.01.20" is therefore refused here, before any parser
    // can read it as the year 20, while "19.01.2020" goes on.
    if (s.isEmpty() || !wholeYear.match(s).hasMatch())
        return QDate();
    // The forms are tried in order: the locale's short form, then day.month.year with one- or
    // two-digit day and month, then ISO. The first valid result wins.
    QDate d = QLocale().toDate(s, QLocale::ShortFormat);
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(s, Qt::ISODate);
    return d;
}

// ---------------------------------------------------------------- link

FieldLink::FieldLink(QObject *owner, std::function<void()> show) : QObject(owner), show_(std::move(show)) {}

// Rebinding first drops every connection from the previous view to this link, so the old view's
// signals no longer refresh the control. The final refresh shows the new field at once, or the
// empty value when table is null.
void FieldLink::bind(store::Table *table, const QString &field)
{
    if (table_)
        disconnect(table_, nullptr, this, nullptr);
    table_ = table;
    field_ = field;
    if (table_) {
        connect(table_, &store::Table::currentChanged, this, &FieldLink::refresh);
        connect(table_, &store::Table::dataChanged, this, &FieldLink::refresh);
        connect(table_, &store::Table::stateChanged, this, &FieldLink::refresh);
        // Only changes to the bound field refresh the control, and the name is matched without
        // regard to case.
        connect(table_, &store::Table::fieldChanged, this, [this](const QString &f) {
            if (f.compare(field_, Qt::CaseInsensitive) == 0)
                refresh();
        });
    }
    refresh();
}

// Returns the empty value when unbound, when the view is closed or when the view throws for the
// field, so show() never meets an exception.
QVariant FieldLink::value() const
{
    if (!table_ || !table_->isOpen())
        return QVariant();
    try {
        return table_->value(field_);
    } catch (const store::Error &) {
        return QVariant();
    }
}

bool FieldLink::write(const QVariant &value)
{
    if (updating_ || !table_ || !table_->isOpen())
        return false;
    try {
        // This control already shows what the user typed: it must not be
        // refreshed from the record while the view goes into edit.
        updating_ = true;
        // An empty view in browse has no record to edit, so nothing is written and false is
        // returned.
        if (table_->state() == store::State::Browse) {
            if (table_->isEmpty()) {
                updating_ = false;
                return false;
            }
            table_->edit();
        }
        table_->setValue(field_, value);
        updating_ = false;
        return true;
    } catch (const store::Error &) {
        // The flag is cleared on every exit path; if it were left set, the control would never be
        // refreshed again.
        updating_ = false;
        return false;
    }
}

// show_() typically calls setText and similar setters, which fire the control's change signals.
// With the flag set, those signals do not write the shown value back into the record. A refresh
// arriving during a write is skipped.
void FieldLink::refresh()
{
    if (updating_)
        return;
    updating_ = true;
    show_();
    updating_ = false;
}

// ---------------------------------------------------------------- edit

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), link_(this, [this] { show(); })
{
    // Every keystroke is tried at once; commit decides whether it reaches the record.
    connect(this, &QLineEdit::textChanged, this, [this] { commit(); });
}

void DBEdit::bind(store::Table *table, const QString &field)
{
    // The width first: cutting a longer stored text to it afterwards would
    // read as typing and put the record into edit with the cut text.
    if (table) {
        const int i = table->layout().indexOf(field);
        // Only Alpha columns get a maximum length; number and date columns keep the edit's
        // default.
        if (i >= 0 && table->layout().field(i).type == store::FieldType::Alpha)
            setMaxLength(table->layout().field(i).width);
    }
    link_.bind(table, field);
}

void DBEdit::show()
{
    // shown_ keeps the value as read, not as displayed, so commit can put it back unchanged when
    // the typed text cannot be read.
    shown_ = link_.value();
    setText(widgets::displayText(shown_, mask_));
    setCursorPosition(0); // show the start of a long text, not its end
}

// Chooses the parse by the bound column's type, taking Alpha when unbound or when the field is not
// in the layout. An empty number or integer reaches the break and converts to an invalid QVariant,
// so clearing the field stores an empty value. False means the text is not a value of the column.
bool DBEdit::convert(QVariant *value) const
{
    const store::Table *t = link_.table();
    const int i = t ? t->layout().indexOf(link_.field()) : -1;
    const store::FieldType type = i >= 0 ? t->layout().field(i).type : store::FieldType::Alpha;
    const QString s = text().trimmed();
    switch (type) {
    case store::FieldType::Number:
    case store::FieldType::Money: {
        if (s.isEmpty())
            break;
        const store::FieldDef &f = t->layout().field(i);
        if (f.isAmount()) {
            text::Currency c;
            // An amount shown grouped ("1 830,00") and then edited may keep a
            // space out of place ("1 83,00"): the digits are what was meant.
            if (!parseAmount(s, &c, f.scale) && !parseAmount(withoutSpaces(s), &c, f.scale))
                return false;
            *value = c.toDouble();
            return true;
        }
        double d = 0;
        if (!parseNumber(s, &d))
            return false;
        *value = d;
        return true;
    }
    case store::FieldType::LongInt:
    case store::FieldType::ShortInt: {
        if (s.isEmpty())
            break;
        bool ok = false;
        // toLongLong accepts no group separators, so "1 830" is refused in an integer column.
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            return false;
        *value = n;
        return true;
    }
    case store::FieldType::Date:
        *value = parseDate(s);
        // An empty text gives the null date and counts as converted. "5.3.24" also gives null, but
        // it fails because its text is not empty.
        return s.isEmpty() || value->toDate().isValid();
    default:
        *value = text();
        return true;
    }
    *value = QVariant();
    return true;
}

QString DBEdit::refusal() const
{
    const store::Table *t = link_.table();
    const int i = t ? t->layout().indexOf(link_.field()) : -1;
    // Number and money columns get the amount message; every other type, integers included, gets
    // the date-or-format message.
    switch (i >= 0 ? t->layout().field(i).type : store::FieldType::Alpha) {
    case store::FieldType::Number:
    case store::FieldType::Money:
        return QString::fromUtf16(kBadAmount);
    default:
        return QStringLiteral("Nie określono daty lub błędny format.");
    }
}

bool DBEdit::typedOk() const
{
    QVariant v;
    return convert(&v);
}

// When the text fails to convert, shown_ is written again only if the record is already in edit,
// which undoes any earlier keystroke that had been accepted. In browse nothing is written, so a
// bad text never puts the record into edit.
void DBEdit::commit()
{
    if (link_.updating() || !link_.table())
        return;
    QVariant v;
    if (convert(&v))
        link_.write(v);
    else if (link_.table()->state() != store::State::Browse)
        link_.write(shown_); // "123/" is no number: not even its "123" is kept
}

// ---------------------------------------------------------------- date edit

DBDateEdit::DBDateEdit(QWidget *parent) : DateField(parent), link_(this, [this] { show(); })
{
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (link_.updating() || !link_.table())
            return;
        // DateField::date() is null for a half-typed date, and an empty field writes that null
        // date, which clears the column.
        const QDate d = date();
        if (d.isValid() || text().trimmed().isEmpty())
            link_.write(d);
        else if (link_.table()->state() != store::State::Browse)
            link_.write(shown_); // a date half typed is none: the record keeps the shown one
    });
}

void DBDateEdit::bind(store::Table *table, const QString &field) { link_.bind(table, field); }

bool DBDateEdit::typedOk() const { return text().trimmed().isEmpty() || date().isValid(); }

void DBDateEdit::show()
{
    // shown_ is what the record falls back to while the typed date is incomplete.
    shown_ = link_.value().toDate();
    setDate(shown_);
}

// Walks the widgets in list order and stops at the first writable one whose text fails. A DBEdit
// supplies its own message through refusal(); for a date edit the default date message stands.
// Focus goes to the date field's line edit rather than to the composite widget.
bool typedInputsOk(const QList<QWidget *> &fields)
{
    QWidget *bad = nullptr;
    QString message = QStringLiteral("Nie określono daty lub błędny format.");
    for (QWidget *w : fields) {
        if (auto *e = qobject_cast<DBEdit *>(w); e && !e->isReadOnly() && !e->typedOk()) {
            bad = e;
            message = e->refusal();
        } else if (auto *d = qobject_cast<DBDateEdit *>(w); d && !d->lineEdit()->isReadOnly() && !d->typedOk()) {
            bad = d->lineEdit();
        }
        if (bad)
            break;
    }
    if (!bad)
        return true;
    showMessage(message);
    bad->setFocus(Qt::OtherFocusReason);
    return false;
}

// findChildren searches recursively by default, so edits inside nested group boxes are checked
// too, in the order Qt lists the children.
bool typedInputsOk(QWidget *form) { return typedInputsOk(form->findChildren<QWidget *>()); }

// ---------------------------------------------------------------- check box

DBCheckBox::DBCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), link_(this, [this] { show(); })
{
    // The configured value is written rather than the bool. A toggle caused by show() writes
    // nothing, because the link is updating at that moment.
    connect(this, &QCheckBox::toggled, this, [this](bool on) { link_.write(on ? on_ : off_); });
}

void DBCheckBox::bind(store::Table *table, const QString &field, const QVariant &checkedValue,
                      const QVariant &uncheckedValue)
{
    on_ = checkedValue;
    off_ = uncheckedValue;
    link_.bind(table, field);
}

void DBCheckBox::show()
{
    const QVariant v = link_.value();
    // With bool values the stored value is read as a bool. Otherwise values compare as text: a
    // stored "T" ticks a box bound with "T"/"N", and any other value, empty included, unticks it.
    if (on_.typeId() == QMetaType::Bool)
        setChecked(v.toBool());
    else
        setChecked(v.toString() == on_.toString());
}

// ---------------------------------------------------------------- radio group

DBRadioGroup::DBRadioGroup(const QString &caption, const QStringList &items, const QVariantList &values,
                           int columns, QWidget *parent)
    : QGroupBox(caption, parent), link_(this, [this] { show(); }), values_(values),
      group_(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    // Rows per column, rounded up. Five items in 2 columns give perColumn 3, so items 0–2 fill
    // column 0 and items 3–4 fill column 1. A column count below 1 counts as 1.
    const int perColumn = (int(items.size()) + qMax(columns, 1) - 1) / qMax(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // The button id is the item's index, which is what indexes values_ when a button is
        // chosen.
        group_->addButton(b, i);
        grid->addWidget(b, i % qMax(perColumn, 1), i / qMax(perColumn, 1));
    }
    // The record's own values are shown with writing switched off (FieldLink).
    onChosen(group_, this, [this](int id) { link_.write(values_.value(id)); });
}

void DBRadioGroup::bind(store::Table *table, const QString &field) { link_.bind(table, field); }

int DBRadioGroup::itemIndex() const { return group_->checkedId(); }

void DBRadioGroup::show()
{
    const QString v = link_.value().toString();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // clearing. A value matching no entry leaves no button chosen.
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(false);
    for (int i = 0; i < values_.size(); ++i)
        if (values_[i].toString() == v)
            group_->button(i)->setChecked(true);
    group_->setExclusive(true);
}

// ---------------------------------------------------------------- lookup

DBLookupCombo::DBLookupCombo(QWidget *parent) : QComboBox(parent), link_(this, [this] { show(); })
{
    // activated fires only on the user's choice, so setCurrentIndex in show() writes nothing. The
    // item's data is the list record's key.
    connect(this, &QComboBox::activated, this, [this](int i) { link_.write(itemData(i)); });
}

void DBLookupCombo::bind(store::Table *table, const QString &field) { link_.bind(table, field); }

void DBLookupCombo::setLookup(store::Table *list, const QString &keyField, const QStringList &listFields,
                              int dropDownRows)
{
    list_ = list;
    keyField_ = keyField;
    listFields_ = listFields;
    setMaxVisibleItems(dropDownRows);
    reloadList();
}

// The table view replaces the combo's list. The list is reloaded next so the model has one column
// per list field, and only then can the shown column and the widths apply. shownField is clamped
// into range: 5 with three list fields shows column 2.
void DBLookupCombo::setListColumns(const QList<int> &widths, int shownField, int dropDownWidth)
{
    columnWidths_ = widths;
    auto *table = new QTableView(this);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setMinimumWidth(dropDownWidth);
    setView(table);
    reloadList();
    setModelColumn(qBound(0, shownField, int(listFields_.size()) - 1));
    for (int i = 0; i < columnWidths_.size(); ++i)
        table->setColumnWidth(i, columnWidths_[i]);
}

void DBLookupCombo::showPopup()
{
    try {
        // When the list view reports a change, the items are rebuilt and the bound key is shown
        // again before the list opens. A store error goes to prompt::swallowed, and the old list
        // opens instead.
        if (list_ && list_->refreshIfChanged()) {
            reloadList();
            show();
        }
    } catch (const store::Error &e) {
        prompt::swallowed("DBLookupCombo::showPopup", e);
    }
    QComboBox::showPopup();
}

void DBLookupCombo::reloadList()
{
    // Signals are blocked so that clearing and refilling emit no index changes; the closing
    // refresh selects the bound key again.
    QSignalBlocker block(this);
    clear();
    if (!list_ || !list_->isOpen())
        return;
    // Column mode applies only when widths were set and the model is a QStandardItemModel.
    // Otherwise each record becomes one item: its texts joined by two spaces, with the key as the
    // item data.
    auto *columns = columnWidths_.isEmpty() ? nullptr : qobject_cast<QStandardItemModel *>(model());
    if (columns)
        columns->setColumnCount(int(listFields_.size()));
    const int keyIndex = list_->fieldIndex(keyField_);
    for (int i = 0; i < list_->recordCount(); ++i) {
        const store::Record &r = list_->rowAt(i);
        QStringList parts;
        for (const QString &f : listFields_)
            parts << displayText(r.values.value(list_->fieldIndex(f)));
        if (!columns) {
            addItem(parts.join(QLatin1String("  ")), r.values.value(keyIndex));
            continue;
        }
        // The key sits on every cell, so that it is found whichever column is shown.
        QList<QStandardItem *> row;
        for (const QString &text : parts) {
            auto *item = new QStandardItem(text);
            item->setData(r.values.value(keyIndex), Qt::UserRole);
            row << item;
        }
        columns->appendRow(row);
    }
    link_.refresh();
}

// Keys compare as text and the last matching item wins. With no match the index is set to -1,
// which leaves the box blank.
void DBLookupCombo::show()
{
    const QVariant v = link_.value();
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == v.toString())
            found = i;
    setCurrentIndex(found);
}

// ---------------------------------------------------------------- memo

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), link_(this, [this] { show(); })
{
    // Unlike DBEdit, the text is written as it stands, with no conversion.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!link_.updating())
            link_.write(toPlainText());
    });
}

void DBMemo::bind(store::Table *table, const QString &field) { link_.bind(table, field); }

void DBMemo::focusOutEvent(QFocusEvent *e) { QPlainTextEdit::focusOutEvent(e); }

void DBMemo::show() { setPlainText(link_.value().toString()); }

} // namespace widgets
