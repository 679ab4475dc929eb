/*
 * Turns a user's filter expression into a parenthesized SQL condition with bound parameters.
 * advance reads one token at a time into tok_. A recursive-descent chain (orExpr, andExpr,
 * notExpr, comparison, operand) builds the SQL text as it goes. bind stores each literal in
 * params_ under the prefix plus a running count. Column names are resolved through the
 * TableLayout, and bad syntax or an unknown field throws Error. A blank expression yields an empty
 * FilterSql.
 */
#include "filterexpr.h"

#include "database.h"

#include <QDate>

namespace store {

namespace {

struct Token {
    enum Kind { End, Ident, String, Number, Op, LParen, RParen } kind = End;
    QString text;
};

class Parser {
public:
    // Reads the first token at once so that parse can inspect tok_. src_ and prefix_ are held by
    // reference, so the parser must not outlive those strings.
    Parser(const QString &src, const TableLayout &table, const QString &prefix)
        : src_(src), table_(table), prefix_(prefix)
    {
        advance();
    }

    FilterSql parse()
    {
        FilterSql out;
        out.sql = orExpr();
        // Tokens left after a whole expression, as in "a=1 b", make it malformed.
        if (tok_.kind != Token::End)
            fail();
        out.params = params_;
        return out;
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Błędne wyrażenie filtru: %1").arg(src_));
    }

