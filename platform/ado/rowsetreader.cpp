// Reading rowset XML. The common form, as servers write it, goes through a row
// scanner: pugixml parses the document without its rows (in place), and the scanner
// reads each <z:row .../> straight from the text into the columns. Every other form
// (comments among the rows, pending changes, other encodings, any fault the scanner
// does not report itself) goes through pugixml's DOM of the whole text. Both paths
// check the text strictly as XML 1.0 and name the line and column of what they
// refuse.

#include "platform/ado/rowsetnames.h"
#include "platform/ado/rowsetvalues.h"
#include "platform/ado/rowsetxml.h"
#include "platform/ado/table.h"
#include "platform/ado/xmltext.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/text.h"

#include <pugixml.hpp>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace ym::ado {

namespace {

std::string composeMessage(const std::string &message, const std::string &field, std::size_t row,
                           std::size_t line, std::size_t column)
{
    std::string out;
    if (line > 0)
        out += "line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!field.empty())
        out += (out.empty() ? "" : ", ") + ("field '" + field + "'");
    if (row > 0)
        out += (out.empty() ? "row " : ", row ") + std::to_string(row);
    return out.empty() ? message : out + ": " + message;
}

} // namespace

RowsetError::RowsetError(std::string message, std::string field, std::size_t row, std::size_t line,
                         std::size_t column)
    : Error(composeMessage(message, field, row, line, column))
    , m_field(std::move(field))
    , m_row(row)
    , m_line(line)
    , m_column(column)
{}

namespace {

using detail::kDataTypeNs;
using detail::kRowsetNs;
using detail::kSchemaNs;

// ---- names and namespaces in pugixml's DOM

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

std::string_view namespaceOfElement(pugi::xml_node node)
{
    return namespaceOf(node, splitName(node.name()).prefix);
}

bool isElement(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const QName q = splitName(node.name());
    return q.local == local && namespaceOf(node, q.prefix) == ns;
}

// The attribute `local` in namespace `ns` (an empty `ns`: the unprefixed attribute).
pugi::xml_attribute findAttribute(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const QName q = splitName(a.name());
        if (q.local != local)
            continue;
        if (ns.empty()
                ? q.prefix.empty()
                : (!q.prefix.empty() && q.prefix != "xmlns" && namespaceOf(node, q.prefix) == ns))
            return a;
    }
    return {};
}

const char *attribute(pugi::xml_node node, std::string_view ns, std::string_view local)
{
    const pugi::xml_attribute a = findAttribute(node, ns, local);
    return a ? a.value() : nullptr;
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

using detail::isDigit;
using detail::parseBool;
using detail::parseInteger;
using detail::parseReal;
using detail::parseScaled;
using detail::parseXmlDate;

// ---- the schema

int parseCount(const char *text, const std::string &field, const char *what)
{
    const auto v = ParseInt(text);
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max())
        throw RowsetError(std::string("'") + text + "' is not a valid " + what, field);
    return static_cast<int>(*v);
}

// A field's type as the schema declares it: where its values are kept and the range
// that the declared type allows them.
struct DeclaredType
{
    FieldType type = FieldType::Text;
    std::string_view name; // dt:type, for messages
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();
    bool single = false; // r4: a single-precision float
};

DeclaredType typeOf(std::string_view dtType, std::string_view dbType, const std::string &field)
{
    auto is = [&](std::string_view name) { return EqualsIgnoringCase(dtType, name); };
    auto integer = [&](FieldType type, std::int64_t min, std::int64_t max) {
        return DeclaredType{type, dtType, min, max};
    };
    if (dtType.empty() || is("string") || is("char") || is("uuid"))
        return {FieldType::Text, dtType};
    if (is("int") || is("i4"))
        return integer(FieldType::Int32, INT32_MIN, INT32_MAX);
    if (is("ui2"))
        return integer(FieldType::Int32, 0, UINT16_MAX);
    if (is("i1"))
        return integer(FieldType::Int16, INT8_MIN, INT8_MAX);
    if (is("i2"))
        return integer(FieldType::Int16, INT16_MIN, INT16_MAX);
    if (is("ui1"))
        return integer(FieldType::Int16, 0, UINT8_MAX);
    if (is("i8"))
        return integer(FieldType::Int64, INT64_MIN, INT64_MAX);
    if (is("ui4"))
        return integer(FieldType::Int64, 0, UINT32_MAX);
    if (is("ui8"))
        return integer(FieldType::Int64, 0, INT64_MAX); // larger values cannot be kept
    if (is("number"))
        return {EqualsIgnoringCase(dbType, "currency") ? FieldType::Currency : FieldType::Decimal,
                dtType};
    if (is("fixed.14.4"))
        return {FieldType::Currency, dtType};
    if (is("float") || is("r8"))
        return {FieldType::Float, dtType};
    if (is("r4"))
        return {.type = FieldType::Float, .name = dtType, .single = true};
    if (is("boolean"))
        return {FieldType::Boolean, dtType};
    if (is("date"))
        return {FieldType::Date, dtType};
    if (is("dateTime") || is("dateTime.tz") || is("time") || is("time.tz"))
        return {FieldType::DateTime, dtType};
    throw RowsetError("unknown data type '" + std::string(dtType) + "'", field);
}

// One field of the schema: its definition and the attribute name of its values.
struct SchemaField
{
    FieldDef def;
    std::string xmlName;
    DeclaredType declared;
    long long number = 0; // rs:number, 0 when absent
    bool scaleGiven = false;
};

// The attributes of a schema element that the reader reads, gathered in one pass.
struct FieldAttributes
{
    const char *name = nullptr;                           // unprefixed
    const char *type = nullptr, *maxLength = nullptr;     // dt:
    const char *alias = nullptr, *number = nullptr;       // rs:name, rs:number
    const char *nullable = nullptr, *maybeNull = nullptr; // rs:
    const char *scale = nullptr, *precision = nullptr, *dbType = nullptr;
    const char *fixedLength = nullptr, *isLong = nullptr, *hidden = nullptr;

