// Reading rowset XML: pugixml parses the whole text in place, then the schema gives
// the fields and each row's attributes are converted straight into the columns.

#include "platform/ado/rowsetnames.h"
#include "platform/ado/rowsetxml.h"
#include "platform/ado/table.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace ym::ado {

namespace {

std::string composeMessage(const std::string &message, const std::string &field, std::size_t row)
{
    std::string out;
    if (!field.empty())
        out += "field '" + field + "'";
    if (row > 0)
        out += (out.empty() ? "row " : ", row ") + std::to_string(row);
    return out.empty() ? message : out + ": " + message;
}

} // namespace

RowsetError::RowsetError(std::string message, std::string field, std::size_t row)
    : Error(composeMessage(message, field, row))
    , m_field(std::move(field))
    , m_row(row)
{}

namespace {

using detail::kDataTypeNs;
using detail::kRowsetNs;
using detail::kSchemaNs;

// Resolves a prefix against the xmlns declarations of the node and its ancestors.
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix)
{
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (prefix.empty() ? name == "xmlns"
                               : (name.size() == prefix.size() + 6 && name.starts_with("xmlns:") &&
                                  name.substr(6) == prefix))
                return a.value();
        }
    }
    return {};
}

struct QName
{
    std::string_view prefix;
    std::string_view local;
};

QName splitName(std::string_view name)
{
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool isElement(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const QName q = splitName(node.name());
    return q.local == local && namespaceOf(node, q.prefix) == ns;
}

pugi::xml_node childElement(pugi::xml_node parent, std::string_view ns, std::string_view local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c, ns, local))
            return c;
    return {};
}

// The attribute `local` in namespace `ns` (an empty `ns`: the unprefixed attribute).
const char *attribute(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const QName q = splitName(a.name());
        if (q.local != local)
            continue;
        if (ns.empty()
                ? q.prefix.empty()
                : (!q.prefix.empty() && q.prefix != "xmlns" && namespaceOf(node, q.prefix) == ns))
            return a.value();
    }
    return nullptr;
}

std::optional<bool> parseBool(std::string_view text)
{
    text = TrimView(text);
    if (text == "1" || text == "-1" || EqualsIgnoringCase(text, "true"))
        return true;
    if (text == "0" || EqualsIgnoringCase(text, "false"))
        return false;
    return std::nullopt;
}

int parseCount(const char *text, const std::string &field, const char *what)
{
    const auto v = ParseInt(text);
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max())
        throw RowsetError(std::string("'") + text + "' is not a valid " + what, field);
    return static_cast<int>(*v);
}

// One field of the schema: its definition and the attribute name of its values.
struct SchemaField
{
    FieldDef def;
    std::string xmlName;
    long long number = 0; // rs:number, 0 when absent
    bool scaleGiven = false;
};

FieldType typeOf(std::string_view dtType, std::string_view dbType, const std::string &field)
{
    auto is = [](std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); };
    if (dtType.empty() || is(dtType, "string") || is(dtType, "char") || is(dtType, "uuid"))
        return FieldType::Text;
    if (is(dtType, "int") || is(dtType, "i4") || is(dtType, "ui2"))
        return FieldType::Int32;
    if (is(dtType, "i1") || is(dtType, "i2") || is(dtType, "ui1"))
        return FieldType::Int16;
    if (is(dtType, "i8") || is(dtType, "ui4") || is(dtType, "ui8"))
        return FieldType::Int64;
    if (is(dtType, "number"))
        return is(dbType, "currency") ? FieldType::Currency : FieldType::Decimal;
    if (is(dtType, "fixed.14.4"))
        return FieldType::Currency;
    if (is(dtType, "float") || is(dtType, "r4") || is(dtType, "r8"))
        return FieldType::Float;
    if (is(dtType, "boolean"))
        return FieldType::Boolean;
    if (is(dtType, "date"))
        return FieldType::Date;
    if (is(dtType, "dateTime") || is(dtType, "dateTime.tz") || is(dtType, "time") ||
        is(dtType, "time.tz"))
        return FieldType::DateTime;
    throw RowsetError("unknown data type '" + std::string(dtType) + "'", field);
}

