#pragma once

// "dovarn-host stats": the default statistics without a window, through the window's
// own code (the same table, workbook with its chart, and printed report).
//
//   dovarn-host stats [--database FILE | --pg CONNINFO] [--user NAME] --market KEY
//                     --from DATE --to DATE --by month|quarter|year
//                     [--split market|kind|issuer] [--chart MEASURE] [--all]
//                     FILE.xlsx | --pdf FILE.pdf
//
// Exit status: 0 when the file was written, 1 when it was not (the reason on
// standard error), 2 for a usage error (with the usage).

namespace ym::app {

int runStatsCommand(int argc, char **argv);

} // namespace ym::app
