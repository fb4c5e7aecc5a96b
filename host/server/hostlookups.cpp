// The host's own look-ups: dictionaries, the database date, the current user's
// rights and the users who may log in.

#include "host/server/methods.h"
#include "host/server/rows.h"

#include "platform/ado/rowsetxml.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace ym::server {

namespace {

const Field kName{"Name", "字典名称"};
const Field kModuleName{"Module", "模块名称"};

} // namespace

// A name that matches no entries is not treated as an error here: the query just finds no rows.
// The selected columns must stay in the order of the field list below, key first.
Answer hostDictionary(Session &session, const ParamDocument &params)
{
    const std::string name = readText(params, kName, 20, false);
    QSqlQuery query = session.connection.prepare(
        "SELECT entry_key, caption FROM dictionary_entries WHERE dict_name = ? "
        "ORDER BY seq, entry_key");
    query.addBindValue(QString::fromStdString(name));
    exec(query);
    static constexpr std::array<OutField, 2> fields{
        {{"KEY", Kind::Text, 32}, {"CAPTION", Kind::Text, 100}}};
    return Answer{0, answerRows(query, fields), {}};
}

Answer hostDatabaseDate(Session &session, const ParamDocument &)
{
    static constexpr std::array<OutField, 1> fields{{{"NOW", Kind::DateTime}}};
    if (session.connection.dialect() == Dialect::PostgreSQL) {
        QSqlQuery query = session.connection.prepare("SELECT LOCALTIMESTAMP(3)");
        exec(query);
        return Answer{0, answerRows(query, fields), {}};
    }
    // The embedded database runs on this machine: its clock is the local one.
    ado::RecordSetBuilder builder(fieldDefs(fields));
    // Date and time of day both come from this one reading, so midnight cannot fall between them
    // and put the answer a day off.
    const QDateTime now = QDateTime::currentDateTime();
    const DateTime day =
        makeDate(now.date().year(), now.date().month(), now.date().day()).value_or(DateTime{});
    builder.appendRow();
    // A DateTime counts days, so the time is added as a fraction of the 86,400,000 milliseconds in
    // a day: 18:00 is 64,800,000 ms, or 0.75.
    builder.setDate(0, DateTime{day.days + now.time().msecsSinceStartOfDay() / 86400000.0});
    return Answer{0, ado::writeRowsetXml(*builder.finish()), {}};
}

Answer hostUserRights(Session &session, const ParamDocument &params)
{
    const std::string module = readText(params, kModuleName, 50, false);
    // On a read-only database nobody may change anything, whatever the user's
    // rights; READONLY says why, for the window to show.
    static constexpr std::array<OutField, 2> fields{
        {{"RIGHTS", Kind::Int}, {"READONLY", Kind::Int}}};
    ado::RecordSetBuilder builder(fieldDefs(fields));
    builder.appendRow();
    const bool readOnly = session.connection.isReadOnly();
    builder.setInt(0, readOnly ? 0 : userRights(session, QString::fromStdString(module)));
    builder.setInt(1, readOnly ? 1 : 0);
    return Answer{0, ado::writeRowsetXml(*builder.finish()), {}};
}

// The fixed order by user_id keeps the list the same from call to call.
Answer hostUsers(Session &session, const ParamDocument &)
{
    QSqlQuery query =
        session.connection.prepare("SELECT user_id, user_name FROM users ORDER BY user_id");
    exec(query);
    static constexpr std::array<OutField, 2> fields{
        {{"USER_ID", Kind::Text, 32}, {"USER_NAME", Kind::Text, 50}}};
    return Answer{0, answerRows(query, fields), {}};
}

} // namespace ym::server
