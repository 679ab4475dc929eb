/*
 * Opens a Paradox table for reading and gives out the values of one current record at a time. The
 * constructor first checks the raw file with plain reads: the header size, the password mark and
 * the chain of data blocks. Encrypted, cut-short or looping files are refused before pxlib opens
 * anything. Only then does pxlib open the table; the fields are laid out at running offsets and,
 * when the table has memo fields and a memo file is given, that file is attached by hand. read()
 * fills one record buffer, and the typed getters decode a field of that buffer by its offset and
 * length. Every failure throws store::Error naming the file, and for value getters also the record
 * and column.
 */
#include "tools/paradox/paradox_file.h"

#include <QVector>

#include "platform/store/database.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstring>

// pxlib 0.6.8 overruns a stack buffer while it lists the blocks of a .MB file
// it opens for reading (PX_set_blob_file aborts the program). The list only
// serves writing, so the memo file is opened with the library's own stream,
// header and block functions, without it.
extern "C" {
// Declared here so the constructor can build the memo stream and the blob's callbacks itself.
pxstream_t *px_stream_new_file(pxdoc_t *pxdoc, int mode, int close, FILE *fp);
mbhead_t *get_mb_head(pxblob_t *pxblob, pxstream_t *pxs);
size_t px_mb_read(pxblob_t *p, pxstream_t *stream, size_t numbytes, void *buffer);
int px_mb_seek(pxblob_t *p, pxstream_t *stream, long offset, int whence);
long px_mb_tell(pxblob_t *p, pxstream_t *stream);
size_t px_mb_write(pxblob_t *p, pxstream_t *stream, size_t numbytes, void *buffer);
}

