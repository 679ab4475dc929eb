#pragma once

#include "platform/text/currency.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace widgets {
class DBDateEdit;
class DBGrid;
}

namespace dunning {

// "Tworzenie upomnienia": the chosen contractor's unsettled receivables, from
// which the selected ones become one reminder.
class TFCupom : public QDialog {
    Q_OBJECT
public:
    explicit TFCupom(QWidget *parent = nullptr);
    // "Utwórz upomnienie": true when a reminder was written.
    bool createReminder();
    void setCost(text::Currency cost);

    widgets::DBGrid *receivables() const { return receivables_; }
    widgets::DBDateEdit *dateEdit() const { return date_; }
    QLineEdit *costEdit() const { return cost_; }
    QLineEdit *descriptionEdit() const { return description_; }

    // Opens the reminder register on a reminder (set when the register exists).
    static std::function<void(qint64 idUpn)> openRegister;

protected:
    void showEvent(QShowEvent *e) override;

private:
    widgets::DBGrid *receivables_;
    widgets::DBDateEdit *date_;
    QLineEdit *cost_, *description_;
};

// Action 12: choose the contractor, then the creation window.
void createReminderFromEntries();


// The fixed text of "Nowe upomnienie - opis".
QString newReminderHelpText();

} // namespace dunning
