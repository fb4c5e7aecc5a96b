// The announcement methods on both backends: list, item, add, edit, delete, their
// parameter checks, rights and concurrent sessions.

#include "tests/server/serverfixture.h"

#include "platform/rtl/datetime.h"

#include <QDate>

#include <atomic>
#include <barrier>
#include <thread>

namespace ym::server::test {
namespace {

// One row of the Stock_List answer, cut down to what the tests need. The isin and sclb are part of
// an announcement's key and zqnm goes into the save document. The zqdm and zqjc are not sent when
// saving; the tests just compare them with what the server answers.
struct Bond
{
    int zqnm;
    std::string isin, zqdm, zqjc;
    int sclb;
};

// Runs each test against the backend given as its parameter. The helpers build attribute lists,
// document() turns them into the XML parameter text, and call() or callRows() sends that to a
// server method. Many tests add the same first bond on 2019-03-15 and need the add to succeed, so
// each must start from a register that holds no records of an earlier test.
class AnnouncementTest : public ServerTest
{
protected:
    // The first bonds of the sample, in the security list's order.
    std::vector<Bond> bonds(std::size_t count)
    {
        // ZQLB 2 asks for bonds; the test of rejected adds asks with 1 to get a security that is
        // no bond. The empty SCLB leaves the market open, which the list test needs to find bonds
        // of two markets.
        const ado::RecordSetPtr list = callRows("Stock_List", R"(<param ZQLB="2" SCLB=""/>)");
        std::vector<Bond> out;
        // Stops at the end of the list too, so the answer can be shorter than count. Callers index
        // the result directly and so rely on a sample with enough bonds.
        for (list->moveFirst(); !list->eof() && out.size() < count; list->moveNext())
            out.push_back({static_cast<int>(list->value("l_zqnm").integer()),
                           list->value("vc_isin").text(), list->value("vc_zqdm").text(),
                           list->value("vc_zqjc").text(),
                           static_cast<int>(list->value("l_sclb").integer())});
        return out;
    }

    // A valid save document for a new record of the bond, defaulting on `wyrq`.
    static Attributes newRecord(const Bond &bond, const std::string &wyrq = "2019-03-15")
    {
        // The amounts cover the forms a save accepts: with thousands separators, with one to four
        // decimals or none, and empty. The last entries, from scdm to L_CLBZ, describe the former
        // key. A new record has none, yet they must be sent: an add without scdm is refused. Note
        // that l_SCLB and sclb, or D_WYRQ and wyrq, are different attributes, the new key and the
        // former one.
        return {{"VC_ISIN", bond.isin},
                {"l_SCLB", std::to_string(bond.sclb)},
                {"D_YWRQ", "2019-03-18"},
                {"D_FBRQ", "2019-03-16"},
                {"D_WYRQ", wyrq},
                {"VC_WYJD", "203"},
                {"EN_YFBXJE", "12,345,678,901.2345"},
                {"EN_YFLXJE", "0.0001"},
                {"EN_YFBJJE", "99999999999.9999"},
                {"EN_SJJE", "1000"},
                {"EN_LXJE", "0.0000"},
                {"EN_BJJE", "1,000.5"},
                {"EN_EWBCJE", ""},
                {"VC_DBJGBH", "91310000MA1FL0XX3B"},
                {"L_SFWY", "0"},
                {"VC_FZRWYYY", "资金周转困难"},
                {"VC_DBJGBLYYY", "担保人代偿能力不足"},
                {"VC_BZ", "已召开持有人会议"},
                {"L_SFZTGZ", "1"},
                {"D_CXWY", ""},
                {"scdm", ""},
                {"sclb", ""},
                {"wyrq", "1899-12-30"},
                {"cfjy", "1"},
                {"zqnm", std::to_string(bond.zqnm)},
                {"L_CLBZ", ""}};
    }

    // The same record as an edit of the row with the former key.
    static Attributes editOf(Attributes doc, const Bond &former, const std::string &formerWyrq,
                             int clbz = 1)
    {
        set(doc, "scdm", former.isin);
        set(doc, "sclb", std::to_string(former.sclb));
        set(doc, "wyrq", formerWyrq);
        set(doc, "L_CLBZ", std::to_string(clbz));
        set(doc, "cfjy", value(doc, "VC_ISIN") == former.isin ? "0" : "1");
        // The cfjy flag says whether the edit changes the bond; it ignores the date. Moving a
        // record from 2019-03-15 to 2019-03-16 under the same bond therefore sends 0, and the
        // server must still find a clash with a record on the new date.
        return doc;
    }

    // Replaces the first attribute of that exact name in place, which keeps the document's order,
    // or appends a new one. Case matters here. L_BBH, for example, is not in newRecord, so the
    // first set of it appends.
    static void set(Attributes &doc, const std::string &name, const std::string &v)
    {
        for (auto &[n, old] : doc)
            if (n == name) {
                old = v;
                return;
            }
        doc.emplace_back(name, v);
    }
    // Gives an empty string both for an attribute that is empty and for one that is not there.
    static std::string value(const Attributes &doc, const std::string &name)
    {
        for (const auto &[n, v] : doc)
            if (n == name)
                return v;
        return {};
    }
    // Works on its own copy, so the caller's document keeps the attribute. This lets a test send
    // the same document with and without it.
    static Attributes without(Attributes doc, const std::string &name)
    {
        std::erase_if(doc, [&](const auto &a) { return a.first == name; });
        return doc;
    }

    // Names a record by bond, market and date but without L_CLBZ, so it can match a manual and an
    // automatic record at once. The history tests send the same document to ymDovarn_History.
    std::string itemDocument(const Bond &bond, const std::string &wyrq)
    {
        return document(
            "Params",
            {{"VC_ISIN", bond.isin}, {"l_SCLB", std::to_string(bond.sclb)}, {"D_WYRQ", wyrq}});
    }
    // Tests that expect exactly one row from this rely on the sample having no record of its own
    // for that bond and date.
    ado::RecordSetPtr item(const Bond &bond, const std::string &wyrq)
    {
        return callRows("ymDovarn_Item", itemDocument(bond, wyrq));
    }
    // Unlike the item document this carries the processing flag, because a delete must hit one
    // record. The default 1 is a record made by hand; 2 is an automatic one.
    std::string deleteDocument(const Bond &bond, const std::string &wyrq, int clbz = 1)
    {
        return document("Params", {{"VC_ISIN", bond.isin},
                                   {"l_SCLB", std::to_string(bond.sclb)},
                                   {"D_WYRQ", wyrq},
                                   {"L_CLBZ", std::to_string(clbz)}});
    }

