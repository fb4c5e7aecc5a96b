#pragma once

// The user's settings of the host application (per user; on this platform
// ~/.config/dovarn/dovarn-host.conf): the names QSettings files them under.

#include <QString>

namespace ym::app {

QString HostSettingsOrganization();
QString HostSettingsApplication();

} // namespace ym::app
