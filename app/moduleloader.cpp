/*
 * Settles which file to load, opens it and looks up both exports, so a LoadedModule is usable only
 * after LoadModule has answered true. Each failing step writes its own text to *error and stops
 * there.
 */
#include "app/moduleloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ym::app {

QString DefaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromStdString(os::DynamicLibrary::fileName("ymDovarn")));
}

bool LoadModule(const QString &path, LoadedModule &module, QString *error)
{
    // An empty path means the copy beside the executable, not the working directory.
    const QString file = path.isEmpty() ? DefaultModulePath() : path;
    const QString shown = QDir::toNativeSeparators(file);
    // Checked before opening, so that a missing file gets its own advice instead of the loader's
    // error text.
    if (!QFile::exists(file)) {
        *error =
            QStringLiteral("找不到债券违约公告模块：%1\n请确认模块文件与 dovarn-host 在同一目录。")
                .arg(shown);
        return false;
    }
    // The runtime's paths are UTF-8 (wide on Windows, where the ANSI code page
    // cannot spell every name), the file system's bytes elsewhere.
#ifdef Q_OS_WIN
    module.library = os::DynamicLibrary::open(file.toStdString());
#else
    module.library = os::DynamicLibrary::open(QFile::encodeName(file).toStdString());
#endif
    if (!module.library.isLoaded()) {
        *error = QStringLiteral("无法加载债券违约公告模块 %1：%2")
                     .arg(shown, QString::fromStdString(module.library.errorText()));
        return false;
    }
    module.Showdovarn = module.library.function<ShowdovarnFunc>("Showdovarn");
    module.SHOW_Showdovarn_List = module.library.function<TListFactory>("SHOW_Showdovarn_List");
    // Both exports are required; one alone marks the file as some other library.
    if (!module.Showdovarn || !module.SHOW_Showdovarn_List) {
        *error = QStringLiteral("%1 不是债券违约公告模块：缺少导出函数 Showdovarn 或 "
                                "SHOW_Showdovarn_List")
                     .arg(shown);
        // Unloading invalidates an address found above, so the pointers must not be used after a
        // false answer.
        module.library.close();
        return false;
    }
    return true;
}

} // namespace ym::app
