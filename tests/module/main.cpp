// The module's tests: one QApplication publishing an application handle of its
// own (so that parallel test processes use different appearance blocks). The
// module removes the block it created when the process ends.
//
// "--child start HANDLE": the binary as a process of its own that starts the
// module under that handle and ends.

#include "module/lifecycle.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "start") == 0) {
        int childArgc = 1;
        QApplication app(childArgc, argv);
        app.setProperty("ApplicationHandle", QByteArray(argv[3]).toLongLong());
        return TryStartModule() ? 0 : 1;
    }
    QApplication app(argc, argv);
    const qint64 handle = 700000000 + QCoreApplication::applicationPid();
    app.setProperty("ApplicationHandle", handle);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
