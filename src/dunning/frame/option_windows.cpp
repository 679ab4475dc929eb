/*
 * Builds the option, help and information dialogs, whose editors are bound by field name to a
 * store table, and runs the parameters window. runParameters puts the first "param" record into
 * edit before the window opens, then posts or cancels it by the window's result. The sub-windows
 * opened from it (creditor data, numbering, reminder print options) edit that same record without
 * posting, so their values stand or fall with that one post. The title print parameters differ:
 * titlePrintParameters starts its own edit on the title template table and posts it itself. Each
 * OK button first checks that typed numbers and dates convert.
 */
#include "dunning/frame/option_windows.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"

#include "common/individual_account.h"

#include "platform/store/table.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screen_fit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dunning {


namespace {

// Adds a button box with a default OK that accepts only after widgets::typedInputsOk passes. When
// withCancel is set, it also adds an "Anuluj" button that rejects. The box's own accepted signal
// is left unconnected, so the lambda is the one path by which OK closes the dialog. The box goes
// at the end of layout; the callers here ignore the returned button.
QPushButton *addOk(QDialog *d, QBoxLayout *layout, bool withCancel = false)
{
    auto *box = new QDialogButtonBox(d);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // A number or date typed so that it does not convert is refused here,
    // before the caller posts what the form holds.
    QObject::connect(ok, &QPushButton::clicked, d, [d] {
        if (widgets::typedInputsOk(d))
            d->accept();
    });
    if (withCancel)
        QObject::connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole),
                         &QPushButton::clicked, d, &QDialog::reject);
    layout->addWidget(box);
    return ok;
}

// Creates an editor bound to field of t. Its object name is the field name, which lets findChild
// locate it later, as TFopcje2 does for "44_numer". With minChars above zero, the minimum width is
// the advance of that many 'n' characters in the editor's font; 34 gives the width of a run of 34
// 'n'.
widgets::DBEdit *edit(QWidget *parent, store::Table *t, const char *field, int minChars = 0)
{
    auto *e = new widgets::DBEdit(parent);
    e->setObjectName(QString::fromUtf8(field));
    e->bind(t, QString::fromUtf8(field));
    if (minChars > 0)
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(minChars, QLatin1Char('n'))));
    return e;
}

// Returns a label with the parent's font made bold, used as a section heading.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// ---------------------------------------------------------------- about, info

TFAbout::TFAbout(QWidget *parent)
    : common::TFAbout(QString::fromUtf8(kProgramTitle), QStringLiteral("Upomnienia i tytuły wykonawcze"),
                      QString::fromUtf8(kProgramVersion), parent)
{
}

TFInfo::TFInfo(QWidget *parent) : common::TFInfo(parent) {}

// ---------------------------------------------------------------- help

TFHopis::TFHopis(const QString &objectName, const QString &caption, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *col = new QVBoxLayout(this);
    auto *memo = new QPlainTextEdit(text, this);
    // Read-only, so the panel only shows its text; OK is its one button.
    memo->setReadOnly(true);
    col->addWidget(memo);
    addOk(this, col);
    resize(520, 360);
}

