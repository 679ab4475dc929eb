#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace tools {

// One Paradox table (a .DB file and, when it has memo fields, its .MB file)
// opened for reading through pxlib. Values come out as the file keeps them:
// texts as raw bytes in the table's code page, numbers and dates converted.
// Every failure throws store::Error with a Polish message naming the file.
class ParadoxFile {
public:
    enum class Kind {
        Alpha, Memo, Short, Long, AutoInc, Number, Money, Bcd, Logical, Date, Timestamp, Time,
        Binary, // blobs, graphics, OLE, bytes: nothing our tables can hold
    };
    struct Field {
        QString name;
        Kind kind;
        int length = 0; // bytes in the record
        int offset = 0; // from the start of the record
    };

    // `memoFile` may be empty when the table has no .MB file.
    explicit ParadoxFile(const QString &file, const QString &memoFile = QString());
    ~ParadoxFile();
    ParadoxFile(const ParadoxFile &) = delete;
    ParadoxFile &operator=(const ParadoxFile &) = delete;

    const QString &fileName() const { return fileName_; }
    const QList<Field> &fields() const { return fields_; }
    int recordCount() const { return recordCount_; }
    // The code page the header names; 0 when it names none.
    int codePage() const { return codePage_; }

    // Makes record `recno` (from 0) current. Throws when it cannot be read.
    void read(int recno);

    // Paradox marks an empty value by zero bytes, whatever the type.
    bool isEmpty(int field) const;
    QByteArray bytes(int field) const;    // alpha: up to the first zero byte
    QByteArray memo(int field) const;     // memo text, from the record or the .MB file
    qint64 integer(int field) const;      // short, long, autoincrement
    double number(int field) const;       // number, money, BCD
    bool logical(int field) const;
    QDate date(int field) const;          // date, or the day of a timestamp

    static QString kindName(Kind kind);

private:
    struct Doc;
    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void failAt(int field, const QString &what) const;
    const char *at(int field) const;

    QString fileName_;
    std::unique_ptr<Doc> doc_;
    QList<Field> fields_;
    int recordCount_ = 0;
    int codePage_ = 0;
    int recordSize_ = 0;
    QByteArray record_;
    int current_ = -1;
};

} // namespace tools
