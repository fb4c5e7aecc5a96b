#include "host/server/pgconninfo.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

#include <libpq-fe.h>

#include <memory>

namespace ym::server {

std::optional<std::vector<std::pair<QString, QString>>> splitConnInfo(const QString &text,
                                                                      QString *error)
{
    std::vector<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i == n)
            break;
        QString key;
        while (i < n && !text[i].isSpace() && text[i] != u'=')
            key += text[i++];
        skipBlanks();
        if (i == n || text[i] != u'=') {
            *error = QStringLiteral("连接参数“%1”后缺少“=”").arg(withoutSecrets(key));
            return std::nullopt;
        }
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == u'\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed) {
                *error = QStringLiteral("连接参数“%1”的值缺少结束引号").arg(key);
                return std::nullopt;
            }
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
        }
        pairs.emplace_back(key, value);
    }
    return pairs;
}

QString withoutSecrets(const QString &connInfo)
{
    // scheme://user:password@host, and password=... in a URI's query or as a keyword.
    static const QRegularExpression userPassword(QStringLiteral(R"((://[^/?#@\s:]*):[^\s]*@)"));
    static const QRegularExpression keyword(
        QStringLiteral(R"(((?:^|[\s?&])(?:ssl)?password\s*=\s*)(?:'(?:[^'\\]|\\.)*'?|[^\s&]*))"));
    QString text = connInfo;
    text.replace(userPassword, QStringLiteral("\\1:***@"));
    text.replace(keyword, QStringLiteral("\\1***"));
    return text;
}

namespace {

const QString kNoPasswordText =
    QStringLiteral("连接参数中不能包含密码：请用 PGPASSWORD 环境变量或密码文件 ~/.pgpass 提供密码");

bool isUri(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(u"postgresql://") || trimmed.startsWith(u"postgres://");
}

} // namespace

bool PgConnInfo::has(QStringView keyword) const
{
    for (const auto &[key, value] : keywords)
        if (key == keyword)
            return true;
    return false;
}

QString PgConnInfo::connectOptions() const
{
    QStringList options;
    for (const auto &[key, value] : keywords) {
        QString escaped = value;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        options << key + QStringLiteral("='") + escaped + u'\'';
    }
    return options.join(u';');
}

void PgConnInfo::applyTo(QSqlDatabase &db) const
{
    // Everything goes through the options: the driver's own host and port settings
    // take one host and a number, not libpq's lists.
    db.setHostName(QString());
    db.setPort(-1);
    db.setDatabaseName(QString());
    db.setUserName(QString());
    db.setConnectOptions(connectOptions());
}

std::optional<PgConnInfo> parsePgConnInfo(const QString &text, QString *error)
{
    // Whatever reads like a password is refused before libpq sees it, also in a URI
    // that libpq would read another way ("user:pass/word@host"), since its messages
    // repeat what they could not use.
    if (withoutSecrets(text) != text) {
        *error = kNoPasswordText;
        return std::nullopt;
    }
    const QByteArray bytes = text.toUtf8();
    char *parseError = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(bytes.constData(), &parseError);
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(parsed,
                                                                               &PQconninfoFree);
    const std::unique_ptr<char, decltype(&PQfreemem)> reason(parseError, &PQfreemem);
    if (!options) {
        // libpq quotes the URI in some of its messages, password and all.
        if (isUri(text))
            *error = QStringLiteral("连接 URI 的格式不正确：应为 postgresql://用户@主机:端口/"
                                    "数据库?参数=值（多个主机以逗号分隔）");
        else
            *error = QStringLiteral("连接参数的格式不正确：%1")
                         .arg(QString::fromUtf8(reason ? reason.get() : "").trimmed());
        return std::nullopt;
    }
    PgConnInfo info;
    for (const PQconninfoOption *option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr)
            continue;
        const QString key = QString::fromUtf8(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (key == u"password" || key == u"sslpassword") {
            *error = kNoPasswordText;
            return std::nullopt;
        }
        // The driver hands its options to libpq with ";" turned into blanks.
        if (value.contains(u';')) {
            *error = QStringLiteral("连接参数 %1 的值不能包含“;”").arg(key);
            return std::nullopt;
        }
        if (key == u"host")
            info.host = value;
        else if (key == u"hostaddr" && info.host.isEmpty())
            info.host = value;
        else if (key == u"dbname")
            info.dbname = value;
        else if (key == u"user")
            info.user = value;
        info.keywords.emplace_back(key, value);
    }
    return info;
}

} // namespace ym::server
