#pragma once

// Helpers of the loader tests: scripted messages and log-in, and a local
// database with entries and contractors from before the load.

#include "loader/datamodule.h"
#include "loader/prompter.h"
#include "scripted.h"

#include <QStringList>
#include <QTest>

namespace testing {

class ScriptedLogin : public loader::LoginPrompt {
public:
    std::optional<loader::Credentials> answer = loader::Credentials{QStringLiteral("simple"), QStringLiteral("tajne;hasło")};
    int asked = 0;
    QString dataSource, user;
    std::optional<loader::Credentials> ask(const QString &ds, const QString &u) override
    {
        ++asked;
        dataSource = ds;
        user = u;
        return answer;
    }
};

// What the office had before the load: two entries (one of account 221),
// a contractor, a row of "sfkzk" and counters well past them.
inline void seedBefore(loader::TDM &dm)
{
    store::Table &s = dm.sfkrn();
    s.setFiltered(false);
    for (int i = 1; i <= 2; ++i) {
        s.append();
        s.setInteger(QStringLiteral("Id_FKRN"), i);
        s.setText(QStringLiteral("SYMDOW"), QStringLiteral("RE"));
        s.setInteger(QStringLiteral("NALZAP"), 78);
        s.setNumber(QStringLiteral("KWOTAW"), 10.5 * i);
        s.setInteger(QStringLiteral("KWNDAT_1"), i == 1 ? 222 : 221);
        s.setInteger(QStringLiteral("ID_KOP"), 900);
        s.setText(QStringLiteral("IDENT_"), QStringLiteral("STARY/%1").arg(i));
        s.post();
    }
    s.setFiltered(true);
    store::Table &e = dm.ek();
    e.append();
    e.setInteger(QStringLiteral("Id_EK"), 1);
    e.setInteger(QStringLiteral("Numer"), 900);
    e.setText(QStringLiteral("Nazwa"), QStringLiteral("Dawny kontrahent"));
    e.post();
    store::Table &z = dm.sfkzk();
    z.append();
    z.setInteger(QStringLiteral("Id_FKZK"), 1);
    z.post();
    store::Table &p = dm.param();
    p.first();
    p.edit();
    p.setInteger(QStringLiteral("Id_sfkrn"), 50);
    p.setInteger(QStringLiteral("Id_ek"), 30);
    p.post();
}

inline loader::Options options(const QString &wn1, qint64 wn1Pos, const QString &wn2 = QString(),
                               qint64 wn2Pos = 0, const QString &coding = QStringLiteral("0"),
                               const QString &receivables = QStringLiteral("T"),
                               const QString &contractors = QStringLiteral("T"))
{
    return loader::Options{receivables, contractors, wn1, wn1Pos, wn2, wn2Pos, coding};
}

} // namespace testing
