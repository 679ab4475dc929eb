#pragma once

#include "datefield.h"
#include "platform/store/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

class QButtonGroup;

namespace widgets {

// Ties a control to one column of a view: shows the current record's value
// whenever the record, the rows or the state change, and writes what the user
// types through the view's edit state (putting the record into edit first).
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QObject *owner, std::function<void()> show);
    void bind(store::Table *table, const QString &field);
    store::Table *table() const { return table_; }
    const QString &field() const { return field_; }
    QVariant value() const;
    // Writes a value typed by the user; false when the view cannot be edited.
    bool write(const QVariant &value);
    bool updating() const { return updating_; }
    void refresh();

private:
    QPointer<store::Table> table_;
    QString field_;
    std::function<void()> show_;
    bool updating_ = false;
};

// Writes what is typed as soon as it converts to the column's type. A text
// that does not ("123/2024" in a number, "12zł3" in an amount) stays on the
// screen as typed and the record keeps its last good value, until the form's
// "OK" refuses it (typedInputsOk).
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field);
    // Display mask for numbers ("###,###,##0.00"); the text is read back in the locale.
    void setDisplayMask(const QString &mask) { mask_ = mask; link_.refresh(); }
    // The text is empty or converts to the column's type.
    bool typedOk() const;
    // What the clerk is told when it does not.
    QString refusal() const;

private:
    void show();
    void commit();
    bool convert(QVariant *value) const;
    FieldLink link_;
    QString mask_;
    QVariant shown_; // the record's value when it was last shown
};

// A bound date typed as text with a calendar drop-down. What the clerk typed
// stays exactly as typed (leaving the field never puts the old date back); an
// emptied field writes the empty date.
class DBDateEdit : public DateField {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field);
    QDate value() const { return date(); } // null when empty or not a date
    void setValue(const QDate &d) { setDate(d); }
    // The text is empty or a whole date.
    bool typedOk() const;

private:
    void show();
    FieldLink link_;
    QDate shown_;
};

// Check box with the values it stores when ticked and unticked ("T"/"N", "1"/"0").
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &caption, QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field, const QVariant &checkedValue,
              const QVariant &uncheckedValue);

private:
    void show();
    FieldLink link_;
    QVariant on_, off_;
};

// Radio group: captions with the values they store, laid out in columns.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DBRadioGroup(const QString &caption, const QStringList &items, const QVariantList &values,
                 int columns = 1, QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field);
    int itemIndex() const; // -1 when none is chosen

private:
    void show();
    FieldLink link_;
    QVariantList values_;
    QButtonGroup *group_;
};

// Drop-down list of another view's records: shows `listFields`, writes the
// chosen record's `keyField` into the bound column.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field);
    void setLookup(store::Table *list, const QString &keyField, const QStringList &listFields,
                   int dropDownRows = 8);
    // Lays the list fields out in columns of these widths (pixels) in a
    // drop-down at least `dropDownWidth` wide, and shows only the field
    // `shownField` (an index into the list fields) in the closed box.
    void setListColumns(const QList<int> &widths, int shownField, int dropDownWidth);
    void reloadList();
    // The list as the database holds it now: another desk may have changed it.
    void showPopup() override;

private:
    void show();
    FieldLink link_;
    QPointer<store::Table> list_;
    QString keyField_;
    QStringList listFields_;
    QList<int> columnWidths_; // empty: one line of joined texts
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void bind(store::Table *table, const QString &field);

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void show();
    FieldLink link_;
    bool dirty_ = false;
};

// Text of a value for display: numbers by the mask, dates in the locale.
QString displayText(const QVariant &value, const QString &mask = QString());

// A date typed by the user: the locale's short form ("5.03.2024"), one-digit
// day and month ("5.3.2024") or ISO ("2024-03-05"), always with the whole
// year. Null when it is none of these ("19.01.20" is none).
QDate parseDate(const QString &text);

// Checks every bound edit and date edit inside `form` that can be typed into:
// when one holds text that is not a value of its column, says "Nie określono
// daty lub błędny format.", puts the cursor there and returns false. Every
// form's "OK" calls it before anything is saved.
bool typedInputsOk(QWidget *form);
// The same for these fields only, where a form checks in a given order.
bool typedInputsOk(const QList<QWidget *> &fields);

} // namespace widgets
