#pragma once

// The host application speaks Chinese whatever the system's language: zh_CN is the
// default locale (dates, day and month names, number text), Qt's own zh_CN
// translations give its standard dialogs and buttons their Chinese texts (确定,
// 取消, the file and print dialogs), and calendar pop-ups head their columns with
// the one-character day names (日 一 二 …) instead of "周一" twice the width.

class QCoreApplication;

namespace ym::app {

// Installs all of it on the application; answers false when Qt's translations for
// zh_CN are not installed (Debian package qt6-translations-l10n), the rest still
// applies.
bool InstallChineseLocale(QCoreApplication &application);

} // namespace ym::app
