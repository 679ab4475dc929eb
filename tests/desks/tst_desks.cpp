// Four clerks' desks doing random steps on one database at once: afterwards
// no number is drawn twice, every identifier's rests add up, no position is
// in two titles, no payment step counted twice or lost, and every refusal
// comes with its message.
#include "desks.h"
#include "engines.h"

#include "bookkeeping/settlement/settlement.h"
#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// What a refused step may tell the clerk.
const char *const kMessages[] = {
    "^Dokument zatwierdzony !$",
    "^Dokument nie jest zatwierdzony\\.$",
    "^Dokument jest już wystornowany\\.$",
    "^Dokument został rozliczony\\.$",
    "^Podany symbol i numer dokumentu już istnieje !\\.$",
    "^Nie znaleziono rekordu\\.$",
    "^Nie znaleziono decyzji !$",
    "^Należność została już rozliczona na innym stanowisku\\.$",
    "^Rozliczenie należności zostało już wycofane na innym stanowisku\\.$",
    "^Przedpłata decyzji została zmieniona na innym stanowisku\\. Rozlicz należność ponownie\\.$",
    "^Należność jest rozliczona\\.$",
    "^Najpierw usuń należność z Upomnień\\.$",
    "^Nie osiągnięto daty granicznej \\(zobacz menu->parametry\\)$",
    "^Należność .+ jest już w upomnieniu nr \\d+ z tego dnia\\.$",
    "^Pozycja .+ została usunięta z upomnienia na innym stanowisku\\.$",
    "^Pozycja .+ jest już w tytule .+\\.$",
    "^Tytuł został w międzyczasie usunięty przez inny program\\.$",
    // The store's own, for a record a grid shows that another desk changed.
    "^Rekord został (w międzyczasie )?(usunięty|zmieniony) przez inny program\\.",
};

bool known(const QString &message)
{
    if (message == store::Database::busyText())
        return true;
    for (const char *m : kMessages)
        if (QRegularExpression(QString::fromUtf8(m)).match(message).hasMatch())
            return true;
    return false;
}

QStringList column(store::Database &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = db.run(sql);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestDesks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { tools::declareAllTables(); }
    void fourDesks();
};

