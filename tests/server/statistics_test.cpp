// The statistics method on both backends, against the hand-computed register of
// tests/support/statsfixture.h: counts, distinct bonds, exact sums and withdrawn
// counts per period and group, the filters, and its parameter checks.

#include "tests/server/serverfixture.h"
#include "tests/support/statsfixture.h"

#include <map>
#include <tuple>

namespace ym::server::test {
namespace {

// One row of the answer: its counts and sums as text, as compared below.
struct Figures
{
    long long announcements = 0, bonds = 0;
    std::string interestPayable, principalPayable, involved, interest, principal, compensation;
    long long withdrawn = 0;

    bool operator==(const Figures &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Figures &f)
{
    return os << "{" << f.announcements << " ann, " << f.bonds << " bonds, " << f.interestPayable
              << ", " << f.principalPayable << ", " << f.involved << ", " << f.interest << ", "
              << f.principal << ", " << f.compensation << ", " << f.withdrawn << " withdrawn}";
}

// level, period, group key
using RowKey = std::tuple<int, std::string, std::string>;

class StatisticsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        for (const ym::test::Statement &s : ym::test::statisticsFixture())
            runSql(s.sql, s.values);
    }

    std::map<RowKey, Figures> stats(const Attributes &attributes,
                                    std::map<std::string, std::string> *names = nullptr)
    {
        Attributes all{{"Sclb", "0"}, {"dtpBegin", "2024-01-01"}, {"dtpEnd", "2024-12-31"}};
        for (const auto &a : attributes) {
            bool replaced = false;
            for (auto &b : all)
                if (b.first == a.first) {
                    b.second = a.second;
                    replaced = true;
                }
            if (!replaced)
                all.push_back(a);
        }
        const ado::RecordSetPtr rows = callRows("ymDovarn_Stats", document("Params", all));
        std::map<RowKey, Figures> out;
        if (!rows)
            return out;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            auto text = [&](const char *f) { return rows->value(f).toString(); };
            auto number = [&](const char *f) { return rows->value(f).integer(); };
            const RowKey key{int(number("L_JB")), text("VC_ZQ"), text("VC_FZ")};
            EXPECT_EQ(out.count(key), 0u) << "a group answered twice";
            out[key] = {number("L_GGS"),   number("L_ZQS"),   text("EN_YFLXJE"),
                        text("EN_YFBJJE"), text("EN_SJJE"),   text("EN_LXJE"),
                        text("EN_BJJE"),   text("EN_EWBCJE"), number("L_CXS")};
            if (names)
                (*names)[text("VC_FZ")] = text("VC_FZMC");
        }
        return out;
    }
};

TEST_P(StatisticsTest, CountsAndSumsPerMonthAsWorkedOutByHand)
{
    const std::map<RowKey, Figures> rows = stats({{"By", "month"}});
    // Only months with announcements come back; the window shows the others as zeros.
    const std::map<RowKey, Figures> expected{
        {{1, "2024-01", ""},
         {1, 1, "100.1234", "0.0000", "100.1234", "100.1234", "0.0000", "0.0001", 0}},
        // A and B: two bonds; B's default was withdrawn later.
        {{1, "2024-02", ""},
         {2, 2, "50.5000", "1500.0000", "1550.5000", "50.5000", "1500.0000", "1.2500", 1}},
        // The manual and the automatic record of C's default count as two
        // announcements of one bond.
        {{1, "2024-07", ""},
         {2, 1, "20.0000", "40.0000", "60.0000", "20.0000", "40.0000", "0.0000", 0}},
        // Over the year A counts once though it defaulted twice; row 6 (是否违约 否) and
        // row 7 (2023) are outside.
        {{3, "", ""},
         {5, 3, "170.6234", "1540.0000", "1710.6234", "170.6234", "1540.0000", "1.2501", 1}},
    };
    EXPECT_EQ(rows, expected);
}