namespace tools {

namespace {

// Paradox counts days from 1 January of the year 1 (day 1).
constexpr qint64 kJulianDayOfDayZero = 1721425;

// Error handler given to PX_new3: it stores the latest message, trimmed, in the QString passed as
// user data (the document's lastError). Warnings are dropped so they never overwrite a real error.
void noteError(pxdoc_t *, int type, const char *message, void *data)
{
    if (type == PX_Warning)
        return;
    auto *last = static_cast<QString *>(data);
    *last = QString::fromLocal8Bit(message).trimmed();
}

// Plain and formatted memo blobs both become Memo; any type code not listed here becomes Binary.
ParadoxFile::Kind kindOf(char type)
{
    switch (type) {
    case pxfAlpha: return ParadoxFile::Kind::Alpha;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return ParadoxFile::Kind::Memo;
    case pxfShort: return ParadoxFile::Kind::Short;
    case pxfLong: return ParadoxFile::Kind::Long;
    case pxfAutoInc: return ParadoxFile::Kind::AutoInc;
    case pxfNumber: return ParadoxFile::Kind::Number;
    case pxfCurrency: return ParadoxFile::Kind::Money;
    case pxfBCD: return ParadoxFile::Kind::Bcd;
    case pxfLogical: return ParadoxFile::Kind::Logical;
    case pxfDate: return ParadoxFile::Kind::Date;
    case pxfTimestamp: return ParadoxFile::Kind::Timestamp;
    case pxfTime: return ParadoxFile::Kind::Time;
    default: return ParadoxFile::Kind::Binary;
    }
}

} // namespace

namespace {

// Reads `bytes` bytes at `at` as a little-endian unsigned number, going from the highest byte
// down; for example the bytes 0x34 0x12 with bytes = 2 give 0x1234. The caller must keep at +
// bytes within b.
quint32 little(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// A table under a password: pxlib decodes its blocks with a key from the
// header and, on a damaged one, walks past the file's end without stopping.
bool encrypted(QFile &f)
{
    f.seek(0);
    const QByteArray head = f.read(0x60);
    // A header too short to hold the version byte at 0x39 counts as not encrypted and is left to
    // the other checks.
    if (head.size() < 0x3A)
        return false;
    // Paradox 3.0 and 3.5 (versions 3 and 4) mark it at 0x25; Paradox 4 and
    // later keep the key after the first part of the header.
    const int version = quint8(head[0x39]);
    if (version < 5)
        return little(head, 0x25, 4) != 0;
    // For version 5 and later, a header too short to reach 0x5C also counts as not encrypted.
    return head.size() >= 0x60 && little(head, 0x5C, 4) != 0;
}

// The data blocks of a table, from its header: every block of the chain
// inside the file, none twice, records that fit their block, and as many
// records in all as the header says.
bool blockChainSound(QFile &f, int headerSize)
{
    f.seek(0);
    const QByteArray head = f.read(0x12);
    if (head.size() < 0x12)
        return false;
    // Header words: record size at 0x00, block size in KiB at 0x05, record count at 0x06, blocks
    // in the file at 0x0C and the first block of the chain at 0x0E.
    const int recordSize = int(little(head, 0x00, 2));
    const int blockSize = int(little(head, 0x05, 1)) * 1024;
    const quint32 records = little(head, 0x06, 4);
    const int fileBlocks = int(little(head, 0x0C, 2));
    int block = int(little(head, 0x0E, 2));
    // Rejects zero sizes, blocks over 32 KiB and a file too short to hold every block the header
    // counts.
    if (recordSize <= 0 || blockSize <= 0 || blockSize > 32 * 1024
        || f.size() < qint64(headerSize) + qint64(fileBlocks) * blockSize)
        return false;
    // Each block begins with 6 bytes of its own; for example 2 KiB blocks of 100-byte records hold
    // (2048 - 6) / 100 = 20 records.
    const int perBlock = (blockSize - 6) / recordSize;
    // Indexed by block number from 1, so there is one extra entry; meeting a block a second time
    // means the chain loops.
    QVector<bool> seen(fileBlocks + 1, false);
    quint64 counted = 0;
    while (block != 0) {
        if (block > fileBlocks || seen[block])
            return false;
        seen[block] = true;
        // Block 1 starts right after the header.
        f.seek(qint64(headerSize) + qint64(block - 1) * blockSize);
        const QByteArray bh = f.read(6);
        if (bh.size() < 6)
            return false;
        // Bytes 0–1 of a block give the next block (0 ends the chain); bytes 4–5 are signed.
        // -recordSize means an empty block, 0 means one record, and 300 with 100-byte records
        // means 4 records.
        const int used = qint16(little(bh, 4, 2)); // bytes of records less one record
        if (used < -recordSize || used % recordSize != 0 || used / recordSize + 1 > perBlock)
            return false;
        counted += quint64(used / recordSize + 1);
        block = int(little(bh, 0, 2));
    }
    // The chain must hold exactly the number of records the header states.
    return counted == records;
}

} // namespace

// Owns the pxlib document. The destructor closes it and then deletes it; lastError receives the
// messages of noteError.
struct ParadoxFile::Doc {
    pxdoc_t *px = nullptr;
    QString lastError;
    ~Doc()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
    }
    // Frees what pxlib allocated for a value.
    void release(char *value) const
    {
        if (value)
            px->free(px, value);
    }
};

// fileName_ is set in the initializer list, so even the earliest fail() can name the file. The raw
// checks must come before PX_open_file, because pxlib itself would read or walk past a bad file.
ParadoxFile::ParadoxFile(const QString &file, const QString &memoFile)
    : fileName_(QFileInfo(file).fileName()), doc_(std::make_unique<Doc>())
{
    doc_->px = PX_new3(noteError, nullptr, nullptr, nullptr, &doc_->lastError);
    if (!doc_->px)
        fail(QStringLiteral("brak pamięci"));
    // pxlib reads a header cut short past the file's end and then walks blocks
    // it made up from whatever the buffer held: refuse such a file first.
    {
        QFile f(file);
        const QByteArray start = f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
        // The header size is the little-endian word at bytes 2–3. It is 0 when the file cannot be
        // opened or holds fewer than 4 bytes, so such a file fails the next test.
        const int headerSize = start.size() == 4 ? quint8(start[2]) | quint8(start[3]) << 8 : 0;
        if (headerSize < 0x58 || f.size() < headerSize)
            fail(QStringLiteral("to nie jest tabela Paradoxu albo nie można jej odczytać"));
        // pxlib follows the chain of data blocks on opening and never ends
        // on a chain that loops: walk it here first, and count its records.
        if (encrypted(f))
            fail(QStringLiteral("tabela jest zaszyfrowana; zdejmij z niej hasło w programie, który ją utworzył, "
                                "i wczytaj ją ponownie"));
        if (!blockChainSound(f, headerSize))
            fail(QStringLiteral("plik jest niepełny albo uszkodzony"));
    }
    const QByteArray path = QFile::encodeName(file);
    if (PX_open_file(doc_->px, path.constData()) < 0)
        fail(QStringLiteral("to nie jest tabela Paradoxu albo nie można jej odczytać"));
    const pxhead_t *head = doc_->px->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        fail(QStringLiteral("to nie jest plik danych tabeli Paradoxu"));

    // A copy cut short keeps a whole header; its blocks tell what is missing.
    const qint64 blockSize = qint64(head->px_maxtablesize) * 1024;
    const qint64 expected = qint64(head->px_headersize) + qint64(head->px_fileblocks) * blockSize;
    if (QFileInfo(file).size() < expected || head->px_numrecords < 0
        || head->px_numrecords > head->px_theonumrecords)
        fail(QStringLiteral("plik jest niepełny albo uszkodzony"));

    recordCount_ = head->px_numrecords;
    codePage_ = head->px_doscodepage;
    recordSize_ = head->px_recordsize;
    // Sized to one whole record, so PX_get_record can fill it.
    record_.resize(recordSize_);

    // Offsets are running sums of the field lengths in header order; for example lengths 10, 4 and
    // 8 give offsets 0, 10 and 14.
    int offset = 0;
    bool hasMemo = false;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t &f = head->px_fields[i];
        Field field{QString::fromLatin1(f.px_fname), kindOf(f.px_ftype), f.px_flen, offset};
        hasMemo = hasMemo || field.kind == Kind::Memo;
        fields_ << field;
        offset += f.px_flen;
    }
    // Fields longer in total than the record would make at() read past record_.
    if (offset > recordSize_)
        fail(QStringLiteral("opis pól nie zgadza się z długością rekordu"));

