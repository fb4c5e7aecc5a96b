#include "host/server/server.h"

#include "host/server/connection.h"
#include "host/server/identity.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/migrations.h"

#include <QStandardPaths>

#include <exception>

namespace ym::server {

struct Server::Impl
{
    std::unique_ptr<Connection> connection;
    QString user;
};

Server::Server(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{}

Server::~Server() = default;

std::unique_ptr<Server> Server::open(const ServerConfig &config, QString *error)
{
    QString reason;
    auto impl = std::make_unique<Impl>();
    impl->connection = Connection::open(config, &reason);
    if (impl->connection && impl->connection->dialect() == Dialect::PostgreSQL) {
        try {
            requireCurrentSchema(*impl->connection);
            impl->user = sessionUser(*impl->connection);
            return std::unique_ptr<Server>(new Server(std::move(impl)));
        } catch (const std::exception &e) {
            reason = QString::fromStdString(e.what());
        }
    } else if (impl->connection) {
        try {
            const int before = migrate(*impl->connection, config.sampleOnCreate);
            if (before == 0 && !config.creator.isEmpty())
                addCreator(*impl->connection, config.creator);
            return std::unique_ptr<Server>(new Server(std::move(impl)));
        } catch (const std::exception &e) {
            reason = QStringLiteral("无法建立数据库结构：%1").arg(QString::fromStdString(e.what()));
        }
    }
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

QString Server::defaultSqlitePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dovarn/dovarn.sqlite");
}

void Server::setCurrentUser(const QString &user)
{
    if (!isPostgres())
        m_impl->user = user;
}

bool Server::isPostgres() const
{
    return m_impl->connection->dialect() == Dialect::PostgreSQL;
}

QString Server::currentUser() const
{
    return m_impl->user;
}

Answer Server::call(std::string_view methodName, std::string_view params)
{
    const Method *method = findMethod(methodName);
    if (method == nullptr)
        return Answer{Status::UnknownMethod, {}, "未知的业务方法：" + std::string(methodName)};
    try {
        const ParamDocument document(params);
        Transaction transaction(*m_impl->connection, method->kind);
        Session session{*m_impl->connection, m_impl->user};
        Answer answer = method->run(session, document);
        transaction.commit();
        return answer;
    } catch (const MethodError &e) {
        return Answer{e.status(), {}, e.what()};
    } catch (const std::exception &e) {
        return Answer{Status::DatabaseError,
                      {},
                      "业务方法 " + std::string(methodName) + " 执行失败：" + e.what()};
    }
}

} // namespace ym::server
