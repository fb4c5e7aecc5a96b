// dovarn-host: the host application. The first argument chooses the mode: "call"
// runs one business method; anything else opens the module's window (see
// app/hostoptions.h).

#include "app/callcommand.h"
#include "app/hostapplication.h"
#include "app/reportcommands.h"

#include <cstring>

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "call") == 0)
        return ym::app::runCallCommand(argc, argv);
    if (argc >= 2 && ym::app::isReportCommand(argv[1]))
        return ym::app::runReportCommand(argc, argv);
    return ym::app::runHost(argc, argv);
}
