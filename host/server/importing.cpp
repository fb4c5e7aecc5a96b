// Importing announcements: each row becomes the save document the dialog would send
// and passes the add's (or, for a stored key, the edit's) own checks and writes.

#include "host/server/importing.h"

#include "host/server/announcementsave.h"
#include "host/server/connection.h"
#include "host/server/history.h"
#include "host/server/importsheet.h"
#include "host/server/methoderror.h"
#include "host/server/params.h"

#include <pugixml.hpp>

#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ym::server {

using importing::ColumnSpec;
using importing::Sheet;
using importing::Value;

std::string ImportReport::counts() const
{
    return "新增 " + std::to_string(added) + " 条，更新 " + std::to_string(changed) + " 条，未变 " +
           std::to_string(unchanged) + " 条，拒绝 " + std::to_string(refused) + " 条";
}

namespace {

// The list's columns, in its order.
enum Column : std::size_t {
    Isin,
    Zqdm,
    Zqjc,
    Sclb,
    Ywrq,
    Fbrq,
    Wyrq,
    Cxwy,
    Wyjd,
    Yfbxje,
    Yflxje,
    Yfbjje,
    Sjje,
    Lxje,
    Bjje,
    Ewbcje,
    Fzrwyyy,
    Dbjgbh,
    Dbjgblyyy,
    Sfwy,
    Sfztgz,
    Bz,
    Clbz,
    Llr,
    ColumnCount
};

// Required: what identifies the record and what the dialog has no set-up value for.
// The others take the dialog's set-up values when their column is missing: no
// withdrawal, zero amounts, empty texts, 是否违约 "是", 是否暂停估值 "否", made by
// hand. 证券代码 is checked against the bond master; 证券名称 and 修改人 come from the
// master and the importing user.
constexpr std::array<ColumnSpec, ColumnCount> kColumns{{
    {"市场代码", true},
    {"证券代码", false},
    {"证券名称", false},
    {"市场类别", true},
    {"日期", true},
    {"信息发布日期", true},
    {"违约日期", true},
    {"撤销违约日期", false},
    {"违约进度", true},
    {"应付本息额", false},
    {"其中：应付利息额", false},
    {"其中：应付本金额", false},
    {"涉及金额", false},
    {"其中：利息金额", false},
    {"其中：本金金额", false},
    {"额外补偿金额", false},
    {"发债人违约原因", false},
    {"违约担保机构编号", false},
    {"担保机构不履约原因", false},
    {"是否违约", false},
    {"是否暂停估值", false},
    {"备注", false},
    {"处理标志", false},
    {"修改人", false},
}};

// The save document's attribute of each column (none for the three that are not
// sent).
constexpr std::array<const char *, ColumnCount> kAttributes{
    "VC_ISIN",      "",        "",         "l_SCLB",    "D_YWRQ",     "D_FBRQ",
    "D_WYRQ",       "D_CXWY",  "VC_WYJD",  "EN_YFBXJE", "EN_YFLXJE",  "EN_YFBJJE",
    "EN_SJJE",      "EN_LXJE", "EN_BJJE",  "EN_EWBCJE", "VC_FZRWYYY", "VC_DBJGBH",
    "VC_DBJGBLYYY", "L_SFWY",  "L_SFZTGZ", "VC_BZ",     "L_CLBZ",     ""};

// The attributes the save checks name in their errors, with their columns' captions.
const std::vector<std::pair<const char *, const char *>> kErrorCaptions = [] {
    std::vector<std::pair<const char *, const char *>> pairs;
    for (std::size_t c = 0; c < ColumnCount; ++c)
        if (*kAttributes[c])
            pairs.emplace_back(kAttributes[c], kColumns[c].caption);
    pairs.emplace_back("zqnm", kColumns[Isin].caption);
    return pairs;
}();

constexpr const char *kImportAction = "导入债券违约公告";

const importing::CodeList kProgress{
    {"201", "正常到期利息违约"}, {"202", "正常到期本金违约"}, {"203", "正常到期本金和利息违约"},
    {"204", "提前到期利息违约"}, {"205", "提前到期本金违约"}, {"206", "提前到期本金和利息违约"},
    {"207", "分期还本利息违约"}, {"208", "分期还本本金违约"}, {"209", "分期还本本金和利息违约"},
    {"801", "其他违约"},         {"901", "撤销后未违约"}};
const importing::CodeList kIsDefault{{"0", "是"}, {"1", "否"}};
const importing::CodeList kSuspended{{"0", "否"}, {"1", "是"}};
const importing::CodeList kProcessing{{"1", "手工"}, {"2", "自动"}};

importing::CodeList marketCodes(Session &session)
{
    QSqlQuery query = session.connection.prepare(
        "SELECT entry_key, caption FROM dictionary WHERE dict_name = ? ORDER BY seq, entry_key");
    query.addBindValue(QStringLiteral("交易市场"));
    exec(query);
    importing::CodeList codes;
    while (query.next())
        codes.emplace_back(query.value(0).toString().toStdString(),
                           query.value(1).toString().toStdString());
    return codes;
}

// The bonds (market code and category) of the records stored when the import
// begins, at most one entry per bond of the master: a row of any other bond cannot
// meet a stored record (one the import itself added is found in the file's keys
// first), so only the rows of these bonds look their key up.
std::unordered_set<std::string> storedBonds(Session &session)
{
    QSqlQuery query =
        session.connection.prepare("SELECT DISTINCT VC_ISIN, L_SCLB FROM dovarn_announcement");
    exec(query);
    std::unordered_set<std::string> bonds;
    while (query.next())
        bonds.insert(query.value(0).toString().toStdString() + '\x1f' +
                     std::to_string(query.value(1).toInt()));
    return bonds;
}

struct Bond
{
    std::int32_t zqnm;
    std::string zqdm;
};

// Whether the stored record already holds what the row would save.
bool sameAsStored(const RecordValues &stored, const SaveDocument &doc, const Security &security)
{
    std::array<std::optional<QString>, 23> row;
    auto text = [](const std::string &t) { return QString::fromStdString(t); };
    auto date = [](DateTime d) { return QString::fromStdString(formatDate(d)); };
    row[0] = text(doc.isin);
    row[1] = security.zqdm;
    row[2] = security.zqjc;
    row[3] = QString::number(doc.sclb);
    row[4] = date(doc.ywrq);
    row[5] = date(doc.fbrq);
    row[6] = date(doc.wyrq);
    if (doc.cxwy)
        row[7] = date(*doc.cxwy);
    row[8] = text(doc.wyjd);
    for (std::size_t i = 0; i < doc.amounts.size(); ++i)
        row[9 + i] = text(doc.amounts[i].toString());
    row[16] = text(doc.fzrwyyy);
    row[17] = text(doc.dbjgbh);
    row[18] = text(doc.dbjgblyyy);
    row[19] = QString::number(doc.sfwy);
    row[20] = QString::number(doc.sfztgz);
    row[21] = text(doc.bz);
    row[22] = QString::number(doc.clbz);
    return row == stored.fields;
}

class AnnouncementImport final
{
public:
    AnnouncementImport(Session &session, tabular::TableReader &table, const ImportOptions &options,
                       ImportReport &report)
        : m_session(session)
        , m_sheet(table, kColumns)
        , m_options(options)
        , m_report(report)
        , m_markets(marketCodes(session))
        , m_storedBonds(storedBonds(session))
        , m_numbers(session)
    {}

