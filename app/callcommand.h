#pragma once

// "dovarn-host call": runs one business method for administrators and scripts.
//
//   dovarn-host call [--database FILE | --pg CONNINFO] [--user NAME] METHOD PARAMS
//   dovarn-host call [--database FILE | --pg CONNINFO] [--user NAME] -
//
// Runs METHOD with the parameter document PARAMS through the host's data service
// against the embedded database FILE (the user's default one when neither option is
// given; created with the sample on first use) or the PostgreSQL server CONNINFO
// (libpq keywords, never a password), as user NAME (on SQLite only; the default is
// the login name, who holds every right on a database it creates; on PostgreSQL the
// server's authenticated role is the user). Prints "status=N", then
// "error=TEXT" (empty when none), then the answer's rowset XML when there is one.
// With "-" in place of METHOD PARAMS it reads calls from standard input, one a line
// (METHOD, a tab, PARAMS; blank lines skipped), and answers each in turn in the same
// way, all in one session: for administrators' scripts and for holding one
// connection across many calls. A line that is no call is answered with status -1.
// Exit status: 0 when N >= 0 (for every call), 1 otherwise, 2 for a usage error.

#include <QStringList>

#include <iosfwd>
#include <string_view>
#include <vector>

namespace ym::app {

inline constexpr int CallUsageError = 2;

// `arguments` are those after the word "call". Needs a QCoreApplication. The calls
// of "-" come from `in` (std::cin without it).
int callCommand(const QStringList &arguments, std::istream &in, std::ostream &out,
                std::ostream &err);
int callCommand(const QStringList &arguments, std::ostream &out, std::ostream &err);
// The same from the arguments' bytes as the command line gave them: each must be
// valid UTF-8 (a usage error otherwise), so that nothing is stored with its
// unreadable bytes silently replaced.
int callCommand(const std::vector<std::string_view> &arguments, std::ostream &out,
                std::ostream &err);

// The entry from main: argv[1] is "call". Creates the application object.
int runCallCommand(int argc, char **argv);

} // namespace ym::app
