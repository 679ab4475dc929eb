// The check Sejfo makes of a file offered as a backup before a restore.
#include "fuzz_target.h"

#include "platform/store/database.h"
#include "tools/sejfo/backup.h"
#include "tools/upgrade/upgrade.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The static initializer declares all tables once per process, before the first backup check.
    static const bool declared = [] {
        tools::declareAllTables();
        return true;
    }();
    (void)declared;
    // One folder for the whole process. The file is truncated and rewritten for each input.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kopia.sqlite"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // A store::Error counts as a refused backup. Any other exception leaves the target.
    try {
        tools::checkBackupFile(file);
    } catch (const store::Error &) {
    }
    return 0;
}
