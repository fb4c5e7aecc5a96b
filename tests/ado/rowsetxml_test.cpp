// Rowset XML: hand-written documents of every type, other prefixes, broken documents
// and write-then-read round trips.

#include "fixture.h"

#include "platform/ado/rowsetnames.h"
#include "platform/ado/rowsetxml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace ym::ado {
namespace {

using testing::viewRows;

// Exercises the rowset XML reader and writer: schemas and rows become record sets, broken or
// unsupported documents become errors that name a place, and written sets read back unchanged.
// Small helpers assemble documents from a schema part and a rows part, so that a case shows only
// what is special about it. Many tests run the same text through readRowsetXml() and through
// detail::readRowsetXmlWithDom() and expect the same result from both. The broken and refused
// tables feed one parameterised test that also covers tryReadRowsetXml(). The last tests cover
// size limits and very deep nesting.
const char kEveryType[] = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='VC_ZQMC' rs:number='1' rs:nullable='true' rs:writeunknown='true'>
			<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='100'/>
		</s:AttributeType>
		<s:AttributeType name='L_INT' rs:number='2'><s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/></s:AttributeType>
		<s:AttributeType name='L_I4' rs:number='3' rs:nullable='true'><s:datatype dt:type='i4'/></s:AttributeType>
		<s:AttributeType name='L_I1' rs:number='4' rs:nullable='true'><s:datatype dt:type='i1'/></s:AttributeType>
		<s:AttributeType name='L_I2' rs:number='5' rs:nullable='true'><s:datatype dt:type='i2'/></s:AttributeType>
		<s:AttributeType name='L_I8' rs:number='6' rs:nullable='true'><s:datatype dt:type='i8'/></s:AttributeType>
		<s:AttributeType name='L_UI1' rs:number='7' rs:nullable='true'><s:datatype dt:type='ui1'/></s:AttributeType>
		<s:AttributeType name='L_UI2' rs:number='8' rs:nullable='true'><s:datatype dt:type='ui2'/></s:AttributeType>
		<s:AttributeType name='L_UI4' rs:number='9' rs:nullable='true'><s:datatype dt:type='ui4'/></s:AttributeType>
		<s:AttributeType name='EN_JE' rs:number='10' rs:nullable='true'>
			<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='4' rs:precision='15' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='EN_CUR' rs:number='11' rs:nullable='true'><s:datatype dt:type='number' rs:dbtype='currency' rs:precision='19'/></s:AttributeType>
		<s:AttributeType name='F_FLOAT' rs:number='12' rs:nullable='true'><s:datatype dt:type='float'/></s:AttributeType>
		<s:AttributeType name='F_R4' rs:number='13' rs:nullable='true'><s:datatype dt:type='r4'/></s:AttributeType>
		<s:AttributeType name='F_R8' rs:number='14' rs:nullable='true'><s:datatype dt:type='r8'/></s:AttributeType>
		<s:AttributeType name='B_FLAG' rs:number='15' rs:nullable='true'><s:datatype dt:type='boolean'/></s:AttributeType>
		<s:AttributeType name='D_TIME' rs:number='16' rs:nullable='true'><s:datatype dt:type='dateTime' rs:dbtype='timestamp'/></s:AttributeType>
		<s:AttributeType name='D_VAR' rs:number='17' rs:nullable='true'><s:datatype dt:type='dateTime' rs:dbtype='variantdate'/></s:AttributeType>
		<s:AttributeType name='D_DATE' rs:number='18' rs:nullable='true'><s:datatype dt:type='date'/></s:AttributeType>
		<s:AttributeType name='T_TIME' rs:number='19' rs:nullable='true'><s:datatype dt:type='time'/></s:AttributeType>
		<s:AttributeType name='c19' rs:name='VC BZ' rs:number='20' rs:nullable='true' rs:hidden='true'>
			<s:datatype rs:dbtype='str' rs:long='true' dt:maxLength='2147483647'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row VC_ZQMC='&#x503A;券 &amp; &lt;违约&gt; &quot;甲&quot; &apos;乙&apos;&#10;下一行' L_INT='2147483647' L_I4='-2147483648'
		L_I1='-128' L_I2='32767' L_I8='-9223372036854775808' L_UI1='255' L_UI2='65535' L_UI4='4294967295'
		EN_JE='99999999999.9999' EN_CUR='-922337203685477.5808' F_FLOAT='1.5E-7' F_R4='3.25' F_R8='-2.5e300'
		B_FLAG='True' D_TIME='2023-03-15T10:20:30' D_VAR='2023-03-15T00:00:00' D_DATE='2024-02-29'
		T_TIME='23:59:59' c19='隐藏' UNDEFINED='ignored'/>
	<z:row VC_ZQMC='' L_INT='0' EN_JE='-0.0001' B_FLAG='0' F_FLOAT='0' D_DATE='1899-12-30' c19=''/>
	<z:row L_INT='-5' EN_JE='5' EN_CUR='0.5' B_FLAG='false' D_TIME='2023-03-15T10:20:30.250'/>
</rs:data>
</xml>)";

