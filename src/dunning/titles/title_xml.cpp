/*
 * Builds the XML text of a title for an external program and writes files so that a failed step
 * leaves the old file in place. titleFileText turns a stored title record, the reminder's costs
 * and one TitleFileBlock per receivable into CR LF-ended UTF-8 lines, passing names and addresses
 * through plainLetters and every value through escaping. replaceFile writes a temporary sibling,
 * renames it over the target and then runs a commit step, restoring what stood there before if
 * that step throws. TitleHandOff::create ties these together: it creates the title inside a
 * transaction, reads the stored record back for the file, and passes the transaction's commit to
 * replaceFile as its commit step.
 */
#include "title_xml.h"

#include "common/ddiacrit.h"
#include "platform/store/database.h"
#include "platform/store/table.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dunning {

namespace {

// Built on the first call and shared afterwards; a function-local static is initialised once, even
// when several threads reach it first. It maps Windows-1250 bytes to plain-letter bytes, which
// plainLetters relies on.
const common::Ddiacrit &plainTable()
{
    static const common::Ddiacrit table = [] {
        common::Ddiacrit d;
        d.build(common::Ddiacrit::Windows1250, common::Ddiacrit::Plain);
        return d;
    }();
    return table;
}

// Makes a value fit inside an element's text. Control characters go first. '&' is replaced before
// '<' and '>', so the '&' of the entities added later is not escaped a second time. Quotes stay,
// since element content needs no escaping for them.
QString escaped(QString text)
{
    // XML 1.0 cannot carry most of them, and a line break would split the line.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QString dateText(const QDate &d, const QLocale &locale)
{
    // An invalid or null date gives an empty text, so its element is written empty.
    return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : QString();
}

QString plainNumber(const QVariant &v, const QLocale &locale)
{
    // A null value, or one whose text is empty, gives an empty element instead of a zero.
    if (v.isNull() || v.toString().isEmpty())
        return QString();
    QLocale l = locale;
    // Group separators are dropped so the number is one token, while the decimal separator still
    // follows the locale: 1234.5 under a Polish locale gives "1234,5". The 'g' format with 15
    // digits keeps a double's significant digits without trailing zeros.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v.toDouble(), 'g', 15);
}

// Collects the file line by line in a QString and encodes it as UTF-8 only once, in bytes(). Every
// line, the XML declaration included, ends with CR LF.
class Lines {
public:
    void add(const char *line) { text_ += QString::fromUtf8(line) + QLatin1String("\r\n"); }
    // Only `value` is escaped; `before` and `after` are fixed markup written as given.
    void add(const char *before, const QString &value, const char *after)
    {
        text_ += QString::fromUtf8(before) + escaped(value) + QString::fromUtf8(after) + QLatin1String("\r\n");
    }
    QByteArray bytes() const { return text_.toUtf8(); }

private:
    QString text_;
};

} // namespace

// QString::number always writes '.', so the point is found, the whole part is grouped from the
// right and a comma is put in place of the point. Example: 1234567.5 gives "1234567.50" and whole
// part "1234567" of size 7; a space goes before i = 1 and i = 4, where (7 - i) % 3 == 0, giving "1
// 234 567,50". 5.5 gives "5,50", padded to "    5,50". The sign is taken off before grouping so it
// never counts as a digit. rightJustified pads but never truncates longer text.
QString FormatFileAmount(double amount)
{
    const QString fixed = QString::number(amount, 'f', 2);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(point);
    QString sign;
    if (whole.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        whole.remove(0, 1);
    }
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += whole[i];
    }
    const QString out = sign + grouped + QLatin1Char(',') + fixed.mid(point + 1);
    return out.rightJustified(8, QLatin1Char(' '));
}

// Works one character at a time. A character with a Windows-1250 byte is mapped through plainTable
// and back to Unicode. A character for which toWindows1250 gives a negative value stays as it is.
// The length of the text never changes.
QString plainLetters(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const int byte = text::toWindows1250(c.unicode());
        if (byte >= 0)
            c = QChar(text::fromWindows1250(plainTable().convert(static_cast<unsigned char>(byte))));
    }
    return out;
}