TFHelp::TFHelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFHelp"));
    setWindowTitle(QStringLiteral("Pomoc"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Dostępne tematy pomocy kontekstowej:"), this));
    topics_ = new QListWidget(this);
    // The order of these topics must match the panels array in showTopic: row 0 is FHopis_upom,
    // row 1 FHopis_tyt, row 2 FHopis_sfkrn.
    topics_->addItems({QStringLiteral("Upomnienia"), QStringLiteral("Tytuły wykonawcze"),
                       QStringLiteral("Zapisy nie rozliczone")});
    col->addWidget(topics_);
    auto *row = new QHBoxLayout;
    auto *show = new QPushButton(QStringLiteral("Pokaż"), this);
    // Both the button and a double-click run showTopic, which acts on the current row.
    connect(show, &QPushButton::clicked, this, &TFHelp::showTopic);
    connect(topics_, &QListWidget::itemDoubleClicked, this, &TFHelp::showTopic);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(show);
    row->addStretch();
    row->addWidget(ok);
    col->addLayout(row);
}

// Maps the current list row to the help panel created at start-up and runs it modally. It returns
// without a message when no row is current, the row is outside 0 to 2, the current item is not
// selected, or that panel was never created.
void TFHelp::showTopic()
{
    // Indexed by list row; FHopis_nowe cannot be reached from this list.
    TFHopis *panels[] = {windows().FHopis_upom.get(), windows().FHopis_tyt.get(), windows().FHopis_sfkrn.get()};
    const int i = topics_->currentRow();
    if (i < 0 || i > 2 || !topics_->currentItem() || !topics_->currentItem()->isSelected() || !panels[i])
        return;
    widgets::execDialog(panels[i]);
}

// ---------------------------------------------------------------- parameters

TFopcje::TFopcje(store::Table *param, QWidget *parent) : QDialog(parent), param_(param)
{
    setObjectName(QStringLiteral("TFopcje"));
    setWindowTitle(QStringLiteral("Opcje programu"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(heading(QStringLiteral("Dane firmy"), this));
    auto *grid = new QGridLayout;
    int r = 0;
    // Each call fills one row of grid: the label in column 0 and the two fields in columns 1 and
    // 2, each 34 characters wide. It then moves r on, since r is captured by reference.
    auto pair = [&](const QString &label, const char *a, const char *b) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(edit(this, param, a, 34), r, 1);
        grid->addWidget(edit(this, param, b, 34), r, 2);
        ++r;
    };
    pair(QStringLiteral("Nazwa"), "f_nazwa1", "f_nazwa2");
    pair(QStringLiteral("Adres (kod+miasto / ulica+nr domu i lokalu)"), "f_miasto", "f_ulica");
    pair(QStringLiteral("Bank/numer konta"), "f_bank", "f_konto");
    col->addLayout(grid);
    auto *form = new QGridLayout;
    const std::pair<const char *, const char *> singles[] = {
        {"Telefon", "f_telefon"}, {"NIP", "f_nip"},     {"Fax", "F_fax"},      {"REGON", "F_regon"},
        {"www", "F_www"},         {"e-mail", "F_email"}, {"Osoba odpowiedzialna", "f_nazwisko"},
        {"Osoba odpowiedzialna 2", "F_nazwisko2"}};
    int i = 0;
    // Lays the entries out two per row: entry i goes to row i/2, with its label in column (i%2)*2
    // and its editor just right of it. For example, i = 3 ("REGON") lands in row 1, columns 2 and
    // 3, so the eight entries fill four rows.
    for (const auto &[label, field] : singles) {
        form->addWidget(new QLabel(QString::fromUtf8(label), this), i / 2, (i % 2) * 2);
        form->addWidget(edit(this, param, field, 26), i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    col->addLayout(form);
    auto *cost = new QHBoxLayout;
    cost->addWidget(new QLabel(QStringLiteral("Koszt upomnienia:"), this));
    auto *koszt = edit(this, param, "koszt", 10);
    // Capping the maximum width at the minimum fixes the cost field at ten characters.
    koszt->setMaximumWidth(koszt->minimumWidth());
    koszt->setAlignment(Qt::AlignRight);
    koszt->setDisplayMask(QStringLiteral("###,###,##0.00"));
    cost->addWidget(koszt);
    cost->addStretch();
    col->addLayout(cost);

    const std::tuple<const char *, const char *, const char *, const char *> checks[] = {
        {"Zaokrąglaj kwotę (poz. 33) do dziesiątek groszy", "opcje1", "1", "0"},
        {"Wstawiaj kwotę z pola 33 do pola 34", "opcje2", "1", "0"},
        {"Wstawiaj do pola 8 tylko nazwę Urzędu Skarbowego", "opcje3", "1", "0"},
        {"Filtruj zap. nie rozlicz. wg kont", "opcje4", "1", "0"},
        {"Sprawdzaj użytkowników przy starcie (logowanie)", "CheckAuth", "T", "N"}};
    // Each box writes its on or off text into its field. "CheckAuth" takes "T" or "N", and
    // start-up requires a log-in only when it reads "T".
    for (const auto &[caption, field, on, off] : checks) {
        auto *c = new widgets::DBCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromUtf8(field));
        c->bind(param, QString::fromUtf8(field), QString::fromUtf8(on), QString::fromUtf8(off));
        col->addWidget(c);
    }

    auto *buttons = new QGridLayout;
    const std::pair<const char *, void (TFopcje::*)()> subs[] = {
        {"Parametry wydruku Tytułu wyk.", &TFopcje::titlePrintParameters},
        {"Dane do nagłówka ewidencji tytułów", &TFopcje::creditorData},
        {"Numeracja", &TFopcje::numbering},
        {"Parametry wydruku upomnień", &TFopcje::reminderPrintOptions}};
    int b = 0;
    for (const auto &[caption, slot] : subs) {
        auto *p = new QPushButton(QString::fromUtf8(caption), this);
        // Without this, a focused sub-window button would take Enter away from the default OK.
        p->setAutoDefault(false);
        connect(p, &QPushButton::clicked, this, slot);
        // Two buttons per row, in the order of subs.
        buttons->addWidget(p, b / 2, b % 2);
        ++b;
    }
    col->addLayout(buttons);
    addOk(this, col, true);
}

// Edits the title template in DM->Ttytw rather than param_, and posts or cancels it here. An empty
// table gets a first record appended; otherwise the first record is edited. On any exception, a
// pending edit or append is cancelled (only if the table is open and not browsing), and then the
// error is shown.
void TFopcje::titlePrintParameters()
{
    store::Table *t = DM->Ttytw;
    TFopcje2 window(t, this);
    try {
        t->first();
        if (t->recordCount() == 0)
            t->append();
        else
            t->edit();
        if (widgets::execDialog(&window) == QDialog::Accepted)
            t->post();
        else
            t->cancel();
    } catch (const std::exception &e) {
        if (t->isOpen() && t->state() != store::State::Browse)
            t->cancel();
        widgets::showError(e);
    }
}

// The creditor fields live in param_, already in edit from runParameters. This window does not
// post, so its values are saved or dropped with the parameters window.
void TFopcje::creditorData()
{
    TFopcje3 window(param_, this);
    widgets::execDialog(&window);
}

void TFopcje::numbering()
{
    // Reuses the numbering window built at start-up on the same parameters table; nothing happens
    // when it does not exist.
    if (windows().Fnumer)
        widgets::execDialog(windows().Fnumer.get());
}

void TFopcje::reminderPrintOptions()
{
    // Same as numbering, for the reminder print options window.
    if (windows().Fopcje_upow)
        widgets::execDialog(windows().Fopcje_upow.get());
}

TFopcje3::TFopcje3(store::Table *param, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFopcje3"));
    setWindowTitle(QStringLiteral("Dane wierzyciela (do ewidencji tytułów wyk.)"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const std::pair<const char *, const char *> fields[] = {
        {"Nazwa", "t_nazwa"},       {"Nazwa skrócona", "t_nazwa_skr"}, {"Kraj", "t_kraj"},
        {"Województwo", "t_woj"},   {"Telefon", "t_telefon"},          {"REGON", "t_regon"},
        {"Powiat", "t_powiat"},     {"Gmina", "t_gmina"},              {"Ulica", "t_ulica"}};
    // Adds nine labelled rows in the order of fields, each 30 characters wide.
    for (const auto &[label, field] : fields)
        form->addRow(QString::fromUtf8(label), edit(this, param, field, 30));
    auto *house = new QHBoxLayout;
    // House and flat numbers share one form row.
    house->addWidget(edit(this, param, "t_dom", 6));
    house->addWidget(edit(this, param, "t_lokal", 6));
    form->addRow(QStringLiteral("Nr domu/lokalu"), house);
    form->addRow(QStringLiteral("Miejscowość"), edit(this, param, "t_miasto", 30));
    form->addRow(QStringLiteral("Kod"), edit(this, param, "t_kod", 8));
    form->addRow(QStringLiteral("Poczta"), edit(this, param, "t_poczta", 30));
    col->addLayout(form);
    addOk(this, col);
}

TFnumer::TFnumer(store::Table *param, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFnumer"));
    setWindowTitle(QStringLiteral("Numeracja"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numer upomnienia:"), edit(this, param, "up_numer", 10));
    form->addRow(QStringLiteral("Numer Tytułu:"), edit(this, param, "tyt_numer", 10));
    form->addRow(QStringLiteral("Numer kontrah."), edit(this, param, "Kod1", 10));
    form->addRow(QStringLiteral("Przedrostek upomnienia:"), edit(this, param, "Up_przedrostek", 15));
    col->addLayout(form);
    // Both only close: the values are kept or dropped with the parameters window.
    addOk(this, col, true);
}

TFopcje_upow::TFopcje_upow(store::Table *param, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFopcje_upow"));
    setWindowTitle(QStringLiteral("Opcje wydruku upomnienia"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Opis sposobu płatności:"), this));
    // A multi-line editor bound to u_platnosc_info. OK only closes the window; the text reaches
    // the table when whoever holds the record in edit posts it.
    auto *memo = new widgets::DBMemo(this);
    memo->setObjectName(QStringLiteral("u_platnosc_info"));
    memo->bind(param, QStringLiteral("u_platnosc_info"));
    col->addWidget(memo);
    addOk(this, col);
    resize(460, 220);
}

TFopcje2::TFopcje2(store::Table *tytw, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFopcje2"));
    setWindowTitle(QStringLiteral("Parametry do wydruku tytułu wyk."));
    auto *col = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int r = 0;
    // Adds a labelled editor of chars width, spanning columns 1 to 3 of the current row, and moves
    // to the next row.
    auto text = [&](const char *label, const char *field, int chars = 30) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        grid->addWidget(edit(this, tytw, field, chars), r, 1, 1, 3);
        ++r;
    };
    // Adds a radio group spanning all four columns. values runs parallel to items, so the n-th
    // item stores the n-th value in field; for example, "deklaracja" stores "2". The group is
    // returned, though the calls here ignore it.
    auto radio = [&](const char *caption, const char *field, const QStringList &items, const QVariantList &values,
                     int columns) {
        auto *g = new widgets::DBRadioGroup(QString::fromUtf8(caption), items, values, columns, this);
        g->setObjectName(QString::fromUtf8(field));
        g->bind(tytw, QString::fromUtf8(field));
        grid->addWidget(g, r, 0, 1, 4);
        ++r;
        return g;
    };
    text("1.NIP wierzyciela", "01_nip", 14);
    text("Przedrostek numeru", "05_numerS", 15);
    text("7.Organ egzekucyjny", "07_organ");
    text("29.Akt normatywny", "29_akt");
    radio("30.Podstawa prawna należności", "30_podstawa",
          {QStringLiteral("orzeczenie"), QStringLiteral("deklaracja"), QStringLiteral("z mocy prawa")},
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    {
        // A hand-built row puts the ruling date and its number side by side, a layout the two
        // lambdas do not make.
        grid->addWidget(new QLabel(QStringLiteral("orzeczenie z dnia"), this), r, 0);
        auto *d = new widgets::DBDateEdit(this);
        d->setObjectName(QStringLiteral("30_zdnia"));
        d->bind(tytw, QStringLiteral("30_zdnia"));
        grid->addWidget(d, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("numer"), this), r, 2);
        grid->addWidget(edit(this, tytw, "30_numer", 10), r, 3);
        ++r;
    }
    text("31.Rodzaj należności (przedrostek)", "31_rodzaj");
    radio("35.Odsetki", "35_odsetki",
          {QStringLiteral("1.odsetek nie pobiera się"), QStringLiteral("2.pobiera się odsetki za zwłokę"),
           QStringLiteral("3.pobiera się połowę odsetek za zwłokę"), QStringLiteral("4.pobiera się odsetki ustawowe")},
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, 2);
    text("37.Stopa", "37_stopa", 8);
    radio("Stawki odsetek", "37_stopa_op", {QStringLiteral("Wstawiaj z tabeli"), QStringLiteral("Wstawiaj podaną")},
          {QStringLiteral("T"), QStringLiteral("O")}, 2);
    text("42.Inna podstawa prawna egzekucji", "42_inna_podstawa");
    text("43.Nazwa banku", "43_bank", 40);
    text("44.Pełny numer rachunku", "44_numer", 34);
    {
        // The group takes the left two columns and the "46_forma" editor the right two, on one
        // row; the group is bound to "46_zabezpieczona".
        auto *g = new widgets::DBRadioGroup(QStringLiteral("45.Należność została zabezpieczona"),
                                            {QStringLiteral("1.nie"), QStringLiteral("2.tak, w formie")},
                                            {QStringLiteral("1"), QStringLiteral("2")}, 2, this);
        g->setObjectName(QStringLiteral("46_zabezpieczona"));
        g->bind(tytw, QStringLiteral("46_zabezpieczona"));
        grid->addWidget(g, r, 0, 1, 2);
        grid->addWidget(edit(this, tytw, "46_forma", 20), r, 2, 1, 2);
        ++r;
    }
    text("47.Podstawa prawna pierwszeństwa zaspokojenia nalezności pieniężnej", "47_pierszenstwo");
    text("50.Upomnienia nie doręczono", "50_nie_doreczono");
    radio("50.Wnoszę o przekazanie egzekwowanej należności", "51_przekazanie",
          {QStringLiteral("1.za pośred. rach. bank."), QStringLiteral("2.za pośred. poczty"),
           QStringLiteral("3.w inny sposób")},
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    // Taller than a laptop's screen: the fields scroll, "OK" stays in sight.
    widgets::scrollingBody(this, col)->addLayout(grid);
    // Built here rather than with addOk because this OK also checks the bank account. The box is
    // added to col after the scrolling body, so it sits outside the scroll area.
    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!widgets::typedInputsOk(this))
            return;
        // Every title prints this account: a typing slip would send the
        // debtor's money nowhere.
        auto *account = findChild<widgets::DBEdit *>(QStringLiteral("44_numer"));
        // A blank account is accepted. Otherwise only dashes are removed before the checksum, so
        // other separators reach the check as typed.
        const QString typed = account->text().trimmed();
        if (!typed.isEmpty() && !common::accountChecksumOk(QString(typed).remove(QLatin1Char('-')))) {
            widgets::showMessage(QStringLiteral("Błędny numer rachunku: podaj 26 cyfr z poprawnymi cyframi kontrolnymi."));
            // The dialog stays open with the cursor in the account field.
            account->setFocus();
            return;
        }
        accept();
    });
    col->addWidget(box);
}

// Runs the parameters window on the first param record. The window is built before the edit
// starts, and the record stays in edit for as long as the window runs. Failures while positioning,
// building the window or starting the edit reach the outer handler.
void runParameters()
{
    store::Table *param = DM->Tparam;
    try {
        param->first();
        TFopcje window(param, windows().FMenu.get());
        param->edit();
        const int result = widgets::execDialog(&window);
        try {
            if (result == QDialog::Accepted)
                param->post();
            else
                param->cancel();
        } catch (const std::exception &e) {
            // A refused post (another program changed the parameters) must not
            // pass for a saved one.
            if (param->state() != store::State::Browse)
                param->cancel();
            widgets::showError(e);
        }
    } catch (const std::exception &e) {
        // Cancels a pending edit only when the table is open and not browsing, then shows the
        // error.
        if (param->isOpen() && param->state() != store::State::Browse)
            param->cancel();
        widgets::showError(e);
    }
}

} // namespace dunning
