/*
 * Runs COUNT statements on a worker thread started by the constructor, which owns a cloned
 * connection. request() queues a job under lock_ and wakes the thread. The thread takes jobs in
 * order, opens the connection on the first job, sums each job's results and emits counted back on
 * the object's thread. The destructor sets stop_, drops queued jobs and joins the thread.
 */
#include "background_count.h"

#include "database.h"
#include "durability.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace store {

namespace {
// Numbers every clone, so two counters cloned from the same connection never share a name.
std::atomic<quint64> g_connections{0};
}

BackgroundCount::BackgroundCount(const QString &connectionName, bool server, QObject *parent)
    : QObject(parent), source_(connectionName),
      name_(QStringLiteral("%1-count-%2").arg(connectionName).arg(++g_connections)), server_(server)
{
    thread_ = std::thread([this] { work(); });
}

BackgroundCount::~BackgroundCount()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
        // Queued jobs are dropped; a job already taken finishes before join returns.
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundCount::request(quint64 owner, quint64 ticket, Statements statements)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = jobs_.begin(); it != jobs_.end();)
            it = it->owner == owner ? jobs_.erase(it) : it + 1;
        jobs_.push_back({owner, ticket, std::move(statements)});
    }
    wake_.notify_all();
}

void BackgroundCount::forget(quint64 owner)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = jobs_.begin(); it != jobs_.end();)
        it = it->owner == owner ? jobs_.erase(it) : it + 1;
}

void BackgroundCount::work()
{
#ifdef __linux__
    // The clerk's own work comes first.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    {
        // The connection is made here: a connection belongs to the thread that opens it.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source_, name_);
        if (!server_)
            db.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        bool open = false;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> g(lock_);
                wake_.wait(g, [this] { return stop_ || !jobs_.empty(); });
                // stop_ is checked before the queue, so jobs left queued at shutdown never run.
                if (stop_)
                    break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // A failed open is tried again with the next job; meanwhile every job reports -1.
            if (!open) {
                open = db.open();
                if (open && !server_) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
                    // It only reads; set as everywhere, so no connection is the exception.
                    q.exec(QLatin1String(kSqliteDurability));
                    if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
                        synchronous_ = q.value(0).toInt();
                }
            }
            // The first column of each statement is summed: 40 and 2 give 42. One failure makes
            // the whole job -1.
            int rows = open ? 0 : -1;
            for (const auto &[sql, params] : job.statements) {
                if (rows < 0)
                    break;
                QSqlQuery q(db);
                q.setForwardOnly(true);
                bool ok = q.prepare(rewriteSql(sql));
                for (auto it = params.cbegin(); ok && it != params.cend(); ++it) {
                    QVariant v = it.value();
                    // Dates are bound as ISO text, invalid dates as NULL, and bools as 1 or 0.
                    if (v.typeId() == QMetaType::QDate)
                        v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
                    else if (v.typeId() == QMetaType::Bool)
                        v = v.toBool() ? 1 : 0;
                    // Keys may be given with or without the leading colon.
                    q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), v);
                }
                if (ok && q.exec() && q.next())
                    rows += q.value(0).toInt();
                else
                    rows = -1;
            }
            // Queued, so counted is emitted in this object's thread, not in the worker.
            QMetaObject::invokeMethod(
                this, [this, owner = job.owner, ticket = job.ticket, rows] { Q_EMIT counted(owner, ticket, rows); },
                Qt::QueuedConnection);
        }
        db.close();
    }
    // The connection is removed only after the block ends, once the QSqlDatabase handle is gone.
    QSqlDatabase::removeDatabase(name_);
}

} // namespace store
