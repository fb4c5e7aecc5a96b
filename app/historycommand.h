#pragma once

// "dovarn-host history": every change of the announcements in a period, as an Excel
// workbook, for the auditors.
//
//   dovarn-host history [--database FILE | --pg CONNINFO] [--user NAME]
//                       --from DATE --to DATE FILE.xlsx
//
// DATE is "yyyy-MM-dd"; the period takes in both days, by the database's clock. One
// row per changed field, newest change first: the time, who, the operation, the
// record's key, the field's caption, its value before and after. Runs without a
// screen. Prints the number of rows written; exit status 0 on success, 1 on a
// failure (its text on standard error), 2 for a usage error.

#include <QStringList>

#include <iosfwd>

namespace ym::app {

inline constexpr int HistoryUsageError = 2;

// `arguments` are those after the word "history". Needs a QApplication.
int historyCommand(const QStringList &arguments, std::ostream &out, std::ostream &err);

// The entry from main: argv[1] is "history". Creates the application object on the
// offscreen platform: the command shows no window.
int runHistoryCommand(int argc, char **argv);

} // namespace ym::app