    // False when nothing may be committed.
    bool run()
    {
        requireRight(m_session, Right::AddEdit, kImportAction);
        if (!m_sheet.locate(m_report))
            return false;
        const bool completed =
            m_sheet.forEachRow(m_report, m_options, [this](const tabular::Row &row, auto &issues) {
                checkRow(row, issues);
            });
        const bool commit =
            completed && m_report.error.empty() && m_report.refused == 0 && m_options.write;
        if (commit) {
            m_numbers.finish();
            writeAddedHistory();
        }
        return commit;
    }

private:
    // The adds' history goes in for runs of consecutive numbers at once.
    void added(std::int32_t id)
    {
        if (m_lastAdded != 0 && id != m_lastAdded + 1)
            writeAddedHistory();
        if (m_firstAdded == 0)
            m_firstAdded = id;
        m_lastAdded = id;
    }
    void writeAddedHistory()
    {
        if (m_firstAdded != 0 && libraryWritesHistory(m_session))
            writeAddHistory(m_session, m_firstAdded, m_lastAdded);
        m_firstAdded = m_lastAdded = 0;
    }

    void checkRow(const tabular::Row &row, std::vector<ImportIssue> &issues);
    std::optional<Bond> bond(const std::string &isin, const std::string &sclb);
    Security checkedBond(const SaveDocument &doc);

