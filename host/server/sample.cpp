/*
 * Fills a new schema with generated data: two dictionary writers and a user writer store fixed
 * rows, while writeSecurities and writeAnnouncements invent theirs from one shared Random.
 * writeSecurities returns the bonds it stored, and writeAnnouncements picks from that vector, so
 * it must run second and needs no read back from the database. All rows pass through BatchInsert,
 * which collects them and must be closed with finish. Because one generator feeds both writers in
 * turn, adding, dropping or moving a draw changes everything generated after it.
 */
#include "host/server/sample.h"

#include "host/server/connection.h"
#include "host/server/methoderror.h"

#include "platform/rtl/decimal.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace ym::server {

namespace {

// std::mt19937's sequence is fixed by the standard; the distributions are not, so
// the ranges are taken by hand and the sample is the same everywhere.
class Random
{
public:
    explicit Random(std::uint32_t seed)
        : m_engine(seed)
    {}
    // Gives 0 to n - 1; n must be positive, since 0 would divide by zero. Callers therefore clamp
    // their counts to at least 1.
    int below(int n) { return static_cast<int>(m_engine() % static_cast<std::uint32_t>(n)); }
    // Both ends are included: between(1, 8) is 1 + below(8), so 1 to 8.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items)
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }
    // Builds text, not a number, so leading zeros survive and the length is exactly count.
    QString digits(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + below(10));
        return out;
    }

private:
    std::mt19937 m_engine;
};

// Rows go to the database in multi-row INSERTs: one round trip per batch.
class BatchInsert
{
public:
    BatchInsert(Connection &connection, QString table, QStringList columns, int rowsPerBatch)
        : m_connection(connection)
        , m_table(std::move(table))
        , m_columns(std::move(columns))
        , m_rowsPerBatch(rowsPerBatch)
    {}
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    // Appends the row to one flat list of values. Nothing checks its length: it must hold one
    // value per column, in the order of the columns, or all later values in the batch bind to the
    // wrong place.
    void add(std::initializer_list<QVariant> row)
    {
        m_values.insert(m_values.end(), row.begin(), row.end());
        if (++m_rows == m_rowsPerBatch)
            flush();
    }
    // Must follow the last add: rows short of a full batch are written only here. With no rows
    // waiting it does nothing, so a second call is harmless.
    void finish()
    {
        if (m_rows > 0)
            flush();
    }

private:
    // For columns a and b and two rows this gives "INSERT INTO t (a,b) VALUES (?,?),(?,?)". Table
    // and column names go in as plain text and are not bound, so they must be names fixed in the
    // code.
    QString sql(int rows) const
    {
        const QString one =
            u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table, m_columns.join(u','), QStringList(rows, one).join(u','));
    }
    // The number of placeholders is part of the statement, so only batches of the full size can
    // share the prepared m_full; a shorter rest gets a statement of its own. The default 300 bonds
    // plus 30 other securities make one full batch of 200 and a rest of 130.
    void flush()
    {
        std::optional<QSqlQuery> partial;
        QSqlQuery *query;
        if (m_rows == m_rowsPerBatch) {
            if (!m_full)
                m_full.emplace(m_connection.prepare(sql(m_rowsPerBatch)));
            query = &*m_full;
        } else {
            partial.emplace(m_connection.prepare(sql(m_rows)));
            query = &*partial;
        }
        for (const QVariant &value : m_values)
            query->addBindValue(value);
        exec(*query);
        m_values.clear();
        m_rows = 0;
    }

    Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerBatch;
    int m_rows = 0;
    std::vector<QVariant> m_values;
    std::optional<QSqlQuery> m_full;
};

