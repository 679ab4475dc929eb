/*
 * Builds the editing windows for the sections of an enforcement title. These are A (debtor
 * identity and address), B in two variants (one receivable, or four receivable groups), C to F,
 * and N (fifteen pages of spouse or partner data). Each section is a TitleSection, which supplies
 * a bold heading, a scrolling body that the subclass fills with edits bound to Ttytn (Ttytn_n for
 * N), and OK and Cancel buttons. OK first checks every typed value in the window with
 * typedValueProblem, then runs the section's onOk, and closes only when both succeed. Variant 2
 * shows its position labels 30 higher, while the bound field names stay the same.
 */
#include "title_sections.h"

#include "titles.h"

#include "common/individual_account.h"
#include "dunning/frame/data_module.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/screen_fit.h"
#include "platform/widgets/prompt.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dunning {

namespace {

// The single message used for any unreadable date or badly typed value.
const QString kBadFormat = QStringLiteral("Nie określono daty lub błędny format.");

// A shorthand for boundEdit that leaves its remaining argument at the default.
widgets::DBEdit *edit(store::Table *t, const QString &field, QWidget *parent, int chars)
{
    return widgets::boundEdit(t, field, parent, chars);
}

// A combo bound to the field that lists the rows of Tewoj by their 'Nazwa' column. It is used for
// every 'Województwo' row in sections A, F and N.
widgets::DBLookupCombo *voivodeships(store::Table *t, const QString &field, QWidget *parent)
{
    auto *c = new widgets::DBLookupCombo(parent);
    c->setObjectName(field);
    c->bind(t, field);
    c->setLookup(DM->Tewoj, QStringLiteral("Nazwa"), {QStringLiteral("Nazwa")});
    c->setMinimumWidth(180);
    return c;
}

widgets::DBRadioGroup *choice(store::Table *t, const QString &field, const QString &caption,
                              const QStringList &items, int columns, QWidget *parent)
{
    // Radio values are the 1-based item positions as text: four items store '1' to '4', matching
    // the number that each caption starts with.
    QVariantList values;
    for (int i = 1; i <= items.size(); ++i)
        values << QString::number(i);
    auto *g = new widgets::DBRadioGroup(caption, items, values, columns, parent);
    g->setObjectName(field);
    g->bind(t, field);
    return g;
}

// A one-line 'od … do' pair of date editors for a break period. Its zero margins let it line up
// inside a form row.
QWidget *fromTo(store::Table *t, const QString &from, const QString &to, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("od"), w));
    row->addWidget(widgets::boundDate(t, from, w));
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("do"), w));
    row->addWidget(widgets::boundDate(t, to, w));
    row->addStretch();
    return w;
}

// The address block of sections A and F: country to post office.
void addressRows(QFormLayout *form, store::Table *t, int first, const QString &prefix, int shift, QWidget *parent)
{
    struct Row { const char *label; const char *suffix; int chars; };
    static const Row rows[] = {{"Kraj", "kraj", 10}, {"Województwo", "wojewodztwo", 25}, {"Powiat", "powiat", 20},
                               {"Gmina", "gmina", 20}, {"Ulica", "ulica", 30}, {"Nr domu", "dom", 5},
                               {"Nr lokalu", "lokal", 5}, {"Miejscowość", "miejscowosc", 25},
                               {"Kod pocztowy", "kod", 6}, {"Poczta", "poczta", 20}};
    // All ten rows are built. Field names are prefix + (first+i) + '_' + suffix, and labels use
    // first+i+shift. With first 19 and no shift, the fields run from '19_kraj' to '28_poczta'
    // under labels 19 to 28. The second row gets the voivodeship combo instead of an edit.
    for (int i = 0; i < 10; ++i) {
        const QString field = prefix + QString::number(first + i) + QLatin1Char('_') + QString::fromLatin1(rows[i].suffix);
        const QString text = QString::number(first + i + shift) + QLatin1Char('.') + QString::fromUtf8(rows[i].label);
        if (i == 1)
            form->addRow(text, voivodeships(t, field, parent));
        else
            form->addRow(text, edit(t, field, parent, rows[i].chars));
    }
}

} // namespace