    // The slot of an attribute in the data-type or rowset namespace; nullptr when the
    // reader does not read it.
    const char **slot(std::string_view ns, std::string_view local)
    {
        if (ns == kDataTypeNs)
            return local == "type" ? &type : local == "maxLength" ? &maxLength : nullptr;
        if (ns != kRowsetNs)
            return nullptr;
        const std::pair<std::string_view, const char **> slots[] = {
            {"name", &alias},        {"number", &number},
            {"nullable", &nullable}, {"maybenull", &maybeNull},
            {"scale", &scale},       {"precision", &precision},
            {"dbtype", &dbType},     {"fixedlength", &fixedLength},
            {"long", &isLong},       {"hidden", &hidden}};
        for (const auto &[name, target] : slots)
            if (name == local)
                return target;
        return nullptr;
    }
};

// One field from its s:AttributeType and, when it has one, its s:datatype; the
// attributes of the data type may stand on either.
SchemaField readField(const FieldAttributes &attrType, const FieldAttributes *dt)
{
    SchemaField f;
    if (!attrType.name || !*attrType.name)
        throw RowsetError("an s:AttributeType without a name");
    f.xmlName = attrType.name;
    f.def.name = attrType.alias && *attrType.alias ? attrType.alias : attrType.name;
    const std::string &fieldName = f.def.name;
    if (attrType.number)
        f.number = parseCount(attrType.number, fieldName, "field number") + 1LL;
    auto typeAttr = [&](const char *FieldAttributes::*member) {
        const char *v = dt ? dt->*member : nullptr;
        return v ? v : attrType.*member;
    };
    auto flag = [&](const char *v, bool fallback) {
        if (!v)
            return fallback;
        const auto b = parseBool(v);
        if (!b)
            throw RowsetError(std::string("'") + v + "' is not true or false", fieldName);
        return *b;
    };
    const char *dtType = typeAttr(&FieldAttributes::type);
    const char *dbType = typeAttr(&FieldAttributes::dbType);
    f.declared = typeOf(dtType ? dtType : "", dbType ? dbType : "", fieldName);
    f.def.type = f.declared.type;
    if (const char *v = typeAttr(&FieldAttributes::maxLength))
        f.def.maxLength = parseCount(v, fieldName, "maximum length");
    if (const char *v = typeAttr(&FieldAttributes::precision))
        f.def.precision = parseCount(v, fieldName, "precision");
    if (const char *v = typeAttr(&FieldAttributes::scale)) {
        f.def.scale = parseCount(v, fieldName, "scale");
        f.scaleGiven = true;
        if (f.def.type == FieldType::Decimal && f.def.scale > Decimal::kMaxScale)
            throw RowsetError("scale " + std::to_string(f.def.scale) + " is above " +
                                  std::to_string(Decimal::kMaxScale),
                              fieldName);
    }
    f.def.fixedLength = flag(typeAttr(&FieldAttributes::fixedLength), false);
    f.def.isLong = flag(typeAttr(&FieldAttributes::isLong), false);
    f.def.hidden = flag(attrType.hidden, false);
    // Nullable unless one of the two attributes says otherwise.
    const bool nullable = flag(attrType.nullable, true);
    const bool maybeNull = flag(typeAttr(&FieldAttributes::maybeNull), true);
    f.def.nullable = nullable && maybeNull;
    detail::normaliseField(f.def);
    return f;
}

// Field names are unique ignoring ASCII case.
struct CaseBlindHash
{
    std::size_t operator()(std::string_view s) const
    {
        std::size_t h = 14695981039346656037ULL;
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) *
                1099511628211ULL;
        return h;
    }
};
struct CaseBlindEqual
{
    bool operator()(std::string_view a, std::string_view b) const
    {
        return EqualsIgnoringCase(a, b);
    }
};

// ---- the row scanner's byte classes

// Bytes that a value can hold as they stand: everything but the quotes, references,
// '<', tabs, line breaks (normalised to blanks) and the other control characters.
constexpr auto kPlainValueByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 256; ++c)
        t[c] = true;
    t['&'] = t['<'] = t['\''] = t['"'] = false;
    return t;
}();

constexpr auto kNameByte = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = t[c - 32] = true;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = true;
    for (const char c : {'_', ':', '-', '.'})
        t[static_cast<unsigned char>(c)] = true;
    for (int c = 0x80; c < 256; ++c)
        t[c] = true;
    return t;
}();

inline bool isNameByte(char c)
{
    return kNameByte[static_cast<unsigned char>(c)];
}

// Whether `name` can stand as an attribute's name: a letter, '_', ':' or a non-ASCII
// byte first, then name bytes only.
bool isXmlName(std::string_view name)
{
    if (name.empty())
        return false;
    const char first = name.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        return false;
    return std::all_of(name.begin(), name.end(), isNameByte);
}