    // Without a memo file the blob is never attached, and memo() then reports the missing .MB
    // file.
    if (hasMemo && !memoFile.isEmpty()) {
        FILE *fp = std::fopen(QFile::encodeName(memoFile).constData(), "rb");
        if (!fp)
            fail(QStringLiteral("nie można otworzyć pliku notatek %1").arg(QFileInfo(memoFile).fileName()));
        pxblob_t *blob = PX_new_blob(doc_->px); // owned by the document from now on
        pxstream_t *stream = blob ? px_stream_new_file(doc_->px, pxfFileRead, 1, fp) : nullptr;
        if (!stream) {
            std::fclose(fp);
            fail(QStringLiteral("brak pamięci"));
        }
        // The blob reads the memo file through these callbacks. A memo file whose header
        // get_mb_head cannot read is refused.
        blob->mb_stream = stream;
        blob->read = px_mb_read;
        blob->seek = px_mb_seek;
        blob->tell = px_mb_tell;
        blob->write = px_mb_write;
        blob->mb_name = PX_strdup(doc_->px, QFile::encodeName(memoFile).constData());
        blob->mb_head = get_mb_head(blob, stream);
        if (!blob->mb_head)
            fail(QStringLiteral("plik notatek %1 jest uszkodzony").arg(QFileInfo(memoFile).fileName()));
    }
}

ParadoxFile::~ParadoxFile() = default;

// Always throws; the message reads "Plik <name>: <what>."
void ParadoxFile::fail(const QString &what) const
{
    throw store::Error(QStringLiteral("Plik %1: %2.").arg(fileName_, what));
}

// current_ + 1 is the 1-based number of the record last read successfully.
void ParadoxFile::failAt(int field, const QString &what) const
{
    throw store::Error(QStringLiteral("Plik %1, rekord %2, kolumna \"%3\": %4.")
                           .arg(fileName_)
                           .arg(current_ + 1)
                           .arg(fields_[field].name, what));
}

// The record number is range-checked before pxlib is asked. current_ changes only on success, so
// messages from failAt keep naming the record whose values are being read.
void ParadoxFile::read(int recno)
{
    doc_->lastError.clear();
    if (recno < 0 || recno >= recordCount_ || !PX_get_record(doc_->px, recno, record_.data()))
        throw store::Error(QStringLiteral("Plik %1, rekord %2: nie można odczytać rekordu.").arg(fileName_).arg(recno + 1));
    current_ = recno;
}

const char *ParadoxFile::at(int field) const
{
    return record_.constData() + fields_[field].offset;
}