// Returns the first problem found in a window's typed values, or an empty string when everything
// passes. Every date editor is checked before any text edit, so a bad date is reported ahead of a
// bad NIP. Read-only edits are skipped.
QString typedValueProblem(QWidget *form, store::Table *)
{
    for (auto *d : form->findChildren<widgets::DBDateEdit *>())
        if (!d->typedOk())
            return kBadFormat;
    for (auto *e : form->findChildren<widgets::DBEdit *>()) {
        if (e->isReadOnly())
            continue;
        if (!e->typedOk())
            return kBadFormat;
        // Edits are matched by object name, case-insensitively, so a name ending in 'NIP' counts
        // as well as one ending in 'nip'.
        if (e->objectName().endsWith(QStringLiteral("nip"), Qt::CaseInsensitive) && !taxNumberAccepted(e->text()))
            return QStringLiteral("Błędny numer NIP: podaj dziesięć cyfr albo kod kraju i numer w postaci tego kraju "
                                  "(myślniki i spacje są dozwolone).");
        // The creditor's account the debtor pays to: its check digits must hold.
        const QString account = e->text().trimmed();
        // An empty account is allowed. Otherwise the dashes are removed first, so a number typed
        // in dashed groups is checked as plain digits.
        if (e->objectName() == QLatin1String("44_numer") && !account.isEmpty()
            && !common::accountChecksumOk(QString(account).remove(QLatin1Char('-'))))
            return QStringLiteral("Błędny numer rachunku: podaj 26 cyfr z poprawnymi cyframi kontrolnymi.");
    }
    return QString();
}

// ---------------------------------------------------------------- base

