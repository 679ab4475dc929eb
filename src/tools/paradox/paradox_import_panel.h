#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tools {

// The part of Upgrade's window that brings an office's Paradox tables over:
// a button that asks for the folder, and a progress bar while records are read.
class ParadoxImportPanel : public QWidget {
    Q_OBJECT
public:
    // `log` gets the lines of the import's report.
    ParadoxImportPanel(const QString &directory, std::function<void(const QStringList &)> log,
                       QWidget *parent = nullptr);

    // Asks for the folder through the dialog seam, then imports from it.
    void chooseFolder();
    // Imports from `folder`; tables that hold records are replaced only with
    // `replace` or when the user agrees. True when the import was done.
    bool importFrom(const QString &folder, bool replace = false);

    QPushButton *button() const { return button_; }
    QProgressBar *progressBar() const { return progress_; }
    QString resultText() const;

private:
    QString directory_;
    std::function<void(const QStringList &)> log_;
    QPushButton *button_;
    QProgressBar *progress_;
    QLabel *result_;
};

} // namespace tools
