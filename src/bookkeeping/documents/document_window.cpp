/*
 * Provides the dialogs for entering accounting documents bound to the ddkn table. TFEdowod edits
 * one document through data-bound controls, TFDni picks a payment term in days, and TFZmianaIden
 * lets only the identifier and kind of a posted document change. TFEdowod hands checking and
 * saving to a Documents object, and reaches code dictionaries and templates through the pick and
 * chooseTemplate functions its owner sets. Its buttons lead to okClicked, saveAndCopy,
 * insertTemplate, paymentTerm and copyAmount; all but insertTemplate first pass their inputs
 * through widgets::typedInputsOk. Its EditGuard decides whether leaving without saving must ask
 * first.
 */
#include "bookkeeping/documents/document_window.h"

#include "bookkeeping/documents/documents.h"
#include "bookkeeping/tables.h"

#include "platform/prompt/prompt.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/edit_guard.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bookkeeping {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// "Należność" / "Zapłata" bound to "Rodzaj".
widgets::DBRadioGroup *makeKindGroup(store::Table *ddkn, QWidget *parent)
{
    // The two captions pair by position with the stored values mark::Receivable and mark::Payment.
    // Both TFEdowod and TFZmianaIden use this group, bound to Rodzaj.
    auto *g = new widgets::DBRadioGroup(QStringLiteral("Rodzaj"), {s("Należność"), s("Zapłata")},
                                        {QString::fromLatin1(mark::Receivable), QString::fromLatin1(mark::Payment)},
                                        2, parent);
    g->setObjectName(QStringLiteral("Rodzaj"));
    g->bind(ddkn, QStringLiteral("Rodzaj"));
    return g;
}

} // namespace

// ---------------------------------------------------------------- payment term

TFDni::TFDni(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFDni"));
    setWindowTitle(s("Dni płatności"));
    auto *col = new QVBoxLayout(this);
    auto *box = new QGroupBox(s("Ilość dni"), this);
    auto *grid = new QGridLayout(box);
    group_ = new QButtonGroup(this);
    // Each radio button's id in the group is its number of days, with 0 standing for "inna", the
    // typed value. Row i % 3 and column i / 3 put 3, 7 and 14 in the first column, and 21, 60 and
    // "inna" in the second.
    const int choices[] = {3, 7, 14, 21, 60, 0};
    for (int i = 0; i < 6; ++i) {
        auto *r = new QRadioButton(choices[i] ? QString::number(choices[i]) : QStringLiteral("inna"), box);
        r->setObjectName(r->text());
        group_->addButton(r, choices[i]);
        grid->addWidget(r, i % 3, i / 3);
    }
    // 7 is checked at first, matching the initial days_ of 7.
    group_->button(7)->setChecked(true);
    col->addWidget(box);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(s("Ilość dni:"), this));
    other_ = new QLineEdit(this);
    other_->setObjectName(QStringLiteral("inna"));
    other_->setMaximumWidth(60);
    row->addWidget(other_);
    row->addStretch();
    col->addLayout(row);
    // Typing a number of days means "inna".
    connect(other_, &QLineEdit::textEdited, this, [this] { group_->button(0)->setChecked(true); });
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFDni::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFDni::okClicked()
{
    // checkedId gives the days of the checked radio. "inna" yields 0 and sends the typed text
    // through the integer check.
    int days = group_->checkedId();
    if (days == 0) {
        const QString typed = other_->text().trimmed();
        bool ok = true;
        // An empty "inna" counts as 0 days, which puts the due date on the document date itself.
        // Text that is not a whole number, or is negative, keeps the dialog open with the field
        // selected: "10" gives 10, while "-3" or "1.5" is refused.
        days = typed.isEmpty() ? 0 : typed.toInt(&ok);
        if (!ok || days < 0) {
            widgets::showMessage(s("Podaj liczbę dni płatności (liczba całkowita)."));
            other_->setFocus();
            other_->selectAll();
            return;
        }
    }
    // days_ changes only on a successful OK, so cancelling keeps the previous term.
    days_ = days;
    accept();
}

// ---------------------------------------------------------------- document