inline bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAscii(std::string_view s)
{
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

class RowScanner;

// One row of the data as the DOM path reads it: its element, and for a pending update
// the element of the original values that the changed ones apply to.
struct DomRow
{
    pugi::xml_node values;
    pugi::xml_node original;
};

// The element start tags in a text ("<" before a name): an upper bound on the nodes a
// tree of it has, counted before pugixml builds one.
std::size_t countStartTags(std::string_view text)
{
    std::size_t count = 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while ((p = static_cast<const char *>(
                std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++p;
        if (p < end && *p != '/' && *p != '!' && *p != '?')
            ++count;
    }
    return count;
}

void requireTreeWithinLimit(std::size_t elements)
{
    if (elements > kMaxRowsetTreeElements)
        throw RowsetError("the document has " + std::to_string(elements) +
                          " elements where at most " + std::to_string(kMaxRowsetTreeElements) +
                          " can be read in this form");
}

void requireValuesWithinLimit(std::size_t rows, std::size_t fields)
{
    if (fields > 0 && rows > kMaxRowsetValues / fields)
        throw RowsetError(std::to_string(rows) + " rows of " + std::to_string(fields) +
                          " fields are more than the " + std::to_string(kMaxRowsetValues) +
                          " values a record set read can hold");
}

class Reader
{
public:
    explicit Reader(std::string_view xml)
        : m_xml(xml)
    {}

    // The whole document through pugixml's DOM: every form of XML, exact errors.
    RecordSetPtr read()
    {
        if (const auto fault = detail::findTextFault(m_xml))
            fail(fault->offset, fault->message);
        requireTreeWithinLimit(countStartTags(m_xml));
        m_buffer.assign(m_xml);
        const pugi::xml_parse_result parsed = m_doc.load_buffer_inplace(
            m_buffer.data(), m_buffer.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!parsed)
            fail(static_cast<std::size_t>(parsed.offset),
                 std::string("not well-formed XML: ") + parsed.description());
        const pugi::xml_node data = readDocument(m_doc.document_element());
        std::vector<DomRow> rows;
        if (data)
            collectRows(data, rows);
        requireValuesWithinLimit(rows.size(), m_fields.size());
        inferScales(rows);
        m_table = std::make_shared<detail::Table>(fieldDefs());
        readRows(rows);
        return detail::makeRecordSet(std::move(m_table));
    }

    // The common form without building a DOM of the rows; nullptr when the text holds
    // anything the scanner does not handle, which read() then takes. Faults the
    // scanner finds in the rows it reports itself.
    RecordSetPtr readFast();

private:
    friend class RowScanner;

    // ---- places in the text

    // The offset in m_xml of a pointer into m_buffer. The fast path's buffer is the
    // text with its rows cut out at m_gapAt.
    std::size_t offsetOf(const char *p) const
    {
        if (p < m_buffer.data() || p > m_buffer.data() + m_buffer.size())
            return std::string_view::npos;
        std::size_t offset = static_cast<std::size_t>(p - m_buffer.data());
        if (offset >= m_gapAt)
            offset += m_gapLength;
        return offset;
    }
    std::size_t offsetOf(pugi::xml_node node) const { return offsetOf(node.name()); }
    // Where the text of a text node starts, past its leading blanks.
    std::size_t offsetOfText(pugi::xml_node text) const
    {
        const char *p = text.value();
        while (isXmlBlank(*p))
            ++p;
        return offsetOf(p);
    }

    [[noreturn]] void fail(std::size_t offset, const std::string &message,
                           const std::string &field = {}, std::size_t row = 0) const
    {
        if (offset == std::string_view::npos)
            throw RowsetError(message, field, row);
        const detail::TextPlace place = detail::placeOf(m_xml, offset);
        throw RowsetError(message, field, row, place.line, place.column);
    }

    // Runs `read` and gives what it throws the place of `node`.
    template<typename F> auto at(pugi::xml_node node, F &&read) const
    {
        try {
            return read();
        } catch (const RowsetError &e) {
            if (e.line() > 0)
                throw;
            const detail::TextPlace place = detail::placeOf(m_xml, offsetOf(node));
            const std::string what = e.what();
            const std::string prefix =
                e.fieldName().empty() ? "" : "field '" + e.fieldName() + "': ";
            throw RowsetError(what.substr(what.starts_with(prefix) ? prefix.size() : 0),
                              e.fieldName(), e.row(), place.line, place.column);
        }
    }

    [[noreturn]] void unexpected(pugi::xml_node node, std::string_view where) const
    {
        const QName q = splitName(node.name());
        const std::string_view ns = namespaceOfElement(node);
        std::string expectedNs;
        if (q.local == "Schema")
            expectedNs = kSchemaNs;
        else if (q.local == "data" || q.local == "insert" || q.local == "update" ||
                 q.local == "delete" || q.local == "original")
            expectedNs = kRowsetNs;
        else if (q.local == "row")
            expectedNs = m_rowNs;
        if (!expectedNs.empty() && ns != expectedNs)
            fail(offsetOf(node), "the element '" + std::string(node.name()) +
                                     "' is in the namespace '" + std::string(ns) + "', not '" +
                                     expectedNs + "'");
        fail(offsetOf(node),
             "unexpected element '" + std::string(node.name()) + "' " + std::string(where));
    }

    // ---- the document around the rows

    // The namespace of a prefix on element `e`: its own declarations, else what its
    // parent resolves, remembered for the parent (the schema's elements share a few
    // parents and seldom declare namespaces themselves).
    std::string_view resolvePrefix(pugi::xml_node e, std::string_view prefix) const
    {
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (prefix.empty() ? name == "xmlns"
                               : (name.size() == prefix.size() + 6 && name.starts_with("xmlns:") &&
                                  name.substr(6) == prefix))
                return a.value();
        }
        const pugi::xml_node parent = e.parent();
        if (!parent || parent.type() != pugi::node_element)
            return {};
        const void *key = parent.internal_object();
        for (const KnownPrefix &k : m_prefixes)
            if (k.parent == key && k.prefix == prefix)
                return k.ns;
        const std::string_view ns = resolvePrefix(parent, prefix);
        if (m_prefixes.size() >= 32)
            m_prefixes.clear();
        m_prefixes.push_back({key, prefix, ns});
        return ns;
    }

    // The local name of an element in the schema namespace; empty for any other node.
    std::string_view schemaLocal(pugi::xml_node node) const
    {
        if (node.type() != pugi::node_element)
            return {};
        const QName q = splitName(node.name());
        return resolvePrefix(node, q.prefix) == kSchemaNs ? q.local : std::string_view{};
    }

    // The attributes of an element of the document around the rows, in one pass, with
    // each attribute given once, each prefix declared, and the attributes the reader
    // reads in the namespace they belong to (a wrong namespace URI would otherwise make
    // a typed column text, silently).
    FieldAttributes attributesOf(pugi::xml_node e) const
    {
        FieldAttributes found;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                if (std::strcmp(a.name(), b.name()) == 0)
                    fail(offsetOf(b.name()),
                         "the attribute '" + std::string(b.name()) + "' appears twice");
            const QName q = splitName(a.name());
            if (q.prefix.empty()) {
                if (q.local == "name")
                    found.name = a.value();
                continue;
            }
            if (q.prefix == "xmlns")
                continue;
            const std::string_view ns = resolvePrefix(e, q.prefix);
            if (ns.empty())
                fail(offsetOf(a.name()), "the prefix '" + std::string(q.prefix) + "' of '" +
                                             a.name() + "' is not declared");
            if (const char **slot = found.slot(ns, q.local)) {
                if (!*slot)
                    *slot = a.value();
                continue;
            }
            if (ns == kDataTypeNs || ns == kRowsetNs || ns == kSchemaNs)
                continue;
            FieldAttributes probe;
            const std::string_view expected = probe.slot(kDataTypeNs, q.local) ? kDataTypeNs
                                              : probe.slot(kRowsetNs, q.local) ? kRowsetNs
                                                                               : std::string_view{};
            if (!expected.empty())
                fail(offsetOf(a.name()), "the attribute '" + std::string(a.name()) +
                                             "' is in the namespace '" + std::string(ns) +
                                             "', not '" + std::string(expected) + "'");
        }
        return found;
    }

    // Checks the root's children and reads the schema; answers the data element
    // (none: no rows).
    pugi::xml_node readDocument(pugi::xml_node root)
    {
        pugi::xml_node schema, data;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!isBlank(c.value()))
                    fail(offsetOfText(c), "text outside the schema and the data");
                continue;
            }
            if (c.type() != pugi::node_element)
                continue;
            if (isElement(c, kSchemaNs, "Schema") && !schema)
                schema = c;
            else if (isElement(c, kRowsetNs, "data") && !data)
                data = c;
            else
                unexpected(c, "in a rowset, which holds one s:Schema and one rs:data");
        }
        if (!schema)
            throw RowsetError("no s:Schema element");
        for (const pugi::xml_node e : {root, schema, data})
            attributesOf(e);
        readSchemaOf(schema);
        return data;
    }

    void readSchemaOf(pugi::xml_node schema)
    {
        pugi::xml_node elementType, other;
        std::unordered_map<std::string_view, pugi::xml_node> globalTypes;
        for (pugi::xml_node c = schema.first_child(); c; c = c.next_sibling()) {
            if (isElement(c, kSchemaNs, "ElementType")) {
                const char *name = attribute(c, {}, "name");
                if (!name || std::string_view(name) != "row") {
                    other = other ? other : c;
                    continue;
                }
                if (elementType)
                    fail(offsetOf(c), "a second s:ElementType named 'row'");
                elementType = c;
            } else if (isElement(c, kSchemaNs, "AttributeType")) {
                const char *name = attribute(c, {}, "name");
                if (name && *name)
                    globalTypes.emplace(name, c);
            }
        }
        if (!elementType)
            throw RowsetError("no s:ElementType named 'row' in the schema");
        attributesOf(elementType);
        if (other)
            fail(offsetOf(other), "an s:ElementType besides the row's: child rowsets of a "
                                  "hierarchical record set are not supported");
        const char *id = attribute(schema, {}, "id");
        m_rowNs = std::string("#") + (id && *id ? id : "RowsetSchema");
        readSchema(elementType, globalTypes);
    }

    std::vector<FieldDef> fieldDefs() const
    {
        std::vector<FieldDef> defs;
        defs.reserve(m_fields.size());
        for (const SchemaField &f : m_fields)
            defs.push_back(f.def);
        return defs;
    }

    // The fields are the AttributeTypes of the row's ElementType and those that its
    // s:attribute elements name (declared there or in the Schema), each once.
    void readSchema(pugi::xml_node elementType,
                    const std::unordered_map<std::string_view, pugi::xml_node> &globalTypes)
    {
        std::vector<pugi::xml_node> declared;
        std::unordered_map<std::string_view, pugi::xml_node> localTypes;
        std::vector<pugi::xml_node> references;
        for (pugi::xml_node c = elementType.first_child(); c; c = c.next_sibling()) {
            const std::string_view local = schemaLocal(c);
            if (local == "AttributeType") {
                declared.push_back(c);
                if (const char *name = attribute(c, {}, "name"))
                    localTypes.emplace(name, c);
            } else if (local == "attribute") {
                references.push_back(c);
            } else if (local == "ElementType" || local == "element") {
                fail(offsetOf(c), "child rowsets of a hierarchical record set are not supported");
            }
        }
        std::unordered_set<const void *> taken;
        for (const pugi::xml_node d : declared)
            taken.insert(d.internal_object());
        for (const pugi::xml_node r : references) {
            const char *type = attribute(r, {}, "type");
            const std::string_view name = type ? type : "";
            pugi::xml_node target;
            if (const auto local = localTypes.find(name); local != localTypes.end())
                target = local->second;
            else if (const auto global = globalTypes.find(name); global != globalTypes.end())
                target = global->second;
            else
                fail(offsetOf(r), "s:attribute names the type '" + std::string(name) +
                                      "', which no s:AttributeType defines");
            if (taken.insert(target.internal_object()).second)
                declared.push_back(target);
        }
        m_fields.reserve(declared.size());
        for (const pugi::xml_node d : declared) {
            const FieldAttributes attrType = attributesOf(d);
            pugi::xml_node dtNode;
            for (pugi::xml_node c = d.first_child(); c && !dtNode; c = c.next_sibling())
                if (schemaLocal(c) == "datatype")
                    dtNode = c;
            const FieldAttributes dt = dtNode ? attributesOf(dtNode) : FieldAttributes{};
            m_fields.push_back(at(d, [&] { return readField(attrType, dtNode ? &dt : nullptr); }));
        }
        if (!m_fields.empty() &&
            std::all_of(m_fields.begin(), m_fields.end(), [](auto &f) { return f.number > 0; }))
            std::stable_sort(m_fields.begin(), m_fields.end(),
                             [](auto &a, auto &b) { return a.number < b.number; });
        std::unordered_set<std::string_view, CaseBlindHash, CaseBlindEqual> names;
        m_byName.reserve(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            // The rows carry a field as an attribute of this name: one that no row
            // could carry is a broken schema, whichever path reads the rows.
            if (!isXmlName(m_fields[i].xmlName))
                throw RowsetError("the attribute name '" + m_fields[i].xmlName + "' is no XML name",
                                  m_fields[i].def.name);
            if (!names.insert(m_fields[i].def.name).second)
                throw RowsetError("the field is defined twice", m_fields[i].def.name);
            if (!m_byName.emplace(m_fields[i].xmlName, static_cast<int>(i)).second)
                throw RowsetError("the attribute name '" + m_fields[i].xmlName + "' is used twice",
                                  m_fields[i].def.name);
        }
    }

    // ---- the rows through the DOM

    bool isRow(pugi::xml_node node)
    {
        if (node.type() != pugi::node_element)
            return false;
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

    // Text among elements must be blank; comments and processing instructions may
    // stand anywhere.
    void checkNoText(pugi::xml_node c) const
    {
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !isBlank(c.value()))
            fail(offsetOfText(c), "text among the rows");
    }

    // A row holds attributes only: an element inside it is a child rowset.
    pugi::xml_node checkedRow(pugi::xml_node row) const
    {
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            checkNoText(c);
            if (c.type() == pugi::node_element)
                fail(offsetOf(c), "'" + std::string(c.name()) +
                                      "' inside a row: child rowsets of a hierarchical record "
                                      "set are not supported");
        }
        return row;
    }

    // The rows of the data in document order, as the record set shows them: plain and
    // inserted rows, updated rows (the changed values over the original ones); rows
    // whose deletion is pending are gone.
    void collectRows(pugi::xml_node data, std::vector<DomRow> &rows)
    {
        auto rowsOf = [&](pugi::xml_node group, auto &&take) {
            for (pugi::xml_node r = group.first_child(); r; r = r.next_sibling()) {
                checkNoText(r);
                if (r.type() != pugi::node_element)
                    continue;
                if (!isRow(r))
                    unexpected(r, std::string("in ") + group.name() + ", which holds rows");
                take(checkedRow(r));
            }
        };
        for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling()) {
            checkNoText(c);
            if (c.type() != pugi::node_element)
                continue;
            if (isRow(c))
                rows.push_back({checkedRow(c), {}});
            else if (isElement(c, kRowsetNs, "insert"))
                rowsOf(c, [&](pugi::xml_node r) { rows.push_back({r, {}}); });
            else if (isElement(c, kRowsetNs, "delete"))
                rowsOf(c, [](pugi::xml_node) {});
            else if (isElement(c, kRowsetNs, "update"))
                rows.push_back(readUpdate(c, rowsOf));
            else
                unexpected(c, "among the rows");
        }
    }

    // <rs:update><rs:original><z:row .../></rs:original><z:row changed .../></rs:update>
    template<typename RowsOf> DomRow readUpdate(pugi::xml_node update, RowsOf &&rowsOf)
    {
        DomRow row;
        pugi::xml_node original;
        std::size_t changed = 0, originals = 0;
        for (pugi::xml_node c = update.first_child(); c; c = c.next_sibling()) {
            checkNoText(c);
            if (c.type() != pugi::node_element)
                continue;
            if (isElement(c, kRowsetNs, "original")) {
                if (original)
                    fail(offsetOf(c), "a pending update with two rs:original elements");
                original = c;
                rowsOf(c, [&](pugi::xml_node r) {
                    row.original = r;
                    ++originals;
                });
            } else if (isRow(c)) {
                row.values = checkedRow(c);
                ++changed;
            } else {
                unexpected(c, "in rs:update, which holds rs:original and the changed row");
            }
        }
        if (originals != 1 || changed > 1)
            fail(offsetOf(update), "a pending update needs one original row and at most one "
                                   "row of changed values");
        if (changed == 0)
            std::swap(row.values, row.original);
        return row;
    }

    // A decimal field without rs:scale takes the largest scale among its values.
    void inferScales(const std::vector<DomRow> &rows)
    {
        std::vector<int> fields;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].def.type == FieldType::Decimal && !m_fields[i].scaleGiven)
                fields.push_back(static_cast<int>(i));
        if (fields.empty())
            return;
        std::vector<int> scales(m_fields.size(), 0);
        for (const DomRow &row : rows)
            for (const pugi::xml_node e : {row.values, row.original})
                for (int f : fields)
                    if (const pugi::xml_attribute a = e.attribute(m_fields[f].xmlName.c_str()))
                        if (const auto d = Decimal::parse(TrimView(a.value())))
                            scales[f] = std::max(scales[f], d->scale);
        for (int f : fields)
            m_fields[f].def.scale = scales[f];
    }

    int fieldOf(std::string_view name, int expected) const
    {
        if (expected < static_cast<int>(m_fields.size()) && m_fields[expected].xmlName == name)
            return expected;
        const auto it = m_byName.find(name);
        return it == m_byName.end() ? -1 : it->second;
    }

    void readRows(const std::vector<DomRow> &rows)
    {
        m_table->appendRows(rows.size());
        std::vector<std::size_t> seen(m_fields.size(), 0);
        std::size_t element = 0; // counts the elements read, for `seen`
        auto readElement = [&](pugi::xml_node e, std::size_t i) {
            ++element;
            int expected = 0;
            for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
                const int f = fieldOf(a.name(), expected);
                if (f < 0)
                    continue; // attributes outside the schema are ignored
                expected = f + 1;
                if (seen[f] == element)
                    fail(offsetOf(a.name()), "the attribute appears twice", m_fields[f].def.name,
                         i + 1);
                seen[f] = element;
                store(f, a.value(), i, offsetOf(a.value()));
            }
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].original)
                readElement(rows[i].original, i);
            readElement(rows[i].values, i);
        }
    }

    // ---- one value into its column; `row` is 0-based, the message counts from 1

    [[noreturn]] void badValue(int f, std::string_view value, std::size_t row, std::size_t offset,
                               const char *why = nullptr) const
    {
        // At most 60 bytes of the value, cut between characters.
        std::size_t cut = std::min<std::size_t>(value.size(), 60);
        while (cut < value.size() && cut > 0 &&
               (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        std::string shown(value.substr(0, cut));
        if (cut < value.size())
            shown += "...";
        const SchemaField &field = m_fields[f];
        std::string message = "'" + shown + "' is not a valid " +
                              std::string(fieldTypeName(field.def.type)) + " value";
        if (why)
            message = "'" + shown + "' is " + why;
        fail(offset, message, field.def.name, row + 1);
    }

    void store(int f, std::string_view value, std::size_t row, std::size_t offset)
    {
        detail::Column &col = m_table->columns[f];
        const SchemaField &field = m_fields[f];
        switch (field.def.type) {
        case FieldType::Text:
            if (value.size() > std::numeric_limits<std::uint32_t>::max())
                badValue(f, value, row, offset, "too long for a text");
            col.texts[row] = col.arena.store(value);
            col.lengths[row] = static_cast<std::uint32_t>(value.size());
            break;
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64: {
            std::int64_t v;
            if (!parseInteger(value, v))
                badValue(f, value, row, offset);
            if (v < field.declared.min || v > field.declared.max) {
                const std::string range = "outside the range of " +
                                          std::string(field.declared.name) + " (" +
                                          std::to_string(field.declared.min) + " to " +
                                          std::to_string(field.declared.max) + ")";
                badValue(f, value, row, offset, range.c_str());
            }
            col.ints[row] = v;
            break;
        }
        case FieldType::Boolean: {
            const auto v = parseBool(value);
            if (!v)
                badValue(f, value, row, offset);
            col.ints[row] = *v ? 1 : 0;
            break;
        }
        case FieldType::Float: {
            const auto v = parseReal(value);
            if (!v)
                badValue(f, value, row, offset);
            if (field.declared.single && std::isfinite(*v) && std::fabs(*v) > FLT_MAX)
                badValue(f, value, row, offset, "outside the range of r4");
            col.reals[row] = *v;
            break;
        }
        case FieldType::Decimal:
        case FieldType::Currency: {
            if (!parseScaled(value, field.def.scale, col.ints[row]))
                badValue(f, value, row, offset);
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            if (!parseXmlDate(value, col.reals[row]))
                badValue(f, value, row, offset);
            break;
        }
        }
        col.nulls[row] = 0;
    }

    std::string_view m_xml;
    std::string m_buffer; // what pugixml parses in place
    std::size_t m_gapAt = std::string_view::npos;
    std::size_t m_gapLength = 0;
    pugi::xml_document m_doc;
    std::string m_rowNs;
    std::vector<SchemaField> m_fields;
    std::unordered_map<std::string_view, int> m_byName; // views into m_fields' names
    std::shared_ptr<detail::Table> m_table;
    struct KnownPrefix
    {
        const void *parent;
        std::string_view prefix, ns;
    };
    mutable std::vector<KnownPrefix> m_prefixes; // resolved for the schema's elements
    pugi::xml_node m_prefixParent;
    std::string_view m_lastPrefix;
    bool m_lastPrefixIsRow = false;
};

// The first quote, '&', '<' or control byte in [p, end), or end; `high` is set when a
// byte of 0x80 or above lies before it. Sixteen bytes at a time where SSE2 is there.
inline const char *findValueSpecial(const char *p, const char *end, bool &high)
{
#ifdef __SSE2__
    const __m128i apos = _mm_set1_epi8('\''), quot = _mm_set1_epi8('"'), amp = _mm_set1_epi8('&'),
                  lt = _mm_set1_epi8('<'), control = _mm_set1_epi8(0x1F);
    int highBits = 0;
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, quot)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                      _mm_cmpeq_epi8(_mm_min_epu8(v, control), v)));
        const int mask = _mm_movemask_epi8(special);
        if (mask) {
            const int at = __builtin_ctz(static_cast<unsigned>(mask));
            high |= (highBits | (_mm_movemask_epi8(v) & ((1 << at) - 1))) != 0;
            return p + at;
        }
        highBits |= _mm_movemask_epi8(v);
    }
    high |= highBits != 0;