TitleSection::TitleSection(const QString &objectName, const QString &letter, const QString &heading, int variant,
                           QWidget *parent)
    : QDialog(parent), variant_(variant)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Edycja tytułu wykonawczego - ") + letter);
    auto *col = new QVBoxLayout(this);
    auto *panel = new QLabel(heading, this);
    panel->setObjectName(QStringLiteral("heading"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMargin(6);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
    col->addWidget(panel);
    // Section B grows with the receivables: its fields scroll on a laptop's screen.
    body_ = widgets::scrollingBody(this, col);
    const auto [ok, cancel] = widgets::addOkCancel(this, col, false);
    Q_UNUSED(cancel);
    // OK goes through okClicked, so validation and onOk run before the dialog is accepted.
    connect(ok, &QPushButton::clicked, this, &TitleSection::okClicked);
}

// Returns Ttytn by default. Section N overrides this, and okClicked passes the result to the
// validation.
store::Table *TitleSection::table() const { return DM->Ttytn; }

QString TitleSection::label(int number, const QString &text) const
{
    // Variant 2 shows every position 30 higher: label(43, …) gives '73.…' there and '43.…' in
    // variant 1.
    return QString::number(number + (variant_ == 2 ? 30 : 0)) + QLatin1Char('.') + text;
}

void TitleSection::okClicked()
{
    const QString problem = typedValueProblem(this, table());
    // When a problem is found, the message is shown and the window stays open with the clerk's
    // entries intact.
    if (!problem.isEmpty()) {
        widgets::showMessage(problem);
        return;
    }
    try {
        // If onOk throws, the error is shown and the window stays open. accept() is reached only
        // after both validation and onOk succeed.
        onOk();
    } catch (const std::exception &e) {
        widgets::showError(e);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- A

TFEtytn_a::TFEtytn_a(QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_a"), QStringLiteral("A"),
                   QStringLiteral("A.DANE IDENTYFIKACYJNE I ADRES ZOBOWIĄZANEGO"), 1, parent)
{
    store::Table *t = DM->Ttytn;
    auto *grid = new QHBoxLayout;
    auto *left = new QFormLayout;
    left->setRowWrapPolicy(QFormLayout::WrapAllRows);
    left->addRow(QStringLiteral("10.Nazwa pełna / Nazwisko, pierwsze imię, drugie imię"), edit(t, QStringLiteral("10_nazwa"), this, 50));
    left->addRow(QStringLiteral("11.Nazwa skrócona / Imię ojca, imię matki"), edit(t, QStringLiteral("11_nazwa_skrocona"), this, 50));
    auto *ids = new QHBoxLayout;
    auto *birth = new QFormLayout;
    birth->setRowWrapPolicy(QFormLayout::WrapAllRows);
    birth->addRow(QStringLiteral("12.Data urodzenia"), widgets::boundDate(t, QStringLiteral("12_data_urodzenia"), this));
    ids->addLayout(birth);
    auto *nip = new QFormLayout;
    nip->setRowWrapPolicy(QFormLayout::WrapAllRows);
    nip->addRow(QStringLiteral("13.NIP"), edit(t, QStringLiteral("13_nip"), this, 20));
    ids->addLayout(nip);
    auto *regon = new QFormLayout;
    regon->setRowWrapPolicy(QFormLayout::WrapAllRows);
    regon->addRow(QStringLiteral("14.REGON / PESEL"), edit(t, QStringLiteral("14_regon"), this, 14));
    ids->addLayout(regon);
    auto *phone = new QFormLayout;
    phone->setRowWrapPolicy(QFormLayout::WrapAllRows);
    phone->addRow(QStringLiteral("15.Telefon"), edit(t, QStringLiteral("15_telefon"), this, 12));
    ids->addLayout(phone);
    left->addRow(ids);
    left->addRow(QStringLiteral("16.Przedsiębiorstwo, zajęcie, zawód lub pracodaawca zobowiązanego"),
                 edit(t, QStringLiteral("16_przedsiebiorstwo"), this, 50));
    left->addRow(QStringLiteral("18.Nazwa podmiotu, u którego powstało zobowiązanie"), edit(t, QStringLiteral("18_podmiot"), this, 50));
    left->addRow(choice(t, QStringLiteral("09_rodzaj"), QStringLiteral("9.Rodzaj zobowiązanego"),
                        {QStringLiteral("1.małżeństwo"), QStringLiteral("2.inna osoba fizyczna"),
                         QStringLiteral("3.spółka nieposiadająca osobowości prawnej"),
                         QStringLiteral("4.inny podmiot niebędący osoba fizyczną")},
                        2, this));
    left->addRow(choice(t, QStringLiteral("17_zobowiazany"), QStringLiteral("17.Zobowiązany wskazany w poz. 9 jest"),
                        {QStringLiteral("1.podmiotem, u którego powstało zobowiązanie"),
                         QStringLiteral("2.następcą prawnym"), QStringLiteral("3.osoba fizyczną")},
                        1, this));
    // The identity column takes three parts of the width and the address block takes two.
    grid->addLayout(left, 3);
    auto *right = new QFormLayout;
    // The address block binds 19_kraj to 28_poczta under labels 19 to 28, with no shift.
    addressRows(right, t, 19, QString(), 0, this);
    grid->addLayout(right, 2);
    body_->addLayout(grid);
}

// Hands the edited title to Titles::copyOnSectionA. By the time this runs, validation has already
// passed.
void TFEtytn_a::onOk() { Titles::copyOnSectionA(*DM->Ttytn); }

// ---------------------------------------------------------------- B

namespace {

// The lines of section B both variants share: act, decision and basis.
void basisRows(QVBoxLayout *body, store::Table *t, QWidget *parent)
{
    // Both B variants bind the act, the decision date and number, the legal basis and the interest
    // choice to the same fields.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("29.akt normatywny"), edit(t, QStringLiteral("29_akt"), parent, 60));
    auto *decision = new QHBoxLayout;
    decision->addWidget(widgets::boundDate(t, QStringLiteral("30_zdnia"), parent));
    decision->addSpacing(8);
    decision->addWidget(new QLabel(QStringLiteral("numer"), parent));
    decision->addWidget(edit(t, QStringLiteral("30_numer"), parent, 20));
    decision->addStretch();
    form->addRow(QStringLiteral("orzeczeniez dnia"), decision);
    body->addLayout(form);
    auto *choices = new QHBoxLayout;
    choices->addWidget(choice(t, QStringLiteral("30_podstawa"), QStringLiteral("30.Podstawa prawna należności"),
                              {QStringLiteral("1.orzeczenie"), QStringLiteral("2.deklaracja"),
                               QStringLiteral("3.z mocy prawa")},
                              1, parent));
    choices->addWidget(choice(t, QStringLiteral("35_odsetki"), QStringLiteral("35.Odsetki"),
                              {QStringLiteral("1.odsetek nie pobiera się"),
                               QStringLiteral("2.pobiera się odsetki za zwłokę"),
                               QStringLiteral("3.pobiera się połowę odsetek za zwłokę"),
                               QStringLiteral("4.pobiera się odsetki ustawowe")},
                              1, parent));
    body->addLayout(choices);
}

} // namespace

// Row 0 selects the single-receivable columns of variant 1, and rows 1 to 4 select variant 2's
// groups. A missing rate period is reported and does not stop anything.
void computeTitleInterest(int row)
{
    store::Table *t = DM->Ttytn;
    try {
        Titles titles(DM->DSP(), DM->rates->rates());
        const FillNotes notes =
            titles.computeInterest(*t, row == 0 ? ReceivableColumns::single() : ReceivableColumns::row(row));
        if (notes.missingRate)
            widgets::showMessage(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
    } catch (const std::exception &) {
        // What was written before the failure stays, as the clerk saw it.
    }
}

TFEtytn_b1::TFEtytn_b1(QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_b1"), QStringLiteral("B"),
                   QStringLiteral("B.DANE DOTYCZĄCE NALEŻNOŚCI I ODSETEK"), 1, parent)
{
    store::Table *t = DM->Ttytn;
    basisRows(body_, t, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("31.Rodzaj należności"), edit(t, QStringLiteral("31_rodzaj"), this, 40));
    form->addRow(QStringLiteral("32.Rok / okres"), widgets::boundDate(t, QStringLiteral("32_okres"), this));
    // The period can be entered as a date or as free text in 32_okresS.
    form->addRow(QStringLiteral("32.Rok/okres - tekst zamiast daty"), edit(t, QStringLiteral("32_okresS"), this, 15));
    form->addRow(QStringLiteral("33.Kwota należności głównej"), widgets::amountEdit(t, QStringLiteral("33_kwota"), this));
    form->addRow(QStringLiteral("34.Kwota, od której nalicza się odsetki"),
                 widgets::amountEdit(t, QStringLiteral("34_kwota_od"), this));
    form->addRow(QStringLiteral("36.odsetki nalicza sie od dnia"), widgets::boundDate(t, QStringLiteral("36_odsetki_od"), this));
    form->addRow(QStringLiteral("37.Stawka odsetek"), widgets::amountEdit(t, QStringLiteral("37_stopa"), this));
    auto *interest = new QHBoxLayout;
    interest->addWidget(widgets::amountEdit(t, QStringLiteral("38_kwota_odsetek"), this));
    // The button runs computeTitleInterest with row 0.
    auto *compute = widgets::addButton(QStringLiteral("Wylicz odsetki"), this, interest);
    compute->setObjectName(QStringLiteral("Wylicz odsetki"));
    connect(compute, &QPushButton::clicked, this, &TFEtytn_b1::computeInterest);
    interest->addStretch();
    form->addRow(QStringLiteral("38.Kwota odsetek nal. na dzień wystaw. tytyłu"), interest);
    form->addRow(QStringLiteral("39.Okres przerwy w naliczaniu odsetek"),
                 fromTo(t, QStringLiteral("39_przerwa_od"), QStringLiteral("39_przerwa_do"), this));
    form->addRow(QStringLiteral("40."), fromTo(t, QStringLiteral("40_przerwa_od"), QStringLiteral("40_przerwa_do"), this));
    form->addRow(QStringLiteral("41."), fromTo(t, QStringLiteral("41_przerwa_od"), QStringLiteral("41_przerwa_do"), this));
    form->addRow(QStringLiteral("42.Inna podstawa prawna egzekucji"), edit(t, QStringLiteral("42_inna_podstawa"), this, 60));
    body_->addLayout(form);
}

// Variant 1 has a single receivable, so row 0 is used.
void TFEtytn_b1::computeInterest() { computeTitleInterest(0); }

void TFEtytn_b1::onOk()
{
    Titles titles(DM->DSP(), DM->rates->rates());
    // Copying follows the roundToTenGrosze option of a Titles object built at the moment OK is
    // pressed.
    Titles::copyOnSectionB1(*DM->Ttytn, titles.options().roundToTenGrosze);
}

TFEtytn_b2::TFEtytn_b2(QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_b2"), QStringLiteral("B"),
                   QStringLiteral("B.DANE DOTYCZĄCE NALEŻNOŚCI I ODSETEK"), 2, parent)
{
    store::Table *t = DM->Ttytn;
    basisRows(body_, t, this);
    auto *rows = new QGridLayout;
    for (int k = 1; k <= 4; ++k) {
        const ReceivableColumns c = ReceivableColumns::row(k);
        // Groups are numbered in steps of ten: b is 31, 41, 51 and 61. Row 2's interest line is
        // therefore 41+6 = 47, and row 4's last break is 61+9 = 70. The period date and the period
        // text share one number.
        const int b = 31 + 10 * (k - 1);
        auto n = [b](int offset, const char *text) {
            return QStringLiteral("%1.%2").arg(b + offset).arg(QString::fromUtf8(text));
        };
        auto *box = new QGroupBox(QStringLiteral("%1.").arg(k), this);
        box->setObjectName(QStringLiteral("row%1").arg(k));
        auto *form = new QFormLayout(box);
        form->addRow(n(0, "Rodzaj należności"), edit(t, c.kind, box, 30));
        form->addRow(n(1, "Rok / okres"), widgets::boundDate(t, c.period, box));
        form->addRow(n(1, "Rok/okres - tekst zamiast daty"), edit(t, c.periodText, box, 20));
        form->addRow(n(2, "Kwota należności głównej"), widgets::amountEdit(t, c.principal, box));
        form->addRow(n(3, "Stawka odsetek"), widgets::amountEdit(t, c.rate, box));
        form->addRow(n(4, "Kwota, od której nalicza się odsetki"), widgets::amountEdit(t, c.base, box));
        form->addRow(n(5, "Odsetki nal. sie od dnia"), widgets::boundDate(t, c.from, box));
        auto *interest = new QHBoxLayout;
        interest->addWidget(widgets::amountEdit(t, c.interest, box));
        auto *compute = widgets::addButton(QStringLiteral("Wylicz odsetki"), box, interest);
        compute->setObjectName(QStringLiteral("Wylicz odsetki %1").arg(k));
        // k is captured by value, so each group's button computes its own row.
        connect(compute, &QPushButton::clicked, this, [this, k] { computeInterest(k); });
        form->addRow(n(6, "Kwota odsetek nal. na dzień wystaw. tytyłu"), interest);
        form->addRow(n(7, "Okres przerwy w naliczaniu odsetek"), fromTo(t, c.breakFrom[0], c.breakTo[0], box));
        form->addRow(n(8, ""), fromTo(t, c.breakFrom[1], c.breakTo[1], box));
        form->addRow(n(9, ""), fromTo(t, c.breakFrom[2], c.breakTo[2], box));
        // Groups fill a 2×2 grid row by row: k=3 lands at row 1, column 0.
        rows->addWidget(box, (k - 1) / 2, (k - 1) % 2);
    }
    body_->addLayout(rows);
    auto *other = new QFormLayout;
    // This is the same 42_inna_podstawa field that variant 1 shows, here under position 72.
    other->addRow(QStringLiteral("72.Inna podstawa prawna egzekucji"), edit(t, QStringLiteral("42_inna_podstawa"), this, 60));
    body_->addLayout(other);
}

void TFEtytn_b2::computeInterest(int row) { computeTitleInterest(row); }

// ---------------------------------------------------------------- C to F

TFEtytn_c::TFEtytn_c(int variant, QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_c%1").arg(variant), QStringLiteral("C"),
                   QStringLiteral("C.DANE DOTYCZĄCE RACHUNKU BANKOWEGO WIERZYCIELA"), variant, parent)
{
    // The variant is part of the object name, for example 'TFEtytn_c2'. label() gives 43 and 44 in
    // variant 1 and 73 and 74 in variant 2, over unchanged field names.
    store::Table *t = DM->Ttytn;
    auto *form = new QFormLayout;
    form->addRow(label(43, QStringLiteral("Nazwa banku (oddziału)")), edit(t, QStringLiteral("43_bank"), this, 40));
    // 44_numer is the account whose check digits typedValueProblem verifies.
    form->addRow(label(44, QStringLiteral("Pełny numer rachunku")), edit(t, QStringLiteral("44_numer"), this, 40));
    body_->addLayout(form);
}

TFEtytn_d::TFEtytn_d(int variant, QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_d%1").arg(variant), QStringLiteral("D"), QStringLiteral("D.WNIOSEK WIERZYCIELA"),
                   variant, parent)
{
    store::Table *t = DM->Ttytn;
    auto *secured = new QHBoxLayout;
    // The 'tak, w formie' choice goes with the free-text form field beside it, which is aligned to
    // the bottom of the radio box.
    secured->addWidget(choice(t, QStringLiteral("46_zabezpieczona"), label(46, QStringLiteral("Należność została zabezpieczona")),
                              {QStringLiteral("1.nie"), QStringLiteral("2.tak, w formie")}, 2, this));
    secured->addWidget(edit(t, QStringLiteral("46_forma"), this, 40), 1, Qt::AlignBottom);
    body_->addLayout(secured);
    auto *form = new QFormLayout;
    // Long labels, such as position 50, wrap above their field.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(label(47, QStringLiteral("Podst.prawna pierwszeństwa zaspok. należności ")),
                 edit(t, QStringLiteral("47_pierwszenstwo"), this, 60));
    form->addRow(label(48, QStringLiteral("Kwota należnych kosztów upomnienia")),
                 widgets::amountEdit(t, QStringLiteral("48_koszty"), this));
    form->addRow(label(49, QStringLiteral("Upomnienie doręczono w dniu")), widgets::boundDate(t, QStringLiteral("49_doreczono"), this));
    form->addRow(label(50, QStringLiteral("Upomnienia nie doręczono wobec braku obowiązku doręczenia")),
                 edit(t, QStringLiteral("50_nie_doreczono"), this, 45));
    body_->addLayout(form);
    // Three choices in three columns, stored as '1' to '3'.
    body_->addWidget(choice(t, QStringLiteral("51_przekazanie"), label(51, QStringLiteral("Wnoszę o przekazanie egzekwowanej należności")),
                            {QStringLiteral("1.za pośred. rach. bank."), QStringLiteral("2.za pośred. poczty"),
                             QStringLiteral("3.w inny sposób")},
                            3, this));
    auto *date = new QFormLayout;
    date->addRow(label(53, QStringLiteral("Data")), widgets::boundDate(t, QStringLiteral("53_data"), this));
    body_->addLayout(date);
}

TFEtytn_e::TFEtytn_e(int variant, QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_e%1").arg(variant), QStringLiteral("E"),
                   QStringLiteral("E.RACHUNEK BANKOWEGO ZOBOWIĄZANEGO"), variant, parent)
{
    store::Table *t = DM->Ttytn;
    auto *form = new QFormLayout;
    form->addRow(label(54, QStringLiteral("Nazwa banku (oddziału)")), edit(t, QStringLiteral("54_bank_zob"), this, 40));
    form->addRow(label(55, QStringLiteral("Pełny numer rachunku")), edit(t, QStringLiteral("55_numer_zob"), this, 40));
    body_->addLayout(form);
}

TFEtytn_f::TFEtytn_f(int variant, QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_f%1").arg(variant), QStringLiteral("F"),
                   QStringLiteral("F.MIEJSCE POŁOŻENIA MAJATKU ZOBOWIĄZANEGO"), variant, parent)
{
    auto *form = new QFormLayout;
    // addressRows builds its own labels, so the variant shift is passed in explicitly. In variant
    // 2, labels 86 to 95 are shown over fields 56_kraj to 65_poczta.
    addressRows(form, DM->Ttytn, 56, QString(), variant == 2 ? 30 : 0, this);
    body_->addLayout(form);
}

// ---------------------------------------------------------------- N

TFEtytn_n::TFEtytn_n(int variant, QWidget *parent)
    : TitleSection(QStringLiteral("TFEtytn_n%1").arg(variant), QStringLiteral("N"),
                   QStringLiteral("N.DANE IDEN. WSPÓŁMAŁŻONKA / WSPÓLNIKA SPÓŁKI NIE POSIADAJĄCEJ OSOB. PRAWNEJ"), variant,
                   parent)
{
    // Section N binds to Ttytn_n, the title's separate record, and not to Ttytn.
    store::Table *t = DM->Ttytn_n;
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    struct Item { const char *label; const char *suffix; int chars; };
    static const Item items[] = {
        {"Numer Identyfikacji Podatkowej", "NIP", 20}, {"Nazwisko i imię", "nazwisko", 40}, {"Kraj", "kraj", 10},
        {"Województwo", "wojewodztwo", 25}, {"Powiat", "powiat", 20}, {"Gmina", "gmina", 15}, {"Ulica", "ulica", 30},
        {"Nr domu", "dom", 5}, {"Nr lokalu", "lokal", 5}, {"Miejscowość", "miejscowosc", 25},
        {"Kod pocztowy", "kod", 6}, {"Poczta", "poczta", 20}};
    for (int k = 1; k <= 15; ++k) {
        auto *page = new QWidget(pages);
        auto *form = new QFormLayout(page);
        // Fifteen tabs of twelve fields each, with tab k starting at p = 431 + 12(k−1). Tab 1
        // covers S431_NIP to S442_poczta, and tab 15 covers S599_NIP to S610_poczta.
        const int p = 431 + 12 * (k - 1);
        for (int i = 0; i < 12; ++i) {
            const QString field = QStringLiteral("S%1_%2").arg(p + i).arg(QString::fromLatin1(items[i].suffix));
            // Labels go through label(), so variant 2 shows 461 over field S431_NIP while the
            // field names stay unshifted.
            const QString text = label(p + i, QString::fromUtf8(items[i].label));
            // The fourth item, the voivodeship, gets the lookup combo.
            if (i == 3)
                form->addRow(text, voivodeships(t, field, page));
            else
                form->addRow(text, edit(t, field, page, items[i].chars));
        }
        pages->addTab(page, QStringLiteral("N.%1").arg(k));
    }
    body_->addWidget(pages);
}

// Points the section at Ttytn_n, which okClicked then hands to the validation.
store::Table *TFEtytn_n::table() const { return DM->Ttytn_n; }

} // namespace dunning