TEST_P(StatisticsTest, QuartersSplitByKindOfDefault)
{
    std::map<std::string, std::string> names;
    const std::map<RowKey, Figures> rows = stats({{"By", "quarter"}, {"Split", "kind"}}, &names);
    auto count = [&](int level, const std::string &period, const std::string &group) {
        const auto found = rows.find({level, period, group});
        return found == rows.end() ? -1 : found->second.announcements;
    };
    EXPECT_EQ(count(0, "2024Q1", "1"), 1); // 201
    EXPECT_EQ(count(0, "2024Q1", "2"), 1); // 202
    EXPECT_EQ(count(0, "2024Q1", "3"), 1); // 203
    EXPECT_EQ(count(0, "2024Q3", "4"), 2); // 801 twice
    EXPECT_EQ(count(1, "2024Q1", ""), 3);
    EXPECT_EQ(rows.at({1, "2024Q1", ""}).bonds, 2);
    EXPECT_EQ(count(1, "2024Q2", ""), -1);
    EXPECT_EQ(count(2, "", "4"), 2);
    EXPECT_EQ(count(2, "", "5"), -1); // the 901 record is no counted default
    EXPECT_EQ(count(3, "", ""), 5);
    EXPECT_EQ(rows.size(), 4u + 2u + 4u + 1u);
    EXPECT_EQ(names["1"], "利息违约");
    EXPECT_EQ(names["2"], "本金违约");
    EXPECT_EQ(names["3"], "本金和利息违约");
    EXPECT_EQ(names["4"], "其他违约");
}

TEST_P(StatisticsTest, FiltersAndOtherGroupings)
{
    // Every record, counted defaults or not: the withdrawn 901 record joins Q2.
    std::map<std::string, std::string> names;
    std::map<RowKey, Figures> rows =
        stats({{"By", "quarter"}, {"Split", "kind"}, {"Sfwy", ""}}, &names);
    EXPECT_EQ(rows.at({0, "2024Q2", "5"}).announcements, 1);
    EXPECT_EQ(rows.at({0, "2024Q2", "5"}).withdrawn, 1);
    EXPECT_EQ(names["5"], "撤销后未违约");
    EXPECT_EQ(rows.at({3, "", ""}).announcements, 6);
    EXPECT_EQ(rows.at({3, "", ""}).bonds, 4);

    // Only what is no counted default.
    rows = stats({{"By", "year"}, {"Sfwy", "1"}});
    EXPECT_EQ(rows.at({3, "", ""}).announcements, 1);
    EXPECT_EQ(rows.at({3, "", ""}).involved, "14.0000");

    // One market.
    rows = stats({{"By", "year"}, {"Sclb", "2"}});
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at({1, "2024", ""}).announcements, 1);
    EXPECT_EQ(rows.at({1, "2024", ""}).principalPayable, "500.0000");

    // By market, with the dictionary's captions.
    names.clear();
    rows = stats({{"By", "year"}, {"Split", "market"}}, &names);
    EXPECT_EQ(rows.at({0, "2024", "1"}).announcements, 4);
    EXPECT_EQ(rows.at({0, "2024", "1"}).bonds, 2);
    EXPECT_EQ(rows.at({0, "2024", "2"}).announcements, 1);
    EXPECT_EQ(names["1"], "上海证券交易所");

    // By issuer, as the bond master names it.
    names.clear();
    rows = stats({{"By", "year"}, {"Split", "issuer"}}, &names);
    EXPECT_EQ(rows.at({2, "", "甲公司"}).announcements, 4);
    EXPECT_EQ(rows.at({2, "", "甲公司"}).bonds, 2);
    EXPECT_EQ(rows.at({2, "", "乙公司"}).announcements, 1);

    // A range that holds nothing answers no rows, not an error.
    EXPECT_TRUE(
        stats({{"By", "month"}, {"dtpBegin", "2020-01-01"}, {"dtpEnd", "2020-12-31"}}).empty());
    // The day before the range's first counts as outside; both ends are included.
    rows = stats({{"By", "month"}, {"dtpBegin", "2023-12-31"}, {"dtpEnd", "2024-01-10"}});
    EXPECT_EQ(rows.at({3, "", ""}).announcements, 2);
}