TEST(RowsetXmlRead, ReadsEveryType)
{
    const RecordSetPtr rs = readRowsetXml(kEveryType);
    ASSERT_EQ(rs->fieldCount(), 20);
    ASSERT_EQ(rs->recordCount(), 3u);
    // Types without a field type of their own widen to a signed one that holds their whole range:
    // ui1 becomes Int16, ui2 Int32 and ui4 Int64. A time becomes a DateTime, and the last column
    // takes its name from rs:name and not from the attribute name c19.
    const struct
    {
        const char *name;
        FieldType type;
    } types[] = {
        {"VC_ZQMC", FieldType::Text},    {"L_INT", FieldType::Int32},
        {"L_I4", FieldType::Int32},      {"L_I1", FieldType::Int16},
        {"L_I2", FieldType::Int16},      {"L_I8", FieldType::Int64},
        {"L_UI1", FieldType::Int16},     {"L_UI2", FieldType::Int32},
        {"L_UI4", FieldType::Int64},     {"EN_JE", FieldType::Decimal},
        {"EN_CUR", FieldType::Currency}, {"F_FLOAT", FieldType::Float},
        {"F_R4", FieldType::Float},      {"F_R8", FieldType::Float},
        {"B_FLAG", FieldType::Boolean},  {"D_TIME", FieldType::DateTime},
        {"D_VAR", FieldType::DateTime},  {"D_DATE", FieldType::Date},
        {"T_TIME", FieldType::DateTime}, {"VC BZ", FieldType::Text},
    };
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rs->field(i).name, types[i].name);
        EXPECT_EQ(rs->field(i).type, types[i].type) << types[i].name;
    }
    // These are references into the set's own definitions and are valid only while rs is alive.
    const FieldDef &text = rs->field(0), &integer = rs->field(1), &amount = rs->field(9),
                   &memo = rs->field(19);
    EXPECT_EQ(text.maxLength, 100);
    EXPECT_TRUE(text.nullable);
    // L_INT carries rs:maybenull='false' and no rs:nullable, and must come out as not nullable.
    EXPECT_FALSE(integer.nullable);
    EXPECT_TRUE(integer.fixedLength);
    EXPECT_EQ(integer.precision, 10);
    EXPECT_EQ(amount.precision, 15);
    EXPECT_EQ(amount.scale, 4);
    // EN_CUR declares no rs:scale; Currency brings its four decimals itself.
    EXPECT_EQ(rs->field(10).scale, 4);
    EXPECT_TRUE(memo.hidden);
    EXPECT_TRUE(memo.isLong);
    EXPECT_FALSE(text.hidden);

    // The lookup ignores case. Character references are decoded along with the named entities:
    // &#x503A; is the first character and &#10; the line break. The row's UNDEFINED attribute
    // matches no field and is skipped.
    EXPECT_EQ(rs->value("vc_zqmc").text(), "债券 & <违约> \"甲\" '乙'\n下一行");
    EXPECT_EQ(rs->value("L_INT").integer(), 2147483647);
    EXPECT_EQ(rs->value("L_I4").integer(), -2147483648LL);
    EXPECT_EQ(rs->value("L_I1").integer(), -128);
    // The lowest 64-bit value has no positive counterpart, so a reader that parsed the digits
    // first and negated afterwards would overflow here.
    EXPECT_EQ(rs->value("L_I8").integer(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(rs->value("L_UI4").integer(), 4294967295LL);
    EXPECT_EQ(rs->value("EN_JE").decimal().toString(), "99999999999.9999");
    EXPECT_EQ(rs->value("EN_CUR").decimal().toString(), "-922337203685477.5808");
    EXPECT_DOUBLE_EQ(rs->value("F_FLOAT").real(), 1.5e-7);
    EXPECT_DOUBLE_EQ(rs->value("F_R8").real(), -2.5e300);
    EXPECT_TRUE(rs->value("B_FLAG").boolean());
    EXPECT_EQ(formatDateTimeIso(rs->value("D_TIME").date()), "2023-03-15T10:20:30");
    EXPECT_EQ(formatDate(rs->value("D_DATE").date()), "2024-02-29");
    // A bare time is placed on day zero of the date type, 1899-12-30.
    EXPECT_EQ(formatDateTimeIso(rs->value("T_TIME").date()), "1899-12-30T23:59:59");
    EXPECT_EQ(rs->value("VC BZ").text(), "隐藏");

    rs->moveNext(); // empty texts are not Null; absent attributes are
    EXPECT_FALSE(rs->value("VC_ZQMC").isNull());
    EXPECT_EQ(rs->value("VC_ZQMC").text(), "");
    EXPECT_EQ(rs->value("VC BZ").text(), "");
    EXPECT_TRUE(rs->value("L_I4").isNull());
    EXPECT_TRUE(rs->value("D_TIME").isNull());
    // The smallest step at scale 4: -0.0001 is -1 unscaled, so the sign must survive although the
    // whole part is zero.
    EXPECT_EQ(rs->value("EN_JE").decimal(), (Decimal{-1, 4}));
    EXPECT_FALSE(rs->value("B_FLAG").boolean());
    // Dates count days from 1899-12-30, so this one is exactly 0.
    EXPECT_EQ(rs->value("D_DATE").date().days, 0);

    rs->moveNext();
    EXPECT_TRUE(rs->value("VC_ZQMC").isNull());
    // '5' has no decimals in the text and is padded to the declared scale: 5 * 10^4 = 50000.
    EXPECT_EQ(rs->value("EN_JE").decimal(), (Decimal{50000, 4}));
    EXPECT_EQ(rs->value("EN_CUR").decimal(), (Decimal{5000, 4}));
    EXPECT_EQ(toCivil(rs->value("D_TIME").date()).millisecond, 250);
}

// The same document with other prefixes, a default namespace and declarations placed
// further down; dt:type directly on the AttributeType.
TEST(RowsetXmlRead, TakesAnyPrefixes)
{
    // Elements are recognised by namespace, so rows under r: and q: both count, and so does the
    // one inside rowset:insert. B is declared before A, with the higher rs:number.
    const char xml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root xmlns:schema="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:rowset="urn:schemas-microsoft-com:rowset">
  <!-- a comment -->
  <Schema xmlns="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:t="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" id="RowsetSchema">
    <ElementType name="row">
      <AttributeType name="B" rowset:number="2"><datatype t:type="i4"/></AttributeType>
      <AttributeType name="A" rowset:number="1" t:type="number" rowset:scale="2"/>
    </ElementType>
  </Schema>
  <rowset:data xmlns:r="#RowsetSchema">
    <r:row A="1.5" B="7"/>
    <q:row xmlns:q="#RowsetSchema" A="2"/>
    <rowset:insert><r:row B="8"/></rowset:insert>
  </rowset:data>
</root>)";
    const RecordSetPtr rs = readRowsetXml(xml);
    ASSERT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->field(0).name, "A"); // ordered by rs:number
    EXPECT_EQ(rs->field(0).type, FieldType::Decimal);
    EXPECT_EQ(rs->field(1).type, FieldType::Int32);
    ASSERT_EQ(rs->recordCount(), 3u);
    // Scale 2 is declared, so 1.5 is held as 150 and the 2 of the next row as 200.
    EXPECT_EQ(rs->value("A").decimal(), (Decimal{150, 2}));
    EXPECT_EQ(rs->value("B").integer(), 7);
    rs->moveNext();
    EXPECT_EQ(rs->value("A").decimal(), (Decimal{200, 2}));
    rs->moveNext();
    // The inserted row gives only B; a missing attribute is Null.
    EXPECT_TRUE(rs->value("A").isNull());
    EXPECT_EQ(rs->value("B").integer(), 8);
}

