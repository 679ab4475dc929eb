/*
 * Builds three small dialogs of the decisions program: the parameters form bound to the "rparam"
 * table, the search by decision number, and the print dialog for the decision and payments
 * registers. TFparam edits the table through bound fields and posts it on "OK". TFfind_red moves
 * the table set by its caller to the typed number. TFprint_rej fills its own query from the period
 * and check boxes, then turns the rows and the office data into a document shown in a preview.
 */
#include "decisions/frame/small_dialogs.h"

#include "platform/report/preview.h"
#include "platform/store/query.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace decisions {

TFparam::TFparam(store::Table *rparam, QWidget *parent) : QDialog(parent), rparam_(rparam)
{
    setObjectName(QStringLiteral("TFparam"));
    setWindowTitle(QStringLiteral("Parametry"));
    auto *col = new QVBoxLayout(this);
    auto *office = new QGroupBox(QStringLiteral("Dane firmy"), this);
    auto *form = new QFormLayout(office);
    form->addRow(QStringLiteral("Nazwa firmy"), widgets::boundEdit(rparam, QStringLiteral("FNazwa1"), office, 40));
    form->addRow(QString(), widgets::boundEdit(rparam, QStringLiteral("FNazwa2"), office, 40));
    form->addRow(QStringLiteral("Adres"), widgets::boundEdit(rparam, QStringLiteral("FAdres1"), office, 40));
    form->addRow(QString(), widgets::boundEdit(rparam, QStringLiteral("FAdres2"), office, 40));
    form->addRow(QStringLiteral("NIP"), widgets::boundEdit(rparam, QStringLiteral("FNip"), office, 13));
    col->addWidget(office);
    auto *cyclic = new QGroupBox(QStringLiteral("Należności cykliczne"), this);
    auto *cf = new QFormLayout(cyclic);
    cf->addRow(QStringLiteral("Data następnego generowania należności"),
               widgets::boundDate(rparam, QStringLiteral("DataCykliczna"), cyclic));
    col->addWidget(cyclic);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    // The lambda drops okClicked's result; a refused save only leaves the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFparam::okClicked()
{
    // Fields whose typed text does not parse stop the save before anything is posted.
    if (!widgets::typedInputsOk(this))
        return false;
    try {
        // Posts only when the table is being edited or inserted, so a table already in browse
        // state is accepted without a write.
        if (rparam_->state() != store::State::Browse)
            rparam_->post();
    } catch (const store::Error &e) {
        // A refused post is told; what was typed stays in the window.
        widgets::showError(e.message());
        return false;
    }
    accept();
    return true;
}

// The dialog holds no table of its own; setTable must be called before "OK" can find anything.
TFfind_red::TFfind_red(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFfind_red"));
    setWindowTitle(QStringLiteral("Szukaj decyzji"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("Numer"));
    form->addRow(QStringLiteral("Numer"), number_);
    col->addLayout(form);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFfind_red::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFfind_red::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Focus and selection put the caret in the number each time the dialog opens, so typing
    // replaces the number searched before.
    number_->setFocus();
    number_->selectAll();
}

void TFfind_red::okClicked()
{
    const QString text = number_->text();
    // An empty number or a missing table leaves the dialog open with no message.
    if (text.isEmpty() || !table_)
        return;
    // A store error from locate counts as not found and ends in the same message.
    try {
        if (table_->locate(QStringLiteral("Numer"), text)) {
            accept();
            return;
        }
    } catch (const store::Error &) {
    }
    widgets::showMessage(QStringLiteral("Nie znaleziono dokumentu."));
}

TFprint_rej::TFprint_rej(store::Database &db, bool payments, QWidget *parent)
    : QDialog(parent), db_(db), payments_(payments), rows_(new store::Query(db))
{
    // The object name tells the two variants apart, so each can be found by name.
    setObjectName(payments ? QStringLiteral("TFprint_plat") : QStringLiteral("TFprint_rej"));
    setWindowTitle(payments ? QStringLiteral("Wydruk płatności") : QStringLiteral("Wydruk rejestru"));
    auto *col = new QVBoxLayout(this);
    auto *period = new QGroupBox(QStringLiteral("Za okres"), this);
    auto *pf = new QFormLayout(period);
    from_ = new widgets::DateField(period);
    from_->setObjectName(QStringLiteral("from"));
    to_ = new widgets::DateField(period);
    to_->setObjectName(QStringLiteral("to"));
    // The default period is the whole current year, from its first to its last day.
    const QDate today = QDate::currentDate();
    from_->setDate(QDate(today.year(), 1, 1));
    to_->setDate(QDate(today.year(), 12, 31));
    pf->addRow(QStringLiteral("Od daty wyst."), from_);
    pf->addRow(QStringLiteral("Do daty wyst."), to_);
    col->addWidget(period);
    // Each variant creates only its own check boxes; the others stay null, and build reads only
    // those of its own variant.
    if (payments) {
        onlyOpen_ = new QCheckBox(QStringLiteral("Tylko nie rozliczone"), this);
        onlyOpen_->setChecked(true);
        col->addWidget(onlyOpen_);
    } else {
        auto *status = new QGroupBox(QStringLiteral("Status"), this);
        auto *sl = new QVBoxLayout(status);
        onlyApproved_ = new QCheckBox(QStringLiteral("Tylko zatwierdzone"), status);
        onlyApproved_->setChecked(true);
        sl->addWidget(onlyApproved_);
        col->addWidget(status);
        auto *kind = new QGroupBox(QStringLiteral("Rodzaj decyzji"), this);
        auto *kl = new QVBoxLayout(kind);
        onlyOneTime_ = new QCheckBox(QStringLiteral("Tylko jednorazowe"), kind);
        onlyCyclic_ = new QCheckBox(QStringLiteral("Tylko cykliczne"), kind);
        kl->addWidget(onlyOneTime_);
        kl->addWidget(onlyCyclic_);
        col->addWidget(kind);
    }
    auto *buttons = new QHBoxLayout;
    col->addLayout(buttons);
    auto *print = widgets::addButton(payments ? QStringLiteral("Wydruk płatności") : QStringLiteral("Wydruk rejestru"),
                                     this, buttons);
    auto *ok = widgets::addButton(QStringLiteral("OK"), this, buttons);
    connect(print, &QPushButton::clicked, this, &TFprint_rej::printClicked);
    // "OK" only closes; nothing is printed unless the print button was used.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(320);
}

TFprint_rej::~TFprint_rej() = default;

std::optional<report::Document> TFprint_rej::build()
{
    const QDate from = widgets::parseDate(from_->text());
    const QDate to = widgets::parseDate(to_->text());
    try {
        if (payments_) {
            // The payments variant filters by period and, while the box is checked, keeps only
            // receivables not yet settled.
            selectPayments(*rows_, from, to, onlyOpen_->isChecked());
        } else {
            DecisionRegisterFilter f;
            f.from = from;
            f.to = to;
            f.onlyApproved = onlyApproved_->isChecked();
            f.onlyOneTime = onlyOneTime_->isChecked();
            f.onlyCyclic = onlyCyclic_->isChecked();
            // The three boxes of the register variant go to the query as they stand; this code
            // does not check them against each other.
            selectDecisions(*rows_, f);
        }
    } catch (const store::Error &) {
        // An empty register would look like a valid one: none is shown.
        widgets::showMessage(QStringLiteral("Błąd obliczeń..."));
        return std::nullopt;
    }
    const Office office = Office::read(db_);
    // The office data is read after the rows, and the same query object then supplies the rows of
    // either register.
    return payments_ ? paymentsRegister(*rows_, office) : decisionRegister(*rows_, office);
}

void TFprint_rej::printClicked()
{
    const std::optional<report::Document> doc = build();
    // A failed build has already shown its message, so nothing more is shown here.
    if (!doc)
        return;
    // The preview is modal and lives on the stack; its title is the title of the document.
    report::PreviewDialog dlg(*doc, this);
    dlg.setWindowTitle(doc->title);
    widgets::execDialog(&dlg);
}

} // namespace decisions
