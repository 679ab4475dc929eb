#pragma once

#include "platform/prompt/prompt.h"
#include "platform/store/database.h"

namespace bookkeeping {

// "dochody --import-statement FILE": books the lines of the statement matched
// by the individual account or by the identifier in the title, leaves the
// rest for the window, and tells a summary. Returns the exit status: 0 after
// the import, 1 when the file was refused or nothing could be written.
int importStatementUnattended(store::Database &db, const QString &fileName, prompt::Prompter &out);

// The same on the database of the alias "KW_RIVOVO", for the command line.
int importStatementFromCommandLine(const QString &fileName);

} // namespace bookkeeping