TEST_P(StatisticsTest, BondsWhoseCodesHoldPunctuationCountAsThemselves)
{
    // One day, market and progress code, so that the engine lists these bonds
    // together: codes made of each other's pieces and of the characters a list of
    // texts escapes. "Q,1" defaults twice (its manual and its automatic record).
    const std::vector<std::pair<QString, int>> records{
        {QStringLiteral("Q,1"), 1}, {QStringLiteral("Q,1"), 2},     {QStringLiteral("Q"), 1},
        {QStringLiteral("1"), 1},   {QStringLiteral("Q\"1"), 1},    {QStringLiteral("Q\\\"1"), 1},
        {QStringLiteral("Q\\"), 1}, {QStringLiteral("Q\\\\\""), 1}, {QStringLiteral("[\"]"), 1}};
    for (const auto &[isin, clbz] : records)
        runSql(QStringLiteral(
                   "INSERT INTO dovarn_announcement (VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, "
                   "D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, "
                   "EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, "
                   "L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR) VALUES (?, '990009', '测试Q债', 1, "
                   "'2024-03-05', '2024-03-05', '2024-03-05', NULL, '201', 1, 1, 0, 1, 1, 0, 0, "
                   "'', '', '', 0, 0, '', ?, 'admin')"),
               {isin, clbz});
    for (const char *split : {"", "kind"}) {
        const std::map<RowKey, Figures> rows = stats({{"By", "month"}, {"Split", split}});
        EXPECT_EQ(rows.at({1, "2024-03", ""}).announcements, 9) << split;
        EXPECT_EQ(rows.at({1, "2024-03", ""}).bonds, 8) << split;
        // With the fixture's A (twice), B and C over the year.
        EXPECT_EQ(rows.at({3, "", ""}).bonds, 11) << split;
    }
}

TEST_P(StatisticsTest, RefusesWhatItCannotRead)
{
    const Attributes good{
        {"Sclb", "0"}, {"dtpBegin", "2024-01-01"}, {"dtpEnd", "2024-12-31"}, {"By", "month"}};
    const std::vector<std::pair<std::string, std::string>> bad{
        {"By", "week"}, {"By", "month OR 1=1"},     {"Split", "VC_ZQJC"},     {"Sfwy", "2"},
        {"Sclb", "99"}, {"dtpBegin", "2024-13-01"}, {"dtpEnd", "2023-01-01"}, // before the
                                                                              // beginning
    };
    for (const auto &[name, value] : bad) {
        Attributes attributes = good;
        bool replaced = false;
        for (auto &a : attributes)
            if (a.first == name) {
                a.second = value;
                replaced = true;
            }
        if (!replaced)
            attributes.emplace_back(name, value);
        const Answer answer = call("ymDovarn_Stats", document("Params", attributes));
        EXPECT_EQ(answer.status, Status::BadParameter) << name << "=" << value;
        EXPECT_FALSE(answer.error.empty());
    }
    EXPECT_EQ(call("ymDovarn_Stats", document("Params", {{"Sclb", "0"}})).status,
              Status::BadParameter);
}

TEST_P(StatisticsTest, AViewerMaySeeThem)
{
    const std::unique_ptr<CheckedSession> viewer = openSession(QStringLiteral("viewer"));
    ASSERT_TRUE(viewer);
    const Answer answer =
        viewer->call("ymDovarn_Stats", document("Params", {{"Sclb", "0"},
                                                           {"dtpBegin", "2024-01-01"},
                                                           {"dtpEnd", "2024-12-31"},
                                                           {"By", "year"}}));
    EXPECT_EQ(answer.status, 0) << answer.error;
}

INSTANTIATE_TEST_SUITE_P(Backends, StatisticsTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
