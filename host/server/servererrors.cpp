/*
 * Turns a failure reported by PostgreSQL, libpq or SQLite into a ServerError: a kind for the
 * program, a Chinese message for the clerk and the server's own text as detail. describeSqlError
 * takes Qt's error apart and hands its code and text to the describer for the dialect, which picks
 * the meaning by SQLSTATE, phrase or result code. On each of these paths the server text passes
 * through detailOf before it is stored. The tables are constant and nothing is kept between calls;
 * failWith ends the path by logging the detail and throwing.
 */
#include "host/server/servererrors.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"
#include "host/server/pgconninfo.h"
#include "host/server/server.h"

#include <QSqlError>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cctype>

namespace ym::server {

namespace {

struct Meaning
{
    ServerErrorKind kind;
    const char *message;
};

// What each kind tells the clerk; SQLSTATEs with a text of their own come first.
constexpr Meaning kConnectionLost{
    ServerErrorKind::ConnectionLost,
    "与数据库服务器的连接已断开或无法建立，本次操作未完成。请检查网络和服务器是否在运行，"
    "稍后重试；如仍不行，请联系管理员"};
// This kind makes ServerError::connectionLost() true, so a code mapped here also tells callers
// that the session needs a new connection.
constexpr Meaning kServerRestart{
    ServerErrorKind::ServerRestart,
    "数据库服务器正在关闭、启动或恢复，本次操作未完成。请稍等片刻后重试"};
constexpr Meaning kAuthentication{
    ServerErrorKind::Authentication,
    "数据库服务器拒绝了登录：用户名或密码不对，或此用户不能登录这个数据库。请检查 ~/.pgpass "
    "或 PGPASSWORD 中的密码，或请管理员确认账户"};
constexpr Meaning kPermission{
    ServerErrorKind::Permission,
    "数据库拒绝了此操作：当前用户没有相应的权限，数据未改变。如需此权限，请联系管理员"};
constexpr Meaning kTimeout{
    ServerErrorKind::Timeout,
    "数据库操作超时或被取消，本次操作未完成，数据未改变。请缩小查询范围或稍后重试"};
constexpr Meaning kConflict{ServerErrorKind::Conflict,
                            "此操作与其他用户同时进行的操作冲突，未完成，数据未改变。请刷新后重试"};
constexpr Meaning kDiskFull{
    ServerErrorKind::DiskFull,
    "数据库服务器的磁盘已满，无法保存，数据未改变。请联系管理员清理磁盘空间"};
constexpr Meaning kReadOnly{
    ServerErrorKind::ReadOnly,
    "数据库服务器当前只读（例如备用服务器，或数据库设为只读），只能查看，不能修改数据。"
    "请连接主服务器，或稍后重试"};
constexpr Meaning kBusy{ServerErrorKind::Busy,
                        "数据正被其他用户或程序锁定，本次操作未完成，数据未改变。请稍后重试"};
constexpr Meaning kResources{
    ServerErrorKind::Resources,
    "数据库服务器资源不足（内存或连接数已满），本次操作未完成。请稍后重试；如反复出现，请联系"
    "管理员"};
constexpr Meaning kBadData{
    ServerErrorKind::BadData,
    "数据库不接受其中的某个值或违反了数据约束，数据未改变。请检查输入的内容"};
constexpr Meaning kSchema{
    ServerErrorKind::Schema,
    "数据库或它的结构不存在或不完整。请检查连接参数中的数据库名，或请管理员运行 dovarn-host "
    "admin init"};
constexpr Meaning kOther{ServerErrorKind::Other,
                         "数据库操作失败，数据未改变。请稍后重试；如反复出现，请联系管理员并"
                         "提供下面的详细信息"};

struct Code
{
    std::string_view code; // a whole SQLSTATE, or its two-character class
    const Meaning *meaning;
};

// describePostgresError scans this twice, whole codes first and classes second, so the order of
// code rows and class rows does not affect the result. A code needs its own row when its class
// would mislead: 57014 is a timeout, although class 57 means a restart.
constexpr std::array kPostgresCodes{
    Code{"57P01", &kServerRestart}, // admin_shutdown: pg_ctl stop, a terminated backend
    Code{"57P02", &kServerRestart}, // crash_shutdown
    Code{"57P03", &kServerRestart}, // cannot_connect_now: starting up, in recovery
    Code{"57014", &kTimeout},       // query_canceled: statement_timeout, a cancel
    Code{"25006", &kReadOnly},      // read_only_sql_transaction: a standby
    Code{"40001", &kConflict},      // serialization_failure
    Code{"40P01", &kConflict},      // deadlock_detected
    Code{"42501", &kPermission},    // insufficient_privilege
    Code{"42P01", &kSchema},        // undefined_table
    Code{"42883", &kSchema},        // undefined_function
    Code{"3D000", &kSchema},        // invalid_catalog_name: no such database
    Code{"53100", &kDiskFull},      // disk_full
    Code{"55P03", &kBusy},          // lock_not_available
    Code{"08", &kConnectionLost},   // connection exception
    Code{"28", &kAuthentication},   // invalid authorization specification
    Code{"40", &kConflict},         // transaction rollback
    Code{"53", &kResources},        // insufficient resources
    Code{"57", &kServerRestart},    // operator intervention
    Code{"22", &kBadData},          // data exception
    Code{"23", &kBadData},          // integrity constraint violation
    Code{"25", &kReadOnly},         // invalid transaction state (hot standby's own)
    Code{"3D", &kSchema},
};

// libpq's texts for failures without a SQLSTATE: the connection's own, before or
// after a session exists.
struct Phrase
{
    const char *text;
    const Meaning *meaning;
};
constexpr std::array kLibpqPhrases{
    Phrase{"password authentication failed", &kAuthentication},
    Phrase{"no password supplied", &kAuthentication},
    Phrase{"authentication failed", &kAuthentication},
    Phrase{"no pg_hba.conf entry", &kAuthentication},
    Phrase{"does not exist", &kAuthentication}, // the role (a database: below)
    Phrase{"the database system is starting up", &kServerRestart},
    Phrase{"the database system is shutting down", &kServerRestart},
    Phrase{"the database system is in recovery mode", &kServerRestart},
    Phrase{"terminating connection", &kServerRestart},
    Phrase{"too many connections", &kResources},
    Phrase{"remaining connection slots", &kResources},
    Phrase{"out of memory", &kResources},
};

bool containsCaseBlind(std::string_view text, std::string_view phrase)
{
    // std::search returns the end when nothing matches, so an empty text contains none of the
    // phrases. The casts are needed because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 Chinese become where char is signed.
    return std::search(text.begin(), text.end(), phrase.begin(), phrase.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

std::string detailOf(std::string_view serverText)
{
    const QString masked = withoutSecrets(
        QString::fromUtf8(serverText.data(), static_cast<qsizetype>(serverText.size())));
    // Text of nothing but white space becomes an empty detail, which text() and failWith then
    // leave out.
    return masked.trimmed().toStdString();
}

// Masks the text through detailOf. A ServerError built without make, as for some SQLite codes
// below, has to call detailOf itself.
ServerError make(const Meaning &meaning, std::string_view serverText)
{
    return ServerError{meaning.kind, meaning.message, detailOf(serverText)};
}

} // namespace

std::string ServerError::text() const
{
    return detail.empty() ? message : message + "\n详细信息：" + detail;
}

ServerError describePostgresError(std::string_view sqlState, std::string_view serverText)
{
    if (sqlState.size() == 5) {
        for (const Code &c : kPostgresCodes)
            if (c.code == sqlState)
                return make(*c.meaning, serverText);
        // Falls back to the class: 23505 has no row of its own, so its first two characters, 23,
        // select kBadData.
        for (const Code &c : kPostgresCodes)
            if (c.code.size() == 2 && sqlState.starts_with(c.code))
                return make(*c.meaning, serverText);
        // A code with neither a row nor a class, such as 42601, ends here and never reaches the
        // phrase search below.
        return make(kOther, serverText);
    }
    // The connection failed before or without a statement's answer.
    if (containsCaseBlind(serverText, "database \"") &&
        containsCaseBlind(serverText, "does not exist"))
        return make(kSchema, serverText);
    // The first match wins. A missing database was handled above, so "does not exist" now catches
    // texts such as: role "x" does not exist.
    for (const Phrase &p : kLibpqPhrases)
        if (containsCaseBlind(serverText, p.text))
            return make(*p.meaning, serverText);
    // Also the result for an empty text or a wording the table does not list; connectionLost() is
    // then true.
    return make(kConnectionLost, serverText);
}

ServerError describeSqliteError(int resultCode, std::string_view serverText)
{
    // Extended codes keep the primary code in their low byte: 2067, a unique violation, is 8 * 256
    // + 19 and is handled as 19.
    switch (resultCode & 0xFF) { // the primary code of an extended one
    case 5:                      // SQLITE_BUSY
    case 6:                      // SQLITE_LOCKED
        return make(kBusy, serverText);
    case 8: // SQLITE_READONLY
        return ServerError{ServerErrorKind::ReadOnly, kReadOnlyText, detailOf(serverText)};
    case 13: // SQLITE_FULL
        return ServerError{ServerErrorKind::DiskFull,
                           "数据库文件所在的磁盘已满，无法保存，数据未改变。请清理磁盘空间后重试",
                           detailOf(serverText)};
    case 7: // SQLITE_NOMEM
        return make(kResources, serverText);
    case 19: // SQLITE_CONSTRAINT
    case 20: // SQLITE_MISMATCH
        return make(kBadData, serverText);
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        // Shares the kind Other with unknown codes, so only the message tells a damaged or
        // unreadable file apart.
        return ServerError{ServerErrorKind::Other,
                           "无法读写数据库文件（磁盘错误或文件损坏），数据未改变。请检查磁盘，"
                           "必要时从备份恢复数据库文件",
                           detailOf(serverText)};
    default:
        return make(kOther, serverText);
    }
}

ServerError describeSqlError(const QSqlError &error, Dialect dialect)
{
    QString serverText = error.databaseText().trimmed();
    // Without database text, the general text, which includes the driver's, keeps the detail from
    // being empty.
    if (serverText.isEmpty())
        serverText = error.text().trimmed();
    const QByteArray text = serverText.toUtf8();
    // The view borrows the buffer of `text`, which must outlive the calls below; the returned
    // ServerError holds its own copy.
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    const QString code = error.nativeErrorCode();
    if (dialect == Dialect::SQLite) {
        bool isNumber = false;
        const int resultCode = code.toInt(&isNumber);
        // A code that is not a number is passed as 1, which has no case in describeSqliteError and
        // so yields Other.
        return describeSqliteError(isNumber ? resultCode : 1, view);
    }
    // Anything but five characters is passed as empty, so that the text decides instead of the
    // code.
    return describePostgresError(code.size() == 5 ? code.toStdString() : std::string(), view);
}

void failWith(const ServerError &error)
{
    // The detail is an argument and not the format, so percent signs in it are printed as they
    // are.
    if (!error.detail.empty())
        qWarning("database: %s", error.detail.c_str());
    fail(Status::DatabaseError, error.text());
}

} // namespace ym::server
