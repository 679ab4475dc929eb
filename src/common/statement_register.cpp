#include "common/statement_register.h"

#include "platform/store/query.h"
#include "platform/text/dates.h"

#include <QDateTime>

namespace common {

StatementRegister::Entry StatementRegister::find(const BankStatement &st)
{
    Entry e;
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Data_importu, Godzina_importu, Zamkniety FROM wyciag WHERE Program = :p "
                            "AND Rachunek = :a AND Numer = :n AND Data = :d ORDER BY _id LIMIT 1"));
    q.bind(QStringLiteral("p"), program_);
    q.bind(QStringLiteral("a"), st.account);
    q.bind(QStringLiteral("n"), st.number);
    q.bind(QStringLiteral("d"), st.date.toString(Qt::ISODate));
    q.open();
    if (q.isEmpty())
        return e;
    e.known = true;
    e.importedOn = q.date(QStringLiteral("Data_importu"));
    e.importedAt = q.text(QStringLiteral("Godzina_importu"));
    e.closed = q.integer(QStringLiteral("Zamkniety")) != 0;
    q.setSql(QStringLiteral("SELECT Linia FROM wyciagp WHERE Program = :p AND Rachunek = :a AND Numer = :n "
                            "AND Data = :d"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        e.bookedLines.insert(int(q.integer(QStringLiteral("Linia"))));
    return e;
}

QString StatementRegister::alreadyImported(const BankStatement &st, const Entry &e)
{
    return QString::fromUtf8("Wyciąg nr %1 z dnia %2 (rachunek %3) został już zaimportowany %4 o godz. %5. "
                             "Nic nie zmieniono.")
        .arg(st.number, text::formatDate(st.date, QLocale(QLocale::Polish, QLocale::Poland)), st.account,
             text::formatDate(e.importedOn, QLocale(QLocale::Polish, QLocale::Poland)), e.importedAt);
}

void StatementRegister::record(const BankStatement &st, const QList<int> &bookedLines, bool closed)
{
    const QVariantMap key{{QStringLiteral("p"), program_},
                          {QStringLiteral("a"), st.account},
                          {QStringLiteral("n"), st.number},
                          {QStringLiteral("d"), st.date.toString(Qt::ISODate)}};
    for (int line : bookedLines) {
        QVariantMap v = key;
        v.insert(QStringLiteral("l"), line);
        db_.execute(QStringLiteral("INSERT INTO wyciagp (Program, Rachunek, Numer, Data, Linia) "
                                   "VALUES (:p, :a, :n, :d, :l)"),
                    v);
    }
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap v = key;
    v.insert(QStringLiteral("today"), now.date().toString(Qt::ISODate));
    v.insert(QStringLiteral("at"), now.toString(QStringLiteral("HH:mm")));
    v.insert(QStringLiteral("lines"), int(st.lines.size()));
    v.insert(QStringLiteral("booked"), int(bookedLines.size()));
    v.insert(QStringLiteral("closed"), closed ? 1 : 0);
    const int updated = db_.execute(
        QStringLiteral("UPDATE wyciag SET Zaksiegowane = COALESCE(Zaksiegowane, 0) + :booked, Zamkniety = :closed, "
                       "Data_importu = :today, Godzina_importu = :at, _ver = _ver + 1 WHERE Program = :p AND "
                       "Rachunek = :a AND Numer = :n AND Data = :d"),
        v);
    if (updated == 0)
        db_.execute(QStringLiteral("INSERT INTO wyciag (Program, Rachunek, Numer, Data, Data_importu, Godzina_importu, "
                                   "Linie, Zaksiegowane, Zamkniety) VALUES (:p, :a, :n, :d, :today, :at, :lines, "
                                   ":booked, :closed)"),
                    v);
    db_.notifyWritten(QStringLiteral("wyciag"), nullptr);
}

} // namespace common
