#include "host/server/history.h"

#include "host/server/announcementfields.h"
#include "host/server/methoderror.h"
#include "host/server/rows.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <QSqlQuery>
#include <QVariant>

#include <string_view>

namespace ym::server {

namespace {

// The fields the history follows, in the list's order: all but the record's number
// and "modified by" (the history's own user column says who).
constexpr const std::array<OutField, 23> &kFields = kAnnouncementFields;

// The position is also stored: writeHistory puts index + 1 into L_XH, so D_WYRQ at index 6 is
// written as 7. Moving an entry would change what the rows already stored mean.
constexpr std::array<HistoryField, 23> kCaptions{{{"VC_ISIN", "市场代码"},
                                                  {"VC_ZQDM", "证券代码"},
                                                  {"VC_ZQJC", "证券名称"},
                                                  {"L_SCLB", "市场类别"},
                                                  {"D_YWRQ", "日期"},
                                                  {"D_FBRQ", "信息发布日期"},
                                                  {"D_WYRQ", "违约日期"},
                                                  {"D_CXWY", "撤销违约日期"},
                                                  {"VC_WYJD", "违约进度"},
                                                  {"EN_YFBXJE", "应付本息额"},
                                                  {"EN_YFLXJE", "其中：应付利息额"},
                                                  {"EN_YFBJJE", "其中：应付本金额"},
                                                  {"EN_SJJE", "涉及金额"},
                                                  {"EN_LXJE", "其中：利息金额"},
                                                  {"EN_BJJE", "其中：本金金额"},
                                                  {"EN_EWBCJE", "额外补偿金额"},
                                                  {"VC_FZRWYYY", "发债人违约原因"},
                                                  {"VC_DBJGBH", "违约担保机构编号"},
                                                  {"VC_DBJGBLYYY", "担保机构不履约原因"},
                                                  {"L_SFWY", "是否违约"},
                                                  {"L_SFZTGZ", "是否暂停估值"},
                                                  {"VC_BZ", "备注"},
                                                  {"L_CLBZ", "处理标志"}}};

// Positions of the key within kFields.
constexpr std::size_t kIsin = 0, kSclb = 3, kWyrq = 6, kClbz = 22;

} // namespace

const std::array<HistoryField, 23> &historyFields()
{
    return kCaptions;
}

// False on PostgreSQL whatever the session's flag says, since the trigger there already writes the
// rows and a second set would double them.
bool libraryWritesHistory(const Session &session)
{
    return session.writeHistory && session.connection.dialect() == Dialect::SQLite;
}

RecordValues recordValuesAt(QSqlQuery &query, int first, std::int32_t id)
{
    RecordValues values;
    values.id = id;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const QVariant value = query.value(first + static_cast<int>(i));
        if (value.isNull())
            continue;
        switch (kFields[i].kind) {
        case Kind::Amount:
            // SQLite hands out a whole amount as an integer, any other as a double
            // exact to its 15 digits: written with its four places either way.
            // PostgreSQL hands out its exact numeric text.
            if (value.typeId() == QMetaType::Double)
                values.fields[i] = QString::number(value.toDouble(), 'f', 4);
            else if (const std::optional<Decimal> exact =
                         Decimal::parse(value.toString().toStdString()))
                values.fields[i] = QString::fromStdString(exact->rescaled(4)->toString());
            else
                values.fields[i] = value.toString() + QStringLiteral(".0000");
            break;
        case Kind::Date:
            values.fields[i] = value.toString().left(10);
            break;
        default:
            values.fields[i] = value.toString();
            break;
        }
    }
    return values;
}

std::optional<RecordValues> readRecordValues(Session &session, std::int32_t id)
{
    QSqlQuery &query = session.connection.prepareKept("SELECT " YM_HISTORY_COLUMNS
                                                      " FROM dovarn_announcement WHERE ID = ?");
    query.addBindValue(id);
    exec(query);
    std::optional<RecordValues> values;
    if (query.next())
        values = recordValuesAt(query, 0, id);
    // The kept statement is used again by later calls, and after one next() its SELECT would
    // otherwise stay active on the connection. The values were copied out above.
    query.finish();
    return values;
}

