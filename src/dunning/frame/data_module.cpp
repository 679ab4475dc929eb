/*
 * Opens the dunning database and sets up the table views that the windows read. Master links chain
 * several views, so a move in a master refilters its details: upn to upp to tytn, sfkrn to upp and
 * ek, and so on. Several filters read the current Tek record, Tparam's opcje4 and the global flags
 * when they run, which is why the masters and param are opened first. The finished module
 * publishes itself through the global DM, and only that instance clears it again.
 * rereadAfterStoredStep reports a refresh failure after a step that was already stored.
 */
#include "dunning/frame/data_module.h"

#include "common/tables.h"
#include "dunning/tables.h"
#include "platform/prompt/prompt.h"

namespace dunning {

TDM *DM = nullptr;

// Runs reread. On failure it shows the done message with the cause appended, preferring
// store::Error's own message over what(), and returns false; the stored step itself is not undone.
bool rereadAfterStoredStep(const QString &done, const std::function<void()> &reread)
{
    try {
        reread();
        return true;
    } catch (const std::exception &e) {
        const auto *se = dynamic_cast<const store::Error *>(&e);
        prompt::showError(done + QStringLiteral("\nNie odświeżono okien programu: ")
                          + (se ? se->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
}

Flags &flags()
{
    // Built on first use and shared by every filter and calculation that reads the flags.
    static Flags f;
    return f;
}

// The query text as its lines; they are joined with line breaks.
const QStringList TDM::kQtytn1Sql = {
    QStringLiteral("SELECT sfkrn.NUMDOW,sfkrn.IDENT_,sfkrn.KWOTAW,sfkrn.DATPLA,"),
    QStringLiteral("upn.numer,upn.Data, upn.kwota,upn.K_NUMER,"),
    QStringLiteral("tytn.A05_numerS,tytn.A13_nip,"),
    QStringLiteral("upn.K_nazwa, upn.K_adres"),
    QStringLiteral("FROM sfkrn,upn,upp  LEFT JOIN tytn ON (tytn.id_upp = upp.id_upp)"),
    QStringLiteral("WHERE (sfkrn.ident_ = upp.faktura) AND "),
    QStringLiteral("      (upp.id_upn = upn.id_upn)  "),
    QStringLiteral("ORDER BY sfkrn.NUMDOW"),
};

store::Table *TDM::view(const QString &table)
{
    // Each view is a child of this module, so it is deleted with it, and it works on the module's
    // database.
    return new store::Table(*db_, table, this);
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    // Both catalogs are filled before the alias is opened.
    common::declareTables(store::Catalog::instance());
    dunning::declareTables(store::Catalog::instance());
    db_.reset(common::openUpgradedAlias(QStringLiteral("RIVOVO")));

    Tupn = view(QStringLiteral("upn"));
    Tupn->setIndexName(QStringLiteral("numer1"));
    Tupn->setFilterExpression(QStringLiteral("anulowane<>true"));

    Tupp = view(QStringLiteral("upp"));
    Tupp->setOrderFields({QStringLiteral("Id_upn")});
    Tupp->setMaster(Tupn, QStringLiteral("Id_upn"), QStringLiteral("Id_upn"));

    Tparam = view(QStringLiteral("param"));

    Tek = view(QStringLiteral("ek"));
    // The row test and the SQL predicate express the same rule, opcje = 'U', once for rows already
    // read and once for the store's query.
    Tek->setRecordFilter([this](const store::RowRef &r) { return TekFilterRecord(r); },
                         [] { return store::SqlPredicate{QStringLiteral("opcje = 'U'"), {}, true}; });

    Tsfkrn1 = view(QStringLiteral("sfkrn"));
    Tsfkrn1->setOrderFields({QStringLiteral("DATDOK")});
    // Rebuilt on each filtering. With no current contractor the predicate "1 = 0" shows nothing.
    // When opcje4 is set, :s1o4 is '1' and only entries with kwndat_1 equal to kDebitAccountByHand
    // stay.
    Tsfkrn1->setRecordFilter([this](const store::RowRef &r) { return Tsfkrn1FilterRecord(r); }, [this] {
        const QVariant kop = currentContractor();
        if (kop.isNull())
            return store::SqlPredicate{QStringLiteral("1 = 0"), {}, true};
        return store::SqlPredicate{QStringLiteral("nalzap = %1 AND id_kop = :s1kop AND (:s1o4 <> '1' OR kwndat_1 = %2)")
                                       .arg(common::kEntryReceivable)
                                       .arg(common::kDebitAccountByHand),
                                   {{QStringLiteral("s1kop"), kop},
                                    {QStringLiteral("s1o4"), opcje4() ? QStringLiteral("1") : QStringLiteral("0")}},
                                   true};
    });
    Tsfkrn1->setFiltered(true);

    Tsfkrn2 = view(QStringLiteral("sfkrn"));
    Tsfkrn2->setRecordFilter([this](const store::RowRef &r) { return Tsfkrn2FilterRecord(r); }, [this] {
        const QVariant kop = currentContractor();
        if (kop.isNull())
            return store::SqlPredicate{QStringLiteral("1 = 0"), {}, true};
        return store::SqlPredicate{
            QStringLiteral("nalzap = %1 AND id_kop = :s2kop AND (:s2o4 <> '1' OR kmadat_1 IS NULL OR kmadat_1 <> %2)")
                .arg(common::kEntryPayment)
                .arg(common::kCreditAccountHidden),
            {{QStringLiteral("s2kop"), kop},
             {QStringLiteral("s2o4"), opcje4() ? QStringLiteral("1") : QStringLiteral("0")}},
            true};
    });
    Tsfkrn2->setFiltered(true);

    Ttytn = view(QStringLiteral("tytn"));
    Ttytn->setIndexName(QStringLiteral("5_numer1"));
    Ttytn->setFilterExpression(QStringLiteral("anulowane<>true"));
    Ttytn->setRecordFilter([this](const store::RowRef &r) { return TtytnFilterRecord(r); }, [this] {
        // An empty predicate when no tax office is chosen: every title not cancelled stays.
        if (!onlyChosenTaxOffice)
            return store::SqlPredicate{QString(), {}, true};
        return store::SqlPredicate{QStringLiteral("us = :tus"), {{QStringLiteral("tus"), chosenTaxOffice}}, true};
    });

    Tupp2 = view(QStringLiteral("upp"));
    Tupp2->setIndexName(QStringLiteral("faktura1"));
    // Tupp2 follows Tsfkrn1: its upp rows are those whose Faktura equals the entry's IDENT_.
    Tupp2->setMaster(Tsfkrn1, QStringLiteral("IDENT_"), QStringLiteral("Faktura"));

    Tsfkrn = view(QStringLiteral("sfkrn"));
    Tsfkrn->setRecordFilter([this](const store::RowRef &r) { return TsfkrnFilterRecord(r); }, [this] {
        QString sql = QStringLiteral("nalzap = %1 AND (:so4 <> '1' OR kwndat_1 = %2)")
                          .arg(common::kEntryReceivable)
                          .arg(common::kDebitAccountByHand);
        // During the summary print, only entries with at least one upp row stay;
        // TsfkrnFilterRecord applies the same rule through Tupp3.
        if (flags().summaryPrintRunning)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM upp WHERE upp.faktura = sfkrn.ident_)");
        return store::SqlPredicate{sql, {{QStringLiteral("so4"), opcje4() ? QStringLiteral("1") : QStringLiteral("0")}}, true};
    });
    Tsfkrn->setFiltered(true);

    Tupp1 = view(QStringLiteral("upp"));
    Tupp1->setIndexName(QStringLiteral("faktura1"));
    Tupp1->setMaster(Tsfkrn, QStringLiteral("IDENT_"), QStringLiteral("Faktura"));

    Tupn1 = view(QStringLiteral("upn"));
    Tupn1->setOrderFields({QStringLiteral("Id_upn")});
    Tupn1->setMaster(Tupp1, QStringLiteral("Id_upn"), QStringLiteral("Id_upn"));

    Ttytw = view(QStringLiteral("tytw"));
    Tupp3 = view(QStringLiteral("upp"));

    Ttytn1 = view(QStringLiteral("tytn"));
    Ttytn1->setIndexName(QStringLiteral("id_upp1"));
    // Ttytn1 follows Tupp by Id_upp, and its record filter compares again with Tupp's current row.
    Ttytn1->setMaster(Tupp, QStringLiteral("Id_upp"), QStringLiteral("Id_upp"));
    Ttytn1->setRecordFilter([this](const store::RowRef &r) { return Ttytn1FilterRecord(r); });
    Ttytn1->setFiltered(true);

    Tewoj = view(QStringLiteral("ewoj"));
    Tewoj->setOnNewRecord([this](store::Table &t) { TewojNewRecord(t); });
    Teus = view(QStringLiteral("eus"));
    Teus->setOrderFields({QStringLiteral("Id_eus")});
    Teus->setOnNewRecord([this](store::Table &t) { TeusNewRecord(t); });
    Tver = view(QStringLiteral("ver"));
    Ttemp1 = view(QStringLiteral("temp1"));

    Tsfkrn3 = view(QStringLiteral("sfkrn"));
    Tsfkrn3->setIndexName(QStringLiteral("IDENT_1"));
    Tsfkrn3->setMaster(Tupp, QStringLiteral("Faktura"), QStringLiteral("IDENT_"));

    Ttytn_r = view(QStringLiteral("tytn_r"));
    Ttytn_n = view(QStringLiteral("tytn_n"));
    Ttytn_k1 = view(QStringLiteral("tytn_k"));
    // The three title part views follow Ttytn by Id_tytn; the r1, n1 and k views below are left
    // without a master.
    for (store::Table *t : {Ttytn_r, Ttytn_n, Ttytn_k1}) {
        t->setIndexName(QStringLiteral("Id_tytn01"));
        t->setMaster(Ttytn, QStringLiteral("Id_tytn"), QStringLiteral("Id_tytn"));
    }
    Ttytn_r1 = view(QStringLiteral("tytn_r"));
    Ttytn_n1 = view(QStringLiteral("tytn_n"));
    Ttytn_k = view(QStringLiteral("tytn_k"));

    Ttytn2 = view(QStringLiteral("tytn"));
    Ttytn2->setIndexName(QStringLiteral("id_upn1"));
    Ttytn2->setMaster(Tupn1, QStringLiteral("Id_upn"), QStringLiteral("Id_upn"));

    Tso = view(QStringLiteral("so"));
    Tso->setIndexName(QStringLiteral("od_daty01"));
    // Interest rates come from Tso in the order of its od_daty01 index.
    rates = new common::RateSource(Tso, this);
    Tupp->addCalcField(QStringLiteral("Codsetki_k1"), store::FieldType::Number);
    Tupp->addCalcField(QStringLiteral("Codsetki_k2"), store::FieldType::Number);
    Tupp->addCalcField(QStringLiteral("Crazem_k1"), store::FieldType::Number);
    // The three calculated fields are filled by TuppCalcFields for each Tupp row.
    Tupp->setCalcHandler([this](store::RowRef &r) { TuppCalcFields(r); });

    Tek1 = view(QStringLiteral("ek"));
    Tek1->setIndexName(QStringLiteral("numer1"));
    // Tek1 follows Tsfkrn: the contractor whose Numer equals the entry's ID_KOP.
    Tek1->setMaster(Tsfkrn, QStringLiteral("ID_KOP"), QStringLiteral("Numer"));

    Tuser = view(QStringLiteral("user"));

    Qtytn1 = std::make_unique<store::Query>(*db_);
    Qtytn1->setSql(kQtytn1Sql.join(QLatin1Char('\n')));
    Qtest = std::make_unique<store::Query>(*db_);

    // Open at start: the masters before their details, "param" before the
    // filters that read it.
    for (store::Table *t : {Tparam, Tek, Tupn, Tupp, Tsfkrn1, Tsfkrn2, Ttytn, Tupp2, Tsfkrn, Tupp1, Tupn1,
                            Ttytw, Tupp3, Tewoj, Teus, Tver, Ttemp1, Tsfkrn3, Ttytn_n, Ttytn_n1, Ttytn2, Tso, Tek1})
        t->open();
    // DM is set only after every view has opened; if anything above throws, DM keeps its earlier
    // value.
    DM = this;
}

TDM::~TDM()
{
    // Clears DM only if it still points here, so another module published later stays reachable.
    if (DM == this)
        DM = nullptr;
}

void TDM::disconnectDatabase()
{
    db_->close();
}

bool TDM::opcje4() const
{
    try {
        // A closed Tparam or a read error counts as opcje4 off, so the filters then do not narrow
        // by account.
        return Tparam->isOpen() && Tparam->text(QStringLiteral("opcje4")) == QLatin1String("1");
    } catch (const store::Error &) {
        return false;
    }
}

QVariant TDM::currentContractor() const
{
    try {
        // A closed or empty Tek gives a null value, which the contractor filters treat as "show
        // nothing".
        if (!Tek->isOpen() || Tek->recordCount() == 0)
            return QVariant();
        return Tek->value(QStringLiteral("Numer"));
    } catch (const store::Error &) {
        return QVariant();
    }
}

bool TDM::Tsfkrn1FilterRecord(const store::RowRef &r) const
{
    try {
        if (r.integer(QStringLiteral("NALZAP")) != common::kEntryReceivable)
            return false;
        const QVariant kop = currentContractor();
        // Entries of another contractor are rejected, and so are entries with an empty ID_KOP.
        if (kop.isNull() || r.integer(QStringLiteral("ID_KOP")) != kop.toLongLong() || r.isEmpty(QStringLiteral("ID_KOP")))
            return false;
        return !(opcje4() && r.integer(QStringLiteral("KWNDAT_1")) != common::kDebitAccountByHand);
    } catch (const store::Error &) {
        return false;
    }
}

bool TDM::Tsfkrn2FilterRecord(const store::RowRef &r) const
{
    try {
        const QVariant kop = currentContractor();
        if (r.integer(QStringLiteral("NALZAP")) != common::kEntryPayment || kop.isNull()
            || r.integer(QStringLiteral("ID_KOP")) != kop.toLongLong())
            return false;
        // Payments are kept unless opcje4 is set and KMADAT_1 is the hidden credit account.
        return !(opcje4() && r.integer(QStringLiteral("KMADAT_1")) == common::kCreditAccountHidden);
    } catch (const store::Error &) {
        return false;
    }
}

bool TDM::TsfkrnFilterRecord(const store::RowRef &r) const
{
    try {
        const bool accept = r.integer(QStringLiteral("NALZAP")) == common::kEntryReceivable
                            && (!opcje4() || r.integer(QStringLiteral("KWNDAT_1")) == common::kDebitAccountByHand);
        if (!accept || !flags().summaryPrintRunning)
            return accept;
        // During the summary print, an accepted entry still needs a upp row whose Faktura is this
        // IDENT_.
        return Tupp3->locate(QStringLiteral("Faktura"), r.text(QStringLiteral("IDENT_")));
    } catch (const store::Error &) {
        return false;
    }
}

bool TDM::TekFilterRecord(const store::RowRef &r) const
{
    try {
        return r.text(QStringLiteral("Opcje")) == QLatin1String("U");
    } catch (const store::Error &) {
        return false;
    }
}

bool TDM::TtytnFilterRecord(const store::RowRef &r) const
{
    // Errors are logged through prompt::swallowed and never hide a title.
    bool accept = true; // a failure keeps the title
    try {
        if (onlyChosenTaxOffice)
            accept = r.integer(QStringLiteral("US")) == chosenTaxOffice;
    } catch (const store::Error &e) {
        prompt::swallowed("TDM::TtytnFilterRecord", e);
    }
    return accept;
}

bool TDM::Ttytn1FilterRecord(const store::RowRef &r) const
{
    try {
        // Keeps only titles of Tupp's current row; an empty Tupp shows none.
        return Tupp->recordCount() > 0 && r.integer(QStringLiteral("Id_upp")) == Tupp->integer(QStringLiteral("Id_upp"));
    } catch (const store::Error &) {
        return false;
    }
}

void TDM::TuppCalcFields(store::RowRef &r)
{
    // Outside the interest-info mode the calculated fields are not set at all.
    if (!flags().InterestInfoMode)
        return;
    try {
        const QDate today = QDate::currentDate();
        const QDate from = r.date(QStringLiteral("Odsetki_od"));
        // Interest from Odsetki_od to today, on Kwota and on Kwota_od. Crazem_k1 adds the first
        // result to Kwota, e.g. 100 with 2.50 of interest gives 102.50.
        const double k1 = common::CalcInterest(*rates, false, from, today, r.number(QStringLiteral("Kwota")));
        r.setValue(QStringLiteral("Codsetki_k1"), k1);
        r.setValue(QStringLiteral("Codsetki_k2"),
                   common::CalcInterest(*rates, false, from, today, r.number(QStringLiteral("Kwota_od"))));
        r.setValue(QStringLiteral("Crazem_k1"), r.number(QStringLiteral("Kwota")) + k1);
    } catch (const std::exception &e) {
        prompt::swallowed("TDM::TuppCalcFields", e);
    }
}

// Gives each appended eus record the next Id_eus from the counter kept in param.
void TDM::TeusNewRecord(store::Table &t)
{
    // A failure reaches whoever appends: the record is then not added.
    t.setInteger(QStringLiteral("Id_eus"), db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_eus")));
}

// Gives each appended ewoj record the next Id_ewoj from the counter kept in param.
void TDM::TewojNewRecord(store::Table &t)
{
    // A failure reaches whoever appends: the record is then not added.
    t.setInteger(QStringLiteral("Id_ewoj"), db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_ewoj")));
}

} // namespace dunning
