#pragma once

// Four clerks' desks (desk_clerk processes) started at once on one database.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

namespace testing {

struct DeskRun {
    QList<int> exitCodes;      // per desk; -1 when it did not finish in time
    QStringList lines;         // every desk's output, desk after desk
    QStringList errors;        // what the desks wrote to stderr
    int steps = 0, refusals = 0;
    qint64 elapsedMs = 0;
};

inline int prepareDesks(const QString &clerk, const QString &location)
{
    QProcess p;
    p.start(clerk, {QStringLiteral("prepare"), location});
    return p.waitForFinished(120000) ? p.exitCode() : -1;
}

inline DeskRun runDesks(const QString &clerk, const QString &location, int steps, const QList<int> &seeds)
{
    DeskRun r;
    std::vector<std::unique_ptr<QProcess>> desks;
    QElapsedTimer timer;
    timer.start();
    for (int seed : seeds) {
        desks.push_back(std::make_unique<QProcess>());
        desks.back()->start(clerk, {QStringLiteral("run"), location, QString::number(seed), QString::number(steps)});
    }
    for (auto &d : desks) {
        const bool done = d->waitForFinished(300000) && d->exitStatus() == QProcess::NormalExit;
        r.exitCodes << (done ? d->exitCode() : -1);
        r.lines << QString::fromUtf8(d->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString err = QString::fromUtf8(d->readAllStandardError()).trimmed();
        if (!err.isEmpty())
            r.errors << err;
    }
    r.elapsedMs = timer.elapsed();
    for (const QString &l : std::as_const(r.lines)) {
        if (l.startsWith(QLatin1String("steps "))) {
            const QStringList w = l.split(QLatin1Char(' '));
            r.steps += w.value(1).toInt();
            r.refusals += w.value(3).toInt();
        }
    }
    return r;
}

} // namespace testing
