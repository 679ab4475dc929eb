// Paradox tables of an office's earlier data: the header, the block chain and
// every value of every record, through the reader the import uses.
#include "fuzz_target.h"

#include "platform/store/database.h"
#include "tools/paradox/paradox_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One folder for the whole process. FUZZ.DB is truncated and rewritten for every input.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FUZZ.DB"));
    {
        QFile f(file);
        // An input that cannot be written is skipped with 0.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        // Opening parses the header; each record is then read in turn.
        tools::ParadoxFile px(file);
        for (int r = 0; r < px.recordCount(); ++r) {
            px.read(r);
            for (int i = 0; i < px.fields().size(); ++i) {
                // Empty fields are not read.
                if (px.isEmpty(i))
                    continue;
                // Each field is read through the accessor that matches its kind. Kinds not listed
                // are passed over.
                switch (px.fields()[i].kind) {
                case tools::ParadoxFile::Kind::Alpha: (void)px.bytes(i); break;
                case tools::ParadoxFile::Kind::Short:
                case tools::ParadoxFile::Kind::Long:
                case tools::ParadoxFile::Kind::AutoInc: (void)px.integer(i); break;
                case tools::ParadoxFile::Kind::Number:
                case tools::ParadoxFile::Kind::Money:
                case tools::ParadoxFile::Kind::Bcd: (void)px.number(i); break;
                case tools::ParadoxFile::Kind::Logical: (void)px.logical(i); break;
                case tools::ParadoxFile::Kind::Date:
                case tools::ParadoxFile::Kind::Timestamp: (void)px.date(i); break;
                default: break;
                }
            }
        }
    } catch (const store::Error &) {
    }
    // A store::Error while opening or reading counts as a refused file.
    return 0;
}