    // Sclb "0" asks for every market, and both end dates belong to the range. The dates are
    // compared with D_WYRQ, not with the day a record was entered.
    ado::RecordSetPtr list(const std::string &sclb, const std::string &begin,
                           const std::string &end)
    {
        return callRows(
            "ymDovarn_List",
            document("param",
                     {{"ywlb", "1"}, {"Sclb", sclb}, {"dtpBegin", begin}, {"dtpEnd", end}}));
    }
    // Counts through the list method with the widest range, sample records included. Tests
    // therefore compare the count before and after a step instead of expecting a fixed number.
    std::size_t countAll() { return list("0", "1900-01-01", "9999-12-31")->recordCount(); }
};

// Turns a field of whatever type into text, so amounts are compared with their four places: 1000
// reads as "1000.0000", and a lost or added decimal would show.
std::string text(const ado::RecordSet &records, const char *field)
{
    return records.value(field).toString();
}

// Sends one full document and checks it field by field, which covers both the parsing on the way
// in and the typing on the way out. Values the server supplies itself, such as the bond's names
// and the user, are checked as well.
TEST_P(AnnouncementTest, AddThenItemReadsBackEveryField)
{
    const Bond bond = bonds(1).at(0);
    const Answer added = call("ymDovarn_Add", document("param", newRecord(bond)));
    // A positive status is the number the new record got. Refusals give one of the Status values
    // instead, so a failing add stops the test here with the server's message.
    ASSERT_GT(added.status, 0) << added.error;

    const ado::RecordSetPtr row = item(bond, "2019-03-15");
    ASSERT_EQ(row->recordCount(), 1u);
    EXPECT_EQ(text(*row, "VC_ISIN"), bond.isin);
    EXPECT_EQ(text(*row, "vc_zqdm"), bond.zqdm); // from the security, not the document
    EXPECT_EQ(text(*row, "vc_zqjc"), bond.zqjc);
    EXPECT_EQ(row->value("l_SCLB").integer(), bond.sclb);
    EXPECT_EQ(formatDate(row->value("D_YWRQ").date()), "2019-03-18");
    EXPECT_EQ(formatDate(row->value("D_FBRQ").date()), "2019-03-16");
    EXPECT_EQ(formatDate(row->value("D_WYRQ").date()), "2019-03-15");
    // An empty date is stored as Null, whereas the empty amount EN_EWBCJE further down is stored
    // as zero.
    EXPECT_TRUE(row->value("D_CXWY").isNull());
    EXPECT_EQ(text(*row, "VC_WYJD"), "203");
    // The separators of "12,345,678,901.2345" are gone and the four decimals are exact. The amount
    // has 15 significant digits, so storing it in a narrow floating type would show here.
    EXPECT_EQ(text(*row, "EN_YFBXJE"), "12345678901.2345");
    EXPECT_EQ(text(*row, "EN_YFLXJE"), "0.0001");
    // The largest amount a save accepts; 100000000000, just 0.0001 more, is refused in the test of
    // bad values.
    EXPECT_EQ(text(*row, "EN_YFBJJE"), "99999999999.9999");
    EXPECT_EQ(text(*row, "EN_SJJE"), "1000.0000");
    EXPECT_EQ(text(*row, "EN_LXJE"), "0.0000");
    EXPECT_EQ(text(*row, "EN_BJJE"), "1000.5000");
    EXPECT_EQ(text(*row, "EN_EWBCJE"), "0.0000");
    EXPECT_EQ(text(*row, "VC_DBJGBH"), "91310000MA1FL0XX3B");
    EXPECT_EQ(row->value("L_sfwy").integer(), 0);
    EXPECT_EQ(text(*row, "VC_FZRWYYY"), "资金周转困难");
    EXPECT_EQ(text(*row, "VC_DBJGBLYYY"), "担保人代偿能力不足");
    EXPECT_EQ(text(*row, "VC_BZ"), "已召开持有人会议");
    EXPECT_EQ(row->value("L_SFZTGZ").integer(), 1);
    EXPECT_EQ(row->value("L_CLBZ").integer(), 1); // a record made by hand
    // The document has no VC_LLR: the server takes the user from the session. call() works as
    // admin, while a session from openSession records its own user.
    EXPECT_EQ(text(*row, "VC_LLR"), identity("admin"));

    // Typed fields: amounts exact with four places, dates as dates, codes as integers.
    const auto &amount = row->field(row->fieldIndex("EN_YFBXJE"));
    EXPECT_EQ(amount.type, ado::FieldType::Decimal);
    EXPECT_EQ(amount.scale, 4);
    EXPECT_EQ(row->field(row->fieldIndex("D_WYRQ")).type, ado::FieldType::Date);
    // The same column was read as l_SCLB above. Field names in an answer are found whatever their
    // case, unlike the attribute names that set() compares.
    EXPECT_EQ(row->field(row->fieldIndex("L_SCLB")).type, ado::FieldType::Int32);

    // The withdrawal date, when given, reads back as a date.
    Attributes withdrawn = newRecord(bond, "2019-04-01");
    set(withdrawn, "D_CXWY", "2019-06-30");
    // Another date is another key, so this second add for the same bond is no duplicate. Its
    // number must be higher than the first one's.
    ASSERT_GT(call("ymDovarn_Add", document("param", withdrawn)).status, added.status);
    EXPECT_EQ(formatDate(item(bond, "2019-04-01")->value("D_CXWY").date()), "2019-06-30");
}

// Adds four records around January 2001 and lists that month, first for every market and then for
// one. The records lie on the first day, in the middle, on the last day and one day after, so an
// end date wrongly left out or a range one day too long changes the count.
TEST_P(AnnouncementTest, ListFiltersByMarketAndInclusiveDateRangeNewestFirst)
{
    // Takes many bonds because the list may begin with a long run from one market, and the search
    // below has to reach a bond of a second market.
    const std::vector<Bond> two = bonds(400);
    // A bond of another market than the first.
    const Bond first = two.front();
    const Bond other =
        *std::find_if(two.begin(), two.end(), [&](const Bond &b) { return b.sclb != first.sclb; });
    // Dates far before the sample's five years.
    for (const auto &[bond, date] : {std::pair{first, "2001-01-01"},
                                     {first, "2001-01-31"},
                                     {other, "2001-01-15"},
                                     {first, "2001-02-01"}})
        ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond, date))).status, 0);

    // Both 2001-01-01 and 2001-01-31 count as inside, and 2001-02-01 falls out, which leaves three
    // of the four records.
    const ado::RecordSetPtr all = list("0", "2001-01-01", "2001-01-31");
    ASSERT_EQ(all->recordCount(), 3u);
    std::vector<std::string> dates;
    for (all->moveFirst(); !all->eof(); all->moveNext())
        dates.push_back(formatDate(all->value("D_WYRQ").date()));
    // The records were added in the order 01, 31, 15, so neither the order of entry nor its
    // reverse would give this result; it must come from sorting by date.
    EXPECT_EQ(dates, (std::vector<std::string>{"2001-01-31", "2001-01-15", "2001-01-01"}));

    // The record of 2001-01-15 belongs to the other market, so of the three in the month two
    // remain.
    const ado::RecordSetPtr market = list(std::to_string(first.sclb), "2001-01-01", "2001-01-31");
    ASSERT_EQ(market->recordCount(), 2u);
    for (market->moveFirst(); !market->eof(); market->moveNext())
        EXPECT_EQ(market->value("L_SCLB").integer(), first.sclb);

    // The list's fields, in the list's order, with a Null withdrawal date absent;
    // the row version last and hidden.
    const std::vector<std::string> expected{
        "VC_ISIN", "VC_ZQDM",   "VC_ZQJC",    "L_SCLB",    "D_YWRQ",       "D_FBRQ",  "D_WYRQ",
        "D_CXWY",  "VC_WYJD",   "EN_YFBXJE",  "EN_YFLXJE", "EN_YFBJJE",    "EN_SJJE", "EN_LXJE",
        "EN_BJJE", "EN_EWBCJE", "VC_FZRWYYY", "VC_DBJGBH", "VC_DBJGBLYYY", "L_SFWY",  "L_SFZTGZ",
        "VC_BZ",   "L_CLBZ",    "VC_LLR",     "L_BBH"};
    // An assertion, not an expectation, because the loop below uses the field number as an index
    // into the expected names.
    ASSERT_EQ(all->fieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < all->fieldCount(); ++i) {
        EXPECT_EQ(all->field(i).name, expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(all->field(i).hidden, expected[static_cast<std::size_t>(i)] == "L_BBH");
    }
    // The loop that collected the dates left the record set past its last row, so it must go back
    // before a value can be read.
    all->moveFirst();
    EXPECT_TRUE(all->value("D_CXWY").isNull());
    EXPECT_EQ(all->field(all->fieldIndex("EN_SJJE")).type, ado::FieldType::Decimal);
}