// What writeAnnouncements needs to know of a stored bond. The issue date, size and coupon exist
// only here and are not columns of the securities insert.
struct Bond
{
    int zqnm;
    QString zqdm;
    QString isin;
    QString zqjc;
    // A key of the market dictionary in kMarkets: 1 Shanghai, 2 Shenzhen, 3 interbank, 4 Beijing.
    int sclb;
    QString jsbz;
    QDate issued;
    std::int64_t faceYuan; // issue size
    int rateBp;            // coupon in basis points
    // Set together with jsbz, the unit's text: true goes with 万元 and false with 元. If the two
    // disagreed, amounts would be off by a factor of 10,000 against their label.
    bool inWan;            // amounts kept in units of 10,000 yuan
};

// The arrays from here on are pools for Random::pick, which draws by array size. Adding, removing
// or reordering entries changes the sample that a given seed produces.
constexpr std::array kRegions{
    u"北京", u"上海", u"天津",     u"重庆",     u"广州", u"深圳",   u"杭州", u"南京",   u"武汉",
    u"成都", u"西安", u"沈阳",     u"大连",     u"青岛", u"厦门",   u"福州", u"长沙",   u"郑州",
    u"济南", u"合肥", u"昆明",     u"贵阳",     u"南宁", u"石家庄", u"太原", u"哈尔滨", u"长春",
    u"南昌", u"兰州", u"乌鲁木齐", u"呼和浩特", u"温州", u"宁波",   u"无锡", u"常州",   u"泉州"};
constexpr std::array kFirst{u"华", u"中", u"东", u"新", u"宏", u"恒", u"鑫", u"金", u"银", u"盛",
                            u"泰", u"永", u"天", u"海", u"鸿", u"瑞", u"嘉", u"信", u"龙", u"安",
                            u"福", u"康", u"德", u"兴", u"凯", u"荣", u"城", u"辰", u"远", u"正"};
constexpr std::array kSecond{u"信", u"泰", u"达", u"源", u"丰", u"通", u"联", u"创", u"投", u"业",
                             u"发", u"建", u"科", u"华", u"润", u"昌", u"和", u"茂", u"阳", u"川"};
constexpr std::array kIndustries{
    u"实业集团有限公司",   u"控股集团股份有限公司", u"城市建设投资有限公司",
    u"房地产开发有限公司", u"能源股份有限公司",     u"钢铁集团有限公司",
    u"化工股份有限公司",   u"国有资产经营有限公司", u"交通投资集团有限公司",
    u"科技股份有限公司",   u"商贸集团有限公司",     u"矿业集团有限公司"};
constexpr std::array kNumerals{u"一", u"二", u"三", u"四", u"五"};

constexpr std::array kReasons{u"受宏观经济下行影响，公司经营困难，流动性紧张",
                              u"公司资金周转困难，未能按期足额筹集兑付资金",
                              u"融资渠道受阻，再融资能力明显下降",
                              u"主营业务持续亏损，经营性现金流断裂",
                              u"控股股东占用资金，偿债资金不足",
                              u"债务集中到期，短期偿付压力较大",
                              u"受行业政策调整影响，销售回款大幅下降",
                              u"涉及重大诉讼，主要资产及账户被冻结",
                              u"资产处置未能按期完成，兑付资金未到位",
                              u"公司正在进行债务重组，暂停对外兑付"};
constexpr std::array kWithdrawnReasons{u"兑付资金已于宽限期内足额划付",
                                       u"经持有人会议同意，兑付日调整，原违约认定撤销"};
constexpr std::array kGuarantorReasons{
    u"担保人自身经营困难，代偿能力不足", u"担保人对担保责任范围存在异议",
    u"担保人正在履行内部代偿审批程序", u"担保人已进入破产重整程序"};
constexpr std::array kRemarks{u"已召开债券持有人会议",         u"发行人已提出展期兑付方案",
                              u"受托管理人已采取诉讼保全措施", u"部分利息已于宽限期内支付",
                              u"正在与持有人协商兑付安排",     u"发行人已申请破产重整"};

