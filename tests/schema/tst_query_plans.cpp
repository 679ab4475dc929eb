// The registers walk their views along the order's index: a screenful is read
// by a key range and a LIMIT, never by sorting every row the filter lets
// through. An index added for some other reading (a summary's covering index)
// may make SQLite's planner, which has no statistics, prefer it for the
// filter and sort the whole register on each step. These cases run the
// programs' own views and look at the plan of every ordered statement.
#include "bookkeeping/frame/data_module.h"
#include "dunning/frame/data_module.h"
#include "platform/store/database.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// Statements a connection runs, with their parameters written in.
class Tracer {
public:
    // Reaches the raw SQLite connection behind the Qt driver; if the handle's type name is not
    // "sqlite3*", handle_ stays null and active() reports false.
    explicit Tracer(store::Database &db)
    {
        const QVariant h = db.sql().driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            handle_ = *static_cast<sqlite3 *const *>(h.data());
        // Registers a per-statement callback with this object as context, so the Tracer must not
        // outlive the connection's use; the destructor unregisters it.
        if (handle_)
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &Tracer::traced, this);
    }
    ~Tracer()
    {
        if (handle_)
            sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
    }
    bool active() const { return handle_ != nullptr; }
    // Hands back the statements collected so far and leaves the list empty, so each call returns
    // only what ran since the previous one.
    QStringList take() { return std::exchange(statements_, {}); }

private:
    // Called as each statement starts. sqlite3_expanded_sql writes the bound parameters into the
    // text so the plan can be explained later; a null result skips that statement. The string must
    // be released with sqlite3_free.
    static int traced(unsigned, void *self, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        if (sql) {
            static_cast<Tracer *>(self)->statements_ << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3 *handle_ = nullptr;
    QStringList statements_;
};

// SQLite's plan of a statement, one line per step.
QString planOf(const QString &file, const QString &sql)
{
    // Uses its own read-only connection to the same file, so explaining a plan does not run on the
    // traced connection.
    sqlite3 *db = nullptr;
    QString plan;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        // Each row of EXPLAIN QUERY PLAN carries the step's description in column 3; one line is
        // appended per step.
        const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))) + u'\n';
        } else {
            // A statement that does not prepare yields text starting with "not", which
            // walksAlongTheOrder treats as a failure.
            plan = QStringLiteral("not prepared: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(s);
    }
    // Closes even when opening failed, since sqlite3_open_v2 may hand back a handle on error;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return plan;
}

} // namespace

