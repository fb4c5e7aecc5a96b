#pragma once

// The rowset command-line tool: reads rowset XML from a file or standard input,
// applies --filter and --sort, and writes the view as rowset XML or, with --tsv, as
// tab-separated text.

#include "platform/ado/recordset.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ym::tools {

// `args` without the program name. Answers the exit status: 0, or 1 after writing
// the error to `err`.
int runRowsetTool(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
                  std::ostream &err);

// The view as tab-separated text: a header line of field names, then one line per
// row in view order. Null is \N; tabs, line breaks and backslashes in texts are
// escaped as \t, \n, \r and \\; numbers in the general number format; dates as
// yyyy-MM-dd, or yyyy-MM-ddThh:mm:ss when they carry a time of day.
std::string writeTsv(const ado::RecordSet &view);

} // namespace ym::tools