#endif
    for (; p < end && kPlainValueByte[static_cast<unsigned char>(*p)]; ++p)
        high |= static_cast<unsigned char>(*p) >= 0x80;
    return p;
}

inline const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isXmlBlank(*p))
        ++p;
    return p;
}

// Reads the rows between the data element's tags: blanks and <row .../> or
// <row ...></row> elements, nothing else. run() answers false on anything it does not
// handle; it throws RowsetError for a fault it finds in a row.
class RowScanner
{
public:
    RowScanner(Reader &reader, pugi::xml_node data, std::size_t begin, std::size_t end)
        : m_reader(reader)
        , m_data(data)
        , m_begin(reader.m_xml.data() + begin)
        , m_end(reader.m_xml.data() + end)
    {}

    bool run()
    {
        // Count first, so that every column is sized once and holds no spare room.
        std::size_t count = 0;
        for (const char *q = m_begin;
             (q = static_cast<const char *>(std::memchr(q, '<', m_end - q))) != nullptr; ++q)
            if (q + 1 < m_end && q[1] != '/')
                ++count;
        detail::Table &table = *m_reader.m_table;
        requireValuesWithinLimit(count, table.fields.size());
        table.appendRows(count);
        m_seen.assign(table.fields.size(), 0);
        // A name that starts like a namespace declaration is never matched directly.
        for (const SchemaField &field : m_reader.m_fields)
            m_names.push_back(field.xmlName.starts_with("xmlns") ? std::string_view{}
                                                                 : field.xmlName);
        const char *p = m_begin;
        for (std::size_t row = 0;; ++row) {
            p = skipBlanks(p, m_end);
            if (p == m_end)
                return row == count;
            if (*p != '<' || row == count)
                return false;
            ++p;
            if (!isRowName(readName(p)))
                return false;
            if (!readAttributes(p, row))
                return false;
        }
    }

private:
    std::size_t offsetOf(const char *p) const
    {
        return static_cast<std::size_t>(p - m_reader.m_xml.data());
    }

