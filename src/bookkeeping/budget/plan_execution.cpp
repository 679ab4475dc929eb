/*
 * Turns the documents and the revenue plan into the report's lines for a year, cumulative up to a
 * month's end. The lines method reads the paragraph register "depar", then the per-paragraph
 * figures from figuresSql, then the per-classification plan from planSql. It merges them into
 * lines keyed by classification, or by paragraph number when a paragraph has no valid
 * classification. It then lays them out: each chapter and section sum before its lines,
 * unclassified paragraphs next, and "Razem" last. Both SQL builders fill the params map that their
 * statement binds.
 */
#include "bookkeeping/budget/plan_execution.h"

#include "common/summary_bands.h"

#include <QMap>
#include <QSqlQuery>

using text::Currency;

namespace bookkeeping {

namespace {

// Adds every amount field, including plan; kind, code, paragraph and name of `to` are left as they
// are.
void add(PlanLine &to, const PlanLine &from)
{
    to.plan += from.plan;
    to.due += from.due;
    to.paid += from.paid;
    to.remaining += from.remaining;
    to.arrears += from.arrears;
    to.overpaid += from.overpaid;
    to.notYetDue += from.notYetDue;
}

// Arrears is not checked: a debt's arrears is never more than its positive balance, which
// remaining already counts.
bool isBlank(const PlanLine &l)
{
    return l.plan.isZero() && l.due.isZero() && l.paid.isZero() && l.remaining.isZero() && l.overpaid.isZero()
           && l.notYetDue.isZero();
}

struct Paragraph {
    QString name;
    Classification code;
};

} // namespace

// Binds y (the year of the "BO" documents), f (1 January) and e (period end); other documents
// count only if booked between f and e.
QString PlanExecution::figuresSql(int year, const QDate &end, QVariantMap &params)
{
    params.insert(QStringLiteral("y"), year);
    params.insert(QStringLiteral("f"), QDate(year, 1, 1));
    params.insert(QStringLiteral("e"), end);
    // The opening balance counts whole whenever it was carried over; the rest
    // by its date in the book.
    const QString rows = QStringLiteral(
        "SELECT COALESCE(Kparagraf, 0) AS p, COALESCE(Kkontrahent, 0) AS k, Diden AS i, Rodzaj AS r, "
        "CASE WHEN Dsymbol = 'BO' THEN 1 ELSE 0 END AS bo, COALESCE(Dkwotawn, 0) AS wn, COALESCE(Dkwotama, 0) AS ma, "
        "COALESCE(Ddataplatnosci, Ddatadow) AS due FROM %1 "
        "WHERE Zatwierdzony = 'K' AND COALESCE(Storno, '') = '' AND Rodzaj IN ('N', 'Z') "
        "AND ((Dsymbol = 'BO' AND Drok = :y) OR (Dsymbol <> 'BO' AND Ddatadow >= :f AND Ddatadow <= :e))");
    // The same row query over both tables; UNION ALL keeps rows that match in both.
    const QString x = rows.arg(QStringLiteral("ddkn")) + QStringLiteral(" UNION ALL ") + rows.arg(QStringLiteral("ddknzo"));
    // g: each debt; w: the one paragraph a debt's other documents carry, for
    // its payments left on paragraph 0; h: the debts again with those
    // payments moved; b: their balances.
    return QStringLiteral(
               "WITH x AS (%1), "
               "g AS (SELECT p, k, i, "
               "SUM(CASE WHEN bo = 1 THEN (CASE WHEN r = 'N' THEN wn ELSE -ma END) ELSE 0 END) AS o, "
               "SUM(CASE WHEN bo = 0 AND r = 'N' AND due <= :e THEN wn ELSE 0 END) AS d, "
               "SUM(CASE WHEN bo = 0 AND r = 'N' AND due > :e THEN wn ELSE 0 END) AS l, "
               "SUM(CASE WHEN bo = 0 AND r = 'Z' THEN ma ELSE 0 END) AS z FROM x GROUP BY p, k, i), "
               "w AS (SELECT k, i, MIN(p) AS op FROM g WHERE p <> 0 GROUP BY k, i HAVING MIN(p) = MAX(p)), "
               "h AS (SELECT COALESCE(w.op, g.p) AS p, g.k, g.i, %2 AS o, %3 AS d, %4 AS l, %5 AS z FROM g "
               "LEFT JOIN w ON g.p = 0 AND w.k = g.k AND w.i = g.i GROUP BY COALESCE(w.op, g.p), g.k, g.i), "
               "b AS (SELECT p, o, d, l, z, %6 AS bal FROM h) "
               "SELECT p, %7, %8, %9, %10, %11, %12 FROM b GROUP BY p")
        .arg(x, common::exactSum(QStringLiteral("g.o")), common::exactSum(QStringLiteral("g.d")),
             common::exactSum(QStringLiteral("g.l")), common::exactSum(QStringLiteral("g.z")),
             common::exactAmount(QStringLiteral("o + d + l - z")), common::exactSum(QStringLiteral("o + d")),
             common::exactSum(QStringLiteral("z")),
             common::exactSum(QStringLiteral("CASE WHEN bal > 0 THEN bal ELSE 0 END")),
             common::exactSum(QStringLiteral("CASE WHEN bal <= 0 THEN 0 WHEN l <= 0 THEN bal "
                                             "WHEN bal > l THEN bal - l ELSE 0 END")),
             common::exactSum(QStringLiteral("CASE WHEN bal < 0 THEN -bal ELSE 0 END")))
        .arg(common::exactSum(QStringLiteral("l")));
}

// Binds "py", a name of its own, so the plan statement needs no parameter from the figures
// statement.
QString PlanExecution::planSql(int year, QVariantMap &params)
{
    params.insert(QStringLiteral("py"), year);
    return QStringLiteral("SELECT Kl_dzial, Kl_rozdzial, Kl_paragraf, %1 FROM dplan WHERE Rok = :py "
                          "GROUP BY Kl_dzial, Kl_rozdzial, Kl_paragraf")
        .arg(common::exactSum(QStringLiteral("Plan")));
}

// Runs the two statements one after the other on the same database, finishing each query before
// the next.
QList<PlanLine> PlanExecution::lines(int year, int month)
{
    // QMap::insert replaces, so when two paragraphs share a classification, byCode keeps the one
    // read last.
    QMap<qint64, Paragraph> paragraphs;
    QMap<Classification, qint64> byCode;
    {
        QSqlQuery q = db_.run(QStringLiteral("SELECT Numer, Paragraf, Kl_dzial, Kl_rozdzial, Kl_paragraf FROM depar"));
        while (q.next()) {
            Paragraph p{q.value(1).toString().trimmed(),
                        {q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                         q.value(4).toString().trimmed()}};
            const qint64 number = q.value(0).toLongLong();
            // A classification typed before the checks existed counts as none.
            if (!classificationError(p.code, false).isEmpty())
                p.code = {};
            if (!p.code.isEmpty())
                byCode.insert(p.code, number);
            paragraphs.insert(number, p);
        }
    }

    QMap<Classification, PlanLine> classified;
    QMap<qint64, PlanLine> unclassified;
    // Creates a line on first use. Without a matching paragraph, paragraph stays -1 and name stays
    // empty; this is the case of a plan with no paragraph.
    auto classifiedLine = [&](const Classification &c) -> PlanLine & {
        auto it = classified.find(c);
        if (it == classified.end()) {
            PlanLine l;
            l.code = c;
            if (const auto p = byCode.constFind(c); p != byCode.constEnd()) {
                l.paragraph = p.value();
                l.name = paragraphs.value(p.value()).name;
            }
            it = classified.insert(c, l);
        }
        return it.value();
    };

    QVariantMap params;
    // For example, periodEnd(2024, 2) gives 29 February 2024, the first of March less one day.
    const QString figures = figuresSql(year, periodEnd(year, month), params);
    QSqlQuery q = db_.run(figures, params);
    while (q.next()) {
        const qint64 number = q.value(0).toLongLong();
        PlanLine f;
        f.due = Currency::fromVariant(q.value(1));
        f.paid = Currency::fromVariant(q.value(2));
        f.remaining = Currency::fromVariant(q.value(3));
        f.arrears = Currency::fromVariant(q.value(4));
        f.overpaid = Currency::fromVariant(q.value(5));
        f.notYetDue = Currency::fromVariant(q.value(6));
        // A number missing from "depar", such as paragraph 0 of payments that no single paragraph
        // claimed, is listed under a placeholder name.
        const auto p = paragraphs.constFind(number);
        if (p != paragraphs.constEnd() && !p->code.isEmpty()) {
            add(classifiedLine(p->code), f);
            continue;
        }
        PlanLine &l = unclassified[number];
        l.kind = PlanLine::Kind::Unclassified;
        l.paragraph = number;
        l.name = p != paragraphs.constEnd() ? p->name : QStringLiteral("(brak w ewidencji paragrafów)");
        add(l, f);
    }
    q.finish();

    // Cleared so the plan statement binds only its own parameter.
    params.clear();
    const QString plan = planSql(year, params);
    QSqlQuery pq = db_.run(plan, params);
    while (pq.next()) {
        const Classification c{pq.value(0).toString().trimmed(), pq.value(1).toString().trimmed(),
                               pq.value(2).toString().trimmed()};
        // A plan with no figures still creates its line, and the layout keeps it as long as the
        // plan is nonzero.
        classifiedLine(c).plan += Currency::fromVariant(pq.value(3));
    }
    pq.finish();

    // Sums of each rozdział and dział before their lines.
    QList<PlanLine> out;
    PlanLine total;
    total.kind = PlanLine::Kind::Total;
    total.name = QStringLiteral("Razem");
    QList<PlanLine> chapterLines;
    PlanLine section, chapter;
    QList<PlanLine> sectionBlock;
    auto closeChapter = [&] {
        if (chapterLines.isEmpty())
            return;
        sectionBlock << chapter << chapterLines;
        chapterLines.clear();
    };
    // Closing a section first flushes its open chapter, so a section's block always ends with
    // complete chapters.
    auto closeSection = [&] {
        closeChapter();
        if (sectionBlock.isEmpty())
            return;
        out << section << sectionBlock;
        sectionBlock.clear();
    };
    // Walks the classifications in the map's key order. A change of chapter closes the open
    // chapter; a change of section closes both. For example, with lines in 010/01010 and
    // 010/01095, two chapters are emitted under one section.
    for (const PlanLine &l : std::as_const(classified)) {
        if (isBlank(l))
            continue;
        if (!chapterLines.isEmpty() && chapter.code.chapter != l.code.chapter)
            closeChapter();
        if ((!sectionBlock.isEmpty() || !chapterLines.isEmpty()) && section.code.section != l.code.section)
            closeSection();
        // Nothing is open, so this line starts a new section, and its header sum begins at zero.
        if (sectionBlock.isEmpty() && chapterLines.isEmpty()) {
            section = {};
            section.kind = PlanLine::Kind::Section;
            section.code.section = l.code.section;
            section.name = QStringLiteral("Dział %1").arg(l.code.section);
        }
        if (chapterLines.isEmpty()) {
            chapter = {};
            chapter.kind = PlanLine::Kind::Chapter;
            chapter.code.section = l.code.section;
            chapter.code.chapter = l.code.chapter;
            chapter.name = QStringLiteral("Rozdział %1").arg(l.code.chapter);
        }
        chapterLines << l;
        // Header sums grow while their lines are collected and are emitted only on closing, so
        // each header holds its whole block.
        add(chapter, l);
        add(section, l);
        add(total, l);
    }
    // Flushes the last open block; it does nothing when every classified line was blank.
    closeSection();
    // Unclassified lines follow in paragraph number order, with no header, and count only toward
    // the total.
    for (const PlanLine &l : std::as_const(unclassified)) {
        if (isBlank(l))
            continue;
        out << l;
        add(total, l);
    }
    // "Razem" is appended even when every other line was left out.
    out << total;
    return out;
}

} // namespace bookkeeping
