#include "engines.h"
#include "platform/store/appender.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;

namespace {

const QString kItems = QStringLiteral("tst_appended");

// Every stored column of every row, raw, in insertion order.
QStringList raw(Database &db)
{
    QStringList out;
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM tst_appended ORDER BY _id"));
    while (q.next()) {
        QStringList values;
        for (int i = 2; i < q.record().count(); ++i) // past _id and _ver
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestAppender : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestLocation> dir_;
    std::unique_ptr<Database> db_;

private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        Catalog::instance().add(TableDef{kItems,
                                         {longInt("Id"), alpha("Nazwa", 5), money("Kwota"), date("Data"),
                                          shortInt("Lp"), logical("Znak")},
                                         {index("nazwa1", {"Nazwa"})}});
    }

    void init()
    {
        dir_ = std::make_unique<testing::TestLocation>();
        db_ = std::make_unique<Database>(QStringLiteral("test"), dir_->path(), true);
        syncSchema(*db_, {kItems});
    }

    void cleanup()
    {
        db_.reset();
        dir_.reset();
    }

    // The same values land in the database exactly as a view posts them.
    void storesLikeAView()
    {
        struct Row {
            QVariant id, name, amount, date, lp, mark;
        };
        const QList<Row> rows{
            {1, QStringLiteral("Łódź Bałuty"), 12.5, QDate(2024, 2, 29), 3, 1},
            {QVariant(), QString(), QVariant(), QDate(), QVariant(), QVariant()},
            {-7, QStringLiteral(" "), 0.0, QDate(1999, 12, 31), 0, 0},
        };
        {
            Table t(*db_, kItems);
            t.open();
            for (const Row &r : rows) {
                t.append();
                t.setValue(QStringLiteral("Id"), r.id);
                t.setValue(QStringLiteral("Nazwa"), r.name);
                t.setValue(QStringLiteral("Kwota"), r.amount);
                t.setValue(QStringLiteral("Data"), r.date);
                t.setValue(QStringLiteral("Lp"), r.lp);
                t.setValue(QStringLiteral("Znak"), r.mark);
                t.post();
            }
        }
        const QStringList byView = raw(*db_);
        db_->execute(QStringLiteral("DELETE FROM tst_appended"));

        Appender a(*db_, kItems);
        for (const Row &r : rows) {
            if (!r.id.isNull())
                a.setInteger(a.field(QStringLiteral("Id")), r.id.toLongLong());
            if (!r.name.isNull())
                a.setText(a.field(QStringLiteral("nazwa")), r.name.toString());
            if (!r.amount.isNull())
                a.setNumber(a.field(QStringLiteral("Kwota")), r.amount.toDouble());
            a.setDate(a.field(QStringLiteral("Data")), r.date.toDate());
            if (!r.lp.isNull())
                a.setInteger(a.field(QStringLiteral("Lp")), r.lp.toLongLong());
            if (!r.mark.isNull())
                a.setInteger(a.field(QStringLiteral("Znak")), r.mark.toLongLong());
            a.post();
        }
        QCOMPARE(a.count(), 3);
        QCOMPARE(raw(*db_), byView);
        QCOMPARE(byView[0], QStringLiteral("1|Łódź |12.5|2024-02-29|3|1"));
        QCOMPARE(byView[1], QStringLiteral("<null>||<null>|<null>|<null>|<null>"));
    }

    // Open views read again once the appender is done.
    void viewsSeeTheRows()
    {
        Table t(*db_, kItems);
        t.open();
        QCOMPARE(t.recordCount(), 0);
        {
            Transaction tx(*db_);
            Appender a(*db_, kItems);
            for (int i = 1; i <= 3; ++i) {
                a.setInteger(a.field(QStringLiteral("Id")), i);
                a.post();
            }
            a.finish();
            tx.commit();
        }
        QCOMPARE(t.recordCount(), 3);
    }

    void misuse_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << "field" << "nie ma pola \"Brak\"";
        QTest::newRow("text into a number") << "type" << "ma inny typ";
        QTest::newRow("refused by the database") << "refused" << "w tabeli \"tst_appended\"";
    }

    void misuse()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        if (db_->isServer())
            db_->execute(QStringLiteral("ALTER TABLE tst_appended ADD CONSTRAINT refuse CHECK (id IS NOT NULL)"));
        else
            db_->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tst_appended "
                                        "BEGIN SELECT RAISE(ABORT, 'nie'); END"));
        Appender a(*db_, kItems);
        try {
            if (what == QLatin1String("field"))
                a.field(QStringLiteral("Brak"));
            else if (what == QLatin1String("type"))
                a.setText(a.field(QStringLiteral("Kwota")), QStringLiteral("1"));
            else {
                a.post();
                a.finish(); // a server takes records in batches
            }
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QVERIFY(raw(*db_).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppender)
#include "tst_appender.moc"
