#include "host/server/pgconninfo.h"

#include <QRegularExpression>
#include <QStringList>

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

std::optional<PgConnInfo> parsePgConnInfo(const QString &text, QString *error)
{
    const auto pairs = splitConnInfo(text, error);
    if (!pairs)
        return std::nullopt;
    PgConnInfo info;
    QStringList options;
    // libpq's keywords are words; anything else (a URI cut at a "=" of its query) would
    // reach libpq, whose message repeats it.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const auto &[key, value] : *pairs) {
        if (!word.match(key).hasMatch()) {
            *error = QStringLiteral("连接参数“%1”不是 libpq 的关键字").arg(withoutSecrets(key));
            return std::nullopt;
        }
        if (key == u"password") {
            *error = QStringLiteral("连接参数中不能包含密码：请用 PGPASSWORD 环境变量或密码文件 "
                                    "~/.pgpass 提供密码");
            return std::nullopt;
        }
        if (key == u"host") {
            info.host = value;
        } else if (key == u"port") {
            bool ok = false;
            info.port = value.toInt(&ok);
            if (!ok || info.port <= 0 || info.port > 65535) {
                *error = QStringLiteral("连接参数 port 的值“%1”不是有效的端口号").arg(value);
                return std::nullopt;
            }
        } else if (key == u"dbname") {
            info.dbname = value;
        } else if (key == u"user") {
            info.user = value;
        } else {
            // The driver hands these to libpq as they stand, with ";" between options.
            if (value.contains(u';')) {
                *error = QStringLiteral("连接参数 %1 的值不能包含“;”").arg(key);
                return std::nullopt;
            }
            QString escaped = value;
            escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            options << key + QStringLiteral("='") + escaped + u'\'';
        }
    }
    info.connectOptions = options.join(u';');
    return info;
}

} // namespace ym::server
