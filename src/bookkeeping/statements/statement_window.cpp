/*
 * Shows the credit lines of a loaded statement in a grid and lets the clerk correct them before
 * booking. TFWyciag owns a PaymentImport on the same database. load reads the file through it, and
 * fill writes the summary and every row. Each action on the current row changes that PaymentLine
 * in the import and redraws only its row with fillRow. Grid rows keep the order and count of
 * import_.lines(), and currentLine and fillRow depend on that. TFWybierzNaleznosc lists one
 * contractor's open receivables and returns the id of the one selected.
 */
#include "bookkeeping/statements/statement_window.h"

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
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bookkeeping {

namespace {

// UTF-8 literals to QString, for the Polish texts of the window.
QString s(const char *t) { return QString::fromUtf8(t); }

// Amounts use a grouped pattern with two decimals, matching the batch summary.
QString amountText(text::Currency v) { return text::formatNumber(v.toDouble(), QStringLiteral("###,###,##0.00")); }

// What became of a line stands next to its number, where the clerk looks.
enum Column { Line, State, Date, Amount, Payer, Title, Match, Contractor, Receivable, Reason, Columns };

} // namespace

// import_ uses the same database as the window, so settings fixed in another window are seen by
// the next settingsProblem call.
TFWyciag::TFWyciag(store::Database &db, QWidget *parent) : QDialog(parent), db_(db), import_(db)
{
    setObjectName(QStringLiteral("TFWyciag"));
    setWindowTitle(s("Wyciąg bankowy"));
    auto *col = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    col->addWidget(summary_);
    auto *settingsRow = new QHBoxLayout;
    settingsWarning_ = new QLabel(this);
    settingsWarning_->setObjectName(QStringLiteral("settingsWarning"));
    settingsWarning_->setWordWrap(true);
    settingsWarning_->setStyleSheet(QStringLiteral("color: #a00000"));
    settingsRow->addWidget(settingsWarning_, 1);
    settings_ = new QPushButton(s("Parametry..."), this);
    settings_->setObjectName(QStringLiteral("Parametry"));
    settingsRow->addWidget(settings_);
    col->addLayout(settingsRow);
    // openSettings may be unset; the settings are still checked again, so the warning disappears
    // once they are fixed.
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (openSettings)
            openSettings();
        checkSettings();
    });
    grid_ = new QTableWidget(0, Columns, this);
    grid_->setObjectName(QStringLiteral("lines"));
    grid_->setHorizontalHeaderLabels({s("Wiersz pliku"), s("Stan"), s("Data"), s("Kwota"), s("Zleceniodawca"),
                                      s("Tytuł"), s("Dopasowanie"), s("Kontrahent"), s("Należność"),
                                      s("Uzasadnienie")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    using K = sheet::Column::Kind;
    // Kinds are given for the first four columns only: file line, state, date and amount.
    widgets::setSheetKinds(grid_, {K::Integer, K::Text, K::Date, K::Money});
    col->addWidget(grid_);
    auto *buttons = new QHBoxLayout;
    // A file that does not tell its code page is read again in the one chosen.
    coding_ = common::codingChoice(this, buttons, [this] {
        if (!fileName_.isEmpty())
            load(fileName_);
    });
    // The caption also becomes the object name, so each button can be found by its caption.
    auto button = [&](const char *caption) {
        auto *b = new QPushButton(s(caption), this);
        b->setObjectName(s(caption));
        buttons->addWidget(b);
        return b;
    };
    connect(button("Wybierz kontrahenta"), &QPushButton::clicked, this, &TFWyciag::chooseContractor);
    connect(button("Wybierz należność"), &QPushButton::clicked, this, &TFWyciag::chooseReceivable);
    connect(button("Pomiń / przywróć"), &QPushButton::clicked, this, &TFWyciag::toggleSkip);
    widgets::addExportButton(grid_, s("Wyciąg bankowy"), this, buttons);
    buttons->addStretch();
    book_ = button("Zaksięguj");
    connect(book_, &QPushButton::clicked, this, &TFWyciag::book);
    // Closing rejects, while a successful book accepts, so the dialog's result tells whether
    // documents were written.
    connect(button("Zamknij"), &QPushButton::clicked, this, &QDialog::reject);
    col->addLayout(buttons);
    resize(1250, 560);
}

bool TFWyciag::openFile()
{
    const QString file = common::chooseStatementFile(this);
    // A cancelled file choice returns an empty name and false without calling load.
    return !file.isEmpty() && load(file);
}

bool TFWyciag::load(const QString &fileName)
{
    try {
        // On a refused file, fileName_, the summary and the grid stay as they were, because they
        // are set only after this call succeeds.
        import_.load(fileName, common::chosenCoding(coding_));
    } catch (const std::exception &e) {
        widgets::showError(e);
        return false;
    }
    fileName_ = fileName;
    fill();
    // Settings are checked after every load, so the warning matches the file's situation.
    checkSettings();
    return true;
}

void TFWyciag::checkSettings()
{
    const QString problem = import_.settingsProblem();
    settingsWarning_->setText(problem);
    settingsWarning_->setVisible(!problem.isEmpty());
    // The settings button appears only together with a problem to fix.
    settings_->setVisible(!problem.isEmpty());
}

void TFWyciag::fill()
{
    QStringList heads;
    for (const common::BankStatement &st : import_.statements())
        heads << s("Wyciąg nr %1 z dnia %2, rachunek %3")
                     .arg(st.number, text::formatDate(st.date), common::groupedAccount(st.account));
    QString text = heads.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                   s("Wpłat do zaksięgowania: %1").arg(import_.lines().size());
    if (import_.debits() > 0)
        text += s("; obciążeń (pominiętych): %1").arg(import_.debits());
    if (import_.bookedBefore() > 0)
        text += s("; zaksięgowanych wcześniej: %1").arg(import_.bookedBefore());
    if (import_.duplicates() > 0)
        text += s("; już zaksięgowanych lub powtórzonych w pliku (pominiętych): %1").arg(import_.duplicates());
    if (import_.notBookable() > 0)
        text += s("; storn i wpłat w innej walucie (do decyzji): %1").arg(import_.notBookable());
    for (const common::BankStatement &st : import_.statements())
        if (!st.closingBalance) {
            text += s("\nPlik nie ma salda końcowego (raport wpłat): księgowane są tylko wpłaty.");
            // One note is enough even when several statements lack a closing balance.
            break;
        }
    summary_->setText(text);
    // One grid row per PaymentLine, in the same order, which is what fillRow(r) and currentLine
    // rely on.
    grid_->setRowCount(int(import_.lines().size()));
    for (int r = 0; r < grid_->rowCount(); ++r)
        fillRow(r);
    grid_->resizeColumnsToContents();
    // Long names and titles keep the reason in sight.
    for (int c = 0; c < Columns; ++c)
        grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), 260));
    // A first row is selected so the buttons have a current line without a click.
    if (grid_->rowCount() > 0)
        grid_->selectRow(0);
}

