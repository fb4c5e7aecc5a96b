#include "host/server/server.h"

#include "host/server/connectfailure.h"
#include "host/server/connection.h"
#include "host/server/identity.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/migrations.h"
#include "host/server/writecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace ym::server {

namespace {

using namespace std::chrono_literals;

// The waits before the attempts to connect again: the first at once (a terminated
// backend), then longer ones that give a restarting server or a promoted standby
// about 15 s.
constexpr std::array kReconnectDelays{0ms, 250ms, 500ms, 1000ms, 2000ms, 4000ms, 8000ms};
// A call survives this many lost connections before it gives up.
constexpr int kRounds = 3;
// While the server is known to be unreachable, calls (the window asks for rights on
// every idle pass) try one connection at most this often, and fail at once between.
constexpr auto kRetryPause = 2s;
// A call whose cancel the server has not answered this long (a server that hangs) is
// given up: its connection is dropped.
constexpr auto kAbandonAfter = 3s;

constexpr const char *kCancelledText = "操作已取消：服务器已中止正在执行的操作，没有修改任何数据";
constexpr const char *kAppliedText =
    "已重新连接：连接断开时正在提交的修改已经保存（已按记录的键和版本核对）";
constexpr const char *kNotAppliedText =
    "保存时与服务器的连接断开了，重新连接后核对：这次修改没有保存，请再次保存";
constexpr const char *kLostUnknownText =
    "保存时与服务器的连接断开了，多次重新连接都没有成功，无法确定这次修改是否已经保存："
    "连接恢复后请刷新列表核对";
constexpr const char *kUnknownText =
    "保存时与服务器的连接断开了，重新连接后无法确定这次修改是否已经保存（记录已被他人"
    "修改）：请刷新列表后核对";

} // namespace

struct Server::Impl
{
    ServerConfig config;
    std::unique_ptr<Connection> connection; // null while the server cannot be reached
    QString user;
    ConnectionObserver observer;

    // The call that runs, for cancel() from another thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<StatementCanceller> canceller;
    bool running = false;
    bool cancelRequested = false;
    std::optional<std::chrono::steady_clock::time_point> firstCancel;
    // Since when the last attempts to connect again failed, if they did.
    std::optional<std::chrono::steady_clock::time_point> unreachableSince;

    void tell(ConnectionEvent::Kind kind, const QString &text)
    {
        if (observer)
            observer(ConnectionEvent{kind, text});
    }

    bool cancelled()
    {
        const std::lock_guard lock(mutex);
        return cancelRequested;
    }

    // A new connection to a PostgreSQL database that holds the current schema, or
    // null with the reason.
    std::unique_ptr<Connection> connect(QString *reason)
    {
        std::unique_ptr<Connection> fresh = Connection::open(config, reason);
        if (!fresh)
            return nullptr;
        try {
            requireCurrentSchema(*fresh);
            user = sessionUser(*fresh);
            return fresh;
        } catch (const std::exception &e) {
            *reason = QString::fromStdString(e.what());
        }
        return nullptr;
    }

    void adopt(std::unique_ptr<Connection> fresh)
    {
        const std::lock_guard lock(mutex);
        connection = std::move(fresh);
        canceller = connection ? connection->canceller() : nullptr;
    }

    // Connects again: after a loss found just now with bounded attempts and back-off,
    // while the server is known to be unreachable with one attempt. False when every
    // attempt failed or the call was cancelled.
    bool reconnect(QString *reason)
    {
        const bool lostJustNow = !unreachableSince.has_value();
        adopt(nullptr);
        if (lostJustNow)
            tell(ConnectionEvent::Kind::Lost, QString::fromUtf8(ConnectionText::Lost));
        const std::size_t attempts = lostJustNow ? kReconnectDelays.size() : 1;
        for (std::size_t i = 0; i < attempts; ++i) {
            const auto delay = kReconnectDelays[i];
            {
                // A cancelled call stops trying; the next one tries afresh.
                std::unique_lock lock(mutex);
                if (wake.wait_for(lock, delay, [this] { return cancelRequested; }))
                    return false;
            }
            if (std::unique_ptr<Connection> fresh = connect(reason)) {
                adopt(std::move(fresh));
                unreachableSince.reset();
                tell(ConnectionEvent::Kind::Restored, QString::fromUtf8(ConnectionText::Restored));
                return true;
            }
        }
        unreachableSince = std::chrono::steady_clock::now();
        if (lostJustNow)
            tell(ConnectionEvent::Kind::Failed, QString::fromUtf8(kConnectionLostText));
        return false;
    }

