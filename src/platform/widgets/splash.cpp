/*
 * A frameless start-up window stacked as a message, a 0..100 progress bar and a large title panel.
 * The application's window icon sits beside the panel when one is set. The window centres itself
 * on the primary screen once built, and setProgress lets start-up code show progress while it
 * keeps the event loop busy.
 */
#include "splash.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace widgets {

Splash::Splash(const QString &message, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splash"));
    auto *col = new QVBoxLayout(this);
    auto *top = new QLabel(message, this);
    top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    top->setAlignment(Qt::AlignCenter);
    top->setMinimumHeight(32);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    auto *panel = new QLabel(title, this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    QFont f = panel->font();
    f.setPointSize(28);
    f.setBold(true);
    f.setItalic(true);
    panel->setFont(f);
    panel->setMinimumHeight(120);
    panel->setStyleSheet(QStringLiteral("color: #1f3d7a; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                        "stop:0 #eef3fb, stop:1 #c9d8f0);"));
    col->addWidget(top);
    col->addWidget(bar_);
    // The program's picture beside its title, when it has one.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        auto *row = new QHBoxLayout;
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("picture"));
        picture->setPixmap(icon.pixmap(96, 96));
        row->addWidget(picture);
        row->addWidget(panel, 1);
        col->addLayout(row);
    } else {
        col->addWidget(panel);
    }
    resize(420, 220);
    // The window is resized first so that rect() is the final size the centring subtracts.
    if (QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Splash::setProgress(int value)
{
    bar_->setValue(value);
    // repaint() draws at once rather than queueing an update, so the bar moves even while the
    // caller blocks the event loop.
    repaint();
}

int Splash::progress() const { return bar_->value(); }

} // namespace widgets
