// Writing rowset XML: the schema of every field, then the rows of the current view.

#include "platform/ado/rowsetnames.h"
#include "platform/ado/rowsetxml.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ym::ado {

namespace {

// The bytes an attribute value between single quotes cannot carry as they stand.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    // Bytes from 0x80 up stay false, so the bytes of a multi-byte UTF-8 character pass through
    // unescaped.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (const unsigned char c : {'&', '<', '>', '\'', '"'})
        table[c] = true;
    return table;
}();

// Appends `text` escaped for an attribute value between single quotes. Tabs and line
// breaks become character references: a literal one would read back as a blank. Runs
// that need nothing are copied whole.
void appendEscaped(std::string &out, std::string_view text)
{
    // Start of the text not yet copied. For "a<b" the loop stops at i = 1, appends "a" and then
    // "&lt;" and moves run to 2; the append after the loop brings the "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNeedsEscape[c])
            continue;
        const char *rep = nullptr;
        // Room for the longest reference made here, such as "&#31;", with its terminator.
        char buf[8];
        switch (c) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '\'':
            rep = "&apos;";
            break;
        case '"':
            rep = "&quot;";
            break;
        default:
            std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
            rep = buf;
        }
        out.append(text.data() + run, i - run);
        out += rep;
        run = i + 1;
    }
    // Copies what follows the last escaped byte, which is the whole text when nothing needed
    // escaping.
    out.append(text.data() + run, text.size() - run);
}

// The same text as Decimal::toString, written in place: sign, integer digits ("0"
// when there are none), then `scale` decimals.
void appendDecimal(std::string &out, std::int64_t unscaled, int scale)
{
    // The negation is done in unsigned arithmetic because the smallest int64 has no positive
    // counterpart; there it gives 2^63 without signed overflow.
    const std::uint64_t magnitude = unscaled < 0 ? 0 - static_cast<std::uint64_t>(unscaled)
                                                 : static_cast<std::uint64_t>(unscaled);
    if (unscaled < 0)
        out += '-';
    char digits[24];
    const auto n =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    // The digit count n against scale decides where the point goes. 12345 at scale 2 has n = 5 and
    // gives "123.45"; 5 at scale 2 has n = 1 and takes the last branch, "0." then one filling zero
    // then "5", so "0.05". Zero at scale 2 has the single digit "0" and becomes "0.00".
    if (scale <= 0) {
        out.append(digits, static_cast<std::size_t>(n));
    } else if (n > scale) {
        out.append(digits, static_cast<std::size_t>(n - scale));
        out += '.';
        out.append(digits + n - scale, static_cast<std::size_t>(scale));
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(scale - n), '0');
        out.append(digits, static_cast<std::size_t>(n));
    }
}

// Appends `value` as exactly `width` decimal digits (it has no more).
void appendDigits(std::string &out, int value, int width)
{
    // Width may be at most 4, the size of this buffer. The digits are filled in from the right, so
    // missing leading ones come out as zeros: 7 at width 2 gives "07".
    char buf[4];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

// Decides byte by byte whether a field name can stand as an attribute name. Names beginning with
// "xml" in any case are refused because XML reserves them, and a colon is refused as it would read
// as a namespace prefix. Each byte from 0x80 up counts as a letter, so names in other scripts keep
// their own spelling.
bool isXmlName(std::string_view name)
{
    if (name.empty() || (name.size() >= 3 && EqualsIgnoringCase(name.substr(0, 3), "xml")))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        // Digits, '-' and '.' are allowed only after the first character.
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}

// Attribute names of the fields: the field's own name when it is a valid XML name,
// otherwise a made-up one with the real name in rs:name.
std::vector<std::string> attributeNames(const std::vector<FieldDef> &fields)
{
    // A made-up name is compared with the real names of all the fields, those further on included,
    // and with the names already settled before it. Otherwise a later field really called "c0"
    // would clash with the name made up for field 0.
    auto taken = [&](const std::string &n, std::size_t upTo, const std::vector<std::string> &made) {
        for (const FieldDef &f : fields)
            if (f.name == n)
                return true;
        for (std::size_t i = 0; i < upTo; ++i)
            if (made[i] == n)
                return true;
        return false;
    };
    std::vector<std::string> names(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (isXmlName(fields[i].name)) {
            names[i] = fields[i].name;
            continue;
        }
        // The index makes the name, so field 2 called "unit price" becomes "c2", or "c2_" when
        // "c2" is in use. Each added '_' gives a longer name, and since the names in use are
        // finite the loop ends.
        std::string n = "c" + std::to_string(i);
        while (taken(n, i, names))
            n += '_';
        names[i] = n;
    }
    return names;
}

// The buffer holds every int64, whose longest form has 20 characters with its sign, so the result
// of to_chars needs no error check.
void appendInt(std::string &out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The special values are spelled exactly as parseReal expects them, since it compares "INF",
// "-INF" and "NaN" case-sensitively. Finite values use to_chars, which ignores the locale and
// gives the shortest text that reads back to the same double.
void appendDouble(std::string &out, double v)
{
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "INF" : "-INF";
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest exact form
    out.append(buf, r.ptr);
}

// The short yyyy-mm-dd form is used only when the value has no time of day, so a Date field
// holding a time still writes it out in full. The short form is also the one parseXmlDate handles
// on its fast path.
void appendDate(std::string &out, DateTime value, bool dateOnlyForm)
{
    const CivilDateTime c = toCivil(value);
    if (dateOnlyForm && !hasTimeOfDay(value)) {
        appendDigits(out, c.year, 4);
        out += '-';
        appendDigits(out, c.month, 2);
        out += '-';
        appendDigits(out, c.day, 2);
        return;
    }
    char buf[40];
    int n;
    // The fraction is left out when it is zero and otherwise padded to three digits. The padding
    // matters because parseTimeOfDay reads digits from the left: 5 ms must be ".005", as ".5"
    // would read back as 500 ms.
    if (c.millisecond == 0)
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day,
                          c.hour, c.minute, c.second);
    else
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", c.year, c.month,
                          c.day, c.hour, c.minute, c.second, c.millisecond);
    out.append(buf, static_cast<std::size_t>(n));
}

