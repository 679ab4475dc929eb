/*
 * Reads this connection's page cache size, raises it while the object lives, and writes the saved
 * value back on destruction; on a server neither step runs.
 */
#include "large_cache.h"

#include <QSqlQuery>

namespace store {

LargeCache::LargeCache(Database &db) : db_(db)
{
    if (db_.isServer())
        return;
    QSqlQuery q = db_.run(QStringLiteral("PRAGMA cache_size"));
    if (q.next())
        before_ = q.value(0).toString();
    q.finish();
    db_.run(QStringLiteral("PRAGMA cache_size = -65536")); // 64 MB
}

LargeCache::~LargeCache()
{
    if (before_.isEmpty())
        return;
    try {
        db_.run(QStringLiteral("PRAGMA cache_size = %1").arg(before_.toInt()));
    } catch (const Error &) {
        // Only the cache of this connection stays larger.
    }
}

} // namespace store
