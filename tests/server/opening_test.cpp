// Opening a database: the sample only goes into a SQLite file made new, files that are
// not this program's database are refused untouched, and a database that cannot be
// written can still be read.

#include "tests/server/serverfixture.h"

#include "platform/os/fileidentity.h"

#include "platform/rtl/datetime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <functional>
#include <ostream>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ym::server::test {
namespace {

// The list counts taken with this filter are compared before and after a change, so they have to
// be asked for with the same text. Its dates run from 1900-01-01 to 9999-12-31.
const char *const kAll = R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)";

// The sample is asked for on every open made through here, including the opens of files that
// already exist. That is what lets the tests show that the flag alone does not get rows into a
// given file.
ServerConfig sqliteAt(const QString &path)
{
    ServerConfig config;
    config.backend = Backend::SQLite;
    config.sqlitePath = path;
    config.sampleOnCreate = true;
    return config;
}

// A file that cannot be opened gives a marker text and not an empty array, so a file that has
// vanished does not compare equal to one that was empty before.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// An SQLite database of some other program.
void makeForeignDatabase(const QString &path, const char *sql)
{
    // Qt keeps connections in a process-wide table by name, and adding a name twice replaces the
    // earlier connection. A fresh UUID keeps this one apart from any the server holds.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of the connection object before removeDatabase() runs; Qt
        // wants no QSqlDatabase or query left on a connection that is being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        if (sql != nullptr) {
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromUtf8(sql)));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Each case makes its file in a temporary folder of its own, notes the bytes, tries to open it as
// a database with the sample wanted, and then looks at three things: the error text, the bytes and
// the folder's listing.
TEST(Opening, FilesThatAreNotThisProgramsDatabaseAreRefusedUntouched)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
        const char *mentions;
    };
    // Returns a maker that carries its own copy of the bytes. The argument is a temporary that is
    // gone by the time the loop calls the maker, so a capture by reference would dangle.
    const auto write = [](const QByteArray &bytes) {
        return [bytes](const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The destructor of the local QFile flushes and closes it, so the bytes are on disk
            // when the maker returns and contents() reads them.
            file.write(bytes);
        };
    };
    // The short file holds the six bytes "SQLite", which begin like the 16-byte header of a real
    // SQLite file but stop early. The last case is a well-formed SQLite file that only has a
    // foreign table, so it must be told apart by its content.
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
        // Comparing the bytes would miss a journal or other side file left next to the refused
        // one; the listing has to show the given file alone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"given.sqlite"}) << c.name;
    }
}

#ifndef _WIN32 // POSIX modes; a Windows profile's folders are the user's by their ACLs
// Whatever the umask lets others read, a new database and the folders made for it are
// its owner's alone; a folder that was there keeps its mode.
TEST(Opening, ANewDatabaseAndTheFoldersMadeForItArePrivate)
{
    QTemporaryDir dir;
    // With umask 022 an ordinary new file gets 0644 and a new folder 0755, so private modes seen
    // below cannot come from the umask. The umask belongs to the whole process, hence it is put
    // back before the first ASSERT can leave the test.
    const mode_t umaskBefore = ::umask(022);
    const QFile::Permissions around = QFileInfo(dir.path()).permissions();
    ServerConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("share/dovarn/dovarn.sqlite"));
    QString error;
    const std::unique_ptr<Server> server = Server::open(config, &error);
    ::umask(umaskBefore);
    ASSERT_TRUE(server) << error.toStdString();
    // A call goes through the open database before the modes are read, so that side files present
    // by then are looked at too.
    ASSERT_GE(server->call("Host_Users", "<param/>").status, 0);

    // Qt also reports what the current user may do, in separate User bits. Neither mask holds
    // them, so the checks rest on the owner, group and other modes alone.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const char *folder : {"share", "share/dovarn"}) {
        const QFile::Permissions mode =
            QFileInfo(dir.filePath(QLatin1String(folder))).permissions();
        EXPECT_EQ(mode & owner, owner) << folder;
        EXPECT_EQ(mode & others, QFile::Permissions()) << folder;
    }
    ASSERT_TRUE(QFileInfo::exists(config.sqlitePath));
    // The empty suffix stands for the database file itself. The two side files are checked when
    // they exist, as SQLite creates and removes them by its own needs.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = config.sqlitePath + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        // The file may have no execute bit even for its owner: 0600 passes, 0644 leaves the two
        // read bits of group and others, and 0700 leaves ExeOwner.
        EXPECT_EQ(QFileInfo(file).permissions() & (others | QFile::ExeOwner), QFile::Permissions())
            << suffix;
    }
    EXPECT_EQ(QFileInfo(dir.path()).permissions(), around);
}
#endif

// Neither the file nor its folder "sub" exists beforehand, so the open has to make both before the
// sample can go in.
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

