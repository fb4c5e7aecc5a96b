#pragma once

// What a clerk is told when the program cannot reach its PostgreSQL server or loses
// it: what happened and what to do, in Chinese; libpq's own English text follows as
// the detail, never alone.

#include <QString>

namespace ym::server {

// The message for a connection that could not be made, from the driver's text.
QString describeConnectFailure(const QString &driverText);

// The call's answer when the link to the server went and no new one could be made.
inline constexpr const char *kConnectionLostText =
    "与数据库服务器的连接已断开，多次重新连接都没有成功：请检查网络和服务器后再试";

} // namespace ym::server
