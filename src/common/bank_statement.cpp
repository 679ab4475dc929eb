#include "common/bank_statement.h"

#include "common/individual_account.h"
#include "platform/store/database.h"
#include "platform/text/codepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>

namespace common {

using store::Error;
using text::Currency;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

[[noreturn]] void damaged(int line, const QString &what)
{
    throw Error(s("Plik wyciągu jest uszkodzony (wiersz %1): %2. Nic nie zapisano.").arg(line).arg(what));
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return text::decodeWindows1250(bytes);
}

// "1234,56" of MT940, "1234.56" of camt.
std::optional<Currency> amountOf(QString typed)
{
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression form(QStringLiteral("^\\d{1,15}(\\.\\d{0,2})?$"));
    if (!form.match(typed).hasMatch())
        return std::nullopt;
    const QStringList parts = typed.split(QLatin1Char('.'));
    qint64 grosze = parts[0].toLongLong() * 100;
    if (parts.size() > 1 && !parts[1].isEmpty())
        grosze += parts[1].leftJustified(2, QLatin1Char('0')).toLongLong();
    return Currency::fromUnits(grosze * (Currency::UnitsPerZloty / 100));
}

// 26-digit runs of a text: accounts written in a title or a reference.
QStringList accountsIn(const QString &text)
{
    QStringList out;
    static const QRegularExpression run(QStringLiteral("(?<!\\d)(?:PL)?(\\d[\\d ]{24,40}\\d)(?!\\d)"));
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const QString d = digitsOf(it.next().captured(1));
        if (d.size() == kAccountDigits)
            out << d;
    }
    return out;
}

QDate yymmdd(const QString &t)
{
    const QDate d = QDate::fromString(t, QStringLiteral("yyMMdd"));
    return d.isValid() ? d.addYears(d.year() < 2000 ? 100 : 0) : d;
}

// ---------------------------------------------------------------- MT940

struct Field {
    QString tag;
    QString text; // continuation lines joined with '\n'
    int line = 0;
};