// Progress codes with their weights (per cent).
constexpr std::array<std::pair<const char *, int>, 11> kProgress{{{"201", 15},
                                                                  {"202", 10},
                                                                  {"203", 23},
                                                                  {"204", 5},
                                                                  {"205", 5},
                                                                  {"206", 9},
                                                                  {"207", 5},
                                                                  {"208", 5},
                                                                  {"209", 5},
                                                                  {"801", 8},
                                                                  {"901", 10}}};

// Expects digits and capital letters A to Z. For "CN001234567" the letters expand to
// 1223001234567; doubling every second digit from the last one and adding the digits of each
// product (7 becomes 14, so 5) gives 37, and the check digit is 3. The outer modulo turns 10 into
// 0 when the sum is already a multiple of ten.
QString isinCheckDigit(const QString &body)
{
    // Letters count as 10 to 35; then the Luhn sum, doubling from the right.
    QString digits;
    for (const QChar c : body)
        digits += c.isDigit() ? QString(c) : QString::number(c.unicode() - u'A' + 10);
    int sum = 0;
    bool twice = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, twice = !twice) {
        int d = digits[i].digitValue() * (twice ? 2 : 1);
        sum += d / 10 + d % 10;
    }
    return QString::number((10 - sum % 10) % 10);
}

// Fills the prefix up to 11 characters, adds the check digit and draws again while the result is
// already in taken. The loop ends only on a free number, so the prefix must leave enough digits
// for all the numbers wanted.
QString makeIsin(Random &random, std::set<QString> &taken, const QString &prefix)
{
    while (true) {
        const QString body = prefix + random.digits(11 - static_cast<int>(prefix.size()));
        const QString isin = body + isinCheckDigit(body);
        if (taken.insert(isin).second)
            return isin;
    }
}

// Like makeIsin but without a check digit; length counts the prefix too. A six-digit code with the
// prefix "81" has 10,000 possible values, one with a three-digit prefix 1,000, which limits how
// many securities can share a prefix.
QString makeCode(Random &random, std::set<QString> &taken, const QString &prefix, int length)
{
    while (true) {
        const QString code = prefix + random.digits(length - static_cast<int>(prefix.size()));
        if (taken.insert(code).second)
            return code;
    }
}

// Takes the amount in ten-thousandths: 12345 stands for 1.2345.
QString amountText(std::int64_t unscaled)
{
    return QString::fromStdString(Decimal{unscaled, 4}.toString());
}

struct DictionaryEntry
{
    const char16_t *dict, *key, *caption;
};

// seq is the last number already used, not the first to give: it is raised before each row and
// runs on across dictionary names. Starting from 0, the four markets get 1 to 4.
void insertDictionary(Connection &connection, std::span<const DictionaryEntry> entries, int seq)
{
    BatchInsert insert(connection, QStringLiteral("dictionary"),
                       {QStringLiteral("dict_name"), QStringLiteral("entry_key"),
                        QStringLiteral("caption"), QStringLiteral("seq")},
                       50);
    for (const DictionaryEntry &e : entries)
        insert.add({QString::fromUtf16(e.dict), QString::fromUtf16(e.key),
                    QString::fromUtf16(e.caption), ++seq});
    insert.finish();
}

// The markets come before the sample's own dictionaries.
constexpr DictionaryEntry kMarkets[] = {
    {u"交易市场", u"1", u"上海证券交易所"},
    {u"交易市场", u"2", u"深圳证券交易所"},
    {u"交易市场", u"3", u"银行间市场"},
    {u"交易市场", u"4", u"北京证券交易所"},
};

