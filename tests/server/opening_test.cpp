// Opening a database: the sample only goes into a SQLite file made new, files that are
// not this program's database are refused untouched, and a database that cannot be
// written can still be read.

#include "tests/server/serverfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <ostream>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace ym::server::test {
namespace {

const char *const kAll = R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)";

ServerConfig sqliteAt(const QString &path)
{
    ServerConfig config;
    config.backend = Backend::SQLite;
    config.sqlitePath = path;
    config.sampleOnCreate = true;
    return config;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// An SQLite database of some other program.
void makeForeignDatabase(const QString &path, const char *sql)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        if (sql != nullptr) {
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromUtf8(sql)));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(Opening, FilesThatAreNotThisProgramsDatabaseAreRefusedUntouched)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
        const char *mentions;
    };
    const auto write = [](const QByteArray &bytes) {
        return [bytes](const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    const Case cases[] = {
        {"empty file", write({}), "空文件"},
        {"text file", write("name,amount\nA,1\n"), "不是 SQLite 数据库"},
        {"short file", write("SQLite"), "不是 SQLite 数据库"},
        {"another program's tables",
         [](const QString &path) { makeForeignDatabase(path, "CREATE TABLE notes (t TEXT)"); },
         "不是本程序的数据库"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("given.sqlite"));
        c.make(path);
        const QByteArray before = contents(path);
        QString error;
        EXPECT_FALSE(Server::open(sqliteAt(path), &error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions)))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(contents(path), before) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"given.sqlite"}) << c.name;
    }
}

TEST(Opening, TheSampleGoesOnlyIntoANewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/new.sqlite"));
    QString error;
    std::unique_ptr<Server> made = Server::open(sqliteAt(path), &error);
    ASSERT_TRUE(made) << error.toStdString();
    const ado::RecordSetPtr rows = rowsOf(checked(made->call("ymDovarn_List", kAll)));
    EXPECT_GT(rows->recordCount(), 0u);
}

// Ways to make the folder of a database unwritable. Permissions bind everybody but
// root; a read-only mount binds root too, and needs root.
enum class ReadOnlyWay { File, Folder, Mount };

// Root writes past permissions, so some ways need root and others anyone else. On
// Windows a file's read-only attribute binds every user; folders and mounts have no
// such way there.
#ifdef _WIN32
bool runsAsRoot()
{
    return false;
}
#else
bool runsAsRoot()
{
    return geteuid() == 0;
}
#endif

const char *nameOf(ReadOnlyWay way)
{
    switch (way) {
    case ReadOnlyWay::File:
        return "File";
    case ReadOnlyWay::Folder:
        return "Folder";
    case ReadOnlyWay::Mount:
        return "Mount";
    }
    return "";
}

// ctest and failures show the way by its name.
void PrintTo(ReadOnlyWay way, std::ostream *os)
{
    *os << nameOf(way);
}

class ReadOnlyTest : public testing::TestWithParam<ReadOnlyWay>
{
protected:
    void TearDown() override
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_mountPoint});
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_dir.filePath(QStringLiteral("data/dovarn.sqlite")),
                              QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(m_dir.filePath(QStringLiteral("data")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The database's path once it cannot be written; empty when this way cannot be
    // taken here.
    QString makeReadOnly(const QString &data)
    {
        const QString file = data + QStringLiteral("/dovarn.sqlite");
        const bool root = runsAsRoot();
        switch (GetParam()) {
        case ReadOnlyWay::File:
            if (root)
                return {};
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
            return file;
        case ReadOnlyWay::Folder:
            if (root)
                return {};
            QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner);
            return file;
        case ReadOnlyWay::Mount:
            if (!root)
                return {};
            m_mountPoint = m_dir.filePath(QStringLiteral("ro"));
            QDir().mkpath(m_mountPoint);
            if (QProcess::execute(QStringLiteral("mount"), {"--bind", data, m_mountPoint}) != 0)
                return {};
            m_mounted = true;
            if (QProcess::execute(QStringLiteral("mount"),
                                  {"-o", "remount,bind,ro", m_mountPoint}) != 0)
                return {};
            return m_mountPoint + QStringLiteral("/dovarn.sqlite");
        }
        return {};
    }

    QTemporaryDir m_dir;

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

TEST_P(ReadOnlyTest, ListAndItemWorkAndWritesAreRefusedClearly)
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QString error;
    std::size_t count = 0;
    std::string firstIsin;
    {
        std::unique_ptr<Server> made = Server::open(sqliteAt(data + "/dovarn.sqlite"), &error);
        ASSERT_TRUE(made) << error.toStdString();
        const ado::RecordSetPtr rows = rowsOf(checked(made->call("ymDovarn_List", kAll)));
        count = rows->recordCount();
        rows->moveFirst();
        firstIsin = rows->value("VC_ISIN").toString();
    }
    const QString path = makeReadOnly(data);
    if (path.isEmpty())
        GTEST_SKIP() << "this way to a read-only database needs "
                     << (runsAsRoot() ? "a user other than root" : "root");
    const QByteArray before = contents(path);

    std::unique_ptr<Server> server = Server::open(sqliteAt(path), &error);
    ASSERT_TRUE(server) << error.toStdString();
    server->setCurrentUser(QStringLiteral("admin"));
    EXPECT_EQ(rowsOf(checked(server->call("ymDovarn_List", kAll)))->recordCount(), count);
    EXPECT_EQ(rowsOf(checked(server->call("Host_Users", "<param/>")))->recordCount(), 4u);

    const Answer refused =
        server->call("ymDovarn_Del", R"(<Params VC_ISIN=")" + firstIsin +
                                         R"(" l_SCLB="1" D_WYRQ="2020-01-01" L_CLBZ="1"/>)");
    EXPECT_EQ(refused.status, Status::DatabaseError);
    EXPECT_NE(refused.error.find("只读"), std::string::npos) << refused.error;
    server.reset();
    EXPECT_EQ(contents(path), before);
}

#ifdef _WIN32
#define YM_READ_ONLY_WAYS testing::Values(ReadOnlyWay::File)
#else
#define YM_READ_ONLY_WAYS                                                                          \
    testing::Values(ReadOnlyWay::File, ReadOnlyWay::Folder, ReadOnlyWay::Mount)
#endif
INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyTest, YM_READ_ONLY_WAYS,
                         [](const testing::TestParamInfo<ReadOnlyWay> &info) {
                             return std::string(nameOf(info.param));
                         });

using ReadOnlyServerTest = ServerTest;

TEST_P(ReadOnlyServerTest, ADatabaseSetReadOnlyIsReadAndRefusesWrites)
{
    if (!isPostgres())
        GTEST_SKIP() << "the SQLite ways are ReadOnlyTest's";
    const std::size_t count = callRows("ymDovarn_List", kAll)->recordCount();
    server.reset();
    runSql(QStringLiteral("ALTER DATABASE ") + QString::fromStdString(databaseName()) +
           QStringLiteral(" SET default_transaction_read_only = on"));
    const auto session = openSession(QStringLiteral("admin"));
    ASSERT_TRUE(session);
    EXPECT_EQ(rowsOf(session->call("ymDovarn_List", kAll))->recordCount(), count);
    const Answer refused = session->call(
        "ymDovarn_Del", R"(<Params VC_ISIN="x" l_SCLB="1" D_WYRQ="2020-01-01" L_CLBZ="1"/>)");
    EXPECT_EQ(refused.status, Status::DatabaseError);
    EXPECT_NE(refused.error.find("只读"), std::string::npos) << refused.error;
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyServerTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