TEST(RowsetXmlRead, EmptyDataAndMissingScale)
{
    const char empty[] = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                         "xmlns:rs='urn:schemas-microsoft-com:rowset'><s:Schema id='RowsetSchema'>"
                         "<s:ElementType name='row'><s:AttributeType name='X'/></s:ElementType>"
                         "</s:Schema><rs:data/></xml>";
    // An AttributeType without any data type reads as Text, and a self-closed rs:data gives a set
    // with fields and no rows.
    const RecordSetPtr rs = readRowsetXml(empty);
    EXPECT_EQ(rs->fieldCount(), 1);
    EXPECT_EQ(rs->field(0).type, FieldType::Text);
    EXPECT_EQ(rs->recordCount(), 0u);

    // A numeric without rs:scale keeps every digit its values have.
    const char noScale[] =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema "
        "id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='N'><s:datatype "
        "dt:type='number'/></s:AttributeType></s:ElementType></s:Schema><rs:data><z:row N='1.5'/>"
        "<z:row N='2.125'/><z:row N='-3'/></rs:data></xml>";
    const RecordSetPtr n = readRowsetXml(noScale);
    // The values have 1, 3 and 0 decimals. The largest count becomes the scale of the whole
    // column, so -3 is stored as -3000. The scale is therefore known only after all rows have been
    // seen.
    EXPECT_EQ(n->field(0).scale, 3);
    EXPECT_EQ(n->decimalAt(1, 0), (Decimal{2125, 3}));
    EXPECT_EQ(n->decimalAt(2, 0), (Decimal{-3000, 3}));
}

struct BrokenCase
{
    const char *name;
    // The complete document handed to the reader.
    std::string xml;
    const char *message; // a part of the error text
    // The field the error must name, or "" when the fault is not tied to a field.
    const char *field;
    // The row the error must name, counted from 1; 0 when it names none.
    std::size_t row;
    const char *at = nullptr; // where the error points: the first place this text stands
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const BrokenCase &c, std::ostream *os)
{
    *os << c.name;
}

// 1-based line and column (in characters) of the first `at` in `text`.
std::pair<std::size_t, std::size_t> placeOfText(const std::string &text, const char *at)
{
    // Only the first occurrence counts, so a marker must not appear earlier in the document, for
    // instance in the namespace declarations.
    const std::size_t offset = text.find(at);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns
    // one.
    EXPECT_NE(offset, std::string::npos) << at;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            // Columns restart at 1 after a line break, and the break itself adds no column.
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a
            // three-byte Chinese character advances the column by one.
            ++column;
        }
    }
    return {line, column};
}

std::string rowset(const std::string &attributeTypes, const std::string &rows)
{
    return "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
           "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
           "<s:Schema id='RowsetSchema'><s:ElementType name='row'>" +
           attributeTypes + "</s:ElementType></s:Schema><rs:data>" + rows + "</rs:data></xml>";
}

// One column declaration. The text in `more` lands inside the s:datatype tag, so field("AMT",
// "number", "rs:scale='4'") declares a number with four decimals.
std::string field(const char *name, const char *type, const char *more = "")
{
    return std::string("<s:AttributeType name='") + name + "'><s:datatype dt:type='" + type + "' " +
           more + "/></s:AttributeType>";
}

