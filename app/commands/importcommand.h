#pragma once

// "dovarn-host import": fills the register from an Excel workbook or a CSV file.
//
//   dovarn-host import [--database FILE | --pg CONNINFO] [--user NAME] [--sheet NAME]
//                      [--update] [--dry-run] FILE
//
// The columns are the list's, found by their captions (host/server/importing.h).
// --update turns rows whose record is stored already into edits (otherwise they are
// refused); --dry-run checks every row and writes nothing. What was read and the
// counts go to standard output, every refused row to standard error (its row number
// as Excel shows it, the column and the reason), and progress to standard error when
// it is a terminal. Exit status: 0 written (or, with --dry-run, every row passed),
// 1 refused or failed (nothing written), 2 for a usage error.

#include <QStringList>

#include <iosfwd>

namespace ym::server {
struct ImportReport;
}

namespace ym::app {

inline constexpr int ImportUsageError = 2;

// `arguments` are those after the word "import". Needs a QCoreApplication.
int importCommand(const QStringList &arguments, std::ostream &out, std::ostream &err);

// The entry from main: argv[1] is "import".
int runImportCommand(int argc, char **argv);

// Writes a report as the import commands print it: the summary to `out`, the
// refusals to `err`; answers the exit status (0 or 1).
int printImportReport(const server::ImportReport &report, bool dryRun, std::ostream &out,
                      std::ostream &err);

// A progress callback that draws a percentage on standard error when it is a
// terminal, and does nothing otherwise.
bool terminalProgress(double share);

} // namespace ym::app
