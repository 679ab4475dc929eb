#pragma once

#include <QWidget>

class QProgressBar;

namespace widgets {

// Borderless start-up window: a message, a progress bar and the title panel.
class Splash : public QWidget {
    Q_OBJECT
public:
    Splash(const QString &message, const QString &title, QWidget *parent = nullptr);
    void setProgress(int value); // 0..100, repaints at once
    int progress() const;

private:
    QProgressBar *bar_;
};

} // namespace widgets
