// Importing the bond master (the securities table) from the layout its export
// writes: a security per row, identified by its code within its market.

#include "host/server/connection.h"
#include "host/server/importing.h"
#include "host/server/importsheet.h"
#include "host/server/methoderror.h"
#include "host/server/methods.h"
#include "host/server/params.h"

#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <optional>
#include <unordered_map>

namespace ym::server {

namespace {

using importing::ColumnSpec;
using importing::Value;

// Checks a sheet of securities row by row against the stored ones and, when asked to write, adds
// or updates them in one transaction. importSecurities opens the transaction and runs a
// SecurityImport, which checks the right, loads the markets and the stored securities, locates the
// columns and takes the rows through checkRow, which calls write. The look-up maps also take in
// accepted rows, so a later row is checked against earlier ones. The order of these enumerators is
// shared by kColumns, kLengths, the SELECT in readStored and the value arrays: a change to one
// needs the others changed too.
enum Column : std::size_t {
    Zqnm,
    Zqdm,
    Isin,
    Zqmc,
    Zqjc,
    Sclb,
    Scbm,
    Zqlb,
    Jsbz,
    Fxr,
    ColumnCount
};

// The internal number may be left to the database; the market's code text and the
// issuer are optional as in the table.
constexpr std::array<ColumnSpec, ColumnCount> kColumns{{{"证券内码", false},
                                                        {"证券代码", true},
                                                        {"市场代码", true},
                                                        {"证券全称", true},
                                                        {"证券简称", true},
                                                        {"市场类别", true},
                                                        {"市场编码", false},
                                                        {"证券类别", true},
                                                        {"金额单位", true},
                                                        {"发行人", false}}};

// The limits of the table's columns, in characters (0: a number).
constexpr std::array<int, ColumnCount> kLengths{0, 20, 32, 200, 100, 0, 10, 0, 10, 200};

const importing::CodeList kClasses{{"1", "股票"}, {"2", "债券"}, {"3", "基金"}};

// Counts the code points of UTF-8 text.
std::size_t characters(const std::string &text)
{
    // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once, at
    // its first byte: “债券” is 6 bytes and gives 2.
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The values are text indexed by Column, as checkRow builds them for a sheet row, so the two can
// be compared as whole arrays.
struct StoredSecurity
{
    std::int32_t zqnm;
    std::array<std::string, ColumnCount> values;
};

// Returns only when the user may write the master; otherwise fail ends the work and the caller's
// transaction answers NoRight.
void requireMasterRight(Session &session)
{
    const std::string action = "维护债券主数据";
    if (session.user.isEmpty())
        fail(Status::NoRight, "当前会话没有登录用户，没有" + action + "的权限");
    if (session.connection.dialect() == Dialect::PostgreSQL) {
        // The database decides: only the administrators' group may write the table.
        QSqlQuery query = session.connection.prepare(
            "SELECT pg_catalog.has_table_privilege(session_user, 'public.securities', "
            "'INSERT, UPDATE')");
        exec(query);
        if (!query.next() || !query.value(0).toBool())
            fail(Status::NoRight, "角色“" + session.user.toStdString() + "”没有" + action +
                                      "的权限：只有 dovarn_admin 的成员可以导入债券主数据");
        return;
    }
    // The comparison is for equality with both rights together: a user who may add and edit but
    // not delete is refused.
    if (userRights(session, QString::fromLatin1(kModule)) != (Right::AddEdit | Right::Delete))
        fail(Status::NoRight, "用户“" + session.user.toStdString() + "”没有" + action +
                                  "的权限：只有拥有全部权限的用户可以导入债券主数据");
}

// Holds the state of one import inside one transaction. Use an object for a single run: its maps
// keep what the rows have claimed, so a second run would find them all repeated.
class SecurityImport final
{
public:
    SecurityImport(Session &session, tabular::TableReader &table, const ImportOptions &options,
                   ImportReport &report)
        : m_session(session)
        , m_sheet(table, kColumns)
        , m_options(options)
        , m_report(report)
    {}

    // The right comes first, before anything is read, and both loads come before the rows, which
    // are checked against them. True lets transact commit. A trial run, an error or a single
    // refused row gives false, and then nothing written so far is kept.
    bool run()
    {
        requireMasterRight(m_session);
        readMarkets();
        readStored();
        if (!m_sheet.locate(m_report))
            return false;
        const bool completed =
            m_sheet.forEachRow(m_report, m_options, [this](const tabular::Row &row, auto &issues) {
                checkRow(row, issues);
            });
        return completed && m_report.error.empty() && m_report.refused == 0 && m_options.write;
    }

private:
    void readMarkets();
    void readStored();
    void checkRow(const tabular::Row &row, std::vector<ImportIssue> &issues);
    void write(const std::array<std::string, ColumnCount> &values, bool update);

    Session &m_session;
    importing::Sheet m_sheet;
    const ImportOptions &m_options;
    ImportReport &m_report;
    importing::CodeList m_markets;
    // What is stored, and what the file has claimed so far: by code within market,
    // by market code and by internal number.
    std::unordered_map<std::string, StoredSecurity> m_byCode;
    std::unordered_map<std::string, std::string> m_isinOwner;  // isin → code key
    std::unordered_map<std::int32_t, std::string> m_zqnmOwner; // zqnm → code key
    std::unordered_map<std::string, std::int64_t> m_fileRows;  // code key → its row
    // Where the search for a free number begins: one above the highest stored number, or 1 for an
    // empty table.
    std::int32_t m_nextZqnm = 1;
};

void SecurityImport::readMarkets()
{
    QSqlQuery query = m_session.connection.prepare(
        "SELECT entry_key, caption FROM dictionary WHERE dict_name = ? ORDER BY seq, entry_key");
    query.addBindValue(QStringLiteral("交易市场"));
    exec(query);
    while (query.next())
        m_markets.emplace_back(query.value(0).toString().toStdString(),
                               query.value(1).toString().toStdString());
}

// The separator keeps the two parts apart: without it code “12” in market “3” and code “1” in
// market “23” would both give “123”.
std::string codeKey(const std::string &zqdm, const std::string &sclb)
{
    return zqdm + '\x1f' + sclb;
}

// Loads the whole table once, so that checking a row needs no query of its own.
void SecurityImport::readStored()
{
    QSqlQuery query = m_session.connection.prepare(
        "SELECT l_zqnm, vc_zqdm, vc_isin, vc_zqmc, vc_zqjc, l_sclb, vc_scbm, zqlb, vc_jsbz, "
        "vc_fxr FROM securities");
    exec(query);
    while (query.next()) {
        StoredSecurity stored;
        stored.zqnm = query.value(0).toInt();
        // Column c of the SELECT goes to values[c], the number included. A Null becomes an empty
        // string, just as an empty cell does.
        for (std::size_t c = 0; c < ColumnCount; ++c)
            stored.values[c] = query.value(static_cast<int>(c)).toString().toStdString();
        const std::string key = codeKey(stored.values[Zqdm], stored.values[Sclb]);
        m_isinOwner[stored.values[Isin]] = key;
        m_zqnmOwner[stored.zqnm] = key;
        m_nextZqnm = std::max(m_nextZqnm, stored.zqnm + 1);
        // Comes last because the move empties the values that the lines above still read.
        m_byCode.emplace(key, std::move(stored));
    }
}

// Works in two stages. The cell checks gather every issue of the row, so the user sees them
// together; the checks against other securities then stop at the first issue. Only a row that
// passes both claims its ISIN and number, is counted and may be written.
void SecurityImport::checkRow(const tabular::Row &row, std::vector<ImportIssue> &issues)
{
    std::array<std::string, ColumnCount> values;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const tabular::Cell &cell = m_sheet.cell(row, c);
        const Value value = c == Sclb   ? importing::readCode(cell, m_markets)
                            : c == Zqlb ? importing::readText(cell)
                                        : importing::readText(cell);
        if (!value.ok()) {
            importing::addIssue(issues, row, kColumns[c].caption, value.reason);
            // The value stays empty, which spares the row a second complaint about a missing or
            // overlong value.
            continue;
        }
        values[c] = value.text;
        if (kColumns[c].required && values[c].empty())
            importing::addIssue(issues, row, kColumns[c].caption, "不能为空");
        else if (kLengths[c] > 0 && characters(values[c]) > static_cast<std::size_t>(kLengths[c]))
            importing::addIssue(issues, row, kColumns[c].caption,
                                "超过 " + std::to_string(kLengths[c]) + " 个字符（实为 " +
                                    std::to_string(characters(values[c])) + " 个）");
    }
    if (!values[Zqlb].empty()) {
        // A caption is turned into its code, so “债券” becomes “2”. The list only translates:
        // another number that is not negative, such as 7, passes the check below as well.
        for (const auto &[code, caption] : kClasses)
            if (values[Zqlb] == caption)
                values[Zqlb] = code;
        const std::optional<std::int32_t> zqlb = parseInteger(values[Zqlb]);
        if (!zqlb || *zqlb < 0)
            importing::addIssue(issues, row, kColumns[Zqlb].caption,
                                "“" + values[Zqlb] + "”不是证券类别（1 股票、2 债券、3 基金）");
    }
    // Stays unset when the cell is empty; the number is then taken from the stored security or
    // given out below.
    std::optional<std::int32_t> zqnm;
    if (!values[Zqnm].empty()) {
        zqnm = parseInteger(values[Zqnm]);
        if (!zqnm || *zqnm <= 0)
            importing::addIssue(issues, row, kColumns[Zqnm].caption,
                                "“" + values[Zqnm] + "”不是正整数");
    }
    // Beyond this point the required values are filled and the class and any given number parse as
    // integers, which the std::stoi calls further down rely on.
    if (!issues.empty())
        return;

    const std::string key = codeKey(values[Zqdm], values[Sclb]);
    // The key is claimed before the remaining checks, so a repeated security is refused with the
    // first row's number even if that row is itself refused below. A row with bad cells never gets
    // here and claims nothing.
    if (const auto [at, inserted] = m_fileRows.emplace(key, row.number); !inserted) {
        importing::addIssue(issues, row, kColumns[Zqdm].caption,
                            "与第 " + std::to_string(at->second) +
                                " 行是同一证券（同一市场类别中的证券代码相同）");
        return;
    }
    const auto stored = m_byCode.find(key);
    // Without the update option a stored security is refused even when the row would change
    // nothing.
    if (stored != m_byCode.end() && !m_options.updateExisting) {
        importing::addIssue(issues, row, kColumns[Zqdm].caption,
                            "数据库中已有市场类别 " + values[Sclb] + " 的证券“" + values[Zqdm] +
                                "”；如要以文件为准更新，请选择“更新已有记录”");
        return;
    }
    // The same key may keep its ISIN, as in an ordinary update. Owners include earlier rows of the
    // sheet, so two new securities cannot share an ISIN either.
    if (const auto owner = m_isinOwner.find(values[Isin]);
        owner != m_isinOwner.end() && owner->second != key) {
        importing::addIssue(issues, row, kColumns[Isin].caption,
                            "“" + values[Isin] + "”已是另一证券的市场代码");
        return;
    }
    if (stored != m_byCode.end()) {
        // The import never renumbers a security: a given number must match the stored one.
        if (zqnm && *zqnm != stored->second.zqnm) {
            importing::addIssue(issues, row, kColumns[Zqnm].caption,
                                "该证券在数据库中的证券内码是 " +
                                    std::to_string(stored->second.zqnm));
            return;
        }
        // Fills in a number the sheet left empty, so that the comparison below sees equal arrays
        // and the UPDATE finds its row.
        values[Zqnm] = std::to_string(stored->second.zqnm);
    } else if (zqnm) {
        if (m_zqnmOwner.count(*zqnm) != 0) {
            importing::addIssue(issues, row, kColumns[Zqnm].caption,
                                "证券内码 " + values[Zqnm] + " 已属于另一证券");
            return;
        }
    } else {
        // Skips numbers that earlier rows brought along. With 57 the highest stored number the
        // search starts at 58; if a row before this one named 58, this one gets 59. A later row
        // that names 59 for another new security is then refused.
        while (m_zqnmOwner.count(m_nextZqnm) != 0)
            ++m_nextZqnm;
        values[Zqnm] = std::to_string(m_nextZqnm);
    }
    const std::int32_t number = std::stoi(values[Zqnm]);
    // Both claims are made only after every check has passed, and also in a trial run, so that a
    // trial finds the same conflicts as a writing import.
    m_isinOwner[values[Isin]] = key;
    m_zqnmOwner[number] = key;

    if (stored != m_byCode.end()) {
        if (stored->second.values == values) {
            ++m_report.unchanged;
            return;
        }
        ++m_report.changed;
    } else {
        ++m_report.added;
    }
    // After a refusal the remaining rows are still checked and counted, but no longer written,
    // since run() will not let the transaction commit.
    if (m_options.write && m_report.refused == 0)
        write(values, stored != m_byCode.end());
}

// The internal number is the last parameter of both statements, in the WHERE of one and at the end
// of the column list of the other, so a single sequence of bindings serves both. Keep that order
// when a column is added.
void SecurityImport::write(const std::array<std::string, ColumnCount> &values, bool update)
{
    QSqlQuery &query = m_session.connection.prepareKept(
        update ? "UPDATE securities SET vc_zqdm = ?, vc_isin = ?, vc_zqmc = ?, vc_zqjc = ?, "
                 "l_sclb = ?, vc_scbm = ?, zqlb = ?, vc_jsbz = ?, vc_fxr = ? WHERE l_zqnm = ?"
               : "INSERT INTO securities (vc_zqdm, vc_isin, vc_zqmc, vc_zqjc, l_sclb, vc_scbm, "
                 "zqlb, vc_jsbz, vc_fxr, l_zqnm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto text = [](const std::string &t) { return QString::fromStdString(t); };
    query.addBindValue(text(values[Zqdm]));
    query.addBindValue(text(values[Isin]));
    query.addBindValue(text(values[Zqmc]));
    query.addBindValue(text(values[Zqjc]));
    query.addBindValue(std::stoi(values[Sclb]));
    // The market's code text is Null when there is none, as the table keeps it.
    query.addBindValue(values[Scbm].empty() ? QVariant(QMetaType(QMetaType::QString))
                                            : QVariant(text(values[Scbm])));
    query.addBindValue(std::stoi(values[Zqlb]));
    query.addBindValue(text(values[Jsbz]));
    query.addBindValue(values[Fxr].empty() ? QVariant(QMetaType(QMetaType::QString))
                                           : QVariant(text(values[Fxr])));
    query.addBindValue(std::stoi(values[Zqnm]));
    exec(query);
    // The statement is kept for the following rows, so its result is released here before it is
    // bound again.
    query.finish();
}

} // namespace

const std::vector<std::string> &securityCaptions()
{
    // Built from kColumns on the first call and then kept for the life of the program, so the
    // returned reference stays valid and the captions follow the column order.
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> out;
        for (const ColumnSpec &c : kColumns)
            out.emplace_back(c.caption);
        return out;
    }();
    return captions;
}

// Status 0 means the user may import; otherwise the answer carries NoRight and its text. The work
// returns false because there is nothing to commit.
Answer mayImportSecurities(Server &server)
{
    return server.transact(false, [](Session &session) {
        requireMasterRight(session);
        return false;
    });
}

ImportReport importSecurities(Server &server, tabular::TableReader &table,
                              const ImportOptions &options)
{
    ImportReport report;
    // A trial run opens only a reading transaction, so it also works on a read-only database. The
    // report is filled through the reference as the rows go by, while an exception reaches this
    // function only as the answer; finishReport therefore gets both.
    const Answer answer = server.transact(options.write, [&](Session &session) {
        SecurityImport import(session, table, options, report);
        return import.run();
    });
    importing::finishReport(report, answer, options);
    return report;
}

} // namespace ym::server