SchemaField readField(pugi::xml_node attrType)
{
    SchemaField f;
    const char *name = attribute(attrType, {}, "name");
    if (!name || !*name)
        throw RowsetError("an s:AttributeType without a name");
    f.xmlName = name;
    const char *alias = attribute(attrType, kRowsetNs, "name");
    f.def.name = alias && *alias ? alias : name;
    const std::string &fieldName = f.def.name;
    if (const char *n = attribute(attrType, kRowsetNs, "number"))
        f.number = parseCount(n, fieldName, "field number") + 1LL;
    // Attributes of the data type may stand on s:datatype or on the AttributeType.
    const pugi::xml_node dt = childElement(attrType, kSchemaNs, "datatype");
    auto typeAttr = [&](std::string_view ns, std::string_view local) -> const char * {
        const char *v = dt ? attribute(dt, ns, local) : nullptr;
        return v ? v : attribute(attrType, ns, local);
    };
    auto flag = [&](const char *v, bool fallback) {
        if (!v)
            return fallback;
        const auto b = parseBool(v);
        if (!b)
            throw RowsetError(std::string("'") + v + "' is not true or false", fieldName);
        return *b;
    };
    const char *dtType = typeAttr(kDataTypeNs, "type");
    const char *dbType = typeAttr(kRowsetNs, "dbtype");
    f.def.type = typeOf(dtType ? dtType : "", dbType ? dbType : "", fieldName);
    if (const char *v = typeAttr(kDataTypeNs, "maxLength"))
        f.def.maxLength = parseCount(v, fieldName, "maximum length");
    if (const char *v = typeAttr(kRowsetNs, "precision"))
        f.def.precision = parseCount(v, fieldName, "precision");
    if (const char *v = typeAttr(kRowsetNs, "scale")) {
        f.def.scale = parseCount(v, fieldName, "scale");
        f.scaleGiven = true;
        if (f.def.type == FieldType::Decimal && f.def.scale > Decimal::kMaxScale)
            throw RowsetError("scale " + std::to_string(f.def.scale) + " is above " +
                                  std::to_string(Decimal::kMaxScale),
                              fieldName);
    }
    f.def.fixedLength = flag(typeAttr(kRowsetNs, "fixedlength"), false);
    f.def.isLong = flag(typeAttr(kRowsetNs, "long"), false);
    f.def.hidden = flag(attribute(attrType, kRowsetNs, "hidden"), false);
    // Nullable unless one of the two attributes says otherwise.
    const bool nullable = flag(attribute(attrType, kRowsetNs, "nullable"), true);
    const bool maybeNull = flag(typeAttr(kRowsetNs, "maybenull"), true);
    f.def.nullable = nullable && maybeNull;
    detail::normaliseField(f.def);
    return f;
}

// ---- value conversion, with fast paths for the forms the writer produces

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<std::int64_t> parseInteger(const char *s)
{
    const char *p = s;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (isDigit(*p)) {
        std::uint64_t v = 0;
        int digits = 0;
        while (isDigit(*p) && digits < 19) {
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
            ++digits;
        }
        if (*p == 0 && digits < 19)
            return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    }
    return ParseInt(s); // blanks around, 19 digits, or not a number at all
}

// The value at `scale` digits after the point, rounding extra digits half away from
// zero; nullopt when it is no number or does not fit.
std::optional<std::int64_t> parseScaledSlow(const char *s, int scale)
{
    std::optional<Decimal> d = Decimal::parse(TrimView(s));
    if (!d) {
        const auto f = ParseFloat(s);
        if (!f || !std::isfinite(*f))
            return std::nullopt;
        d = Decimal::fromDouble(*f, scale);
    }
    const auto r = d ? d->rescaled(scale) : std::nullopt;
    if (!r)
        return std::nullopt;
    return r->unscaled;
}

std::optional<std::int64_t> parseScaled(const char *s, int scale)
{
    // Fast path: [sign] digits [. digits] with at most `scale` fraction digits and at
    // most 18 significant digits in all, which cannot overflow.
    const char *p = s;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    std::int64_t v = 0;
    int significant = 0, frac = 0;
    bool any = false;
    for (; isDigit(*p); ++p, any = true) {
        if (significant == 18)
            return parseScaledSlow(s, scale);
        v = v * 10 + (*p - '0');
        significant += v != 0;
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p, ++frac, any = true) {
            if (frac == scale || significant == 18)
                return parseScaledSlow(s, scale);
            v = v * 10 + (*p - '0');
            significant += v != 0;
        }
    }
    if (*p != 0 || !any || significant + (scale - frac) > 18)
        return parseScaledSlow(s, scale);
    for (; frac < scale; ++frac)
        v *= 10;
    return negative ? -v : v;
}

