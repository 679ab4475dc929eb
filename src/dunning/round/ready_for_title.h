#pragma once

#include "dunning/round/dunning_round.h"

#include <QDialog>

#include <functional>

class QTreeWidget;

namespace store {
class Database;
}

namespace dunning {

// "Gotowe do tytułu": reminders delivered a week ago or more whose entries
// still wait unsettled and in no title. The clerk goes from a row to the
// reminder register, where the title is made from its positions.
class TFGupom : public QDialog {
    Q_OBJECT
public:
    TFGupom(store::Database &db, QWidget *parent = nullptr);

    // Opens the reminder register on the reminder (set by the program).
    std::function<void(qint64 idUpn)> openReminder;

    void reload();
    void goToReminder(); // "Przejdź do upomnienia"
    QTreeWidget *list() const { return list_; }

    // Days after delivery before a title may follow.
    static constexpr int kDaysAfterDelivery = 7;

protected:
    void showEvent(QShowEvent *e) override;

private:
    store::Database &db_;
    QTreeWidget *list_;
};

} // namespace dunning
