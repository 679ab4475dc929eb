#pragma once

#include "platform/text/currency.h"

#include <QDate>
#include <QGroupBox>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store { class Database; }
namespace widgets { class DateField; }

namespace bookkeeping {

// The message every report window gives for a criterion it cannot read.
inline constexpr const char16_t *kCalculationError = u"Błąd obliczeń...";

// A typed date of a report's criteria: empty is the zero date, anything else
// must be a date. Throws store::Error with kCalculationError.
QDate typedDate(const widgets::DateField *field);
// A typed whole number (an account, a contractor); throws as typedDate does.
qint64 typedWholeNumber(const QString &text);

// Shows the picker for a code column ("Kwn", "Ktyp" … "Kkontrahent",
// "Dsymbol"); true with the chosen number (symbol) when it closed with "OK".
using CodePicker = std::function<bool(const QString &column, QVariant *value)>;

// A switched filter of a report window: a check box with an edit and a pick
// button, or a date range. Reading a filter that is on and holds no valid
// value throws store::Error.
class CodeFilter {
public:
    enum class Kind { Number, Text, Amount, Dates };
    QString caption, column; // column: what the pick button chooses
    Kind kind = Kind::Number;
    QCheckBox *box = nullptr;
    QLineEdit *edit = nullptr;
    widgets::DateField *from = nullptr, *to = nullptr;
    bool on() const;
    std::optional<qint64> number() const;
    std::optional<QString> text() const;
    std::optional<text::Currency> amount() const;
    std::optional<std::pair<QDate, QDate>> dates() const;
};

// "Dodatkowy filtr": the rows of switched filters of a report window, in the
// order they were added.
class FilterRows : public QGroupBox {
    Q_OBJECT
public:
    FilterRows(CodePicker pick, QWidget *parent);
    ~FilterRows() override;

    CodeFilter *add(const QString &caption, const QString &column, CodeFilter::Kind kind);
    // Number filters with a pick button, one per (caption, column).
    void addCodes(std::initializer_list<std::pair<const char *, const char *>> codes);
    CodeFilter *at(int i) const { return filters_.at(size_t(i)).get(); }
    int count() const { return int(filters_.size()); }
    CodeFilter *find(const QString &caption) const;

private:
    CodePicker pick_;
    QGridLayout *grid_;
    std::vector<std::unique_ptr<CodeFilter>> filters_;
};

// "Za okres": the two dates and "Wszystkie daty dow.", which fills them with
// the span of the book's documents.
class PeriodRows : public QGroupBox {
    Q_OBJECT
public:
    PeriodRows(const QString &fromCaption, const QString &toCaption, std::function<store::Database &()> book,
               QWidget *parent);
    widgets::DateField *from() const { return from_; }
    widgets::DateField *to() const { return to_; }
    void allDates(); // "Wszystkie daty dow."

private:
    std::function<store::Database &()> book_;
    widgets::DateField *from_, *to_;
};

// A code typed or picked: the edit and its "..." button in `layout`; a pick
// fills the edit and then runs `picked`.
QLineEdit *pickedCode(const QString &caption, const QString &column, const CodePicker &pick, QWidget *parent,
                      QBoxLayout *layout, std::function<void()> picked = {});

// A group of exclusive choices, the first one chosen; `buttons` receives one
// radio button per caption, each named after it.
QGroupBox *choiceGroup(const QString &title, const QStringList &captions, QWidget *parent, QRadioButton **buttons);

widgets::DateField *dateField(const QString &name, QWidget *parent);

} // namespace bookkeeping
