#include "accessibility.h"

#include "datefield.h"
#include "screen_fit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace widgets {

QString plainCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < caption.size() && caption[i] != QLatin1Char('&'))
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

QChar acceleratorOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

namespace {

bool belongsTo(const QWidget *w, const QWidget *window) { return w->window() == window; }

// Parts of a compound widget (the edit of a combo box or a spin box, a cell
// editor, the inside of a calendar) are not inputs of their own.
bool isPart(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return true;
    }
    return false;
}

bool isInput(const QWidget *w)
{
    if (!w || isPart(w))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const DateField *>(w);
}

bool takesTab(const QWidget *w)
{
    const QWidget *f = w;
    while (f->focusProxy())
        f = f->focusProxy();
    return (f->focusPolicy() & Qt::TabFocus) != 0;
}

// ------------------------------------------------------------ layout places

struct Place {
    QLayout *layout = nullptr;
    int index = -1;
};

Place placeIn(QLayout *root, const QWidget *widget, const QLayout *sub)
{
    if (!root)
        return {};
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem *item = root->itemAt(i);
        if ((widget && item->widget() == widget) || (sub && item->layout() == sub))
            return {root, i};
        if (QLayout *l = item->layout()) {
            const Place p = placeIn(l, widget, sub);
            if (p.layout)
                return p;
        }
    }
    return {};
}

Place placeOf(const QWidget *w)
{
    QWidget *parent = w->parentWidget();
    return parent ? placeIn(parent->layout(), w, nullptr) : Place{};
}

QWidget *firstInput(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget())
        return isInput(w) ? w : nullptr;
    if (QLayout *l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = firstInput(l->itemAt(i)))
                return w;
    }
    return nullptr;
}

bool vertical(const QBoxLayout *box)
{
    return box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
}

// The input a label stands for: right of it in its row, or under it.
QWidget *inputAfter(const Place &p)
{
    if (auto *form = qobject_cast<QFormLayout *>(p.layout)) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getItemPosition(p.index, &row, &role);
        return role == QFormLayout::LabelRole ? firstInput(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(p.layout)) {
        int r, c, rs, cs;
        grid->getItemPosition(p.index, &r, &c, &rs, &cs);
        if (QLayoutItem *right = grid->itemAtPosition(r, c + cs))
            return firstInput(right);
        return firstInput(grid->itemAtPosition(r + rs, c));
    }
    if (auto *box = qobject_cast<QBoxLayout *>(p.layout)) {
        for (int i = p.index + 1; i < box->count(); ++i) {
            QLayoutItem *next = box->itemAt(i);
            if (next->spacerItem())
                continue;
            // A heading over a block of rows is no input's caption.
            return next->widget() ? firstInput(next) : nullptr;
        }
    }
    return nullptr;
}