    // Whether the server was found unreachable so recently that trying again now
    // would only keep the caller waiting.
    bool retryTooSoon() const
    {
        return unreachableSince &&
               std::chrono::steady_clock::now() - *unreachableSince < kRetryPause;
    }

    // One try of a call in one transaction.
    enum class Lost { No, BeforeCommit, AtCommit };
    struct Attempt
    {
        Answer answer;
        Lost lost = Lost::No;
    };
    Attempt attempt(const Method &method, std::string_view name, const ParamDocument &document)
    {
        Connection &current = *connection;
        bool commitSent = false;
        Answer failure;
        try {
            Transaction transaction(current, method.kind);
            Session session{current, user};
            Answer answer = method.run(session, document);
            commitSent = true;
            transaction.commit();
            return {std::move(answer)};
        } catch (const MethodError &e) {
            failure = Answer{e.status(), {}, e.what()};
        } catch (const std::exception &e) {
            failure = Answer{Status::DatabaseError,
                             {},
                             "业务方法 " + std::string(name) + " 执行失败：" + e.what()};
        }
        if (current.isBroken())
            return {failure, commitSent ? Lost::AtCommit : Lost::BeforeCommit};
        if (cancelled())
            failure = Answer{Status::DatabaseError, {}, kCancelledText};
        return {failure};
    }

    // After a write's COMMIT went unanswered: whether it was applied.
    Answer outcomeOf(std::string_view name, const ParamDocument &document)
    {
        WriteCheck check;
        try {
            Transaction transaction(*connection, Transaction::Kind::Read);
            Session session{*connection, user};
            check = checkWriteApplied(session, name, document);
        } catch (const std::exception &) {
            // The check could not run: the outcome stays unknown.
        }
        switch (check.outcome) {
        case WriteCheck::Outcome::Applied:
            tell(ConnectionEvent::Kind::Restored, QString::fromUtf8(kAppliedText));
            return Answer{check.status, {}, {}};
        case WriteCheck::Outcome::NotApplied:
            return Answer{Status::DatabaseError, {}, kNotAppliedText};
        case WriteCheck::Outcome::Unknown:
            break;
        }
        return Answer{Status::DatabaseError, {}, kUnknownText};
    }
};

namespace {

// Marks the call that runs, for cancel().
class RunningCall final
{
public:
    explicit RunningCall(Server::Impl &impl)
        : m_impl(impl)
    {
        const std::lock_guard lock(m_impl.mutex);
        m_impl.running = true;
    }
    ~RunningCall()
    {
        const std::lock_guard lock(m_impl.mutex);
        m_impl.running = false;
        m_impl.cancelRequested = false;
        m_impl.firstCancel.reset();
    }
    RunningCall(const RunningCall &) = delete;
    RunningCall &operator=(const RunningCall &) = delete;

private:
    Server::Impl &m_impl;
};

} // namespace