// Has no state; it exists so that the two tables below can drive the same test body.
class RowsetXmlBroken : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(RowsetXmlBroken, IsAClearErrorNamingFieldAndRow)
{
    const BrokenCase &c = GetParam();
    try {
        readRowsetXml(c.xml);
        // FAIL() leaves the test at once, so the checks further down run only for documents the
        // main reader has refused.
        FAIL() << "no error";
    } catch (const RowsetError &e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_EQ(e.fieldName(), c.field) << e.what();
        EXPECT_EQ(e.row(), c.row) << e.what();
        if (c.row > 0) {
            // Field and row are also available as accessors, but the message itself has to mention
            // the row for someone who sees only the text.
            EXPECT_NE(std::string(e.what()).find("row " + std::to_string(c.row)),
                      std::string::npos);
        }
        if (c.at) {
            // The expected place is worked out from the marker text, so editing a document does
            // not mean recounting lines and columns by hand.
            const auto [line, column] = placeOfText(c.xml, c.at);
            EXPECT_EQ(e.line(), line) << e.what();
            EXPECT_EQ(e.column(), column) << e.what();
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(line) + ", column " +
                                                 std::to_string(column)),
                      std::string::npos);
        }
    }
    // The general path alone refuses it the same way.
    try {
        // Only the message and the place are compared on this path; the field and row were checked
        // on the main reader above.
        detail::readRowsetXmlWithDom(c.xml);
        ADD_FAILURE() << "no error on the general path";
    } catch (const RowsetError &e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        if (c.at) {
            EXPECT_EQ(std::make_pair(e.line(), e.column()), placeOfText(c.xml, c.at)) << e.what();
        }
    }
    std::string error;
    EXPECT_EQ(tryReadRowsetXml(c.xml, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The error pointer is optional: with nullptr the call still returns no set and does not
    // throw.
    EXPECT_EQ(tryReadRowsetXml(c.xml, nullptr), nullptr);
}

// Has to be defined before kBroken: both are built at program start, and within one source file
// that happens in order of definition. CODE is 16 bits wide, which is why 70000 overflows it.
const std::string kTwoFields = field("CODE", "i2") + field("DAY", "dateTime");

// Faults by stage: text that is no XML, a missing or foreign schema, a bad column declaration,
// then bad values. Truncated stops inside the schema. In NotAnInteger the first row is good, so
// the error must say row 2. An empty attribute is not read as Null for an integer, so CODE='' is
// refused. DuplicateField shows that CODE and code are the same field.
const BrokenCase kBroken[] = {
    {"Empty", "", "not well-formed", "", 0},
    {"Truncated", rowset(kTwoFields, "<z:row CODE='1'/>").substr(0, 300), "not well-formed", "", 0},
    {"MismatchedTags", "<xml><a></b></xml>", "not well-formed", "", 0},
    {"NoSchema", "<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>", "no s:Schema",
     "", 0},
    {"SchemaInAnotherNamespace",
     "<xml xmlns:s='uuid:00000000-0000-0000-0000-000000000000'><s:Schema/></xml>", "namespace", "",
     0},
    {"NoRowElementType", rowset("", "").replace(rowset("", "").find("name='row'"), 10, "name='x'"),
     "no s:ElementType", "", 0},
    {"UnknownType", rowset(field("BLOB", "bin.hex"), ""), "unknown data type 'bin.hex'", "BLOB", 0},
    {"NotAnInteger", rowset(kTwoFields, "<z:row CODE='1'/><z:row CODE='abc'/>"),
     "'abc' is not a valid 16-bit integer", "CODE", 2},
    {"IntegerOverflow", rowset(kTwoFields, "<z:row CODE='70000'/>"), "'70000'", "CODE", 1},
    {"EmptyInteger", rowset(kTwoFields, "<z:row CODE=''/>"), "''", "CODE", 1},
    {"ImpossibleDate", rowset(kTwoFields, "<z:row/><z:row/><z:row DAY='2023-02-30T00:00:00'/>"),
     "'2023-02-30T00:00:00'", "DAY", 3},
    {"NotADecimal", rowset(field("AMT", "number", "rs:scale='4'"), "<z:row AMT='12.5.1'/>"),
     "decimal", "AMT", 1},
    {"DecimalOverflow",
     rowset(field("AMT", "number", "rs:scale='4'"), "<z:row AMT='99999999999999999999'/>"),
     "decimal", "AMT", 1},
    {"NotABoolean", rowset(field("B", "boolean"), "<z:row B='yes'/>"), "boolean", "B", 1},
    {"NotAFloat", rowset(field("F", "float"), "<z:row F='1,5'/>"), "float", "F", 1},
    {"BlankAfterTheBracket", rowset(kTwoFields, "< x='1' CODE='1'/>"), "not well-formed", "", 0},
    {"DuplicateAttribute", rowset(kTwoFields, "<z:row CODE='1' CODE='2'/>"), "twice", "CODE", 1},
    {"DuplicateField", rowset(kTwoFields + field("code", "int"), ""), "twice", "code", 0},
    {"BadScale", rowset(field("AMT", "number", "rs:scale='x'"), ""), "scale", "AMT", 0},
    {"ScaleTooLarge", rowset(field("AMT", "number", "rs:scale='19'"), ""), "scale", "AMT", 0},
    {"BadFlag",
     "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
     "xmlns:rs='urn:schemas-microsoft-com:rowset'><s:Schema><s:ElementType name='row'>"
     "<s:AttributeType name='X' rs:nullable='perhaps'/></s:ElementType></s:Schema></xml>",
     "perhaps", "X", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, RowsetXmlBroken, ::testing::ValuesIn(kBroken),
                         [](const auto &info) { return std::string(info.param.name); });

// Forms the record set cannot hold, text that is not XML 1.0 and values outside their
// declared type's range: refused, with the place in the text.
const std::string kSmall =
    field("U1", "ui1") + field("I1", "i1") + field("U2", "ui2") + field("T", "string");

// Joins the text to itself the given number of times; zero gives an empty string.
std::string repeated(const char *text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One letter and nineteen three-byte characters make 58 bytes, and a twentieth would end at 61.
// The table below keeps only a pointer to this text, so it must be defined before the table and
// live as long; building it inside the table entry would leave the pointer dangling.
const std::string kCutValueShown = "'a" + repeated("债", 19) + "...' is not a valid";

const BrokenCase kRefused[] = {
    {"HierarchicalSchema",
     rowset(field("A", "int") + "\n<s:ElementType name='rsOrders' content='eltOnly'>" +
                field("B", "int") + "</s:ElementType>",
            ""),
     "hierarchical", "", 0, "s:ElementType name='rsOrders'"},
    {"HierarchicalSchemaBesideTheRow",
     rowset(field("A", "int"), "")
         .replace(rowset(field("A", "int"), "").find("</s:Schema>"), 0,
                  "\n<s:ElementType name='rsChild'/>"),
     "hierarchical", "", 0, "s:ElementType name='rsChild'"},
    {"ChildRowsInTheData", rowset(field("A", "int"), "<z:row A='1'>\n  <rsOrders B='2'/></z:row>"),
     "hierarchical", "", 0, "rsOrders B"},
    {"UnknownElementAmongRows", rowset(field("A", "int"), "<z:row A='1'/>\n<z:other A='9'/>"),
     "unexpected element 'z:other'", "", 0, "z:other"},
    {"ElementAfterTheData",
     [] {
         std::string xml = rowset(field("A", "int"), "\n<z:row A='1'/>\n<z:row A='2'/>\n");
         // The new element goes in front of the last closing tag, which makes it a sibling of
         // rs:data and not a child.
         return xml.insert(xml.rfind("</xml>"), "\n  <extra A='3'/>");
     }(),
     "unexpected element 'extra'", "", 0, "extra A"},
    {"TextAmongRows", rowset(field("A", "int"), "<z:row A='1'/>\nlost words"), "text", "", 0,
     "lost words"},
    {"RowInAnotherNamespace", rowset(field("A", "int"), "<q:row xmlns:q='#Other' A='1'/>"),
     "namespace '#Other'", "", 0, "q:row"},
    {"DataInAnotherNamespace",
     [] {
         std::string xml = rowset(field("A", "int"), "<z:row A='1'/>");
         // 9 and 10 are the lengths of "<rs:data>" and "</rs:data>". Both tags change together so
         // that the document stays well-formed and the namespace, one letter longer than the real
         // one, is its only fault.
         xml.replace(xml.find("<rs:data>"), 9,
                     "\n<x:data xmlns:x='urn:schemas-microsoft-com:rowsets'>");
         xml.replace(xml.find("</rs:data>"), 10, "</x:data>");
         return xml;
     }(),
     "namespace 'urn:schemas-microsoft-com:rowsets'", "", 0, "x:data"},
    {"UpdateWithoutOriginal",
     rowset(field("A", "int"), "\n<rs:update><z:row A='1'/><z:row A='2'/></rs:update>"), "original",
     "", 0, "rs:update"},
    {"AttributeOfNoType", rowset("\n<s:attribute type='Missing'/>" + field("A", "int"), ""),
     "'Missing'", "", 0, "s:attribute"},
    {"InvalidUtf8InAValue", rowset(kSmall, "<z:row T='ok'/>\n<z:row T='ab\xC3('/>"), "UTF-8", "", 0,
     "\xC3("},
    {"InvalidUtf8InTheSchema", rowset("\n<s:AttributeType name='\xFFX'/>", ""), "UTF-8", "", 0,
     "\xFFX"},
    {"EncodedSurrogate", rowset(kSmall, "\n<z:row T='\xED\xA0\x80'/>"), "UTF-8", "", 0, "\xED\xA0"},
    {"NulReference", rowset(kSmall, "\n<z:row T='kept&#0;lost'/>"), "'&#0;'", "", 0, "&#0;"},
    {"NulHexReference", rowset(kSmall, "\n<z:row T='&#x0;'/>"), "'&#x0;'", "", 0, "&#x0;"},
    {"NonCharacterReference", rowset(kSmall, "\n<z:row T='&#xFFFE;'/>"), "'&#xFFFE;'", "", 0,
     "&#xFFFE;"},
    {"UndefinedEntity", rowset(kSmall, "\n<z:row T='&foo;'/>"), "'&foo;'", "", 0, "&foo;"},
    {"BareAmpersand", rowset(kSmall, "\n<z:row T='a & b'/>"), "'&' starts no reference", "", 0,
     "& b"},
    {"ControlCharacter",
     rowset(kSmall, "\n<z:row T='a\x01"
                    "b'/>"),
     "U+0001", "", 0, "\x01"},
    {"Ui1BelowZero", rowset(kSmall, "<z:row U1='0'/>\n<z:row U1='-1'/>"),
     "outside the range of ui1 (0 to 255)", "U1", 2, "-1'"},
    {"I1Above127", rowset(kSmall, "\n<z:row I1='200'/>"), "outside the range of i1 (-128 to 127)",
     "I1", 1, "200'"},
    {"Ui2Above65535", rowset(kSmall, "\n<z:row U2='70000'/>"), "outside the range of ui2", "U2", 1,
     "70000'"},
    {"DataTypeInAnotherNamespace",
     rowset("\n<s:AttributeType name='N' xmlns:d2='uuid:C2F41010-0000' d2:type='int'/>",
            "<z:row N='1'/>"),
     "namespace 'uuid:C2F41010-0000'", "", 0, "d2:type"},
    {"UndeclaredPrefix", rowset("\n<s:AttributeType name='N' q:type='int'/>", ""), "prefix 'q'", "",
     0, "q:type"},
    {"SchemaAttributeTwice",
     rowset("\n<s:AttributeType name='N' rs:number='1' rs:number='2'/>", ""), "twice", "", 0,
     "rs:number='2'"},
    // 60 bytes would end inside the 20th character: the message shows 19.
    {"LongValueShownCutBetweenCharacters",
     rowset(kSmall, "\n<z:row U1='a" + repeated("债", 30) + "'/>"), kCutValueShown.c_str(), "U1", 1,
     "a债"},
    {"UnsupportedEncoding", "<?xml version='1.0' encoding='ISO-8859-1'?>" + rowset(kSmall, ""),
     "'ISO-8859-1'", "", 0, "ISO-8859-1"},
    // No row can carry such an attribute (the row scanner once matched "<z:row @A='1'/>"
    // as text, which an XML parser refuses).
    {"FieldNameThatIsNoXmlName",
     rowset("\n<s:AttributeType name='@A'><s:datatype dt:type='int'/></s:AttributeType>", ""),
     "is no XML name", "@A", 0},
};

// The second table for the same test body; the prefix Refused keeps its test names apart from
// those of the first.
INSTANTIATE_TEST_SUITE_P(Refused, RowsetXmlBroken, ::testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

// The schema may list its columns as s:attribute references to AttributeTypes declared
// apart, in the ElementType or in the Schema.
TEST(RowsetXmlForms, ReadsAttributeReferencesToSeparateTypes)
{
    // The referenced types stand in three places: in the Schema before the ElementType, after it,
    // and inside the ElementType itself. CompanyName and Phone are referenced before they are
    // declared, so references can be resolved only once the whole schema has been read.
    const char xml[] = R"(<xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"
     xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"
     xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
  <s:Schema id="RowsetSchema">
    <s:AttributeType name="ShipperID" rs:number="1"><s:datatype dt:type="int"/></s:AttributeType>
    <s:ElementType name="row" content="eltOnly">
      <s:attribute type="ShipperID"/>
      <s:attribute type="CompanyName"/>
      <s:attribute type="Phone"/>
      <s:AttributeType name="Phone" rs:number="3"/>
      <s:extends type="rs:rowbase"/>
    </s:ElementType>
    <s:AttributeType name="CompanyName" rs:number="2" dt:type="string" dt:maxLength="40"/>
    <s:AttributeType name="Unused" dt:type="int"/>
  </s:Schema>
  <rs:data>
    <z:row ShipperID="1" CompanyName="Speedy Express" Phone="(503) 555-9831"/>
    <z:row ShipperID="2" CompanyName="United Package"/>
  </rs:data>
</xml>)";
    // Both paths must give the same set, so each check runs once for the fast reader and once for
    // the tree reader.
    for (const RecordSetPtr &rs : {readRowsetXml(xml), detail::readRowsetXmlWithDom(xml)}) {
        // Phone is both referenced and declared inside the row type yet counts once, and Unused is
        // declared without a reference and gives no column.
        ASSERT_EQ(rs->fieldCount(), 3);
        EXPECT_EQ(rs->field(0).name, "ShipperID");
        EXPECT_EQ(rs->field(0).type, FieldType::Int32);
        EXPECT_EQ(rs->field(1).name, "CompanyName");
        EXPECT_EQ(rs->field(1).maxLength, 40);
        EXPECT_EQ(rs->field(2).name, "Phone");
        ASSERT_EQ(rs->recordCount(), 2u);
        EXPECT_EQ(rs->int64At(1, 0), 2);
        EXPECT_EQ(rs->textAt(0, 2), "(503) 555-9831");
        EXPECT_TRUE(rs->isNull(1, 2));
    }
}

// Pending changes read as the record set shows them: inserted rows, updated rows with
// their changed values over the original ones, and no rows whose deletion is pending.
TEST(RowsetXmlForms, ReadsPendingChangesAsTheRecordSetShowsThem)
{
    // AMT has no declared scale on purpose, so that the scale shows which rows were counted. The
    // last rs:update has an original row and no changed one.
    const std::string xml =
        rowset(field("ID", "int") + field("NAME", "string") + field("PHONE", "string") +
                   field("AMT", "number"),
               "<z:row ID='1' NAME='Speedy' PHONE='555-9831' AMT='1.5'/>"
               "<rs:update><rs:original><z:row ID='2' NAME='United' PHONE='555-3199' "
               "AMT='2.25'/></rs:original><z:row PHONE='552-7000'/></rs:update>"
               "<rs:insert><z:row ID='12' NAME='Federal'/><z:row ID='13'/></rs:insert>"
               "<rs:delete><z:row ID='3' NAME='Gone' AMT='9.125'/></rs:delete>"
               "<rs:update><rs:original><z:row ID='4' NAME='Same'/></rs:original></rs:update>");
    for (const RecordSetPtr &rs : {readRowsetXml(xml), detail::readRowsetXmlWithDom(xml)}) {
        // One plain row, one updated, two inserted and one update without changes make five; the
        // row with ID 3 is pending deletion and left out.
        ASSERT_EQ(rs->recordCount(), 5u);
        const std::vector<std::int64_t> ids = {1, 2, 12, 13, 4};
        for (Bookmark r = 0; r < 5; ++r)
            EXPECT_EQ(rs->int64At(r, 0), ids[r]);
        // The changed row gives only PHONE. NAME and AMT come from the original row, so the two
        // are merged attribute by attribute.
        EXPECT_EQ(rs->textAt(1, 1), "United");
        EXPECT_EQ(rs->textAt(1, 2), "552-7000");
        // 1.5 and 2.25 give the column a scale of 2. Counting the 9.125 of the deleted row would
        // make it 3 and this value 2250.
        EXPECT_EQ(rs->decimalAt(1, 3), (Decimal{225, 2}));
        EXPECT_EQ(rs->textAt(2, 1), "Federal");
        EXPECT_TRUE(rs->isNull(3, 1));
        EXPECT_EQ(rs->textAt(4, 1), "Same");
        EXPECT_EQ(rs->field(3).scale, 2); // the deleted row's value does not count
    }
}

// ---- round trips

RecordSetPtr everyTypeSet()
{
    // The last three names are hard to write as attributes: blanks are not allowed in an XML name,
    // xmlns is reserved for namespace declarations, and c11 has the same form as the c19 that
    // kEveryType pairs with an rs:name. Each must come back under its own name.
    RecordSetBuilder b({
        {.name = "VC_TEXT", .type = FieldType::Text, .maxLength = 200, .isLong = true},
        {.name = "L_SMALL", .type = FieldType::Int16, .precision = 5, .nullable = false},
        {.name = "L_INT", .type = FieldType::Int32, .fixedLength = true},
        {.name = "L_BIG", .type = FieldType::Int64},
        {.name = "F_REAL", .type = FieldType::Float},
        {.name = "EN_JE", .type = FieldType::Decimal, .precision = 18, .scale = 4},
        {.name = "EN_CUR", .type = FieldType::Currency},
        {.name = "B_FLAG", .type = FieldType::Boolean},
        {.name = "D_DATE", .type = FieldType::Date},
        {.name = "D_TIME", .type = FieldType::DateTime, .hidden = true},
        {.name = "field with blanks", .type = FieldType::Text},
        {.name = "xmlns", .type = FieldType::Int32},
        {.name = "c11", .type = FieldType::Text},
    });
    const ym::Variant null;
    // Values at the edges of their types, and texts that plain XML would damage: line breaks and
    // tabs in an attribute, quotes, "]]>" and the control character U+0001, which XML 1.0 cannot
    // hold even as a reference. Empty texts stand beside Nulls so that the two cannot be mixed up.
    // L_SMALL is not nullable and has a value in each row.
    const std::vector<std::vector<ym::Variant>> rows = {
        {"债券 \t tab\nline\r\n'\"&<>]]>\x01", 1, -2147483647 - 1, std::int64_t{1} << 62, 0.1,
         "99999999999.9999", "-922337203685477.5808", true, "2024-02-29", "2023-12-31 23:59:59",
         "a b", 1, "c"},
        {"", -32768, null, null, -2.5e-300, "-0.0001", null, false, null,
         *makeDateTime({.year = 2023, .month = 1, .day = 2, .millisecond = 5}), null, null, ""},
        {null, 32767, 0, -1, std::numeric_limits<double>::infinity(), null, "0", null, "1899-12-30",
         null, "", 0, null},
    };
    for (const auto &row : rows) {
        b.appendRow();
        // Going through setValue() converts each Variant to the column's type, so decimals and
        // dates can be written as text above.
        for (int f = 0; f < static_cast<int>(row.size()); ++f)
            b.setValue(f, row[f]);
    }
    return b.finish();
}

void expectSameFields(const RecordSet &a, const RecordSet &b)
{
    // Ends this helper only, and the calling test goes on. It also keeps the loop from asking b
    // for a field it does not have.
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (int i = 0; i < a.fieldCount(); ++i) {
        const FieldDef &x = a.field(i), &y = b.field(i);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.type, y.type) << x.name;
        EXPECT_EQ(x.precision, y.precision) << x.name;
        EXPECT_EQ(x.scale, y.scale) << x.name;
        EXPECT_EQ(x.maxLength, y.maxLength) << x.name;
        EXPECT_EQ(x.nullable, y.nullable) << x.name;
        EXPECT_EQ(x.hidden, y.hidden) << x.name;
        EXPECT_EQ(x.fixedLength, y.fixedLength) << x.name;
        // A new FieldDef member that should survive a round trip needs a comparison here, or its
        // loss would go unnoticed.
        EXPECT_EQ(x.isLong, y.isLong) << x.name;
    }
}

TEST(RowsetXmlRoundTrip, KeepsEveryValueTypePrecisionAndScale)
{
    const RecordSetPtr original = everyTypeSet();
    const std::string xml = writeRowsetXml(*original);
    const RecordSetPtr back = readRowsetXml(xml);
    expectSameFields(*original, *back);
    ASSERT_EQ(back->recordCount(), original->recordCount());
    // The original has neither filter nor sort, so its rows are written in stored order and
    // bookmark r means the same row in both sets.
    for (Bookmark r = 0; r < original->recordCount(); ++r)
        for (int f = 0; f < original->fieldCount(); ++f) {
            const ym::Variant a = original->valueAt(r, f), b = back->valueAt(r, f);
            // The type has its own check, so a value that came back equal but as another kind
            // would still be caught.
            EXPECT_EQ(a.type(), b.type()) << original->field(f).name << " row " << r;
            EXPECT_TRUE(a == b) << original->field(f).name << " row " << r << ": " << a.toString()
                                << " / " << b.toString();
        }
    EXPECT_EQ(back->textAt(0, 0), original->textAt(0, 0));
    EXPECT_EQ(back->decimalAt(0, 5).scale, 4);
    // Writing what was read gives the same text.
    EXPECT_EQ(writeRowsetXml(*back), xml);
}

TEST(RowsetXmlRoundTrip, WritesOnlyTheViewInViewOrder)
{
    const RecordSetPtr rs = testing::sampleSet();
    rs->setFilter("CODE <> NULL");
    rs->setSort("CODE DESC");
    const RecordSetPtr back = readRowsetXml(writeRowsetXml(*rs));
    ASSERT_EQ(back->recordCount(), 5u);
    // The written rows are numbered anew when read, so a position in the old view is a bookmark in
    // the new set. The source needs rowAt() to get from position to bookmark: position 0 is its
    // row 5.
    for (std::size_t pos = 0; pos < 5; ++pos)
        for (int f = 0; f < rs->fieldCount(); ++f)
            EXPECT_TRUE(back->valueAt(static_cast<Bookmark>(pos), f) ==
                        rs->valueAt(rs->rowAt(pos), f));
    const RecordSetPtr none = rs->clone();
    // The highest CODE is 10, so the view is empty. The document must still contain the data
    // element and read back as a set without rows.
    none->setFilter("CODE > 100");
    const std::string empty = writeRowsetXml(*none);
    EXPECT_NE(empty.find("<rs:data>"), std::string::npos);
    EXPECT_EQ(readRowsetXml(empty)->recordCount(), 0u);
}

} // namespace
} // namespace ym::ado