QLabel *labelOf(QLayoutItem *item)
{
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

// The label that captions what sits at `p`: left of it in its row (past
// other inputs of the row), or right above it.
QLabel *labelBefore(const Place &p)
{
    if (auto *form = qobject_cast<QFormLayout *>(p.layout)) {
        QLayoutItem *item = form->itemAt(p.index);
        QWidget *label = item->widget() ? form->labelForField(item->widget()) : form->labelForField(item->layout());
        return qobject_cast<QLabel *>(label);
    }
    if (auto *grid = qobject_cast<QGridLayout *>(p.layout)) {
        int r, c, rs, cs;
        grid->getItemPosition(p.index, &r, &c, &rs, &cs);
        for (int col = c - 1; col >= 0; --col)
            if (QLabel *l = labelOf(grid->itemAtPosition(r, col)))
                return l;
        return r > 0 ? labelOf(grid->itemAtPosition(r - 1, c)) : nullptr;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(p.layout)) {
        for (int i = p.index - 1; i >= 0; --i) {
            QLayoutItem *prev = box->itemAt(i);
            if (prev->spacerItem())
                continue;
            if (QLabel *l = labelOf(prev))
                return l;
            if (vertical(box))
                return nullptr;
        }
    }
    return nullptr;
}

// The parent layout's place of a sub-layout.
Place placeOfLayout(QLayout *sub)
{
    QWidget *owner = sub->parentWidget();
    return owner ? placeIn(owner->layout(), nullptr, sub) : Place{};
}

QString captionText(const QString &labelText)
{
    QString s = plainCaption(labelText).simplified();
    while (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.trimmed();
}

bool plainLabel(const QLabel *l)
{
    return l->textFormat() == Qt::PlainText
        || (l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()));
}

bool hasLetter(const QString &s)
{
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// ------------------------------------------------------------ buddies and names

void giveBuddies(QWidget *window)
{
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    QSet<QWidget *> captioned;
    for (QLabel *label : labels)
        if (label->buddy())
            captioned.insert(label->buddy());
    for (QLabel *label : labels) {
        if (!belongsTo(label, window) || label->buddy() || !plainLabel(label) || !hasLetter(label->text()))
            continue;
        // A note or a summary over a grid tells, it does not caption.
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')))
            continue;
        const Place p = placeOf(label);
        if (!p.layout)
            continue;
        QWidget *input = inputAfter(p);
        if (input && takesTab(input) && !captioned.contains(input)) {
            label->setBuddy(input);
            captioned.insert(input);
        }
    }
}

QString derivedName(QWidget *w, const QList<QLabel *> &labels, int depth = 0)
{
    if (depth > 3)
        return {};
    for (QLabel *l : labels)
        if (l->buddy() == w && hasLetter(l->text()))
            return captionText(l->text());
    // The edit of a date box is named after the box.
    QWidget *parent = w->parentWidget();
    if (parent && !w->isWindow() && parent->focusProxy() == w) {
        if (!parent->accessibleName().isEmpty())
            return parent->accessibleName();
        return derivedName(parent, labels, depth + 1);
    }
    // The label of its row, found through the layouts it sits in.
    Place p = placeOf(w);
    // A line of a form without a label of its own continues the row above
    // ("Nazwa" and its second line): read as that row, continued.
    if (auto *form = qobject_cast<QFormLayout *>(p.layout)) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getItemPosition(p.index, &row, &role);
        if (role == QFormLayout::FieldRole && row > 0 && !form->itemAt(row, QFormLayout::LabelRole)) {
            if (QLabel *above = labelOf(form->itemAt(row - 1, QFormLayout::LabelRole)); above && hasLetter(above->text()))
                return captionText(above->text()) + QStringLiteral(" (cd.)");
        }
    }
    while (p.layout) {
        if (QLabel *l = labelBefore(p); l && hasLetter(l->text()))
            return captionText(l->text());
        p = placeOfLayout(p.layout);
    }
    for (QWidget *a = parent; a && !a->isWindow(); a = a->parentWidget()) {
        if (auto *g = qobject_cast<QGroupBox *>(a); g && hasLetter(g->title()))
            return captionText(g->title());
    }
    if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->placeholderText().isEmpty())
        return e->placeholderText();
    if (!w->toolTip().isEmpty())
        return w->toolTip();
    // A grid without a caption is what its window is about.
    if (qobject_cast<QAbstractItemView *>(w))
        return plainCaption(w->window()->windowTitle()).trimmed();
    return {};
}

void nameInputs(QWidget *window)
{
    QList<QLabel *> labels;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (belongsTo(l, window) && l->buddy())
            labels << l;
    // Names already given, so that two inputs never read alike: a second
    // "do" or "Nazwa" of a row reads "do (2)".
    QHash<QString, int> taken;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (belongsTo(w, window) && !w->accessibleName().isEmpty())
            ++taken[w->accessibleName()];
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!belongsTo(w, window) || !w->accessibleName().isEmpty())
            continue;
        const bool proxied = w->parentWidget() && w->parentWidget()->focusProxy() == w && isInput(w->parentWidget());
        // A check box without a caption says what it is in its tip, if anywhere.
        auto *box = qobject_cast<QAbstractButton *>(w);
        const bool bare = box && box->isCheckable() && !hasLetter(box->text()) && !isPart(w);
        if (!isInput(w) && !proxied && !bare)
            continue;
        const QString name = bare && !w->toolTip().isEmpty() ? w->toolTip() : derivedName(w, labels);
        if (name.isEmpty())
            continue;
        // The edit inside a date box reads as the box itself: no second name.
        if (proxied) {
            w->setAccessibleName(name);
            continue;
        }
        const int before = taken.value(name);
        ++taken[name];
        w->setAccessibleName(before > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(before + 1) : name);
    }
}

// ------------------------------------------------------------ accelerators

// One caption that can carry an accelerator. Push and tool buttons and menu
// items come first; check boxes, radio buttons, tabs and the buttons of a
// tool bar take what is left, the labels of inputs after them.
enum Rank { Command, Choice, Label };

struct Caption {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
    Rank rank = Command;
};

