/*
 * Copies receivables and contractors read through an OdbcSource into the local tables within one
 * store transaction, and reports progress to an optional LoadObserver. run resets the result,
 * opens the source and reads both row sets. It then empties and refills "sfkrn" (and empties
 * "sfkzk") and/or "ek" through an Appender, and writes the next ids into the "param" record. The
 * per-row rules come from rules.h. start wraps the saving of the options and run, so that a store
 * or standard error reaches the user as Prompter messages.
 */
#include "load.h"

#include "rules.h"

#include "common/tables.h"
#include "platform/store/appender.h"
#include "platform/store/large_cache.h"

#include <cmath>
#include <limits>

namespace loader {

using store::Error;
using store::Table;

namespace {

// A whole number of the external system that has to fit a long-integer
// column; `what` names it in the message (built only when it is needed).
template<typename What>
qint32 longInteger(double value, What what)
{
    // Rounds half away from zero before the range check: 2147483647.4 becomes 2147483647 and fits,
    // while 2147483647.6 becomes 2147483648 and throws. NaN and infinities fail the isfinite test.
    // `what` is called only on the throw path.
    const double r = std::round(value);
    if (!std::isfinite(r) || r > std::numeric_limits<qint32>::max() || r < std::numeric_limits<qint32>::min())
        throw Error(QStringLiteral("%1 (%2) nie mieści się w zakresie liczb całkowitych; dane nie zostały załadowane.")
                        .arg(what(), QString::number(value, 'f', 0)));
    return qint32(r);
}

} // namespace

Loader::Loader(TDM &dm, OdbcSource &source, LoadObserver *observer)
    : dm_(dm), source_(source), observer_(observer)
{
}

LoadResult Loader::run(const Options &options)
{
    result_ = LoadResult{};
    const LetterConverter convert(options.coding);
    // The bars stay empty while the queries run; the real totals are set only once both row sets
    // are in memory.
    if (observer_)
        observer_->setRanges(0, 0);

    // Both queries run whatever is to be loaded: the log-in and the queries
    // are checked on every run.
    source_.open();
    const std::function<void()> tick = [this] {
        if (observer_)
            observer_->reading();
    };
    // Both row sets are held whole in memory before any table is touched, so a read failure throws
    // before the transaction exists.
    const std::vector<ReceivableRow> receivables = source_.receivables(tick);
    const std::vector<ContractorRow> contractors = source_.contractors(tick);
    result_.receivablesRead = int(receivables.size());
    result_.contractorsRead = int(contractors.size());
    if (observer_)
        observer_->setRanges(result_.receivablesRead, result_.contractorsRead);

    // Only the exact string "T" turns a part on; "t", "N", an empty value or anything else leaves
    // that table untouched.
    const bool takeReceivables = options.receivables == QLatin1String("T");
    const bool takeContractors = options.contractors == QLatin1String("T");
    Table &sfkrn = dm_.sfkrn();
    try {
        // Deleted and loaded anew as one: a failure anywhere leaves every
        // table as it was.
        store::Transaction tx(dm_.database());
        store::LargeCache cache(dm_.database());
        // Filtering on "sfkrn" is off during the writes and is switched back on both after the
        // commit and on the failure path.
        sfkrn.setFiltered(false);
        if (takeReceivables)
            loadReceivables(receivables, options, convert);
        if (takeContractors)
            loadContractors(contractors, convert);
        tx.commit();
    } catch (...) {
        // Cancels an edit of the "param" record that setCounter may have left open if its post
        // threw.
        dm_.param().cancel();
        sfkrn.setFiltered(true);
        // Stored and skipped counts are zeroed because nothing was committed. The read counts
        // stay, so the caller still sees how many rows arrived. The exception is rethrown
        // unchanged.
        result_.receivablesStored = result_.receivablesSkipped = result_.contractorsStored = 0;
        throw;
    }
    sfkrn.setFiltered(true);
    result_.receivablesLoaded = takeReceivables;
    result_.contractorsLoaded = takeContractors;
    return result_;
}

void Loader::loadReceivables(const std::vector<ReceivableRow> &rows, const Options &options,
                             const LetterConverter &convert)
{
    store::Database &db = dm_.database();
    db.execute(QStringLiteral("DELETE FROM sfkzk"));
    db.execute(QStringLiteral("DELETE FROM sfkrn"));

    // A hundred thousand entries: one prepared insert, not a view's post each.
    store::Appender a(db, QStringLiteral("sfkrn"));
    const int idFkrn = a.field(QStringLiteral("Id_FKRN")), symdow = a.field(QStringLiteral("SYMDOW")),
              numdow = a.field(QStringLiteral("NUMDOW")), datdow = a.field(QStringLiteral("DATDOW")),
              datdok = a.field(QStringLiteral("DATDOK")), datpla = a.field(QStringLiteral("DATPLA")),
              nalzap = a.field(QStringLiteral("NALZAP")), kwotaw = a.field(QStringLiteral("KWOTAW")),
              kwotam = a.field(QStringLiteral("KWOTAM")), tresc = a.field(QStringLiteral("TRESC_")),
              ident = a.field(QStringLiteral("IDENT_")), kwndat = a.field(QStringLiteral("KWNDAT_1")),
              kmadat = a.field(QStringLiteral("KMADAT_1")), opcje1 = a.field(QStringLiteral("Opcje1")),
              opcje2 = a.field(QStringLiteral("Opcje2")), idKop = a.field(QStringLiteral("ID_KOP"));
    const QString blank = QStringLiteral(" ");
    // Ids start at 1 and are taken only by matching rows. With matching rows A, B (no contractor
    // number) and C, they get 1, 2 and 3, and only 1 and 3 are written.
    qint64 counter = 1;
    int done = 0;
    for (const ReceivableRow &r : rows) {
        // A row whose account starts with neither prefix takes no id and counts as neither stored
        // nor skipped, but it still moves the progress bar.
        const int through = matchPrefix(r.account, options.wn1, options.wn2);
        if (through != 0) {
            // The number is used even when the entry is dropped below.
            const qint64 id = counter++;
            // The position belongs to whichever prefix matched. With no position set, 0 makes
            // contractorNumber read from the first character.
            const qint64 position = (through == 1 ? options.wn1Pos : options.wn2Pos).value_or(0);
            if (const std::optional<qint32> contractor = contractorNumber(r.account, position)) {
                a.setInteger(idFkrn, id);
                a.setText(symdow, r.kind);
                // NUMDOW is set only when the external entry id is present. An id outside 32 bits
                // throws and aborts the whole load.
                if (r.entryId)
                    a.setInteger(numdow, longInteger(*r.entryId, [&] {
                                     return QStringLiteral("Numer dekretu należności %1").arg(r.document);
                                 }));
                a.setDate(datdow, r.documentDate);
                a.setDate(datdok, r.documentDate);
                a.setDate(datpla, r.due);
                a.setInteger(nalzap, common::kEntryReceivable);
                a.setNumber(kwotaw, r.amount);
                // The amount always goes to the debit column KWOTAW, and the credit column is
                // written as zero.
                a.setNumber(kwotam, 0.0);
                a.setText(tresc, convert(r.entry));
                a.setText(ident, r.document);
                a.setInteger(kwndat, syntheticAccount(r.account));
                a.setInteger(kmadat, 0);
                a.setText(opcje1, blank);
                a.setText(opcje2, blank);
                a.setInteger(idKop, *contractor);
                a.post();
                ++result_.receivablesStored;
            } else {
                ++result_.receivablesSkipped;
            }
        }
        if (observer_)
            observer_->receivablesAt(++done);
    }
    a.finish();
    // After the loop, counter holds the next unused id. With three matching rows it ends at 4, and
    // 5 is written to "Id_sfkrn".
    setCounter(QStringLiteral("Id_sfkrn"), counter + 1);
}

void Loader::loadContractors(const std::vector<ContractorRow> &rows, const LetterConverter &convert)
{
    store::Database &db = dm_.database();
    db.execute(QStringLiteral("DELETE FROM ek"));

    // Columns not named here stay empty, as a new record leaves them.
    store::Appender a(db, QStringLiteral("ek"));
    const int idEk = a.field(QStringLiteral("Id_EK")), numerField = a.field(QStringLiteral("Numer")),
              symbol = a.field(QStringLiteral("Symbol")), nip = a.field(QStringLiteral("NIP")),
              nazwa = a.field(QStringLiteral("Nazwa")), miasto = a.field(QStringLiteral("Miasto")),
              poczta = a.field(QStringLiteral("Miasto_poczta")), kod = a.field(QStringLiteral("Miasto_kod")),
              adres = a.field(QStringLiteral("Adres")), nrDomu = a.field(QStringLiteral("Nr_domu")),
              nrLokalu = a.field(QStringLiteral("Nr_lokalu")), kraj = a.field(QStringLiteral("Kraj")),
              rodzaj = a.field(QStringLiteral("Rodzaj")), kodField = a.field(QStringLiteral("Kod"));
    const QString poland = QStringLiteral("Polska");
    const QString kind = QStringLiteral("2");
    qint64 counter = 1;
    int done = 0;
    for (const ContractorRow &r : rows) {
        // A contractor number outside 32 bits throws before anything is set for the row, and the
        // whole load fails. The message identifies the row by its external id.
        const qint32 numer = longInteger(r.number, [&] {
            return QStringLiteral("Numer kontrahenta o identyfikatorze %1").arg(QString::number(r.id, 'f', 0));
        });
        const QString city = convert(r.city);
        a.setInteger(idEk, counter++);
        a.setInteger(numerField, numer);
        a.setText(symbol, QString::number(numer));
        a.setText(nip, r.nip);
        a.setText(nazwa, convert(r.name));
        a.setText(miasto, city);
        // A post office that is empty or only whitespace falls back to the converted city.
        a.setText(poczta, r.post.trimmed().isEmpty() ? city : convert(r.post));
        // NIP, postal code, house and flat are copied without letter conversion; only name, city,
        // post office and street pass through convert.
        a.setText(kod, r.postCode);
        a.setText(adres, convert(r.street));
        a.setText(nrDomu, r.house);
        a.setText(nrLokalu, r.flat);
        a.setText(kraj, poland);
        a.setText(rodzaj, kind);
        a.setInteger(kodField, 0);
        a.post();
        ++result_.contractorsStored;
        if (observer_)
            observer_->contractorsAt(++done);
    }
    a.finish();
    setCounter(QStringLiteral("Id_ek"), counter + 1);
}

void Loader::setCounter(const QString &counter, qint64 value)
{
    Table &param = dm_.param();
    // The counters live in the first "param" record. With no record there, the load throws and
    // nothing is committed.
    if (!param.first())
        throw Error(QStringLiteral("Brak rekordu parametrów w tabeli \"param\"."));
    param.edit();
    param.setInteger(counter, value);
    param.post();
}

bool Loader::start(Prompter &prompter, const std::function<void()> &storeOptions)
{
    bool ok = false;
    try {
        // The options are saved inside the same guard, so a failure there is reported like a load
        // failure and run is never reached.
        if (storeOptions)
            storeOptions();
        run(dm_.options());
        ok = true;
    } catch (const Error &e) {
        prompter.error(e.message(), {});
        prompter.error(QString::fromUtf16(kLoadFailedText), {});
    } catch (const std::exception &e) {
        prompter.error(QStringLiteral("Nieoczekiwany błąd: %1").arg(QString::fromLocal8Bit(e.what())), {});
        prompter.error(QString::fromUtf16(kLoadFailedText), {});
    }
    dm_.sfkrn().setFiltered(true);
    // The closing message appears on success and failure alike; only the return value tells them
    // apart.
    prompter.information(QString::fromUtf16(kLoadFinishedText), {});
    return ok;
}

} // namespace loader
