#pragma once

// A child process's platform: the offscreen platform with one screen of a chosen
// size (through the platform's own configuration file), so a test can open windows
// on a screen of that size at any scale factor (QT_SCALE_FACTOR in the child).

#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>

namespace ym::test {

// Writes the configuration into `folder` and answers the QT_QPA_PLATFORM value.
inline QString offscreenPlatformWithScreen(const QSize &size, const QString &folder)
{
    const QString path = QDir(folder).filePath(
        QStringLiteral("screen-%1x%2.json").arg(size.width()).arg(size.height()));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, )"
                                  R"("width": %1, "height": %2, "logicalDpi": 96, )"
                                  R"("logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8());
    // The platform's arguments are split at ":", so a Windows path goes without its
    // drive (a path from the root of the current drive).
    QString argument = path;
    if (argument.size() > 2 && argument.at(1) == u':')
        argument.remove(0, 2);
    return QStringLiteral("offscreen:configfile=") + argument;
}

} // namespace ym::test
