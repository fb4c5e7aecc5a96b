// dovarn-host: the host application. The first argument chooses the mode: "call"
// runs one business method, "history" writes the change history of a period,
// "admin" administers a shared PostgreSQL database; anything else opens the
// module's window (see app/hostoptions.h).

#include "app/admincommand.h"
#include "app/callcommand.h"
#include "app/historycommand.h"
#include "app/hostapplication.h"
#include "app/reportcommands.h"
#include "platform/os/console.h"

#include <QtGlobal>

#include <cstring>

int main(int argc, char **argv)
{
    // The commands' texts are UTF-8; a Chinese Windows console shows them as such.
    const ym::os::Utf8Console console;
#ifdef _WIN32
    // Qt's FreeType font engine on Windows: its fonts are files, which a printed PDF
    // embeds with their text. The system engines (DirectWrite, GDI) name no file, so
    // the PDF writer draws their glyphs as shapes that no reader finds text in.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
    if (argc >= 2 && std::strcmp(argv[1], "call") == 0)
        return ym::app::runCallCommand(argc, argv);
    if (argc >= 2 && ym::app::isReportCommand(argv[1]))
        return ym::app::runReportCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "history") == 0)
        return ym::app::runHistoryCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "admin") == 0)
        return ym::app::runAdminCommand(argc, argv);
    return ym::app::runHost(argc, argv);
}
