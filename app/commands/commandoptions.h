#pragma once

// The options of a command line: "--name VALUE" pairs into the strings named for
// them, bare "--flag"s into their booleans, everything else positional, in order.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace ym::app {

struct CommandOptions
{
    std::initializer_list<std::pair<const char *, QString *>> values;
    std::initializer_list<std::pair<const char *, bool *>> flags = {};
};

// False, with the reason in Chinese in *error, for an option that is none of them or
// that lacks its value.
bool scanCommandOptions(const QStringList &arguments, const CommandOptions &options,
                        QStringList *positional, QString *error);

} // namespace ym::app
