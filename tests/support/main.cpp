// The entry of the widget tests: one QApplication for the whole run, on the offscreen
// platform (set by CTest, and here as a default when the binary is run by hand or
// listed for test discovery).

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the code under test keeps in the user's settings goes to a folder of the
    // run's own, removed at its end.
    const QTemporaryDir settings;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
#ifdef Q_OS_WIN
    // Windows' native settings are the registry, which no path moves: there the code's
    // own settings (QSettings()) go to ini files in that folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