bool asciiLetterOrDigit(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

QString escaped(const QString &s)
{
    QString out = s;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Where a caption may take its accelerator, best first: the first letter of a
// word, any other letter, a digit. Polish letters are left out: Alt with them
// is no key on most keyboards.
QList<qsizetype> candidates(const QString &plain)
{
    QList<qsizetype> starts, letters, digits;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        if (!asciiLetterOrDigit(c))
            continue;
        if (c.isDigit())
            digits << i;
        else if (i == 0 || !plain[i - 1].isLetterOrNumber())
            starts << i;
        else
            letters << i;
    }
    return starts + letters + digits;
}

// Letters for the captions without one, so that as many as possible get one
// (a caption may move an earlier one of its rank or below to another of its
// letters), each caption trying its letters best first, in the given order:
// the same window gets the same letters every time.
class Assignment {
public:
    explicit Assignment(const QList<Caption> &captions) : captions_(captions)
    {
        for (const Caption &c : captions) {
            const QString text = c.get();
            if (const QChar k = acceleratorOf(text); !k.isNull())
                fixed_.insert(k);
            plain_ << plainCaption(text);
            open_ << (acceleratorOf(text).isNull() && hasLetter(plain_.last()));
            choice_ << -1;
        }
    }

    void run()
    {
        for (Rank rank : {Command, Choice, Label}) {
            for (int i = 0; i < captions_.size(); ++i) {
                if (!open_[i] || captions_[i].rank != rank)
                    continue;
                visited_.clear();
                place(i);
            }
        }
        for (int i = 0; i < captions_.size(); ++i) {
            if (choice_[i] < 0)
                continue;
            const QString &p = plain_[i];
            captions_[i].set(escaped(p.left(choice_[i])) + QLatin1Char('&') + escaped(p.mid(choice_[i])));
        }
    }

private:
    // A free letter of the caption, best first; only when none is free, one
    // whose caption can move to another letter of its own.
    bool place(int i)
    {
        const QList<qsizetype> where = candidates(plain_[i]);
        for (qsizetype pos : where) {
            const QChar key = plain_[i][pos].toLower();
            if (!fixed_.contains(key) && !owner_.contains(key) && !visited_.contains(key)) {
                take(i, key, pos);
                return true;
            }
        }
        for (qsizetype pos : where) {
            const QChar key = plain_[i][pos].toLower();
            if (fixed_.contains(key) || visited_.contains(key))
                continue;
            visited_.insert(key);
            const int j = owner_.value(key);
            if (captions_[j].rank < captions_[i].rank)
                continue;
            const qsizetype before = choice_[j];
            owner_.remove(key);
            if (place(j)) {
                take(i, key, pos);
                return true;
            }
            owner_[key] = j;
            choice_[j] = before;
        }
        return false;
    }

    void take(int i, QChar key, qsizetype pos)
    {
        owner_[key] = i;
        choice_[i] = pos;
    }

    const QList<Caption> &captions_;
    QStringList plain_;
    QList<bool> open_;
    QList<qsizetype> choice_;
    QSet<QChar> fixed_, visited_;
    QHash<QChar, int> owner_;
};

void assign(const QList<Caption> &captions)
{
    Assignment(captions).run();
}

Caption actionCaption(QAction *a)
{
    return {[a] { return a->text(); }, [a](const QString &t) { a->setText(t); }};
}

void giveMenuAccelerators(QMenu *menu, int depth = 0)
{
    if (!menu || depth > 5)
        return;
    QList<Caption> captions;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        captions << actionCaption(a);
        giveMenuAccelerators(a->menu(), depth + 1);
    }
    assign(captions);
}

bool ownCaption(const QAbstractButton *b)
{
    for (const QObject *p = b->parent(); p; p = p->parent()) {
        if (qobject_cast<const QMenuBar *>(p) || qobject_cast<const QTabBar *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return false;
        if (p->isWidgetType() && static_cast<const QWidget *>(p)->isWindow())
            break;
    }
    if (auto *t = qobject_cast<const QToolButton *>(b); t && t->defaultAction())
        return false; // its caption follows its action
    return hasLetter(b->text());
}

void giveAccelerators(QWidget *window)
{
    QList<Caption> captions;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (!belongsTo(bar, window))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            captions << actionCaption(a);
            giveMenuAccelerators(a->menu());
        }
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!belongsTo(b, window) || !ownCaption(b))
            continue;
        // A tool bar repeats commands of the menus: its buttons take what is left.
        const bool command = qobject_cast<QPushButton *>(b)
                             || (qobject_cast<QToolButton *>(b) && !qobject_cast<QToolBar *>(b->parentWidget()));
        const Rank rank = command ? Command : Choice;
        captions << Caption{[b] { return b->text(); }, [b](const QString &t) { b->setText(t); }, rank};
        if (auto *p = qobject_cast<QPushButton *>(b))
            giveMenuAccelerators(p->menu());
        else if (auto *t = qobject_cast<QToolButton *>(b))
            giveMenuAccelerators(t->menu());
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (belongsTo(g, window) && g->isCheckable() && hasLetter(g->title()))
            captions << Caption{[g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); }, Choice};
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (!belongsTo(tabs, window))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            QPointer<QTabBar> bar(tabs);
            captions << Caption{[bar, i] { return bar->tabText(i); }, [bar, i](const QString &t) { bar->setTabText(i, t); },
                                Choice};
        }
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (belongsTo(l, window) && l->buddy() && plainLabel(l) && hasLetter(l->text()))
            captions << Caption{[l] { return l->text(); }, [l](const QString &t) { l->setText(t); }, Label};
    }
    assign(captions);
}

