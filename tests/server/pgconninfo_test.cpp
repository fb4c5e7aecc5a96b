// PostgreSQL connection strings: every form libpq reads, passwords refused.

#include "host/server/pgconninfo.h"

#include <gtest/gtest.h>

namespace ym::server {
namespace {

TEST(PgConnInfo, KeywordsGoToTheDriversSettings)
{
    QString error;
    const auto info = parsePgConnInfo(
        QStringLiteral("host=/tmp/pg sock port = 54329 dbname='my db' user=ym sslmode=disable "
                       "application_name='dovarn \\'host\\''"),
        &error);
    ASSERT_FALSE(info) << "a value with a blank must be quoted";

    const auto ok = parsePgConnInfo(
        QStringLiteral("host='/tmp/pg sock' port = 54329 dbname='my db' user=ym sslmode=disable "
                       "application_name='dovarn \\'host\\''"),
        &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(ok->host, QStringLiteral("/tmp/pg sock"));
    EXPECT_EQ(ok->dbname, QStringLiteral("my db"));
    EXPECT_EQ(ok->user, QStringLiteral("ym"));
    const QString options = ok->connectOptions();
    for (const char *item : {"host='/tmp/pg sock'", "port='54329'", "dbname='my db'", "user='ym'",
                             "sslmode='disable'", "application_name='dovarn \\'host\\''"})
        EXPECT_TRUE(options.contains(QString::fromUtf8(item)))
            << item << " in " << options.toStdString();
}

// Multi-host lists, hostaddr and URIs: what libpq accepts reaches it unchanged.
TEST(PgConnInfo, AcceptsEveryFormLibpqReads)
{
    struct Case
    {
        const char *text;
        const char *host;
        const char *dbname;
        std::vector<const char *> options;
    };
    const Case cases[] = {
        {"host=db1,db2 port=5433,5432 dbname=dovarn target_session_attrs=read-write",
         "db1,db2",
         "dovarn",
         {"port='5433,5432'", "target_session_attrs='read-write'"}},
        {"hostaddr=127.0.0.1 port=5432 dbname=dovarn", "127.0.0.1", "dovarn", {"hostaddr="}},
        {"postgresql://wangxy@db1:5433,db2:5432/dovarn?target_session_attrs=read-write&"
         "sslmode=verify-full",
         "db1,db2",
         "dovarn",
         {"user='wangxy'", "port='5433,5432'", "sslmode='verify-full'"}},
        {"postgres:///dovarn?host=/run/postgresql", "/run/postgresql", "dovarn", {}},
        {"", "", "", {}},
    };
    for (const Case &c : cases) {
        QString error;
        const auto info = parsePgConnInfo(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(info) << c.text << ": " << error.toStdString();
        EXPECT_EQ(info->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(info->dbname, QString::fromUtf8(c.dbname)) << c.text;
        for (const char *option : c.options)
            EXPECT_TRUE(info->connectOptions().contains(QString::fromUtf8(option)))
                << c.text << " → " << info->connectOptions().toStdString();
    }
}

TEST(PgConnInfo, RefusesPasswordsAndUnreadableTextWithoutRepeatingIt)
{
    struct Case
    {
        const char *text;
        const char *says;
    };
    for (const Case c :
         {Case{"host=x password=secret", "密码"}, Case{"postgresql://ym:secret@db/dovarn", "密码"},
          Case{"postgresql://ym:secret@[db/dovarn", "密码"},
          Case{"postgresql://ym@[db/dovarn", "URI"},
          Case{"host=x nosuchkeyword=1", "nosuchkeyword"}, Case{"host", "="},
          Case{"dbname='open", "格式"}, Case{"options=a;b", ";"}}) {
        QString error;
        EXPECT_FALSE(parsePgConnInfo(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << error.toStdString();
    }
}

// A connection string with a password in it is refused, and no message repeats the
// password, whatever form it has.
TEST(PgConnInfo, NoMessageRepeatsAPassword)
{
    for (const char *text :
         {"postgresql://clerk:s3cret@db.example.com:5432/dovarn",
          "postgres://clerk:s3cret@db1,db2/dovarn?sslmode=require",
          "postgresql://clerk:s3c/ret@db/dovarn", "postgresql://db/dovarn?password=s3cret",
          "postgresql://db/dovarn?user=clerk&password=s3cret&sslmode=require",
          "host=db password=s3cret", "host=db password = 's3cret word'", "password=s3cret host",
          "host=db sslpassword=s3cret password"}) {
        SCOPED_TRACE(text);
        QString error;
        EXPECT_FALSE(parsePgConnInfo(QString::fromUtf8(text), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("s3c"))) << error.toStdString();
        EXPECT_FALSE(withoutSecrets(QString::fromUtf8(text)).contains(QStringLiteral("s3c")))
            << withoutSecrets(QString::fromUtf8(text)).toStdString();
    }
    // What is no secret stays readable.
    EXPECT_EQ(withoutSecrets(QStringLiteral("postgresql://clerk:s3cret@db/dovarn")),
              QStringLiteral("postgresql://clerk:***@db/dovarn"));
    EXPECT_EQ(withoutSecrets(QStringLiteral("host=db user=clerk")),
              QStringLiteral("host=db user=clerk"));
}

} // namespace
} // namespace ym::server
