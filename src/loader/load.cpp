#include "load.h"

#include "rules.h"

#include <cmath>
#include <limits>

namespace loader {

using store::Error;
using store::Table;

namespace {

// A whole number of the external system that has to fit a long-integer column.
qint32 longInteger(double value, const QString &what)
{
    const double r = std::round(value);
    if (!std::isfinite(r) || r > std::numeric_limits<qint32>::max() || r < std::numeric_limits<qint32>::min())
        throw Error(QStringLiteral("%1 (%2) nie mieści się w zakresie liczb całkowitych; dane nie zostały załadowane.")
                        .arg(what, QString::number(value, 'f', 0)));
    return qint32(r);
}

QString number(double v) { return QString::number(v, 'f', 0); }

} // namespace

Loader::Loader(TDM &dm, OdbcSource &source, LoadObserver *observer)
    : dm_(dm), source_(source), observer_(observer)
{
}

LoadResult Loader::run(const Options &options)
{
    result_ = LoadResult{};
    const LetterConverter convert(options.coding);
    if (observer_)
        observer_->setRanges(0, 0);

    // Both queries run whatever is to be loaded: the log-in and the queries
    // are checked on every run.
    source_.open();
    const std::function<void()> tick = [this] {
        if (observer_)
            observer_->reading();
    };
    const std::vector<ReceivableRow> receivables = source_.receivables(tick);
    const std::vector<ContractorRow> contractors = source_.contractors(tick);
    result_.receivablesRead = int(receivables.size());
    result_.contractorsRead = int(contractors.size());
    if (observer_)
        observer_->setRanges(result_.receivablesRead, result_.contractorsRead);

    const bool loadReceivables_ = options.receivables == QLatin1String("T");
    const bool loadContractors_ = options.contractors == QLatin1String("T");
    store::Database &db = dm_.database();
    Table &sfkrn = dm_.sfkrn();
    LoadResult partial = result_;
    try {
        store::Transaction tx(db);
        sfkrn.setFiltered(false);
        if (loadReceivables_)
            loadReceivables(receivables, options, convert);
        if (loadContractors_)
            loadContractors(contractors, convert);
        tx.commit();
    } catch (...) {
        for (Table *t : {&sfkrn, &dm_.ek(), &dm_.param()})
            t->cancel();
        sfkrn.setFiltered(true);
        result_ = partial;
        throw;
    }
    sfkrn.setFiltered(true);
    result_.receivablesLoaded = loadReceivables_;
    result_.contractorsLoaded = loadContractors_;
    return result_;
}

void Loader::loadReceivables(const std::vector<ReceivableRow> &rows, const Options &options,
                             const LetterConverter &convert)
{
    store::Database &db = dm_.database();
    db.execute(QStringLiteral("DELETE FROM sfkzk"));
    db.execute(QStringLiteral("DELETE FROM sfkrn"));

    Table &t = dm_.sfkrn();
    const QString wn1 = options.wn1;
    const QString wn2 = options.wn2;
    qint64 counter = 1;
    int done = 0;
    for (const ReceivableRow &r : rows) {
        const int through = matchPrefix(r.account, wn1, wn2);
        if (through != 0) {
            // The number is used even when the entry is dropped below.
            const qint64 id = counter++;
            const qint64 position = (through == 1 ? options.wn1Pos : options.wn2Pos).value_or(0);
            const std::optional<qint32> contractor = contractorNumber(r.account, position);
            if (contractor) {
                t.append();
                t.setInteger(QStringLiteral("Id_FKRN"), id);
                t.setText(QStringLiteral("SYMDOW"), r.kind);
                if (r.entryId)
                    t.setInteger(QStringLiteral("NUMDOW"),
                                 longInteger(*r.entryId, QStringLiteral("Numer dekretu należności %1").arg(r.document)));
                t.setDate(QStringLiteral("DATDOW"), r.documentDate);
                t.setDate(QStringLiteral("DATDOK"), r.documentDate);
                t.setDate(QStringLiteral("DATPLA"), r.due);
                t.setInteger(QStringLiteral("NALZAP"), 78);
                t.setMoney(QStringLiteral("KWOTAW"), r.amount);
                t.setMoney(QStringLiteral("KWOTAM"), 0.0);
                t.setText(QStringLiteral("TRESC_"), convert(r.entry));
                t.setText(QStringLiteral("IDENT_"), r.document);
                t.setInteger(QStringLiteral("KWNDAT_1"), syntheticAccount(r.account));
                t.setInteger(QStringLiteral("KMADAT_1"), 0);
                t.setText(QStringLiteral("Opcje1"), QStringLiteral(" "));
                t.setText(QStringLiteral("Opcje2"), QStringLiteral(" "));
                t.setInteger(QStringLiteral("ID_KOP"), *contractor);
                t.post();
                ++result_.receivablesStored;
            } else {
                ++result_.receivablesSkipped;
            }
        }
        if (observer_)
            observer_->receivablesAt(++done);
    }
    setCounter(QStringLiteral("Id_sfkrn"), counter + 1);
}

void Loader::loadContractors(const std::vector<ContractorRow> &rows, const LetterConverter &convert)
{
    dm_.database().execute(QStringLiteral("DELETE FROM ek"));

    Table &t = dm_.ek();
    qint64 counter = 1;
    int done = 0;
    for (const ContractorRow &r : rows) {
        const qint32 numer = longInteger(r.number, QStringLiteral("Numer kontrahenta o identyfikatorze %1").arg(number(r.id)));
        const QString city = convert(r.city);
        t.append();
        t.setInteger(QStringLiteral("Id_EK"), counter++);
        t.setInteger(QStringLiteral("Numer"), numer);
        t.setText(QStringLiteral("Symbol"), QString::number(numer));
        t.setText(QStringLiteral("NIP"), r.nip);
        t.setText(QStringLiteral("Nazwa"), convert(r.name));
        t.setText(QStringLiteral("Nazwa2"), QString());
        t.setText(QStringLiteral("Miasto"), city);
        t.setText(QStringLiteral("Miasto_poczta"), r.post.trimmed().isEmpty() ? city : convert(r.post));
        t.setText(QStringLiteral("Miasto_kod"), r.postCode);
        t.setText(QStringLiteral("Adres"), convert(r.street));
        t.setText(QStringLiteral("Nr_domu"), r.house);
        t.setText(QStringLiteral("Nr_lokalu"), r.flat);
        t.setText(QStringLiteral("Kraj"), QStringLiteral("Polska"));
        t.setText(QStringLiteral("Rodzaj"), QStringLiteral("2"));
        t.setInteger(QStringLiteral("Kod"), 0);
        t.post();
        ++result_.contractorsStored;
        if (observer_)
            observer_->contractorsAt(++done);
    }
    setCounter(QStringLiteral("Id_ek"), counter + 1);
}

void Loader::setCounter(const QString &counter, qint64 value)
{
    Table &param = dm_.param();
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
        if (storeOptions)
            storeOptions();
        run(dm_.options());
        ok = true;
    } catch (const Error &e) {
        prompter.error(e.message());
        prompter.error(QString::fromUtf16(kLoadFailedText));
    } catch (const std::exception &e) {
        prompter.error(QStringLiteral("Nieoczekiwany błąd: %1").arg(QString::fromLocal8Bit(e.what())));
        prompter.error(QString::fromUtf16(kLoadFailedText));
    }
    dm_.sfkrn().setFiltered(true);
    prompter.info(QString::fromUtf16(kLoadFinishedText));
    return ok;
}

} // namespace loader
