#pragma once

// "dovarn-host export" and "dovarn-host print": the daily reports without a window.
//
//   dovarn-host export [--database FILE | --pg CONNINFO] [--user NAME] [--module FILE]
//                      --market KEY --from DATE --to DATE FILE.xlsx
//   dovarn-host print  [same options] --market KEY --from DATE --to DATE --pdf FILE.pdf
//
// Both load the module and its announcement list as the window does, fetch the list
// of the market KEY (0 for every market) and the default dates DATE (yyyy-MM-dd,
// both included), and run the window's own export (the list's 导出: same columns,
// formats, order, frozen panes) or print action (the window's 打印: same head, to a
// PDF file). Messages the list would show in a box go to standard error (failures)
// or standard output (the finished export's place).
// Exit status: 0 when the file was written, 1 when it was not, 2 for a usage error.

#include <QStringList>

namespace ym::app {

inline constexpr int ReportUsageError = 2;

// Whether argv[1] names one of these commands.
bool isReportCommand(const char *word);

// The entry from main: argv[1] is "export" or "print". Creates the application
// object (on the offscreen platform unless one is chosen).
int runReportCommand(int argc, char **argv);

} // namespace ym::app
