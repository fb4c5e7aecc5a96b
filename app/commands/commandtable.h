#pragma once

// The command line of dovarn-host: one table of its commands, from which both the
// dispatch and the usage text come. A new command is one row here (its word, its
// synopsis, one line on what it does, its own arguments, its entry).
//
//   dovarn-host --help | -h     the whole usage, exit status 0
//   dovarn-host --version       the version (ymversion.h), exit status 0
//   dovarn-host WORD ... --help the usage of that command, exit status 0

#include <span>
#include <string>
#include <string_view>

namespace ym::app {

struct HostCommand
{
    const char *word;     // the first argument; "" for the window
    const char *synopsis; // its lines after "dovarn-host ", UTF-8
    const char *summary;  // what it does, one line
    const char *details;  // its own arguments explained, or ""
    bool connection;      // takes --database, --pg and --user
    int (*run)(int argc, char **argv);
};

std::span<const HostCommand> HostCommands();
// The command of that word; the window's for "" and "list"; null for none.
const HostCommand *FindHostCommand(std::string_view word);

// "用法：…" of one command, with the connection options when it takes them.
std::string CommandUsage(std::string_view word);
// The whole usage: every command, then the options they share.
std::string WholeUsage();
// "dovarn-host 1.0".
std::string VersionText();

// main: --help, --version, then the command of the first argument (the window when
// it names none).
int runHostCommandLine(int argc, char **argv);

} // namespace ym::app
