#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace store {

// Copies the write-ahead log of an embedded database back into its file on a
// connection and thread of its own. SQLite would otherwise do it inside the
// commit that filled the log, and the clerk would wait for a copy of every page
// a long step wrote (the year close, a load) on top of the step itself. The
// copy waits for no one and no one waits for it: readers and writers go on.
class Checkpointer {
public:
    // Takes over the copying from `connection`, a connection to `file`.
    Checkpointer(sqlite3 *connection, const QString &file);
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // Pages of log after which a commit asks for a copy (SQLite's own default).
    static constexpr int kPages = 1000;

    // The copies done so far (for tests).
    int done() const;
    // `PRAGMA synchronous` as the copying connection reads it back; -1 without one.
    int synchronous() const { return synchronous_; }

private:
    static int committed(void *self, sqlite3 *, const char *, int pages);
    void request();
    void work();

    sqlite3 *connection_;
    sqlite3 *own_ = nullptr;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool wanted_ = false, stop_ = false;
    int done_ = 0;
    int synchronous_ = -1;
    std::thread thread_;
};

} // namespace store
