#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace widgets {

// A date typed as text, with a calendar drop-down, not tied to a record. It
// may be empty or hold text that is no date: whoever reads it decides what
// that means. Leaving the field puts a date into the locale's form.
class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    QDate date() const; // null when empty or not a date
    void setDate(const QDate &date);
    void setReadOnly(bool readOnly);
    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *calendarButton() const { return button_; }
    void showCalendar();

private:
    void normalise();
    QLineEdit *edit_;
    QToolButton *button_;
    QCalendarWidget *calendar_ = nullptr;
};

} // namespace widgets
