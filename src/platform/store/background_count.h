#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace store {

// Counts rows on a connection of its own, in a thread of its own: a grid
// shows its rows at once and learns their exact places a moment later,
// without the clerk waiting for the count. The connection sees what is
// committed, so only counts asked outside a write transaction come here.
class BackgroundCount : public QObject {
    Q_OBJECT
public:
    using Statements = std::vector<std::pair<QString, QVariantMap>>; // COUNT(*) statements, summed

    // `connectionName` names the connection whose place and login it copies.
    explicit BackgroundCount(const QString &connectionName, bool server, QObject *parent = nullptr);
    ~BackgroundCount() override;

    // A newer request of the same owner replaces one not yet begun.
    void request(quint64 owner, quint64 ticket, Statements statements);
    void forget(quint64 owner);
    // `PRAGMA synchronous` as the counting connection read it back once
    // opened; -1 before that and on a server.
    int synchronous() const { return synchronous_.load(); }

Q_SIGNALS:
    // In the thread of this object; rows < 0 when the count failed.
    void counted(quint64 owner, quint64 ticket, int rows);

private:
    struct Job {
        quint64 owner = 0, ticket = 0;
        Statements statements;
    };
    void work();

    QString source_, name_;
    bool server_ = false;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::atomic<int> synchronous_{-1};
    std::thread thread_;
};

} // namespace store