class TestQueryPlans : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<dunning::TDM> rivovo_;
    std::unique_ptr<bookkeeping::TDM> dochody_;

    // Maps a row's view name to a table of one of the two data modules; null for any other name.
    store::Table *view(const QString &name) const
    {
        if (name == QLatin1String("Tsfkrn"))
            return rivovo_->Tsfkrn;
        if (name == QLatin1String("Tupn"))
            return rivovo_->Tupn;
        if (name == QLatin1String("Ttytn"))
            return rivovo_->Ttytn;
        if (name == QLatin1String("Tddkn"))
            return dochody_->Tddkn;
        if (name == QLatin1String("Tddkn_r"))
            return dochody_->Tddkn_r;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Prepares the database in the temporary directory before rows are inserted into its
        // tables.
        tools::upgradeDatabase(dir_.path());
        {
            store::Database db(QStringLiteral("setup"), dir_.path());
            if (db.isServer())
                QSKIP("The plans looked at are SQLite's.");
            // All four inserts share one transaction and are committed together.
            store::Transaction tx(db);
            // Enough rows that every view has a first, a middle and a last record.
            db.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datpla, datdok, nalzap, kwotaw, kwndat_1, "
                "id_kop, ident_) SELECT i, 'FV', i, date('2024-01-01', '+' || i || ' days'), "
                "date('2024-01-15', '+' || i || ' days'), date('2024-01-01', '+' || i || ' days'), "
                "CASE WHEN i % 10 = 0 THEN 90 ELSE 78 END, i, 222, 1 + i % 7, 'FV/' || i FROM n"));
            // k_numer is 1 + i % 7, so it takes values 1 to 7 repeatedly, and orders on it walk
            // through runs of equal keys.
            db.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO upn (id_upn, numer, data, k_numer, kwota, anulowane) "
                "SELECT i, i, date('2024-02-01', '+' || i || ' days'), 1 + i % 7, 10, 0 FROM n"));
            db.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO tytn (id_tytn, \"05_numer\", \"06_data\", \"13_nip\", \"33_kwota\", us, anulowane) "
                "SELECT i, i, date('2024-03-01', '+' || i || ' days'), '000-000-00-' || i, i, 1 + i % 2, 0 FROM n"));
            db.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO ddkn (id_ddkn, kkontrahent, ktyp, kparagraf, kwn, kma, dsymbol, dnumer, drok, diden, "
                "ddatadok, ddataplatnosci, ddatadow, rodzaj, zatwierdzony, storno, kwota, rozliczony, dkwotawn) "
                "SELECT i, 1 + i % 7, 1, 1, 1, 2, 'FA', i, 2024, 'D' || i, date('2024-01-01', '+' || i || ' days'), "
                "date('2024-01-20', '+' || i || ' days'), date('2024-01-01', '+' || i || ' days'), "
                "CASE WHEN i % 2 = 0 THEN 'N' ELSE 'Z' END, 'K', '', 10 + i, '', 10 + i FROM n"));
            tx.commit();
        }
        // Points at the temporary directory. It is set before either data module is built and
        // unset only after both are reset in cleanupTestCase.
        qputenv("KW_RIVOVO", dir_.path().toLocal8Bit());
        rivovo_ = std::make_unique<dunning::TDM>();
        dochody_ = std::make_unique<bookkeeping::TDM>();
    }

    void cleanupTestCase()
    {
        // Modules go first and the variable last, reversing the order of setup.
        dochody_.reset();
        rivovo_.reset();
        qunsetenv("KW_RIVOVO");
    }

    void walksAlongTheOrder_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("order");
        // The unsettled-entries register under each order it offers.
        for (const char *ix : {"SYMDOW1", "NUMDOW1", "IDENT_1", "DATDOK1", "DATPLA1", "ID_KOP1"})
            QTest::addRow("rivovo entries %s", ix) << "Tsfkrn" << ix;
        // The registers of reminders and of titles under their orders.
        for (const char *ix : {"numer1", "data1", "k_nazwa1", "k_miasto1", "k_nip1"})
            QTest::addRow("rivovo reminders %s", ix) << "Tupn" << ix;
        for (const char *ix : {"5_numer1", "6_data1", "13_nip1", "32_okres1", "33_kwota1"})
            QTest::addRow("rivovo titles %s", ix) << "Ttytn" << ix;
        // dochody's documents under the orders of the document grid, and the
        // receivables of the settlement (filtered on approval and reversal).
        for (const char *ix : {"Dsymbol_numer_rok01", "Diden01", "Ddatadow01", "Ddatadok01", "Ddataplatnosci01",
                               "Dnumer01", "Ktyp01", "Kparagraf01", "Kkontrahent01", "Kwn01", "Kma01"})
            QTest::addRow("dochody documents %s", ix) << "Tddkn" << ix;
        for (const char *ix : {"Kkontrahent01", "Ddataplatnosci01", "Ddatadow01"})
            QTest::addRow("dochody receivables %s", ix) << "Tddkn_r" << ix;
    }

    void walksAlongTheOrder()
    {
        QFETCH(QString, view);
        QFETCH(QString, order);
        store::Table *t = this->view(view);
        QVERIFY(t);
        // Traces the view's own connection, so only statements issued by the view's moves below
        // are collected.
        Tracer tracer(t->database());
        QVERIFY(tracer.active());
        // The data modules live across rows, so a view opened by an earlier row is reused as it
        // is.
        if (!t->isOpen())
            t->open();
        // After the order is switched, the view visits its start and end, jumps to the middle,
        // re-reads, and steps each way. With 60 upn rows, moveTo targets record 30.
        t->setIndexName(order);
        t->first();
        t->last();
        QVERIFY(t->moveTo(t->recordCount() / 2));
        t->refresh();
        t->next();
        t->prior();
        const QStringList statements = tracer.take();
        int ordered = 0;
        for (const QString &sql : statements) {
            // Only ordered statements matter; text starting with "--" is skipped.
            if (!sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) || sql.startsWith(QLatin1String("--")))
                continue;
            ++ordered;
            const QString plan = planOf(t->database().fileName(), sql);
            // A TEMP B-TREE step means SQLite sorts the filtered rows instead of walking the
            // order's index; the message shows the statement and its plan.
            QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")) && !plan.startsWith(QLatin1String("not")),
                     qPrintable(QStringLiteral("%1\n%2").arg(sql, plan)));
        }
        // Ensures at least one ordered statement was traced, so a row cannot pass by issuing none.
        QVERIFY(ordered > 0);
    }
};

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_query_plans.moc"
