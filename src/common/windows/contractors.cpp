/*
 * Contractor windows over the "ek" view shared through ContractorViews. TFBek lists contractors in
 * a grid and creates the other three dialogs once, reusing them: TFEek edits the current record,
 * TFfind_ek moves the view's cursor to a searched contractor and TFIek shows the current one
 * read-only with his individual account. All four work on the same store::Table, so the record the
 * grid shows is the one edited, found or detailed. Adding draws both numbers from "param", checks
 * the record in TFEek and posts it in a transaction; ContractorOptions switch the filter box,
 * details button, double-click choice and the hooks for new contractors and deletion.
 */
#include "common/windows/contractors.h"
#include "common/individual_account.h"

#include "common/contractor_checks.h"

#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/grid_export.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace common {

namespace {

// The prompt's default text, put back after choose and set again by browse.
const QString kPromptText = QStringLiteral("Edycja ewidencji kontrahentów");

} // namespace

// ---------------------------------------------------------------- register

TFBek::TFBek(ContractorViews views, ContractorOptions options, QWidget *parent)
    : QDialog(parent), v_(views), o_(std::move(options))
{
    setObjectName(QStringLiteral("TFBek"));
    setWindowTitle(QStringLiteral("Ewidencja kontrahentów"));
    auto *col = new QVBoxLayout(this);
    prompt_ = new QLabel(kPromptText, this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setAlignment(Qt::AlignCenter);
    prompt_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    prompt_->setMinimumHeight(28);
    QFont pf = prompt_->font();
    pf.setBold(true);
    prompt_->setFont(pf);
    // The prompt fills its own background, so the Window colour that setPrompt puts in its palette
    // shows.
    prompt_->setAutoFillBackground(true);
    col->addWidget(prompt_);

    grid_ = new widgets::DBGrid(this);
    grid_->setTable(v_.ek);
    grid_->setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                       {QStringLiteral("Nazwa"), QStringLiteral("Nazwa"), 260},
                       {QStringLiteral("Nazwa2"), QStringLiteral("Nazwa cd."), 140},
                       {QStringLiteral("NIP"), QStringLiteral("NIP")},
                       {QStringLiteral("Miasto_kod"), QStringLiteral("Kod")},
                       {QStringLiteral("Miasto"), QStringLiteral("Miasto"), 130},
                       {QStringLiteral("Adres"), QStringLiteral("Adres"), 160},
                       {QStringLiteral("Bank"), QStringLiteral("Bank"), 140},
                       {QStringLiteral("Konto"), QStringLiteral("Konto"), 200},
                       {QStringLiteral("Symbol"), QStringLiteral("Symbol")}});
    // The dialog watches the grid's key presses to start the quick search by first letter; see
    // eventFilter.
    grid_->installEventFilter(this);
    col->addWidget(grid_, 1);

    auto *nav = new widgets::DBNavigator(this);
    nav->setTable(v_.ek);
    nav->setVisibleButtons({widgets::DBNavigator::First, widgets::DBNavigator::Prior, widgets::DBNavigator::Next,
                            widgets::DBNavigator::Last, widgets::DBNavigator::Refresh});
    col->addWidget(nav);

    auto *bottom = new QHBoxLayout;
    auto *sort = new QGroupBox(QStringLiteral("Sortowanie"), this);
    sort->setObjectName(QStringLiteral("Sortowanie"));
    auto *sortRow = new QHBoxLayout(sort);
    auto *sortGroup = new QButtonGroup(sort);
    const char *items[] = {"Wg numeru", "Wg nazwy", "Wg miasta", "Wg numeru NIP"};
    // The button ids 0 to 3 are the positions setSortOrder maps to its index names, so labels and
    // indexes must stay in the same order.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(items[i]), sort);
        sortGroup->addButton(r, i);
        sortRow->addWidget(r);
    }
    sortGroup->button(0)->setChecked(true);
    widgets::onChosen(sortGroup, this, [this](int id) { setSortOrder(id); });
    // The list opens in the order shown as chosen.
    try {
        v_.ek->setIndexName(QStringLiteral("numer1"));
    } catch (const std::exception &e) {
        // A failure to set the index is passed to prompt::swallowed instead of being shown; the
        // window still opens.
        prompt::swallowed("TFBek::TFBek", e);
    }
    bottom->addWidget(sort);
    // Only with o_.filterBox is the checkbox made; setFilter tests filter_ before touching it.
    if (o_.filterBox) {
        auto *fg = new QGroupBox(QStringLiteral("Filtr"), this);
        auto *fl = new QHBoxLayout(fg);
        filter_ = new QCheckBox(QStringLiteral("Tylko z zapisami nie rozliczonymi"), fg);
        connect(filter_, &QCheckBox::clicked, this, &TFBek::setFilter);
        fl->addWidget(filter_);
        bottom->addWidget(fg);
    }
    bottom->addStretch();
    col->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    connect(widgets::addButton(QStringLiteral("Dodaj"), this, buttons), &QPushButton::clicked, this, &TFBek::add);
    connect(widgets::addButton(QStringLiteral("Zmień"), this, buttons), &QPushButton::clicked, this, &TFBek::change);
    connect(widgets::addButton(QStringLiteral("Usuń"), this, buttons), &QPushButton::clicked, this, &TFBek::remove);
    connect(widgets::addButton(QStringLiteral("Szukaj"), this, buttons), &QPushButton::clicked, this, &TFBek::search);
    if (o_.detailsButton)
        connect(widgets::addButton(QStringLiteral("Szczegóły"), this, buttons), &QPushButton::clicked, this, &TFBek::details);
    // The export button works on the grid, under the name "Kontrahenci".
    widgets::addExportButton(grid_, QStringLiteral("Kontrahenci"), this, buttons);
    buttons->addStretch();
    auto *ok = widgets::addButton(QStringLiteral("OK"), this, buttons);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(widgets::addButton(QStringLiteral("Anuluj"), this, buttons), &QPushButton::clicked, this, &QDialog::reject);
    col->addLayout(buttons);
    // With doubleClickChooses an activated row accepts the dialog, so choose returns Accepted with
    // that contractor current in the view.
    if (o_.doubleClickChooses)
        connect(grid_, &widgets::DBGrid::recordActivated, this, &QDialog::accept);

    // The sub-dialogs are made once and parented to this window, so what was typed in them, such
    // as the search fields, stays between uses.
    editor_ = new TFEek(v_, this);
    finder_ = new TFfind_ek(v_.ek, this);
    details_ = new TFIek(v_.ek, this);
    resize(900, 520);
}

