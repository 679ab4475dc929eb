// Bank statements (MT940 with the Polish sub-fields, camt.053) as a bank or
// anybody else may write them.
#include "fuzz_target.h"

#include "common/bank_statement.h"
#include "platform/store/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QList<common::BankStatement> statements = common::readBankStatements(content);
        for (const common::BankStatement &s : statements)
            for (const common::StatementLine &l : s.lines)
                if (l.amount.isNegative())
                    __builtin_trap(); // amounts are read as positive
    } catch (const store::Error &) {
    }
    return 0;
}
