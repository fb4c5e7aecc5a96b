/*
 * Turns the database driver's error text into a Chinese explanation by searching it for known
 * phrases, and keeps the driver's text as the detail below.
 */
#include "host/server/connectfailure.h"

#include <array>

namespace ym::server {

namespace {

// Order matters, since the first phrase found wins: "password authentication failed" has to stand
// before "authentication failed", which it contains, or its own advice would never be shown.
struct Known
{
    // Compared as Latin-1 with whitespace already collapsed, so write it with single spaces; case
    // does not matter.
    const char *says; // a part of libpq's message
    const char *text;
};

// In the order of the checks libpq makes: the certificate before the password.
constexpr std::array kKnown{
    Known{"certificate verify failed",
          "无法验证数据库服务器的证书：它不是由 sslrootcert 指定的根证书签发的。请向数据库"
          "管理员索取正确的根证书，并在连接参数 sslrootcert 中指定它"},
    Known{"does not match host name",
          "数据库服务器的证书与连接的主机名不符：连接参数 host 应使用证书中的主机名"},
    Known{"root certificate file",
          "找不到用于验证服务器证书的根证书文件：请在连接参数 sslrootcert 中指定它"},
    Known{"server does not support SSL",
          "数据库服务器不支持加密连接（SSL）：请联系数据库管理员开启 SSL，或修改 sslmode"},
    Known{"pg_hba.conf",
          "数据库服务器不接受这个连接（pg_hba.conf 中没有相应的条目，例如服务器只接受加密"
          "连接）：请联系数据库管理员"},
    Known{"password authentication failed",
          "数据库服务器拒绝了登录：用户名或密码不正确（密码来自 PGPASSWORD 或 ~/.pgpass）"},
    Known{"no password supplied",
          "数据库服务器要求密码：请在 ~/.pgpass 中或用 PGPASSWORD 提供密码"},
    Known{"authentication failed", "数据库服务器拒绝了登录：身份验证失败，请联系数据库管理员"},
    Known{"session is read-only",
          "连接到的服务器都是只读的备用服务器，没有找到可写的主服务器：主服务器可能正在切换，"
          "请稍后再试"},
    Known{"is in recovery", "数据库服务器正在恢复或切换中，暂时不能写入：请稍后再试"},
    Known{"the database system is starting up", "数据库服务器正在启动：请稍后再试"},
    Known{"the database system is shutting down", "数据库服务器正在关闭：请稍后再试"},
    Known{"timeout expired", "连接数据库服务器超时：服务器没有应答，请检查网络和服务器"},
    Known{"Connection refused",
          "无法连接到数据库服务器：服务器没有运行，或不在指定的主机和端口上监听"},
    Known{"No such file or directory",
          "无法连接到数据库服务器：指定的套接字不存在，服务器可能没有运行"},
    Known{"could not translate host name", "无法连接到数据库服务器：主机名无法解析"},
    Known{"does not exist", "数据库或用户不存在：请检查连接参数中的 dbname 和 user"},
};

} // namespace

QString describeConnectFailure(const QString &driverText)
{
    // Line breaks and runs of whitespace become single spaces, so a phrase split over two lines
    // still matches.
    const QString detail = driverText.simplified();
    // The table's order decides, not the position in the text: if one host gives "Connection
    // refused" and a later one "no password supplied", the password entry is chosen.
    for (const Known &known : kKnown)
        if (detail.contains(QLatin1String(known.says), Qt::CaseInsensitive))
            return QStringLiteral("%1\n详细信息：%2").arg(QString::fromUtf8(known.text), detail);
    // An unlisted or empty text ends here with the general sentence, so the result is never empty.
    return QStringLiteral("无法连接到数据库服务器\n详细信息：%1").arg(detail);
}

} // namespace ym::server