TFBek::~TFBek() = default;

// Colour 1 is a yellow highlight, 2 white, any other value the window's button colour.
void TFBek::setPrompt(const QString &text, int colour)
{
    prompt_->setText(text);
    QPalette p = prompt_->palette();
    if (colour == 1)
        p.setColor(QPalette::Window, QColor(255, 240, 120));
    else if (colour == 2)
        p.setColor(QPalette::Window, Qt::white);
    else
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
    prompt_->setPalette(p);
}

// Shows the prompt for this modal run only and puts the default text back before returning the
// dialog's result.
int TFBek::choose(const QString &prompt, int colour)
{
    setPrompt(prompt, colour);
    const int result = widgets::execDialog(this);
    setPrompt(kPromptText, 0);
    return result;
}

int TFBek::browse()
{
    setPrompt(kPromptText, 0);
    return widgets::execDialog(this);
}

// append puts the view in insert mode before the editor opens, so the bound edits write into the
// new record.
void TFBek::add()
{
    store::Table &ek = *v_.ek;
    try {
        editingExisting_ = false;
        ek.append();
        // Both numbers come from "param" in one step, so two programs never
        // give the same number to two contractors.
        const QList<qint64> n = ek.database().drawCounters(QStringLiteral("param"),
                                                           {QStringLiteral("Id_ek"), QStringLiteral("Kod1")});
        // n follows the order of the names passed: n[0] from "Id_ek", n[1] from "Kod1".
        ek.setInteger(QStringLiteral("Id_EK"), n[0]);
        ek.setInteger(QStringLiteral("Numer"), n[1]);
        ek.setText(QStringLiteral("Kraj"), QStringLiteral("POLSKA"));
        // prepare(true) enables the number edit, which only a new contractor may change.
        editor_->prepare(true);
    } catch (const std::exception &e) {
        // A failure after append leaves an unposted insert; cancelling it returns the view to
        // browsing before the error is shown.
        if (ek.isOpen() && ek.state() != store::State::Browse)
            ek.cancel();
        widgets::showError(e);
        return;
    }
    // The contractor and what comes with him are stored whole or not at all;
    // a refused write is told and the window comes back with what was typed.
    while (widgets::execDialog(editor_) == QDialog::Accepted) {
        try {
            store::Transaction tx(ek.database());
            // The hook runs before post and inside the same transaction, so it can still set
            // fields of the new record and its writes share the contractor's outcome.
            if (o_.afterNewContractor)
                o_.afterNewContractor(ek);
            ek.post();
            tx.commit();
            return;
        } catch (const std::exception &e) {
            widgets::showError(e);
            // When the failed post has left insert mode there is no typed record to reopen the
            // editor on, so adding ends; while still inserting, the editor opens again with the
            // typed values.
            if (ek.state() != store::State::Insert)
                return;
        }
    }
    // Reached when the clerk cancels the editor: the unposted record is dropped.
    try {
        if (ek.isOpen() && ek.state() != store::State::Browse)
            ek.cancel();
    } catch (const std::exception &e) {
        prompt::swallowed("TFBek::add", e);
    }
}