    // An XML name at p: a letter, '_', ':' or a non-ASCII byte first; empty when none.
    std::string_view readName(const char *&p) const
    {
        const char *start = p;
        if (p >= m_end)
            return {};
        const char first = *p;
        if ((first >= '0' && first <= '9') || first == '-' || first == '.' || !isNameByte(first))
            return {};
        while (p < m_end && isNameByte(*p))
            ++p;
        const std::string_view name(start, static_cast<std::size_t>(p - start));
        if (!isAscii(name) && detail::findTextFault(name))
            m_reader.fail(offsetOf(start), "invalid UTF-8 in a name");
        return name;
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

    // The attributes of one row and the end of its element.
    bool readAttributes(const char *&p, std::size_t row)
    {
        int expected = 0;
        for (;;) {
            const char *q = skipBlanks(p, m_end);
            const bool blank = q > p;
            p = q;
            if (p >= m_end)
                return false;
            if (*p == '/') {
                if (m_end - p < 2 || p[1] != '>')
                    return false;
                p += 2;
                return true;
            }
            if (*p == '>') // an end tag of its own, with nothing in between
                return readEndTag(p);
            if (!blank)
                return false;
            const char *nameAt = p;
            // Attributes mostly come in the schema's order: try the next field's name
            // before reading a name and looking it up.
            int f = expected < static_cast<int>(m_names.size()) ? expected : -1;
            if (f >= 0 && startsWithName(p, m_names[f])) {
                p += m_names[f].size();
            } else {
                const std::string_view attr = readName(p);
                if (attr.empty() || attr.starts_with("xmlns"))
                    return false;
                f = m_reader.fieldOf(attr, expected);
            }
            p = skipBlanks(p, m_end);
            if (p >= m_end || *p != '=')
                return false;
            p = skipBlanks(p + 1, m_end);
            const char *valueAt = p + 1;
            std::string_view value;
            if (!readValue(p, value))
                return false;
            if (f < 0)
                continue; // attributes outside the schema are ignored
            expected = f + 1;
            if (m_seen[f] == row + 1)
                m_reader.fail(offsetOf(nameAt), "the attribute appears twice",
                              m_reader.m_fields[f].def.name, row + 1);
            m_seen[f] = row + 1;
            m_reader.store(f, value, row, offsetOf(valueAt));
        }
    }

    // Whether the text at p is `name` followed by a byte that ends a name.
    bool startsWithName(const char *p, std::string_view name) const
    {
        const std::size_t n = name.size();
        if (n == 0 || static_cast<std::size_t>(m_end - p) <= n)
            return false;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, name.data() + i, 8);
            if (a != b)
                return false;
        }
        for (; i < n; ++i)
            if (p[i] != name[i])
                return false;
        return !isNameByte(p[n]);
    }

    bool readEndTag(const char *&p) const
    {
        ++p;
        if (m_end - p < static_cast<std::ptrdiff_t>(m_rowName.size() + 2) || p[0] != '<' ||
            p[1] != '/' || std::memcmp(p + 2, m_rowName.data(), m_rowName.size()) != 0)
            return false;
        p = skipBlanks(p + 2 + m_rowName.size(), m_end);
        if (p >= m_end || *p != '>')
            return false;
        ++p;
        return true;
    }

    // The value between quotes, with references replaced and blanks normalised as an
    // XML parser does. Most values hold nothing to replace and are answered as they
    // stand in the text; the others are decoded into m_decoded.
    bool readValue(const char *&p, std::string_view &value)
    {
        if (p >= m_end || (*p != '\'' && *p != '"'))
            return false;
        const char quote = *p++;
        const char *start = p;
        bool plain = true, high = false;
        for (;;) {
            p = findValueSpecial(p, m_end, high);
            if (p >= m_end)
                return false;
            const char c = *p;
            if (c == quote)
                break;
            if (c == '<')
                m_reader.fail(offsetOf(p), "'<' in an attribute value");
            if (c == '&' || c == '\t' || c == '\n' || c == '\r')
                plain = false;
            else if (c != '\'' && c != '"')
                m_reader.fail(offsetOf(p), detail::forbiddenControlMessage(c));
            ++p;
        }
        const std::string_view raw(start, static_cast<std::size_t>(p - start));
        ++p;
        if (high)
            checkUtf8(raw);
        value = plain ? raw : decode(raw);
        return true;
    }

    void checkUtf8(std::string_view raw) const
    {
        const char *p = raw.data(), *end = p + raw.size();
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                ++p;
                continue;
            }
            // Three-byte characters from U+1000 to U+CFFF (CJK among them) need no
            // check beyond their continuation bytes.
            if (c >= 0xE1 && c <= 0xEC && end - p >= 3 &&
                ((static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) &&
                ((static_cast<unsigned char>(p[2]) & 0xC0) == 0x80)) {
                p += 3;
                continue;
            }
            const std::size_t n = detail::utf8CharLength(p, end);
            if (n == 0)
                m_reader.fail(offsetOf(p), "invalid UTF-8 or a character XML does not allow");
            p += n;
        }
    }

    std::string_view decode(std::string_view raw)
    {
        m_decoded.resize(raw.size()); // a value only shrinks when decoded
        char *out = m_decoded.data();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r') {
                *out++ = ' ';
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
            } else if (c == '\n' || c == '\t') {
                *out++ = ' ';
            } else if (c == '&') {
                const std::size_t semi = raw.find(';', i);
                if (semi == std::string_view::npos || semi - i > 12)
                    m_reader.fail(offsetOf(raw.data() + i), "'&' starts no reference");
                const std::string_view ref = raw.substr(i + 1, semi - i - 1);
                const std::optional<char32_t> ch = detail::referencedChar(ref);
                if (!ch)
                    m_reader.fail(offsetOf(raw.data() + i), detail::undefinedReferenceMessage(ref));
                out = detail::putUtf8(out, *ch);
                i = semi;
            } else {
                *out++ = c;
            }
        }
        return {m_decoded.data(), static_cast<std::size_t>(out - m_decoded.data())};
    }

    Reader &m_reader;
    pugi::xml_node m_data;
    const char *m_begin;
    const char *m_end;
    std::string_view m_rowName;
    std::vector<std::size_t> m_seen;       // the row (1-based) each field was last given in
    std::vector<std::string_view> m_names; // the fields' attribute names
    std::string m_decoded;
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
    if (head.find("<!") != std::string_view::npos)
        return nullptr; // comments, CDATA or a DOCTYPE: the full path
    const std::size_t tagEnd = xml.find('>', nameEnd);
    if (tagEnd == std::string_view::npos || xml[tagEnd - 1] == '/')
        return nullptr;
    const std::string closing = "</" + std::string(dataName) + ">";
    const std::size_t close = xml.rfind(closing);
    if (close == std::string_view::npos || close < tagEnd)
        return nullptr;
    if (detail::findTextFault(xml.substr(0, tagEnd + 1)) ||
        detail::findTextFault(xml.substr(close)))
        return nullptr; // the full path names the fault

    requireTreeWithinLimit(countStartTags(head) + countStartTags(xml.substr(close)));
    // The document without its rows, parsed in place.
    m_buffer.reserve(tagEnd + 1 + xml.size() - close);
    m_buffer.append(xml.substr(0, tagEnd + 1));
    m_buffer.append(xml.substr(close));
    m_gapAt = tagEnd + 1;
    m_gapLength = close - tagEnd - 1;
    if (!m_doc.load_buffer_inplace(m_buffer.data(), m_buffer.size(), pugi::parse_default,
                                   pugi::encoding_utf8))
        return nullptr;
    const pugi::xml_node data = readDocument(m_doc.document_element());
    if (!data || data.first_child() || std::string_view(data.name()) != dataName)
        return nullptr;
    for (const SchemaField &f : m_fields)
        if (f.def.type == FieldType::Decimal && !f.scaleGiven)
            return nullptr; // the scale comes from the values: the full path

    m_table = std::make_shared<detail::Table>(fieldDefs());
    RowScanner scanner(*this, data, tagEnd + 1, close);
    if (!scanner.run())
        return nullptr;
    return detail::makeRecordSet(std::move(m_table));
}

