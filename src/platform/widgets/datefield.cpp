/*
 * A date input made of a line edit and a button that opens a calendar popup below it. The text is
 * parsed whenever the date is read. When editing finishes, a readable date is written back in the
 * standard format. The calendar is built on the first click and reused afterwards.
 */
#include "datefield.h"

#include "dbcontrols.h"

#include "platform/text/dates.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace widgets {

DateField::DateField(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = new QLineEdit(this);
    // Room for "30.09.2024" and a little more.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 8);
    row->addWidget(edit_);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("▼"));
    // The button takes no focus, so Tab and the focus proxy both land on the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button_);
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(edit_, &QLineEdit::editingFinished, this, &DateField::normalise);
}

QString DateField::text() const { return edit_->text(); }

void DateField::setText(const QString &text) { edit_->setText(text); }

QDate DateField::date() const { return parseDate(edit_->text()); }

void DateField::setDate(const QDate &date) { edit_->setText(text::formatDate(date)); }

void DateField::setReadOnly(bool readOnly)
{
    edit_->setReadOnly(readOnly);
    button_->setEnabled(!readOnly);
}

void DateField::normalise()
{
    // Text that does not parse is left as typed, so the user can correct it.
    const QDate d = date();
    if (d.isValid())
        setDate(d);
}

void DateField::showCalendar()
{
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        // Clicking a day or activating it (Enter or a double click) sets the date, closes the
        // popup and gives focus back to the edit.
        auto choose = [this](const QDate &d) {
            setDate(d);
            calendar_->hide();
            edit_->setFocus();
        };
        connect(calendar_, &QCalendarWidget::clicked, this, choose);
        connect(calendar_, &QCalendarWidget::activated, this, choose);
    }
    const QDate d = date();
    // An empty or unreadable text opens the calendar on today.
    calendar_->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    calendar_->adjustSize();
    // A popup is a top-level window, so the field's bottom-left corner is mapped to screen
    // coordinates.
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
}

} // namespace widgets
