// PostgreSQL connection keywords.

#include "host/server/pgconninfo.h"

#include <gtest/gtest.h>

namespace ym::server {
namespace {

TEST(PgConnInfo, KeywordsGoToTheDriversSettings)
{
    QString error;
    // The unquoted host ends at the blank after pg, which leaves sock as a keyword with no equals
    // sign.
    const auto info = parsePgConnInfo(
        QStringLiteral("host=/tmp/pg sock port = 54329 dbname='my db' user=ym sslmode=disable "
                       "application_name='dovarn \\'host\\''"),
        &error);
    ASSERT_FALSE(info) << "a value with a blank must be quoted";

    // With the host quoted the same text is read; blanks around an equals sign are allowed.
    const auto ok = parsePgConnInfo(
        QStringLiteral("host='/tmp/pg sock' port = 54329 dbname='my db' user=ym sslmode=disable "
                       "application_name='dovarn \\'host\\''"),
        &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(ok->host, QStringLiteral("/tmp/pg sock"));
    EXPECT_EQ(ok->port, 54329);
    EXPECT_EQ(ok->dbname, QStringLiteral("my db"));
    EXPECT_EQ(ok->user, QStringLiteral("ym"));
    // Keywords without a setting of their own are passed on as connect options. Qt separates those
    // with semicolons, and each value is quoted again with its inner quotes escaped.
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
    // Port 70000 exceeds the highest port, 65535. A semicolon in a value would clash with the
    // separator of Qt's options.
    for (const Case c : {Case{"host=x password=secret", "密码"}, Case{"host=x port=abc", "port"},
                         Case{"host=x port=70000", "port"}, Case{"host", "="},
                         Case{"dbname='open", "引号"}, Case{"options=a;b", ";"}}) {
        QString error;
        EXPECT_FALSE(parsePgConnInfo(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        // The message may name the password keyword but must not repeat its value.
        EXPECT_FALSE(error.contains(QStringLiteral("secret")));
    }
}

} // namespace
} // namespace ym::server
