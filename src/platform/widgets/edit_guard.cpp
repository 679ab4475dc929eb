/*
 * Tracks whether a form holds unsaved work. The constructor listens to each given table's
 * fieldChanged signal and sets a flag while the form is visible. reset clears that flag and the
 * modified marks of the form's line and plain-text edits, and changed checks the flag and then
 * those marks; mayDiscard asks the clerk only when changed reports true.
 */
#include "platform/widgets/edit_guard.h"

#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace widgets {

EditGuard::EditGuard(QWidget *form, std::initializer_list<store::Table *> tables) : QObject(form), form_(form)
{
    for (store::Table *t : tables) {
        tables_.emplace_back(t);
        // Writes made while the form is hidden, such as filling it before it is shown, are not
        // counted as the clerk's changes.
        connect(t, &store::Table::fieldChanged, this, [this] {
            if (form_->isVisible())
                written_ = true;
        });
    }
}

void EditGuard::reset()
{
    written_ = false;
    for (QLineEdit *e : form_->findChildren<QLineEdit *>())
        e->setModified(false);
    for (QPlainTextEdit *e : form_->findChildren<QPlainTextEdit *>())
        e->document()->setModified(false);
}

bool EditGuard::changed() const
{
    if (written_)
        return true;
    // Typed but not yet converted or written (a half date, a memo being typed).
    for (QLineEdit *e : form_->findChildren<QLineEdit *>())
        if (e->isModified() && !e->isReadOnly())
            return true;
    for (QPlainTextEdit *e : form_->findChildren<QPlainTextEdit *>())
        if (e->document()->isModified() && !e->isReadOnly())
            return true;
    return false;
}

bool EditGuard::mayDiscard() const
{
    return !changed() || ask(QStringLiteral("Anulować zmiany ?")) == Answer::Yes;
}

} // namespace widgets