namespace {

// A field's value as the history keeps it, from the stored row `a`: amounts with four
// places (as recordValuesAt writes them), dates as "yyyy-MM-dd", Null as Null.
std::string historyValueSql(const OutField &field)
{
    const std::string column = "a." + std::string(field.name);
    switch (field.kind) {
    case Kind::Amount:
        return "printf('%.4f', " + column + ")";
    case Kind::Date:
        return "substr(" + column + ", 1, 10)";
    case Kind::Int:
        return "CAST(" + column + " AS TEXT)";
    default:
        return column;
    }
}

// INSERT ... SELECT of one row per field of the record, its number and name from a
// list of the fields. CROSS JOIN keeps the records as the outer loop, so the rows go
// in in the order of their numbers without a sort.
std::string addHistorySql()
{
    std::string fields, values;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        fields += (i ? " UNION ALL SELECT " + n + ", '" : "SELECT " + n + " AS n, '") +
                  std::string(kFields[i].name) + (i ? "'" : "' AS name");
        values += " WHEN " + n + " THEN " + historyValueSql(kFields[i]);
    }
    // Each record's change takes the next 23 numbers: its first row's ID and the
    // change's number are base + 1 + 23 * (its place in the range).
    const std::string count = std::to_string(kFields.size());
    const std::string change = "(? + 1 + (a.ID - ?) * " + count + ")";
    return "INSERT INTO dovarn_history (ID, L_BGH, ANN_ID, VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ, "
           "L_CZLX, VC_XGR, D_XGSJ, L_XH, VC_ZD, VC_XGQ, VC_XGH) "
           "SELECT " +
           change + " + f.n - 1, " + change +
           ", a.ID, a.VC_ISIN, a.L_SCLB, substr(a.D_WYRQ, 1, 10), a.L_CLBZ, "
           "1, ?, ?, f.n, f.name, NULL, CASE f.n" +
           values + " END FROM dovarn_announcement a CROSS JOIN (" + fields +
           ") AS f WHERE a.ID BETWEEN ? AND ?";
}

} // namespace

void writeAddHistory(Session &session, std::int32_t first, std::int32_t last)
{
    QSqlQuery &latest =
        session.connection.prepareKept("SELECT (SELECT MAX(ID) FROM dovarn_history), "
                                       "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
    exec(latest);
    if (!latest.next())
        fail(Status::DatabaseError, "数据库错误：无法读取修改记录的编号");
    const qlonglong base = latest.value(0).toLongLong();
    const QString time = latest.value(1).toString();
    latest.finish();

    static const std::string sql = addHistorySql();
    QSqlQuery &rows = session.connection.prepareKept(sql.c_str());
    for (int i = 0; i < 2; ++i) { // the first row's ID, then the change's number
        rows.addBindValue(base);
        rows.addBindValue(first);
    }
    rows.addBindValue(session.user);
    rows.addBindValue(time);
    rows.addBindValue(first);
    rows.addBindValue(last);
    exec(rows);
    rows.finish();
}

void writeHistory(Session &session, Operation operation, const RecordValues *before,
                  const RecordValues *after)
{
    // An add or edit is filed under the new key, a delete under the old one. At least one of the
    // two pointers must be set, and an edit needs both.
    const RecordValues &key = after != nullptr ? *after : *before;
    // An add or delete counts all 23 fields as changed, even those that are NULL on both sides,
    // and never reaches the comparison, where one pointer would be null.
    auto changed = [&](std::size_t i) {
        return operation != Operation::Edit || before->fields[i] != after->fields[i];
    };
    bool any = false;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        any = any || changed(i);
    if (!any)
        return;

    // The change's number is its first row's: the rows go in under the write lock
    // the transaction holds, so nothing else takes these numbers meanwhile.
    // One time for the whole change, from the database's clock. (MAX(ID) alone in
    // its subquery: SQLite reads it off the end of the table only there.)
    QSqlQuery &last =
        session.connection.prepareKept("SELECT (SELECT MAX(ID) FROM dovarn_history), "
                                       "strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");
    exec(last);
    if (!last.next())
        fail(Status::DatabaseError, "数据库错误：无法读取修改记录的编号");
    // On an empty table MAX(ID) is NULL, which converts to 0, so the first change is number 1. If
    // the highest ID is 40, an edit of three fields writes the IDs 41, 42 and 43, all with L_BGH
    // 41.
    const qlonglong change = last.value(0).toLongLong() + 1;
    const QString time = last.value(1).toString();
    last.finish();

    QSqlQuery &row = session.connection.prepareKept(
        "INSERT INTO dovarn_history (ID, L_BGH, ANN_ID, VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ, L_CZLX, "
        "VC_XGR, D_XGSJ, L_XH, VC_ZD, VC_XGQ, VC_XGH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)");
    const QVariant none(QMetaType(QMetaType::QString));
    qlonglong id = change;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (!changed(i))
            continue;
        // Values are bound by position, so these calls must keep the order of the INSERT's column
        // list. Running the statement starts the positions over for the next field.
        row.addBindValue(id++);
        row.addBindValue(change);
        row.addBindValue(key.id);
        // The ISIN and the default date are dereferenced here, and the market and L_CLBZ below, so
        // the record passed in must hold a value in all four key fields.
        row.addBindValue(*key.fields[kIsin]);
        row.addBindValue(key.fields[kSclb]->toInt());
        row.addBindValue(*key.fields[kWyrq]);
        row.addBindValue(key.fields[kClbz]->toInt());
        row.addBindValue(static_cast<int>(operation));
        row.addBindValue(session.user);
        row.addBindValue(time);
        row.addBindValue(static_cast<int>(i + 1));
        row.addBindValue(QString::fromLatin1(kFields[i].name.data(), kFields[i].name.size()));
        row.addBindValue(before != nullptr && before->fields[i] ? QVariant(*before->fields[i])
                                                                : none);
        row.addBindValue(after != nullptr && after->fields[i] ? QVariant(*after->fields[i]) : none);
        exec(row);
    }
}

} // namespace ym::server
