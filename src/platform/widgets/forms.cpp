/*
 * Helpers that build the bound edits, buttons and navigators that forms are made of, find menu
 * items by caption, parse typed amounts, and turn a button group's ticks and clicks into one
 * callback per choice. Each builder creates its widget under the given parent, which then owns it
 * in Qt's usual way.
 */
#include "forms.h"
#include "accessibility.h"

#include "dbcontrols.h"
#include "dbgrid.h"
#include "navigator.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace widgets {

DBEdit *boundEdit(store::Table *table, const QString &field, QWidget *parent, int chars, bool readOnly)
{
    auto *e = new DBEdit(parent);
    e->setObjectName(field);
    e->bind(table, field);
    e->setReadOnly(readOnly);
    if (chars > 0)
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('n'))));
    return e;
}

DBEdit *amountEdit(store::Table *table, const QString &field, QWidget *parent, int chars)
{
    auto *e = boundEdit(table, field, parent, chars);
    e->setDisplayMask(QStringLiteral("###,###,##0.00"));
    e->setAlignment(Qt::AlignRight);
    return e;
}

DBDateEdit *boundDate(store::Table *table, const QString &field, QWidget *parent, bool readOnly)
{
    auto *d = new DBDateEdit(parent);
    d->setObjectName(field);
    d->bind(table, field);
    d->setReadOnly(readOnly);
    return d;
}

QPushButton *addButton(const QString &text, QWidget *parent, QBoxLayout *layout)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

std::pair<QPushButton *, QPushButton *> addOkCancel(QDialog *dialog, QBoxLayout *layout, bool withCancel)
{
    auto *box = new QDialogButtonBox(dialog);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // With withCancel false the second button is nullptr, so callers must check it before
    // connecting.
    QPushButton *cancel = withCancel ? box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole) : nullptr;
    layout->addWidget(box);
    return {ok, cancel};
}

QPushButton *addClosingOk(QDialog *dialog, QBoxLayout *layout)
{
    QPushButton *ok = addOkCancel(dialog, layout, false).first;
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}

DBNavigator *browseNavigator(store::Table *table, DBGrid *grid, QWidget *parent)
{
    auto *nav = new DBNavigator(parent);
    nav->setTable(table);
    nav->setGrid(grid);
    nav->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                            DBNavigator::Refresh});
    return nav;
}

QAction *menuAction(const QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *top : bar->actions()) {
        // A menu whose caption matches but that has no such item does not end the search: a later
        // menu with the same caption is still tried.
        if (plainCaption(top->text()) != menu)
            continue;
        // A top-level action without a submenu is returned whatever `item` is.
        if (!top->menu())
            return top;
        for (QAction *a : top->menu()->actions())
            if (plainCaption(a->text()) == item)
                return a;
    }
    return nullptr;
}

bool parseAmount(const QString &text, text::Currency *value, int decimals)
{
    QString s = text.trimmed();
    // Only a trailing "zł" is cut, so "12,5 zł" becomes "12,5 " with its inner space, which is
    // passed on as it stands.
    if (s.endsWith(QStringLiteral("zł")))
        s.chop(2);
    const std::optional<text::Currency> c = text::Currency::parse(s, decimals);
    // `value` may be null to only check the text; on failure it is left untouched.
    if (c && value)
        *value = *c;
    return c.has_value();
}

bool parseNumber(const QString &text, double *value)
{
    text::Currency c;
    // Uses the amount rules with four decimals, so "0,1234" is accepted and "0,12345" refused; the
    // result reaches the double through Currency.
    if (!parseAmount(text, &c, 4))
        return false;
    if (value)
        *value = c.toDouble();
    return true;
}

void onChosen(QButtonGroup *group, QObject *context, std::function<void(int)> chosen)
{
    // A click ticks the button (toggled) and then says so (clicked); a click on
    // the button already ticked only says so; a screen reader's action only
    // ticks. Each runs `chosen` once: the click that follows its own tick is
    // skipped.
    auto fn = std::make_shared<std::function<void(int)>>(std::move(chosen));
    // Shared by both lambdas: the id ticked in the current event-loop pass, or -1.
    auto ticked = std::make_shared<int>(-1);
    QObject::connect(group, &QButtonGroup::idToggled, context, [fn, ticked, context](int id, bool on) {
        if (!on)
            return;
        *ticked = id;
        // The mark is cleared on the next event-loop turn, so a tick with no click after it
        // (keyboard, screen reader) cannot swallow a later real click on the same button.
        QTimer::singleShot(0, context, [ticked] { *ticked = -1; });
        (*fn)(id);
    });
    QObject::connect(group, &QButtonGroup::idClicked, context, [fn, ticked](int id) {
        // Example: with 1 ticked, a click on 2 gives idToggled(1,false), which returns early, then
        // idToggled(2,true), which runs chosen(2) and marks 2; idClicked(2) sees the mark and
        // skips. A second click on 2 brings no toggle, the mark is -1, and chosen(2) runs.
        const bool justTicked = *ticked == id;
        *ticked = -1;
        if (!justTicked)
            (*fn)(id);
    });
}

} // namespace widgets
