#include "host/server/server.h"

#include "host/server/connection.h"
#include "host/server/identity.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const bool sqlite = config.backend == ServerConfig::Backend::SQLite;
    const bool fileExisted = sqlite && QFileInfo::exists(config.sqlitePath);
    QString reason;
    auto impl = std::make_unique<Impl>();
    impl->connection = Connection::open(config, &reason);
    if (impl->connection && impl->connection->dialect() == Dialect::PostgreSQL) {
        // Connecting never changes a shared database: its schema is made by the
        // administrator's init, and the user is the one the server authenticated.
        try {
            requireCurrentSchema(*impl->connection);
            impl->user = sessionUser(*impl->connection);
            return std::unique_ptr<Server>(new Server(std::move(impl)));
        } catch (const std::exception &e) {
            reason = QString::fromStdString(e.what());
        }
    } else if (impl->connection) {
        Connection &connection = *impl->connection;
        // The sample only ever goes into a SQLite file made just now, never into an
        // existing one, whatever state it is in.
        const bool sample = config.sampleOnCreate && connection.isNewFile();
        try {
            const int before = migrate(connection, sample);
            if (before == 0 && !config.creator.isEmpty())
                addCreator(connection, config.creator);
            return std::unique_ptr<Server>(new Server(std::move(impl)));
        } catch (const std::exception &e) {
            reason = QStringLiteral("无法建立数据库结构：%1").arg(QString::fromStdString(e.what()));
        }
    }
    impl.reset();
    // A first use that failed leaves no empty file behind, which the next open would
    // refuse as damaged.
    if (sqlite && !fileExisted) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(config.sqlitePath + QLatin1String(suffix));
    }
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

QString Server::defaultSqlitePath()
{
#ifdef Q_OS_WIN
    // A Windows user's data lives in the roaming profile, %APPDATA%.
    QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    return base + QStringLiteral("/dovarn/dovarn.sqlite");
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
    if (method->kind == Transaction::Kind::Write && m_impl->connection->isReadOnly())
        return Answer{Status::DatabaseError, {}, kReadOnlyText};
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
