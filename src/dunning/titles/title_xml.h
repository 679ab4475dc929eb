#pragma once

#include "titles.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

namespace store { class FieldReader; }

namespace dunning {

// The file Ordwix reads, in the working directory.
inline constexpr const char *kTitleFileName = "tytul.xml";
// How Ordwix is started; it gets the file by its relative name.
inline constexpr const char *kOrdwixCommand = "Ordwix.exe tytul.xml";

// The amount format of the file: two decimals after a comma, groups of three
// separated by one space, padded on the left to 8 characters ("    5,50").
QString FormatFileAmount(double amount);
// The text with the 18 Polish letters replaced by their base letters.
QString plainLetters(const QString &text);

// One receivable block of section E.
struct TitleFileBlock {
    double amount = 0;    // "Kwota" of the reminder position
    QDate interestFrom;   // its "Odsetki_od"
    double interest = 0;  // the interest the title computed for it
};

// The whole file, every line ended by CR LF, in UTF-8. `title` is the stored
// title, `costs` the reminder's "Koszty"; dates and plain numbers follow
// `locale`.
QByteArray titleFileText(const store::FieldReader &title, const QVariant &costs, const QList<TitleFileBlock> &blocks,
                         const QLocale &locale);

// Writes `bytes` under a new temporary name beside `path`, flushed to disk
// and readable by owner and group only, renames it over `path` only when
// complete, and then runs `commit`. When the write or `commit` fails, the
// file that stood at `path` stands there again as it was (none if there was
// none). Throws store::Error, or what `commit` throws.
void replaceFile(const QString &path, const QByteArray &bytes, const std::function<void()> &commit = {});

// "Utwórz nowy tytuł" without windows: the title from the selected positions,
// the positions marked and the file, all of them or none.
class TitleHandOff {
public:
    TitleHandOff(store::Database &db, const common::Rates &rates) : db_(db), rates_(rates) {}
    // `reminder` is the current reminder header; throws store::Error.
    CreatedTitle create(const store::FieldReader &reminder, const QList<PositionForTitle> &positions,
                        const QDate &today, const QString &filePath, const QLocale &locale = QLocale());

private:
    store::Database &db_;
    const common::Rates &rates_;
};

} // namespace dunning