// Writes the type and then only those limits and flags that say something: a length or precision
// of 0 is left out, and rs:maybenull appears only for fields that refuse Null.
void appendDataType(std::string &out, const FieldDef &f)
{
    out += "<s:datatype";
    auto attr = [&](const char *name, std::string_view value) {
        out += ' ';
        out += name;
        out += "='";
        appendEscaped(out, value);
        out += '\'';
    };
    switch (f.type) {
    case FieldType::Text:
        attr("dt:type", "string");
        attr("rs:dbtype", "str");
        break;
    case FieldType::Int16:
        attr("dt:type", "i2");
        break;
    case FieldType::Int32:
        attr("dt:type", "int");
        break;
    case FieldType::Int64:
        attr("dt:type", "i8");
        break;
    case FieldType::Float:
        attr("dt:type", "float");
        break;
    case FieldType::Decimal:
        attr("dt:type", "number");
        attr("rs:dbtype", "numeric");
        break;
    case FieldType::Currency:
        attr("dt:type", "number");
        attr("rs:dbtype", "currency");
        break;
    case FieldType::Boolean:
        attr("dt:type", "boolean");
        break;
    case FieldType::Date:
        attr("dt:type", "date");
        break;
    case FieldType::DateTime:
        attr("dt:type", "dateTime");
        attr("rs:dbtype", "timestamp");
        break;
    }
    if (f.maxLength > 0)
        attr("dt:maxLength", std::to_string(f.maxLength));
    if (f.precision > 0)
        attr("rs:precision", std::to_string(f.precision));
    // Only Decimal needs its scale written; for Currency, normaliseField fixes it at 4.
    if (f.type == FieldType::Decimal)
        attr("rs:scale", std::to_string(f.scale));
    if (f.fixedLength)
        attr("rs:fixedlength", "true");
    if (f.isLong)
        attr("rs:long", "true");
    if (!f.nullable)
        attr("rs:maybenull", "false");
    out += "/>";
}

} // namespace

// Writes everything up to and including the opening rs:data tag, so the stream is ready for its
// first row once constructed. The fields are copied into the stream, and the caller's vector need
// not outlive this call.
RowsetXmlStream::RowsetXmlStream(const std::vector<FieldDef> &fields, std::size_t expectedRows)
    : m_fields(fields)
{
    const std::vector<std::string> names = attributeNames(fields);
    // The openers are built once so that each value costs a single append for its name. The names
    // need no escaping, as attributeNames yields only valid XML names.
    for (const std::string &name : names)
        m_openers.push_back(' ' + name + "='");
    // An estimate to save reallocations, not a limit: 100 rows of 10 fields reserve 512 + 100 *
    // (16 + 240) = 26112 bytes, and longer output simply grows the string.
    m_out.reserve(512 + expectedRows * (16 + fields.size() * 24));
    m_out += "<xml xmlns:s='";
    m_out += detail::kSchemaNs;
    m_out += "' xmlns:dt='";
    m_out += detail::kDataTypeNs;
    m_out += "' xmlns:rs='";
    m_out += detail::kRowsetNs;
    m_out += "' xmlns:z='";
    m_out += detail::kRowNs;
    m_out += "'>\n<s:Schema id='RowsetSchema'>\n<s:ElementType name='row' content='eltOnly'>\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        m_out += "<s:AttributeType name='";
        appendEscaped(m_out, names[i]);
        m_out += '\'';
        // The names differ only where one was made up; rs:name then carries the real one, escaped
        // because it may hold any character.
        if (names[i] != f.name) {
            m_out += " rs:name='";
            appendEscaped(m_out, f.name);
            m_out += '\'';
        }
        m_out += " rs:number='";
        // Field numbers in the schema count from 1, while the field arguments of the stream count
        // from 0.
        appendInt(m_out, static_cast<std::int64_t>(i) + 1);
        m_out += '\'';
        if (f.nullable)
            m_out += " rs:nullable='true'";
        if (f.hidden)
            m_out += " rs:hidden='true'";
        m_out += '>';
        appendDataType(m_out, f);
        m_out += "</s:AttributeType>\n";
    }
    m_out += "<s:extends type='rs:rowbase'/>\n</s:ElementType>\n</s:Schema>\n<rs:data>\n";
}

