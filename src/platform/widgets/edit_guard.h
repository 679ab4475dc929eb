#pragma once

#include <QObject>
#include <QPointer>

#include <initializer_list>
#include <vector>

class QWidget;

namespace store {
class Table;
}

namespace widgets {

// Whether the clerk changed anything in an editor since it was shown: a value
// written into one of its records, or text typed that is not written yet.
// Esc and "Anuluj" ask before throwing such work away.
class EditGuard : public QObject {
public:
    EditGuard(QWidget *form, std::initializer_list<store::Table *> tables);

    // What the form shows now is its starting point (call once it is filled).
    void reset();
    bool changed() const;
    // True when the form may be closed without saving: nothing was changed,
    // or the clerk answered "Tak" to "Anulować zmiany ?".
    bool mayDiscard() const;

private:
    QWidget *form_;
    std::vector<QPointer<store::Table>> tables_;
    bool written_ = false;
};

} // namespace widgets
