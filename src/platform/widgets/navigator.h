#pragma once

#include "platform/store/table.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace widgets {

class DBGrid;

// The ten buttons that move through and edit a view.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, Count };
    explicit DBNavigator(QWidget *parent = nullptr);
    void setTable(store::Table *table);
    // Deletion asks through the grid when one is given.
    void setGrid(DBGrid *grid) { grid_ = grid; }
    void setVisibleButtons(const QList<Button> &buttons);
    // Asked before the delete button asks for confirmation; false (after
    // telling the user why) keeps the record.
    void setDeleteCheck(std::function<bool()> check) { deleteCheck_ = std::move(check); }
    QToolButton *button(Button b) const { return buttons_[b]; }
    void click(Button b);

private:
    void updateButtons();
    QPointer<store::Table> table_;
    QPointer<DBGrid> grid_;
    QToolButton *buttons_[Count] = {};
    std::function<bool()> deleteCheck_;
};

} // namespace widgets
