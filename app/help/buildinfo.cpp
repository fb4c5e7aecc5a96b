#include "app/help/buildinfo.h"

// Generated at every build by cmake/YmBuildInfo.cmake (rewritten only when the
// commit or the version changes).
#include "buildinfo_generated.h"

#include <QStringList>
#include <QtGlobal>

namespace ym::app {

QString ProductVersion()
{
    return QStringLiteral(YM_PRODUCT_VERSION);
}

QString BuildText()
{
    QString commit = QStringLiteral(YM_BUILD_COMMIT);
    if (commit.isEmpty())
        commit = QStringLiteral("未知提交");
    QStringList parts{commit};
    if (const QString type = QStringLiteral(YM_BUILD_TYPE); !type.isEmpty())
        parts << type;
    parts << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    return parts.join(QStringLiteral("，"));
}

} // namespace ym::app