// A database file deleted, moved away or replaced while a session holds it open:
// every write is refused with a clear text (nothing goes into a file nobody will
// open again, nor into the file now at the path); reading still answers.
TEST(Opening, AFileDeletedOrReplacedWhileOpenRefusesEveryWrite)
{
    // Each change gets the path the session holds open and a second, unused path in the same
    // temporary folder, so a rename stays within one file system.
    struct Case
    {
        const char *name;
        std::function<void(const QString &path, const QString &elsewhere)> change;
        const char *says;
    };
    const Case cases[] = {
        {"deleted",
         [](const QString &path, const QString &) {
             for (const char *suffix : {"", "-wal", "-shm"})
                 QFile::remove(path + QLatin1String(suffix));
         },
         "已被删除或移走"},
        {"moved away",
         [](const QString &path, const QString &elsewhere) { QFile::rename(path, elsewhere); },
         "已被删除或移走"},
        {"replaced by another database",
         [](const QString &path, const QString &elsewhere) {
             // The replacement is a complete database of this program, so it cannot be told from
             // the first by its tables. The Server returned here is a temporary that ends with
             // this statement, which closes the file before it is renamed.
             QString error;
             EXPECT_TRUE(Server::open(sqliteAt(elsewhere), &error)) << error.toStdString();
             // QFile::rename() does not overwrite an existing file, so the old one has to go
             // first.
             QFile::remove(path);
             QFile::rename(elsewhere, path);
         },
         "已被替换为另一个文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("数据/dovarn.sqlite"));
        const QString elsewhere = dir.filePath(QStringLiteral("other.sqlite"));
        QString error;
        std::unique_ptr<Server> server = Server::open(sqliteAt(path), &error);
        ASSERT_TRUE(server) << error.toStdString();
        server->setCurrentUser(QStringLiteral("admin"));
        const ado::RecordSetPtr rows = rowsOf(checked(server->call("ymDovarn_List", kAll)));
        // The delete is built from the keys of a row that was really listed. A refusal then cannot
        // be put down to a row that does not exist.
        rows->moveFirst();
        const std::string del = R"(<Params VC_ISIN=")" + rows->value("VC_ISIN").toString() +
                                R"(" l_SCLB=")" + rows->value("L_SCLB").toString() +
                                R"(" D_WYRQ=")" + formatDate(rows->value("D_WYRQ").date()) +
                                R"(" L_CLBZ=")" + rows->value("L_CLBZ").toString() + R"("/>)";

        // Whether the change took effect is judged by the file's identity, since a replacement
        // leaves a file at the same path. After a deletion there is no identity at the path, which
        // differs from the one noted here, and the test goes on.
        const std::optional<os::FileIdentity> before = os::fileIdentity(path.toStdString());
        c.change(path, elsewhere);
        if (before && os::fileIdentity(path.toStdString()) == before) {
            // Windows refuses to delete, move or replace a file the session holds
            // open: the path still names the database, and there is nothing to refuse.
            continue;
        }
        const Answer refused = server->call("ymDovarn_Del", del);
        EXPECT_EQ(refused.status, Status::DatabaseError);
        EXPECT_NE(refused.error.find(c.says), std::string::npos) << refused.error;
        EXPECT_NE(refused.error.find("dovarn.sqlite"), std::string::npos) << refused.error;
        // On POSIX systems an unlinked or renamed file stays readable through the handles already
        // open, so the session must still list as many rows as before.
        EXPECT_EQ(rowsOf(checked(server->call("ymDovarn_List", kAll)))->recordCount(),
                  rows->recordCount());
        server.reset();
        // What is at the path now (a replacement) holds its own rows untouched.
        if (QFile::exists(path)) {
            // The replacement was filled from the same sample, so its count must equal the one
            // read from the first database. A lower count would mean that the delete had landed in
            // the new file.
            std::unique_ptr<Server> now = Server::open(sqliteAt(path), &error);
            ASSERT_TRUE(now) << error.toStdString();
            EXPECT_EQ(rowsOf(checked(now->call("ymDovarn_List", kAll)))->recordCount(),
                      rows->recordCount());
        }
    }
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
    // The File way is the one instantiated on Windows, and makeReadOnly() takes it only when this
    // is false.
    return false;
}
#else
// The effective user is asked for because the kernel checks file access by it and not by the real
// user.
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