void TestDesks::fourDesks()
{
    const testing::Engine engine = testing::engineUnderTest();
    ORDAX_REQUIRE_ENGINE(engine);
    testing::TestLocation location(engine);
    QCOMPARE(testing::prepareDesks(QStringLiteral(DESK_CLERK), location.path()), 0);
    const testing::DeskRun run = testing::runDesks(QStringLiteral(DESK_CLERK), location.path(), 1000, {1, 2, 3, 4});
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.exitCodes, QList<int>({0, 0, 0, 0}));
    QCOMPARE(run.steps, 4000);

    QStringList unknown;
    for (const QString &l : run.lines)
        if (l.startsWith(QLatin1String("refused ")) && !known(l.mid(8)))
            unknown << l.mid(8);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));

    store::Database db(QStringLiteral("check"), location.path());
    bookkeeping::Settlement(db).run(bookkeeping::Settlement::Mode::Normal);

    // No number drawn twice in any series.
    for (const char *sql : {
             "SELECT Numer FROM upn GROUP BY Numer HAVING COUNT(*) > 1",
             "SELECT \"05_numer\" FROM tytn GROUP BY \"05_numer\" HAVING COUNT(*) > 1",
             "SELECT Dsymbol, Dnumer, Drok FROM ddkn GROUP BY Dsymbol, Dnumer, Drok HAVING COUNT(*) > 1",
             "SELECT Numer FROM ren GROUP BY Numer HAVING COUNT(*) > 1",
             "SELECT Id_ddkn FROM ddkn GROUP BY Id_ddkn HAVING COUNT(*) > 1",
             "SELECT Id_ren FROM ren GROUP BY Id_ren HAVING COUNT(*) > 1",
             "SELECT Id_upn FROM upn GROUP BY Id_upn HAVING COUNT(*) > 1",
             "SELECT Id_upp FROM upp GROUP BY Id_upp HAVING COUNT(*) > 1",
             "SELECT Id_tytn FROM tytn GROUP BY Id_tytn HAVING COUNT(*) > 1",
             "SELECT Id_FKRN FROM sfkrn GROUP BY Id_FKRN HAVING COUNT(*) > 1",
             // An entry goes into one reminder of a day.
             "SELECT p.Faktura, n.Data FROM upp p JOIN upn n ON n.Id_upn = p.Id_upn "
             "GROUP BY p.Faktura, n.Data HAVING COUNT(*) > 1",
             // Counters stand above every number in use.
             "SELECT 'up_numer' FROM param WHERE up_numer <= (SELECT MAX(Numer) FROM upn)",
             "SELECT 'tyt_numer' FROM param WHERE tyt_numer <= (SELECT MAX(\"05_numer\") FROM tytn)",
             "SELECT 'Id_upn' FROM param WHERE Id_upn <= (SELECT MAX(Id_upn) FROM upn)",
             "SELECT 'Id_upp' FROM param WHERE Id_upp <= (SELECT MAX(Id_upp) FROM upp)",
             "SELECT 'Id_tytn' FROM param WHERE Id_tytn <= (SELECT MAX(Id_tytn) FROM tytn)",
             "SELECT 'Id_sfkrn' FROM param WHERE Id_sfkrn <= (SELECT MAX(Id_FKRN) FROM sfkrn)",
             "SELECT 'Id_ren' FROM rparam WHERE Id_ren <= (SELECT MAX(Id_ren) FROM ren)",
             "SELECT 'Id_ddkn' FROM dparam WHERE Id_ddkn <= (SELECT MAX(Id_ddkn) FROM ddkn)",
             "SELECT s.Symbol FROM desymbol s WHERE s.Numer <= (SELECT MAX(d.Dnumer) FROM ddkn d WHERE d.Dsymbol = s.Symbol)",
         })
        QVERIFY2(column(db, QString::fromUtf8(sql)).isEmpty(), sql);

    // Each identifier's rests after the settlement: what is owed less the
    // open payments equals the receivables less the payments; never both
    // sides open, no rest below a grosz.
    const QString group = QStringLiteral(
        "FROM ddkn WHERE Zatwierdzony = 'K' AND Storno = '' GROUP BY Kkontrahent, Diden ");
    QCOMPARE(column(db, QStringLiteral("SELECT Kkontrahent, Diden ") + group
                            + QStringLiteral("HAVING ABS(SUM(CASE WHEN Rodzaj = 'N' THEN Kwota ELSE -Kwota END)"
                                             " - SUM(Dkwotawn - Dkwotama)) > 0.005")),
             QStringList());
    QCOMPARE(column(db, QStringLiteral("SELECT Kkontrahent, Diden ") + group
                            + QStringLiteral("HAVING SUM(CASE WHEN Rodzaj = 'N' AND Kwota > 0 THEN 1 ELSE 0 END) > 0"
                                             " AND SUM(CASE WHEN Rodzaj = 'Z' AND Kwota > 0 THEN 1 ELSE 0 END) > 0")),
             QStringList());
    QCOMPARE(column(db, QStringLiteral("SELECT Id_ddkn FROM ddkn WHERE Kwota > 0 AND Kwota < 0.005")), QStringList());

    // No position in two titles: each title made holds the positions it
    // took, a position marked taken belongs to a title that exists.
    QHash<qint64, qint64> takenBy;
    const QStringList titles = column(db, QStringLiteral("SELECT Id_tytn, \"05_numer\" FROM tytn"));
    QHash<qint64, qint64> numberOf;
    for (const QString &t : titles)
        numberOf.insert(t.section(QLatin1Char('|'), 0, 0).toLongLong(), t.section(QLatin1Char('|'), 1).toLongLong());
    for (const QString &l : run.lines) {
        if (!l.startsWith(QLatin1String("title ")))
            continue;
        const QStringList w = l.split(QLatin1Char(' '));
        const qint64 id = w[1].toLongLong();
        if (!numberOf.contains(id))
            continue;
        for (int i = 2; i < w.size(); ++i) {
            QVERIFY2(!takenBy.contains(w[i].toLongLong()), qPrintable(l));
            takenBy.insert(w[i].toLongLong(), id);
            const QStringList mark = column(db, QStringLiteral("SELECT Tytul, Tytul_num FROM upp WHERE Id_upp = ") + w[i]);
            if (!mark.isEmpty()) // the reminder may have gone since
                QCOMPARE(mark.first(), QStringLiteral("1|%1").arg(numberOf.value(id)));
        }
    }
    QCOMPARE(column(db, QStringLiteral("SELECT Id_upp FROM upp WHERE Tytul = 1 AND Tytul_num NOT IN "
                                       "(SELECT \"05_numer\" FROM tytn)")),
             QStringList());

    // Every settlement of a receivable still there was withdrawn at most
    // once, and it is settled exactly when one more settlement than
    // withdrawal went through.
    QHash<qint64, int> balance;
    for (const QString &l : run.lines)
        if (l.startsWith(QLatin1String("ren ")))
            balance[l.section(QLatin1Char(' '), 1, 1).toLongLong()] += l.endsWith(QLatin1String("settled")) ? 1 : -1;
    for (const QString &r : column(db, QStringLiteral("SELECT Id_ren, Rozliczone FROM ren"))) {
        const qint64 id = r.section(QLatin1Char('|'), 0, 0).toLongLong();
        const bool settled = r.section(QLatin1Char('|'), 1) == QLatin1String("R");
        QVERIFY2(balance.value(id) == (settled ? 1 : 0), qPrintable(r));
    }
    QCOMPARE(column(db, QStringLiteral("SELECT Id_red FROM red WHERE Przedplata < 0")), QStringList());

    qInfo("%s: %d steps, %d refused", testing::engineName(engine), run.steps, run.refusals);
}

QTEST_GUILESS_MAIN(TestDesks)
#include "tst_desks.moc"