// ---- the row scanner and the DOM path read the same

namespace ym::ado {
namespace {

TEST(RowsetXmlPaths, ScannerAndDomAgree)
{
    // Three spellings of a row: self-closed with raw and escaped white space in a value,
    // double-quoted with blanks around the equals sign and its own end tag, and a date long before
    // day zero.
    std::string withBlanks =
        rowset(field("T", "string") + field("N", "number", "rs:scale='2'") + field("D", "dateTime"),
               "<z:row T='a\r\nb\tc&#10;d&#x9;e&#13;' N='1.5'/>\n"
               "<z:row\n T = \"say &quot;hi&quot; &amp; &lt;go&gt;\" ></z:row>"
               "<z:row D='1011-03-17T10:20:30.250' N='-0.01'/>");
    for (const std::string &xml :
         {std::string(kEveryType), writeRowsetXml(*everyTypeSet()), withBlanks}) {
        const RecordSetPtr fast = readRowsetXml(xml);
        const RecordSetPtr dom = detail::readRowsetXmlWithDom(xml);
        // Comparing the written forms covers fields and values in a single check and shows the
        // difference as text when it fails.
        EXPECT_EQ(writeRowsetXml(*fast), writeRowsetXml(*dom));
    }
    const RecordSetPtr rs = readRowsetXml(withBlanks);
    // A raw CR LF in an attribute value becomes one blank and a raw tab another, as XML's
    // attribute normalisation asks. The same characters written as references are kept: &#10;,
    // &#x9; and &#13; come through as line feed, tab and carriage return.
    EXPECT_EQ(rs->textAt(0, 0), "a b c\nd\te\r");
    EXPECT_EQ(rs->textAt(1, 0), "say \"hi\" & <go>");
    // Year 1011 lies before 1899-12-30, so its day number is negative. The time of day must still
    // count forward from midnight and not be mirrored.
    const CivilDateTime c = toCivil(rs->dateAt(2, 2));
    EXPECT_EQ(c.year, 1011);
    EXPECT_EQ(c.day, 17);
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(c.millisecond, 250);
}

// Faults inside the rows are reported as the DOM path reports them.
TEST(RowsetXmlPaths, FaultsAmongRowsAreStillErrors)
{
    const std::string fields = field("T", "string") + field("N", "i4");
    // An unclosed quote, a repeated attribute, a bad integer, an unclosed row, an undefined entity
    // and a foreign element between rows. The last two have a second fault in a later row, so
    // reading cannot simply resume after the first.
    for (const std::string rows :
         {"<z:row T='a/>", "<z:row T='a' T='b'/>", "<z:row N='x'/>", "<z:row T='a'>",
          "<z:row T='&bogus;'/><z:row N='1.5'/>", "<z:row N='1'/><z:other/><z:row N='y'/>"}) {
        std::string error;
        EXPECT_EQ(tryReadRowsetXml(rowset(fields, rows), &error), nullptr) << rows;
        EXPECT_FALSE(error.empty());
    }
    // Undefined attributes and an element with its own end tag are fine.
    const RecordSetPtr rs = readRowsetXml(rowset(fields, "<z:row X='1' N='2'></z:row>"));
    EXPECT_EQ(rs->value("N").integer(), 2);
}

// Text in UTF-16 (with or without a byte-order mark) reads as its UTF-8 form.
TEST(RowsetXmlForms, ReadsUtf16)
{
    const std::string utf8 = writeRowsetXml(*everyTypeSet());
    std::u16string wide;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of a UTF-8 character: below 0x80 one byte, below 0xE0
        // two, below 0xF0 three, otherwise four.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte. For E5 80 BA, n is 3 and the mask 0x0F,
        // which leaves 5; each following byte adds six bits, giving 0x503A.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            // Code points from 0x10000 up need two units: the top ten bits of the remainder go
            // onto 0xD800 and the low ten onto 0xDC00. For 0x1F600 the remainder is 0xF600, which
            // gives D83D and DE00.
            wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
    }
    // The little-endian text starts with its byte-order mark and the big-endian one has none, so
    // the reader must recognise the second from the text alone.
    std::string little = "\xFF\xFE", big;
    for (const char16_t u : wide) {
        little += static_cast<char>(u & 0xFF);
        little += static_cast<char>(u >> 8);
        big += static_cast<char>(u >> 8);
        big += static_cast<char>(u & 0xFF);
    }
    // Writing the result again and comparing it with the UTF-8 source shows that no character was
    // lost or changed on the way.
    EXPECT_EQ(writeRowsetXml(*readRowsetXml(little)), utf8);
    EXPECT_EQ(writeRowsetXml(*readRowsetXml(big)), utf8);
    std::string lone = big;
    // Overwrites the third code unit from the end with 0xD800, a high surrogate with no low one
    // after it. The length of 2 is given explicitly because the zero byte would otherwise end the
    // string early.
    lone.replace(lone.size() - 6, 2, std::string("\xD8\x00", 2));
    std::string error;
    EXPECT_EQ(tryReadRowsetXml(lone, &error), nullptr);
    EXPECT_NE(error.find("surrogate"), std::string::npos) << error;
}

} // namespace
} // namespace ym::ado

