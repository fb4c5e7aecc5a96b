// "dovarn-host export" and "dovarn-host print" run as a script runs them: the real
// executable on a temporary database, the files read back with openpyxl and
// pdftotext.

#include "tests/support/readback.h"
#include "tests/support/runprogram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/collation/pinyincollator.h"

#include <gtest/gtest.h>

namespace {

using ym::test::Ran;

// Runs a program; what it keeps in the user's settings goes to `home`, and `login`
// is the login name it sees.
Ran run(const QString &program, const QStringList &arguments, const QString &home = {},
        const QString &login = {})
{
    std::vector<std::pair<QString, QString>> variables;
    if (!home.isEmpty())
        variables.emplace_back(QStringLiteral("XDG_CONFIG_HOME"), home);
    if (!login.isEmpty()) {
        variables.emplace_back(QStringLiteral("USER"), login);
        variables.emplace_back(QStringLiteral("LOGNAME"), login);
    }
    return ym::test::runProgram(program, arguments, variables);
}

class ReportCommandTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    Ran host(const QString &command, const QStringList &arguments, const QString &login = {})
    {
        return run(
            QStringLiteral(YM_HOST_EXE),
            QStringList{command, QStringLiteral("--database"), path(QStringLiteral("db.sqlite"))} +
                arguments,
            dir.path(), login);
    }
};

const QStringList kRange{"--market", "0", "--from", "2000-01-01", "--to", "2099-12-31"};

TEST_F(ReportCommandTest, ExportWritesTheListsWorkbook)
{
    const QString xlsx = path(QStringLiteral("list.xlsx"));
    const Ran r = host(QStringLiteral("export"), kRange + QStringList{xlsx});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Says where the file is, as the system writes paths.
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(xlsx))) << r.out.toStdString();

    const ym::testsupport::ReadBack read = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), xlsx});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject book = QJsonDocument::fromJson(read.out).object();
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_GT(rows.size(), 2);
    // The list's 24 columns in the list's order, frozen as the list freezes them.
    const QJsonArray titles = rows[2].toArray();
    ASSERT_EQ(titles.size(), 24);
    EXPECT_EQ(titles[0].toObject()[QStringLiteral("v")].toString(), QStringLiteral("市场代码"));
    EXPECT_EQ(titles[9].toObject()[QStringLiteral("v")].toString(), QStringLiteral("应付本息额"));
    EXPECT_EQ(rows[0].toArray()[0].toObject()[QStringLiteral("v")].toString(),
              QStringLiteral("债券违约公告"));
    // The head names the market and the dates, as the printed head does.
    EXPECT_EQ(rows[1].toArray()[0].toObject()[QStringLiteral("v")].toString(),
              QStringLiteral("市场：<全部>　　违约日期：2000-01-01 至 2099-12-31"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("E4"));
    EXPECT_EQ(rows[3].toArray()[9].toObject()[QStringLiteral("f")].toString(),
              QStringLiteral("#,##0.0000"));
}

// The workbook's data rows (below the title and the column titles) as texts, by the
// column titled `title`.
QStringList exportedColumn(const QString &xlsx, const QString &title)
{
    const ym::testsupport::ReadBack read = ym::testsupport::RunReader(
        QStringLiteral(YM_SYSTEM_PYTHON), {QStringLiteral(YM_XLSX_READER), xlsx});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonArray rows =
        QJsonDocument::fromJson(read.out).object()[QStringLiteral("rows")].toArray();
    QStringList values;
    if (rows.size() < 3)
        return values;
    const QJsonArray titles = rows[2].toArray(); // under the title and the head line
    qsizetype column = -1;
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (titles[i].toObject()[QStringLiteral("v")].toString() == title)
            column = i;
    EXPECT_GE(column, 0) << title.toStdString();
    for (qsizetype r = 3; r < rows.size() && column >= 0; ++r)
        values << rows[r].toArray()[column].toObject()[QStringLiteral("v")].toVariant().toString();
    return values;
}