int digits2(const char *p)
{
    return (isDigit(p[0]) && isDigit(p[1])) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

// hh:mm[:ss[.fff]] into the time fields of `c`.
bool parseTimeOfDay(std::string_view s, CivilDateTime &c)
{
    if (s.size() < 5 || s[2] != ':')
        return false;
    c.hour = digits2(s.data());
    c.minute = digits2(s.data() + 3);
    std::size_t i = 5;
    if (s.size() >= 8 && s[5] == ':') {
        c.second = digits2(s.data() + 6);
        i = 8;
        if (i < s.size() && s[i] == '.') {
            int ms = 0, n = 0;
            for (++i; i < s.size() && isDigit(s[i]); ++i, ++n)
                if (n < 3)
                    ms = ms * 10 + (s[i] - '0');
            for (; n < 3; ++n)
                ms *= 10;
            c.millisecond = ms;
        }
    }
    return i == s.size() && c.hour >= 0 && c.minute >= 0 && c.second >= 0;
}

std::optional<DateTime> parseXmlDate(const char *s)
{
    const std::string_view text(s);
    CivilDateTime c;
    // yyyy-mm-dd[Thh:mm:ss[.fff]]
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && isDigit(text[0]) &&
        isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3])) {
        c.year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + digits2(s + 2);
        c.month = digits2(s + 5);
        c.day = digits2(s + 8);
        if (c.month > 0 && c.day > 0 &&
            (text.size() == 10 || (text[10] == 'T' && parseTimeOfDay(text.substr(11), c))))
            if (const auto d = makeDateTime(c))
                return d;
    }
    // A time of day alone (dt:type time) lies on day zero.
    c = CivilDateTime{};
    if (parseTimeOfDay(text, c))
        return makeDateTime(c);
    return parseDateTime(TrimView(text));
}

bool isNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == ':' || u == '-' || u == '.' || u >= 0x80;
}

bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class RowScanner;

class Reader
{
public:
    explicit Reader(std::string_view xml)
        : m_xml(xml)
    {}

    // The whole document through pugixml's DOM: every form of XML, exact errors.
    RecordSetPtr read()
    {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed =
            doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default, pugi::encoding_auto);
        if (!parsed)
            throw RowsetError("not well-formed XML at offset " + std::to_string(parsed.offset) +
                              ": " + parsed.description());
        const pugi::xml_node root = doc.document_element();
        readSchemaOf(root);
        const pugi::xml_node data = childElement(root, kRowsetNs, "data");
        std::vector<pugi::xml_node> rows;
        if (data)
            forEachRow(data, [&](pugi::xml_node row) { rows.push_back(row); });
        inferScales(rows);
        m_table = std::make_shared<detail::Table>(fieldDefs());
        readRows(rows);
        return detail::makeRecordSet(std::move(m_table));
    }

    // The common form, as servers write it, without building a DOM of the rows:
    // pugixml reads the document without its rows, and a scanner reads each
    // <z:row .../> straight into the columns. nullptr when the text holds anything
    // the scanner does not handle (comments, other elements among the rows, unusual
    // references, other encodings, any fault): read() then takes the whole text and
    // gives the exact error.
    RecordSetPtr readFast();