// ------------------------------------------------------------ tab order

void inLayoutOrder(QLayout *layout, QList<QWidget *> &out, int depth);

void inWidgetOrder(QWidget *w, QList<QWidget *> &out, int depth)
{
    if (depth > 30 || w->isWindow())
        return;
    if (isInput(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QTabBar *>(w)) {
        if (takesTab(w))
            out << w;
        return;
    }
    if (auto *g = qobject_cast<QGroupBox *>(w); g && g->isCheckable() && takesTab(g))
        out << g;
    if (w->layout()) {
        inLayoutOrder(w->layout(), out, depth + 1);
        return;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        inWidgetOrder(tabs->tabBar(), out, depth + 1);
        for (int i = 0; i < tabs->count(); ++i)
            inWidgetOrder(tabs->widget(i), out, depth + 1);
        return;
    }
    if (auto *area = qobject_cast<QScrollArea *>(w)) {
        if (area->widget())
            inWidgetOrder(area->widget(), out, depth + 1);
        return;
    }
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child))
            inWidgetOrder(cw, out, depth + 1);
}

void inItemOrder(QLayoutItem *item, QList<QWidget *> &out, int depth)
{
    if (!item)
        return;
    if (QWidget *w = item->widget())
        inWidgetOrder(w, out, depth);
    else if (QLayout *l = item->layout())
        inLayoutOrder(l, out, depth + 1);
}

void inLayoutOrder(QLayout *layout, QList<QWidget *> &out, int depth)
{
    if (depth > 30)
        return;
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        // Row by row, left to right; an item spanning rows counts where it starts.
        QList<std::tuple<int, int, int>> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            cells << std::tuple(r, c, i);
        }
        std::sort(cells.begin(), cells.end());
        for (const auto &[r, c, i] : cells)
            inItemOrder(grid->itemAt(i), out, depth);
        return;
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int r = 0; r < form->rowCount(); ++r) {
            inItemOrder(form->itemAt(r, QFormLayout::LabelRole), out, depth);
            inItemOrder(form->itemAt(r, QFormLayout::SpanningRole), out, depth);
            inItemOrder(form->itemAt(r, QFormLayout::FieldRole), out, depth);
        }
        return;
    }
    auto *box = qobject_cast<QBoxLayout *>(layout);
    const bool backwards = box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop);
    for (int n = 0; n < layout->count(); ++n)
        inItemOrder(layout->itemAt(backwards ? layout->count() - 1 - n : n), out, depth);
}

void orderTabs(QWidget *window)
{
    // Tab leaves a grid for the next control; the arrows move between its cells.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (belongsTo(view, window) && !isPart(view))
            view->setTabKeyNavigation(false);

    QList<QWidget *> order;
    if (QLayout *l = window->layout())
        inLayoutOrder(l, order, 0);
    else
        inWidgetOrder(window, order, 0);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ------------------------------------------------------------ file lists

// The list of a file dialog shows the files of one folder: the items under
// the view's root, not the model's top level. Qt's own reading of a view
// counts the top level and reads under the root, so a screen reader meets
// cells that are not there ("QAccessibleTable::child: Invalid index") and
// misses the files. These read the files as the view shows them.
class FileItem : public QAccessibleInterface {
public:
    FileItem(QAbstractItemView *view, const QModelIndex &index) : view_(view), index_(index) {}
    bool isValid() const override { return view_ && index_.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && index_.isValid() ? index_.data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!view_ || !index_.isValid())
            return {};
        const QRect r = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (view_ && index_.isValid()) {
            s.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
            s.focused = view_->currentIndex() == QModelIndex(index_);
        }
        return s;
    }
    const QPersistentModelIndex &index() const { return index_; }

private:
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
};