// Replaces every item of row r from the import's current state. It is called after each change to
// that line, so the row never shows stale data.
void TFWyciag::fillRow(int r)
{
    const PaymentLine &l = import_.lines()[r];
    auto set = [&](int c, const QString &t) {
        auto *item = new QTableWidgetItem(t);
        if (c == Amount)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, c, item);
    };
    set(Line, QString::number(l.line.fileLine));
    set(Date, text::formatDate(l.line.date));
    set(Amount, amountText(l.line.amount));
    // The unformatted value is kept beside the displayed text, under widgets::RawValueRole.
    grid_->item(r, Line)->setData(widgets::RawValueRole, qint64(l.line.fileLine));
    grid_->item(r, Date)->setData(widgets::RawValueRole, l.line.date);
    grid_->item(r, Amount)->setData(widgets::RawValueRole, QVariant::fromValue(l.line.amount));
    set(Payer, l.line.payerName);
    set(Title, l.line.title);
    set(Match, common::matchText(l.match));
    set(Contractor, l.contractor >= 0 ? QStringLiteral("%1 %2").arg(l.contractor).arg(l.contractorName) : QString());
    set(Receivable, l.identifier);
    set(Reason, l.reason);
    set(State, !l.blocked.isEmpty() ? l.blocked : l.skip ? s("pominięty") : QString());
    // Skipped and blocked lines are drawn in the disabled text colour, across all columns.
    const QColor shade = l.skip || !l.blocked.isEmpty() ? palette().color(QPalette::Disabled, QPalette::Text)
                                                         : palette().color(QPalette::Text);
    for (int c = 0; c < Columns; ++c)
        grid_->item(r, c)->setForeground(shade);
}

