// The history and admin commands of the host application: their options, the
// workbook the history writes (read back with openpyxl), and init run twice.

#include "app/admincommand.h"
#include "app/historycommand.h"
#include "host/server/server.h"
#include "tests/support/readback.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Calls the command functions inside the test process and checks their exit code and the text they
// write. run() gives a command two string streams and returns what it left there as an Outcome.
// The history test first makes a change through the server, then exports it and reads the workbook
// back with readBack() and cell(). The admin test needs a PostgreSQL server: runOnServer() creates
// a database and a role there, the command works on them, and both are dropped at the end.
struct Outcome
{
    int exit;
    std::string out, err;
};

// Takes anything callable with the arguments and two output streams that returns an exit code, so
// both commands go through the same path.
template<typename Command> Outcome run(Command command, const QStringList &arguments)
{
    std::ostringstream out, err;
    const int exit = command(arguments, out, err);
    return {exit, out.str(), err.str()};
}

// The workbook's rows as openpyxl reads them: one list of cell values per row.
QJsonArray readBack(const QString &path)
{
    // The checks below are EXPECT because ASSERT cannot be used in a function that returns a
    // value. If the reader fails and prints no JSON, the result is an empty array, which the
    // callers' row counts catch.
    const ym::testsupport::ReadBack python = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), path});
    EXPECT_TRUE(python.finished) << python.err.toStdString();
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
    return QJsonDocument::fromJson(python.out).object()[QStringLiteral("rows")].toArray();
}

QString cell(const QJsonArray &rows, int row, int column)
{
    // Row and column count from 0 and must exist. Going through QVariant turns a numeric cell into
    // text as well, where QJsonValue's own toString would give an empty string.
    return rows[row].toArray()[column].toObject()[QStringLiteral("v")].toVariant().toString();
}

TEST(HistoryCommand, WritesThePeriodsChangesAsAWorkbook)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("h.sqlite"));
    {
        // One change: a sample record deleted by the sample's administrator.
        ym::server::ServerConfig config;
        config.sqlitePath = database;
        QString error;
        // The server lives only in this block, so it is closed before the history command opens
        // the same file.
        const std::unique_ptr<ym::server::Server> server = ym::server::Server::open(config, &error);
        ASSERT_TRUE(server) << error.toStdString();
        // Set before the delete because the history names who made the change; the workbook is
        // checked for this user's display name below.
        server->setCurrentUser(QStringLiteral("admin"));
        // A second connection to the same file, used to read a record's key values directly. The
        // random name matters: addDatabase replaces an existing connection that has the same name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery first(db);
        ASSERT_TRUE(first.exec(QStringLiteral("SELECT VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ FROM "
                                              "dovarn_announcement ORDER BY ID LIMIT 1")));
        ASSERT_TRUE(first.next());
        // The delete call gets the record as four attributes, filled with the values just read
        // from the first record by ID.
        const std::string del = "<Params VC_ISIN=\"" + first.value(0).toString().toStdString() +
                                "\" l_SCLB=\"" + first.value(1).toString().toStdString() +
                                "\" D_WYRQ=\"" + first.value(2).toString().toStdString() +
                                "\" L_CLBZ=\"" + first.value(3).toString().toStdString() + "\"/>";
        // A negative status is a failure. Stopping here keeps a failed delete from showing up
        // later as a wrong row count.
        ASSERT_GE(server->call("ymDovarn_Del", del).status, 0);
    }

    // The same day serves as start and end, so the export must count both ends of the period as
    // part of it.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString path = dir.filePath(QStringLiteral("修改记录.xlsx"));
    const Outcome written = run(ym::app::historyCommand,
                                {QStringLiteral("--database"), database, QStringLiteral("--from"),
                                 today, QStringLiteral("--to"), today, path});
    ASSERT_EQ(written.exit, 0) << written.err;
    // A single delete gives 23 rows, one for each field of the record that was removed.
    EXPECT_NE(written.out.find("已写入 23 行修改记录到："), std::string::npos) << written.out;

    const QJsonArray rows = readBack(path);
    // Row 0 is the title with the period and row 1 the column headings, so the changes fill rows 2
    // to 24. This must be an ASSERT because the cells below are read by index.
    ASSERT_EQ(rows.size(), 2 + 23);
    EXPECT_TRUE(cell(rows, 0, 0).contains(today));
    EXPECT_EQ(cell(rows, 1, 0), QStringLiteral("修改时间"));
    EXPECT_EQ(cell(rows, 1, 7), QStringLiteral("字段"));
    EXPECT_EQ(cell(rows, 2, 1), QStringLiteral("系统管理员")); // the user list's name of admin
    EXPECT_EQ(cell(rows, 2, 2), QStringLiteral("删除"));
    EXPECT_EQ(cell(rows, 2, 7), QStringLiteral("市场代码")); // the list's title of VC_ISIN
    // Column 3 holds the code that identifies the record, so it must equal the old value of the
    // code field itself.
    EXPECT_EQ(cell(rows, 2, 8), cell(rows, 2, 3));           // its value before
    EXPECT_EQ(cell(rows, 24, 7), QStringLiteral("处理标志"));

    // Markets, codes and amounts read as the list shows them, not as stored.
    const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Accepts thousands groups and exactly four decimals: 1,234,567.0000 matches, while
    // 1234567.0000 and 1,234.5 do not.
    const QRegularExpression amount(QStringLiteral("^\\d{1,3}(,\\d{3})*\\.\\d{4}$"));
    std::map<QString, QString> before; // field title → its value before the delete
    for (int row = 2; row < rows.size(); ++row)
        before[cell(rows, row, 7)] = cell(rows, row, 8);
    EXPECT_TRUE(cell(rows, 2, 4).contains(QStringLiteral("市场")) ||
                cell(rows, 2, 4).contains(QStringLiteral("交易所")))
        << cell(rows, 2, 4).toStdString(); // 市场类别
    // Column 4 shows the record's market beside the change, and must use the same wording as the
    // old value of the market field.
    EXPECT_EQ(before[QStringLiteral("市场类别")], cell(rows, 2, 4));
    EXPECT_FALSE(digits.match(before[QStringLiteral("违约进度")]).hasMatch())
        << before[QStringLiteral("违约进度")].toStdString();
    EXPECT_TRUE(amount.match(before[QStringLiteral("应付本息额")]).hasMatch())
        << before[QStringLiteral("应付本息额")].toStdString();
    EXPECT_TRUE(before[QStringLiteral("处理标志")] == QStringLiteral("手工") ||
                before[QStringLiteral("处理标志")] == QStringLiteral("自动"));

    // A period without changes is an empty table, not an error.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Writes to the same path as before. The first export left 25 rows there, so reading back 2,
    // the title and the headings, shows that the old content was replaced.
    const Outcome empty = run(ym::app::historyCommand,
                              {QStringLiteral("--database"), database, QStringLiteral("--from"),
                               yesterday, QStringLiteral("--to"), yesterday, path});
    EXPECT_EQ(empty.exit, 0) << empty.err;
    EXPECT_EQ(readBack(path).size(), 2);
}

