#pragma once

#include <QString>

namespace store { class Table; }

namespace bookkeeping {

// The budget classification of revenue: dział (3 digits), rozdział (5 digits
// beginning with its dział) and paragraf (4 digits), as "depar" and "dplan"
// hold them in "Kl_dzial", "Kl_rozdzial" and "Kl_paragraf".
struct Classification {
    QString section, chapter, paragraph; // dział, rozdział, paragraf

    bool isEmpty() const { return section.isEmpty() && chapter.isEmpty() && paragraph.isEmpty(); }
    // "756 75615 0310"
    QString text() const;
    // Read from the columns of the current record, trimmed.
    static Classification of(const store::Table &t);
    friend bool operator==(const Classification &, const Classification &) = default;
    // By dział, rozdział, paragraf: the order of the report.
    friend bool operator<(const Classification &a, const Classification &b)
    {
        if (a.section != b.section)
            return a.section < b.section;
        if (a.chapter != b.chapter)
            return a.chapter < b.chapter;
        return a.paragraph < b.paragraph;
    }
};

// What is wrong with a classification typed, in Polish; empty when it is
// right. With `required` false all three left empty is right as well.
QString classificationError(const Classification &c, bool required);

// The checks of a record of "depar" and of "dplan" before it is stored, run
// in the write's transaction; a refusal throws store::Error with the message.
void checkParagraphClassification(store::Table &depar);
void checkPlanRecord(store::Table &dplan);

} // namespace bookkeeping
