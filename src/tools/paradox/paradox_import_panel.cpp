/*
 * A widget with a button, a progress bar and a result label that imports Paradox tables from a
 * folder the user picks. chooseFolder shows a directory dialog and passes the chosen path to
 * importFrom. importFrom opens its own database connection, asks before replacing tables that
 * already hold records, runs importParadox with the bar fed by its progress, and sends the report
 * lines to the log callback. The button is disabled while an import runs and enabled again on
 * every way out, and a store::Error from any step becomes an error message.
 */
#include "tools/paradox/paradox_import_panel.h"

#include "tools/paradox/paradox_import.h"

#include "platform/store/database.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tools {

ParadoxImportPanel::ParadoxImportPanel(const QString &directory, std::function<void(const QStringList &)> log,
                                       QWidget *parent)
    : QWidget(parent), directory_(directory), log_(std::move(log))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    button_ = new QPushButton(QStringLiteral("Import z plików Paradoxu..."), this);
    button_->setObjectName(QStringLiteral("paradoxImport"));
    connect(button_, &QPushButton::clicked, this, &ParadoxImportPanel::chooseFolder);
    row->addWidget(button_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("paradoxProgress"));
    // A range of 0 to 1 at value 0 shows an empty bar before the first import; a range with equal
    // ends would show Qt's busy indicator instead.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%p%"));
    row->addWidget(progress_, 1);
    layout->addLayout(row);
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    layout->addWidget(result_);
}

QString ParadoxImportPanel::resultText() const { return result_->text(); }

void ParadoxImportPanel::chooseFolder()
{
    QFileDialog dialog(this, QStringLiteral("Katalog z tabelami Paradoxu"));
    dialog.setObjectName(QStringLiteral("paradoxFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The widget dialog: the same on every desktop, and one the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Wybierz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Katalog:"));
    dialog.setDirectory(QDir::homePath());
    // A cancelled dialog, or one that yields no path, returns with nothing changed; only the first
    // selected path is used.
    if (widgets::execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    importFrom(dialog.selectedFiles().constFirst());
}

bool ParadoxImportPanel::importFrom(const QString &folder, bool replace)
{
    // One counter for the whole process, so each import opens its connection under a new name,
    // e.g. "ParadoxImport-0" and then "ParadoxImport-1".
    static QAtomicInt seq;
    button_->setEnabled(false);
    result_->setText(QStringLiteral("Trwa import z katalogu %1...").arg(QDir::toNativeSeparators(folder)));
    bool done = false;
    try {
        store::Database db(QStringLiteral("ParadoxImport-%1").arg(seq.fetchAndAddRelaxed(1)), directory_);
        const QStringList busy = paradoxTablesHoldingRecords(db, folder);
        // A `replace` of true skips the question. Otherwise busy tables lead to a Yes/No question,
        // and "No" returns before the cursor changes or anything is written.
        if (!busy.isEmpty() && !replace) {
            replace = widgets::ask(paradoxReplaceQuestion(busy), widgets::Buttons::YesNo) == widgets::Answer::Yes;
            if (!replace) {
                result_->setText(QStringLiteral("Import nie został wykonany."));
                button_->setEnabled(true);
                return false;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ParadoxImportReport report = importParadox(db, folder, replace, [this](qint64 n, qint64 total) {
            // When the files hold no records the total is 0; qMax keeps the maximum at 1 so the
            // bar does not turn into a busy indicator.
            progress_->setRange(0, int(qMax<qint64>(total, 1)));
            progress_->setValue(int(n));
            // Repaint the bar; clicks wait until the import is over.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        QApplication::restoreOverrideCursor();
        // Leaves the bar full after a successful import, whatever count was reported last.
        progress_->setValue(progress_->maximum());
        if (log_)
            log_(QStringList{QStringLiteral("Import z katalogu %1:").arg(QDir::toNativeSeparators(folder))}
                 + report.lines());
        // An empty report means the folder held no table of the suite.
        result_->setText(report.tables.isEmpty()
                             ? QStringLiteral("W katalogu %1 nie ma tabel programów.").arg(QDir::toNativeSeparators(folder))
                             : QStringLiteral("Import z plików Paradoxu zakończony."));
        done = true;
    } catch (const store::Error &e) {
        // The error can come before setOverrideCursor, from opening the database or from
        // paradoxTablesHoldingRecords, so the cursor is restored only when one is set.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        progress_->setValue(0);
        result_->setText(QStringLiteral("Import nie został wykonany; baza danych pozostała bez zmian."));
        widgets::showError(QStringLiteral("Nie udało się zaimportować danych: %1").arg(e.message()));
    }
    button_->setEnabled(true);
    return done;
}

} // namespace tools