TFEdowod::TFEdowod(store::Table *ddkn, store::Table *symbols, Documents &rules, QWidget *parent)
    : QDialog(parent), ddkn_(ddkn), symbols_(symbols), rules_(rules)
{
    setObjectName(QStringLiteral("TFEdowod"));
    setWindowTitle(s("Dowód księgowy"));
    auto *col = new QVBoxLayout(this);

    auto *doc = new QGroupBox(s("Dowód"), this);
    auto *dg = new QGridLayout(doc);
    // The combo writes Dsymbol of ddkn and lists Symbol and Opis from the symbols table.
    symbol_ = new widgets::DBLookupCombo(doc);
    symbol_->setObjectName(QStringLiteral("Dsymbol"));
    symbol_->bind(ddkn, QStringLiteral("Dsymbol"));
    symbol_->setLookup(symbols, QStringLiteral("Symbol"), {QStringLiteral("Symbol"), QStringLiteral("Opis")});
    symbol_->setListColumns({50, 220}, 0, 280);
    symbol_->setMinimumWidth(70);
    // Only an explicit choice from the list (activated) draws a new document number, not every
    // change of the text.
    connect(symbol_, &QComboBox::activated, this, [this] { symbolChosen(); });
    dg->addWidget(label(QStringLiteral("Symb."), doc), 0, 0);
    dg->addWidget(symbol_, 1, 0);
    dg->addWidget(label(QStringLiteral("Numer"), doc), 0, 1);
    dg->addWidget(widgets::boundEdit(ddkn, QStringLiteral("Dnumer"), doc, 8), 1, 1);
    dg->addWidget(label(QStringLiteral("Rok"), doc), 0, 2);
    // Drok is set by Documents::fillNew, so the edit is shown but kept out of the focus chain.
    auto *year = widgets::boundEdit(ddkn, QStringLiteral("Drok"), doc, 5, true);
    year->setFocusPolicy(Qt::NoFocus);
    dg->addWidget(year, 1, 2);
    dg->addWidget(label(QStringLiteral("Identyfikator"), doc), 0, 3);
    dg->addWidget(widgets::boundEdit(ddkn, QStringLiteral("Diden"), doc, 16), 1, 3);
    dg->addWidget(label(QStringLiteral("Data dowodu"), doc), 2, 0);
    dg->addWidget(widgets::boundDate(ddkn, QStringLiteral("Ddatadow"), doc), 3, 0);
    dg->addWidget(label(QStringLiteral("Data dokumentu"), doc), 2, 1);
    dg->addWidget(widgets::boundDate(ddkn, QStringLiteral("Ddatadok"), doc), 3, 1);
    dg->addWidget(label(s("Data płatności"), doc), 2, 2);
    auto *dueRow = new QHBoxLayout;
    dueRow->addWidget(widgets::boundDate(ddkn, QStringLiteral("Ddataplatnosci"), doc));
    auto *termButton = new QPushButton(QStringLiteral("..."), doc);
    termButton->setObjectName(QStringLiteral("termin"));
    termButton->setToolTip(s("Dni płatności"));
    termButton->setAutoDefault(false);
    termButton->setMaximumWidth(30);
    dueRow->addWidget(termButton);
    dg->addLayout(dueRow, 3, 2);
    kind_ = makeKindGroup(ddkn, doc);
    dg->addWidget(kind_, 2, 3, 2, 1);
    dg->addWidget(label(s("Treść"), doc), 4, 0);
    auto *text = new widgets::DBMemo(doc);
    text->setObjectName(QStringLiteral("Dtresc"));
    text->bind(ddkn, QStringLiteral("Dtresc"));
    // The memo is two text lines high plus 12 pixels. Tab moves to the next control instead of
    // typing a tab character.
    text->setFixedHeight(text->fontMetrics().lineSpacing() * 2 + 12);
    text->setTabChangesFocus(true);
    dg->addWidget(text, 5, 0, 1, 4);
    col->addWidget(doc);

    auto *entry = new QGroupBox(QStringLiteral("Dekret"), this);
    auto *eg = new QGridLayout(entry);
    struct CodeBox { const char *caption; const char *column; };
    const CodeBox codes[] = {{"WINIEN", "Kwn"}, {"MA", "Kma"}, {"Typ", "Ktyp"}, {"Paragraf", "Kparagraf"},
                             {"Miejsc.", "Kmiejscowosc"}, {"Oddział", "Koddzial"}, {"Plac.", "Kplacowka"},
                             {"Kontrahent", "Kkontrahent"}};
    // Builds one grid column per analytic code: a caption, a six-character bound edit and a "..."
    // button named after the code column.
    for (int i = 0; i < 8; ++i) {
        const QString column = QString::fromLatin1(codes[i].column);
        eg->addWidget(label(s(codes[i].caption), entry), 0, i);
        eg->addWidget(widgets::boundEdit(ddkn, column, entry, 6), 1, i);
        auto *pickButton = new QPushButton(QStringLiteral("..."), entry);
        pickButton->setObjectName(QStringLiteral("pick_") + column);
        pickButton->setAutoDefault(false);
        pickButton->setFocusPolicy(Qt::NoFocus);
        eg->addWidget(pickButton, 2, i);
        // column is captured by value, so each button asks pick for its own code. With no pick
        // set, or when pick returns false, the record is left untouched. An exception from pick
        // goes to prompt::swallowed instead of a message box.
        connect(pickButton, &QPushButton::clicked, this, [this, column] {
            QVariant value;
            try {
                if (pick && pick(column, &value))
                    ddkn_->setValue(column, value);
            } catch (const std::exception &e) {
                prompt::swallowed("TFEdowod::pick", e);
            }
        });
    }
    auto *amounts = new QHBoxLayout;
    // Labels as buddies: a screen reader names the amount fields by them.
    QLabel *debitLabel = label(QStringLiteral("Kwota WINIEN"), entry);
    amounts->addWidget(debitLabel);
    auto *debit = widgets::amountEdit(ddkn, QStringLiteral("Dkwotawn"), entry, 14);
    debitLabel->setBuddy(debit);
    amounts->addWidget(debit);
    // The ">>" button copies the debit amount into the credit amount. It takes no focus, so the
    // cursor stays where the clerk is typing.
    auto *copy = new QPushButton(QStringLiteral(">>"), entry);
    copy->setObjectName(QStringLiteral("kopiuj_kwote"));
    copy->setToolTip(QStringLiteral("Kwota WINIEN do kwoty MA"));
    copy->setAutoDefault(false);
    copy->setFocusPolicy(Qt::NoFocus);
    amounts->addWidget(copy);
    QLabel *creditLabel = label(QStringLiteral("Kwota MA"), entry);
    amounts->addWidget(creditLabel);
    auto *credit = widgets::amountEdit(ddkn, QStringLiteral("Dkwotama"), entry, 14);
    creditLabel->setBuddy(credit);
    amounts->addWidget(credit);
    amounts->addStretch();
    eg->addLayout(amounts, 3, 0, 1, 8);
    col->addWidget(entry);

    auto *foot = new QHBoxLayout;
    auto *templ = widgets::addButton(QStringLiteral("Wstaw wzorzec"), this, foot);
    templ->setObjectName(QStringLiteral("Wstaw wzorzec"));
    templ->setToolTip(QStringLiteral("Wstawia zdefiniowany wzorzec"));
    auto *saveCopy = widgets::addButton(QStringLiteral("Zapisz i kopiuj"), this, foot);
    saveCopy->setObjectName(QStringLiteral("Zapisz i kopiuj"));
    saveCopy->setToolTip(s("Zapisuje dokument, wstawia nowy rekord i kopiuje do niego wartości poprzedniego dok."));
    foot->addStretch();
    col->addLayout(foot);
    // OK and Anuluj go into the footer row after the stretch, next to the template and copy
    // buttons.
    auto [ok, cancel] = widgets::addOkCancel(this, foot);
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(templ, &QPushButton::clicked, this, &TFEdowod::insertTemplate);
    connect(saveCopy, &QPushButton::clicked, this, [this] { saveAndCopy(); });
    connect(termButton, &QPushButton::clicked, this, &TFEdowod::paymentTerm);
    connect(copy, &QPushButton::clicked, this, &TFEdowod::copyAmount);

    // One TFDni lives as long as this window, so the last term chosen is offered again.
    term_ = new TFDni(this);
    // The guard watches ddkn, and reject asks it before closing.
    guard_ = new widgets::EditGuard(this, {ddkn});
    // The window is fixed to the size the finished layout asks for, so this must stay the last
    // step of building.
    setFixedSize(sizeHint());
}

