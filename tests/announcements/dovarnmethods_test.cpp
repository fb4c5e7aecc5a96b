// The announcements' business methods: the documents they send, attribute by
// attribute, and how their failures are reported; the calls against the real server.
#include "announcements/dovarnmethods.h"
#include "announcements/dovarnrecord.h"
#include "host/tb/dataservice.h"
#include "tests/dialogs/testbonds.h"
#include "tests/dialogs/xmlattributes.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/qtprinters.h"
#include "tests/support/serverfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ym::dovarn;
using ym::test::MsgBoxRecorder;
using ym::test::ReadRoot;
using ym::test::ServerFixture;

namespace {

// Checks the request documents by building them, parsing them back with ReadRoot and comparing
// root name, attribute names, order and values. Failure reporting is checked by replacing the
// business backend, which is shared state, with one that fails, while a recorder collects the
// message boxes. The last tests send the same calls to a real server and read the stored records
// back.
ym::DateTime date(int y, int m, int d)
{
    return *ym::makeDate(y, m, d);
}

// Builds the five-part identifier of a list node. The order matters, since DeleteDocument picks
// its key out by position; the fourth part may be an empty variant.
ym::Variant nodeId(const std::string &isin, int sclb, ym::DateTime wyrq, ym::Variant cxwy, int clbz)
{
    return ym::Variant(ym::VariantArray{isin, sclb, wyrq, std::move(cxwy), clbz});
}

using Names = std::vector<std::string>;

// A backend that fails every call with the given text.
class FailingBackend
{
public:
    // Replaces the shared backend at once. The lambda keeps a pointer to this object, so the
    // object must stay alive and in place while it is installed.
    explicit FailingBackend(std::string error)
    {
        // The method name is noted before the failure is returned, so refused calls are counted
        // too.
        SetBusinessBackend([this, error](std::string_view method, std::string_view) {
            methods.emplace_back(method);
            return BusinessAnswer{-1, {}, error};
        });
    }
    // Removes the lambda before the object it points to is gone. It leaves an empty backend and
    // does not bring back an earlier one.
    ~FailingBackend() { SetBusinessBackend({}); }
    std::vector<std::string> methods;
};

} // namespace

TEST(DovarnDocuments, ItemCarriesTheWholeKeyTrimmed)
{
    // The first two values carry trailing or leading blanks on purpose; the expected attributes
    // have none.
    const auto root = ReadRoot(ItemDocument(QStringLiteral(" XS0001 "), QStringLiteral("1 "),
                                            date(2024, 3, 15), QStringLiteral("2")));
    ASSERT_TRUE(root.ok);
    EXPECT_EQ(root.name, "Params");
    // Compares an ordered list, so an extra, missing or moved attribute fails as well.
    EXPECT_EQ(root.names(), (Names{"VC_ISIN", "l_SCLB", "D_WYRQ", "L_CLBZ"}));
    EXPECT_EQ(root["VC_ISIN"], "XS0001");
    EXPECT_EQ(root["l_SCLB"], "1");
    EXPECT_EQ(root["D_WYRQ"], "2024-03-15");
    EXPECT_EQ(root["L_CLBZ"], "2");
}

TEST(DovarnDocuments, DeleteCarriesTheDeleteKeyOfTheNodeIdentifier)
{
    // The identifier has five parts but the document four attributes: the fourth part, 2024-01-05,
    // must not be sent.
    const auto root =
        ReadRoot(DeleteDocument(nodeId("XS0002", 2, date(2023, 12, 1), date(2024, 1, 5), 2)));
    ASSERT_TRUE(root.ok);
    EXPECT_EQ(root.name, "Params");
    EXPECT_EQ(root.names(), (Names{"VC_ISIN", "l_SCLB", "D_WYRQ", "L_CLBZ"}));
    EXPECT_EQ(root["VC_ISIN"], "XS0002");
    EXPECT_EQ(root["l_SCLB"], "2");
    EXPECT_EQ(root["D_WYRQ"], "2023-12-01");
    EXPECT_EQ(root["L_CLBZ"], "2");

    // A plain string is not an identifier array and is refused with an exception, before any
    // document exists.
    EXPECT_THROW(DeleteDocument(ym::Variant("XS0002")), std::invalid_argument);
}

