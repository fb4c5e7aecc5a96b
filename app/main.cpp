// dovarn-host: the host application. The first argument chooses the command (see
// app/commands/commandtable.h): the window without one, "call", "export", "print",
// "history", "admin"; --help and --version answer at once.

#include "app/commands/commandtable.h"
#include "platform/os/console.h"

#include <QByteArray>
#include <QtGlobal>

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
    // Qt's regular expressions without the JIT. The JIT keeps its stack in a
    // thread_local whose destructor, with MinGW's emulated TLS, runs after the thread's
    // TLS block was freed: a thread that matched one (the server thread lists the
    // plug-in folders) crashes as it ends, inside the loader's lock, and the program
    // then never exits. Without the JIT that thread_local is never touched.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
    return ym::app::runHostCommandLine(argc, argv);
}