// Leaves the tag open: the values that follow are its attributes, so they must come before endRow
// closes it.
void RowsetXmlStream::beginRow()
{
    m_out += "<z:row";
}

void RowsetXmlStream::endRow()
{
    m_out += "/>\n";
}

// The field is a zero-based index into the constructor's fields and must be in range, as it is not
// checked. An empty value still writes its attribute, which keeps empty text apart from Null.
void RowsetXmlStream::text(int field, std::string_view value)
{
    m_out += m_openers[static_cast<std::size_t>(field)];
    appendEscaped(m_out, value);
    m_out += '\'';
}

void RowsetXmlStream::integer(int field, std::int64_t value)
{
    m_out += m_openers[static_cast<std::size_t>(field)];
    // Booleans arrive as integers, and any nonzero value is written as "True". parseBool ignores
    // case when it reads the words back.
    if (m_fields[static_cast<std::size_t>(field)].type == FieldType::Boolean)
        m_out += value ? "True" : "False";
    else
        appendInt(m_out, value);
    m_out += '\'';
}

void RowsetXmlStream::floating(int field, double value)
{
    m_out += m_openers[static_cast<std::size_t>(field)];
    appendDouble(m_out, value);
    m_out += '\'';
}

// The scale given here places the point, not the scale of the field, so it must belong to the
// unscaled value: 150 with scale 2 writes "1.50".
void RowsetXmlStream::decimal(int field, std::int64_t unscaled, int scale)
{
    m_out += m_openers[static_cast<std::size_t>(field)];
    appendDecimal(m_out, unscaled, scale);
    m_out += '\'';
}

void RowsetXmlStream::date(int field, DateTime value)
{
    m_out += m_openers[static_cast<std::size_t>(field)];
    appendDate(m_out, value, m_fields[static_cast<std::size_t>(field)].type == FieldType::Date);
    m_out += '\'';
}

// Call it once, after the last endRow. The text is moved out rather than copied.
std::string RowsetXmlStream::finish()
{
    m_out += "</rs:data>\n</xml>\n";
    return std::move(m_out);
}

std::string writeRowsetXml(const RecordSet &view)
{
    const std::vector<FieldDef> &fields = view.fields();
    RowsetXmlStream out(fields, view.viewSize());
    const int count = static_cast<int>(fields.size());
    for (std::size_t pos = 0; pos < view.viewSize(); ++pos) {
        // Positions run in view order, and rowAt turns each into the bookmark by which the values
        // are read.
        const Bookmark row = view.rowAt(pos);
        out.beginRow();
        for (int f = 0; f < count; ++f) {
            // Skipping the field leaves its attribute out, which is how the format expresses Null.
            if (view.isNull(row, f))
                continue;
            switch (fields[static_cast<std::size_t>(f)].type) {
            case FieldType::Text:
                out.text(f, view.textAt(row, f));
                break;
            case FieldType::Int16:
            case FieldType::Int32:
            case FieldType::Int64:
            case FieldType::Boolean:
                out.integer(f, view.int64At(row, f));
                break;
            case FieldType::Float:
                out.floating(f, view.doubleAt(row, f));
                break;
            case FieldType::Decimal:
            case FieldType::Currency: {
                const Decimal value = view.decimalAt(row, f);
                out.decimal(f, value.unscaled, value.scale);
                break;
            }
            case FieldType::Date:
            case FieldType::DateTime:
                out.date(f, view.dateAt(row, f));
                break;
            }
        }
        out.endRow();
    }
    return out.finish();
}

} // namespace ym::ado