// Takes over an Impl whose connection open() has already made and checked. isPostgres() and call()
// use that connection without a null test.
Server::Server(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Server::~Server() = default;

std::unique_ptr<Server> Server::open(const ServerConfig &config, QString *error)
{
    const bool sqlite = config.backend == ServerConfig::Backend::SQLite;
    const bool fileExisted = sqlite && QFileInfo::exists(config.sqlitePath);
    QString reason;
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    impl->connection = Connection::open(config, &reason);
    if (impl->connection && impl->connection->dialect() == Dialect::PostgreSQL) {
        // Connecting never changes a shared database: its schema is made by the
        // administrator's init, and the user is the one the server authenticated.
        try {
            requireCurrentSchema(*impl->connection);
            impl->user = sessionUser(*impl->connection);
            impl->canceller = impl->connection->canceller();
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
            connection.noteFileIdentity(); // the file exists now, also a new one
            impl->canceller = connection.canceller();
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
    return m_impl->config.backend == ServerConfig::Backend::PostgreSQL;
}

bool Server::isReadOnly() const
{
    return m_impl->connection && m_impl->connection->isReadOnly();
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
    std::optional<ParamDocument> document;
    try {
        document.emplace(params);
    } catch (const MethodError &e) {
        return Answer{e.status(), {}, e.what()};
    }
    const RunningCall running(*m_impl);
    const bool write = method->kind == Transaction::Kind::Write;
    QString reason;
    bool outcomeUnknown = false;
    for (int round = 0; round < kRounds; ++round) {
        if (m_impl->connection == nullptr && m_impl->retryTooSoon())
            break;
        if ((m_impl->connection == nullptr || m_impl->connection->isBroken()) &&
            !m_impl->reconnect(&reason))
            break;
        if (write && m_impl->connection->isReadOnly())
            return Answer{Status::DatabaseError, {}, kReadOnlyText};
        // Nothing is written into a database file that was deleted or replaced.
        if (const QString gone = m_impl->connection->fileChangedReason(); write && !gone.isEmpty())
            return Answer{Status::DatabaseError, {}, gone.toStdString()};
        Impl::Attempt attempt = m_impl->attempt(*method, methodName, *document);
        // A read, and a write whose COMMIT was never sent, cannot have been applied
        // twice: they run again on a new connection.
        if (attempt.lost == Impl::Lost::No)
            return std::move(attempt.answer);
        outcomeUnknown = write && attempt.lost == Impl::Lost::AtCommit;
        if (!m_impl->reconnect(&reason))
            break;
        if (write && attempt.lost == Impl::Lost::AtCommit)
            return m_impl->outcomeOf(methodName, *document);
    }
    if (outcomeUnknown)
        return Answer{Status::DatabaseError, {}, kLostUnknownText};
    if (m_impl->cancelled())
        return Answer{Status::DatabaseError, {}, kCancelledText};
    std::string text = kConnectionLostText;
    if (write)
        text += "；这次修改没有保存";
    if (!reason.isEmpty())
        text += "。" + reason.toStdString();
    return Answer{Status::DatabaseError, {}, text};
}

void Server::cancel()
{
    std::shared_ptr<StatementCanceller> canceller;
    bool abandon = false;
    {
        const std::lock_guard lock(m_impl->mutex);
        if (!m_impl->running)
            return;
        m_impl->cancelRequested = true;
        canceller = m_impl->canceller;
        const auto now = std::chrono::steady_clock::now();
        if (!m_impl->firstCancel)
            m_impl->firstCancel = now;
        abandon = now - *m_impl->firstCancel >= kAbandonAfter;
    }
    m_impl->wake.notify_all();
    if (canceller)
        canceller->cancel();
    if (canceller && abandon)
        canceller->abandon();
}

void Server::setConnectionObserver(ConnectionObserver observer)
{
    m_impl->observer = std::move(observer);
}

Answer Server::transact(bool write, const std::function<bool(Session &)> &work)
{
    if (write && m_impl->connection->isReadOnly())
        return Answer{Status::DatabaseError, {}, kReadOnlyText};
    try {
        Transaction transaction(*m_impl->connection,
                                write ? Transaction::Kind::Write : Transaction::Kind::Read);
        Session session{*m_impl->connection, m_impl->user};
        if (work(session))
            transaction.commit();
        return Answer{};
    } catch (const MethodError &e) {
        return Answer{e.status(), {}, e.what()};
    } catch (const std::exception &e) {
        return Answer{Status::DatabaseError, {}, std::string("数据库操作失败：") + e.what()};
    }
}

} // namespace ym::server
