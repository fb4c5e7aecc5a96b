// "dovarn-host import" and "admin ... init / securities" run as a site runs them:
// a register set up from nothing fills its bond master and its announcements from
// the product's own exports of another database, and reads back the same records.

#include "tests/support/readback.h"
#include "tests/support/runprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using ym::test::Ran;

// Runs a program with its configuration folder inside the test's own directory and a fixed login
// name. The name matters: the embedded round trip expects "clerk" in the 修改人 column of every
// imported row.
Ran run(const QString &program, const QStringList &arguments, const QString &home)
{
    return ym::test::runProgram(program, arguments,
                                {{QStringLiteral("XDG_CONFIG_HOME"), home},
                                 {QStringLiteral("USER"), QStringLiteral("clerk")},
                                 {QStringLiteral("LOGNAME"), QStringLiteral("clerk")}},
                                300000);
}

class ImportCommandTest : public testing::Test
{
protected:
    // Holds the databases, the workbooks and the programs' configuration, so each test starts from
    // nothing and its files go with it.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    Ran host(const QStringList &arguments) const
    {
        return run(QStringLiteral(YM_HOST_EXE), arguments, dir.path());
    }
    // The exported workbook's rows, each a list of its cells' values as text.
    std::vector<QStringList> rowsOf(const QString &xlsx) const
    {
        // A separate Python script reads the workbook and prints JSON, so the check does not rest
        // on the product's own reader.
        const ym::testsupport::ReadBack read = ym::testsupport::RunReader(
            QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), xlsx});
        // Non-fatal, since the function returns a value. If nothing could be read the list is
        // empty, and the size checks in roundTrip then stop the comparison.
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        std::vector<QStringList> rows;
        for (const QJsonValue &row :
             QJsonDocument::fromJson(read.out).object()[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            // Going through QVariant turns numbers and strings alike into text, so cells compare
            // by value whatever their JSON type.
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toObject()[QStringLiteral("v")].toVariant().toString();
            rows.push_back(cells);
        }
        return rows;
    }

    // Sets up `target` from nothing and fills it from `source`'s exports; the two
    // registers' exports then agree in every column but 修改人, which names the
    // importing user.
    void roundTrip(const QStringList &source, const QStringList &target, const QString &importer)
    {
        // The widest filter, used for both exports, so that the two workbooks cover the same
        // records.
        const QStringList all{"--market", "0", "--from", "1900-01-01", "--to", "9999-12-31"};
        // The ASSERTs in this helper leave only the helper, not the calling test. The PostgreSQL
        // test relies on that to reach its DROP statements after a failure here.
        const Ran init = host(QStringList{"admin"} + target + QStringList{"init"});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        EXPECT_TRUE(init.out.contains(QStringLiteral("债券主数据为空"))) << init.out.toStdString();
        EXPECT_TRUE(init.out.contains(QStringLiteral("securities import")))
            << init.out.toStdString();

        const Ran master = host(QStringList{"admin"} + source +
                                QStringList{"securities", "export", path("master.xlsx")});
        ASSERT_EQ(master.exitCode, 0) << master.err.toStdString();
        const Ran exported =
            host(QStringList{"export"} + source + all + QStringList{path("register.xlsx")});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

        // Announcements before the master: every row's bond is unknown.
        const Ran early = host(QStringList{"import"} + target + QStringList{path("register.xlsx")});
        EXPECT_EQ(early.exitCode, 1);
        EXPECT_TRUE(early.err.contains(QStringLiteral("请先导入债券主数据")))
            << early.err.toStdString();
        EXPECT_TRUE(early.err.contains(QStringLiteral("未写入任何数据")));

        const Ran filled = host(QStringList{"admin"} + target +
                                QStringList{"securities", "import", path("master.xlsx")});
        ASSERT_EQ(filled.exitCode, 0) << filled.err.toStdString();
        // The dry run has to leave the target untouched. Had it stored the rows, the plain import
        // after it would meet existing records and exit with 1, as the repeated import further
        // down does.
        const Ran dry =
            host(QStringList{"import"} + target + QStringList{"--dry-run", path("register.xlsx")});
        ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
        EXPECT_TRUE(dry.out.contains(QStringLiteral("未写入（--dry-run）")));
        const Ran imported =
            host(QStringList{"import"} + target + QStringList{path("register.xlsx")});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_TRUE(imported.out.contains(QStringLiteral("已全部写入")))
            << imported.out.toStdString();

        const Ran back =
            host(QStringList{"export"} + target + all + QStringList{path("back.xlsx")});
        ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
        const std::vector<QStringList> before = rowsOf(path("register.xlsx"));
        const std::vector<QStringList> after = rowsOf(path("back.xlsx"));
        // Equal sizes are required before the loop, which uses one index for both lists.
        ASSERT_EQ(after.size(), before.size());
        // Keeps the comparison from passing on an empty or nearly empty export.
        ASSERT_GT(before.size(), 100u);
        ASSERT_EQ(before[2].size(), 24); // under the title and the head line
        // Index 3 is the fourth row of the sheet, the first below the column heads at index 2;
        // hence r + 1 in the messages.
        for (std::size_t r = 3; r < before.size(); ++r) {
            ASSERT_EQ(after[r].size(), 24);
            // Columns 0 to 22 must match cell for cell. Column 23, the last of the 24, is 修改人 and
            // is compared with the importer instead.
            EXPECT_EQ(after[r].mid(0, 23), before[r].mid(0, 23)) << "row " << r + 1;
            EXPECT_EQ(after[r][23], importer) << "row " << r + 1;
        }

        // Again: every record is there; with --update every row is unchanged.
        const Ran again = host(QStringList{"import"} + target + QStringList{path("register.xlsx")});
        // Without --update a record that is already stored makes the whole command fail.
        EXPECT_EQ(again.exitCode, 1);
        const Ran update =
            host(QStringList{"import"} + target + QStringList{"--update", path("register.xlsx")});
        EXPECT_EQ(update.exitCode, 0) << update.err.toStdString();
        // Zero updates shows more than success: the values read from the workbook equal the stored
        // ones, so no row counts as changed.
        EXPECT_TRUE(update.out.contains(QStringLiteral("更新 0 条"))) << update.out.toStdString();
    }
};

