#include "host/server/params.h"

// Before any Qt header: it declares a member named like Qt's "emit" macro.
#include "platform/rtl/numberformat.h"

#include "host/server/methoderror.h"
#include "host/server/server.h"
#include "host/server/xmlchars.h"

#include <algorithm>
#include <unordered_set>

namespace ym::server {

namespace {

// Never returning is part of the contract: callers dereference an optional right after the check
// that ends here, and the DOCTYPE case in checkStrictly has no break.
[[noreturn]] void badParameter(const std::string &text)
{
    fail(Status::BadParameter, text);
}

// Counts the code points of valid UTF-8; nullopt for anything that is not.
std::optional<std::size_t> utf8Length(std::string_view text)
{
    std::size_t count = 0;
    // The decoder sets length to the bytes of the character at i, and the loop header then steps
    // by it, so the count grows once per character. Empty text counts 0.
    for (std::size_t i = 0, length = 0; i < text.size(); i += length, ++count) {
        if (!decodeUtf8At(text, i, &length))
            return std::nullopt;
    }
    return count;
}

// The first `chars` code points of valid UTF-8.
std::string_view utf8Prefix(std::string_view text, std::size_t chars)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
        ++i;
        // Continuation bytes have the form 10xxxxxx. Skipping them keeps the cut on a character
        // boundary: one character of "违约" ends at byte 3, not 1.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

const Decimal kMaxAmount{999999999999999, 4}; // 99999999999.9999

} // namespace

namespace {

// Expands the references of a text as XML 1.0 defines them: the five predefined
// entities and character references to XML characters. Anything else, a raw "<" and
// a character XML forbids are refused; `where` names the place in the message
// ("参数 VC_BZ 的值").
std::string expandStrictly(std::string_view raw, const std::string &where)
{
    // Checked on the raw text, before expansion, so this sees only characters written literally;
    // those written as references are checked below. The position is zero-based, hence the + 1.
    if (const std::optional<BadXmlChar> bad = findNonXmlChar(raw))
        badParameter(where + "含有 XML 不允许的字符（" + describe(*bad) + "，第 " +
                     std::to_string(bad->character + 1) + " 个字符）");
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<')
            badParameter(where + "含有未转义的“<”");
        if (c != '&') {
            out += c;
            continue;
        }
        const std::size_t end = raw.find(';', i + 1);
        if (end == std::string_view::npos)
            badParameter(where + "含有不完整的实体引用");
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        const std::string reference = "“&" + std::string(name) + ";”";
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (!name.empty() && name[0] == '#') {
            const std::optional<char32_t> value = ado::detail::numericReference(name);
            if (!value)
                badParameter(where + "含有无效的字符引用" + quoted(reference));
            // A reference such as "&#1;" is plain ASCII in the raw text and passes the first scan,
            // so its target needs a check of its own.
            if (!isXmlChar(*value))
                badParameter(where + "含有字符引用" + reference + "，它指向 XML 不允许的字符");
            ado::detail::appendUtf8(out, *value);
        } else {
            badParameter(where + "含有未定义的实体" + quoted(reference));
        }
        // Continues behind the ";". Expanded characters are not scanned again, so "&amp;lt;"
        // yields the text "&lt;" and not "<".
        i = end;
    }
    return out;
}

// Refuses what XML 1.0 calls ill-formed but pugixml lets through, and expands the
// references pugixml was told to leave alone, node by node: in document order
// without recursion, so that no depth of nesting can exhaust the stack.
void checkStrictly(pugi::xml_node root)
{
    pugi::xml_node child = root.first_child();
    while (child) {
        switch (child.type()) {
        case pugi::node_doctype:
            // Entities a DTD declares would be neither expanded nor refusable.
            badParameter("参数文档不能含有文档类型声明（DOCTYPE）");
        case pugi::node_pcdata:
            child.set_value(expandStrictly(child.value(), "参数文档的文本").c_str());
            break;
        case pugi::node_element: {
            std::unordered_set<std::string_view> names;
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
                const std::string name = a.name();
                if (!names.insert(a.name()).second)
                    badParameter("参数 " + name + " 重复出现");
                a.set_value(expandStrictly(a.value(), "参数 " + name + " 的值").c_str());
            }
            break;
        }
        default:
            break;
        }
        // The next node in document order: the first child, else the next sibling of
        // this node or of the nearest ancestor that has one.
        if (child.type() == pugi::node_element && child.first_child()) {
            child = child.first_child();
            continue;
        }
        while (child != root && !child.next_sibling())
            child = child.parent();
        child = child == root ? pugi::xml_node() : child.next_sibling();
    }
}

} // namespace

ParamDocument::ParamDocument(std::string_view xml)
{
    // References stay unexpanded for checkStrictly, which expands them itself; the
    // document type is kept so that it can be refused.
    constexpr unsigned kFlags = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype;
    const pugi::xml_parse_result result =
        m_document.load_buffer(xml.data(), xml.size(), kFlags, pugi::encoding_utf8);
    if (!result)
        badParameter("参数文档不是有效的 XML（第 " + std::to_string(result.offset + 1) +
                     " 个字节处：" + result.description() + "）");
    // Runs before the scan of the whole text, so a forbidden character in an attribute's value is
    // reported with the parameter's name rather than a bare byte position.
    checkStrictly(m_document);
    // Names, comments and processing instructions: what no node check saw.
    if (const std::optional<BadXmlChar> bad = findNonXmlChar(xml))
        badParameter("参数文档含有 XML 不允许的字符（" + describe(*bad) + "，第 " +
                     std::to_string(bad->offset + 1) + " 个字节处）");
    m_root = m_document.document_element();
    if (!m_root)
        badParameter("参数文档没有根元素");
    for (pugi::xml_node next = m_root.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element)
            badParameter("参数文档只能有一个根元素");
}