// Rowset XML comes as UTF-8, or as UTF-16 with a byte-order mark or a leading '<';
// the reader works on UTF-8. nullopt: the text is UTF-8 already (a byte-order mark
// dropped through `start`).
std::optional<std::string> toUtf8(std::string_view xml, std::size_t &start)
{
    start = 0;
    auto at = [&](std::size_t i) {
        return i < xml.size() ? static_cast<unsigned char>(xml[i]) : 256u;
    };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        start = 3;
        return std::nullopt;
    }
    if ((at(0) == 0 && at(1) == 0) || (at(2) == 0 && at(3) == 0 && at(0) != 0 && xml.size() >= 4))
        throw RowsetError("UTF-32 text is not supported: rowset XML is read as UTF-8 or UTF-16");
    bool little;
    std::size_t i = 0;
    if (at(0) == 0xFF && at(1) == 0xFE) {
        little = true;
        i = 2;
    } else if (at(0) == 0xFE && at(1) == 0xFF) {
        little = false;
        i = 2;
    } else if (at(0) == '<' && at(1) == 0) {
        little = true;
    } else if (at(0) == 0 && at(1) == '<') {
        little = false;
    } else {
        return std::nullopt;
    }
    if ((xml.size() - i) % 2 != 0)
        throw RowsetError("UTF-16 text with an odd number of bytes");
    std::string out;
    out.reserve(xml.size());
    auto unit = [&](std::size_t k) -> char32_t {
        return little ? at(k) | (at(k + 1) << 8) : (at(k) << 8) | at(k + 1);
    };
    for (; i < xml.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < xml.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            const detail::TextPlace place = detail::placeOf(out, out.size());
            throw RowsetError("a lone UTF-16 surrogate", {}, 0, place.line, place.column);
        }
        detail::appendUtf8(out, c);
    }
    return out;
}

