// How a list shows stored values (the change history's before and after): codes as
// the list's texts, numbers in the list's format, everything else as stored.

#include "gridfixture.h"
#include "host/report/listtexts.h"

#include <gtest/gtest.h>

namespace {

TEST(ListTexts, StoredValuesReadAsTheListShowsThem)
{
    reporttest::GridFixture fx(3);
    ym::report::ListTexts texts(*fx.grid);
    texts.setNumberFormat(QStringLiteral("EN_YFBXJE"), QStringLiteral("#,##0.0000"));
    struct Case
    {
        const char *field;
        const char *stored;
        const char *shown;
    };
    const Case cases[] = {
        {"L_SCLB", "1", "上交所"},                                // a code: its text
        {"l_sclb", "2", "深交所"},                                // field names ignore case
        {"L_SCLB", "9", "9"},                                     // a code the list lacks
        {"EN_SJJE", "1234567.5", "1,234,567.5000"},               // the field's display format
        {"EN_YFBXJE", "-1069000000.0000", "-1,069,000,000.0000"}, // a format set by hand
        {"EN_SJJE", "", ""},                                      // Null stays empty
        {"EN_SJJE", "n/a", "n/a"},                                // not a number: as stored
        {"VC_ZQJC", "债券1", "债券1"},                            // a text
        {"VC_NONE", "x", "x"},                                    // a field the list lacks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        EXPECT_EQ(texts.shown(QString::fromLatin1(c.field), QString::fromUtf8(c.stored)),
                  QString::fromUtf8(c.shown));
    }
    // The fields in the grid's order, titled as its columns are.
    ASSERT_GE(texts.fields().size(), 2);
    EXPECT_EQ(texts.fields()[0], QStringLiteral("VC_ISIN"));
    EXPECT_EQ(texts.titles()[0], fx.grid->Column(0)->TitleCaption());
}

} // namespace
