// The module's tests: one QApplication publishing an application handle of its
// own (so that parallel test processes use different appearance blocks), and the
// block removed at the end.

#include "module/appearance.h"
#include "platform/os/sharedmemory.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 handle = 700000000 + QCoreApplication::applicationPid();
    app.setProperty("ApplicationHandle", handle);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CloseAppearanceBlock();
    ym::os::SharedMemory::remove(AppearanceBlockName(handle));
    return result;
}