TEST_F(ReportCommandTest, ExportSortsAndNarrowsAsTheListDoes)
{
    const QString all = path(QStringLiteral("all.xlsx"));
    ASSERT_EQ(host(QStringLiteral("export"), kRange + QStringList{all}).exitCode, 0);
    const QStringList names = exportedColumn(all, QStringLiteral("证券名称"));
    const QStringList codes = exportedColumn(all, QStringLiteral("证券代码"));
    ASSERT_GT(names.size(), 10);

    // By the caption, descending: the names in reverse pinyin order.
    const QString sorted = path(QStringLiteral("sorted.xlsx"));
    Ran r = host(QStringLiteral("export"),
                 kRange + QStringList{"--sort", "证券名称", "--desc", sorted});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList byName = exportedColumn(sorted, QStringLiteral("证券名称"));
    ASSERT_EQ(byName.size(), names.size());
    const ym::collation::PinyinCollator collator;
    for (qsizetype i = 1; i < byName.size(); ++i)
        EXPECT_GE(collator.sortKey(byName[i - 1].toStdString()),
                  collator.sortKey(byName[i].toStdString()))
            << i;

    // By the field name, ascending; narrowed by a code's start and a part of a name.
    const QString code = codes[0].left(3), part = names[0].mid(2, 2);
    const QString narrowed = path(QStringLiteral("narrowed.xlsx"));
    r = host(QStringLiteral("export"),
             kRange + QStringList{"--sort", "vc_zqdm", "--code", code, "--name", part, narrowed});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList shownCodes = exportedColumn(narrowed, QStringLiteral("证券代码"));
    const QStringList shownNames = exportedColumn(narrowed, QStringLiteral("证券名称"));
    int expected = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
        expected += codes[i].startsWith(code) && names[i].contains(part) ? 1 : 0;
    EXPECT_EQ(shownCodes.size(), expected);
    EXPECT_GE(expected, 1);
    for (qsizetype i = 0; i < shownCodes.size(); ++i) {
        EXPECT_TRUE(shownCodes[i].startsWith(code) && shownNames[i].contains(part));
        if (i > 0) {
            EXPECT_LE(shownCodes[i - 1], shownCodes[i]);
        }
    }

    for (const QStringList &bad : {QStringList{"--sort", "无此列"}, QStringList{"--desc"}}) {
        r = host(QStringLiteral("export"), kRange + bad + QStringList{path("bad.xlsx")});
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(bad.size() == 2 ? QStringLiteral("不是列表中的列")
                                                   : QStringLiteral("需要与 --sort 同用")))
            << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("bad.xlsx")));
}

TEST_F(ReportCommandTest, PrintWritesThePdfWithTheWindowsHead)
{
    const QString pdf = path(QStringLiteral("list.pdf"));
    const Ran r = host(QStringLiteral("print"), {"--market", "1", "--from", "2000-01-01", "--to",
                                                 "2099-12-31", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ym::testsupport::ReadBack read =
        ym::testsupport::RunReader(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QString text = QString::fromUtf8(read.out);
    EXPECT_TRUE(text.contains(QStringLiteral("债券违约公告")));
    EXPECT_TRUE(text.contains(QStringLiteral("违约日期：2000-01-01 至 2099-12-31")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("市场：")));
    EXPECT_TRUE(text.contains(QStringLiteral("应付本息额")));
}

TEST_F(ReportCommandTest, BadArgumentsAreRefusedWithAReason)
{
    struct Case
    {
        const char *command;
        QStringList arguments;
        int exitCode;
        const char *reason;
    };
    const Case cases[] = {
        {"export",
         {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31"},
         2,
         "缺少要写入的文件"},
        {"export", {"--from", "2024-01-01", "--to", "2024-12-31", "a.xlsx"}, 2, "缺少 --market"},
        {"export",
         {"--market", "0", "--from", "2024-13-01", "--to", "2024-12-31", "a.xlsx"},
         2,
         "不是日期"},
        {"export",
         {"--market", "0", "--from", "2024-12-01", "--to", "2024-01-31", "a.xlsx"},
         2,
         "晚于"},
        {"export",
         {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31", "a.pdf"},
         2,
         "扩展名应为 .xlsx"},
        {"print", {"--market", "0", "--from", "2024-01-01", "--to", "2024-12-31"}, 2, "缺少 --pdf"},
        {"print", {"--market", "0", "--colour", "red"}, 2, "未知选项"},
        {"export",
         {"--market", "77", "--from", "2024-01-01", "--to", "2024-12-31", "a.xlsx"},
         1,
         "不是字典“交易市场”中的市场"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ran r = host(QString::fromLatin1(c.command), c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("a.xlsx")));

    // On PostgreSQL the user is the server's login, never a command-line word.
    const Ran r = run(QStringLiteral(YM_HOST_EXE),
                      QStringList{"export", "--pg", "host=/nonexistent", "--user", "admin"} +
                          kRange + QStringList{path(QStringLiteral("pg.xlsx"))},
                      dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--user 不能与 --pg 同用"))) << r.err.toStdString();
}

// A report that creates the database makes the login user its owner with every
// right, as the window does, so that user can edit and delete in it afterwards.
TEST_F(ReportCommandTest, AReportThatCreatesTheDatabaseGivesItsLoginUserEveryRight)
{
    const QString login = QStringLiteral("clerkwang");
    const Ran r = host(QStringLiteral("export"), kRange + QStringList{path("list.xlsx")}, login);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The login user may delete: a key that is not in the register is then the only
    // reason for a refusal.
    const Ran del = host(QStringLiteral("call"),
                         {"ymDovarn_Del", "<Params VC_ISIN=\"XS0000000000\" l_SCLB=\"1\" "
                                          "D_WYRQ=\"1999-01-01\"/>"},
                         login);
    EXPECT_FALSE(del.out.contains(QStringLiteral("status=-2"))) << del.out.toStdString();
    EXPECT_FALSE(del.out.contains(QStringLiteral("没有删除"))) << del.out.toStdString();
}

} // namespace