int TFWyciag::currentLine() const
{
    const int r = grid_->currentRow();
    // Returns -1 when no row is current or the row is beyond the import's lines.
    return r >= 0 && r < import_.lines().size() ? r : -1;
}

void TFWyciag::chooseContractor()
{
    const int r = currentLine();
    // Without a pickContractor callback the button does nothing.
    if (r < 0 || !pickContractor)
        return;
    const qint64 n = pickContractor();
    // A negative number means the pick was cancelled.
    if (n < 0)
        return;
    // The matcher is asked first, so an unknown number leaves the line unchanged and only tells
    // the clerk.
    if (!import_.contractorExists(n)) {
        widgets::showMessage(s("Nie znaleziono kontrahenta %1.").arg(n));
        return;
    }
    import_.chooseContractor(r, n);
    fillRow(r);
}

void TFWyciag::chooseReceivable()
{
    const int r = currentLine();
    if (r < 0)
        return;
    const PaymentLine &l = import_.lines()[r];
    // Receivables are listed per contractor, so a line with no contractor (-1) cannot offer any.
    if (l.contractor < 0) {
        widgets::showMessage(s("Najpierw wybierz kontrahenta."));
        return;
    }
    const QList<PaymentImport::OpenReceivable> open = import_.openReceivablesOf(l.contractor);
    if (open.isEmpty()) {
        widgets::showMessage(s("Kontrahent nie ma otwartych należności."));
        return;
    }
    TFWybierzNaleznosc dialog(open, this);
    // A chosen id of 0 means no row was selected, and it is treated like a cancel.
    if (widgets::execDialog(&dialog) != QDialog::Accepted || dialog.chosen() == 0)
        return;
    import_.chooseReceivable(r, dialog.chosen());
    fillRow(r);
}

void TFWyciag::toggleSkip()
{
    const int r = currentLine();
    if (r < 0)
        return;
    // A blocked line can never be booked, so skip is not toggled for it.
    if (!import_.lines()[r].blocked.isEmpty()) {
        widgets::showMessage(s("Tego wiersza nie można zaksięgować: %1.").arg(import_.lines()[r].blocked));
        return;
    }
    import_.lines()[r].skip = !import_.lines()[r].skip;
    fillRow(r);
}

void TFWyciag::book()
{
    // Before any statement is loaded the button does nothing.
    if (import_.statements().isEmpty())
        return;
    try {
        // Books every bookable line, not only automatic ones. On success the dialog closes with
        // accept. On an error it stays open with the clerk's choices intact.
        const int n = import_.book();
        widgets::showMessage(s("Zaksięgowano dokumentów zapłaty: %1.").arg(n));
        accept();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

TFWybierzNaleznosc::TFWybierzNaleznosc(const QList<PaymentImport::OpenReceivable> &open, QWidget *parent)
    : QDialog(parent), open_(open)
{
    setObjectName(QStringLiteral("TFWybierzNaleznosc"));
    setWindowTitle(s("Należności kontrahenta"));
    auto *col = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("receivables"));
    for (const PaymentImport::OpenReceivable &r : open)
        list_->addItem(s("%1   płatna %2   do zapłaty %3")
                           .arg(r.identifier, text::formatDate(r.due), amountText(r.amount)));
    // The first receivable is preselected, so OK without a click returns its id.
    list_->setCurrentRow(0);
    col->addWidget(list_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    col->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

qint64 TFWybierzNaleznosc::chosen() const
{
    const int r = list_->currentRow();
    // Maps the list row back to the receivable's id. The list was filled from open_ in the same
    // order. Returns 0 when nothing is selected.
    return r >= 0 && r < open_.size() ? open_[r].id : 0;
}

} // namespace bookkeeping
