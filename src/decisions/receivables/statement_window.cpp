/*
 * Shows the payments of a bank statement file in a nine-column grid, each with the receivable it
 * was matched to and why, and settles them on "Rozlicz". openFile asks for a file and passes it to
 * load, which reads it through StatementSettlement and calls fill to rebuild the summary label and
 * the grid. settle runs the settlement at most once per loaded file, sets done_ and fills again so
 * each line shows its outcome. A failure while reading or settling is shown to the clerk, and the
 * grid keeps what it showed before.
 */
#include "decisions/receivables/statement_window.h"

#include "common/individual_account.h"
#include "common/windows/statement_file.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace decisions {

namespace {

// Turns a UTF-8 literal into a QString so that the Polish letters in these texts keep their form.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

TFWyciag::TFWyciag(store::Database &db, QWidget *parent) : QDialog(parent), settlement_(db)
{
    setObjectName(QStringLiteral("TFWyciag"));
    setWindowTitle(s("Wyciąg bankowy"));
    auto *col = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    col->addWidget(summary_);
    grid_ = new QTableWidget(0, 9, this);
    grid_->setObjectName(QStringLiteral("lines"));
    grid_->setHorizontalHeaderLabels({s("Wiersz pliku"), s("Data"), s("Kwota"), s("Zleceniodawca"), s("Tytuł"),
                                      s("Dopasowanie"), s("Należność"), s("Uzasadnienie"), s("Wynik")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    using K = sheet::Column::Kind;
    // Only the first three columns get a kind: file line, date and amount. fill stores a raw value
    // in exactly these three cells of each row.
    widgets::setSheetKinds(grid_, {K::Integer, K::Date, K::Money});
    col->addWidget(grid_);
    auto *buttons = new QHBoxLayout;
    // A file that does not tell its code page is read again in the one chosen.
    coding_ = common::codingChoice(this, buttons, [this] {
        // A reload happens only when a file is loaded and not yet settled; after settle the grid
        // shows outcomes, and reading the file again would drop them and open the way to a second
        // settlement.
        if (!fileName_.isEmpty() && !done_)
            load(fileName_);
    });
    widgets::addExportButton(grid_, s("Wyciąg bankowy"), this, buttons);
    buttons->addStretch();
    auto *settle = new QPushButton(QStringLiteral("Rozlicz"), this);
    settle->setObjectName(QStringLiteral("Rozlicz"));
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("Zamknij"));
    buttons->addWidget(settle);
    buttons->addWidget(close);
    col->addLayout(buttons);
    connect(settle, &QPushButton::clicked, this, &TFWyciag::settle);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1250, 520);
}

// An empty name from the chooser means the clerk cancelled; the method then returns false without
// loading.
bool TFWyciag::openFile()
{
    const QString file = common::chooseStatementFile(this);
    return !file.isEmpty() && load(file);
}

bool TFWyciag::load(const QString &fileName)
{
    try {
        // fileName_ and done_ change only after this call succeeds, so after a failed file the
        // code-page choice still rereads the previous one.
        settlement_.load(fileName, common::chosenCoding(coding_));
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    fileName_ = fileName;
    // A newly loaded file can be settled again, even after an earlier one was settled in this
    // dialog.
    done_ = false;
    fill();
    return true;
}

void TFWyciag::fill()
{
    QStringList heads;
    for (const common::BankStatement &st : settlement_.statements())
        heads << s("Wyciąg nr %1 z dnia %2, rachunek %3")
                     .arg(st.number, text::formatDate(st.date), common::groupedAccount(st.account));
    QString text = heads.join(QLatin1Char('\n')) + QLatin1Char('\n') + s("Wpłat: %1").arg(settlement_.lines().size());
    // Counts the lines with a non-empty blocked reason; the note after it is added only when at
    // least one exists.
    int blocked = 0;
    for (const StatementSettlement::Line &l : settlement_.lines())
        blocked += l.blocked.isEmpty() ? 0 : 1;
    if (blocked > 0)
        text += s("; nie do rozliczenia (już zaksięgowane, powtórzone, storna, inna waluta): %1").arg(blocked);
    // A single statement without a closing balance is enough to add the note, and the break keeps
    // it from appearing twice.
    for (const common::BankStatement &st : settlement_.statements())
        if (!st.closingBalance) {
            text += s("\nPlik nie ma salda końcowego (raport wpłat): rozliczane są tylko wpłaty.");
            break;
        }
    summary_->setText(text);
    const QList<StatementSettlement::Line> &lines = settlement_.lines();
    // One grid row per settlement line, in the order lines() gives them.
    grid_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const StatementSettlement::Line &l = lines[r];
        const QStringList cells = {QString::number(l.line.fileLine),
                                   text::formatDate(l.line.date),
                                   text::formatNumber(l.line.amount.toDouble(), QStringLiteral("###,###,##0.00")),
                                   l.line.payerName,
                                   l.line.title,
                                   common::matchText(l.proposal.match),
                                   l.proposal.identifier,
                                   l.proposal.reason,
                                   l.outcome};
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The file line, date and amount also keep their unformatted values beside the displayed
        // text, so the exact amount is not lost in the formatting through double.
        grid_->item(r, 0)->setData(widgets::RawValueRole, qint64(l.line.fileLine));
        grid_->item(r, 1)->setData(widgets::RawValueRole, l.line.date);
        grid_->item(r, 2)->setData(widgets::RawValueRole, QVariant::fromValue(l.line.amount));
    }
    grid_->resizeColumnsToContents();
    // After fitting to contents, each column is capped at 260 pixels so a long title does not push
    // the other columns out of view.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), 260));
}

void TFWyciag::settle()
{
    // Does nothing if the file is already settled or no statement is loaded.
    if (done_ || settlement_.statements().isEmpty())
        return;
    try {
        const int n = settlement_.settle();
        done_ = true;
        fill();
        // Every line not counted by settle is reported as left, blocked lines included; e.g. 12
        // lines with 9 settled shows 3.
        const int left = int(settlement_.lines().size()) - n;
        widgets::showMessage(left == 0 ? s("Rozliczono należności: %1.").arg(n)
                                       : s("Rozliczono należności: %1. Nie rozliczono wpłat: %2 (zostają na liście).")
                                             .arg(n)
                                             .arg(left));
    } catch (const std::exception &e) {
        // done_ stays false here, so the clerk can press "Rozlicz" again; the settlement writes
        // nothing when it throws.
        widgets::showError(e);
    }
}

} // namespace decisions