void TFBek::change()
{
    store::Table &ek = *v_.ek;
    try {
        // An empty view has nothing to edit; prepare(false) locks the number of an existing
        // contractor.
        if (ek.recordCount() == 0)
            return;
        editingExisting_ = true;
        ek.edit();
        editor_->prepare(false);
        // Cancelling the editor undoes the typed changes through ek.cancel, leaving the stored
        // record as it was.
        if (widgets::execDialog(editor_) == QDialog::Accepted)
            ek.post();
        else
            ek.cancel();
    } catch (const std::exception &e) {
        // A post refused because another program changed the contractor must
        // not look like a saved change.
        if (ek.isOpen() && ek.state() != store::State::Browse) {
            ek.cancel();
            widgets::showError(e);
        }
    }
}

void TFBek::remove()
{
    store::Table &ek = *v_.ek;
    try {
        if (ek.recordCount() == 0)
            return;
        // deleteCheck, when set, can refuse the removal before the clerk is even asked.
        if (o_.deleteCheck && !o_.deleteCheck(ek))
            return;
        if (widgets::ask(QStringLiteral("Usunąć kontrahenta ?")) == widgets::Answer::Yes)
            ek.remove();
    } catch (const std::exception &e) {
        prompt::swallowed("TFBek::remove", e);
    }
}

void TFBek::search()
{
    widgets::execDialog(finder_);
}

void TFBek::details()
{
    if (v_.ek->recordCount() > 0)
        widgets::execDialog(details_);
}