// Looks only at the raw bytes of the current record, with no pxlib call.
bool ParadoxFile::isEmpty(int field) const
{
    const char *p = at(field);
    const int n = fields_[field].length;
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// A negative result is an error, 0 means no value, and a positive result comes with a text. The
// text is copied up to its first zero byte and then freed through the document's allocator.
QByteArray ParadoxFile::bytes(int field) const
{
    char *value = nullptr;
    const int r = PX_get_data_alpha(doc_->px, const_cast<char *>(at(field)), fields_[field].length, &value);
    if (r < 0)
        failAt(field, QStringLiteral("nie można odczytać tekstu"));
    const QByteArray out = r > 0 && value ? QByteArray(value) : QByteArray();
    doc_->release(value);
    return out;
}

QByteArray ParadoxFile::memo(int field) const
{
    char *value = nullptr;
    int mod = 0, size = 0;
    doc_->lastError.clear();
    // The error message tells a missing memo file apart from a memo that cannot be read, using
    // PX_has_blob_file.
    const int r = PX_get_data_blob(doc_->px, at(field), fields_[field].length, &mod, &size, &value);
    if (r < 0) {
        const QString why = PX_has_blob_file(doc_->px) ? QStringLiteral("nie można odczytać notatki")
                                                       : QStringLiteral("brak pliku notatek .MB");
        failAt(field, why);
    }
    QByteArray out;
    // size bounds the copy; an empty or failed value gives an empty array.
    if (r > 0 && value && size > 0) {
        out = QByteArray(value, size);
        // Memo texts may end in zero bytes.
        const qsizetype end = out.indexOf('\0');
        if (end >= 0)
            out.truncate(end);
    }
    doc_->release(value);
    return out;
}

// Short fields are read as a short; every other kind (long, autoincrement) is read as a long. Both
// results start at 0.
qint64 ParadoxFile::integer(int field) const
{
    char *p = const_cast<char *>(at(field));
    if (fields_[field].kind == Kind::Short) {
        short value = 0;
        PX_get_data_short(doc_->px, p, fields_[field].length, &value);
        return value;
    }
    long value = 0;
    PX_get_data_long(doc_->px, p, fields_[field].length, &value);
    return value;
}

double ParadoxFile::number(int field) const
{
    char *p = const_cast<char *>(at(field));
    // BCD is decoded as text using the field's decimal count from pxlib's field description, then
    // parsed; the same index works because fields_ was built in header order. Decoding that fails
    // gives 0.0.
    if (fields_[field].kind == Kind::Bcd) {
        char *value = nullptr;
        const int decimals = doc_->px->px_head->px_fields[field].px_fdc;
        const int r = PX_get_data_bcd(doc_->px, reinterpret_cast<unsigned char *>(p), decimals, &value);
        const double out = r > 0 && value ? QByteArray(value).toDouble() : 0.0;
        doc_->release(value);
        return out;
    }
    double value = 0;
    PX_get_data_double(doc_->px, p, fields_[field].length, &value);
    return value;
}

bool ParadoxFile::logical(int field) const
{
    char value = 0;
    PX_get_data_byte(doc_->px, const_cast<char *>(at(field)), fields_[field].length, &value);
    // Any non-zero byte counts as true.
    return value != 0;
}

QDate ParadoxFile::date(int field) const
{
    char *p = const_cast<char *>(at(field));
    // A timestamp holds milliseconds from day zero. Whole days are found by dividing by 86 400 000
    // and truncating; for example 86 400 000 × 738000 ms gives Julian day 738000 + 1721425.
    if (fields_[field].kind == Kind::Timestamp) {
        double ms = 0;
        PX_get_data_double(doc_->px, p, fields_[field].length, &ms);
        return QDate::fromJulianDay(qint64(ms / 86400000.0) + kJulianDayOfDayZero);
    }
    long days = 0;
    PX_get_data_long(doc_->px, p, fields_[field].length, &days);
    // A date holds days from day zero, so day 1 maps to Julian day 1721426.
    return QDate::fromJulianDay(qint64(days) + kJulianDayOfDayZero);
}

// Polish type names for error messages; an empty string comes only from a value outside the enum.
QString ParadoxFile::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Alpha: return QStringLiteral("tekst");
    case Kind::Memo: return QStringLiteral("notatka");
    case Kind::Short: return QStringLiteral("liczba całkowita krótka");
    case Kind::Long: return QStringLiteral("liczba całkowita");
    case Kind::AutoInc: return QStringLiteral("licznik");
    case Kind::Number: return QStringLiteral("liczba");
    case Kind::Money: return QStringLiteral("kwota");
    case Kind::Bcd: return QStringLiteral("liczba BCD");
    case Kind::Logical: return QStringLiteral("wartość logiczna");
    case Kind::Date: return QStringLiteral("data");
    case Kind::Timestamp: return QStringLiteral("data i czas");
    case Kind::Time: return QStringLiteral("czas");
    case Kind::Binary: return QStringLiteral("dane binarne");
    }
    return QString();
}

} // namespace tools
