// dovarn-host: the host application. The first argument chooses the command (see
// app/commands/commandtable.h): the window without one, "call", "export", "print",
// "history", "admin"; --help and --version answer at once.

#include "app/commands/commandtable.h"

int main(int argc, char **argv)
{
    return ym::app::runHostCommandLine(argc, argv);
}