TEST(DovarnDocuments, LookUpsUseTheirOwnRootsAndEscapeTheValue)
{
    auto bond = ReadRoot(BondInfoDocument(QStringLiteral("1234")));
    ASSERT_TRUE(bond.ok);
    EXPECT_EQ(bond.name, "Param");
    EXPECT_EQ(bond.names(), Names{"ItemID"});
    EXPECT_EQ(bond["ItemID"], "1234");

    // A value that would otherwise end the attribute and add one of its own.
    const QString hostile = QStringLiteral("1\" Extra=\"<&>");
    bond = ReadRoot(BondInfoDocument(hostile));
    ASSERT_TRUE(bond.ok);
    // Still a single attribute: unescaped, the value would have read as ItemID="1" followed by
    // Extra. The next check shows that the text also survives unchanged.
    EXPECT_EQ(bond.names(), Names{"ItemID"});
    EXPECT_EQ(bond["ItemID"], hostile.toStdString());

    // This root is written in lower case, unlike the bond's "Param"; XML names are case-sensitive,
    // so the two are not interchangeable.
    const auto security = ReadRoot(SecurityInfoDocument(-42));
    ASSERT_TRUE(security.ok);
    EXPECT_EQ(security.name, "param");
    EXPECT_EQ(security.names(), Names{"ItemID"});
    EXPECT_EQ(security["ItemID"], "-42");
}

namespace {

// A complete set of values for a new record: the orig fields stay at their defaults. Tests take a
// fresh copy and change what they need. Some values have blanks around them to show the trimming.
SaveValues sampleSave()
{
    SaveValues v;
    v.isin = QStringLiteral("XS0003");
    v.sclb = QStringLiteral(" 1 ");
    v.ywrq = date(2024, 1, 2);
    v.fbrq = date(2024, 1, 3);
    v.wyrq = date(2024, 1, 4);
    v.wyjd = QStringLiteral("203");
    // The seven amounts are sent by position as EN_YFBXJE to EN_EWBCJE. They travel as text:
    // "1,000.0000" keeps its comma, while " 5.0000 " loses its blanks.
    v.amounts = {QStringLiteral("1,000.0000"), QStringLiteral("2.0000"),   QStringLiteral("3.0000"),
                 QStringLiteral("4.0000"),     QStringLiteral(" 5.0000 "), QStringLiteral("6.0000"),
                 QStringLiteral("0.0000")};
    v.dbjgbh = QStringLiteral(" G-1 ");
    v.sfwy = QStringLiteral("0");
    v.fzrwyyy = QStringLiteral("资金链断裂");
    v.dbjgblyyy = QString();
    v.bz = QStringLiteral("备注 #1");
    v.sfztgz = QStringLiteral("1");
    // Held as text, so no value becomes an empty attribute. The former date is a real date, and
    // unset it is sent as 1899-12-30 instead.
    v.cxwy = QString();
    v.zqnm = QStringLiteral("77");
    return v;
}

} // namespace

TEST(DovarnDocuments, SaveDocumentHasItsTwentySixAttributesInOrder)
{
    const auto root = ReadRoot(SaveDocument(sampleSave()));
    ASSERT_TRUE(root.ok);
    EXPECT_EQ(root.name, "param");
    // The key occurs twice under different names: VC_ISIN, l_SCLB and D_WYRQ hold the new values,
    // scdm, sclb and wyrq the former ones. Names differing only in case or prefix are therefore
    // separate attributes.
    EXPECT_EQ(root.names(),
              (Names{"VC_ISIN",   "l_SCLB",    "D_YWRQ",    "D_FBRQ",     "D_WYRQ",       "VC_WYJD",
                     "EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE",    "EN_LXJE",      "EN_BJJE",
                     "EN_EWBCJE", "VC_DBJGBH", "L_SFWY",    "VC_FZRWYYY", "VC_DBJGBLYYY", "VC_BZ",
                     "L_SFZTGZ",  "D_CXWY",    "scdm",      "sclb",       "wyrq",         "cfjy",
                     "zqnm",      "L_CLBZ"}));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"VC_ISIN", "XS0003"},
        {"l_SCLB", "1"},
        {"D_YWRQ", "2024-01-02"},
        {"D_FBRQ", "2024-01-03"},
        {"D_WYRQ", "2024-01-04"},
        {"VC_WYJD", "203"},
        {"EN_YFBXJE", "1,000.0000"},
        {"EN_YFLXJE", "2.0000"},
        {"EN_YFBJJE", "3.0000"},
        {"EN_SJJE", "4.0000"},
        {"EN_LXJE", "5.0000"},
        {"EN_BJJE", "6.0000"},
        {"EN_EWBCJE", "0.0000"},
        {"VC_DBJGBH", "G-1"},
        {"L_SFWY", "0"},
        {"VC_FZRWYYY", "资金链断裂"},
        {"VC_DBJGBLYYY", ""},
        {"VC_BZ", "备注 #1"},
        {"L_SFZTGZ", "1"},
        {"D_CXWY", ""},
        // A new record: no former key, the zero date, and a changed market code.
        {"scdm", ""},
        {"sclb", ""},
        {"wyrq", "1899-12-30"},
        {"cfjy", "1"},
        {"zqnm", "77"},
        {"L_CLBZ", ""}};
    // Compares name and value pairs in sequence, so a value under the wrong name is caught even
    // when both lists hold the same texts.
    EXPECT_EQ(root.attributes, expected);
}

