/*
 * Builds the criteria widgets that report windows share and reads typed values out of them.
 * FilterRows lays out switched filters on its grid, one row per add call, in the order they were
 * added. It owns each CodeFilter, while the widgets belong to the group box. A pick button passes
 * the filter's column to the CodePicker; when a value comes back, it fills the edit and switches
 * the filter on. CodeFilter readers give nullopt while the check box is clear and throw
 * store::Error with kCalculationError for unreadable text. PeriodRows holds the two period dates
 * and can fill them from the book's document dates.
 */
#include "bookkeeping/reports/filter_rows.h"

#include "bookkeeping/reports/report_selections.h"

#include "platform/prompt/prompt.h"
#include "platform/store/database.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace bookkeeping {

namespace {

// Every reader throws through here, so all report windows report any bad criterion with the same
// message.
[[noreturn]] void badInput() { throw store::Error(QString::fromUtf16(kCalculationError)); }

// The object name is built from the row's caption, so rows with different captions get differently
// named pick buttons.
QToolButton *pickButton(const QString &caption, QWidget *parent)
{
    auto *pick = new QToolButton(parent);
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(caption + QStringLiteral(" wybór"));
    return pick;
}

} // namespace

QDate typedDate(const widgets::DateField *field)
{
    // Whitespace alone counts as empty and gives a null QDate instead of an error.
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return QDate();
    const QDate d = widgets::parseDate(t);
    if (!d.isValid())
        badInput();
    return d;
}

qint64 typedWholeNumber(const QString &text)
{
    bool ok = false;
    // toLongLong fails on empty text, so a switched-on number filter with a blank edit throws
    // rather than reading zero; " 12 " gives 12, "12a" throws.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        badInput();
    return v;
}

widgets::DateField *dateField(const QString &name, QWidget *parent)
{
    auto *f = new widgets::DateField(parent);
    f->setObjectName(name);
    return f;
}

// buttons must have room for one pointer per caption; each button's id in the group equals its
// caption's position.
QGroupBox *choiceGroup(const QString &title, const QStringList &captions, QWidget *parent, QRadioButton **buttons)
{
    auto *box = new QGroupBox(title, parent);
    auto *column = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        buttons[i] = new QRadioButton(captions[i], box);
        buttons[i]->setObjectName(captions[i]);
        group->addButton(buttons[i], i);
        column->addWidget(buttons[i]);
    }
    // With no captions nothing is checked and buttons is left untouched.
    if (!captions.isEmpty())
        buttons[0]->setChecked(true);
    return box;
}

// ---------------------------------------------------------------- one filter

bool CodeFilter::on() const { return box && box->isChecked(); }

std::optional<qint64> CodeFilter::number() const
{
    if (!on())
        return std::nullopt;
    return typedWholeNumber(edit->text());
}

std::optional<QString> CodeFilter::text() const
{
    if (!on())
        return std::nullopt;
    // No check is made here: a switched-on text filter may return an empty string.
    return edit->text().trimmed();
}

std::optional<text::Currency> CodeFilter::amount() const
{
    if (!on())
        return std::nullopt;
    text::Currency v;
    // Text that parseAmount rejects throws instead of returning a zero amount.
    if (!widgets::parseAmount(edit->text(), &v))
        badInput();
    return v;
}

std::optional<std::pair<QDate, QDate>> CodeFilter::dates() const
{
    if (!on())
        return std::nullopt;
    // Each end is read by typedDate, so either may come back as a null date when left empty, while
    // an unreadable end throws.
    return std::make_pair(typedDate(from), typedDate(to));
}

// ---------------------------------------------------------------- the rows

FilterRows::FilterRows(CodePicker pick, QWidget *parent)
    : QGroupBox(QStringLiteral("Dodatkowy filtr"), parent), pick_(std::move(pick)), grid_(new QGridLayout(this))
{
}

FilterRows::~FilterRows() = default;

