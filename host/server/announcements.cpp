// The bond default announcements: list, item, add, edit and delete.

#include "host/server/announcementfields.h"
#include "host/server/announcementsave.h"
#include "host/server/connection.h"
#include "host/server/history.h"
#include "host/server/keyparams.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/rows.h"
#include "host/server/servererrors.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <variant>

#include <sqlite3.h>

namespace ym::server {

namespace {

using namespace keyparams;

// --- parameters

const Field kYwlb{"ywlb", "业务类别"};
const Field kSclbFilter{"Sclb", "市场类别"};
const Field kBegin{"dtpBegin", "违约起始日期"};
const Field kEnd{"dtpEnd", "违约截止日期"};

const Field kYwrq{"D_YWRQ", "日期"};
const Field kFbrq{"D_FBRQ", "信息发布日期"};
const Field kWyjd{"VC_WYJD", "违约进度"};
const std::array<Field, 7> kAmounts{{{"EN_YFBXJE", "应付本息额"},
                                     {"EN_YFLXJE", "其中：应付利息额"},
                                     {"EN_YFBJJE", "其中：应付本金额"},
                                     {"EN_SJJE", "涉及金额"},
                                     {"EN_LXJE", "其中：利息金额"},
                                     {"EN_BJJE", "其中：本金金额"},
                                     {"EN_EWBCJE", "额外补偿金额"}}};
const Field kDbjgbh{"VC_DBJGBH", "违约担保机构编号"};
const Field kSfwy{"L_SFWY", "是否违约"};
const Field kFzrwyyy{"VC_FZRWYYY", "发债人违约原因"};
const Field kDbjgblyyy{"VC_DBJGBLYYY", "担保机构不履约原因"};
const Field kBz{"VC_BZ", "备注"};
const Field kSfztgz{"L_SFZTGZ", "是否暂停估值"};
const Field kCxwy{"D_CXWY", "撤销违约日期"};
const Field kCfjy{"cfjy", "重复校验标志"};
const Field kZqnm{"zqnm", "证券内码"};

constexpr std::array<std::string_view, 11> kProgressCodes{"201", "202", "203", "204", "205", "206",
                                                          "207", "208", "209", "801", "901"};
constexpr int kManual = 1;
constexpr int kAutomatic = 2;

// --- answers

// The list's fields in the list's column order (the item answers the same columns
// under the names its reader uses): every field of an announcement, then who
// changed it last and the row version, which travels as a hidden field: the record
// set keeps it for the edit, the grid shows no column for it.
constexpr std::array<OutField, 25> kListFields = [] {
    std::array<OutField, 25> fields{};
    std::copy(kAnnouncementFields.begin(), kAnnouncementFields.end(), fields.begin());
    fields[23] = {"VC_LLR", Kind::Text, 32};
    fields[24] = {"L_BBH", Kind::Int, 0, true};
    return fields;
}();

// The item's reader spells four of the names in its own case.
constexpr std::array<OutField, 25> kItemFields = [] {
    std::array<OutField, 25> fields = kListFields;
    fields[1].name = "vc_zqdm";
    fields[2].name = "vc_zqjc";
    fields[3].name = "l_SCLB";
    fields[19].name = "L_sfwy";
    return fields;
}();

#define YM_ANNOUNCEMENT_COLUMNS                                                                    \
    "VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, "      \
    "EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, "          \
    "VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR"
// What the list and the item answer: the columns and the row version.
#define YM_ANNOUNCEMENT_ANSWER YM_ANNOUNCEMENT_COLUMNS ", L_BBH"

// --- values for binding: dates as "yyyy-MM-dd" (PostgreSQL reads them as dates,
// SQLite keeps the text), amounts as exact decimal text.

QString bindDate(DateTime date)
{
    return QString::fromStdString(formatDate(date));
}

QString bindText(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string describeKey(const std::string &isin, std::int32_t sclb, DateTime wyrq, int clbz)
{
    return "市场代码 " + isin + "，市场类别 " + std::to_string(sclb) + "，违约日期 " +
           formatDate(wyrq) + "，处理标志 " + (clbz == kManual ? "手工" : "自动");
}

std::string readIsin(const ParamDocument &params, const Field &field)
{
    return readText(params, field, kIsinLength, false);
}

int readClbz(const ParamDocument &params)
{
    return readChoice(params, kClbz, {kManual, kAutomatic});
}

} // namespace

// --- the save document of add and edit

SaveDocument readSaveDocument(Session &session, const ParamDocument &params, bool edit)
{
    SaveDocument doc;
    doc.isin = readIsin(params, kIsin);
    doc.sclb = readInteger(params, kSclb);
    doc.ywrq = readDate(params, kYwrq);
    doc.fbrq = readDate(params, kFbrq);
    doc.wyrq = readDate(params, kWyrq);
    const std::string_view wyjd = params.require(kWyjd);
    if (std::find(kProgressCodes.begin(), kProgressCodes.end(), wyjd) == kProgressCodes.end())
        fail(Status::BadParameter, named(kWyjd) + "的值" + quoted(wyjd) + "不是有效的违约进度代码");
    doc.wyjd = std::string(wyjd);
    for (std::size_t i = 0; i < kAmounts.size(); ++i)
        doc.amounts[i] = readAmount(params, kAmounts[i]);
    doc.dbjgbh = readText(params, kDbjgbh, kTextLength);
    doc.sfwy = readChoice(params, kSfwy, {0, 1});
    doc.fzrwyyy = readText(params, kFzrwyyy, kTextLength);
    doc.dbjgblyyy = readText(params, kDbjgblyyy, kTextLength);
    doc.bz = readText(params, kBz, kTextLength);
    doc.sfztgz = readChoice(params, kSfztgz, {0, 1});
    doc.cxwy = readOptionalDate(params, kCxwy);
    // The former key travels in every save document; a new record has none, so an
    // add only checks that the attributes are there.
    if (edit) {
        doc.scdm = readIsin(params, kScdm);
        doc.oldSclb = readInteger(params, kOldSclb);
        doc.oldWyrq = readDate(params, kOldWyrq);
        doc.clbz = readClbz(params);
        if (params.has(kBbh.attribute))
            doc.version = readOptionalInteger(params, kBbh);
    } else {
        for (const Field &f : {kScdm, kOldSclb, kOldWyrq, kClbz})
            params.require(f);
        doc.clbz = kManual;
    }
    // cfjy only repeats what the server compares itself; it must still be a flag.
    readChoice(params, kCfjy, {0, 1});
    doc.zqnm = readInteger(params, kZqnm);

    requireMarket(session, doc.sclb, kSclb);
    return doc;
}

// The bond behind a save: it must exist, be a bond, and carry the market code the
// document names (the code that the dialog looked up for it).
Security bondForSave(Session &session, const SaveDocument &doc)
{
    QSqlQuery &query = session.connection.prepareKept(
        "SELECT vc_zqdm, vc_zqjc, vc_isin, zqlb FROM securities WHERE l_zqnm = ?");
    query.addBindValue(doc.zqnm);
    exec(query);
    const bool found = query.next();
    const QString zqdm = query.value(0).toString(), zqjc = query.value(1).toString();
    const QString isin = query.value(2).toString();
    const int zqlb = query.value(3).toInt();
    query.finish();
    if (!found)
        fail(Status::BadParameter,
             named(kZqnm) + "的值“" + std::to_string(doc.zqnm) + "”不是已登记的证券");
    if (zqlb != 2)
        fail(Status::BadParameter,
             named(kZqnm) + "的值“" + std::to_string(doc.zqnm) + "”对应的证券不是债券");
    if (isin != bindText(doc.isin))
        fail(Status::BadParameter, named(kIsin) + "的值" + quoted(doc.isin) +
                                       "与证券内码对应证券的市场代码“" + isin.toStdString() +
                                       "”不一致");
    return {zqdm, zqjc};
}

// The ID and row version of the record with the key, if any.
std::optional<StoredRecord> findRecord(Session &session, const QString &isin, std::int32_t sclb,
                                       DateTime wyrq, int clbz)
{
    QSqlQuery &query = session.connection.prepareKept(
        "SELECT ID, L_BBH FROM dovarn_announcement WHERE VC_ISIN = ? AND L_SCLB = ? "
        "AND D_WYRQ = ? AND L_CLBZ = ?");
    query.addBindValue(isin);
    query.addBindValue(sclb);
    query.addBindValue(bindDate(wyrq));
    query.addBindValue(clbz);
    exec(query);
    std::optional<StoredRecord> found;
    if (query.next())
        found = StoredRecord{query.value(0).toInt(), query.value(1).toInt()};
    query.finish();
    return found;
}

namespace {

[[noreturn]] void changedMeanwhile()
{
    fail(Status::NotFound, "该记录已被其他用户修改，请刷新后重试。");
}

[[noreturn]] void duplicate(const SaveDocument &doc)
{
    fail(Status::Duplicate, "已存在相同的债券违约公告记录（" +
                                describeKey(doc.isin, doc.sclb, doc.wyrq, doc.clbz) +
                                "），不能重复保存");
}

// The record's values from VC_ISIN to VC_BZ, in the columns' order, as they are
// bound: UTF-8 text, an integer, or none (Null).
using BoundValue = std::variant<std::monostate, std::int32_t, std::string>;
using RecordBinds = std::array<BoundValue, 22>;

RecordBinds recordBinds(const SaveDocument &doc, const Security &security)
{
    RecordBinds values;
    std::size_t i = 0;
    values[i++] = doc.isin;
    values[i++] = security.zqdm.toStdString();
    values[i++] = security.zqjc.toStdString();
    values[i++] = doc.sclb;
    values[i++] = formatDate(doc.ywrq);
    values[i++] = formatDate(doc.fbrq);
    values[i++] = formatDate(doc.wyrq);
    if (doc.cxwy)
        values[i] = formatDate(*doc.cxwy);
    ++i;
    values[i++] = doc.wyjd;
    for (const Decimal &amount : doc.amounts)
        values[i++] = amount.toString();
    values[i++] = doc.fzrwyyy;
    values[i++] = doc.dbjgbh;
    values[i++] = doc.dbjgblyyy;
    values[i++] = doc.sfwy;
    values[i++] = doc.sfztgz;
    values[i++] = doc.bz;
    return values;
}

void bindValues(QSqlQuery &query, const SaveDocument &doc, const Security &security)
{
    for (const BoundValue &value : recordBinds(doc, security)) {
        if (const auto *text = std::get_if<std::string>(&value))
            query.addBindValue(bindText(*text));
        else if (const auto *number = std::get_if<std::int32_t>(&value))
            query.addBindValue(*number);
        else
            query.addBindValue(QVariant(QMetaType(QMetaType::QString)));
    }
}

// A write that may still meet a record another session saved meanwhile: the unique
// key is the last word.
void execWrite(Session &session, QSqlQuery &query, const SaveDocument &doc)
{
    if (!query.exec()) {
        if (isUniqueViolation(query.lastError(), session.connection.dialect()))
            duplicate(doc);
        databaseFailure(query.lastError(), session.connection.dialect());
    }
}

} // namespace

Answer announcementList(Session &session, const ParamDocument &params)
{
    const std::int32_t ywlb = readInteger(params, kYwlb);
    if (ywlb != 1)
        fail(Status::BadParameter, named(kYwlb) + "的值“" + std::to_string(ywlb) +
                                       "”不是已知的业务类别（债券违约公告为 1）");
    const std::int32_t sclb = readInteger(params, kSclbFilter);
    if (sclb != 0)
        requireMarket(session, sclb, kSclbFilter);
    const DateTime begin = readDate(params, kBegin);
    const DateTime end = readDate(params, kEnd);

    const char *sql = sclb == 0 ? "SELECT " YM_ANNOUNCEMENT_ANSWER " FROM dovarn_announcement "
                                  "WHERE D_WYRQ BETWEEN ? AND ? "
                                  "ORDER BY D_WYRQ DESC, VC_ISIN, L_SCLB, L_CLBZ"
                                : "SELECT " YM_ANNOUNCEMENT_ANSWER " FROM dovarn_announcement "
                                  "WHERE L_SCLB = ? AND D_WYRQ BETWEEN ? AND ? "
                                  "ORDER BY D_WYRQ DESC, VC_ISIN, L_CLBZ";
    // PostgreSQL may choose to sort the range rather than read it in the index's
    // order; the sort then stays in memory (the default 4 MB spills to disk).
    if (session.connection.dialect() == Dialect::PostgreSQL)
        session.connection.run("SET LOCAL work_mem = '256MB'");
    std::vector<SqlParam> bound;
    if (sclb != 0)
        bound.emplace_back(std::int64_t{sclb});
    bound.emplace_back(formatDate(begin));
    bound.emplace_back(formatDate(end));
    return Answer{0, answerRowsNative(session.connection, sql, bound, kListFields), {}};
}

Answer announcementItem(Session &session, const ParamDocument &params)
{
    const std::string isin = readIsin(params, kIsin);
    const std::int32_t sclb = readInteger(params, kSclb);
    requireMarket(session, sclb, kSclb);
    const DateTime wyrq = readDate(params, kWyrq);

    // A hand-made and an automatic record may share the other key fields: with the
    // processing flag the answer is that one record. Without it (callers that send
    // the older document) both come, the manual one first.
    std::vector<SqlParam> bound{isin, std::int64_t{sclb}, formatDate(wyrq)};
    const bool byFlag = params.has(kClbz.attribute);
    if (byFlag)
        bound.emplace_back(std::int64_t{readClbz(params)});
    const char *sql = byFlag ? "SELECT " YM_ANNOUNCEMENT_ANSWER " FROM dovarn_announcement "
                               "WHERE VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ? AND L_CLBZ = ?"
                             : "SELECT " YM_ANNOUNCEMENT_ANSWER " FROM dovarn_announcement "
                               "WHERE VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ? "
                               "ORDER BY L_CLBZ";
    return Answer{0, answerRowsNative(session.connection, sql, bound, kItemFields), {}};
}

namespace {

// The add on SQLite, on the library's own handle: an import repeats it for every
// row, and binding its 26 values through QVariants cost as much as the insert.
void insertSqlite(Session &session, const SaveDocument &doc, const Security &security, int clbz,
                  std::int32_t id)
{
    sqlite3_stmt *insert = session.connection.prepareKeptNative(
        "INSERT INTO dovarn_announcement (" YM_ANNOUNCEMENT_COLUMNS ", ID) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const NativeUse use(insert);
    const RecordBinds values = recordBinds(doc, security);
    const std::string user = session.user.toStdString();
    int index = 0;
    int rc = SQLITE_OK;
    auto bindUtf8 = [&](const std::string &text) {
        return sqlite3_bind_text(insert, ++index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_STATIC);
    };
    for (const BoundValue &value : values) {
        if (rc != SQLITE_OK)
            break;
        if (const auto *text = std::get_if<std::string>(&value))
            rc = bindUtf8(*text);
        else if (const auto *number = std::get_if<std::int32_t>(&value))
            rc = sqlite3_bind_int(insert, ++index, *number);
        else
            rc = sqlite3_bind_null(insert, ++index);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(insert, ++index, clbz);
    if (rc == SQLITE_OK)
        rc = bindUtf8(user); // VC_LLR
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(insert, ++index, id);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert);
    if (rc == SQLITE_DONE)
        return;
    sqlite3 *db = sqlite3_db_handle(insert);
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        duplicate(doc);
    failWith(describeSqliteError(code, sqlite3_errmsg(db)));
}

} // namespace

std::int32_t RecordNumbers::next()
{
    if (!m_last) {
        QSqlQuery &counter = m_session.connection.prepareKept(
            "SELECT value FROM id_counter WHERE name = 'dovarn_announcement'");
        exec(counter);
        if (!counter.next())
            fail(Status::DatabaseError, "数据库错误：缺少债券违约公告的编号计数");
        m_last = counter.value(0).toInt();
        counter.finish();
    }
    return ++*m_last;
}

void RecordNumbers::finish()
{
    if (!m_last)
        return;
    QSqlQuery &store = m_session.connection.prepareKept(
        "UPDATE id_counter SET value = ? WHERE name = 'dovarn_announcement'");
    store.addBindValue(*m_last);
    exec(store);
    store.finish();
}

std::int32_t insertAnnouncement(Session &session, const SaveDocument &doc, const Security &security,
                                int clbz, bool withHistory, RecordNumbers *numbers)
{
    // PostgreSQL numbers the record itself, from a sequence no clerk may touch; the
    // embedded file counts in its id_counter row under the write lock.
    const bool postgres = session.connection.dialect() == Dialect::PostgreSQL;
    std::int32_t id = 0;
    if (!postgres && numbers != nullptr) {
        id = numbers->next();
    } else if (!postgres) {
        QSqlQuery &next = session.connection.prepareKept(
            "UPDATE id_counter SET value = value + 1 WHERE name = 'dovarn_announcement' "
            "RETURNING value");
        exec(next);
        if (!next.next())
            fail(Status::DatabaseError, "数据库错误：缺少债券违约公告的编号计数");
        id = next.value(0).toInt();
        next.finish();
    }

    if (postgres) {
        QSqlQuery &insert = session.connection.prepareKept(
            "INSERT INTO dovarn_announcement (" YM_ANNOUNCEMENT_COLUMNS ") VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "RETURNING ID");
        bindValues(insert, doc, security);
        insert.addBindValue(clbz);
        insert.addBindValue(session.user); // VC_LLR
        execWrite(session, insert, doc);
        if (!insert.next())
            fail(Status::DatabaseError, "数据库错误：新增的债券违约公告没有编号");
        id = insert.value(0).toInt();
        insert.finish();
    } else {
        insertSqlite(session, doc, security, clbz, id);
    }
    if (withHistory && libraryWritesHistory(session))
        writeAddHistory(session, id, id);
    return id;
}

Answer announcementAdd(Session &session, const ParamDocument &params)
{
    requireRight(session, Right::AddEdit, "新增债券违约公告");
    const SaveDocument doc = readSaveDocument(session, params, false);
    const Security security = bondForSave(session, doc);
    if (findRecord(session, bindText(doc.isin), doc.sclb, doc.wyrq, kManual))
        duplicate(doc);
    // A record made by hand.
    return Answer{insertAnnouncement(session, doc, security, kManual), {}, {}};
}

std::int32_t updateAnnouncement(Session &session, const SaveDocument &doc, const Security &security,
                                const StoredRecord &stored)
{
    const QString oldIsin = bindText(doc.scdm);
    std::optional<RecordValues> before;
    if (libraryWritesHistory(session))
        before = readRecordValues(session, stored.id);

    // The old key and the version just read stay in the condition: a row another
    // session moved or changed meanwhile is not this row any more. Every edit
    // counts the version up.
    QSqlQuery update = session.connection.prepare(
        "UPDATE dovarn_announcement SET VC_ISIN = ?, VC_ZQDM = ?, VC_ZQJC = ?, L_SCLB = ?, "
        "D_YWRQ = ?, D_FBRQ = ?, D_WYRQ = ?, D_CXWY = ?, VC_WYJD = ?, EN_YFBXJE = ?, "
        "EN_YFLXJE = ?, EN_YFBJJE = ?, EN_SJJE = ?, EN_LXJE = ?, EN_BJJE = ?, EN_EWBCJE = ?, "
        "VC_FZRWYYY = ?, VC_DBJGBH = ?, VC_DBJGBLYYY = ?, L_SFWY = ?, L_SFZTGZ = ?, VC_BZ = ?, "
        "VC_LLR = ?, L_BBH = L_BBH + 1 "
        "WHERE ID = ? AND VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ? AND L_CLBZ = ? "
        "AND L_BBH = ? RETURNING ID, " YM_HISTORY_COLUMNS);
    bindValues(update, doc, security);
    update.addBindValue(session.user); // VC_LLR
    update.addBindValue(stored.id);
    update.addBindValue(oldIsin);
    update.addBindValue(doc.oldSclb);
    update.addBindValue(bindDate(doc.oldWyrq));
    update.addBindValue(doc.clbz);
    update.addBindValue(stored.version);
    execWrite(session, update, doc);
    if (!update.next()) {
        if (doc.version)
            changedMeanwhile();
        fail(Status::NotFound, "要修改的债券违约公告记录已被他人修改或删除（" +
                                   describeKey(doc.scdm, doc.oldSclb, doc.oldWyrq, doc.clbz) +
                                   "）");
    }
    if (before) {
        const RecordValues after = recordValuesAt(update, 1, stored.id);
        writeHistory(session, Operation::Edit, &*before, &after);
    }
    return stored.id;
}

Answer announcementEdit(Session &session, const ParamDocument &params)
{
    requireRight(session, Right::AddEdit, "修改债券违约公告");
    const SaveDocument doc = readSaveDocument(session, params, true);
    requireMarket(session, doc.oldSclb, kOldSclb);
    const Security security = bondForSave(session, doc);

    const QString oldIsin = bindText(doc.scdm);
    const std::optional<StoredRecord> stored =
        findRecord(session, oldIsin, doc.oldSclb, doc.oldWyrq, doc.clbz);
    if (!stored)
        fail(Status::NotFound, "要修改的债券违约公告记录不存在（" +
                                   describeKey(doc.scdm, doc.oldSclb, doc.oldWyrq, doc.clbz) +
                                   "），可能已被他人修改或删除");
    // Optimistic concurrency: the edit is refused when the record changed since the
    // caller read it.
    if (doc.version && *doc.version != stored->version)
        changedMeanwhile();
    const bool moves = doc.isin != doc.scdm || doc.sclb != doc.oldSclb || doc.wyrq != doc.oldWyrq;
    if (moves && findRecord(session, bindText(doc.isin), doc.sclb, doc.wyrq, doc.clbz))
        duplicate(doc);

    return Answer{updateAnnouncement(session, doc, security, *stored), {}, {}};
}

Answer announcementDelete(Session &session, const ParamDocument &params)
{
    requireRight(session, Right::Delete, "删除债券违约公告");
    const std::string isin = readIsin(params, kIsin);
    const std::int32_t sclb = readInteger(params, kSclb);
    requireMarket(session, sclb, kSclb);
    const DateTime wyrq = readDate(params, kWyrq);
    const int clbz = readClbz(params);

    std::optional<RecordValues> before;
    if (libraryWritesHistory(session)) {
        if (const std::optional<StoredRecord> stored =
                findRecord(session, bindText(isin), sclb, wyrq, clbz))
            before = readRecordValues(session, stored->id);
    }

    QSqlQuery remove = session.connection.prepare(
        "DELETE FROM dovarn_announcement WHERE VC_ISIN = ? AND L_SCLB = ? AND D_WYRQ = ? "
        "AND L_CLBZ = ? RETURNING ID");
    remove.addBindValue(bindText(isin));
    remove.addBindValue(sclb);
    remove.addBindValue(bindDate(wyrq));
    remove.addBindValue(clbz);
    exec(remove);
    if (!remove.next())
        fail(Status::NotFound, "要删除的债券违约公告记录不存在（" +
                                   describeKey(isin, sclb, wyrq, clbz) + "），可能已被他人删除");
    if (before)
        writeHistory(session, Operation::Delete, &*before, nullptr);
    return Answer{remove.value(0).toInt(), {}, {}};
}

} // namespace ym::server