QByteArray titleFileText(const store::FieldReader &t, const QVariant &costs, const QList<TitleFileBlock> &blocks,
                         const QLocale &locale)
{
    // `plain` serves names and address parts. `asIs` serves the NIP, REGON, phone and kind code,
    // which keep their exact characters.
    auto plain = [&t](const char *field) { return plainLetters(t.text(QString::fromLatin1(field))); };
    auto asIs = [&t](const char *field) { return t.text(QString::fromLatin1(field)); };
    Lines f;
    f.add("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    f.add("<TW1>");
    f.add("  <Opcje>");
    f.add("    <ImportujNumer>N</ImportujNumer>");
    f.add("    <ImportujDaneDomyslne>N</ImportujDaneDomyslne>");
    f.add("    <Drukowac_B>T</Drukowac_B>");
    f.add("    <Drukowac_C>T</Drukowac_C>");
    f.add("    <Drukowac_D>T</Drukowac_D>");
    f.add("  </Opcje>");
    f.add("  <Tytul>");
    f.add("    <Numer>X</Numer> ");
    f.add("    <DataWystawienia></DataWystawienia> ");
    f.add("    <RodzajDokumentu>T</RodzajDokumentu> ");
    f.add("    <NumerDalszegoTytulu></NumerDalszegoTytulu> ");
    f.add("    <CelWydaniaDalszegoTytulu></CelWydaniaDalszegoTytulu>");
    f.add("    <Adnotacja></Adnotacja> ");
    f.add("</Tytul> ");
    f.add("<Tytul_A>");
    f.add("  <A> ");
    // Debtor kinds "3" and "4" are written as "P", and every other kind, an empty one included, as
    // "F". The same test decides whether the "14_regon" column fills the PESEL or the REGON
    // element; the other element stays empty.
    const QString kind = asIs("09_rodzaj");
    const bool firm = kind == QLatin1String("3") || kind == QLatin1String("4");
    f.add("    <A1_RodzajZobowiazanego>", firm ? QStringLiteral("P") : QStringLiteral("F"),
          "</A1_RodzajZobowiazanego> ");
    f.add("    <A2_RodzajOdpowiedzialnosci>P</A2_RodzajOdpowiedzialnosci> ");
    f.add("    <A3_Imie></A3_Imie>");
    f.add("    <A4_Nazwisko>", plain("10_nazwa"), "</A4_Nazwisko>");
    f.add("    <A5_Kraj>", plain("19_kraj"), "</A5_Kraj>");
    f.add("    <A6_Wojewodztwo>", plain("20_wojewodztwo"), "</A6_Wojewodztwo>");
    f.add("    <A7_Powiat>", plain("21_powiat"), "</A7_Powiat>");
    f.add("    <A8_Gmina>", plain("22_gmina"), "</A8_Gmina>");
    f.add("    <A9_Ulica>", plain("23_ulica"), "</A9_Ulica>");
    f.add("    <A10_NumerDomu>", plain("24_dom"), "</A10_NumerDomu>");
    f.add("    <A11_NumerLokalu>", plain("25_lokal"), "</A11_NumerLokalu>");
    f.add("    <A12_Miejscowosc>", plain("26_miejscowosc"), "</A12_Miejscowosc>");
    f.add("    <A13_KodPocztowy>", plain("27_kod"), "</A13_KodPocztowy>");
    f.add("    <A14_Poczta>", plain("28_poczta"), "</A14_Poczta>");
    f.add("    <A15_NIP>", asIs("13_nip"), "</A15_NIP>");
    f.add("    <A16_PESEL>", firm ? QString() : asIs("14_regon"), "</A16_PESEL>");
    f.add("    <A17_REGON>", firm ? asIs("14_regon") : QString(), "</A17_REGON>");
    f.add("    <A18_DataUrodzenia> </A18_DataUrodzenia>");
    f.add("    <A19_ImieOjca></A19_ImieOjca>");
    f.add("    <A20_ImieMatki></A20_ImieMatki>");
    f.add("    <A21_NumerTelefonu>", asIs("15_telefon"), "</A21_NumerTelefonu>");
    f.add("    <A22_Email></A22_Email>");
    f.add("    <A23_Pracodawca>", plain("16_przedsiebiorstwo"), "</A23_Pracodawca>");
    f.add("  </A>");
    f.add("</Tytul_A>");
    // Sections B to D are written as empty element pairs.
    for (const char *line : {"<Tytul_B>", "</Tytul_B>", "<Tytul_C>", "</Tytul_C>", "<Tytul_D>", "</Tytul_D>"})
        f.add(line);
    f.add("<Tytul_E>");
    f.add("  <E1_AktNormatywny></E1_AktNormatywny>");
    f.add("  <E2_RodzajNaleznosci></E2_RodzajNaleznosci>");
    f.add("  <E3_PodstawaPrawna>P</E3_PodstawaPrawna>");
    f.add("  <E4_IdentyfikacjaPodstawy></E4_IdentyfikacjaPodstawy>");
    f.add("  <E5_DataWydaniaOrzeczenia></E5_DataWydaniaOrzeczenia>");
    f.add("  <E6_RodzajOdsetek>U</E6_RodzajOdsetek>");
    f.add("  <E7_StawkaOdsetek>13</E7_StawkaOdsetek>");
    f.add("  <E8_ZabezpieczenieNaleznosci></E8_ZabezpieczenieNaleznosci>");
    f.add("  <E9_PodstawaBrakuDoreczenia></E9_PodstawaBrakuDoreczenia>");
    // The costs use plainNumber, so they follow the locale's decimal separator. The block amounts
    // below use the fixed comma format of FormatFileAmount.
    f.add("  <E10_KwotaKosztow>", plainNumber(costs, locale), "</E10_KwotaKosztow>");
    f.add("  <E11_InnaPodstawaPrawna></E11_InnaPodstawaPrawna>");
    // One <E> element per block, in the given order; an empty list leaves section E with its
    // header elements only. Amounts and interest pass through RoundToTenGrosze before formatting,
    // whatever rounding option the title was made with.
    for (const TitleFileBlock &b : blocks) {
        f.add("<E>");
        f.add("  <E1_KwotaNaleznosci>", FormatFileAmount(RoundToTenGrosze(b.amount)), "</E1_KwotaNaleznosci>");
        f.add("  <E2_DataOdsetek>", dateText(b.interestFrom, locale), "</E2_DataOdsetek>");
        f.add("  <E3_KwotaOdsetek>", FormatFileAmount(RoundToTenGrosze(b.interest)), "</E3_KwotaOdsetek>");
        f.add("  <E4_DataDochodzenia />");
        f.add("  <E5_DataOdDnia />");
        f.add("  <E6_DataDoDnia />");
        f.add("  <E7_PodstawaPierwszenstwa />");
        f.add("  </E>");
    }
    f.add("</Tytul_E>");
    f.add("<Tytul_F>");
    f.add("</Tytul_F>");
    f.add("</TW1>");
    return f.bytes();
}

namespace {

store::Error fileError(const QFileInfo &target, const QString &why)
{
    // The message names only the file name, not its folder.
    return store::Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(target.fileName(), why));
}

// Reads errno, so it must run right after the failing system call, before any other call can
// change it.
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A second name of the file at `path` in its folder, made without reading
// it, so that the very file (its bytes, mode and owner) can be put back;
// empty when the folder's file system keeps no such names.
QString keepAside(const QFileInfo &target)
{
    const QByteArray from = QFile::encodeName(target.absoluteFilePath());
    // The hard link gets a random 8-digit hex suffix. Only a name clash (EEXIST) is retried, up to
    // 16 times. Any other failure, such as a file system without hard links, stops the loop at
    // once and the result is empty.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = target.absoluteDir().filePath(
            QStringLiteral(".%1-%2").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (::link(from.constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

// Flushes the directory entry so that a rename made before it survives a crash. A folder that
// cannot be opened is skipped without error.
void syncFolder(const QFileInfo &target)
{
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// The order of steps matters. The new content is fully written and synced before the rename, so a
// reader of `path` sees either the whole old file or the whole new one. The old file is saved
// before the rename, because after it nothing else holds that file. Without `commit`, nothing is
// saved and a successful rename ends the call.
void replaceFile(const QString &path, const QByteArray &bytes, const std::function<void()> &commit)
{
    const QFileInfo target(path);
    // A new name of its own, made only if nothing (a planted link neither)
    // stands there; renamed over the old file, which replaces a link rather
    // than writing through it.
    QTemporaryFile out(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!out.open())
        throw fileError(target, out.errorString());
    // The mode is set on the open handle before any byte is written. A short write, a failed flush
    // or a failed fsync throws, and the temporary file is then removed by QTemporaryFile's
    // destructor.
    if (::fchmod(out.handle(), store::kDataFileMode) != 0 || out.write(bytes) != bytes.size() || !out.flush()
        || ::fsync(out.handle()) != 0)
        throw fileError(target, out.errorString().isEmpty() ? lastError() : out.errorString());
    out.close();

    // What stands at the name now comes back whole if the step fails after the rename.
    struct stat old;
    // lstat does not follow links, so a symbolic link at `path` counts as present without being
    // read through.
    const bool hadPrevious = commit && ::lstat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0;
    QString kept;
    QByteArray keptBytes;
    if (hadPrevious) {
        // A hard link keeps the very file. When no link can be made, only a regular file is saved,
        // by reading its bytes. Anything else, such as a link or a folder, stops the call before
        // the rename.
        kept = keepAside(target);
        if (kept.isEmpty()) {
            QFile previous(target.absoluteFilePath());
            if (!S_ISREG(old.st_mode) || !previous.open(QIODevice::ReadOnly))
                throw fileError(target, QStringLiteral("nie można zachować poprzedniego pliku."));
            keptBytes = previous.readAll();
        }
    }
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // When the rename fails, the target is still the old file, so only the saved link is removed;
    // the temporary file is removed together with `out`.
    if (::rename(QFile::encodeName(out.fileName()).constData(), to.constData()) != 0) {
        const QString why = lastError();
        if (!kept.isEmpty())
            QFile::remove(kept);
        throw fileError(target, why);
    }
    // The temporary name no longer exists after the rename, so auto-removal is turned off and the
    // destructor does not touch that name.
    out.setAutoRemove(false);
    syncFolder(target);
    if (!commit)
        return;
    try {
        commit();
    } catch (...) {
        // Puts back what stood at `path`. A saved link is renamed over the new file. Saved bytes
        // are written again, with no commit step. When nothing stood there, the new file is
        // deleted. Failures of these steps are not reported, and the exception of `commit` is the
        // one rethrown.
        if (!kept.isEmpty()) {
            ::rename(QFile::encodeName(kept).constData(), to.constData());
        } else if (hadPrevious) {
            try {
                replaceFile(path, keptBytes);
            } catch (const store::Error &) {
                // The step's own failure is the one to tell.
            }
        } else {
            QFile::remove(path);
        }
        syncFolder(target);
        throw;
    }
    // After a successful commit the saved second name is dropped; the new file keeps its own name.
    if (!kept.isEmpty())
        QFile::remove(kept);
}

// Creates the title, reads the stored record back, builds the file from it and replaces the file.
// The transaction is committed only as replaceFile's last step. If creating, reading or writing
// throws, tx.commit is never called. If the commit itself throws, replaceFile puts the old file
// back.
CreatedTitle TitleHandOff::create(const store::FieldReader &reminder, const QList<PositionForTitle> &positions,
                                  const QDate &today, const QString &filePath, const QLocale &locale)
{
    store::Transaction tx(db_);
    Titles titles(db_, rates_);
    const CreatedTitle created = titles.createFromReminder(reminder, positions, today);
    store::Table t(db_, QStringLiteral("tytn"));
    t.open();
    // The created record is read back so the file shows stored values, such as the interest
    // fillReceivable computed.
    if (!t.locate(QStringLiteral("Id_tytn"), created.idTytn))
        throw store::Error(QStringLiteral("Nie odnaleziono utworzonego tytułu."));
    QList<TitleFileBlock> blocks;
    // A TYT-1 title keeps its interest in the single columns and a TYT-2 title in rows 1 to 4;
    // positions after the fourth appear neither on the title nor in the file. Amount and interest
    // date come from the position, not from the record.
    if (created.kind == TitleKind::Tyt1) {
        const PositionForTitle &p = positions.first();
        blocks << TitleFileBlock{p.kwota, p.odsetkiOd, t.number(ReceivableColumns::single().interest)};
    } else {
        for (int k = 1; k <= 4 && k <= positions.size(); ++k) {
            const PositionForTitle &p = positions[k - 1];
            blocks << TitleFileBlock{p.kwota, p.odsetkiOd, t.number(ReceivableColumns::row(k).interest)};
        }
    }
    const QByteArray bytes = titleFileText(t, reminder.value(QStringLiteral("Koszty")), blocks, locale);
    // The table is closed before the file is written. tx stays open until replaceFile calls the
    // commit step.
    t.close();
    replaceFile(filePath, bytes, [&tx] { tx.commit(); });
    return created;
}

} // namespace dunning