TEST(DovarnDocuments, SaveDocumentCarriesTheRowVersionLastWhenKnown)
{
    SaveValues v = sampleSave();
    // With this value left unset the document has 26 attributes; setting it adds the 27th at the
    // end and leaves the others where they are.
    v.origVersion = QStringLiteral("7");
    const auto root = ReadRoot(SaveDocument(v));
    ASSERT_EQ(root.names().size(), 27u);
    EXPECT_EQ(root.names().back(), "L_BBH");
    EXPECT_EQ(root["L_BBH"], "7");
}

TEST(DovarnDocuments, SaveDocumentMarksAChangedMarketCode)
{
    struct Case
    {
        const char *name;
        QString isin;
        QString origIsin;
        std::string cfjy;
    };
    // cfjy is "1" when isin and origIsin differ in an exact comparison: "xs0003" against "XS0003"
    // gives "1". Two null strings count as equal and give "0", while a new record compares its
    // code with null and gives "1".
    const Case cases[] = {
        {"same bond", QStringLiteral("XS0003"), QStringLiteral("XS0003"), "0"},
        {"other bond", QStringLiteral("XS0004"), QStringLiteral("XS0003"), "1"},
        {"case differs", QStringLiteral("xs0003"), QStringLiteral("XS0003"), "1"},
        {"new record", QStringLiteral("XS0003"), QString(), "1"},
        {"nothing looked up, nothing before", QString(), QString(), "0"},
    };
    for (const Case &c : cases) {
        // A fresh sample for each case, so that nothing carries over from the one before.
        SaveValues v = sampleSave();
        v.isin = c.isin;
        v.origIsin = c.origIsin;
        v.origSclb = QStringLiteral("2");
        v.origWyrq = date(2023, 5, 6);
        v.origClbz = QStringLiteral("1");
        v.cxwy = QStringLiteral("2024-02-01");
        const auto root = ReadRoot(SaveDocument(v));
        EXPECT_EQ(root["cfjy"], c.cfjy) << c.name;
        // The former key goes out as given in each case, including those where the code has not
        // changed.
        EXPECT_EQ(root["scdm"], c.origIsin.toStdString()) << c.name;
        EXPECT_EQ(root["sclb"], "2") << c.name;
        EXPECT_EQ(root["wyrq"], "2023-05-06") << c.name;
        EXPECT_EQ(root["L_CLBZ"], "1") << c.name;
        EXPECT_EQ(root["D_CXWY"], "2024-02-01") << c.name;
    }
}

TEST(DovarnDocuments, SaveDocumentEscapesWhatTheUserTyped)
{
    // Holds all five characters that XML reserves, with both kinds of quotation mark.
    SaveValues v = sampleSave();
    v.bz = QStringLiteral("a\"b<c>&d' e");
    const auto root = ReadRoot(SaveDocument(v));
    ASSERT_TRUE(root.ok);
    // The count stays at 26, so the quotation mark in the text did not close the attribute and
    // start another.
    EXPECT_EQ(root.attributes.size(), 26u);
    EXPECT_EQ(root["VC_BZ"], "a\"b<c>&d' e");
}