// Looks a control up by object name among all children. Returns null when no child of that type
// has the name.
widgets::DBEdit *TFEdowod::field(const QString &column) const { return findChild<widgets::DBEdit *>(column); }

widgets::DBDateEdit *TFEdowod::dateField(const QString &column) const
{
    return findChild<widgets::DBDateEdit *>(column);
}

QPushButton *TFEdowod::button(const QString &name) const { return findChild<QPushButton *>(name); }

void TFEdowod::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The symbol list is reloaded on every showing, so symbols added to the dictionary meanwhile
    // appear.
    symbol_->reloadList();
    // The record date offers today for a document still without one.
    if (ddkn_->state() != store::State::Browse && ddkn_->isEmpty(QStringLiteral("Ddatadow")))
        ddkn_->setDate(QStringLiteral("Ddatadow"), today());
    symbol_->setFocus();
    // The reset comes after today's date may have been filled in, so that date alone does not
    // count as a change when Esc or Anuluj asks.
    guard_->reset();
}

void TFEdowod::reject()
{
    // When the guard does not allow discarding, the window stays open.
    if (guard_->mayDiscard())
        QDialog::reject();
}

void TFEdowod::symbolChosen()
{
    try {
        // Only store::Error is caught here. A symbol without a desymbol row gets number 0 from
        // nextNumber.
        ddkn_->setInteger(QStringLiteral("Dnumer"), rules_.nextNumber(ddkn_->text(QStringLiteral("Dsymbol"))));
    } catch (const store::Error &e) {
        widgets::showError(e.message());
    }
}