    // Skips spaces, reads one token at pos_ into tok_ and moves pos_ past it. At end of input tok_
    // stays End.
    void advance()
    {
        const int n = int(src_.size());
        while (pos_ < n && src_[pos_].isSpace())
            ++pos_;
        tok_ = Token{};
        if (pos_ >= n)
            return;
        const QChar c = src_[pos_];
        if (c == QLatin1Char('(')) { tok_ = {Token::LParen, QStringLiteral("(")}; ++pos_; return; }
        if (c == QLatin1Char(')')) { tok_ = {Token::RParen, QStringLiteral(")")}; ++pos_; return; }
        // A doubled quote inside stands for one quote, so 'O''Brien' gives O'Brien. A quote with
        // no closing partner fails.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            int j = pos_ + 1;
            for (;;) {
                if (j >= n)
                    fail();
                if (src_[j] == c) {
                    if (j + 1 < n && src_[j + 1] == c) { s += c; j += 2; continue; }
                    break;
                }
                s += src_[j++];
            }
            pos_ = j + 1;
            // Double quotes around a column name, single quotes around a value.
            tok_ = {c == QLatin1Char('"') ? Token::Ident : Token::String, s};
            return;
        }
        // Two-character operators are tried first, so "<=" is never split. A lone "!" fails. "!="
        // is reported as "<>", so comparison sees only one form of inequality.
        if (QStringLiteral("<>=!").contains(c)) {
            static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="),
                                         QStringLiteral(">="), QStringLiteral("!=")};
            QString op(c);
            if (pos_ + 1 < n && two.contains(src_.mid(pos_, 2)))
                op = src_.mid(pos_, 2);
            if (op == QLatin1String("!"))
                fail();
            pos_ += int(op.size());
            tok_ = {Token::Op, op == QLatin1String("!=") ? QStringLiteral("<>") : op};
            return;
        }
        // A leading '-' or '.' starts a number only when a digit follows it, so "-5" is a number
        // while "-x" fails.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && pos_ + 1 < n && src_[pos_ + 1].isDigit())) {
            int j = pos_ + 1;
            while (j < n && (src_[j].isDigit() || src_[j] == QLatin1Char('.')))
                ++j;
            // "05_numerS" is a column name, not a number.
            if (j < n && (src_[j].isLetter() || src_[j] == QLatin1Char('_'))) {
                while (j < n && (src_[j].isLetterOrNumber() || src_[j] == QLatin1Char('_')))
                    ++j;
                tok_ = {Token::Ident, src_.mid(pos_, j - pos_)};
            } else {
                tok_ = {Token::Number, src_.mid(pos_, j - pos_)};
            }
            pos_ = j;
            return;
        }
        // Keywords are read as identifiers here and recognised later by keyword(),
        // case-insensitively.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = pos_ + 1;
            while (j < n && (src_[j].isLetterOrNumber() || src_[j] == QLatin1Char('_')))
                ++j;
            tok_ = {Token::Ident, src_.mid(pos_, j - pos_)};
            pos_ = j;
            return;
        }
        fail();
    }

    bool keyword(const char *kw) const
    {
        return tok_.kind == Token::Ident && tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // OR binds loosest and groups from the left: "a=1 OR b=2 OR c=3" becomes "((a OR b) OR c)",
    // each side already a parenthesized comparison.
    QString orExpr()
    {
        QString s = andExpr();
        while (keyword("or")) {
            advance();
            s = QLatin1Char('(') + s + QLatin1String(" OR ") + andExpr() + QLatin1Char(')');
        }
        return s;
    }

    // AND binds tighter than OR, so "a=1 OR b=2 AND c=3" yields "(a OR (b AND c))".
    QString andExpr()
    {
        QString s = notExpr();
        while (keyword("and")) {
            advance();
            s = QLatin1Char('(') + s + QLatin1String(" AND ") + notExpr() + QLatin1Char(')');
        }
        return s;
    }

    // NOT may repeat, as in "NOT NOT x", and a parenthesized group restarts at the OR level.
    QString notExpr()
    {
        if (keyword("not")) {
            advance();
            return QLatin1String("(NOT ") + notExpr() + QLatin1Char(')');
        }
        if (tok_.kind == Token::LParen) {
            advance();
            QString s = orExpr();
            if (tok_.kind != Token::RParen)
                fail();
            advance();
            return s;
        }
        return comparison();
    }

    struct Operand {
        int field = -1; // column, or -1 for a literal
        Token lit;
    };

    // An identifier other than true, false or null must name a column of the table. Those three
    // keywords, strings and numbers are kept as literals for bind.
    Operand operand()
    {
        Operand o;
        if (tok_.kind == Token::Ident && !keyword("true") && !keyword("false") && !keyword("null")) {
            o.field = table_.indexOf(tok_.text);
            if (o.field < 0)
                throw Error(QStringLiteral("Filtr wskazuje nieznane pole \"%1\".").arg(tok_.text));
        } else if (tok_.kind == Token::Ident || tok_.kind == Token::String || tok_.kind == Token::Number) {
            o.lit = tok_;
        } else {
            fail();
        }
        advance();
        return o;
    }

    // Converts the literal to the field's kind, then to its stored form through
    // Database::toStorage. It binds the result under prefix plus the current parameter count: with
    // prefix "f", literals become :f0, :f1 in the order they appear.
    QString bind(const FieldDef &field, const Token &lit, bool *isEmpty)
    {
        QVariant v;
        // "null" leaves v invalid, while true and false become a bool.
        if (lit.kind == Token::Ident) { // true / false / null
            if (lit.text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                v = lit.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (lit.kind == Token::Number) {
            v = lit.text.toDouble();
        } else {
            v = lit.text;
            // A date field accepts ISO form first, then day.month.year. Text that parses as
            // neither binds as null.
            if (field.type == FieldType::Date) {
                QDate d = QDate::fromString(lit.text, Qt::ISODate);
                if (!d.isValid())
                    d = QDate::fromString(lit.text, QStringLiteral("d.M.yyyy"));
                v = d.isValid() ? QVariant(d) : QVariant();
            }
        }
        const QVariant stored = Database::toStorage(field, v);
        *isEmpty = stored.isNull() || (field.type == FieldType::Alpha && stored.toString().isEmpty());
        const QString name = prefix_ + QString::number(params_.size());
        params_.insert(name, stored);
        return QLatin1Char(':') + name;
    }

    QString comparison()
    {
        Operand a = operand();
        if (tok_.kind != Token::Op)
            fail();
        QString op = tok_.text;
        advance();
        Operand b = operand();
        // At least one side must be a column, so "1=1" fails.
        if (a.field < 0 && b.field < 0)
            fail();
        // A literal on the left is moved to the right and the operator mirrored: "0 < Kwota"
        // becomes "Kwota > 0". Equality and "<>" stay unchanged.
        if (a.field < 0) { // literal first: turn it round
            std::swap(a, b);
            if (op == QLatin1String("<")) op = QStringLiteral(">");
            else if (op == QLatin1String(">")) op = QStringLiteral("<");
            else if (op == QLatin1String("<=")) op = QStringLiteral(">=");
            else if (op == QLatin1String(">=")) op = QStringLiteral("<=");
        }
        const QString col = table_.sqlColumn(a.field);
        // Two columns compare directly, without special handling of null.
        if (b.field >= 0)
            return QStringLiteral("(%1 %2 %3)").arg(col, op, table_.sqlColumn(b.field));

        const FieldDef &f = table_.field(a.field);
        bool emptyLit = false;
        const QString p = bind(f, b.lit, &emptyLit);
        // For a non-text field an empty literal can only mean null. So "=" becomes IS NULL, "<>"
        // becomes IS NOT NULL, and any ordering test is always false. Text fields still compare
        // against the empty string.
        if (emptyLit && f.type != FieldType::Alpha) {
            if (op == QLatin1String("="))
                return QStringLiteral("(%1 IS NULL)").arg(col);
            if (op == QLatin1String("<>"))
                return QStringLiteral("(%1 IS NOT NULL)").arg(col);
            return QStringLiteral("(1 = 0)");
        }
        // In SQL, "col <> p" is unknown when col is null, so the IS NULL term lets unset columns
        // through. Plain "=" still never matches a null column.
        if (op == QLatin1String("<>"))
            return QStringLiteral("(%1 IS NULL OR %1 <> %2)").arg(col, p);
        return QStringLiteral("(%1 %2 %3)").arg(col, op, p);
    }

    const QString &src_;
    const TableLayout &table_;
    const QString &prefix_;
    int pos_ = 0;
    Token tok_;
    QVariantMap params_;
};

} // namespace

// A blank or all-space expression returns empty sql and no params without building a parser.
FilterSql translateFilter(const QString &expression, const TableLayout &table, const QString &paramPrefix)
{
    if (expression.trimmed().isEmpty())
        return {};
    Parser p(expression, table, paramPrefix);
    return p.parse();
}

} // namespace store
