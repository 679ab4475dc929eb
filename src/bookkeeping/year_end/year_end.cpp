/*
 * Changes the bookkeeping year with plain SQL on "ddkn", "ddknzo" and "dparam", each action inside
 * one store::Transaction. Every check that throws comes before tx.commit(). closeYear works in a
 * fixed order. It reads the year from the first "dparam" record and counts the book. It moves the
 * finished documents to the archive and checks that as many were deleted as copied. It then
 * renumbers the remaining posted documents in runs, and last raises the year. The progress
 * callback sees done counts that only grow, ending at total.
 */
#include "bookkeeping/year_end/year_end.h"

#include "bookkeeping/tables.h"

#include "platform/store/large_cache.h"
#include "platform/store/query.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>


namespace bookkeeping {

using store::Error;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Settled or reversed: what leaves the current year.
const char *kFinished = "Zatwierdzony = 'K' AND (Rozliczony = 'R' OR Storno = 'X')";

} // namespace

YearEnd::YearEnd(store::Database &db) : db_(db) {}

bool YearEnd::hasEnteredDocuments()
{
    store::Query q(db_);
    // COALESCE makes a NULL mark count as unposted; LIMIT 1 stops at the first such document.
    q.setSql(QStringLiteral("SELECT 1 AS found FROM ddkn WHERE COALESCE(Zatwierdzony, '') <> 'K' LIMIT 1"));
    q.open();
    return !q.isEmpty();
}

// An empty or unknown index name gives an empty list, so closeYear numbers by record id alone.
QStringList YearEnd::indexColumns(store::Database &db, const QString &indexName)
{
    if (indexName.isEmpty())
        return {};
    const store::IndexDef *index = db.layout(QStringLiteral("ddkn"))->findIndex(indexName);
    return index ? index->fields : QStringList{};
}

YearEnd::Result YearEnd::closeYear(const QDate &today, const QStringList &order, const Progress &progress)
{
    store::Transaction tx(db_);
    store::LargeCache cache(db_);
    Result result;
    store::Query q(db_);
    // The first parameters record by _id is the one whose year is read and raised; with none the
    // close throws before touching any document.
    q.setSql(QStringLiteral("SELECT _id, Rok FROM dparam ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty())
        throw Error(s("Brak parametrów programu (tabela dparam)."));
    const QVariant dparamId = q.value(QStringLiteral("_id"));
    result.newYear = int(q.integer(QStringLiteral("Rok"))) + 1;

    // Counted before archiving, so total covers archived, carried and kept documents alike.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM ddkn"));
    q.open();
    const int total = int(q.integer(QStringLiteral("n")));

    // The archive takes every column as it stands.
    const auto layout = db_.layout(QStringLiteral("ddkn"));
    QStringList columns;
    for (int i = 0; i < layout->fieldCount(); ++i)
        columns << layout->sqlColumn(i);
    const QString list = columns.join(QLatin1String(", "));
    // The same column list on both sides copies every field into the same column of "ddknzo",
    // including _id.
    result.archived = db_.execute(QStringLiteral("INSERT INTO ddknzo (%1) SELECT %1 FROM ddkn WHERE %2")
                                      .arg(list, QLatin1String(kFinished)));
    const int deleted = db_.execute(QStringLiteral("DELETE FROM ddkn WHERE %1").arg(QLatin1String(kFinished)));
    if (deleted != result.archived)
        throw Error(s("Nie udało się przenieść dokumentów do archiwum."));
    if (progress)
        progress(result.archived, total);

    // The open documents, numbered in the order the clerk sees them.
    QStringList orderBy;
    // Each order column must exist in "ddkn" or the close throws. _id is appended last so that
    // equal values still get a fixed numbering.
    for (const QString &c : order) {
        const int i = layout->indexOf(c);
        if (i < 0)
            throw Error(s("Nieznane pole porządku: %1").arg(c));
        orderBy << layout->sqlColumn(i);
    }
    orderBy << QStringLiteral("_id");
    std::vector<qint64> carried;
    // After the DELETE, every posted document left in "ddkn" is an open one to carry over.
    db_.readIds(QStringLiteral("SELECT _id FROM ddkn WHERE Zatwierdzony = 'K' ORDER BY %1")
                    .arg(orderBy.join(QLatin1String(", "))),
                {}, carried);
    result.carried = int(carried.size());
    // What is neither archived nor carried is unposted and stays untouched.
    result.kept = total - result.archived - result.carried;

    // Each document changed and numbered by one statement for a run of them
    // (row ids and numbers are the book's own integers): a statement per
    // document costs a round trip each on a server and most of the close on
    // SQLite.
    const QString change = QStringLiteral(
        "UPDATE ddkn SET Zatwierdzony = '', Rozliczony = '', "
        "Dkwotawn = CASE WHEN Rodzaj = 'N' THEN Kwota ELSE Dkwotawn END, "
        "Dkwotama = CASE WHEN Rodzaj = 'Z' THEN Kwota ELSE Dkwotama END, "
        "Dsymbol = :bo, Ddatadow = :today, Drok = :year, Dnumer = v.column2, _ver = _ver + 1 "
        "FROM (VALUES %1) AS v WHERE ddkn._id = v.column1");
    const QVariantMap values{{QStringLiteral("bo"), QString::fromLatin1(mark::OpeningBalance)},
                             {QStringLiteral("today"), today},
                             {QStringLiteral("year"), result.newYear}};
    // Some ten runs, so that the clerk sees the close go on; never fewer than
    // 500 documents in one.
    const std::size_t run = std::max<std::size_t>(500, carried.size() / 10 + 1);
    int done = result.archived;
    for (std::size_t from = 0; from < carried.size(); from += run) {
        const std::size_t to = std::min(carried.size(), from + run);
        QString rows;
        rows.reserve(int(to - from) * 16);
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                rows += u',';
            // Numbers come from the position in the whole sorted list, so they run on from 1
            // across runs: the second run of 500 starts at 501.
            rows += u'(' + QString::number(carried[i]) + u',' + QString::number(qint64(i) + 1) + u')';
        }
        // A row count below the run size means some id was not updated; the close throws before
        // commit.
        if (db_.execute(change.arg(rows), values) != int(to - from))
            throw Error(s("Nie udało się przenieść dokumentów do nowego roku."));
        done += int(to - from);
        if (progress)
            progress(done, total);
    }

    db_.execute(QStringLiteral("UPDATE dparam SET Rok = :y, _ver = _ver + 1 WHERE _id = :id"),
                {{QStringLiteral("y"), result.newYear}, {QStringLiteral("id"), dparamId}});
    if (progress)
        progress(total, total);
    tx.commit();
    // Observers of "ddkn" are told only after the commit.
    db_.notifyWritten(QStringLiteral("ddkn"), nullptr);
    return result;
}

// Only "ddkn" is emptied; "ddknzo" and the dictionaries stay. The parameters record must exist
// before anything is deleted.
int YearEnd::deleteAllDocuments(int year)
{
    store::Transaction tx(db_);
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT _id FROM dparam ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty())
        throw Error(s("Brak parametrów programu (tabela dparam)."));
    const int n = db_.execute(QStringLiteral("DELETE FROM ddkn"));
    db_.execute(QStringLiteral("UPDATE dparam SET Rok = :y, _ver = _ver + 1 WHERE _id = :id"),
                {{QStringLiteral("y"), year}, {QStringLiteral("id"), q.value(QStringLiteral("_id"))}});
    tx.commit();
    return n;
}

} // namespace bookkeeping