void writeDictionaries(Connection &connection)
{
    const DictionaryEntry entries[] = {
        {u"用户账套", u"001", u"自营投资账套"},
        {u"用户账套", u"002", u"资产管理账套"},
        {u"用户账套", u"003", u"企业年金账套"},
        {u"基金账套", u"F001", u"稳健增利债券型证券投资基金"},
        {u"基金账套", u"F002", u"信用精选债券型证券投资基金"},
        {u"基金账套", u"F003", u"纯债一年定期开放债券型证券投资基金"},
        {u"基金账套", u"F004", u"货币市场基金"},
        {u"管理账套", u"M01", u"总部管理账套"},
        {u"管理账套", u"M02", u"上海分公司管理账套"},
        {u"管理账套", u"M03", u"深圳分公司管理账套"},
    };
    // Continues after the markets, so these ten entries get 5 to 14. Taking the size of kMarkets
    // keeps the numbers apart when a market is added.
    insertDictionary(connection, entries, static_cast<int>(std::size(kMarkets)));
}

void writeUsers(Connection &connection)
{
    struct User
    {
        const char *id;
        const char16_t *name;
        int rights;
    };
    // All rights; add and edit only; delete only; none.
    const User users[] = {{"admin", u"系统管理员", 3},
                          {"editor", u"王晓燕", 1},
                          {"auditor", u"李建国", 2},
                          {"viewer", u"张伟", 0}};
    BatchInsert userRows(connection, QStringLiteral("users"),
                         {QStringLiteral("user_id"), QStringLiteral("user_name")}, 10);
    BatchInsert rightRows(
        connection, QStringLiteral("user_rights"),
        {QStringLiteral("user_id"), QStringLiteral("module"), QStringLiteral("rights")}, 10);
    for (const User &u : users) {
        userRows.add({QString::fromLatin1(u.id), QString::fromUtf16(u.name)});
        rightRows.add({QString::fromLatin1(u.id), QStringLiteral("ymDovarn"), u.rights});
    }
    // Four rows stay below the batch size of 10, so nothing has been written before this point;
    // the users go in ahead of the rights that name them.
    userRows.finish();
    rightRows.finish();
}