// Each case spoils one attribute and leaves the others valid, so the error has just one attribute
// to name. The answer must also carry no XML, so a caller cannot take a refusal for an empty list.
TEST_P(AnnouncementTest, ListRejectsUnreadableParameters)
{
    struct Case
    {
        const char *name;
        Attributes attributes;
        const char *named; // what the error text must mention
    };
    // The dates must have the form year-month-day with dashes. "1 OR 1=1" begins with a valid
    // market code, so reading just the leading digit would let it through.
    const Case cases[] = {
        {"missing end", {{"ywlb", "1"}, {"Sclb", "0"}, {"dtpBegin", "2020-01-01"}}, "dtpEnd"},
        {"month 13",
         {{"ywlb", "1"}, {"Sclb", "0"}, {"dtpBegin", "2020-13-01"}, {"dtpEnd", "2020-12-31"}},
         "dtpBegin"},
        {"other date form",
         {{"ywlb", "1"}, {"Sclb", "0"}, {"dtpBegin", "2020/01/01"}, {"dtpEnd", "2020-12-31"}},
         "dtpBegin"},
        {"unknown market",
         {{"ywlb", "1"}, {"Sclb", "9"}, {"dtpBegin", "2020-01-01"}, {"dtpEnd", "2020-12-31"}},
         "Sclb"},
        {"market not a number",
         {{"ywlb", "1"},
          {"Sclb", "1 OR 1=1"},
          {"dtpBegin", "2020-01-01"},
          {"dtpEnd", "2020-12-31"}},
         "Sclb"},
        {"unknown category",
         {{"ywlb", "2"}, {"Sclb", "0"}, {"dtpBegin", "2020-01-01"}, {"dtpEnd", "2020-12-31"}},
         "ywlb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call("ymDovarn_List", document("param", c.attributes));
        EXPECT_EQ(answer.status, Status::BadParameter);
        EXPECT_NE(answer.error.find(c.named), std::string::npos) << answer.error;
        EXPECT_TRUE(answer.xml.empty());
    }
}

// Sends a valid document with one attribute spoilt at a time. Each answer must be BadParameter and
// name that attribute, and afterwards the register must hold nothing but the one good record added
// at the start.
TEST_P(AnnouncementTest, AddRejectsBadValuesAndChangesNothing)
{
    // The second bond lends its market code: sent with the first bond's zqnm it is a valid code
    // that belongs to another security, so the server has to compare the two attributes.
    const std::vector<Bond> some = bonds(2);
    const Bond bond = some[0];
    // A security that is no bond, and a bond under another market code.
    const ado::RecordSetPtr stocks = callRows("Stock_List", R"(<param ZQLB="1" SCLB=""/>)");
    ASSERT_GT(stocks->recordCount(), 0u);
    // This number exists in the security list but not among the bonds. It tests the kind of
    // security, where 999999 in the cases below tests a number that is not found.
    const std::string stock = std::to_string(stocks->value("l_zqnm").integer());

    struct Case
    {
        const char *name;
        const char *attribute;
        std::string value; // "<missing>" removes the attribute
    };
    // Several cases lie just beyond a limit: 2019 is no leap year, so February has 28 days; 201
    // characters is one more than the next test stores; 1.23456 has one decimal too many and must
    // be refused, not rounded. An empty value and a missing attribute are separate cases, since
    // some attributes may be empty but must still be present.
    const Case cases[] = {
        {"day that does not exist", "D_WYRQ", "2019-02-29"},
        {"date with time", "D_FBRQ", "2019-03-16 10:00:00"},
        {"empty date", "D_YWRQ", ""},
        {"amount above the limit", "EN_YFBXJE", "100000000000"},
        {"negative amount", "EN_SJJE", "-1.0000"},
        {"five decimals", "EN_LXJE", "1.23456"},
        {"amount not a number", "EN_BJJE", "12a"},
        {"bad thousands grouping", "EN_YFLXJE", "1,23,456.00"},
        {"unknown progress code", "VC_WYJD", "210"},
        {"progress code between the ranges", "VC_WYJD", "501"},
        {"text of 201 characters", "VC_BZ", std::string(201, 'x')},
        {"Chinese text of 201 characters", "VC_FZRWYYY",
         [] {
             // Each of these characters takes three bytes in UTF-8, so the text is 603 bytes long.
             // With the next test, where 200 of them (600 bytes) are stored, it shows that the
             // limit counts characters and not bytes.
             std::string s;
             for (int i = 0; i < 201; ++i)
                 s += "违";
             return s;
         }()},
        {"flag out of its table", "L_SFWY", "2"},
        {"empty flag", "L_SFZTGZ", ""},
        {"unknown market", "l_SCLB", "7"},
        {"unknown security", "zqnm", "999999"},
        {"security that is no bond", "zqnm", stock},
        {"market code of another bond", "VC_ISIN", some[1].isin},
        {"empty market code", "VC_ISIN", ""},
        {"check flag out of its table", "cfjy", "x"},
        {"missing guarantor number", "VC_DBJGBH", "<missing>"},
        {"missing former key", "scdm", "<missing>"},
    };
    // Taken before the first good add, so the count at the end must be exactly one higher.
    const std::size_t before = countAll();
    // This add fixes the number from which the last check counts. If it gets n, the good add after
    // the 22 refusals must get n + 1. Its date, 2018-01-01, keeps it clear of the key that the
    // cases use.
    const Answer first = call("ymDovarn_Add", document("param", newRecord(bond, "2018-01-01")));
    ASSERT_GT(first.status, 0) << first.error;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh valid document each time, so that a spoilt attribute does not carry
        // over into the next case.
        Attributes doc = newRecord(bond);
        if (c.value == "<missing>")
            doc = without(doc, c.attribute);
        else
            set(doc, c.attribute, c.value);
        const Answer answer = call("ymDovarn_Add", document("param", doc));
        EXPECT_EQ(answer.status, Status::BadParameter) << answer.error;
        // The error must spell the attribute as the document does, for example l_SCLB with its
        // small first letter.
        EXPECT_NE(answer.error.find(c.attribute), std::string::npos) << answer.error;
    }
    EXPECT_EQ(countAll(), before + 1);
    // The cases that leave the key intact would have been stored under this bond and date, so an
    // empty answer shows that none of them was.
    EXPECT_EQ(item(bond, "2019-03-15")->recordCount(), 0u);
    // Failed adds use up no number.
    EXPECT_EQ(call("ymDovarn_Add", document("param", newRecord(bond))).status, first.status + 1);
}

