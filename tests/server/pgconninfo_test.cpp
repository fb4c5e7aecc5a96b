// PostgreSQL connection keywords.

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
    EXPECT_EQ(ok->port, 54329);
    EXPECT_EQ(ok->dbname, QStringLiteral("my db"));
    EXPECT_EQ(ok->user, QStringLiteral("ym"));
    EXPECT_EQ(ok->connectOptions,
              QStringLiteral("sslmode='disable';application_name='dovarn \\'host\\''"));
}

TEST(PgConnInfo, RefusesPasswordsAndUnreadableText)
{
    struct Case
    {
        const char *text;
        const char *says;
    };
    for (const Case c : {Case{"host=x password=secret", "密码"}, Case{"host=x port=abc", "port"},
                         Case{"host=x port=70000", "port"}, Case{"host", "="},
                         Case{"dbname='open", "引号"}, Case{"options=a;b", ";"}}) {
        QString error;
        EXPECT_FALSE(parsePgConnInfo(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret")));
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