// An encoding declared in the XML declaration must be one the text can be in.
void checkDeclaredEncoding(std::string_view xml)
{
    if (!xml.starts_with("<?xml"))
        return;
    const std::string_view decl = xml.substr(0, xml.find("?>"));
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return;
    const std::size_t quote = decl.find_first_of("'\"", at);
    if (quote == std::string_view::npos)
        return; // the parser reports the broken declaration
    const std::size_t endQuote = decl.find(decl[quote], quote + 1);
    const std::string_view name = decl.substr(quote + 1, endQuote - quote - 1);
    for (const char *known : {"UTF-8", "UTF8", "UTF-16", "UTF-16LE", "UTF-16BE", "UNICODE"})
        if (EqualsIgnoringCase(name, known))
            return;
    const detail::TextPlace place = detail::placeOf(xml, quote + 1);
    throw RowsetError("the encoding '" + std::string(name) +
                          "' is not supported: rowset XML is read as UTF-8 or UTF-16",
                      {}, 0, place.line, place.column);
}

template<typename Read> RecordSetPtr readConverted(std::string_view xml, Read &&read)
{
    if (xml.size() > kMaxRowsetBytes)
        throw RowsetError("the document has " + std::to_string(xml.size()) +
                          " bytes, more than the " + std::to_string(kMaxRowsetBytes) +
                          " that can be read");
    try {
        std::size_t start = 0;
        const std::optional<std::string> converted = toUtf8(xml, start);
        const std::string_view text = converted ? std::string_view(*converted) : xml.substr(start);
        checkDeclaredEncoding(text);
        return read(text);
    } catch (const RowsetError &) {
        throw;
    } catch (const Error &e) {
        throw RowsetError(e.what());
    }
}

} // namespace

RecordSetPtr readRowsetXml(std::string_view xml)
{
    return readConverted(xml, [](std::string_view text) {
        if (RecordSetPtr fast = Reader(text).readFast())
            return fast;
        return Reader(text).read();
    });
}

RecordSetPtr detail::readRowsetXmlWithDom(std::string_view xml)
{
    return readConverted(xml, [](std::string_view text) { return Reader(text).read(); });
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