bool TFEdowod::saveDocument()
{
    // Typed inputs are committed first so the check sees what is on screen. A refused input stops
    // before any database work.
    if (!widgets::typedInputsOk(this))
        return false;
    try {
        // A non-empty message is a refused check, such as a repeated symbol and number. The window
        // stays open with the record unsaved.
        const QString message = rules_.save(*ddkn_);
        if (!message.isEmpty()) {
            widgets::showMessage(message);
            return false;
        }
    } catch (const store::Error &e) {
        // Refused (another desk changed the document meanwhile, or the
        // database failed): told, and what was typed stays in the window.
        widgets::showError(e.message());
        return false;
    }
    return true;
}

bool TFEdowod::okClicked()
{
    if (!saveDocument())
        return false;
    accept();
    return true;
}

bool TFEdowod::saveAndCopy()
{
    if (!widgets::typedInputsOk(this))
        return false;
    // The values to copy are read before the save, from the record as typed, before the check
    // trims Diden or zeroes empty codes and amounts.
    const QVariantMap copied = Documents::copiedValues(*ddkn_);
    if (!saveDocument())
        return false;
    try {
        rules_.appendCopy(*ddkn_, copied);
    } catch (const std::exception &e) {
        // The first document is saved; without a copy there is nothing left to edit.
        widgets::showError(e);
        // QDialog::reject is called directly, skipping the guard's question: appendCopy has
        // already cancelled its new row, and the saved document needs no question.
        QDialog::reject();
        return false;
    }
    // The copy is the program's; only what is typed into it from now on is the clerk's.
    guard_->reset();
    // Focus goes to the identifier, since the copy carries over the previous document's one.
    if (auto *iden = field(QStringLiteral("Diden")))
        iden->setFocus();
    return true;
}

void TFEdowod::insertTemplate()
{
    try {
        // Without chooseTemplate, or when it returns null, nothing is changed.
        const store::FieldReader *t = chooseTemplate ? chooseTemplate() : nullptr;
        if (!t)
            return;
        // Thirteen columns come from the template. Rodzaj, the dates, Diden and the document
        // number stay as they are.
        for (const char *c : {"Kdzial", "Kwn", "Kma", "Ktyp", "Kparagraf", "Kmiejscowosc", "Koddzial", "Kplacowka",
                              "Kkontrahent", "Dsymbol", "Dtresc", "Dkwotawn", "Dkwotama"})
            ddkn_->setValue(QString::fromLatin1(c), t->value(QString::fromLatin1(c)));
    } catch (const std::exception &e) {
        prompt::swallowed("TFEdowod::insertTemplate", e);
    }
}