TEST_F(ImportCommandTest, AnEmbeddedRegisterSetUpFromNothingReadsBackTheSameRecords)
{
    const Ran sample = host({"admin", "--database", path("sample.sqlite"), "init", "--sample"});
    ASSERT_EQ(sample.exitCode, 0) << sample.err.toStdString();
    roundTrip({"--database", path("sample.sqlite")}, {"--database", path("new.sqlite")},
              QStringLiteral("clerk"));
}

TEST_F(ImportCommandTest, ASharedRegisterSetUpFromNothingReadsBackTheSameRecords)
{
    const QString admin = qEnvironmentVariable("YM_TEST_PG");
    if (admin.isEmpty())
        GTEST_SKIP() << "YM_TEST_PG is not set: no PostgreSQL server to test on";
    // Twelve hex digits of a fresh UUID keep runs on one server apart. The Id128 form has no
    // hyphens, so the names can stand unquoted in the SQL below.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString source = QStringLiteral("ymimp_src_") + id,
                  target = QStringLiteral("ymimp_dst_") + id;
    // Makes a connection string for another database by swapping the name in the administrator's.
    // YM_TEST_PG must therefore contain "dbname=postgres" literally; otherwise the replacement
    // changes nothing and source and target are the same database.
    auto conninfo = [&](const QString &db) {
        QString info = admin;
        info.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + db);
        return info;
    };
    auto psql = [&](const QString &sql) {
        return run(QStringLiteral("psql"), {admin, QStringLiteral("-c"), sql}, dir.path());
    };
    ASSERT_EQ(psql(QStringLiteral("CREATE DATABASE ") + source).exitCode, 0);
    ASSERT_EQ(psql(QStringLiteral("CREATE DATABASE ") + target).exitCode, 0);
    const Ran sample = host({"admin", "--pg", conninfo(source), "init", "--sample"});
    // Non-fatal on purpose of the clean-up: an ASSERT would leave the test here and skip the DROP
    // statements.
    EXPECT_EQ(sample.exitCode, 0) << sample.err.toStdString();
    if (sample.exitCode == 0) {
        // On a shared database the importer is the database user. From "host=h user=bob
        // dbname=postgres" the first section gives "bob dbname=postgres" and the second "bob".
        const QString user = admin.section(QStringLiteral("user="), 1).section(u' ', 0, 0);
        roundTrip({"--pg", conninfo(source)}, {"--pg", conninfo(target)}, user);
    }
    // FORCE ends sessions that are still connected, which would otherwise make the DROP fail.
    psql(QStringLiteral("DROP DATABASE IF EXISTS ") + source + QStringLiteral(" WITH (FORCE)"));
    psql(QStringLiteral("DROP DATABASE IF EXISTS ") + target + QStringLiteral(" WITH (FORCE)"));
}

TEST_F(ImportCommandTest, BadArgumentsAndUnreadableFilesExitWithTheirStatus)
{
    // Status 2 stands for a command line that cannot be understood, 1 for a well-formed command
    // that fails. The two cases without permission also name a missing file, yet expect the
    // permission text, so the right must be checked before the file is opened.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *error;
    } cases[] = {
        {{"import"}, 2, "缺少要导入的文件"},
        {{"import", "--frobnicate", "x.xlsx"}, 2, "未知选项 --frobnicate"},
        {{"import", "--database", "a.sqlite", "--pg", "host=x", "x.xlsx"}, 2, "不能同用"},
        {{"import", "--database", path("db.sqlite"), path("missing.xlsx")}, 1, "无法打开文件"},
        {{"import", "--database", path("db.sqlite"), "--user", "viewer", path("missing.xlsx")},
         1,
         "没有导入债券违约公告的权限"},
        {{"admin", "--database", path("db.sqlite"), "--user", "editor", "securities", "import",
          path("missing.xlsx")},
         1,
         "没有维护债券主数据的权限"},
        {{"admin", "--database", path("db.sqlite"), "securities", "copy", "x"},
         2,
         "需要 securities import FILE"},
    };
    // The cases that name db.sqlite need an existing database to reach the error they expect. The
    // table above only composes its path, so creating it here is early enough.
    ASSERT_EQ(host({"admin", "--database", path("db.sqlite"), "init", "--sample"}).exitCode, 0);
    for (const Case &c : cases) {
        const Ran ran = host(c.arguments);
        EXPECT_EQ(ran.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(ran.err.contains(QString::fromUtf8(c.error)))
            << c.arguments.join(u' ').toStdString() << ": " << ran.err.toStdString();
    }
}

} // namespace