// Each test gets its own temporary folder, locks the database in it with makeReadOnly() and has
// TearDown() undo the lock. The undoing must come before m_dir is destroyed, or the folder could
// not be removed.
class ReadOnlyTest : public testing::TestWithParam<ReadOnlyWay>
{
protected:
    // The mount goes first, since a mount point in use cannot be deleted. The file's mode can be
    // restored before that of its folder because the Folder way leaves the folder's execute bit,
    // which is enough to reach the file. For a way that was not taken the calls do no harm.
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
            // The folder stays writable here, so side files could still be created; just the
            // database file itself is protected.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
            return file;
        case ReadOnlyWay::Folder:
            if (root)
                return {};
            // The reverse of the File way: the file keeps its write bit, but without write
            // permission on the folder SQLite can create no journal or other side file in it.
            QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner);
            return file;
        case ReadOnlyWay::Mount:
            if (!root)
                return {};
            m_mountPoint = m_dir.filePath(QStringLiteral("ro"));
            QDir().mkpath(m_mountPoint);
            // The folder is first bound to a second place and then remounted read-only there. The
            // original path stays writable, so the test must use the path under the mount point
            // that is returned below.
            if (QProcess::execute(QStringLiteral("mount"), {"--bind", data, m_mountPoint}) != 0)
                return {};
            // Set between the two mount commands, so that TearDown() also unmounts when the
            // remount fails.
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
        // This session has to end with the block: the database must be complete and closed before
        // its file or folder loses the write permission.
        std::unique_ptr<Server> made = Server::open(sqliteAt(data + "/dovarn.sqlite"), &error);
        ASSERT_TRUE(made) << error.toStdString();
        const ado::RecordSetPtr rows = rowsOf(checked(made->call("ymDovarn_List", kAll)));
        count = rows->recordCount();
        rows->moveFirst();
        firstIsin = rows->value("VC_ISIN").toString();
    }
    const QString path = makeReadOnly(data);
    // Each way is refused to one kind of user, so the text names the other kind: root is told that
    // a user other than root is needed, and the reverse.
    if (path.isEmpty())
        GTEST_SKIP() << "this way to a read-only database needs "
                     << (runsAsRoot() ? "a user other than root" : "root");
    const QByteArray before = contents(path);

    std::unique_ptr<Server> server = Server::open(sqliteAt(path), &error);
    ASSERT_TRUE(server) << error.toStdString();
    server->setCurrentUser(QStringLiteral("admin"));
    EXPECT_EQ(rowsOf(checked(server->call("ymDovarn_List", kAll)))->recordCount(), count);
    EXPECT_EQ(rowsOf(checked(server->call("Host_Users", "<param/>")))->recordCount(), 4u);
    // Nobody may change anything, and the answer says why.
    EXPECT_TRUE(server->isReadOnly());
    // The current user is "admin", and still the rights come back as 0 with the read-only mark
    // set: the state of the database outweighs the user's own rights.
    const ado::RecordSetPtr rights =
        rowsOf(checked(server->call("Host_UserRights", R"(<param Module="ymDovarn"/>)")));
    rights->moveFirst();
    EXPECT_EQ(rights->value("RIGHTS").toInt(), 0);
    EXPECT_EQ(rights->value("READONLY").toInt(), 1);

    // Only the ISIN is taken from a listed row and the other keys are fixed values. The test asks
    // for a refusal as read-only, whether or not such a row exists.
    const Answer refused =
        server->call("ymDovarn_Del", R"(<Params VC_ISIN=")" + firstIsin +
                                         R"(" l_SCLB="1" D_WYRQ="2020-01-01" L_CLBZ="1"/>)");
    EXPECT_EQ(refused.status, Status::DatabaseError);
    EXPECT_NE(refused.error.find("只读"), std::string::npos) << refused.error;
    // The session is closed before the bytes are compared, so a write made on closing would be
    // noticed as well.
    server.reset();
    EXPECT_EQ(contents(path), before);
}

#ifdef _WIN32
// The list is chosen in a macro of its own because preprocessor directives inside the arguments of
// INSTANTIATE_TEST_SUITE_P would be undefined behaviour.
#define YM_READ_ONLY_WAYS testing::Values(ReadOnlyWay::File)
#else
#define YM_READ_ONLY_WAYS                                                                          \
    testing::Values(ReadOnlyWay::File, ReadOnlyWay::Folder, ReadOnlyWay::Mount)
#endif
INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyTest, YM_READ_ONLY_WAYS,
                         [](const testing::TestParamInfo<ReadOnlyWay> &info) {
                             // GoogleTest accepts only letters, digits and underscores in such a
                             // name, so the strings in nameOf() have to keep to them.
                             return std::string(nameOf(info.param));
                         });

using ReadOnlyServerTest = ServerTest;

TEST_P(ReadOnlyServerTest, ADatabaseSetReadOnlyIsReadAndRefusesWrites)
{
    if (!isPostgres())
        GTEST_SKIP() << "the SQLite ways are ReadOnlyTest's";
    const std::size_t count = callRows("ymDovarn_List", kAll)->recordCount();
    // PostgreSQL applies a setting made with ALTER DATABASE to sessions that start afterwards. The
    // old session is dropped and a new one opened below, or the write would still be allowed.
    server.reset();
    runSql(QStringLiteral("ALTER DATABASE ") + QString::fromStdString(databaseName()) +
           QStringLiteral(" SET default_transaction_read_only = on"));
    const auto session = openSession(QStringLiteral("admin"));
    ASSERT_TRUE(session);
    EXPECT_EQ(rowsOf(session->call("ymDovarn_List", kAll))->recordCount(), count);
    // The ISIN "x" is made up; the answer has to be the read-only refusal and not a message about
    // a missing row.
    const Answer refused = session->call(
        "ymDovarn_Del", R"(<Params VC_ISIN="x" l_SCLB="1" D_WYRQ="2020-01-01" L_CLBZ="1"/>)");
    EXPECT_EQ(refused.status, Status::DatabaseError);
    EXPECT_NE(refused.error.find("只读"), std::string::npos) << refused.error;
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyServerTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