TEST(HistoryCommand, UsageErrors)
{
    // In order: no output file, month 13, an end before the start, text after a date, a time after
    // a date, a space before a date, and --user together with --pg. Dates must therefore match as
    // a whole, not just begin or end well.
    const QStringList cases[] = {
        {QStringLiteral("--from"), QStringLiteral("2026-01-01"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31")},
        {QStringLiteral("--from"), QStringLiteral("2026-13-01"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31"), QStringLiteral("x.xlsx")},
        {QStringLiteral("--from"), QStringLiteral("2026-02-01"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31"), QStringLiteral("x.xlsx")},
        {QStringLiteral("--from"), QStringLiteral("2026-01-01 OR 1=1"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31"), QStringLiteral("x.xlsx")},
        {QStringLiteral("--from"), QStringLiteral("2026-01-01"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31T00:00"), QStringLiteral("x.xlsx")},
        {QStringLiteral("--from"), QStringLiteral(" 2026-01-01"), QStringLiteral("--to"),
         QStringLiteral("2026-01-31"), QStringLiteral("x.xlsx")},
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("--user"),
         QStringLiteral("admin"), QStringLiteral("--from"), QStringLiteral("2026-01-01"),
         QStringLiteral("--to"), QStringLiteral("2026-01-31"), QStringLiteral("x.xlsx")},
    };
    QTemporaryDir dir;
    // Copied rather than referenced because the last argument is rewritten to a path in the
    // temporary folder. The first case ends in a date and is left as it is.
    for (QStringList arguments : cases) {
        // Nothing is written where the file would go.
        if (arguments.last().endsWith(QStringLiteral(".xlsx")))
            arguments.last() = dir.filePath(arguments.last());
        const Outcome outcome = run(ym::app::historyCommand, arguments);
        EXPECT_EQ(outcome.exit, ym::app::HistoryUsageError) << arguments.join(u' ').toStdString();
        EXPECT_NE(outcome.err.find("用法：dovarn-host"), std::string::npos);
        EXPECT_FALSE(QFileInfo::exists(arguments.last())) << arguments.join(u' ').toStdString();
    }
}

TEST(AdminCommand, UsageErrors)
{
    // In order: no database named, no action, grant without a group, --sample with grant, --user
    // with --pg, grant on SQLite, and an unknown action. The connection string host=x only fills
    // the option, as each case must fail on its arguments.
    const QStringList cases[] = {
        {QStringLiteral("init")},
        {QStringLiteral("--pg"), QStringLiteral("host=x")},
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("grant"),
         QStringLiteral("clerk")},
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("grant"),
         QStringLiteral("clerk"), QStringLiteral("dovarn_editor"), QStringLiteral("--sample")},
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("--user"),
         QStringLiteral("admin"), QStringLiteral("init")},
        // The embedded database has no groups to grant.
        {QStringLiteral("--database"), QStringLiteral("x.sqlite"), QStringLiteral("grant"),
         QStringLiteral("clerk"), QStringLiteral("dovarn_editor")},
        {QStringLiteral("--pg"), QStringLiteral("host=x"), QStringLiteral("drop")},
    };
    for (const QStringList &arguments : cases) {
        const Outcome outcome = run(ym::app::adminCommand, arguments);
        EXPECT_EQ(outcome.exit, ym::app::AdminUsageError) << arguments.join(u' ').toStdString();
        EXPECT_NE(outcome.err.find("用法：dovarn-host"), std::string::npos);
    }
}

// Runs one statement on the test server's maintenance database.
void runOnServer(const QString &connInfo, const QString &sql)
{
    // Kept outside the block because the connection is removed by this name after the block has
    // ended.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // Splits a string such as "host=/run/pg port=5433" at spaces, then each pair at its first
        // equals sign, so a value may itself contain one. A value with spaces would be cut apart,
        // and keys other than these four are ignored.
        for (const QString &pair : connInfo.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
            if (key == u"host")
                db.setHostName(value);
            else if (key == u"port")
                db.setPort(value.toInt());
            else if (key == u"dbname")
                db.setDatabaseName(value);
            else if (key == u"user")
                db.setUserName(value);
        }
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        // EXPECT lets the function go on after a failed statement, so the connection is still
        // removed.
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }
    // Qt wants no QSqlDatabase or QSqlQuery in use when a connection is removed; the block above
    // has destroyed both.
    QSqlDatabase::removeDatabase(name);
}

TEST(AdminCommand, InitTwiceOnAFreshDatabaseAndAClerkIsRefused)
{
    const QString server = qEnvironmentVariable("YM_TEST_PG");
    if (server.isEmpty())
        GTEST_SKIP() << "YM_TEST_PG is not set: no PostgreSQL server to test on";
    // Twelve hexadecimal digits without hyphens, so the names built from them are valid in SQL
    // without quotes and runs on the same server do not collide.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString database = QStringLiteral("ymadmin_") + id;
    runOnServer(server, QStringLiteral("CREATE DATABASE ") + database);
    QString connInfo = server;
    // The variable must contain dbname=postgres, and user=postgres for the clerk below, in exactly
    // this spelling: replace leaves a string without them unchanged.
    connInfo.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);

    const Outcome first =
        run(ym::app::adminCommand, {QStringLiteral("--pg"), connInfo, QStringLiteral("init")});
    EXPECT_EQ(first.exit, 0) << first.err;
    EXPECT_NE(first.out.find("登记簿为空"), std::string::npos) << first.out;
    // Repeating init on the same database must succeed and report that nothing was changed.
    const Outcome second =
        run(ym::app::adminCommand, {QStringLiteral("--pg"), connInfo, QStringLiteral("init")});
    EXPECT_EQ(second.exit, 0) << second.err;
    EXPECT_NE(second.out.find("未作任何更改"), std::string::npos) << second.out;

    const QString clerk = QStringLiteral("ymadm") + id;
    // The role may log in but has no password, so the test server has to accept it without one.
    runOnServer(server, QStringLiteral("CREATE ROLE ") + clerk + QStringLiteral(" LOGIN"));
    QString asClerk = connInfo;
    asClerk.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + clerk);
    // The clerk tries to make itself an administrator. Exit 1 and the message about missing rights
    // set this apart from a usage error.
    const Outcome refused =
        run(ym::app::adminCommand, {QStringLiteral("--pg"), asClerk, QStringLiteral("grant"), clerk,
                                    QStringLiteral("dovarn_admin")});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("无权"), std::string::npos) << refused.err;
    // The same action works when the administrator's connection asks for it, so the clerk's role
    // itself is one that can be granted a group.
    const Outcome granted =
        run(ym::app::adminCommand, {QStringLiteral("--pg"), connInfo, QStringLiteral("grant"),
                                    clerk, QStringLiteral("dovarn_viewer")});
    EXPECT_EQ(granted.exit, 0) << granted.err;

    // Run from the maintenance database, since PostgreSQL cannot drop the one it is connected to.
    // FORCE ends sessions still open there. The role goes last because it cannot be dropped while
    // objects in a database depend on it.
    runOnServer(server,
                QStringLiteral("DROP DATABASE ") + database + QStringLiteral(" WITH (FORCE)"));
    runOnServer(server, QStringLiteral("DROP ROLE ") + clerk);
}

} // namespace
