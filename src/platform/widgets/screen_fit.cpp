/*
 * Lets a form's fields scroll while the window opens as big as the fields need, within the screen.
 * scrollingBody puts an inner widget into a scroll area and installs a FitOnShow filter on the
 * window. On every Show event the filter derives a wanted size from the inner widget's size hint
 * and hands it to fitToScreen. fitToScreen clamps that size to the screen's free area and
 * recentres the window if its frame would fall outside.
 */
#include "platform/widgets/screen_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace widgets {

namespace {

// What a window manager adds around a window: a title bar and thin borders.
constexpr int kTitleBar = 30;
constexpr int kBorder = 4;

// Sizes the window to its scrolled fields each time it is shown: the fields
// of a title differ from one title to the next.
class FitOnShow : public QObject {
public:
    FitOnShow(QWidget *window, QScrollArea *scroll) : QObject(window), window_(window), scroll_(scroll) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == window_ && e->type() == QEvent::Show && scroll_ && scroll_->widget()) {
            QWidget *inner = scroll_->widget();
            // Chrome is the space the window needs besides the scroll area. Example: an inner hint
            // of 500x900, no frame, a 16-pixel bar and chrome of 20x60 give a wanted size of
            // 536x960, or the window's own hint width if that is wider. On a free area of 1366x728
            // this becomes 536x694, and the bar appears.
            const QSize chrome = window_->sizeHint() - scroll_->sizeHint();
            const int frame = 2 * scroll_->frameWidth();
            const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const QSize wanted(std::max(window_->sizeHint().width(), inner->sizeHint().width() + frame + bar + chrome.width()),
                               inner->sizeHint().height() + frame + chrome.height());
            fitToScreen(window_, wanted);
        }
        // Returning false lets the show itself go on unchanged.
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QScrollArea> scroll_;
};

} // namespace

QVBoxLayout *scrollingBody(QWidget *window, QBoxLayout *into)
{
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("fields"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *inner = new QWidget(scroll);
    auto *body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inner);
    into->addWidget(scroll, 1);
    window->installEventFilter(new FitOnShow(window, scroll));
    return body;
}

void fitToScreen(QWidget *window, const QSize &wanted)
{
    QScreen *screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    const QSize room(free.width() - 2 * kBorder, free.height() - kTitleBar - kBorder);
    // The minimum size is honoured only up to room, so it never pushes the window past the screen.
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize().boundedTo(room));
    window->resize(size);
    QRect at(window->pos(), size);
    // The window stays where it is when its frame fits. Otherwise it is centred, with its top kept
    // at least a title bar below the top of the free area.
    if (!free.contains(at.adjusted(-kBorder, -kTitleBar, kBorder, kBorder))) {
        at.moveCenter(free.center());
        at.moveTop(std::max(at.top(), free.top() + kTitleBar));
        window->move(at.topLeft());
    }
}

} // namespace widgets