private:
    friend class RowScanner;

    void readSchemaOf(pugi::xml_node root)
    {
        const pugi::xml_node schema = childElement(root, kSchemaNs, "Schema");
        if (!schema)
            throw RowsetError("no s:Schema element");
        pugi::xml_node elementType;
        for (pugi::xml_node c = schema.first_child(); c; c = c.next_sibling())
            if (isElement(c, kSchemaNs, "ElementType")) {
                const char *name = attribute(c, {}, "name");
                if (name && std::string_view(name) == "row") {
                    elementType = c;
                    break;
                }
            }
        if (!elementType)
            throw RowsetError("no s:ElementType named 'row' in the schema");
        const char *id = attribute(schema, {}, "id");
        m_rowNs = std::string("#") + (id && *id ? id : "RowsetSchema");
        readSchema(elementType);
    }

    std::vector<FieldDef> fieldDefs() const
    {
        std::vector<FieldDef> defs;
        for (const SchemaField &f : m_fields)
            defs.push_back(f.def);
        return defs;
    }

    void readSchema(pugi::xml_node elementType)
    {
        for (pugi::xml_node c = elementType.first_child(); c; c = c.next_sibling())
            if (isElement(c, kSchemaNs, "AttributeType"))
                m_fields.push_back(readField(c));
        if (!m_fields.empty() &&
            std::all_of(m_fields.begin(), m_fields.end(), [](auto &f) { return f.number > 0; }))
            std::stable_sort(m_fields.begin(), m_fields.end(),
                             [](auto &a, auto &b) { return a.number < b.number; });
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (EqualsIgnoringCase(m_fields[j].def.name, m_fields[i].def.name))
                    throw RowsetError("the field is defined twice", m_fields[i].def.name);
                if (m_fields[j].xmlName == m_fields[i].xmlName)
                    throw RowsetError("the attribute name '" + m_fields[i].xmlName +
                                          "' is used twice",
                                      m_fields[i].def.name);
            }
            m_byName.emplace(m_fields[i].xmlName, static_cast<int>(i));
        }
    }

    // Rows are z:row elements of rs:data, also inside rs:insert groups.
    template<typename F> void forEachRow(pugi::xml_node data, F &&f)
    {
        for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (isRow(c))
                f(c);
            else if (isElement(c, kRowsetNs, "insert"))
                for (pugi::xml_node r = c.first_child(); r; r = r.next_sibling())
                    if (r.type() == pugi::node_element && isRow(r))
                        f(r);
        }
    }

    bool isRow(pugi::xml_node node)
    {
        const QName q = splitName(node.name());
        if (q.local != "row")
            return false;
        // The prefix of the rows almost never changes; resolve each distinct one once
        // per parent.
        if (node.parent() != m_prefixParent || q.prefix != m_lastPrefix) {
            m_prefixParent = node.parent();
            m_lastPrefix = q.prefix;
            m_lastPrefixIsRow = namespaceOf(node.parent(), q.prefix) == m_rowNs;
        }
        if (hasNamespaceDeclaration(node))
            return namespaceOf(node, q.prefix) == m_rowNs;
        return m_lastPrefixIsRow;
    }

    static bool hasNamespaceDeclaration(pugi::xml_node node)
    {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (a.name()[0] == 'x' && std::strncmp(a.name(), "xmlns", 5) == 0)
                return true;
        return false;
    }

    // A decimal field without rs:scale takes the largest scale among its values.
    void inferScales(const std::vector<pugi::xml_node> &rows)
    {
        std::vector<int> fields;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].def.type == FieldType::Decimal && !m_fields[i].scaleGiven)
                fields.push_back(static_cast<int>(i));
        if (fields.empty())
            return;
        std::vector<int> scales(m_fields.size(), 0);
        for (const pugi::xml_node row : rows)
            for (int f : fields)
                if (const pugi::xml_attribute a = row.attribute(m_fields[f].xmlName.c_str()))
                    if (const auto d = Decimal::parse(TrimView(a.value())))
                        scales[f] = std::max(scales[f], d->scale);
        for (int f : fields)
            m_fields[f].def.scale = scales[f];
    }

    int fieldOf(const char *name, int expected)
    {
        if (expected < static_cast<int>(m_fields.size()) &&
            std::strcmp(m_fields[expected].xmlName.c_str(), name) == 0)
            return expected;
        const auto it = m_byName.find(name);
        return it == m_byName.end() ? -1 : it->second;
    }

    void readRows(const std::vector<pugi::xml_node> &rows)
    {
        m_table->appendRows(rows.size());
        std::vector<std::size_t> seen(m_fields.size(), 0);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const pugi::xml_node row = rows[i];
            const std::size_t rowNo = i + 1;
            int expected = 0;
            for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
                const int f = fieldOf(a.name(), expected);
                if (f < 0)
                    continue; // attributes outside the schema are ignored
                expected = f + 1;
                if (seen[f] == rowNo)
                    throw RowsetError("the attribute appears twice", m_fields[f].def.name, rowNo);
                seen[f] = rowNo;
                store(f, a.value(), i);
            }
        }
    }

    // `row` is 0-based; the message counts from 1.
    [[noreturn]] void badValue(int f, const char *value, std::size_t row) const
    {
        std::string shown(value);
        if (shown.size() > 60)
            shown = shown.substr(0, 60) + "...";
        throw RowsetError("'" + shown + "' is not a valid " +
                              std::string(fieldTypeName(m_fields[f].def.type)) + " value",
                          m_fields[f].def.name, row + 1);
    }

    // Converts one value straight into its column; `row` is 0-based.
    void store(int f, const char *value, std::size_t row)
    {
        detail::Column &col = m_table->columns[f];
        const FieldDef &def = m_fields[f].def;
        col.nulls[row] = 0;
        switch (def.type) {
        case FieldType::Text:
            m_table->setText(row, f, value);
            return;
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64: {
            const auto v = parseInteger(value);
            const bool fits =
                v && (def.type == FieldType::Int64 ||
                      (def.type == FieldType::Int32 ? *v >= INT32_MIN && *v <= INT32_MAX
                                                    : *v >= INT16_MIN && *v <= INT16_MAX));
            if (!fits)
                badValue(f, value, row);
            col.ints[row] = *v;
            return;
        }
        case FieldType::Boolean: {
            const auto v = parseBool(value);
            if (!v)
                badValue(f, value, row);
            col.ints[row] = *v ? 1 : 0;
            return;
        }
        case FieldType::Float: {
            std::optional<double> v = ParseFloat(value);
            if (!v) {
                const std::string_view t = TrimView(value);
                if (t == "INF")
                    v = std::numeric_limits<double>::infinity();
                else if (t == "-INF")
                    v = -std::numeric_limits<double>::infinity();
                else if (t == "NaN")
                    v = std::numeric_limits<double>::quiet_NaN();
                else
                    badValue(f, value, row);
            }
            col.reals[row] = *v;
            return;
        }
        case FieldType::Decimal:
        case FieldType::Currency: {
            const auto v = parseScaled(value, def.scale);
            if (!v)
                badValue(f, value, row);
            col.ints[row] = *v;
            return;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            const auto v = parseXmlDate(value);
            if (!v || !isValidDateTime(*v))
                badValue(f, value, row);
            col.reals[row] = v->days;
            return;
        }
        }
    }

    std::string_view m_xml;
    std::string m_rowNs;
    std::vector<SchemaField> m_fields;
    std::unordered_map<std::string_view, int> m_byName; // views into m_fields' names
    std::shared_ptr<detail::Table> m_table;
    pugi::xml_node m_prefixParent;
    std::string_view m_lastPrefix;
    bool m_lastPrefixIsRow = false;
};

