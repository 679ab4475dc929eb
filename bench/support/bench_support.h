#pragma once

// What every benchmark needs: timing, the sqlite3 tool as the reference, and
// the figures printed side by side with their ratio and goal.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace bench {

double ms(const QElapsedTimer &t);

// Milliseconds `work` takes.
double timeMs(const std::function<void()> &work);
// The best of `runs` runs of `work`, in milliseconds.
double bestOfMs(int runs, const std::function<void()> &work);

// The sqlite3 tool run on a database file with a script.
struct ToolRun {
    bool ok = false;
    double wallMs = 0;                 // the whole run, start to end
    std::vector<double> statementMs;   // per timed statement (with timeEach)
    QString error;
};
// With `timeEach` every statement is timed by the tool's own timer (its wall
// time, or its CPU time where the wall time is below the 1 ms resolution)
// and its output is thrown away.
ToolRun runSqlite3(const QString &databaseFile, const QString &script, bool timeEach = false);
// The statements joined into a script, each ended with ';'.
QString script(const QStringList &statements);
// A statement with its `:named` parameters written in, as the tool takes it
// (dates quoted in ISO form).
QString withValues(QString sql, const QVariantMap &params);

// Figures beside their reference: what, ours, the reference, the ratio and
// the goal (a ratio or a time), as one table.
class FigureTable {
public:
    explicit FigureTable(QString ours = QStringLiteral("ours"), QString reference = QStringLiteral("sqlite3 tool"));
    // A figure in milliseconds; a reference of 0 or less prints "-".
    void add(const QString &what, double oursMs, double referenceMs = -1, const QString &goal = QString());
    // A figure in another unit, already written out.
    void addText(const QString &what, const QString &ours, const QString &reference = QString(),
                 const QString &goal = QString());
    void print(const QString &title = QString()) const;

private:
    struct Row {
        QString what, ours, reference, ratio, goal;
    };
    QString oursCaption_, referenceCaption_;
    std::vector<Row> rows_;
};

QString fixed(double v, int decimals = 1);

} // namespace bench
