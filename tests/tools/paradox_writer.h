/*
 * Builds Paradox tables with pxlib for the import tests. PxField holds a field's name, pxlib type
 * and record width, and the px* helpers fix that width per type. writeParadox turns the list into
 * pxlib field definitions, creates a non-indexed file, records the code page and an optional memo
 * file, then packs each record into a zeroed buffer, one field after another at running offsets,
 * and appends it. Text passes through pxEncode for the chosen code page.
 */
#pragma once

// Writes Paradox tables for the import tests with pxlib's own writing
// functions, as an office's old program would have left them.

#include "platform/text/codepage.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace testing {

// For BCD, length holds the count of decimals, not bytes; every other type stores its byte width.
struct PxField {
    QString name;
    char type;  // pxfAlpha, pxfLong ...
    int length; // bytes in the record; for a memo the part kept in the record plus 10
};

inline PxField pxAlpha(const QString &name, int width) { return {name, pxfAlpha, width}; }
// With the default leader, the field is 30 bytes wide.
inline PxField pxMemo(const QString &name, int leader = 20) { return {name, pxfMemoBLOb, leader + 10}; }
inline PxField pxLong(const QString &name) { return {name, pxfLong, 4}; }
inline PxField pxShort(const QString &name) { return {name, pxfShort, 2}; }
inline PxField pxAutoInc(const QString &name) { return {name, pxfAutoInc, 4}; }
inline PxField pxNumber(const QString &name) { return {name, pxfNumber, 8}; }
inline PxField pxMoney(const QString &name) { return {name, pxfCurrency, 8}; }
inline PxField pxDate(const QString &name) { return {name, pxfDate, 4}; }
inline PxField pxLogical(const QString &name) { return {name, pxfLogical, 1}; }
// A BCD number keeps `decimals` digits after the point; pxlib stores it in 17 bytes.
inline PxField pxBcd(const QString &name, int decimals) { return {name, pxfBCD, decimals}; }
inline PxField pxTimestamp(const QString &name) { return {name, pxfTimestamp, 8}; }

// Code page 1250 uses the project's own encoder. Any other number becomes a codec name, e.g. 852
// gives "IBM852".
inline QByteArray pxEncode(const QString &text, int codePage)
{
    if (codePage == 1250)
        return text::encodeWindows1250(text);
    QStringEncoder enc(QByteArray("IBM" + QByteArray::number(codePage)).constData());
    return enc(text);
}

// Writes `records` (one QVariant per field; a null QVariant leaves the value
// empty) into `file`, and memo texts into `memoFile` when a field is a memo.
inline void writeParadox(const QString &file, const QList<PxField> &fields, const QList<QVariantList> &records,
                         int codePage = 1250, const QString &memoFile = QString())
{
    pxdoc_t *px = PX_new();
    // pxlib frees the field list and its names with the document.
    auto *defs = static_cast<pxfield_t *>(std::calloc(fields.size(), sizeof(pxfield_t)));
    for (int i = 0; i < fields.size(); ++i) {
        // Names are stored as Latin-1.
        defs[i].px_fname = strdup(fields[i].name.toLatin1().constData());
        defs[i].px_ftype = fields[i].type;
        // Example: pxBcd("kwota", 2) gives px_flen 17 and px_fdc 2.
        defs[i].px_flen = fields[i].type == pxfBCD ? 17 : fields[i].length;
        defs[i].px_fdc = fields[i].type == pxfBCD ? fields[i].length : 0;
    }
    if (PX_create_file(px, defs, int(fields.size()), QFile::encodeName(file).constData(), pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("PX_create_file failed");
    // PX_set_value takes a float, so the code page is converted.
    PX_set_value(px, "codepage", float(codePage));
    // A memo file is attached only when one is named, after the table file exists.
    if (!memoFile.isEmpty() && PX_set_blob_file(px, QFile::encodeName(memoFile).constData()) < 0)
        throw std::runtime_error("PX_set_blob_file failed");
    // The buffer is sized by pxlib from the definitions and reused for every record.
    std::vector<char> record(PX_get_recordsize(px));
    for (const QVariantList &values : records) {
        // Zeroing leaves null fields, and anything a put does not cover, as empty bytes.
        std::fill(record.begin(), record.end(), 0);
        int offset = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const PxField &f = fields[i];
            // A row shorter than the field list gives null QVariants, so its trailing fields stay
            // empty.
            const QVariant v = values.value(i);
            char *at = record.data() + offset;
            // The offset advances before the null check, so a null field still takes its width;
            // offsets must follow the order of defs.
            offset += f.type == pxfBCD ? 17 : f.length;
            if (v.isNull())
                continue;
            switch (f.type) {
            case pxfAlpha: {
                QByteArray bytes = pxEncode(v.toString(), codePage);
                PX_put_data_alpha(px, at, f.length, bytes.data());
                break;
            }
            case pxfMemoBLOb: {
                QByteArray bytes = pxEncode(v.toString(), codePage);
                PX_put_data_blob(px, at, f.length, bytes.data(), int(bytes.size()));
                break;
            }
            case pxfLong:
            case pxfAutoInc:
                PX_put_data_long(px, at, f.length, int(v.toLongLong()));
                break;
            case pxfShort:
                PX_put_data_short(px, at, f.length, short(v.toInt()));
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(px, at, f.length, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(px, at, f.length, v.toBool() ? 1 : 0);
                break;
            case pxfBCD: {
                // Example: 12.5 with 2 decimals becomes "12.50", and f.length passes the decimals
                // on to pxlib.
                QByteArray digits = QByteArray::number(v.toDouble(), 'f', f.length);
                PX_put_data_bcd(px, at, f.length, digits.data());
                break;
            }
            case pxfTimestamp: {
                const QDateTime t = v.toDateTime();
                // Stored as milliseconds: the day count from the fixed offset times 86,400,000,
                // plus the milliseconds of the day. Dates below use the same day offset without
                // milliseconds.
                const double days = double(t.date().toJulianDay() - 1721425);
                PX_put_data_double(px, at, 8, days * 86400000.0 + t.time().msecsSinceStartOfDay());
                break;
            }
            case pxfDate: {
                const QDate d = v.toDate();
                PX_put_data_long(px, at, f.length, int(d.toJulianDay() - 1721425));
                break;
            }
            default:
                // pxfTime and any other type not listed here stop the write with an exception.
                throw std::runtime_error("field type not written by the tests");
            }
        }
        if (PX_put_record(px, record.data()) < 0)
            throw std::runtime_error("PX_put_record failed");
    }
    // Closing first finishes the file, then the document is freed.
    PX_close(px);
    PX_delete(px);
}

} // namespace testing