TEST(DovarnFailures, EachMethodReportsUnderItsCaption)
{
    struct Case
    {
        const char *method;
        // Returns nothing, so calls with different result types fit into one table; the tests look
        // at their effects only.
        std::function<void()> call;
        QString caption;
    };
    // Declared before the table because the delete case captures it by reference.
    const ym::Variant key = nodeId("XS0001", 1, date(2024, 1, 1), {}, 1);
    const Case cases[] = {
        {"ymDovarn_Item",
         [] {
             ReadAnnouncement(QStringLiteral("XS0001"), QStringLiteral("1"), date(2024, 1, 1),
                              QStringLiteral("1"));
         },
         QStringLiteral("获取债券违约公告记录")},
        {"ymDovarn_Add", [] { AddAnnouncement(QStringLiteral("<param/>")); },
         QStringLiteral("新增数据")},
        {"ymDovarn_Edit", [] { EditAnnouncement(QStringLiteral("<param/>")); },
         QStringLiteral("修改数据")},
        {"ymDovarn_Del", [&key] { DeleteAnnouncements(std::vector<ym::Variant>{key}); },
         QStringLiteral("删除数据")},
        {"ymDovarnStock_Info_Item", [] { BondInfo(QStringLiteral("1")); },
         QStringLiteral("获取债券信息")},
        {"Stockzt_Info_Item", [] { SecurityInfo(1); }, QStringLiteral("获取证券信息")},
    };
    for (const Case &c : cases) {
        {
            // The inner block ends this backend before the next one is installed. Its destructor
            // clears whatever backend is set, so overlapping lifetimes would remove the second.
            FailingBackend backend("服务器拒绝");
            MsgBoxRecorder boxes;
            c.call();
            // Equality with a one-element list also rules out a retry or a second request after
            // the failure.
            EXPECT_EQ(backend.methods, std::vector<std::string>{c.method});
            ASSERT_EQ(boxes.shown.size(), 1u) << c.method;
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("服务器拒绝")) << c.method;
            EXPECT_EQ(boxes.shown[0].caption, c.caption) << c.method;
            EXPECT_EQ(boxes.shown[0].flags, 48) << c.method;
        }
        {
            // Without an error text these stay silent.
            FailingBackend backend("");
            MsgBoxRecorder boxes;
            c.call();
            EXPECT_TRUE(boxes.shown.empty()) << c.method;
        }
    }
}

TEST(DovarnFailures, TheListAlwaysReportsAnError)
{
    // Runs once with a text and once without. Unlike the methods above, the list call shows a box
    // even for an empty text.
    for (const std::string error : {"列表失败", ""}) {
        FailingBackend backend(error);
        MsgBoxRecorder boxes;
        const Answer answer = ListAnnouncements(QStringLiteral("<param/>"));
        // The failure follows from the negative code and not from the text, so it holds in the
        // empty case too.
        EXPECT_TRUE(answer.failed());
        EXPECT_FALSE(answer.records);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString::fromStdString(error));
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("获取债券违约公告列表错误"));
        // The list's box has other flags than the 48 expected from the single-record methods.
        EXPECT_EQ(boxes.shown[0].flags, 16);
    }
}

TEST(DovarnRecord, CodesAndFlags)
{
    // The size is checked first because front and back need a table that is not empty.
    ASSERT_EQ(AnnouncementFields().size(), 24u);
    EXPECT_STREQ(AnnouncementFields().front().name, "VC_ISIN");
    EXPECT_STREQ(AnnouncementFields().back().name, "VC_LLR");
    // The lower-case spelling must be found, so callers need not match the case of the field name.
    // The result is checked before it is dereferenced.
    ASSERT_NE(FindField(u"l_clbz"), nullptr);
    EXPECT_EQ(QString::fromUtf8(FindField(u"l_clbz")->caption), QStringLiteral("处理标志"));

    std::vector<std::string> codes;
    for (const ProgressCode &code : ProgressCodes())
        codes.emplace_back(code.code);
    // The codes are compared in table order and are not consecutive: 209 is followed by 801.
    EXPECT_EQ(codes,
              (Names{"201", "202", "203", "204", "205", "206", "207", "208", "209", "801", "901"}));
    EXPECT_EQ(ProgressText(u"801"), QStringLiteral("其他违约"));
    // 210 lies just past the first run of codes and is not in the table; an unknown code gives an
    // empty text.
    EXPECT_EQ(ProgressText(u"210"), QString());

    // Opposite encodings: 0 is yes for L_SFWY and no for L_SFZTGZ.
    EXPECT_EQ(SfwyText(0), QStringLiteral("是"));
    EXPECT_EQ(SfwyText(1), QStringLiteral("否"));
    EXPECT_EQ(SfztgzText(0), QStringLiteral("否"));
    EXPECT_EQ(SfztgzText(1), QStringLiteral("是"));
    EXPECT_EQ(ClbzText(1), QStringLiteral("手工"));
    EXPECT_EQ(ClbzText(2), QStringLiteral("自动"));
}