void TFBek::setSortOrder(int item)
{
    // The index names follow the order of the sort buttons; an id outside 0 to 3 is ignored, and
    // refresh reads the view again in the new order.
    static const char *const indexes[] = {"numer1", "nazwa1", "miasto1", "nip1"};
    if (item < 0 || item > 3)
        return;
    try {
        v_.ek->setIndexName(QString::fromLatin1(indexes[item]));
        v_.ek->refresh();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void TFBek::setFilter(bool on)
{
    // Syncs the checkbox when the state comes from a call rather than a click, so the box always
    // shows what was set; the view is closed and opened again around setFiltered.
    if (filter_ && filter_->isChecked() != on)
        filter_->setChecked(on);
    try {
        v_.ek->close();
        v_.ek->setFiltered(on);
        v_.ek->open();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// A partial locate on "Nazwa" with only the first character, so every key press jumps to the first
// name starting with that letter rather than building a longer word.
void TFBek::quickSearch(const QString &character)
{
    if (character.isEmpty())
        return;
    store::LocateOptions o;
    o.partial = true;
    try {
        v_.ek->locate(QStringLiteral("Nazwa"), character.left(1), o);
    } catch (const std::exception &e) {
        prompt::swallowed("TFBek::quickSearch", e);
    }
}

bool TFBek::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // Only one printable, non-space character typed without Ctrl is taken and consumed;
        // arrows, Enter, space and shortcuts have no such text and reach the grid as usual.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isSpace() && !(k->modifiers() & Qt::ControlModifier)) {
            quickSearch(t);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- editor

TFEek::TFEek(ContractorViews views, QWidget *parent) : QDialog(parent), v_(views)
{
    setObjectName(QStringLiteral("TFEek"));
    setWindowTitle(QStringLiteral("Edycja kontrahenta"));
    store::Table *ek = v_.ek;
    auto *col = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    // Builds one tab holding a titled group with a form layout and returns both, so each block
    // below fills a page of its own.
    auto page = [this](const QString &title, const QString &group) {
        auto *w = new QWidget(pages_);
        auto *l = new QVBoxLayout(w);
        auto *g = new QGroupBox(group, w);
        auto *form = new QFormLayout(g);
        l->addWidget(g);
        l->addStretch();
        pages_->addTab(w, title);
        return std::pair{g, form};
    };
    {
        auto [g, f] = page(QStringLiteral("Podstawowe dane"), QStringLiteral("PODSTAWOWE DANE"));
        // Kept in numer_ so prepare can enable it for a new contractor and lock it for an existing
        // one.
        numer_ = widgets::boundEdit(ek, "Numer", g, 10);
        f->addRow(QStringLiteral("Numer"), numer_);
        f->addRow(QStringLiteral("Identyfikator (symbol)"), widgets::boundEdit(ek, "Symbol", g, 15));
        f->addRow(QStringLiteral("NIP"), widgets::boundEdit(ek, "NIP", g, 13));
        f->addRow(QStringLiteral("Nazwa"), widgets::boundEdit(ek, "Nazwa", g, 45));
        f->addRow(QString(), widgets::boundEdit(ek, "Nazwa2", g, 45));
        f->addRow(QStringLiteral("REGON"), widgets::boundEdit(ek, "Regon", g, 18));
        // The four labels are shown; the stored value in "Rodzaj" is the matching digit "1" to
        // "4".
        auto *kind = new widgets::DBRadioGroup(
            QStringLiteral("Rodzaj"),
            {QStringLiteral("1.spółka nieposiadająca osobowości prawnej"),
             QStringLiteral("2.inny podmiot niebędący osoba fizyczną"),
             QStringLiteral("3.osoba fizyczna, za której zobowiązanie odpowiada również wspólmałżonek"),
             QStringLiteral("4.inna osoba fizyczna")},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, 1, g);
        kind->setObjectName(QStringLiteral("Rodzaj"));
        kind->bind(ek, QStringLiteral("Rodzaj"));
        f->addRow(kind);
    }
    {
        auto [g, f] = page(QStringLiteral("Adres"), QStringLiteral("ADRES"));
        f->addRow(QStringLiteral("Kod"), widgets::boundEdit(ek, "Miasto_kod", g, 8));
        f->addRow(QStringLiteral("Miejscowość"), widgets::boundEdit(ek, "Miasto", g, 25));
        f->addRow(QStringLiteral("Poczta"), widgets::boundEdit(ek, "Miasto_poczta", g, 25));
        f->addRow(QStringLiteral("Adres / ulica"), widgets::boundEdit(ek, "Adres", g, 35));
        f->addRow(QStringLiteral("Nr domu"), widgets::boundEdit(ek, "Nr_domu", g, 6));
        f->addRow(QStringLiteral("Nr lokalu"), widgets::boundEdit(ek, "Nr_lokalu", g, 6));
        f->addRow(QStringLiteral("Kraj"), widgets::boundEdit(ek, "Kraj", g, 10));
        auto *woj = new widgets::DBLookupCombo(g);
        woj->setObjectName(QStringLiteral("Wojewodztwo"));
        woj->bind(ek, QStringLiteral("Wojewodztwo"));
        // Without an "ewoj" view the combo gets no lookup list.
        if (v_.ewoj)
            woj->setLookup(v_.ewoj, QStringLiteral("Nazwa"), {QStringLiteral("Nazwa")});
        f->addRow(QStringLiteral("Województwo"), woj);
        f->addRow(QStringLiteral("Powiat"), widgets::boundEdit(ek, "Powiat", g, 20));
        f->addRow(QStringLiteral("Gmina"), widgets::boundEdit(ek, "Gmina", g, 20));
    }
    {
        auto [g, f] = page(QStringLiteral("Bank"), QStringLiteral("BANK"));
        f->addRow(QStringLiteral("Nazwa banku"), widgets::boundEdit(ek, "Bank", g, 35));
        f->addRow(QStringLiteral("Nr konta"), widgets::boundEdit(ek, "Konto", g, 35));
    }
    {
        auto [g, f] = page(QStringLiteral("Kontakt"), QStringLiteral("KONTAKT"));
        f->addRow(QStringLiteral("Przedsiębiorstwo"), widgets::boundEdit(ek, "Przedsiebiorstwo", g, 40));
        f->addRow(QStringLiteral("Telefon"), widgets::boundEdit(ek, "Telefon", g, 15));
        f->addRow(QStringLiteral("Faks"), widgets::boundEdit(ek, "Fax", g, 15));
        f->addRow(QStringLiteral("E-mail"), widgets::boundEdit(ek, "Email", g, 35));
        f->addRow(QStringLiteral("www"), widgets::boundEdit(ek, "Www", g, 35));
    }
    {
        auto [g, f] = page(QStringLiteral("Odbierający"), QStringLiteral("ODBIERAJĄCY DOKUMENTY"));
        // The field names are built as "Odbierajacy1" to "Odbierajacy4", the columns declared for
        // "ek"; the same pattern builds "Cecha1" to "Cecha4" below.
        for (int i = 1; i <= 4; ++i)
            f->addRow(QStringLiteral("Imię i nazwisko %1").arg(i),
                      widgets::boundEdit(ek, QStringLiteral("Odbierajacy%1").arg(i).toUtf8().constData(), g, 30));
    }
    {
        auto [g, f] = page(QStringLiteral("Dowód"), QString());
        f->addRow(QStringLiteral("PESEL"), widgets::boundEdit(ek, "Dow_pesel", g, 12));
        f->addRow(QStringLiteral("Seria i numer dowodu osobistego"), widgets::boundEdit(ek, "Dow_numer", g, 10));
        auto *d = new widgets::DBDateEdit(g);
        d->setObjectName(QStringLiteral("Dow_wydany_dnia"));
        d->bind(ek, QStringLiteral("Dow_wydany_dnia"));
        f->addRow(QStringLiteral("Wydany dnia"), d);
        f->addRow(QStringLiteral("Wydany przez"), widgets::boundEdit(ek, "Dow_wydany_przez", g, 35));
        f->addRow(QStringLiteral("Opis"), widgets::boundEdit(ek, "Dow_info", g, 35));
    }
    {
        auto [g, f] = page(QStringLiteral("Cechy"), QStringLiteral("CECHY KONTRAHENTA"));
        for (int i = 1; i <= 4; ++i)
            f->addRow(QStringLiteral("Cecha %1").arg(i),
                      widgets::boundEdit(ek, QStringLiteral("Cecha%1").arg(i).toUtf8().constData(), g, 20));
    }
    {
        auto [g, f] = page(QStringLiteral("Opis"), QStringLiteral("DODATKOWY OPIS"));
        f->addRow(widgets::boundEdit(ek, "Opis", g, 50));
    }
    col->addWidget(pages_);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // OK accepts only after validate passes; Anuluj rejects without any check.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (validate())
            accept();
    });
    connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);
    col->addWidget(box);
    resize(700, 460);
}

void TFEek::prepare(bool adding)
{
    numer_->setEnabled(adding);
    // Each opening starts on the first tab.
    pages_->setCurrentIndex(0);
}

// Checks in order and stops at the first failure with a message naming it. A missing field or a
// taken number refuses; a wrong NIP control digit or a NIP already in use only asks, so the clerk
// may still save. Any exception counts as a failure and keeps the editor open.
bool TFEek::validate()
{
    store::Table &ek = *v_.ek;
    if (!widgets::typedInputsOk(this))
        return false;
    try {
        // An empty number would slip past the duplicate check: it counts as missing.
        if (ek.isEmpty(QStringLiteral("Numer")) || ek.integer(QStringLiteral("Numer")) < 0) {
            widgets::showMessage(QStringLiteral("Brak numeru !"));
            return false;
        }
        const std::pair<const char *, const char *> required[] = {
            {"Symbol", "Brak symbolu !"},         {"Nazwa", "Brak nazwy !"},
            {"NIP", "Brak NIP-u !"},              {"Rodzaj", "Nie określono rodzaju !"},
            {"Miasto", "Brak miasta !"},          {"Miasto_kod", "Brak kodu pocztowego !"},
            {"Miasto_poczta", "Brak poczty !"},   {"Adres", "Brak adresu !"}};
        for (const auto &[field, message] : required) {
            if (ek.text(QString::fromUtf8(field)).trimmed().isEmpty()) {
                widgets::showMessage(QString::fromUtf8(message));
                return false;
            }
        }
        // Both duplicate counts get the record's own Id_EK along with the number or NIP; a count
        // above zero refuses the number but only asks about the NIP.
        const QVariant ownId = ek.value(QStringLiteral("Id_EK"));
        if (contractorsWithNumber(ek.database(), ek.value(QStringLiteral("Numer")), ownId) > 0) {
            widgets::showMessage(QStringLiteral("Podany numer kontrahenta już istnieje !."));
            return false;
        }
        if (!nipControlDigitOk(ek.text(QStringLiteral("NIP")))
            && widgets::ask(QStringLiteral("NIP ma błędną cyfrę kontrolną. Zapisać mimo to?")) != widgets::Answer::Yes)
            return false;
        if (contractorsWithNip(ek.database(), ek.text(QStringLiteral("NIP")), ownId) > 0) {
            return widgets::ask(QStringLiteral("Podany numer NIP już istnieje !. Kontynuować ?"))
                   == widgets::Answer::Yes;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------- search

TFfind_ek::TFfind_ek(store::Table *ek, QWidget *parent) : QDialog(parent), ek_(ek)
{
    setObjectName(QStringLiteral("TFfind_ek"));
    setWindowTitle(QStringLiteral("Szukaj"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Nazwa"));
    nip_ = new QLineEdit(this);
    nip_->setObjectName(QStringLiteral("NIP"));
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("Numer"));
    form->addRow(QStringLiteral("Nazwa"), name_);
    form->addRow(QStringLiteral("NIP"), nip_);
    form->addRow(QStringLiteral("Numer"), number_);
    col->addLayout(form);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFfind_ek::okClicked);
    connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);
    col->addWidget(box);
    setMinimumWidth(360);
}

// Uses the first filled field in the order Numer, Nazwa, NIP; with all three empty it locates an
// empty NIP. A find moves the shared cursor and accepts; no find shows a message and keeps the
// dialog open.
void TFfind_ek::okClicked()
{
    bool found = false;
    try {
        if (!number_->text().trimmed().isEmpty()) {
            bool ok = false;
            const qlonglong n = number_->text().trimmed().toLongLong(&ok);
            if (!ok) {
                reject(); // not a number: nothing to look for
                return;
            }
            found = ek_->locate(QStringLiteral("Numer"), n);
        } else if (!name_->text().isEmpty()) {
            // First a prefix match on "Nazwa"; failing that, a case-sensitive search for the text
            // anywhere in each name, record by record.
            store::LocateOptions prefix;
            prefix.partial = true;
            found = ek_->locate(QStringLiteral("Nazwa"), name_->text(), prefix);
            if (!found) {
                // The text may stand inside a name: walk the view.
                ek_->disableControls();
                for (ek_->first(); !ek_->eof(); ek_->next()) {
                    if (ek_->text(QStringLiteral("Nazwa")).contains(name_->text())) {
                        found = true;
                        break;
                    }
                }
                // Controls are turned back on after the walk here, or in the catch when it throws.
                ek_->enableControls();
            }
        } else {
            found = ek_->locate(QStringLiteral("NIP"), nip_->text());
        }
    } catch (const std::exception &) {
        // Any error counts as not found, once controls are back on.
        if (ek_->controlsDisabled())
            ek_->enableControls();
    }
    if (!found) {
        widgets::showMessage(QStringLiteral("Nie znaleziono rekordu."));
        return;
    }
    accept();
}

// ---------------------------------------------------------------- details

TFIek::TFIek(store::Table *ek, QWidget *parent) : QDialog(parent), ek_(ek)
{
    setObjectName(QStringLiteral("TFIek"));
    setWindowTitle(QStringLiteral("Kontrahent - szczegóły"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Read-only edits, the last argument true, bound to the current record of the shared view.
    const char *fields[] = {"Numer", "Nazwa", "Miasto", "Adres", "Bank", "Konto", "NIP", "Symbol"};
    for (const char *f : fields)
        form->addRow(QString::fromUtf8(f), widgets::boundEdit(ek, f, this, 35, true));
    account_ = new QLabel(this);
    account_->setObjectName(QStringLiteral("individualAccount"));
    account_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Rachunek indywidualny"), account_);
    col->addLayout(form);
    widgets::addClosingOk(this, col);
}

// Works the account out at every showing from the prefix and the current contractor's "Numer"; an
// empty result means the number does not fit the account, and a read error is shown in its place.
void TFIek::showEvent(QShowEvent *e)
{
    // Read when shown: the prefix may have been set on another desk.
    QString text = QStringLiteral("(nie ustawiono prefiksu rachunków)");
    try {
        const QString prefix = readAccountPrefix(ek_->database());
        if (!prefix.isEmpty() && ek_->recordCount() > 0) {
            const QString account = common::individualAccount(prefix, ek_->integer(QStringLiteral("Numer")));
            text = account.isEmpty() ? QStringLiteral("(numer kontrahenta nie mieści się w rachunku)")
                                     : groupedAccount(account);
        }
    } catch (const std::exception &ex) {
        text = QString::fromUtf8(ex.what());
    }
    account_->setText(text);
    QDialog::showEvent(e);
}

} // namespace common