// Stores a text at the full length and texts full of quotes, SQL and markup, then reads them back
// unchanged. This covers the way through both the XML and the SQL.
TEST_P(AnnouncementTest, TextsAtTheirLimitsAndSqlLikeTextAreStoredAsTheyStand)
{
    const Bond bond = bonds(1).at(0);
    std::string chinese;
    for (int i = 0; i < 200; ++i)
        chinese += "约";
    // The "&amp;" is meant literally: document() has to escape it again, and it must come back as
    // these five characters and not as a single "&".
    const std::string hostile = R"(x'); DROP TABLE dovarn_announcement; -- "quoted" <b>&amp;</b>)";
    Attributes doc = newRecord(bond);
    set(doc, "VC_FZRWYYY", chinese);
    set(doc, "VC_BZ", hostile);
    set(doc, "VC_DBJGBH", "' OR '1'='1");
    const std::size_t before = countAll();
    ASSERT_GT(call("ymDovarn_Add", document("param", doc)).status, 0);

    const ado::RecordSetPtr row = item(bond, "2019-03-15");
    ASSERT_EQ(row->recordCount(), 1u);
    EXPECT_EQ(text(*row, "VC_FZRWYYY"), chinese);
    EXPECT_EQ(text(*row, "VC_BZ"), hostile);
    EXPECT_EQ(text(*row, "VC_DBJGBH"), "' OR '1'='1");
    EXPECT_EQ(countAll(), before + 1); // the table is there, with nothing else changed

    // A key value holding SQL finds nothing and harms nothing.
    Bond fake = bond;
    fake.isin = "' OR 1=1 --";
    EXPECT_EQ(item(fake, "2019-03-15")->recordCount(), 0u);
    // If the quote ended the SQL text, the condition 1=1 would match records. NotFound and the
    // unchanged count show that the value was compared as plain text.
    EXPECT_EQ(call("ymDovarn_Del", deleteDocument(fake, "2019-03-15")).status, Status::NotFound);
    EXPECT_EQ(countAll(), before + 1);
}

TEST_P(AnnouncementTest, AddOntoAnExistingKeyFails)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const std::size_t before = countAll();
    // Has the same key and a different VC_BZ, so that reading the record afterwards tells a
    // refusal from a silent overwrite.
    Attributes again = newRecord(bond);
    set(again, "VC_BZ", "第二次");
    const Answer answer = call("ymDovarn_Add", document("param", again));
    EXPECT_EQ(answer.status, Status::Duplicate);
    EXPECT_NE(answer.error.find("已存在"), std::string::npos) << answer.error;
    EXPECT_EQ(countAll(), before);
    EXPECT_EQ(text(*item(bond, "2019-03-15"), "VC_BZ"), "已召开持有人会议");
}

// The embedded file numbers its records from a counter: an add that meets a number
// taken already (a counter set back by hand) is refused and writes nothing, and the
// next add, once the counter is right again, goes through.
TEST_P(AnnouncementTest, AnAddMeetingATakenNumberIsRefusedAndTheNextStillGoesThrough)
{
    if (isPostgres())
        GTEST_SKIP() << "PostgreSQL numbers its records from a sequence";
    const std::vector<Bond> two = bonds(2);
    const Answer first = call("ymDovarn_Add", document("param", newRecord(two[0])));
    ASSERT_GT(first.status, 0) << first.error;
    // Setting the counter back by one makes the next add draw the number that the first record
    // already has.
    const std::size_t before = countAll();
    runSql(QStringLiteral("UPDATE id_counter SET value = value - 1"));
    // Uses another bond, so the key itself is free and the duplicate can come from the record
    // number alone.
    const Answer refused = call("ymDovarn_Add", document("param", newRecord(two[1])));
    EXPECT_EQ(refused.status, Status::Duplicate) << refused.error;
    EXPECT_EQ(countAll(), before);

    // Raising the counter by one is right only if the refused add left it alone. With n as the
    // first number, the next add then gets n + 1; had the refusal used up a number, it would get n
    // + 2.
    runSql(QStringLiteral("UPDATE id_counter SET value = value + 1"));
    const Answer next = call("ymDovarn_Add", document("param", newRecord(two[1])));
    EXPECT_EQ(next.status, first.status + 1) << next.error;
    EXPECT_EQ(text(*item(two[1], "2019-03-15"), "VC_BZ"), "已召开持有人会议");
}

TEST_P(AnnouncementTest, EditChangesValuesAndRecordsTheEditor)
{
    const Bond bond = bonds(1).at(0);
    // Kept to show below that an edit answers with the number of the record it changed and does
    // not give it a new one.
    const std::int32_t id = call("ymDovarn_Add", document("param", newRecord(bond))).status;
    ASSERT_GT(id, 0);

    // Edits under another user than the one who added the record, so that the change of VC_LLR can
    // be seen.
    const auto editor = openSession(QStringLiteral("editor"));
    Attributes doc = editOf(newRecord(bond), bond, "2019-03-15");
    set(doc, "EN_SJJE", "2,500.75");
    set(doc, "VC_WYJD", "901");
    set(doc, "D_CXWY", "2019-05-01");
    set(doc, "L_SFWY", "1");
    const Answer edited = editor->call("ymDovarn_Edit", document("param", doc));
    ASSERT_GE(edited.status, 0) << edited.error;
    EXPECT_EQ(edited.status, id);

    const ado::RecordSetPtr row = item(bond, "2019-03-15");
    ASSERT_EQ(row->recordCount(), 1u);
    EXPECT_EQ(text(*row, "EN_SJJE"), "2500.7500");
    EXPECT_EQ(text(*row, "VC_WYJD"), "901");
    EXPECT_EQ(formatDate(row->value("D_CXWY").date()), "2019-05-01");
    EXPECT_EQ(row->value("L_sfwy").integer(), 1);
    EXPECT_EQ(text(*row, "VC_LLR"), identity("editor"));
}

