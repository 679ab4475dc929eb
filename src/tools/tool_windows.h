#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tools {

class ParadoxImportPanel;

// Runs the upgrade of the data directory when first shown and lists what it
// did. Where there is no database yet, it asks before creating one.
class UpgradeWindow : public QDialog {
    Q_OBJECT
public:
    UpgradeWindow(const QString &directory, bool demo, QWidget *parent = nullptr);

    bool succeeded() const { return succeeded_; }
    QString resultText() const;
    QString logText() const;
    // Imports the Paradox tables of `folder` once the database is up to date.
    void importAfterUpgrade(const QString &folder, bool replace);
    ParadoxImportPanel *paradoxPanel() const { return paradox_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runUpgrade();

    QString directory_;
    bool demo_;
    bool started_ = false;
    bool succeeded_ = false;
    QPlainTextEdit *log_;
    QLabel *result_;
    QPushButton *close_;
    ParadoxImportPanel *paradox_;
    QString importFolder_;
    bool importReplace_ = false;
};

// Makes a backup of the data directory when first shown and closes itself a
// few seconds after a success; an error stays on screen until closed.
class SejfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit SejfoWindow(const QString &directory, QWidget *parent = nullptr);

    bool succeeded() const { return succeeded_; }
    QString resultText() const;

    static constexpr int kCloseAfterMs = 3000;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runBackup();

    QString directory_;
    bool started_ = false;
    bool succeeded_ = false;
    QLabel *result_;
};

} // namespace tools
