#pragma once

#include "common/interest.h"
#include "platform/store/database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace store { class Table; class FieldReader; }

namespace dunning {

// "Typ" of "tytn": a title with one receivable or with up to four rows.
enum class TitleKind { Tyt1 = 1, Tyt2 = 2 };

// The columns of one receivable of a title: the TYT-1 positions 31-41, or
// row 1-4 of a TYT-2 title ("R31_rodzaj" ... "R70_przerwa_do").
struct ReceivableColumns {
    QString kind, period, periodText, principal, rate, base, from, interest;
    QString breakFrom[3], breakTo[3];
    static ReceivableColumns single();
    static ReceivableColumns row(int k); // k = 1 .. 4
};

// How a title's amounts are shown and printed: " zł " before the decimal
// separator and " gr" after the grosze.
inline const QString kTitleAmountMask = QStringLiteral("###,###,##0 zł .00 gr");

// The three numbers of a new title, drawn together from "param".
struct TitleNumbers {
    qint64 idTytn = 0;
    qint64 idTytnN = 0;
    qint64 number = 0; // "tyt_numer": the title's sequence number
};

// What the dialog "Dane do tytułu" gives a TYT-1 title made for a contractor.
struct TitleData {
    QString document; // "Numer faktury/dok."
    QDate date;
    double amount = 0;
    double costs = 0;
};

// A reminder position as a title takes it.
struct PositionForTitle {
    qint64 idUpp = 0;
    QString faktura;
    QDate dataFakt;
    double kwota = 0;
    QDate odsetkiOd;
};

// Things the caller tells the user after a fill: the interest counted days
// for which the rate table has no rate.
struct FillNotes {
    bool missingRate = false;
};

struct CreatedTitle {
    qint64 idTytn = 0;
    qint64 number = 0;
    QString numberText;
    TitleKind kind = TitleKind::Tyt1;
    FillNotes notes;
};

// The rate in force on a day by the rate table: the last rate that starts on
// or before it, the first rate before every rate, 0 with no rates.
double RateOnDate(const common::Rates &rates, const QDate &day);
// The amount rounded to tens of grosze, halves up for positive amounts.
double RoundToTenGrosze(double amount);
// A tax number as a title takes it: empty, ten digits (a Polish number, also
// after "PL"), or a two-letter country code with the number in that
// country's form ("DE123456789", "ATU12345678"); dashes and spaces between.
bool taxNumberAccepted(const QString &typed);
// The title's "09_rodzaj" (1 married couple, 2 other person, 3 partnership,
// 4 other entity) for a contractor's "Rodzaj" (1 partnership, 2 other entity,
// 3 person answering with the spouse, 4 other person); empty for another code.
QString debtorKindOnTitle(const QString &contractorKind);
// "Wstaw do pola 7": the field's text with the office appended.
QString organWithOffice(const QString &organ, const QString &name, const QString &address, bool nameOnly);

// Titles as steps the user sees as one: each writes everything or nothing.
class Titles {
public:
    Titles(store::Database &db, const common::Rates &rates) : db_(db), rates_(rates) {}

    // "Id_tytn", "Id_tytn_n" and "tyt_numer" in one write transaction; the
    // values before the increase.
    TitleNumbers drawNumbers();

    // Fills a title appended in `tytn` and its record appended in `tytnN` for
    // a contractor (the current record of "ek"). `data` is read for TYT-1 only.
    FillNotes fillForContractor(store::Table &tytn, store::Table &tytnN, const TitleNumbers &numbers,
                                const store::FieldReader &contractor, TitleKind kind, const TitleData &data,
                                const QDate &today);

    // A title from the selected positions of a reminder (in list order): the
    // first four become its receivables and are marked as taken into it. All
    // of it, counters included, in one transaction. Throws store::Error.
    CreatedTitle createFromReminder(const store::FieldReader &reminder, const QList<PositionForTitle> &positions,
                                    const QDate &today);

    // Stores a title under edit and its section N record together, or
    // neither; on failure both stay in their edit state and the error goes on.
    void post(store::Table &tytn, store::Table &tytnN);
    // Drops what the editor changed, in both.
    static void cancel(store::Table &tytn, store::Table &tytnN);

    // Deletes a title with its section N records and frees the reminder
    // positions it took; lowers "tyt_numer" when asked.
    void remove(qint64 idTytn, bool decreaseNumber);
    // Whether the title's number is the last one drawn, so that lowering the
    // counter gives no number twice.
    bool isLastDrawn(qint64 idTytn);
    // Cancels or restores the current title of `tytn`.
    static void setCancelled(store::Table &tytn, bool cancelled);

    // The register copies the editor's "OK" makes.
    static void copyOnEditorOk(store::Table &tytn);
    // Section A "OK".
    static void copyOnSectionA(store::Table &tytn);
    // Section B of a TYT-1 title, "OK".
    static void copyOnSectionB1(store::Table &tytn, bool roundToTenGrosze);
    // "Wylicz odsetki" of one receivable: the rate on the title's date and the
    // interest to that date.
    FillNotes computeInterest(store::Table &tytn, const ReceivableColumns &c);

    // "opcje1", "opcje2" and "opcje3" of "param".
    struct Options {
        bool roundToTenGrosze = false;
        bool copyPrincipalToBase = false;
        bool officeNameOnly = true;
    };
    Options options();

private:
    std::optional<qint64> numberOf(qint64 idTytn);
    struct Template;
    Template readTemplate();
    void fillCommon(store::Table &tytn, const TitleNumbers &numbers, const Template &tpl, const QDate &today);
    void fillReceivable(store::Table &tytn, const ReceivableColumns &c, const Template &tpl, const Options &o,
                        const QString &document, const QDate &period, double amount, const QDate &from,
                        double rate, bool rowsAfterFirst, FillNotes &notes);
    void markPosition(qint64 idUpp, bool taken, qint64 number = 0, const QString &numberText = QString());

    store::Database &db_;
    const common::Rates &rates_;
};

} // namespace dunning
