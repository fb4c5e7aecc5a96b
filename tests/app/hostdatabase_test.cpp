// Opening the host's database in process: a known file that is missing is created
// only when the question says so, and then empty; a new file named by the caller
// gets the sample, as the README documents.

#include "app/database/hostdatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ym::app::OpenHostDatabase;

// Counts the rows of an open-filter list by finding each "<z:row" in the answer's XML. The status
// check is non-fatal because the function returns a value, so a refused call is reported and the
// count still goes back.
std::size_t announcements(ym::server::Server &server)
{
    const ym::server::Answer list = server.call(
        "ymDovarn_List", R"(<param ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="9999-12-31"/>)");
    EXPECT_EQ(list.status, 0) << list.error;
    std::size_t rows = 0;
    for (std::size_t at = list.xml.find("<z:row"); at != std::string::npos;
         at = list.xml.find("<z:row", at + 1))
        ++rows;
    return rows;
}

TEST(HostDatabase, AMissingKnownFileIsMadeEmptyOnlyWhenTheAnswerSaysSo)
{
    QTemporaryDir dir;
    ym::server::ServerConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("clerk.sqlite"));
    QString error;
    {
        // Scoped so that this server is destroyed before its file is removed below.
        const auto made = OpenHostDatabase(config, &error);
        ASSERT_TRUE(made) << error.toStdString();
        EXPECT_GT(announcements(*made), 0u) << "a new file named by the caller has the sample";
    }
    ASSERT_TRUE(QFile::remove(config.sqlitePath));

    struct Case
    {
        const char *name;
        ym::app::CreateEmptyQuestion question;
    };
    // Filled only by the second case, which shows that the question is put with the same text the
    // error carries.
    QString asked;
    const Case refused[] = {
        {"no question (the command line)", {}},
        {"answered No",
         [&asked](const QString &text) {
             asked = text;
             return false;
         }},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared each time, so the text compared below must come from this call and not from the
        // case before.
        error.clear();
        EXPECT_FALSE(OpenHostDatabase(config, &error, c.question));
        EXPECT_EQ(error, ym::app::MissingDatabaseText(config.sqlitePath));
        EXPECT_FALSE(QFile::exists(config.sqlitePath));
    }
    EXPECT_EQ(asked, ym::app::MissingDatabaseText(config.sqlitePath));

    // The earlier refusals left no file, so this call meets the same missing file and differs only
    // in its answer.
    const auto empty = OpenHostDatabase(config, &error, [](const QString &) { return true; });
    ASSERT_TRUE(empty) << error.toStdString();
    EXPECT_EQ(announcements(*empty), 0u) << "never the sample unasked";
}

} // namespace