// Sends documents that are not proper XML or that hold characters XML does not allow. The server
// must refuse them whole; reading as far as possible would store a shortened text or delete a
// record.
TEST_P(AnnouncementTest, IllFormedDocumentsChangeNothing)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const std::size_t before = countAll();
    const std::string edit = document("param", editOf(newRecord(bond), bond, "2019-03-15"));
    // Changes the finished XML text and not the attribute list, because document() would escape
    // the markup. The text to replace must occur in the edit document: if it is not found,
    // replace() throws.
    const auto replaced = [&](const std::string &from, const std::string &to) {
        std::string doc = edit;
        doc.replace(doc.find(from), from.size(), to);
        return doc;
    };

    struct Case
    {
        const char *method;
        std::string params;
        const char *attribute;
    };
    // Valid as it stands, so the two delete cases made from it fail because of what is put into
    // them.
    const std::string del = deleteDocument(bond, "2019-03-15");
    std::string delCutDate = del;
    // The 10 is the length of the date. A reader that stopped at the zero character would see a
    // valid 2019-03-15 and delete the record.
    delCutDate.replace(delCutDate.find("2019-03-15"), 10, "2019-03-15&#0;junk");
    // The first case cuts off the closing "/>" and adds a second L_CLBZ, which XML forbids. The
    // others use a reference to character zero, an entity that is not defined and a raw escape
    // character.
    const Case cases[] = {
        // The first of two would delete the manual record.
        {"ymDovarn_Del", del.substr(0, del.size() - 2) + " L_CLBZ=\"2\"/>", "L_CLBZ"},
        {"ymDovarn_Edit", replaced("已召开持有人会议", "保留&#0;这段文字会丢失"), "VC_BZ"},
        {"ymDovarn_Edit", replaced("已召开持有人会议", "&foo;"), "VC_BZ"},
        {"ymDovarn_Edit", replaced("已召开持有人会议", "a\x1b[31m"), "VC_BZ"},
        {"ymDovarn_Del", delCutDate, "D_WYRQ"},
    };
    for (const Case &c : cases) {
        const Answer answer = call(c.method, c.params);
        EXPECT_EQ(answer.status, Status::BadParameter) << c.params;
        EXPECT_NE(answer.error.find(c.attribute), std::string::npos) << answer.error;
    }
    EXPECT_EQ(countAll(), before);
    EXPECT_EQ(text(*item(bond, "2019-03-15"), "VC_BZ"), "已召开持有人会议");
}

TEST_P(AnnouncementTest, StoredControlCharactersAnswerAsWellFormedXml)
{
    // A row written past the server, before texts were checked: the answer must still
    // be XML 1.0 (the fixture's strict parser checks every answer).
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    // Goes straight to the database because the server itself refuses such characters on the way
    // in.
    runSql(QStringLiteral("UPDATE dovarn_announcement SET VC_BZ = ?, VC_DBJGBH = ?, "
                          "VC_DBJGBLYYY = ? WHERE VC_ISIN = ?"),
           {QString::fromUtf8("旧\x01数据\x1b"), QString::fromUtf8("a\tb\r\nc\\d"),
            QStringLiteral("\\N"), QString::fromStdString(bond.isin)});
    const ado::RecordSetPtr row = item(bond, "2019-03-15");
    ASSERT_EQ(row->recordCount(), 1u);
    // The two control characters, 0x01 and 0x1B, each become one U+FFFD and the text around them
    // stays.
    EXPECT_EQ(text(*row, "VC_BZ"), "旧\uFFFD数据\uFFFD");
    // Allowed controls and backslashes come back as stored; a text "\N" is no Null.
    EXPECT_EQ(text(*row, "VC_DBJGBH"), "a\tb\r\nc\\d");
    // A backslash followed by N marks a Null in PostgreSQL's text format for bulk data, so a
    // mix-up would lose this text.
    EXPECT_EQ(text(*row, "VC_DBJGBLYYY"), "\\N");
    if (!isPostgres()) {
        // SQLite keeps whatever bytes it was given as text, UTF-8 or not.
        runSql(
            QStringLiteral("UPDATE dovarn_announcement SET VC_FZRWYYY = CAST(X'41FF42' AS TEXT)"));
        // The bytes are A, 0xFF and B. 0xFF cannot occur in UTF-8, so it alone is replaced and
        // both letters remain.
        EXPECT_EQ(text(*item(bond, "2019-03-15"), "VC_FZRWYYY"), "A\uFFFDB");
    }
    // The list must cope with the same stored texts as the single record. The sample may have
    // records on that day too, hence at least one.
    EXPECT_GE(list("0", "2019-03-15", "2019-03-15")->recordCount(), 1u);
}

// Two sessions read a record at one version and both save. L_BBH carries the version that was
// read: the first save changes it, so the second no longer matches and must be refused until that
// session reads the record again.
TEST_P(AnnouncementTest, StaleEditIsRefusedAndTheOtherUsersChangeStays)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const auto first = openSession(QStringLiteral("admin"));
    const auto second = openSession(QStringLiteral("editor"));
    const std::string read = itemDocument(bond, "2019-03-15");
    // Gives an empty text when no record was found, so the check that the version is not empty
    // also shows that the record is there.
    const auto versionIn = [](const Answer &answer) {
        const ado::RecordSetPtr row = rows(answer);
        return row->recordCount() == 0 ? std::string() : row->value("L_BBH").toString();
    };

    // Both read the record at the same version.
    const std::string version = versionIn(first->call("ymDovarn_Item", read));
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(versionIn(second->call("ymDovarn_Item", read)), version);

    Attributes mine = editOf(newRecord(bond), bond, "2019-03-15");
    set(mine, "L_BBH", version);
    set(mine, "VC_BZ", "第一个会话的修改");
    // Copied after the version was set, so both documents carry the same one and differ in VC_BZ.
    Attributes theirs = mine;
    set(theirs, "VC_BZ", "第二个会话的修改");
    ASSERT_GT(first->call("ymDovarn_Edit", document("param", mine)).status, 0);
    const Answer stale = second->call("ymDovarn_Edit", document("param", theirs));
    // The key still matches here, so this is a different answer from the NotFound that a moved or
    // deleted record gives.
    EXPECT_EQ(stale.status, -3);
    EXPECT_EQ(stale.error, "该记录已被其他用户修改，请刷新后重试。");
    EXPECT_EQ(text(*item(bond, "2019-03-15"), "VC_BZ"), "第一个会话的修改");

    // After reading again the second edit goes through, and counts the version up.
    const std::string fresh = versionIn(second->call("ymDovarn_Item", read));
    EXPECT_NE(fresh, version);
    set(theirs, "L_BBH", fresh);
    ASSERT_GT(second->call("ymDovarn_Edit", document("param", theirs)).status, 0);
    EXPECT_EQ(text(*item(bond, "2019-03-15"), "VC_BZ"), "第二个会话的修改");
    EXPECT_NE(versionIn(first->call("ymDovarn_Item", read)), fresh);

    // A document without the version (or with an empty one) edits as before; a version
    // that is no integer is refused.
    set(mine, "L_BBH", "");
    // By now the second session has saved as well, so the version first put into this document is
    // out of date. The edit still goes through, because an empty version turns the comparison off.
    EXPECT_GT(first->call("ymDovarn_Edit", document("param", mine)).status, 0);
    EXPECT_GT(first->call("ymDovarn_Edit", document("param", without(mine, "L_BBH"))).status, 0);
    set(mine, "L_BBH", "x");
    const Answer bad = first->call("ymDovarn_Edit", document("param", mine));
    EXPECT_EQ(bad.status, Status::BadParameter);
    EXPECT_NE(bad.error.find("L_BBH"), std::string::npos) << bad.error;
}