TEST(DovarnServer, ABatchDeleteStopsAtTheFirstFailure)
{
    ServerFixture server{QStringLiteral("admin")};
    MsgBoxRecorder boxes;
    const ym::test::Bond bond = ym::test::bondAt(10);
    // Two records of one bond, on 1 and 3 March, leave 2 March free for the identifier that
    // matches no record.
    const ym::Variant first = ym::test::addRecord(bond, date(2018, 3, 1), QString());
    const ym::Variant third = ym::test::addRecord(bond, date(2018, 3, 3), QString());
    // A record that does not exist: its delete fails.
    const ym::Variant ghost =
        nodeId(bond.isin.toStdString(), bond.sclb.toInt(), date(2018, 3, 2), {}, 1);
    // Drops the calls made while adding the records, so what follows counts the batch alone.
    server.clearCalls();

    // The result is the number deleted: the first succeeds, the second fails, and the third is not
    // tried, which leaves 1.
    EXPECT_EQ(DeleteAnnouncements(std::vector<ym::Variant>{first, ghost, third}), 1u);
    const auto deletes = server.callsOf("ymDovarn_Del");
    // Two requests for three identifiers: the failed one was sent, the one after it was not.
    ASSERT_EQ(deletes.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> firstKey{
        {"VC_ISIN", bond.isin.toStdString()},
        {"l_SCLB", bond.sclb.toStdString()},
        {"D_WYRQ", "2018-03-01"},
        {"L_CLBZ", "1"}};
    EXPECT_EQ(ReadRoot(deletes[0].params).attributes, firstKey);
    EXPECT_EQ(ReadRoot(deletes[1].params)["D_WYRQ"], "2018-03-02");
    EXPECT_EQ(ReadRoot(deletes[1].params).attributes.size(), 4u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("删除数据"));
    EXPECT_EQ(boxes.shown[0].flags, 48);

    // The first deletion stands although the batch stopped later; there is no rollback.
    EXPECT_FALSE(
        ReadAnnouncement(bond.isin, bond.sclb, date(2018, 3, 1), QStringLiteral("1")).hasRows());
    EXPECT_TRUE(
        ReadAnnouncement(bond.isin, bond.sclb, date(2018, 3, 3), QStringLiteral("1")).hasRows());
}

TEST(DovarnServer, ListAndItemReadTheRecordBack)
{
    ServerFixture server{QStringLiteral("admin")};
    MsgBoxRecorder boxes;
    const ym::test::Bond bond = ym::test::bondAt(11);
    ym::test::addRecord(bond, date(2018, 5, 5), QString(), QStringLiteral("列表"));

    // Both ends of the range are the record's own day, so a match shows that the range includes
    // its limits.
    Answer list = ListAnnouncements(QStringLiteral(
        "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"2018-05-05\" dtpEnd=\"2018-05-05\"/>"));
    // A fatal check, because the record set is dereferenced next.
    ASSERT_TRUE(list.hasRows());
    ym::ado::RecordSet &rows = *list.records;
    EXPECT_EQ(rows.recordCount(), 1u);
    // A negative index means that the column is absent; each field in the table must have a column
    // in the list's answer.
    for (const FieldInfo &field : AnnouncementFields())
        EXPECT_GE(rows.fieldIndex(field.name), 0) << field.name;
    // The record set has to stand on a row before values are read from it.
    rows.moveFirst();
    EXPECT_EQ(rows.value("vc_isin").toString(), bond.isin.toStdString());
    // The date was given as a null string and must come back as null, not as some zero date.
    EXPECT_TRUE(rows.value("D_CXWY").isNull());
    EXPECT_EQ(rows.value("L_CLBZ").toInt(), Clbz::Manual);
    EXPECT_EQ(rows.value("VC_BZ").toString(), "列表");

    Answer item = ReadAnnouncement(bond.isin, bond.sclb, date(2018, 5, 5), QStringLiteral("1"));
    ASSERT_TRUE(item.hasRows());
    item.records->moveFirst();
    EXPECT_EQ(QString::fromStdString(item.records->value("vc_zqjc").toString()), bond.name);
    EXPECT_EQ(QString::fromStdString(item.records->value("vc_zqdm").toString()), bond.code);
    // Compared as an exact decimal, so neither binary rounding nor the text format plays a part.
    EXPECT_EQ(item.records->value("EN_YFBXJE").toDecimal(), ym::Decimal::parse("1234.5"));
    // Both reads succeeded without showing a message.
    EXPECT_TRUE(boxes.shown.empty());
}
