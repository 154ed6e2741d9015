#pragma once
// quorvia-cli export: the CSV files of the window's "Export...", written by the same functions:
// the grid's rows of a site as the window shows them after start-up, or the site's history.

#include "cli/CliArguments.h"
#include "cli/ProgramFiles.h"

namespace quorvia {

// Writes command.ExportFile for the site the command names (default: the remembered one).
// Gives ExitAllChecked; throws TCliError for a site that does not exist, a history that cannot
// be read, or a file that cannot be written (an existing file is then left whole).
int RunExport(const TCliCommand& command, TProgramFiles& files);

} // namespace quorvia