TEST_P(AnnouncementTest, EditThatChangesTheBondMovesTheKey)
{
    const std::vector<Bond> two = bonds(2);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(two[0]))).status, 0);
    const std::size_t before = countAll();

    // Changes bond and date in one edit, while scdm, sclb and wyrq still name the record as it was
    // stored.
    Attributes doc = editOf(newRecord(two[1], "2019-03-20"), two[0], "2019-03-15");
    EXPECT_EQ(value(doc, "cfjy"), "1");
    const Answer moved = call("ymDovarn_Edit", document("param", doc));
    ASSERT_GT(moved.status, 0) << moved.error;

    EXPECT_EQ(item(two[0], "2019-03-15")->recordCount(), 0u);
    const ado::RecordSetPtr row = item(two[1], "2019-03-20");
    ASSERT_EQ(row->recordCount(), 1u);
    // The document holds no zqdm or zqjc, so the server must have looked them up again for the new
    // bond.
    EXPECT_EQ(text(*row, "vc_zqdm"), two[1].zqdm);
    EXPECT_EQ(text(*row, "vc_zqjc"), two[1].zqjc);
    // The same count as before the edit: the record was moved and no copy stayed behind.
    EXPECT_EQ(countAll(), before);
}

// Covers three ways an edit can miss: its new key is taken, its former key is in no record, or its
// former key matches except for the processing flag.
TEST_P(AnnouncementTest, EditOntoAnotherRecordOrOfAVanishedRecordFails)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond, "2019-03-15"))).status, 0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond, "2019-03-16"))).status, 0);

    // Moving the first onto the second's key.
    Answer answer =
        call("ymDovarn_Edit",
             document("param", editOf(newRecord(bond, "2019-03-16"), bond, "2019-03-15")));
    EXPECT_EQ(answer.status, Status::Duplicate) << answer.error;
    // The refused move must leave the first record under its old key.
    EXPECT_EQ(item(bond, "2019-03-15")->recordCount(), 1u);

    // A former key that no record has: never a silent success.
    answer = call("ymDovarn_Edit",
                  document("param", editOf(newRecord(bond, "2019-03-17"), bond, "2019-03-17")));
    EXPECT_EQ(answer.status, Status::NotFound);
    EXPECT_NE(answer.error.find("不存在"), std::string::npos) << answer.error;
    // The processing flag is part of the key.
    answer = call("ymDovarn_Edit",
                  document("param", editOf(newRecord(bond, "2019-03-15"), bond, "2019-03-15", 2)));
    // A record with this bond and date exists with flag 1. The edit asks for flag 2 and so must
    // not touch it.
    EXPECT_EQ(answer.status, Status::NotFound);
}

TEST_P(AnnouncementTest, DeleteRemovesTheRecordAndAVanishedKeyFails)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const std::size_t before = countAll();

    // The same bond and date with flag 2 must not delete the manual record; the count below would
    // be off if it did.
    EXPECT_EQ(call("ymDovarn_Del", deleteDocument(bond, "2019-03-15", 2)).status, Status::NotFound);
    const Answer removed = call("ymDovarn_Del", deleteDocument(bond, "2019-03-15"));
    EXPECT_GE(removed.status, 0) << removed.error;
    EXPECT_EQ(countAll(), before - 1);
    EXPECT_EQ(item(bond, "2019-03-15")->recordCount(), 0u);

    const Answer again = call("ymDovarn_Del", deleteDocument(bond, "2019-03-15"));
    EXPECT_EQ(again.status, Status::NotFound);
    EXPECT_FALSE(again.error.empty());

    // The flag 3 is outside the two known values, so it is refused as a bad parameter and not
    // merely reported as not found.
    const Answer bad = call("ymDovarn_Del", document("Params", {{"VC_ISIN", bond.isin},
                                                                {"l_SCLB", "1"},
                                                                {"D_WYRQ", "2019-03-15"},
                                                                {"L_CLBZ", "3"}}));
    EXPECT_EQ(bad.status, Status::BadParameter);
    EXPECT_NE(bad.error.find("L_CLBZ"), std::string::npos) << bad.error;
}

// Calls the methods directly with each user's session, since a client that hides a button does not
// protect the data. Editor may add and edit but not delete, auditor the other way round, and the
// remaining users may just read.
TEST_P(AnnouncementTest, RightsAreCheckedByTheMethodsThemselves)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const std::size_t before = countAll();
    // The add and the delete are sent again at the end by users who have the right. Their success
    // there shows that the refusals came from the rights and not from the documents.
    const std::string add = document("param", newRecord(bond, "2019-04-01"));
    const std::string edit = document("param", editOf(newRecord(bond), bond, "2019-03-15"));
    const std::string del = deleteDocument(bond, "2019-03-15");

    struct Case
    {
        const char *user;
        bool mayAddEdit, mayDelete;
    };
    for (const Case c :
         {Case{"viewer", false, false}, Case{"editor", true, false}, Case{"auditor", false, true},
          Case{"", false, false}, Case{"nobody", false, false}}) {
        SCOPED_TRACE(c.user);
        // Of the five cases this picks out "nobody". Viewer has no rights to change anything
        // either but may open the register, and the empty user is handled below.
        if (isPostgres() && !std::string(c.user).empty() && std::string(c.user) != "viewer" &&
            !c.mayAddEdit && !c.mayDelete) {
            // A role in none of the groups cannot even open the register.
            QString error;
            EXPECT_FALSE(Server::open(configFor(QString::fromLatin1(c.user)), &error));
            EXPECT_TRUE(error.contains(QStringLiteral("用户组"))) << error.toStdString();
            continue;
        }
        if (isPostgres() && std::string(c.user).empty())
            continue; // every PostgreSQL session has a user
        // With SQLite this also opens a session for the empty user, who must then be refused like
        // any other user without rights.
        const auto session = openSession(QString::fromLatin1(c.user));
        if (!c.mayAddEdit) {
            for (const auto &[method, params] :
                 {std::pair{"ymDovarn_Add", add}, {"ymDovarn_Edit", edit}}) {
                const Answer answer = session->call(method, params);
                EXPECT_EQ(answer.status, Status::NoRight) << method;
                EXPECT_NE(answer.error.find("权限"), std::string::npos) << answer.error;
            }
        }
        if (!c.mayDelete) {
            const Answer answer = session->call("ymDovarn_Del", del);
            EXPECT_EQ(answer.status, Status::NoRight);
            EXPECT_FALSE(answer.error.empty());
        }
        // Reading needs no right.
        EXPECT_EQ(session->call("ymDovarn_Item", itemDocument(bond, "2019-03-15")).status, 0);
    }
    EXPECT_EQ(countAll(), before);

    // With the right, the same documents go through.
    EXPECT_GT(openSession(QStringLiteral("editor"))->call("ymDovarn_Add", add).status, 0);
    EXPECT_GE(openSession(QStringLiteral("auditor"))->call("ymDovarn_Del", del).status, 0);
    // One record added and one deleted since the last count, so the number is the same again.
    EXPECT_EQ(countAll(), before);
}