QList<Field> mt940Fields(const QString &text)
{
    QList<Field> fields;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    static const QRegularExpression tag(QStringLiteral("^:(\\d{2}[A-Z]?):(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        const auto m = tag.match(l);
        if (m.hasMatch()) {
            fields << Field{m.captured(1), m.captured(2), i + 1};
        } else if (l.trimmed() == QLatin1String("-") || l.trimmed().isEmpty() || l.startsWith(QLatin1Char('{'))) {
            continue; // end of a message, blank line, block headers of the bank's envelope
        } else if (!fields.isEmpty()) {
            fields.last().text += QLatin1Char('\n') + l;
        } else {
            damaged(i + 1, s("wiersz poza polem wyciągu"));
        }
    }
    return fields;
}

// Field 86 in the Polish banks' form: a three-digit code, then sub-fields
// "~20title" (or "<20title").
void readDetails(StatementLine &line, const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\n'));
    const int tilde = t.indexOf(QLatin1Char('~')), angle = t.indexOf(QLatin1Char('<'));
    QChar sep = QLatin1Char('~');
    if (tilde < 0 || (angle >= 0 && angle < tilde))
        sep = QLatin1Char('<');
    const QStringList parts = t.split(sep);
    if (parts.size() < 2) {
        line.title = t.trimmed();
        line.paidTo << accountsIn(line.title);
        return;
    }
    QString title, more, name, address;
    for (int i = 1; i < parts.size(); ++i) {
        const QString &p = parts[i];
        if (p.size() < 2)
            continue;
        const int code = p.left(2).toInt();
        const QString v = p.mid(2);
        if (code >= 20 && code <= 25)
            title += v;
        else if (code >= 60 && code <= 63)
            more += v;
        else if (code == 27 || code == 28 || code == 32 || code == 33)
            name += v;
        else if (code == 29)
            address += v;
        else if (code == 31 || code == 38) {
            const QString d = digitsOf(v);
            if (d.size() >= line.payerAccount.size())
                line.payerAccount = d.size() == kAccountDigits + 2 ? d.right(kAccountDigits) : d;
        }
    }
    line.title = QString(title + more).simplified();
    line.payerName = name.simplified();
    line.payerAddress = address.simplified();
    line.paidTo << accountsIn(line.title);
}

QList<BankStatement> readMt940(const QString &text)
{
    const QList<Field> fields = mt940Fields(text);
    QList<BankStatement> out;
    BankStatement *st = nullptr;
    StatementLine *last = nullptr;
    int lastLine = 1;
    bool closed = true;
    static const QRegularExpression entry(
        QStringLiteral("^(\\d{6})(\\d{4})?(R?[CD])([A-Z])?(\\d+,\\d{0,2})(N[A-Z0-9]{3}|F[A-Z0-9]{3}|S\\d{3})?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression balance(QStringLiteral("^([CD])(\\d{6})([A-Z]{3})(\\d+,\\d{0,2})\\s*$"));
    for (const Field &f : fields) {
        lastLine = f.line;
        if (f.tag == QLatin1String("20")) {
            if (!closed)
                damaged(f.line, s("poprzedni wyciąg nie ma salda końcowego (pole :62F:)"));
            out << BankStatement{};
            st = &out.last();
            last = nullptr;
            closed = false;
            continue;
        }
        if (!st)
            damaged(f.line, s("pole :%1: przed początkiem wyciągu (pole :20:)").arg(f.tag));
        if (f.tag == QLatin1String("25")) {
            QString a = f.text.trimmed();
            if (const int slash = a.indexOf(QLatin1Char('/')); slash >= 0 && digitsOf(a.left(slash)).size() == 8)
                a = a.mid(slash + 1); // "sort code/account" of some banks
            st->account = digitsOf(a);
            if (st->account.isEmpty())
                damaged(f.line, s("brak numeru rachunku w polu :25:"));
        } else if (f.tag == QLatin1String("28C") || f.tag == QLatin1String("28")) {
            st->number = f.text.trimmed();
        } else if (f.tag == QLatin1String("60F") || f.tag == QLatin1String("60M") || f.tag == QLatin1String("62F")
                   || f.tag == QLatin1String("62M")) {
            const auto m = balance.match(f.text.trimmed());
            if (!m.hasMatch() || !yymmdd(m.captured(2)).isValid())
                damaged(f.line, s("błędne saldo w polu :%1:").arg(f.tag));
            if (f.tag.startsWith(QLatin1String("62")) || !st->date.isValid())
                st->date = yymmdd(m.captured(2));
            if (f.tag.startsWith(QLatin1String("62")))
                closed = true;
        } else if (f.tag == QLatin1String("61")) {
            const auto m = entry.match(f.text.trimmed());
            if (!m.hasMatch())
                damaged(f.line, s("błędny zapis operacji w polu :61:"));
            StatementLine l;
            l.fileLine = f.line;
            l.date = yymmdd(m.captured(1));
            if (!l.date.isValid())
                damaged(f.line, s("błędna data operacji w polu :61:"));
            if (!m.captured(2).isEmpty()) {
                // The booking date's year is the value date's, but may roll over.
                QDate b(l.date.year(), m.captured(2).left(2).toInt(), m.captured(2).mid(2).toInt());
                if (b.isValid()) {
                    if (b.daysTo(l.date) > 180)
                        b = b.addYears(1);
                    else if (l.date.daysTo(b) > 180)
                        b = b.addYears(-1);
                    l.date = b;
                }
            }
            l.credit = m.captured(3) == QLatin1String("C");
            const std::optional<Currency> a = amountOf(m.captured(5));
            if (!a)
                damaged(f.line, s("błędna kwota w polu :61:"));
            l.amount = *a;
            l.paidTo << accountsIn(m.captured(7));
            st->lines << l;
            last = &st->lines.last();
        } else if (f.tag == QLatin1String("86")) {
            if (last) {
                readDetails(*last, f.text);
                last = nullptr;
            }
        }
    }
    if (out.isEmpty())
        damaged(1, s("brak wyciągu (pole :20:)"));
    if (!closed)
        damaged(lastLine, s("wyciąg nie ma salda końcowego (pole :62F:)"));
    for (BankStatement &b : out) {
        if (b.account.isEmpty())
            damaged(lastLine, s("wyciąg %1 nie ma numeru rachunku (pole :25:)").arg(b.number));
        if (b.number.isEmpty())
            damaged(lastLine, s("wyciąg nie ma numeru (pole :28C:)"));
        // A line paid to the statement's own account: that account counts last.
        for (StatementLine &l : b.lines)
            l.paidTo << b.account;
    }
    return out;
}

// ---------------------------------------------------------------- camt.053

// The path of open elements, local names only: "Stmt/Ntry/Amt".
class CamtReader {
public:
    explicit CamtReader(const QByteArray &bytes) : x_(bytes) {}

    QList<BankStatement> read()
    {
        QList<BankStatement> out;
        QStringList path;
        BankStatement *st = nullptr;
        StatementLine line;
        bool inEntry = false;
        QString entryAmount;
        int amountLine = 0;
        QDate booked, value;
        QString balanceType;
        QDate balanceDate;
        while (!x_.atEnd()) {
            const auto token = x_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                path << x_.name().toString();
                const QString p = path.join(QLatin1Char('/'));
                if (p.endsWith(QLatin1String("BkToCstmrStmt/Stmt"))) {
                    out << BankStatement{};
                    st = &out.last();
                } else if (st && path.size() >= 2 && path[path.size() - 2] == QLatin1String("Stmt")
                           && path.last() == QLatin1String("Ntry")) {
                    inEntry = true;
                    line = StatementLine{};
                    line.fileLine = int(x_.lineNumber());
                    entryAmount.clear();
                    booked = value = QDate();
                }
                continue;
            }
            if (token == QXmlStreamReader::Characters && !x_.isWhitespace() && st) {
                const QString p = path.join(QLatin1Char('/'));
                const QString v = x_.text().toString().trimmed();
                auto at = [&p](const char *suffix) { return p.endsWith(QLatin1String(suffix)); };
                if (!inEntry) {
                    if (at("Stmt/Id") || at("Stmt/LglSeqNb"))
                        st->number = v;
                    else if (at("Stmt/Acct/Id/IBAN") || at("Stmt/Acct/Id/Othr/Id"))
                        st->account = digitsOf(v.startsWith(QLatin1String("PL")) ? v.mid(2) : v);
                    else if (at("Stmt/CreDtTm") && !st->date.isValid())
                        st->date = QDate::fromString(v.left(10), Qt::ISODate);
                    else if (at("Bal/Tp/CdOrPrtry/Cd"))
                        balanceType = v;
                    else if (at("Bal/Dt/Dt"))
                        balanceDate = QDate::fromString(v, Qt::ISODate);
                } else {
                    if (at("Ntry/Amt")) {
                        entryAmount = v;
                        amountLine = int(x_.lineNumber());
                    } else if (at("Ntry/CdtDbtInd"))
                        line.credit = v == QLatin1String("CRDT");
                    else if (at("Ntry/BookgDt/Dt") || at("Ntry/BookgDt/DtTm"))
                        booked = QDate::fromString(v.left(10), Qt::ISODate);
                    else if (at("Ntry/ValDt/Dt") || at("Ntry/ValDt/DtTm"))
                        value = QDate::fromString(v.left(10), Qt::ISODate);
                    else if (at("RltdPties/Dbtr/Nm") || at("RltdPties/Dbtr/Pty/Nm"))
                        line.payerName = v;
                    else if (at("RltdPties/Dbtr/PstlAdr/AdrLine") || at("RltdPties/Dbtr/Pty/PstlAdr/AdrLine"))
                        line.payerAddress = QString(line.payerAddress + QLatin1Char(' ') + v).trimmed();
                    else if (at("RltdPties/DbtrAcct/Id/IBAN") || at("RltdPties/DbtrAcct/Id/Othr/Id"))
                        line.payerAccount = digitsOf(v.startsWith(QLatin1String("PL")) ? v.mid(2) : v);
                    else if (at("RltdPties/CdtrAcct/Id/IBAN") || at("RltdPties/CdtrAcct/Id/Othr/Id"))
                        line.paidTo.prepend(digitsOf(v.startsWith(QLatin1String("PL")) ? v.mid(2) : v));
                    else if (at("RmtInf/Ustrd"))
                        line.title = QString(line.title + QLatin1Char(' ') + v).simplified();
                    else if (at("AddtlNtryInf") && line.title.isEmpty())
                        line.title = v.simplified();
                }
                continue;
            }
            if (token == QXmlStreamReader::EndElement) {
                const QString name = path.isEmpty() ? QString() : path.takeLast();
                if (name == QLatin1String("Bal") && st) {
                    if ((balanceType == QLatin1String("CLBD") || !st->date.isValid()) && balanceDate.isValid())
                        st->date = balanceDate;
                    balanceType.clear();
                    balanceDate = QDate();
                } else if (name == QLatin1String("Ntry") && inEntry) {
                    inEntry = false;
                    const std::optional<Currency> a = amountOf(entryAmount);
                    if (!a)
                        damaged(amountLine ? amountLine : line.fileLine, s("błędna kwota operacji"));
                    line.amount = *a;
                    line.date = booked.isValid() ? booked : value;
                    if (!line.date.isValid())
                        damaged(line.fileLine, s("operacja bez daty"));
                    line.paidTo << accountsIn(line.title);
                    st->lines << line;
                }
            }
        }
        if (x_.hasError())
            damaged(int(x_.lineNumber()), s("niepoprawna składnia XML"));
        if (out.isEmpty())
            damaged(1, s("brak wyciągu (element Stmt)"));
        for (BankStatement &b : out) {
            if (b.account.isEmpty() || b.number.isEmpty() || !b.date.isValid())
                damaged(int(x_.lineNumber()), s("wyciąg bez rachunku, numeru albo daty"));
            for (StatementLine &l : b.lines)
                l.paidTo << b.account;
        }
        return out;
    }

private:
    QXmlStreamReader x_;
};

} // namespace

QList<BankStatement> readBankStatements(const QByteArray &content)
{
    const QByteArray head = content.left(512).trimmed();
    if (head.startsWith("<?xml") || head.startsWith("<Document") || head.startsWith("\xEF\xBB\xBF<"))
        return CamtReader(content).read();
    return readMt940(decoded(content));
}

QList<BankStatement> readBankStatementFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(s("Nie można otworzyć pliku wyciągu %1.").arg(fileName));
    return readBankStatements(f.readAll());
}

} // namespace common