// True for an attribute that is present but empty; require likewise returns empty text for it and
// throws only when it is absent.
bool ParamDocument::has(const char *attribute) const
{
    return static_cast<bool>(m_root.attribute(attribute));
}

// The view points into the document's own memory, so it must not outlive this ParamDocument.
std::string_view ParamDocument::require(const Field &field) const
{
    const pugi::xml_attribute attribute = m_root.attribute(field.attribute);
    if (!attribute)
        badParameter("缺少参数 " + std::string(field.attribute) + "（" + field.caption + "）");
    return attribute.value();
}

std::string quoted(std::string_view value)
{
    constexpr std::size_t kShown = 40;
    if (!utf8Length(value))
        return "（非 UTF-8 文本）";
    const std::string_view shown = utf8Prefix(value, kShown);
    std::string out = "“";
    out += shown;
    // The prefix is shorter in bytes exactly when characters were cut: 40 characters are shown
    // whole, 41 as the first 40 and "…".
    if (shown.size() < value.size())
        out += "…";
    out += "”";
    return out;
}

std::string named(const Field &field)
{
    return std::string(field.caption) + "（" + field.attribute + "）";
}

std::string readText(const ParamDocument &params, const Field &field, int maxChars, bool allowEmpty)
{
    const std::string_view text = params.require(field);
    const std::optional<std::size_t> length = utf8Length(text);
    if (!length)
        badParameter(named(field) + "不是有效的 UTF-8 文本");
    if (*length == 0 && !allowEmpty)
        badParameter(named(field) + "不能为空");
    // The limit counts characters, not bytes: 20 Chinese characters take 60 bytes and still fit a
    // limit of 20.
    if (*length > static_cast<std::size_t>(maxChars))
        badParameter(named(field) + "超过 " + std::to_string(maxChars) + " 个字符（实为 " +
                     std::to_string(*length) + " 个）");
    return std::string(text);
}

std::optional<DateTime> parseIsoDate(std::string_view text)
{
    // The length test comes first and makes the fixed indexes below safe to read. Callers holding
    // a longer timestamp pass only its first 10 bytes.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    // Reads year, month and day from their fixed places: "2024-03-05" gives 2024, 3 and 5. Signs
    // and blanks fail the digit test.
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    if (parts[0] < 1)
        return std::nullopt;
    return makeDate(parts[0], parts[1], parts[2]);
}

DateTime readDate(const ParamDocument &params, const Field &field)
{
    const std::string_view text = params.require(field);
    if (text.empty())
        badParameter(named(field) + "不能为空");
    const std::optional<DateTime> date = parseIsoDate(text);
    if (!date)
        badParameter(named(field) + "的值" + quoted(text) + "不是有效的日期，应为 yyyy-MM-dd");
    return *date;
}

// Only empty text means no date. A missing attribute still throws, from require.
std::optional<DateTime> readOptionalDate(const ParamDocument &params, const Field &field)
{
    if (params.require(field).empty())
        return std::nullopt;
    return readDate(params, field);
}

Decimal readAmount(const ParamDocument &params, const Field &field)
{
    const std::string_view text = params.require(field);
    if (text.empty())
        return Decimal{0, 4};
    const std::optional<Decimal> amount = ParseAmount(text);
    if (!amount)
        badParameter(named(field) + "的值" + quoted(text) + "不是有效的金额");
    if (amount->scale > 4)
        badParameter(named(field) + "的值" + quoted(text) + "最多只能有四位小数");
    if (*amount < Decimal{0, 0} || *amount > kMaxAmount)
        badParameter(named(field) + "的值" + quoted(text) +
                     "超出范围，应在 0 到 99999999999.9999 之间");
    // Both checks above are needed before this dereference: the scale limit means no digits are
    // dropped, the range that the result fits. An amount held as 12345 at scale 1 becomes 12345000
    // at scale 4.
    return *amount->rescaled(4); // scale 4 at most 15 digits: always fits
}

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // Refuses "" and a lone "-", and caps the digits at 10, so the sum below stays under 10^10 and
    // cannot overflow 64 bits. Leading zeros count towards the 10.
    if (i == text.size() || text.size() - i > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    // The sign is applied before the range test because the negative side reaches one further:
    // "-2147483648" is accepted, "2147483648" is not.
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t readInteger(const ParamDocument &params, const Field &field)
{
    const std::string_view text = params.require(field);
    if (text.empty())
        badParameter(named(field) + "不能为空");
    const std::optional<std::int32_t> value = parseInteger(text);
    if (!value)
        badParameter(named(field) + "的值" + quoted(text) + "不是有效的整数");
    return *value;
}

std::optional<std::int32_t> readOptionalInteger(const ParamDocument &params, const Field &field)
{
    if (params.require(field).empty())
        return std::nullopt;
    return readInteger(params, field);
}

std::int32_t readChoice(const ParamDocument &params, const Field &field,
                        std::initializer_list<std::int32_t> allowed)
{
    const std::string_view text = params.require(field);
    const std::optional<std::int32_t> value = parseInteger(text);
    // Empty text fails to parse and so gets the message listing the choices, with no separate one
    // as in readInteger.
    if (!value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
        std::string choices;
        for (const std::int32_t a : allowed)
            choices += (choices.empty() ? "" : "、") + std::to_string(a);
        badParameter(named(field) + "的值" + quoted(text) + "无效，应为 " + choices + " 之一");
    }
    return *value;
}

} // namespace ym::server