CodeFilter *FilterRows::add(const QString &caption, const QString &column, CodeFilter::Kind kind)
{
    auto owned = std::make_unique<CodeFilter>();
    CodeFilter *f = owned.get();
    f->caption = caption;
    f->column = column;
    f->kind = kind;
    // Takes the grid's current row count as the next row, so rows appear in the order of the add
    // calls.
    const int row = grid_->rowCount();
    f->box = new QCheckBox(caption, this);
    f->box->setObjectName(caption);
    grid_->addWidget(f->box, row, 0);
    // A date filter spreads its two fields and the "do" label across columns one and two; other
    // kinds put the edit in column one and a pick button in column two only when a column is
    // given.
    if (kind == CodeFilter::Kind::Dates) {
        f->from = dateField(caption + QStringLiteral(" od"), this);
        f->to = dateField(caption + QStringLiteral(" do"), this);
        auto *line = new QHBoxLayout;
        line->addWidget(f->from);
        line->addWidget(new QLabel(QStringLiteral("do"), this));
        line->addWidget(f->to);
        grid_->addLayout(line, row, 1, 1, 2);
    } else {
        f->edit = new QLineEdit(this);
        f->edit->setObjectName(caption + QStringLiteral(" wartość"));
        grid_->addWidget(f->edit, row, 1);
        if (!column.isEmpty()) {
            auto *pick = pickButton(caption, this);
            grid_->addWidget(pick, row, 2);
            // The lambda keeps the raw pointer f; this holds because filters_ keeps every
            // CodeFilter alive as long as this box, which also owns the button.
            connect(pick, &QToolButton::clicked, this, [this, f] {
                QVariant v;
                try {
                    // An empty picker does nothing. A successful pick also checks the box, so the
                    // picked value counts without a second click.
                    if (pick_ && pick_(f->column, &v)) {
                        f->edit->setText(v.toString());
                        f->box->setChecked(true);
                    }
                } catch (const std::exception &e) {
                    // Errors from the picker are handed to prompt::swallowed, so no exception
                    // leaves the click handler.
                    prompt::swallowed("pick", e);
                }
            });
        }
    }
    // Storing through unique_ptr keeps f at a fixed address while the vector grows, which both the
    // returned pointer and the pick lambda rely on.
    filters_.push_back(std::move(owned));
    return f;
}

void FilterRows::addCodes(std::initializer_list<std::pair<const char *, const char *>> codes)
{
    // Captions are read as UTF-8 for Polish letters; column names are read as Latin-1.
    for (const auto &[caption, column] : codes)
        add(QString::fromUtf8(caption), QString::fromLatin1(column), CodeFilter::Kind::Number);
}

// Returns the first filter whose caption matches exactly, so with duplicate captions the earlier
// row wins; gives nullptr when none matches.
CodeFilter *FilterRows::find(const QString &caption) const
{
    for (const auto &f : filters_)
        if (f->caption == caption)
            return f.get();
    return nullptr;
}

// ---------------------------------------------------------------- the period

PeriodRows::PeriodRows(const QString &fromCaption, const QString &toCaption, std::function<store::Database &()> book,
                       QWidget *parent)
    : QGroupBox(QStringLiteral("Za okres"), parent), book_(std::move(book))
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(fromCaption, this), 0, 0);
    from_ = dateField(fromCaption, this);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(toCaption, this), 1, 0);
    to_ = dateField(toCaption, this);
    grid->addWidget(to_, 1, 1);
    auto *all = new QPushButton(QStringLiteral("Wszystkie daty dow."), this);
    all->setObjectName(all->text());
    // Not auto-default, so the button does not become the default button when it gets focus.
    all->setAutoDefault(false);
    grid->addWidget(all, 2, 0, 1, 2);
    connect(all, &QPushButton::clicked, this, &PeriodRows::allDates);
}

// book_ is called at click time, so the database current at that moment is used. When
// documentDateSpan gives nothing, both dates stay as typed. Any exception is shown as an error
// instead of leaving the slot.
void PeriodRows::allDates()
{
    try {
        if (const auto span = documentDateSpan(book_())) {
            from_->setDate(span->first);
            to_->setDate(span->second);
        }
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// Unlike the FilterRows pick buttons, exceptions from pick are not caught here. picked runs only
// after a pick that returned true. The connection uses parent as its context.
QLineEdit *pickedCode(const QString &caption, const QString &column, const CodePicker &pick, QWidget *parent,
                      QBoxLayout *layout, std::function<void()> picked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(caption);
    layout->addWidget(edit);
    auto *button = pickButton(caption, parent);
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, parent, [edit, column, pick, picked] {
        QVariant v;
        if (pick && pick(column, &v)) {
            edit->setText(v.toString());
            if (picked)
                picked();
        }
    });
    return edit;
}

} // namespace bookkeeping
