#pragma once

// The benchmarks' application object: one per binary, made on first use and kept to
// the end, on the offscreen platform unless QT_QPA_PLATFORM names another.

#include <QApplication>

#include <string>

namespace ym::bench {

inline QApplication &offscreenApplication(const char *programName)
{
    static int argc = 1;
    static std::string program = programName;
    static char *argv[] = {program.data(), nullptr};
    static QApplication *instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

} // namespace ym::bench
