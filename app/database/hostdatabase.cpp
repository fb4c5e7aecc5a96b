/*
 * Decides whether a SQLite path may be opened or created, by comparing what is on disk with the
 * list of paths kept in the settings. ConfirmHostDatabase reads that list before the opening and
 * RememberHostDatabase extends it afterwards; OpenHostDatabase runs both around Server::open.
 * PostgreSQL configurations pass through without touching the settings.
 */
#include "app/database/hostdatabase.h"

#include "app/hostsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace ym::app {

namespace {

// The files opened, most recent first; the list stays short.
const QString kKnownKey = QStringLiteral("databases/known");
// Set once the default database was made (with its sample) on the first use.
const QString kDefaultMadeKey = QStringLiteral("databases/defaultCreated");
constexpr qsizetype kKnownLimit = 64;

// Names the settings explicitly, so it also works in runHistoryCommand, which sets no application
// names.
QSettings hostSettings()
{
    return QSettings(HostSettingsOrganization(), HostSettingsApplication());
}

// The list is compared as plain text, so paths must take this form first: "x/../a.db" and "a.db"
// become the same entry.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isDefaultPath(const QString &path)
{
    return path == absolute(server::Server::defaultSqlitePath());
}

bool isKnown(const QString &path)
{
    QSettings settings = hostSettings();
    return settings.value(kKnownKey).toStringList().contains(path) ||
           (isDefaultPath(path) && settings.value(kDefaultMadeKey).toBool());
}

void remember(const QString &path)
{
    QSettings settings = hostSettings();
    QStringList known = settings.value(kKnownKey).toStringList();
    // Removing before prepending keeps each path once and moves it to the front; a 65th path
    // pushes out the oldest.
    known.removeAll(path);
    known.prepend(path);
    if (known.size() > kKnownLimit)
        known.resize(kKnownLimit);
    settings.setValue(kKnownKey, known);
    if (isDefaultPath(path))
        settings.setValue(kDefaultMadeKey, true);
}

} // namespace

QString MissingDatabaseText(const QString &path)
{
    return QStringLiteral("找不到数据库文件 %1。\n"
                          "它可能已被移动或删除。请从备份恢复该文件后重新打开；"
                          "也可以新建一个空数据库（不含任何公告记录）。")
        .arg(QDir::toNativeSeparators(path));
}

bool ConfirmHostDatabase(server::ServerConfig &config, QString *error,
                         const CreateEmptyQuestion &createEmpty)
{
    if (config.backend != server::ServerConfig::Backend::SQLite)
        return true;
    const QString path = absolute(config.sqlitePath);
    if (!QFileInfo::exists(path) && isKnown(path)) {
        const QString text = MissingDatabaseText(path);
        // An empty std::function throws when called, so it is tested first.
        if (!createEmpty || !createEmpty(text)) {
            *error = text;
            return false;
        }
        config.sampleOnCreate = false;
    }
    return true;
}

void RememberHostDatabase(const server::ServerConfig &config)
{
    if (config.backend == server::ServerConfig::Backend::SQLite)
        remember(absolute(config.sqlitePath));
}

std::unique_ptr<server::Server> OpenHostDatabase(server::ServerConfig config, QString *error,
                                                 const CreateEmptyQuestion &createEmpty)
{
    if (!ConfirmHostDatabase(config, error, createEmpty))
        return nullptr;
    // Remembered only after success: a path that failed to open does not become known.
    std::unique_ptr<server::Server> server = server::Server::open(config, error);
    if (server)
        RememberHostDatabase(config);
    return server;
}

} // namespace ym::app