TEST_P(AnnouncementTest, ItemAnswersOneRecordByTheWholeKeyAndBothWithoutTheFlag)
{
    // The sample holds automatic twins of some manual records.
    const ado::RecordSetPtr all = list("0", "1900-01-01", "9999-12-31");
    // Collects the processing flags seen for each key as bits: a manual record gives 1, an
    // automatic one 2. A key that has both reaches 1 | 2 = 3, whichever comes first in the list.
    std::map<std::tuple<std::string, std::int64_t, double>, int> flags;
    std::optional<std::tuple<std::string, std::int64_t, double>> shared;
    for (all->moveFirst(); !all->eof() && !shared; all->moveNext()) {
        const auto key = std::tuple{text(*all, "VC_ISIN"), all->value("L_SCLB").integer(),
                                    all->value("D_WYRQ").date().days};
        flags[key] |= static_cast<int>(all->value("L_CLBZ").integer());
        if (flags[key] == 3)
            shared = key;
    }
    ASSERT_TRUE(shared) << "the sample has no manual and automatic record with one key";
    const auto &[isin, sclb, days] = *shared;
    const ado::RecordSetPtr rows =
        callRows("ymDovarn_Item", document("Params", {{"VC_ISIN", isin},
                                                      {"l_SCLB", std::to_string(sclb)},
                                                      {"D_WYRQ", formatDate(DateTime{days})}}));
    // The older document, without the processing flag: both, the manual one first.
    ASSERT_EQ(rows->recordCount(), 2u);
    // The row order matters to a caller that reads just the first row: it gets the manual record.
    EXPECT_EQ(rows->value("L_CLBZ").integer(), 1);
    rows->moveNext();
    EXPECT_EQ(rows->value("L_CLBZ").integer(), 2);

    // With it: that record alone.
    for (const int clbz : {1, 2}) {
        const ado::RecordSetPtr one =
            callRows("ymDovarn_Item", document("Params", {{"VC_ISIN", isin},
                                                          {"l_SCLB", std::to_string(sclb)},
                                                          {"D_WYRQ", formatDate(DateTime{days})},
                                                          {"L_CLBZ", std::to_string(clbz)}}));
        ASSERT_EQ(one->recordCount(), 1u) << clbz;
        EXPECT_EQ(one->value("L_CLBZ").integer(), clbz);
    }
    const Answer bad = call("ymDovarn_Item", document("Params", {{"VC_ISIN", isin},
                                                                 {"l_SCLB", std::to_string(sclb)},
                                                                 {"D_WYRQ", "2020-01-01"},
                                                                 {"L_CLBZ", "3"}}));
    EXPECT_EQ(bad.status, Status::BadParameter);
    // This message names the flag by its Chinese label, not by the attribute name as most of the
    // other checks expect.
    EXPECT_NE(bad.error.find("处理标志"), std::string::npos) << bad.error;
}

// Neither document carries L_BBH, so the version check plays no part. The second edit must fail
// because its former key no longer leads to a record.
TEST_P(AnnouncementTest, SecondSessionWithAStaleKeyFailsCleanly)
{
    const std::vector<Bond> two = bonds(2);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(two[0]))).status, 0);
    const auto first = openSession(QStringLiteral("admin"));
    const auto second = openSession(QStringLiteral("editor"));

    // Both opened the record under its key; the first moves it to another bond.
    const Attributes moved = editOf(newRecord(two[1]), two[0], "2019-03-15");
    Attributes stale = editOf(newRecord(two[0]), two[0], "2019-03-15");
    set(stale, "VC_BZ", "第二个会话的修改");
    ASSERT_GT(first->call("ymDovarn_Edit", document("param", moved)).status, 0);
    const Answer answer = second->call("ymDovarn_Edit", document("param", stale));
    EXPECT_EQ(answer.status, Status::NotFound);
    EXPECT_FALSE(answer.error.empty());
    // The second session's text must not have reached the record under its new key.
    EXPECT_EQ(text(*item(two[1], "2019-03-15"), "VC_BZ"), "已召开持有人会议");
    EXPECT_EQ(item(two[0], "2019-03-15")->recordCount(), 0u);
}

TEST_P(AnnouncementTest, ConcurrentEditsOfOneRowLetExactlyOneWin)
{
    if (!isPostgres())
        GTEST_SKIP() << "concurrent writers need the database server";
    const std::vector<Bond> three = bonds(3);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(three[0]))).status, 0);

    // Two sessions, each on its own thread, move the same row to different bonds at
    // the same moment: one wins, the other finds the row gone from under its key.
    std::barrier start(2);
    // Both threads count here, so the counters are atomic. An answer that is neither a success nor
    // NotFound is counted in neither and makes the checks below fail.
    std::atomic<int> wins = 0, notFound = 0;
    // Each thread opens its own session and builds its document before it waits at the barrier.
    // The slow preparation is then over and the two edit calls start as close together as
    // possible.
    auto edit = [&](const Bond &target) {
        const auto session = openSession(QStringLiteral("admin"));
        const std::string doc =
            document("param", editOf(newRecord(target), three[0], "2019-03-15"));
        start.arrive_and_wait();
        const Answer answer = session->call("ymDovarn_Edit", doc);
        if (answer.status > 0)
            ++wins;
        else if (answer.status == Status::NotFound)
            ++notFound;
    };
    std::thread a(edit, three[1]);
    std::thread b(edit, three[2]);
    a.join();
    b.join();
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(notFound, 1);
    // Whichever session won, the row must exist once, under one of the two new bonds. A sum of 2
    // would mean it was doubled, 0 that it was lost.
    EXPECT_EQ(item(three[1], "2019-03-15")->recordCount() +
                  item(three[2], "2019-03-15")->recordCount(),
              1u);
}

// One row of a history answer, as text.
struct HistoryRow
{
    std::string user, operation, field, before, after;
    // Lets a test compare a whole row at once; the output operator below makes a failed comparison
    // readable.
    bool operator==(const HistoryRow &) const = default;
};

std::ostream &operator<<(std::ostream &out, const HistoryRow &r)
{
    return out << r.user << " " << r.operation << " " << r.field << " [" << r.before << "] -> ["
               << r.after << "]";
}

// Leaves the record set past its last row, so a caller that wants to read it again must go back to
// the first.
std::vector<HistoryRow> historyRows(ado::RecordSet &rows)
{
    std::vector<HistoryRow> out;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        out.push_back({text(rows, "VC_XGR"), text(rows, "VC_CZLX"), text(rows, "VC_ZD"),
                       text(rows, "VC_XGQ"), text(rows, "VC_XGH")});
    return out;
}