// Reads the rows between the data element's tags: blanks and <row .../> or
// <row ...></row> elements, nothing else. run() answers false on anything it does not
// handle, and on any fault.
// Bytes that an attribute value cannot simply be copied with: references, line
// breaks and tabs (normalised to blanks), control characters and '<' (faults).
constexpr auto kSpecial = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = true;
    t['&'] = t['<'] = true;
    return t;
}();

class RowScanner
{
public:
    RowScanner(Reader &reader, pugi::xml_node data, std::string_view rows)
        : m_reader(reader)
        , m_data(data)
        , m_text(rows)
    {}

    bool run()
    {
        // Count first, so that every column is sized once.
        std::size_t count = 0;
        for (std::size_t i = m_text.find('<'); i != std::string_view::npos;
             i = m_text.find('<', i + 1))
            if (i + 1 < m_text.size() && m_text[i + 1] != '/')
                ++count;
        detail::Table &table = *m_reader.m_table;
        table.appendRows(count);
        std::vector<std::size_t> seen(table.fields.size(), 0);
        std::size_t row = 0;
        try {
            for (;;) {
                skipBlanks();
                if (m_pos == m_text.size())
                    return row == count;
                if (m_text[m_pos] != '<' || row == count)
                    return false;
                ++m_pos;
                const std::string_view name = readName();
                if (!isRowName(name))
                    return false;
                int expected = 0;
                for (;;) {
                    const bool blank = skipBlanks();
                    if (m_pos >= m_text.size())
                        return false;
                    if (m_text[m_pos] == '/') {
                        if (m_text.substr(m_pos, 2) != "/>")
                            return false;
                        m_pos += 2;
                        break;
                    }
                    if (m_text[m_pos] == '>') {
                        ++m_pos; // an end tag of its own, with nothing in between
                        const std::string end = "</" + std::string(name);
                        if (m_text.substr(m_pos, end.size()) != end)
                            return false;
                        m_pos += end.size();
                        skipBlanks();
                        if (m_pos >= m_text.size() || m_text[m_pos] != '>')
                            return false;
                        ++m_pos;
                        break;
                    }
                    if (!blank)
                        return false;
                    const std::string_view attr = readName();
                    if (attr.empty() || attr.starts_with("xmlns"))
                        return false;
                    skipBlanks();
                    if (m_pos >= m_text.size() || m_text[m_pos] != '=')
                        return false;
                    ++m_pos;
                    skipBlanks();
                    std::string_view value;
                    if (!readValue(value))
                        return false;
                    const int f = fieldOf(attr, expected);
                    if (f < 0)
                        continue;
                    expected = f + 1;
                    if (seen[f] == row + 1)
                        return false;
                    seen[f] = row + 1;
                    m_reader.store(f, m_value.c_str(), row);
                }
                ++row;
            }
        } catch (const Error &) {
            return false; // the full path reports it, after checking the whole text
        }
    }

private:
    bool skipBlanks()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && isXmlBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos > start;
    }

    // An XML name: a letter, '_', ':' or a non-ASCII byte first; empty when none.
    std::string_view readName()
    {
        const std::size_t start = m_pos;
        if (m_pos >= m_text.size())
            return {};
        const char first = m_text[m_pos];
        if ((first >= '0' && first <= '9') || first == '-' || first == '.' || !isNameByte(first))
            return {};
        while (m_pos < m_text.size() && isNameByte(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    bool isRowName(std::string_view name)
    {
        if (name.empty())
            return false; // "< z:row": a blank after the bracket is no element
        if (name == m_rowName)
            return true;
        const QName q = splitName(name);
        if (q.local != "row" || namespaceOf(m_data, q.prefix) != m_reader.m_rowNs)
            return false;
        m_rowName = name;
        return true;
    }

    int fieldOf(std::string_view name, int expected) const
    {
        const auto &fields = m_reader.m_fields;
        if (expected < static_cast<int>(fields.size()) && fields[expected].xmlName == name)
            return expected;
        const auto it = m_reader.m_byName.find(name);
        return it == m_reader.m_byName.end() ? -1 : it->second;
    }

    // The value between quotes, references replaced and blanks normalised as an XML
    // parser does, into m_value (zero-terminated for the converters).
    bool readValue(std::string_view &)
    {
        if (m_pos >= m_text.size() || (m_text[m_pos] != '\'' && m_text[m_pos] != '"'))
            return false;
        const char quote = m_text[m_pos++];
        const std::size_t end = m_text.find(quote, m_pos);
        if (end == std::string_view::npos)
            return false;
        const std::string_view raw = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        // Most values hold nothing to replace: one copy.
        std::size_t plain = 0;
        while (plain < raw.size() && !kSpecial[static_cast<unsigned char>(raw[plain])])
            ++plain;
        m_value.assign(raw.data(), plain);
        for (std::size_t i = plain; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '<')
                return false;
            if (c == '\r') {
                m_value += ' ';
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
            } else if (c == '\n' || c == '\t') {
                m_value += ' ';
            } else if (c == '&') {
                const std::size_t semi = raw.find(';', i);
                if (semi == std::string_view::npos ||
                    !appendReference(raw.substr(i + 1, semi - i - 1)))
                    return false;
                i = semi;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            } else {
                m_value += c;
            }
        }
        return true;
    }

    bool appendReference(std::string_view ref)
    {
        if (ref == "amp")
            m_value += '&';
        else if (ref == "lt")
            m_value += '<';
        else if (ref == "gt")
            m_value += '>';
        else if (ref == "apos")
            m_value += '\'';
        else if (ref == "quot")
            m_value += '"';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 6)
                return false;
            std::uint32_t cp = 0;
            for (const char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    return false;
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            appendUtf8(cp);
        } else
            return false;
        return true;
    }

    void appendUtf8(std::uint32_t cp)
    {
        if (cp < 0x80) {
            m_value += static_cast<char>(cp);
        } else if (cp < 0x800) {
            m_value += static_cast<char>(0xC0 | (cp >> 6));
            m_value += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            m_value += static_cast<char>(0xE0 | (cp >> 12));
            m_value += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            m_value += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            m_value += static_cast<char>(0xF0 | (cp >> 18));
            m_value += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            m_value += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            m_value += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    Reader &m_reader;
    pugi::xml_node m_data;
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string_view m_rowName;
    std::string m_value;
};

RecordSetPtr Reader::readFast()
{
    const std::string_view xml = m_xml;
    if (xml.empty() || xml[0] == '\0' || static_cast<unsigned char>(xml[0]) >= 0xFE)
        return nullptr; // UTF-16 or UTF-32
    // The start tag of the data element: the first element whose local name is
    // "data" (the schema before it has none).
    std::size_t open = 0, nameEnd = 0;
    for (std::size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
        if (i + 1 < xml.size() && (xml[i + 1] == '!' || xml[i + 1] == '/' || xml[i + 1] == '?'))
            continue;
        std::size_t j = i + 1;
        while (j < xml.size() && isNameByte(xml[j]))
            ++j;
        const std::string_view name = xml.substr(i + 1, j - i - 1);
        if (splitName(name).local == "data") {
            open = i;
            nameEnd = j;
            break;
        }
    }
    if (nameEnd == 0)
        return nullptr;
    const std::string_view dataName = xml.substr(open + 1, nameEnd - open - 1);
    const std::string_view head = xml.substr(0, open);
    if (head.find("<!") != std::string_view::npos ||
        head.find("encoding") != std::string_view::npos)
        return nullptr; // comments, CDATA, DOCTYPE or a declared encoding: the full path
    const std::size_t tagEnd = xml.find('>', nameEnd);
    if (tagEnd == std::string_view::npos || xml[tagEnd - 1] == '/')
        return nullptr;
    const std::string closing = "</" + std::string(dataName) + ">";
    const std::size_t close = xml.rfind(closing);
    if (close == std::string_view::npos || close < tagEnd)
        return nullptr;

    // The document without its rows.
    std::string skeleton;
    skeleton.reserve(tagEnd + 1 + xml.size() - close);
    skeleton.append(xml.substr(0, tagEnd + 1));
    skeleton.append(xml.substr(close));
    pugi::xml_document doc;
    if (!doc.load_buffer(skeleton.data(), skeleton.size(), pugi::parse_default,
                         pugi::encoding_utf8))
        return nullptr;
    const pugi::xml_node root = doc.document_element();
    readSchemaOf(root);
    const pugi::xml_node data = childElement(root, kRowsetNs, "data");
    if (!data || data.first_child() || std::string_view(data.name()) != dataName)
        return nullptr;
    for (const SchemaField &f : m_fields)
        if (f.def.type == FieldType::Decimal && !f.scaleGiven)
            return nullptr; // the scale comes from the values: the full path

    m_table = std::make_shared<detail::Table>(fieldDefs());
    RowScanner scanner(*this, data, xml.substr(tagEnd + 1, close - tagEnd - 1));
    if (!scanner.run())
        return nullptr;
    return detail::makeRecordSet(std::move(m_table));
}

} // namespace

RecordSetPtr readRowsetXml(std::string_view xml)
{
    try {
        if (RecordSetPtr fast = Reader(xml).readFast())
            return fast;
        return Reader(xml).read();
    } catch (const RowsetError &) {
        throw;
    } catch (const Error &e) {
        throw RowsetError(e.what());
    }
}

RecordSetPtr detail::readRowsetXmlWithDom(std::string_view xml)
{
    try {
        return Reader(xml).read();
    } catch (const RowsetError &) {
        throw;
    } catch (const Error &e) {
        throw RowsetError(e.what());
    }
}

RecordSetPtr tryReadRowsetXml(std::string_view xml, std::string *error)
{
    try {
        return readRowsetXml(xml);
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
}

} // namespace ym::ado