void TFEdowod::paymentTerm()
{
    // A document date typed but not yet left counts.
    auto *issued = dateField(QStringLiteral("Ddatadok"));
    // The document date is committed before the term dialog opens, so a date still in the editor
    // is the one the days are added to.
    if (!widgets::typedInputsOk({issued}))
        return;
    if (widgets::execDialog(term_) != QDialog::Accepted)
        return;
    // The date is read from the control, not the record; without a valid date the term is not
    // applied. Choosing 14 puts the due date fourteen days after the document date, while "inna"
    // left empty puts it on the document date.
    const QDate from = issued->value();
    if (!from.isValid()) {
        widgets::showMessage(s("Brak daty dokumentu."));
        return;
    }
    ddkn_->setDate(QStringLiteral("Ddataplatnosci"), from.addDays(term_->days()));
}

void TFEdowod::copyAmount()
{
    auto *debit = field(QStringLiteral("Dkwotawn"));
    if (!widgets::typedInputsOk({debit}))
        return;
    // Copies the stored debit value as it is, an empty one included.
    ddkn_->setValue(QStringLiteral("Dkwotama"), ddkn_->value(QStringLiteral("Dkwotawn")));
}

// ---------------------------------------------------------------- identifier change

TFZmianaIden::TFZmianaIden(store::Table *ddkn, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFZmianaIden"));
    setWindowTitle(QStringLiteral("Zmiana identyfikatora"));
    auto *col = new QVBoxLayout(this);
    auto *panel = new QLabel(s("Zmiana identyfikatora zaksięgowanego dowodu ma umożliwić rozliczenie dowodów z "
                               "błędnie wpisanym\nnumerem faktury (pole identyfikator)."),
                             this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setMargin(8);
    col->addWidget(panel);
    auto *doc = new QGroupBox(s("Dowód"), this);
    auto *dg = new QGridLayout(doc);
    // Adds a disabled bound edit, with its caption on row and the edit on row + 1, chars wide.
    auto shown = [&](const char *caption, const char *column, int row, int c, int chars) {
        dg->addWidget(label(s(caption), doc), row, c);
        auto *e = widgets::boundEdit(ddkn, QString::fromLatin1(column), doc, chars, true);
        e->setEnabled(false);
        dg->addWidget(e, row + 1, c);
    };
    shown("Symb.", "Dsymbol", 0, 0, 4);
    shown("Numer", "Dnumer", 0, 1, 8);
    shown("Rok", "Drok", 0, 2, 5);
    dg->addWidget(label(QStringLiteral("Identyfikator"), doc), 0, 3);
    // Diden is the only enabled edit in this window; the kind group added below is also left
    // enabled.
    iden_ = widgets::boundEdit(ddkn, QStringLiteral("Diden"), doc, 16);
    dg->addWidget(iden_, 1, 3);
    auto shownDate = [&](const char *caption, const char *column, int c) {
        dg->addWidget(label(s(caption), doc), 2, c);
        auto *d = widgets::boundDate(ddkn, QString::fromLatin1(column), doc, true);
        d->setEnabled(false);
        dg->addWidget(d, 3, c);
    };
    shownDate("Data dowodu", "Ddatadow", 0);
    shownDate("Data dokumentu", "Ddatadok", 1);
    shownDate("Data płatności", "Ddataplatnosci", 2);
    kind_ = makeKindGroup(ddkn, doc);
    dg->addWidget(kind_, 2, 3, 2, 1);
    shown("Treść", "Dtresc", 4, 0, 40);
    // The Treść edit placed at row 5, column 0 by the shown lambda is added again to span all four
    // columns.
    dg->addWidget(dg->itemAtPosition(5, 0)->widget(), 5, 0, 1, 4);
    col->addWidget(doc);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    // OK commits the typed identifier, trims it and refuses an empty one; posting is left to the
    // caller.
    connect(ok, &QPushButton::clicked, this, [this, ddkn] {
        if (!widgets::typedInputsOk(this))
            return;
        // Trimming comes before the emptiness test, so an identifier made only of spaces counts as
        // empty.
        Documents::trimIdentifier(*ddkn);
        // Settlement pairs documents by identifier: an empty one pairs with
        // every other empty one of the contractor.
        if (ddkn->text(QStringLiteral("Diden")).isEmpty()) {
            widgets::showMessage(s("Brak identyfikatora dokumentu."));
            iden_->setFocus();
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace bookkeeping
