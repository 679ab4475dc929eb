/*
 * Timing helpers, reference runs of the sqlite3 command-line tool, and a printer for figures side
 * by side. ms turns a QElapsedTimer's nanoseconds into milliseconds; timeMs and bestOfMs build on
 * it. script and withValues build plain SQL text, which runSqlite3 writes to the tool's standard
 * input; the tool's wall time and per-statement times come back in a ToolRun. FigureTable collects
 * rows through add and addText, then print lays them out in aligned columns with "-" in empty
 * cells.
 */
#include "bench_support.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace bench {

// Nanoseconds over 1e6, e.g. 2,500,000 ns gives 2.5 ms.
double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return ms(t);
}

double bestOfMs(int runs, const std::function<void()> &work)
{
    double best = -1;
    // With runs of 0 or below the work still runs once, so the result is never the −1 marker.
    for (int i = 0; i < std::max(1, runs); ++i) {
        const double one = timeMs(work);
        // −1 marks "no run yet", so the first run is taken as it is and later runs only lower it.
        best = best < 0 ? one : std::min(best, one);
    }
    return best;
}

QString script(const QStringList &statements)
{
    QString out;
    for (const QString &s : statements)
        out += s + QStringLiteral(";\n");
    return out;
}

QString withValues(QString sql, const QVariantMap &params)
{
    // Longest names first, so that ":ab1" is not taken for a part of ":ab10".
    QStringList names = params.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names) {
        const QVariant v = params.value(name);
        // Dates become quoted ISO text, e.g. '2016-02-01'. Every other value is written as its
        // toString(), unquoted.
        const QString literal = v.typeId() == QMetaType::QDate
                                    ? QStringLiteral("'%1'").arg(v.toDate().toString(Qt::ISODate))
                                    : v.toString();
        // \b requires a non-word character or the end after the name. So ":ab1" does not match
        // inside ":ab10", whose next character is the word character 0.
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(name)), literal);
    }
    return sql;
}

ToolRun runSqlite3(const QString &databaseFile, const QString &text, bool timeEach)
{
    ToolRun run;
    QProcess p;
    // Without per-statement timing nothing is read from standard output, so it goes to the null
    // device.
    if (!timeEach)
        p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {databaseFile});
    if (!p.waitForStarted()) {
        run.error = QStringLiteral("sqlite3 not found");
        return run;
    }
    // With timing, the tool's own dot-commands go before the script.
    p.write((timeEach ? QStringLiteral(".timer on\n.output /dev/null\n") + text : text).toUtf8());
    // Closing the write channel gives the tool end of input, so it finishes after the last
    // statement.
    p.closeWriteChannel();
    // Waits at most 3,600,000 ms (one hour). A timeout or a non-zero exit code returns the tool's
    // stderr as the error, with ok still false.
    if (!p.waitForFinished(3600000) || p.exitCode() != 0) {
        run.error = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    // The wall time includes starting the process.
    run.wallMs = ms(t);
    if (timeEach) {
        static const QRegularExpression re(
            QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
        auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext()) {
            const auto m = it.next();
            const double real = m.captured(1).toDouble();
            const double cpu = m.captured(2).toDouble() + m.captured(3).toDouble();
            // Seconds become ms. Below 0.01 s of real time, user + sys is used instead: real
            // 0.004, user 0.003, sys 0.001 gives 4.0 ms, while real 0.25 gives 250 ms.
            run.statementMs.push_back(1000.0 * (real < 0.01 ? cpu : real));
        }
    }
    run.ok = true;
    return run;
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

FigureTable::FigureTable(QString ours, QString reference)
    : oursCaption_(std::move(ours)), referenceCaption_(std::move(reference))
{
}

void FigureTable::add(const QString &what, double oursMs, double referenceMs, const QString &goal)
{
    // Decimals shrink as the figure grows: 5.123 gives "5.12 ms", 42.37 gives "42.4 ms", 250.6
    // gives "251 ms".
    Row r{what, fixed(oursMs, oursMs < 10 ? 2 : oursMs < 100 ? 1 : 0) + QStringLiteral(" ms"), QString(), QString(),
          goal};
    if (referenceMs > 0) {
        r.reference = fixed(referenceMs, referenceMs < 10 ? 2 : referenceMs < 100 ? 1 : 0) + QStringLiteral(" ms");
        // Ours over the reference, e.g. 30 ms against 20 ms gives "1.50x". Without a reference,
        // both cells stay empty and print as "-".
        r.ratio = fixed(oursMs / referenceMs, 2) + QStringLiteral("x");
    }
    rows_.push_back(r);
}

void FigureTable::addText(const QString &what, const QString &ours, const QString &reference, const QString &goal)
{
    rows_.push_back({what, ours, reference, QString(), goal});
}

void FigureTable::print(const QString &title) const
{
    // The first column is at least 8 characters wide, widened to the longest "what".
    int w = 8;
    for (const Row &r : rows_)
        w = std::max(w, int(r.what.size()));
    if (!title.isEmpty())
        std::printf("\n%s\n", qPrintable(title));
    std::printf("%-*s | %-14s | %-14s | %-7s | %s\n", w, "", qPrintable(oursCaption_), qPrintable(referenceCaption_),
                "ratio", "goal");
    for (const Row &r : rows_) {
        // Empty cells print as "-".
        auto dash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
        std::printf("%-*s | %-14s | %-14s | %-7s | %s\n", w, qPrintable(r.what), qPrintable(r.ours),
                    qPrintable(dash(r.reference)), qPrintable(dash(r.ratio)), qPrintable(dash(r.goal)));
    }
    // Flushed so the table appears before any later output of the benchmark.
    std::fflush(stdout);
}

} // namespace bench