// Adds, edits and deletes one record under three users, with refused, failed and empty edits in
// between, then reads the whole history. The key is still enough to find it although the record
// itself is gone.
TEST_P(AnnouncementTest, HistoryHoldsEveryChangeNewestFirstAndNothingOfARefusal)
{
    const Bond bond = bonds(1).at(0);
    const auto editor = openSession(QStringLiteral("editor"));
    const auto viewer = openSession(QStringLiteral("viewer"));
    const auto auditor = openSession(QStringLiteral("auditor"));
    ASSERT_GT(editor->call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);

    // An edit of three fields; the refused and the failed edit leave no trace.
    Attributes doc = editOf(newRecord(bond), bond, "2019-03-15");
    set(doc, "EN_SJJE", "2,500.75");
    set(doc, "D_CXWY", "2019-05-01");
    set(doc, "VC_BZ", "已撤销");
    EXPECT_EQ(viewer->call("ymDovarn_Edit", document("param", doc)).status, Status::NoRight);
    ASSERT_GT(call("ymDovarn_Edit", document("param", doc)).status, 0);
    EXPECT_EQ(call("ymDovarn_Edit", document("param", editOf(newRecord(bond), bond, "2019-01-01")))
                  .status,
              Status::NotFound);
    // Saving without a change changes nothing, so it is no change in the history either.
    ASSERT_GT(call("ymDovarn_Edit", document("param", doc)).status, 0);
    ASSERT_GE(auditor->call("ymDovarn_Del", deleteDocument(bond, "2019-03-15")).status, 0);

    const ado::RecordSetPtr answer = callRows("ymDovarn_History", itemDocument(bond, "2019-03-15"));
    const std::vector<HistoryRow> rows = historyRows(*answer);
    // An add or a delete writes one row for each of the 23 fields from VC_ISIN to L_CLBZ in the
    // list's order, without VC_LLR and L_BBH. The edit writes its three changed fields. So rows 0
    // to 22 are the delete, 23 to 25 the edit and 26 to 48 the add.
    ASSERT_EQ(rows.size(), 23u + 3u + 23u);

    // Newest first: the delete with the whole record as it was, ...
    const std::string auditorName = identity("auditor"), adminName = identity("admin"),
                      editorName = identity("editor");
    EXPECT_EQ(rows[0], (HistoryRow{auditorName, "删除", "VC_ISIN", bond.isin, ""}));
    EXPECT_EQ(rows[3], (HistoryRow{auditorName, "删除", "L_SCLB", std::to_string(bond.sclb), ""}));
    // Within the delete the row number is the field's place in the list: D_CXWY is number 7. In
    // the add it is 26 more, so the same field is row 33 there.
    EXPECT_EQ(rows[7], (HistoryRow{auditorName, "删除", "D_CXWY", "2019-05-01", ""}));
    EXPECT_EQ(rows[12], (HistoryRow{auditorName, "删除", "EN_SJJE", "2500.7500", ""}));
    EXPECT_EQ(rows[22], (HistoryRow{auditorName, "删除", "L_CLBZ", "1", ""}));
    // ... the edit with just its three fields, in the list's order, ...
    EXPECT_EQ(rows[23], (HistoryRow{adminName, "修改", "D_CXWY", "", "2019-05-01"}));
    EXPECT_EQ(rows[24], (HistoryRow{adminName, "修改", "EN_SJJE", "1000.0000", "2500.7500"}));
    EXPECT_EQ(rows[25], (HistoryRow{adminName, "修改", "VC_BZ", "已召开持有人会议", "已撤销"}));
    // ... and the add with the whole new record.
    EXPECT_EQ(rows[26], (HistoryRow{editorName, "新增", "VC_ISIN", "", bond.isin}));
    EXPECT_EQ(rows[27], (HistoryRow{editorName, "新增", "VC_ZQDM", "", bond.zqdm}));
    EXPECT_EQ(rows[30], (HistoryRow{editorName, "新增", "D_YWRQ", "", "2019-03-18"}));
    // The whole record is written for an add, so a field that was left empty still has its row,
    // with nothing before and nothing after.
    EXPECT_EQ(rows[33], (HistoryRow{editorName, "新增", "D_CXWY", "", ""}));
    EXPECT_EQ(rows[35], (HistoryRow{editorName, "新增", "EN_YFBXJE", "", "12345678901.2345"}));
    EXPECT_EQ(rows[48], (HistoryRow{editorName, "新增", "L_CLBZ", "", "1"}));

    // The database's clock, newest first; every row carries the record's key.
    double previous = 1e9;
    for (answer->moveFirst(); !answer->eof(); answer->moveNext()) {
        const double when = answer->value("D_XGSJ").date().days;
        // Equal times are allowed, because the rows written by one change may share one time.
        EXPECT_LE(when, previous);
        previous = when;
        EXPECT_EQ(text(*answer, "VC_ISIN"), bond.isin);
        EXPECT_EQ(formatDate(answer->value("D_WYRQ").date()), "2019-03-15");
    }
    const QDate today = QDate::currentDate();
    const DateTime day = *makeDate(today.year(), today.month(), today.day());
    // After the loop this holds the oldest time, that of the add. It must fall on the current day,
    // which needs the test's clock and the database's to agree on the date.
    EXPECT_GE(previous, day.days);
    EXPECT_LT(previous, day.days + 1);

    // Another record's history is not this one's.
    EXPECT_EQ(callRows("ymDovarn_History", itemDocument(bond, "2019-03-16"))->recordCount(), 0u);
    // The date is missing from this key, so the request is refused and does not answer with the
    // history of several records.
    EXPECT_EQ(call("ymDovarn_History", "<Params VC_ISIN=\"x\" l_SCLB=\"1\"/>").status,
              Status::BadParameter);
}

TEST_P(AnnouncementTest, HistoryFollowsARecordWhoseKeyMovedAndReadsForViewers)
{
    const std::vector<Bond> two = bonds(2);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(two[0]))).status, 0);
    ASSERT_GT(call("ymDovarn_Edit",
                   document("param", editOf(newRecord(two[1], "2019-03-20"), two[0], "2019-03-15")))
                  .status,
              0);

    // Read under the new key, the history includes the add under the old one.
    const auto viewer = openSession(QStringLiteral("viewer"));
    const ado::RecordSetPtr moved =
        rows(viewer->call("ymDovarn_History", itemDocument(two[1], "2019-03-20")));
    const std::vector<HistoryRow> history = historyRows(*moved);
    ASSERT_FALSE(history.empty());
    // The edit is the newest change, and VC_ISIN is the first of its changed fields in the list's
    // order, so it heads the answer. The last row belongs to the add made under the old key.
    EXPECT_EQ(history.front().operation, "修改");
    EXPECT_EQ(history.front().field, "VC_ISIN");
    EXPECT_EQ(history.front().before, two[0].isin);
    EXPECT_EQ(history.back().operation, "新增");
    // Read under the old key, the record's history is found too.
    EXPECT_EQ(callRows("ymDovarn_History", itemDocument(two[0], "2019-03-15"))->recordCount(),
              history.size());
}

TEST_P(AnnouncementTest, HistoryListAnswersThePeriodsChanges)
{
    const Bond bond = bonds(1).at(0);
    ASSERT_GT(call("ymDovarn_Add", document("param", newRecord(bond))).status, 0);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    auto period = [](const QString &from, const QString &to) {
        return document("param", {{"dtpBegin", from.toStdString()}, {"dtpEnd", to.toStdString()}});
    };
    // One add gives 23 rows, one for each recorded field. The exact number also needs the sample
    // to bring no changes of its own for yesterday or today.
    EXPECT_EQ(callRows("ymDovarn_HistoryList", period(today, today))->recordCount(), 23u);
    // The end day counts in full: the add happened some time during today and is still found.
    EXPECT_EQ(callRows("ymDovarn_HistoryList", period(yesterday, today))->recordCount(), 23u);
    EXPECT_EQ(callRows("ymDovarn_HistoryList", period(yesterday, yesterday))->recordCount(), 0u);
    // A period that ends before it begins is an error and not an empty answer.
    EXPECT_EQ(call("ymDovarn_HistoryList", period(today, yesterday)).status, Status::BadParameter);
}

// Runs each test once for SQLite and once for PostgreSQL. Where the two differ, the tests ask
// isPostgres() and skip or adapt.
INSTANTIATE_TEST_SUITE_P(Backends, AnnouncementTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace ym::server::test