    Session &m_session;
    Sheet m_sheet;
    const ImportOptions &m_options;
    ImportReport &m_report;
    importing::CodeList m_markets;
    std::unordered_map<std::string, std::optional<Bond>> m_bonds;
    std::unordered_set<std::string> m_storedBonds;                           // isin \x1f sclb
    std::map<std::pair<std::int32_t, std::string>, Security> m_checkedBonds; // by zqnm, isin
    std::unordered_map<std::string, std::int64_t> m_keys; // key → its first row
    RecordNumbers m_numbers;                              // of the adds
    std::int32_t m_firstAdded = 0, m_lastAdded = 0;       // added, history not written yet
};

std::optional<Bond> AnnouncementImport::bond(const std::string &isin, const std::string &sclb)
{
    const std::string key = isin + '\x1f' + sclb;
    if (const auto found = m_bonds.find(key); found != m_bonds.end())
        return found->second;
    QSqlQuery &query = m_session.connection.prepareKept(
        "SELECT l_zqnm, vc_zqdm FROM securities WHERE vc_isin = ? AND l_sclb = ? AND zqlb = 2 "
        "ORDER BY l_zqnm");
    query.addBindValue(QString::fromStdString(isin));
    query.addBindValue(QString::fromStdString(sclb).toInt());
    exec(query);
    std::optional<Bond> found;
    if (query.next())
        found = Bond{query.value(0).toInt(), query.value(1).toString().toStdString()};
    query.finish();
    m_bonds.emplace(key, found);
    return found;
}

// The save's check of its bond, made once per bond and market code: the import writes
// no securities, so its answer holds for every row that names the same pair.
Security AnnouncementImport::checkedBond(const SaveDocument &doc)
{
    const std::pair<std::int32_t, std::string> key{doc.zqnm, doc.isin};
    if (const auto found = m_checkedBonds.find(key); found != m_checkedBonds.end())
        return found->second;
    Security security = bondForSave(m_session, doc); // a refusal throws and is not kept
    m_checkedBonds.emplace(key, security);
    return security;
}

void AnnouncementImport::checkRow(const tabular::Row &row, std::vector<ImportIssue> &issues)
{
    // 1. Every cell in its saved form.
    std::array<std::string, ColumnCount> values;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const tabular::Cell &cell = m_sheet.cell(row, c);
        Value value;
        switch (c) {
        case Sclb:
            value = importing::readCode(cell, m_markets);
            break;
        case Ywrq:
        case Fbrq:
        case Wyrq:
        case Cxwy:
            value = importing::readDate(cell);
            break;
        case Wyjd:
            value = importing::readCode(cell, kProgress);
            break;
        case Yfbxje:
        case Yflxje:
        case Yfbjje:
        case Sjje:
        case Lxje:
        case Bjje:
        case Ewbcje:
            value = importing::readAmount(cell);
            break;
        case Sfwy:
            value = importing::readCode(cell, kIsDefault);
            break;
        case Sfztgz:
            value = importing::readCode(cell, kSuspended);
            break;
        case Clbz:
            value = importing::readCode(cell, kProcessing);
            break;
        case Zqjc:
        case Llr:
            continue; // taken from the master and the user
        default:
            value = importing::readText(cell);
            break;
        }
        if (!value.ok())
            importing::addIssue(issues, row, kColumns[c].caption, value.reason);
        values[c] = std::move(value.text);
    }
    if (!issues.empty())
        return;
    // The set-up values of the dialog for what the row leaves empty.
    if (values[Sfwy].empty())
        values[Sfwy] = "0";
    if (values[Sfztgz].empty())
        values[Sfztgz] = "0";
    if (values[Clbz].empty())
        values[Clbz] = "1";
    for (const std::size_t required : {Isin, Sclb, Ywrq, Fbrq, Wyrq, Wyjd})
        if (values[required].empty())
            importing::addIssue(issues, row, kColumns[required].caption, "不能为空");
    if (!issues.empty())
        return;

    // 2. The bond, from the master.
    const std::optional<Bond> found = bond(values[Isin], values[Sclb]);
    if (!found) {
        importing::addIssue(issues, row, kColumns[Isin].caption,
                            "“" + values[Isin] + "”不是市场类别 " + values[Sclb] +
                                " 中已登记的债券：请先导入债券主数据");
        return;
    }
    if (!values[Zqdm].empty() && values[Zqdm] != found->zqdm) {
        importing::addIssue(issues, row, kColumns[Zqdm].caption,
                            "“" + values[Zqdm] + "”与债券主数据中该债券的证券代码“" + found->zqdm +
                                "”不一致");
        return;
    }

