#pragma once

// A child process's platform: the offscreen platform with one screen of a chosen
// size (through the platform's own configuration file), so a test can open windows
// on a screen of that size at any scale factor (QT_SCALE_FACTOR in the child).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

namespace ym::test {

// Gives `child` the environment `env` with the offscreen platform on one screen of
// `size`. The configuration is written into `folder`, which becomes the child's
// working directory, and is named relative to it: the platform's arguments are split
// at ":", so an absolute Windows path (its drive letter) cannot be given, and a path
// without the drive would be read on the child's current drive.
inline void useOffscreenScreen(QProcess &child, QProcessEnvironment env, const QSize &size,
                               const QString &folder)
{
    const QString name = QStringLiteral("screen-%1x%2.json").arg(size.width()).arg(size.height());
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, )"
                                  R"("width": %1, "height": %2, "logicalDpi": 96, )"
                                  R"("logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + name);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
}

} // namespace ym::test