// ---- bounded memory and any depth

namespace ym::ado {
namespace {

std::string times(const std::string &text, std::size_t n)
{
    std::string out;
    // The callers build very long texts, such as 200,000 copies of a tag, so the full size is
    // reserved once and the string does not keep growing and copying.
    out.reserve(text.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

// Documents whose tree or columns would take many times their size are refused
// before anything is built, whatever part of the document holds the mass.
TEST(RowsetXmlLimits, ManyTinyElementsOrValuesAreRefusedBeforeBuilding)
{
    // One above the limit, so these elements alone are already too many, whatever the rest of the
    // document adds.
    const std::size_t over = kMaxRowsetTreeElements + 1;
    const std::string one = field("A", "string");
    // With a thousand columns, an empty row of a few bytes stands for a thousand values in the
    // set, so a short text can ask for a very large one.
    std::string wideSchema;
    for (int i = 0; i < 1000; ++i)
        wideSchema += field(("F" + std::to_string(i)).c_str(), "i4");
    struct Case
    {
        const char *name;
        std::string xml;
        // The word the message must contain, which tells whether the element limit or the value
        // limit stopped the reader.
        const char *says;
    };
    // Dividing the limit by 1000 and adding one row is always enough to pass it: rows times 1000
    // fields is then above kMaxRowsetValues, whatever its last three digits are. The empty comment
    // in front of the rows leads the reader to the tree form, so both ways of reading are held to
    // the same limits.
    const Case cases[] = {
        {"empty elements in the schema", rowset(times("<n/>", over) + one, "<z:row A='1'/>"),
         "elements"},
        {"rows among comments (the tree form)", rowset(one, "<!---->" + times("<z:row/>", over)),
         "elements"},
        {"rows of a pending insert",
         rowset(one, "<rs:insert>" + times("<z:row/>", over) + "</rs:insert>"), "elements"},
        {"empty rows of many fields",
         rowset(wideSchema, times("<z:row/>", kMaxRowsetValues / 1000 + 1)), "values"},
        {"empty rows of many fields, tree form",
         rowset(wideSchema, "<!---->" + times("<z:row/>", kMaxRowsetValues / 1000 + 1)), "values"},
    };
    for (const Case &c : cases) {
        // The cases share one test, so the trace adds the case's name to a failure message.
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(tryReadRowsetXml(c.xml, &error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A thousand rows of a thousand fields, a million values with nearly all of them Null, must
    // still be accepted, so that the limit does not refuse ordinary wide sets.
    const RecordSetPtr fine = readRowsetXml(rowset(wideSchema, times("<z:row F7='7'/>", 1000)));
    EXPECT_EQ(fine->recordCount(), 1000u);
}

// Nesting of any depth, in the schema, the data or a row, is read or refused without
// exhausting the stack.
TEST(RowsetXmlLimits, DeepNestingAnywhereIsAClearAnswer)
{
    // One nested call per level would need 200,000 stack frames. The count also has to stay within
    // kMaxRowsetTreeElements, or the schema document below would be refused for its size and not
    // read.
    constexpr std::size_t kDepth = 200000;
    const std::string deep = times("<n>", kDepth) + times("</n>", kDepth);
    const std::string one = field("A", "string");
    // Unknown elements in the schema are passed over at any depth, and the field declared after
    // them is still found.
    const RecordSetPtr schema = readRowsetXml(rowset(deep + one, "<z:row A='x'/>"));
    EXPECT_EQ(schema->textAt(0, 0), "x");
    // The nest stands inside a row, after a row, and after a row in a document that starts its
    // data with a comment. Among the data unknown elements are refused, unlike in the schema.
    for (const std::string &rows : {"<z:row A='1'>" + deep + "</z:row>", "<z:row A='1'/>" + deep,
                                    "<!----><z:row A='1'/>" + deep}) {
        std::string error;
        EXPECT_EQ(tryReadRowsetXml(rowset(one, rows), &error), nullptr);
        // The message must name the element n, which shows that the nest itself was the reason for
        // refusing and not some limit.
        EXPECT_NE(error.find("'n'"), std::string::npos) << error;
    }
}

} // namespace
} // namespace ym::ado
