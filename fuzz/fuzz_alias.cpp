// Aliases and the server options written in them.
#include "fuzz_target.h"

#include "platform/store/database.h"
#include "platform/store/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString alias = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!store::ServerAddress::isServer(alias))
        return 0;
    try {
        const store::ServerAddress a = store::ServerAddress::parse(alias);
        // Nothing of the alias may end a connection option early.
        const QString info = a.connectionString();
        for (const QChar c : info)
            if (c.unicode() < 0x20)
                __builtin_trap();
        (void)a.display();
        (void)a.isLocal();
    } catch (const store::Error &) {
    }
    return 0;
}