// Invents a pool of issuers, then the bonds, then some stocks and funds, all numbered upwards from
// 1001. Only the bonds are returned, so no announcement can refer to a stock or fund.
std::vector<Bond> writeSecurities(Connection &connection, Random &random,
                                  const SampleOptions &options)
{
    BatchInsert insert(connection, QStringLiteral("securities"),
                       {QStringLiteral("l_zqnm"), QStringLiteral("vc_zqdm"),
                        QStringLiteral("vc_isin"), QStringLiteral("vc_zqmc"),
                        QStringLiteral("vc_zqjc"), QStringLiteral("l_sclb"),
                        QStringLiteral("vc_scbm"), QStringLiteral("zqlb"),
                        QStringLiteral("vc_jsbz"), QStringLiteral("vc_fxr")},
                       200);
    // The ISIN and code sets span bonds, stocks and funds, so neither value repeats anywhere in
    // the table.
    std::set<QString> isins, codes, cores;
    int zqnm = 1000;

    // Issuers: a region, a two-character core name of their own and an industry.
    struct Issuer
    {
        QString core, name;
    };
    std::vector<Issuer> issuers;
    // At least one issuer even when no bonds are asked for: the stocks and funds below still draw
    // one, and below(0) would divide by zero.
    const int issuerCount = std::max(1, options.bonds / 2);
    while (static_cast<int>(issuers.size()) < issuerCount) {
        const QString core =
            QString::fromUtf16(random.pick(kFirst)) + QString::fromUtf16(random.pick(kSecond));
        // The pools give 30 × 20 = 600 different cores. Once all are taken the size test fails
        // first and repeats are let through; without it the loop would never end for more than 600
        // issuers.
        if (cores.size() < kFirst.size() * kSecond.size() && !cores.insert(core).second)
            continue;
        issuers.push_back({core, QString::fromUtf16(random.pick(kRegions)) + core +
                                     QString::fromUtf16(random.pick(kIndustries))});
    }

    // Bonds over the four markets: 36 % Shanghai, 27 % Shenzhen, 5 % Beijing, the
    // rest interbank.
    std::vector<Bond> bonds;
    std::map<QString, int> issues; // issuer core + year -> bonds so far
    const QString nullText;
    for (int i = 0; i < options.bonds; ++i) {
        // The market follows from the position and is not drawn. With 300 bonds, the first 108 go
        // to Shanghai, the next 81 to Shenzhen, 15 to Beijing and the last 96 to the interbank
        // market.
        const int share = i * 100 / std::max(1, options.bonds);
        const int sclb = share < 36 ? 1 : share < 63 ? 2 : share < 68 ? 4 : 3;
        const Issuer &issuer = issuers[static_cast<std::size_t>(random.below(issuerCount))];
        const int year = options.today.year() - random.between(1, 8);
        // Days stop at 28 so that every month is valid. The cap of 200 days before today leaves
        // room for the 180 days writeAnnouncements wants between issue and default. It cannot move
        // the date out of `year`, because that is last year at the latest and 200 days back from
        // any day of this year reaches no further than last June.
        const QDate issued = std::min(QDate(year, random.between(1, 12), random.between(1, 28)),
                                      options.today.addDays(-200));
        const QString yy = QString::number(year % 100).rightJustified(2, u'0');
        // Counts per issuer core and year across all markets, so the number in the short name sets
        // an issuer's bonds of one year apart.
        const int n = ++issues[issuer.core + yy];
        // The numerals end at five, so the index is held at the last one from the fifth issue on;
        // the short name still carries the real count.
        const QString numeral = QString::fromUtf16(
            kNumerals[static_cast<std::size_t>(std::min<int>(n, kNumerals.size()) - 1)]);
        Bond bond;
        bond.zqnm = ++zqnm;
        bond.issued = issued;
        bond.sclb = sclb;
        bond.rateBp = random.between(450, 850);
        QString fullName;
        QString scbm = nullText;
        if (sclb == 3) {
            // kind indexes the three arrays below in parallel, so the short type, the long name
            // and the code prefix must keep the same order.
            const int kind = random.below(3);
            const char16_t *types[] = {u"MTN", u"SCP", u"PPN"};
            const char16_t *names[] = {u"年度第%1期中期票据", u"年度第%1期超短期融资券",
                                       u"年度第%1期非公开定向债务融资工具"};
            const char *prefixes[] = {"10", "01", "03"};
            bond.zqdm = makeCode(random, codes, QString::fromLatin1(prefixes[kind]) + yy, 9);
            bond.zqjc = yy + issuer.core + QString::fromUtf16(types[kind]) +
                        QString::number(n).rightJustified(3, u'0');
            fullName =
                issuer.name + QString::number(year) + QString::fromUtf16(names[kind]).arg(numeral);
            bond.jsbz = QStringLiteral("万元");
            bond.inWan = true;
            // The 64-bit factor comes first because 50 × 100,000,000 does not fit an int.
            bond.faceYuan = std::int64_t{random.between(5, 50)} * 100'000'000;
        } else {
            static const char *const shanghai[] = {"122", "136", "143", "155", "163", "175", "188"};
            static const char *const shenzhen[] = {"112", "114", "118", "149"};
            // The bounds 7 and 4 must match the lengths of the two arrays above. Only the chosen
            // branch draws, so a Beijing bond uses one draw fewer here.
            const QString prefix = sclb == 1   ? QString::fromLatin1(shanghai[random.below(7)])
                                   : sclb == 2 ? QString::fromLatin1(shenzhen[random.below(4)])
                                               : QStringLiteral("81");
            bond.zqdm = makeCode(random, codes, prefix, 6);
            bond.zqjc = yy + issuer.core + QString::number(n).rightJustified(2, u'0');
            fullName = issuer.name + QString::number(year) +
                       (sclb == 2 ? QStringLiteral("年非公开发行公司债券(第%1期)")
                                  : QStringLiteral("年公开发行公司债券(第%1期)"))
                           .arg(numeral);
            if (sclb == 4)
                scbm = QStringLiteral("BJ");
            bond.jsbz = QStringLiteral("元");
            bond.inWan = false;
            bond.faceYuan = std::int64_t{random.between(3, 30)} * 100'000'000;
        }
        bond.isin = makeIsin(random, isins, QStringLiteral("CN00"));
        // A null scbm is passed as a typed null variant, so the column is stored as NULL for every
        // market but Beijing. The 2 is the bond class.
        insert.add({bond.zqnm, bond.zqdm, bond.isin, fullName, bond.zqjc, bond.sclb,
                    scbm.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(scbm), 2,
                    bond.jsbz, issuer.name});
        bonds.push_back(std::move(bond));
    }

    // A few stocks (class 1) and funds (class 3) beside the bonds.
    for (int i = 0; i < 30; ++i) {
        // The first 20 are stocks and the last 10 funds; even positions go to Shanghai and odd
        // ones to Shenzhen.
        const bool fund = i >= 20;
        const int sclb = i % 2 == 0 ? 1 : 2;
        const Issuer &issuer = issuers[static_cast<std::size_t>(random.below(issuerCount))];
        QString code, shortName, fullName;
        if (fund) {
            code = makeCode(random, codes,
                            sclb == 1 ? QStringLiteral("511") : QStringLiteral("159"), 6);
            shortName = issuer.core + QStringLiteral("短债ETF");
            fullName = issuer.core + QStringLiteral("中证短融交易型开放式指数证券投资基金");
        } else {
            // The first two prefixes are for Shanghai and the last three for Shenzhen, hence the
            // offset of 2 in the draw.
            static const char *const prefixes[] = {"600", "601", "000", "002", "300"};
            code = makeCode(
                random, codes,
                QString::fromLatin1(prefixes[sclb == 1 ? random.below(2) : 2 + random.below(3)]),
                6);
            shortName = issuer.core + QStringLiteral("股份");
            fullName = issuer.name;
        }
        insert.add({++zqnm, code, makeIsin(random, isins, QStringLiteral("CNE")), fullName,
                    shortName, sclb, QVariant(QMetaType(QMetaType::QString)), fund ? 3 : 1,
                    QStringLiteral("元"),
                    fund ? QVariant(QMetaType(QMetaType::QString)) : QVariant(issuer.name)});
    }
    insert.finish();
    return bonds;
}