    // 3. The key: once in the file, and stored already or not.
    const std::string key =
        values[Isin] + '\x1f' + values[Sclb] + '\x1f' + values[Wyrq] + '\x1f' + values[Clbz];
    if (const auto at = m_keys.find(key); at != m_keys.end()) {
        importing::addIssue(issues, row, kColumns[Wyrq].caption,
                            "与第 " + std::to_string(at->second) +
                                " 行是同一条记录（市场代码、市场类别、违约日期和处理标志都相同）");
        return;
    }
    const int clbz = std::stoi(values[Clbz]);
    const int sclb = std::stoi(values[Sclb]);
    const std::optional<StoredRecord> stored =
        m_storedBonds.contains(values[Isin] + '\x1f' + std::to_string(sclb))
            ? findRecord(m_session, QString::fromStdString(values[Isin]), sclb,
                         *parseIsoDate(values[Wyrq]), clbz)
            : std::nullopt;
    if (stored && !m_options.updateExisting) {
        importing::addIssue(issues, row, kColumns[Wyrq].caption,
                            "数据库中已有这条记录（市场代码、市场类别、违约日期和处理标志都相同）；"
                            "如要以文件为准更新已有记录，请选择“更新已有记录”");
        return;
    }

    // 4. The save document the dialog would send, through the methods' own checks.
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("param");
    for (std::size_t c = 0; c < ColumnCount; ++c)
        if (*kAttributes[c] && c != Clbz)
            root.append_attribute(kAttributes[c]).set_value(values[c].c_str());
    root.append_attribute("scdm").set_value(stored ? values[Isin].c_str() : "");
    root.append_attribute("sclb").set_value(stored ? values[Sclb].c_str() : "");
    root.append_attribute("wyrq").set_value(stored ? values[Wyrq].c_str() : "1899-12-30");
    root.append_attribute("cfjy").set_value(stored ? "0" : "1");
    root.append_attribute("zqnm").set_value(std::to_string(found->zqnm).c_str());
    root.append_attribute("L_CLBZ").set_value(stored ? values[Clbz].c_str() : "");
    if (stored)
        root.append_attribute("L_BBH").set_value(std::to_string(stored->version).c_str());
    std::ostringstream xml;
    document.save(xml, "", pugi::format_raw | pugi::format_no_declaration);

    try {
        const ParamDocument params(xml.str());
        SaveDocument doc = readSaveDocument(m_session, params, stored.has_value());
        doc.clbz = clbz;
        const Security security = checkedBond(doc);
        // The key counts as taken by the first row that passes every check.
        m_keys.emplace(key, row.number);
        if (stored) {
            const std::optional<RecordValues> before = readRecordValues(m_session, stored->id);
            // The row as the history would keep it after an edit, to tell an edit
            // from a row that is already stored as it stands.
            if (before && sameAsStored(*before, doc, security)) {
                ++m_report.unchanged;
                return;
            }
            ++m_report.changed;
        } else {
            ++m_report.added;
        }
        // Writing stops at the first refused row; the checks go on to the end.
        if (m_options.write && m_report.refused == 0) {
            if (stored)
                updateAnnouncement(m_session, doc, security, *stored);
            else
                added(insertAnnouncement(m_session, doc, security, clbz, false, &m_numbers));
        }
    } catch (const MethodError &e) {
        if (e.status() == Status::DatabaseError)
            throw;
        importing::addIssue(issues, row, importing::captionInError(e.what(), kErrorCaptions),
                            e.what());
    }
}

} // namespace

namespace importing {

void finishReport(ImportReport &report, const Answer &answer, const ImportOptions &options)
{
    if (answer.status < 0) {
        report.status = answer.status;
        if (report.error.empty())
            report.error = answer.error;
    } else if (!report.error.empty() || report.refused > 0) {
        report.status = Status::BadParameter;
    } else {
        report.written = options.write && !report.cancelled;
    }
}

} // namespace importing

Answer mayImportAnnouncements(Server &server)
{
    return server.transact(false, [](Session &session) {
        requireRight(session, Right::AddEdit, kImportAction);
        return false;
    });
}

ImportReport importAnnouncements(Server &server, tabular::TableReader &table,
                                 const ImportOptions &options)
{
    ImportReport report;
    const Answer answer = server.transact(options.write, [&](Session &session) {
        AnnouncementImport import(session, table, options, report);
        return import.run();
    });
    importing::finishReport(report, answer, options);
    return report;
}

} // namespace ym::server