class FileList : public QAccessibleWidget {
public:
    explicit FileList(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~FileList() override { forget(); }

    int childCount() const override
    {
        const QAbstractItemView *v = view();
        return v && v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int i) const override
    {
        QAbstractItemView *v = view();
        if (!v || !v->model() || i < 0 || i >= childCount())
            return nullptr;
        const QModelIndex index = v->model()->index(i, 0, v->rootIndex());
        if (const auto known = items_.constFind(i); known != items_.constEnd()) {
            auto *item = static_cast<FileItem *>(QAccessible::accessibleInterface(known.value()));
            if (item && item->index() == index)
                return item;
            QAccessible::deleteAccessibleInterface(known.value());
            items_.remove(i);
        }
        auto *item = new FileItem(v, index);
        items_.insert(i, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = items_.constBegin(); it != items_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAbstractItemView *v = view();
        if (!v)
            return nullptr;
        const QModelIndex at = v->indexAt(v->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() && at.parent() == v->rootIndex() ? child(at.row()) : nullptr;
    }

private:
    QAbstractItemView *view() const { return qobject_cast<QAbstractItemView *>(object()); }
    void forget()
    {
        for (QAccessible::Id id : std::as_const(items_))
            QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }
    mutable QHash<int, QAccessible::Id> items_;
};

QAccessibleInterface *fileLists(const QString &, QObject *object)
{
    // The list; the detail view's own reading copes with its folder.
    auto *view = qobject_cast<QListView *>(object);
    if (!view || !qobject_cast<QFileDialog *>(view->window()))
        return nullptr;
    return new FileList(view);
}

// ------------------------------------------------------------ every window

// A read-only field is read, not filled: Tab passes it by, a click still
// reaches it (to select and copy). Editable again, it takes Tab again.
bool readOnlyField(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return e->isReadOnly();
    return false;
}

void followReadOnly(QWidget *w)
{
    static const char *kSkipped = "ordaxTabSkipped";
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)
        && !qobject_cast<QAbstractSpinBox *>(w))
        return;
    const bool skip = readOnlyField(w);
    if (skip && (w->focusPolicy() & Qt::TabFocus)) {
        w->setProperty(kSkipped, int(w->focusPolicy()));
        w->setFocusPolicy(Qt::ClickFocus);
    } else if (!skip && w->property(kSkipped).isValid()) {
        w->setFocusPolicy(Qt::FocusPolicy(w->property(kSkipped).toInt()));
        w->setProperty(kSkipped, QVariant());
    }
}

// A column heading reads whole: a column narrower than its heading
// ("Data doręczenia" in 100 pixels) is widened to it. Stretched columns
// and those the clerk has widened keep their width.
void widenHeadings(QWidget *window)
{
    for (QHeaderView *h : window->findChildren<QHeaderView *>()) {
        if (!belongsTo(h, window) || h->orientation() != Qt::Horizontal || h->isHidden())
            continue;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionResizeMode(i) == QHeaderView::Stretch
                || (h->stretchLastSection() && h->visualIndex(i) == h->count() - 1))
                continue;
            const int wanted = h->sectionSizeHint(i);
            if (h->sectionSize(i) < wanted)
                h->resizeSection(i, wanted);
        }
    }
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (e->type() == QEvent::ReadOnlyChange) {
            followReadOnly(w);
        } else if (e->type() == QEvent::Show && w->isWindow() && w->windowType() != Qt::ToolTip) {
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                giveMenuAccelerators(menu);
            } else {
                makeAccessible(w);
                widenHeadings(w);
                // Nothing opens larger than the screen's free area.
                if (QScreen *s = w->screen()) {
                    const QSize free = s->availableGeometry().size();
                    if (w->width() > free.width() || w->height() > free.height())
                        fitToScreen(w, w->size());
                }
            }
        } else if (e->type() == QEvent::Polish && !w->isWindow()) {
            // A widget added to a window already shown.
            QWidget *window = w->window();
            if (window && window->isVisible() && !qobject_cast<QMenu *>(window) && !pending_.contains(window)) {
                pending_.insert(window);
                QTimer::singleShot(0, this, [this, window, p = QPointer<QWidget>(window)] {
                    pending_.remove(window);
                    if (p && p->isVisible())
                        makeAccessible(p);
                });
            }
        }
        return false;
    }

private:
    QSet<QWidget *> pending_;
};

} // namespace

void makeAccessible(QWidget *window)
{
    if (!window)
        return;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (belongsTo(w, window))
            followReadOnly(w);
    giveBuddies(window);
    nameInputs(window);
    giveAccelerators(window);
    orderTabs(window);
}

void makeWindowsAccessible()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new Watcher(qApp));
    QAccessible::installFactory(fileLists);
}

} // namespace widgets