// Draws candidates until the wanted number of rows is accepted. A candidate repeating the bond,
// default day and clbz of an earlier row is dropped without using an id, so the bonds and the time
// span must offer enough different combinations for the loop to end.
void writeAnnouncements(Connection &connection, Random &random, const std::vector<Bond> &bonds,
                        const SampleOptions &options)
{
    if (bonds.empty() || options.announcements <= 0)
        return;
    BatchInsert insert(
        connection, QStringLiteral("dovarn_announcement"),
        QStringLiteral("ID,VC_ISIN,VC_ZQDM,VC_ZQJC,L_SCLB,D_YWRQ,D_FBRQ,D_WYRQ,D_CXWY,VC_WYJD,"
                       "EN_YFBXJE,EN_YFLXJE,EN_YFBJJE,EN_SJJE,EN_LXJE,EN_BJJE,EN_EWBCJE,"
                       "VC_FZRWYYY,VC_DBJGBH,VC_DBJGBLYYY,L_SFWY,L_SFZTGZ,VC_BZ,L_CLBZ,VC_LLR")
            .split(u','),
        200);
    const QDate today = options.today;
    const int span = std::max(1, options.years * 365);
    std::unordered_set<std::uint64_t> keys;
    // Packs the three parts without overlap: the bond's index from bit 32 up, the Julian day above
    // the lowest two bits, and clbz, 1 or 2, in those two. A present-day Julian day is about 2.5
    // million and takes 24 bits after the shift, well below the index.
    auto keyOf = [](std::size_t bond, qint64 day, int clbz) {
        return (static_cast<std::uint64_t>(bond) << 32) | (static_cast<std::uint64_t>(day) << 2) |
               static_cast<std::uint64_t>(clbz);
    };
    const QVariant nullDate(QMetaType(QMetaType::QString)); // a null text binds as Null
    const QString kEmpty = QStringLiteral("");              // texts are never Null
    int id = 0;
    // The automatic twin of a manual record (the same default read by both ways).
    std::optional<std::pair<std::size_t, QDate>> twin;

    while (id < options.announcements) {
        std::size_t b;
        QDate wyrq;
        int clbz;
        // A waiting twin takes over bond and default date from the record before it and draws the
        // rest anew. It is cleared before the key test, so a twin whose key is taken is given up
        // instead of being tried forever.
        if (twin) {
            std::tie(b, wyrq) = *twin;
            twin.reset();
            clbz = 2;
            if (!keys.insert(keyOf(b, wyrq.toJulianDay(), clbz)).second)
                continue;
        } else {
            b = static_cast<std::size_t>(random.below(static_cast<int>(bonds.size())));
            // A bond defaults half a year after its issue at the earliest.
            const qint64 earliest =
                std::max(today.addDays(-span).toJulianDay(), bonds[b].issued.toJulianDay() + 180);
            const qint64 days = std::max<qint64>(0, today.toJulianDay() - earliest);
            wyrq = today.addDays(-random.below(static_cast<int>(days) + 1));
            clbz = random.chance(25) ? 2 : 1;
            if (!keys.insert(keyOf(b, wyrq.toJulianDay(), clbz)).second)
                continue;
            if (clbz == 1 && random.chance(4))
                twin.emplace(b, wyrq);
        }
        const Bond &bond = bonds[b];

        // Walks the weights, taking each off the roll until the rest fits. A roll of 30 passes 201
        // (15 left) and 202 (5 left) and stops at 203. The weights add up to 100, so the preset
        // last code matters only if they are changed to less.
        int roll = random.below(100);
        const char *code = kProgress.back().first;
        for (const auto &[c, weight] : kProgress) {
            if (roll < weight) {
                code = c;
                break;
            }
            roll -= weight;
        }
        // Each date builds on the one before and is capped at today, which keeps wyrq ≤ fbrq ≤
        // ywrq ≤ today.
        const QDate fbrq = std::min(today, wyrq.addDays(random.between(0, 3)));
        const QDate ywrq = std::min(today, fbrq.addDays(random.between(0, 2)));
        const QDate cxwy = wyrq.addDays(random.between(10, 240));
        // A default is withdrawn only once its withdrawal date has come.
        if (std::strcmp(code, "901") == 0 && cxwy > today)
            code = "203";
        const int codeNumber = std::atoi(code);
        const bool withdrawn = codeNumber == 901;
        // Codes 201 to 209 repeat interest, principal, both in threes: 208 gives 7 % 3 = 1,
        // principal. 801 and 901 count as both.
        const int kind = codeNumber == 801 || withdrawn ? 2 : (codeNumber - 201) % 3;
        const bool interest = kind != 1; // 0 interest, 1 principal, 2 both
        const bool principal = kind != 0;

        // Amounts in cents first, then in the bond's unit with four places.
        const bool instalment = codeNumber >= 207 && codeNumber <= 209;
        // Codes 207 to 209 owe 10 to 40 per cent of the issue size, the others all of it. At 25
        // per cent, 500,000,000 yuan become 12,500,000,000 cents.
        const std::int64_t principalCents =
            bond.faceYuan * 100 * (instalment ? random.between(10, 40) : 100) / 100;
        // One year's coupon: basis points divide by 10,000 and cents multiply by 100, which leaves
        // / 100. 500,000,000 yuan at 450 basis points give 2,250,000,000 cents, or 22.5 million
        // yuan.
        const std::int64_t interestCents = bond.faceYuan * bond.rateBp / 100;
        const std::int64_t yflx = interest ? interestCents : 0;
        const std::int64_t yfbj = principal ? principalCents : 0;
        const int paidShare = random.chance(70) ? 100 : random.between(30, 95);
        const std::int64_t lx = yflx * paidShare / 100;
        const std::int64_t bj = yfbj * paidShare / 100;
        // Between 0.025 and 0.15 per cent of lx + bj, for one record in five. Multiplying before
        // dividing keeps the small rate from being cut to zero.
        const std::int64_t penalty =
            random.chance(20) ? (lx + bj) * random.between(5, 30) * 5 / 100000 : 0;
        // Turns cents into the ten-thousandths amountText takes. In yuan, 12,345 cents become
        // 1,234,500, that is 123.4500. In 万元 one cent is a millionth of the unit, so the value is
        // divided by 100 with halves rounded up: 123,456,750 cents become 1,234,568, that is
        // 123.4568.
        auto unit = [&](std::int64_t cents) {
            return amountText(bond.inWan ? (cents + 50) / 100 : cents * 100);
        };

        const bool guaranteed = random.chance(25);
        const QString guarantor = guaranteed ? QStringLiteral("91") + random.digits(6) +
                                                   random.digits(9) + QChar(u'A' + random.below(26))
                                             : kEmpty;
        const QString reason =
            QString::fromUtf16(withdrawn ? random.pick(kWithdrawnReasons) : random.pick(kReasons));
        // The values match the column list above by position alone. A braced list is evaluated
        // from left to right, so the draws inside it happen in column order, and moving a column
        // also changes the generated data.
        insert.add(
            {++id,
             bond.isin,
             bond.zqdm,
             bond.zqjc,
             bond.sclb,
             ywrq.toString(Qt::ISODate),
             fbrq.toString(Qt::ISODate),
             wyrq.toString(Qt::ISODate),
             withdrawn ? QVariant(cxwy.toString(Qt::ISODate)) : nullDate,
             QString::fromLatin1(code),
             unit(yflx + yfbj),
             unit(yflx),
             unit(yfbj),
             unit(lx + bj),
             unit(lx),
             unit(bj),
             unit(penalty),
             reason,
             guarantor,
             guaranteed ? QString::fromUtf16(random.pick(kGuarantorReasons)) : kEmpty,
             withdrawn ? 1 : 0,
             random.chance(40) ? 1 : 0,
             random.chance(40) ? QString::fromUtf16(random.pick(kRemarks)) : kEmpty,
             clbz,
             clbz == 2 || random.chance(50) ? QStringLiteral("admin") : QStringLiteral("editor")});
    }
    insert.finish();

    // Stores the last id given out. The early return above leaves the counter as it was when no
    // announcements are written.
    QSqlQuery counter =
        connection.prepare("UPDATE id_counter SET value = ? WHERE name = 'dovarn_announcement'");
    counter.addBindValue(id);
    exec(counter);
    // PostgreSQL numbers new records from its own sequence: it goes on after the sample.
    if (connection.dialect() == Dialect::PostgreSQL) {
        // With false as its third argument, setval makes the next nextval return exactly the given
        // value, so id + 1 is passed; with true that number would be skipped.
        QSqlQuery sequence = connection.prepare(
            "SELECT pg_catalog.setval('public.dovarn_announcement_id_seq', ?, false)");
        sequence.addBindValue(id + 1);
        exec(sequence);
    }
}

} // namespace

void writeReferenceData(Connection &connection)
{
    insertDictionary(connection, kMarkets, 0);
}

// Dictionaries and users draw nothing. As the securities draw first, changing only the number of
// announcements or years leaves them the same, while changing the number of bonds shifts the
// announcements too.
void writeSample(Connection &connection, const SampleOptions &options)
{
    Random random(options.seed);
    writeDictionaries(connection);
    writeUsers(connection);
    const std::vector<Bond> bonds = writeSecurities(connection, random, options);
    writeAnnouncements(connection, random, bonds, options);
}

} // namespace ym::server
