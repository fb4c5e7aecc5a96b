/*
 * Supplies the two constant names that together select one settings store.
 */
#include "app/hostsettings.h"

namespace ym::app {

QString HostSettingsOrganization()
{
    return QStringLiteral("dovarn");
}

QString HostSettingsApplication()
{
    return QStringLiteral("dovarn-host");
}

} // namespace ym::app
