#include "checkpointer.h"
#include "durability.h"

#include <sqlite3.h>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace store {

Checkpointer::Checkpointer(sqlite3 *connection, const QString &file) : connection_(connection)
{
    // Opened here, used only by the thread later on. Without a connection of
    // its own the commits copy, as SQLite does.
    if (sqlite3_open_v2(file.toUtf8().constData(), &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(own_);
        own_ = nullptr;
        return;
    }
    // The copy writes the database file: it syncs as every other connection does.
    sqlite3_exec(own_, kSqliteDurability, nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(own_, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        synchronous_ = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // Replaces SQLite's own copying at commit (which is a hook of the same kind).
    sqlite3_wal_hook(connection_, &Checkpointer::committed, this);
}

Checkpointer::~Checkpointer()
{
    if (!own_)
        return;
    sqlite3_wal_autocheckpoint(connection_, kPages);
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    sqlite3_close(own_);
}

int Checkpointer::done() const
{
    std::lock_guard<std::mutex> g(lock_);
    return done_;
}

int Checkpointer::committed(void *self, sqlite3 *, const char *, int pages)
{
    if (pages >= kPages)
        static_cast<Checkpointer *>(self)->request();
    return SQLITE_OK;
}

void Checkpointer::request()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        wanted_ = true;
        if (!thread_.joinable())
            thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
}

void Checkpointer::work()
{
#ifdef __linux__
    // The clerk's own work comes first.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    for (;;) {
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [this] { return stop_ || wanted_; });
            if (stop_)
                break;
            wanted_ = false;
        }
        // A connection sees the log only once it has read the database.
        sqlite3_exec(own_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        // PASSIVE: copies what no reader still needs, never waits for a lock.
        sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        std::lock_guard<std::mutex> g(lock_);
        ++done_;
    }
}

} // namespace store
