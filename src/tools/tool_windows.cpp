/*
 * Two dialogs start their work just once, right after they first appear. UpgradeWindow brings a
 * database directory up to date through upgradeDatabase and lists the report, then may pass a
 * queued folder to its Paradox import panel. SejfoWindow writes a backup through backupDatabase.
 * Each showEvent defers the work with a zero-delay timer so the window is painted first, and a
 * started_ flag stops a second showing from running the work again. Both hold a wait cursor while
 * they work and leave the outcome in a label that resultText() reads.
 */
#include "tools/tool_windows.h"

#include "tools/sejfo/backup.h"
#include "tools/paradox/paradox_import_panel.h"
#include "tools/upgrade/upgrade.h"

#include "platform/store/database.h"
#include "platform/store/durability.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tools {

UpgradeWindow::UpgradeWindow(const QString &directory, bool demo, QWidget *parent)
    : QDialog(parent), directory_(directory), demo_(demo)
{
    setWindowTitle(QStringLiteral("Upgrade - aktualizacja bazy danych"));
    auto *layout = new QVBoxLayout(this);
    auto *where = new QLabel(QStringLiteral("Katalog bazy danych: %1").arg(directory), this);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setMinimumSize(560, 260);
    layout->addWidget(log_);
    result_ = new QLabel(QStringLiteral("Trwa aktualizacja bazy danych..."), this);
    result_->setWordWrap(true);
    layout->addWidget(result_);
    // The panel writes its lines through this lambda into log_, below the upgrade report. It stays
    // disabled until runUpgrade has succeeded.
    paradox_ = new ParadoxImportPanel(
        directory, [this](const QStringList &lines) { log_->appendPlainText(lines.join(QLatin1Char('\n'))); }, this);
    paradox_->setEnabled(false);
    layout->addWidget(paradox_);
    auto *buttons = new QDialogButtonBox(this);
    close_ = buttons->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::AcceptRole);
    // Close stays disabled while the work runs. Every exit path of runUpgrade enables it and gives
    // it focus.
    close_->setEnabled(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString UpgradeWindow::resultText() const { return result_->text(); }
QString UpgradeWindow::logText() const { return log_->toPlainText(); }

// This only records the request; runUpgrade acts on it after a successful upgrade. It must
// therefore be called before the window is first shown, because the deferred run reads these
// fields once.
void UpgradeWindow::importAfterUpgrade(const QString &folder, bool replace)
{
    importFolder_ = folder;
    importReplace_ = replace;
}

void UpgradeWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // started_ stops a window that is hidden and shown again from running the upgrade a second
    // time.
    if (!started_) {
        started_ = true;
        // Let the window paint before the work starts.
        QTimer::singleShot(0, this, &UpgradeWindow::runUpgrade);
    }
}

// Each early return below leaves succeeded_ false and the import panel disabled. Only the path
// through upgradeDatabase can set succeeded_.
void UpgradeWindow::runUpgrade()
{
    // Refused before asking whether to make one there.
    if (const QString problem = store::networkFolderProblem(directory_); !problem.isEmpty()) {
        result_->setText(QStringLiteral("Nie udało się uaktualnić bazy danych: %1").arg(problem));
        // A long reason wraps over more lines than the window was laid out for.
        adjustSize();
        close_->setEnabled(true);
        close_->setFocus();
        return;
    }
    // A mistyped alias must not quietly get an empty database of its own.
    if (!store::ServerAddress::isServer(directory_) && !QFileInfo::exists(store::Alias::databaseFile(directory_))
        && widgets::ask(QStringLiteral("Baza danych nie istnieje: %1. Utworzyć nową?").arg(directory_),
                        widgets::Buttons::YesNo)
               != widgets::Answer::Yes) {
        result_->setText(QStringLiteral("Nie utworzono bazy danych."));
        close_->setEnabled(true);
        close_->setFocus();
        return;
    }
    // The cursor is restored below on both the success path and the store::Error path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const UpgradeReport report = upgradeDatabase(directory_, demo_);
        // The log holds the report lines first, followed by the warnings.
        log_->setPlainText((report.lines + report.warnings).join(QLatin1Char('\n')));
        result_->setText(upgradeDoneText());
        succeeded_ = true;
    } catch (const store::Error &e) {
        result_->setText(QStringLiteral("Nie udało się uaktualnić bazy danych: %1").arg(e.message()));
        adjustSize();
    }
    QApplication::restoreOverrideCursor();
    // The import panel opens only after a successful upgrade, while Close is usable either way.
    paradox_->setEnabled(succeeded_);
    close_->setEnabled(true);
    close_->setFocus();
    // With a queued folder, succeeded() ends up reporting the result of the import as well: a
    // failed import turns it back to false.
    if (succeeded_ && !importFolder_.isEmpty())
        succeeded_ = paradox_->importFrom(importFolder_, importReplace_);
}

SejfoWindow::SejfoWindow(const QString &directory, QWidget *parent)
    : QDialog(parent), directory_(directory)
{
    setWindowTitle(QStringLiteral("Sejfo - kopia bazy danych"));
    auto *layout = new QVBoxLayout(this);
    result_ = new QLabel(QStringLiteral("Trwa zapis kopii bazy danych..."), this);
    // One line: the window grows to show the whole file name.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    result_->setMinimumWidth(480);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(result_);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::AcceptRole);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString SejfoWindow::resultText() const { return result_->text(); }

void SejfoWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // This is deferred like the upgrade, so the waiting text is on screen before the backup
        // blocks the event loop.
        QTimer::singleShot(0, this, &SejfoWindow::runBackup);
    }
}

void SejfoWindow::runBackup()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QString file = backupDatabase(directory_, backupKeepSetting());
        result_->setText(QStringLiteral("Kopia bazy danych zapisana: %1").arg(file));
        succeeded_ = true;
        // Only a success schedules the automatic accept, kCloseAfterMs (3000 ms) later.
        QTimer::singleShot(kCloseAfterMs, this, &QDialog::accept);
    } catch (const store::Error &e) {
        // The error text alone replaces the waiting text, and succeeded_ stays false.
        result_->setText(e.message());
    }
    QApplication::restoreOverrideCursor();
}

} // namespace tools
