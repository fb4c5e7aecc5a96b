/*
 * Turns filter and sort expressions into prepared structures and applies the filters to a table's
 * columns. A lexer splits the text, and a recursive parser builds a tree of AND, OR and leaf
 * clauses whose literals are already folded or scaled to the storage of their field. Row selection
 * walks that tree once and clears entries in a byte mask column by column, for the stored rows or
 * for a given list of rows. A separate judgement compares two compiled trees to tell whether the
 * rows of one surely lie within the other. Malformed text ends in an exception that carries the
 * position and what was expected there.
 */
#include "platform/ado/filter.h"

#include "platform/ado/textsearch.h"

#include "platform/collation/pinyininitials.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace ym::ado {

// The position is kept zero-based but printed one-based, so an error at offset 0 reads "position
// 1". The base class is initialised before the members, so `expected` is still whole when the
// message is built and may be moved afterwards.
ExpressionError::ExpressionError(std::string kind, std::size_t position, std::string expected,
                                 std::string text)
    : Error("invalid " + kind + " at position " + std::to_string(position + 1) + ": expected " +
            expected + " in \"" + text + "\"")
    , m_position(position)
    , m_expected(std::move(expected))
{}

} // namespace ym::ado

namespace ym::ado::detail {

namespace {

// Bounds the recursion of the parser and, through the depth of the tree it builds, that of the
// later tree walks. The depth starts at 0, so 100 nested parentheses pass and the 101st is
// refused.
constexpr int kMaxNesting = 100;

// Literals go through this once, at compile time, so that a comparison has to fold just the stored
// text for each row.
std::string foldText(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    return out;
}

// Three-way comparison of `a` with an already folded `b`, ignoring ASCII case, in
// code point order (UTF-8 byte order).
int compareFolded(std::string_view a, std::string_view b)
{
    // Only the common length is compared byte by byte. When that part is equal the shorter text
    // comes first, so "ab" sorts before "abc".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Both bytes are taken as unsigned; with a signed char, the bytes of multi-byte characters
        // would sort below the ASCII ones.
        const unsigned char x = foldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// IsNull and NotNull have no operator of their own in the text: prepareValue turns = NULL and <>
// NULL into them.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, Initials, IsNull, NotNull };

// `sign` is negative, zero or positive as the stored value is below, equal to or above the
// literal. The operators that are no ordering tests answer false here, so they must be handled
// before this point.
bool holds(Op op, int sign)
{
    switch (op) {
    case Op::Eq:
        return sign == 0;
    case Op::Ne:
        return sign != 0;
    case Op::Lt:
        return sign < 0;
    case Op::Gt:
        return sign > 0;
    case Op::Le:
        return sign <= 0;
    case Op::Ge:
        return sign >= 0;
    default:
        return false;
    }
}

// Division rounding down, for a positive `b`. C++ division truncates toward zero, so a negative
// quotient with a remainder needs one less: -15 / 10 gives -1 with remainder -5, which becomes -2
// with `exact` false, as -1.5 lies between -2 and -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b, bool &exact)
{
    std::int64_t q = a / b;
    const std::int64_t r = a % b;
    exact = r == 0;
    if (r != 0 && a < 0)
        --q;
    return q;
}

// Fits 64 bits for n up to 18; a larger n would overflow.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

// One comparison of a field with a literal, prepared for the field's storage.
struct Clause
{
    // Index into both the field definitions and the columns of the table, so a compiled clause
    // suits only a table with the same field layout.
    int field = 0;
    Op op = Op::Eq;
    // Text: the folded literal, or the LIKE pattern split at its wildcards.
    std::string text;
    // Holds one more entry than the pattern has wildcards, with empty entries for a wildcard at
    // either end: 'a%b' gives "a" and "b", '%abc%' gives "", "abc" and "". It stays empty without
    // a wildcard, and `text` is compared instead.
    std::vector<std::string> segments; // LIKE with at least one wildcard
    // LIKE: one searcher per segment between the first and the last.
    std::vector<FoldedSearcher> inner;
    // Int storage: the literal as the field's unscaled value, `bound` with `exact`
    // (false: the literal lies strictly between bound and bound + 1); `fixedSign`
    // non-zero when the literal is beyond every stored value.
    std::int64_t bound = 0;
    bool exact = true;
    // This is the sign of the comparison itself: -1 means that the stored values are below the
    // literal, 1 that they are above it.
    int fixedSign = 0;
    // Real storage (Float, dates) and the fallback for literals without an exact form.
    double real = 0;
    // Chosen when the literal has an exponent or too many digits for an exact form; `bound` and
    // `exact` then play no part.
    bool useReal = false;
    double scaleFactor = 1; // 10^scale of a Decimal field compared as double
};

// `clause` counts only for a leaf and `children` only for And and Or, where the parser puts at
// least two.
struct Node
{
    enum Kind { And, Or, Leaf } kind = Leaf;
    std::vector<Node> children;
    Clause clause;
};

struct Filter
{
    Node root;
};

namespace {

// Matches the first segment at the start, the last at the end, and the others in order in between.
bool likeMatch(std::string_view s, const Clause &c)
{
    if (c.segments.empty())
        return equalsFolded(s, c.text);
    const std::string &first = c.segments.front();
    const std::string &last = c.segments.back();
    // Keeps the first and last segments from sharing bytes: 'ab%ba' needs four bytes, so "aba"
    // must fail although it both starts with "ab" and ends with "ba".
    if (s.size() < first.size() + last.size())
        return false;
    if (!equalsFolded(s.substr(0, first.size()), first) ||
        !equalsFolded(s.substr(s.size() - last.size()), last))
        return false;
    // Cut before the last segment, so that an inner segment cannot be found in the bytes already
    // claimed by the end. The search position starts past the first segment for the same reason.
    const std::string_view middle = s.substr(0, s.size() - last.size());
    std::size_t pos = first.size();
    // Taking the earliest place for each segment is enough without backtracking, because it leaves
    // the most text for the segments that follow.
    for (const FoldedSearcher &segment : c.inner) {
        pos = segment.find(middle, pos);
        if (pos == std::string_view::npos)
            return false;
        pos += segment.needle().size();
    }
    return true;
}

bool evalClause(const Clause &c, const Table &table, std::size_t row)
{
    const Column &col = table.columns[c.field];
    const bool null = col.nulls[row] != 0;
    if (c.op == Op::IsNull)
        return null;
    if (c.op == Op::NotNull)
        return !null;
    // A null value meets no comparison, not even <>: a row whose field is null is dropped by both
    // x = 5 and x <> 5.
    if (null)
        return false;
    switch (col.storage) {
    case Storage::Text: {
        const std::string_view s = col.text(row);
        if (c.op == Op::Like)
            return likeMatch(s, c);
        if (c.op == Op::Eq)
            return equalsFolded(s, c.text);
        if (c.op == Op::Ne)
            return !equalsFolded(s, c.text);
        return holds(c.op, compareFolded(s, c.text));
    }
    case Storage::Int: {
        const std::int64_t u = col.ints[row];
        int sign;
        // The cases go from the literal out of range, through the comparison as double, to the
        // integer comparison. With scale 2, the literal 1.235 has bound 123 and is not exact:
        // stored 123 (1.23) counts as below and 124 (1.24) as above, so no value equals it and <>
        // holds for every non-null one.
        if (c.fixedSign != 0)
            sign = c.fixedSign;
        else if (c.useReal) {
            // The stored integer is unscaled, so 1234 with a factor of 100 is compared as 12.34.
            const double v = static_cast<double>(u) / c.scaleFactor;
            sign = v < c.real ? -1 : (v > c.real ? 1 : 0);
        } else if (c.exact)
            sign = u < c.bound ? -1 : (u > c.bound ? 1 : 0);
        else
            sign = u <= c.bound ? -1 : 1;
        return holds(c.op, sign);
    }
    case Storage::Real: {
        const double v = col.reals[row];
        return holds(c.op, v < c.real ? -1 : (v > c.real ? 1 : 0));
    }
    }
    return false;
}

// ---- tokenizer

enum class Tok { End, Name, String, Number, Date, LParen, RParen, Comma, Op, Word };

// `pos` is the offset of the token's first character, kept so that the parser can report an error
// at that place after the lexer has moved on.
struct Token
{
    Tok kind = Tok::End;
    std::size_t pos = 0;
    std::string text; // name, string contents, number or date text, operator, word
};

// Bytes from 0x80 up count as letters, so field names in Chinese or another non-ASCII script can
// stand without brackets.
bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Serves both filters and sorts; `kind` decides which exception type a failure raises. The text is
// a view, so it must outlive the lexer.
class Lexer
{
public:
    Lexer(std::string_view text, std::string kind)
        : m_text(text)
        , m_kind(std::move(kind))
    {}

    [[noreturn]] void fail(std::size_t pos, const std::string &expected) const
    {
        if (m_kind == "sort")
            throw SortError(pos, expected, std::string(m_text));
        throw FilterError(pos, expected, std::string(m_text));
    }

    Token next()
    {
        // Control characters count as blanks too. The unsigned cast matters: where char is signed,
        // the bytes of non-ASCII characters would be negative and be skipped as blanks.
        while (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) <= ' ')
            ++m_pos;
        Token t;
        t.pos = m_pos;
        // At the end of the text the token keeps its default kind, End, and further calls give End
        // again.
        if (m_pos >= m_text.size())
            return t;
        const char c = m_text[m_pos];
        const auto uc = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == ',') {
            t.kind = c == '(' ? Tok::LParen : (c == ')' ? Tok::RParen : Tok::Comma);
            ++m_pos;
        } else if (c == '[') {
            // The name runs to the next ']', with no way to write that character inside it. A
            // blank name is refused here, while blanks around a name are trimmed later by
            // resolveField.
            const std::size_t close = m_text.find(']', m_pos + 1);
            if (close == std::string_view::npos)
                fail(m_pos, "a closing ']'");
            t.kind = Tok::Name;
            t.text = std::string(m_text.substr(m_pos + 1, close - m_pos - 1));
            if (TrimView(t.text).empty())
                fail(m_pos, "a field name inside '[' and ']'");
            m_pos = close + 1;
        } else if (c == '\'') {
            t.kind = Tok::String;
            std::size_t i = m_pos + 1;
            // A doubled quote stands for one quote and does not end the text: 'it''s' yields it's.
            // A missing end is reported at the opening quote.
            for (;;) {
                if (i >= m_text.size())
                    fail(m_pos, "a closing quote");
                if (m_text[i] == '\'') {
                    if (i + 1 < m_text.size() && m_text[i + 1] == '\'') {
                        t.text += '\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                t.text += m_text[i++];
            }
            m_pos = i + 1;
        } else if (c == '#') {
            const std::size_t close = m_text.find('#', m_pos + 1);
            if (close == std::string_view::npos)
                fail(m_pos, "a closing '#'");
            t.kind = Tok::Date;
            t.text = std::string(m_text.substr(m_pos + 1, close - m_pos - 1));
            m_pos = close + 1;
        } else if (isDigit(c) || ((c == '-' || c == '+' || c == '.') && m_pos + 1 < m_text.size() &&
                                  (isDigit(m_text[m_pos + 1]) || m_text[m_pos + 1] == '.'))) {
            // A sign belongs to the number when a digit or a point follows it, so x=-5 gives the
            // single value -5. The scan accepts several points, as in 1.2.3, and leaves the
            // judgement of the text to the conversion in prepareValue.
            t.kind = Tok::Number;
            std::size_t i = m_pos;
            if (m_text[i] == '-' || m_text[i] == '+')
                ++i;
            while (i < m_text.size() && (isDigit(m_text[i]) || m_text[i] == '.'))
                ++i;
            // The exponent is taken only with at least one digit: 1e5 is one number, while 12e
            // gives the number 12 and then the word e.
            if (i < m_text.size() && (m_text[i] == 'e' || m_text[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < m_text.size() && (m_text[j] == '-' || m_text[j] == '+'))
                    ++j;
                if (j < m_text.size() && isDigit(m_text[j])) {
                    while (j < m_text.size() && isDigit(m_text[j]))
                        ++j;
                    i = j;
                }
            }
            t.text = std::string(m_text.substr(m_pos, i - m_pos));
            m_pos = i;
        } else if (c == '=' || c == '<' || c == '>') {
            t.kind = Tok::Op;
            // The two-character operators are tried first; otherwise <= would be read as <
            // followed by a stray =.
            std::size_t len = 1;
            if (c == '<' && m_pos + 1 < m_text.size() &&
                (m_text[m_pos + 1] == '>' || m_text[m_pos + 1] == '='))
                len = 2;
            else if (c == '>' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '=')
                len = 2;
            t.text = std::string(m_text.substr(m_pos, len));
            m_pos += len;
        } else if (isNameStart(uc)) {
            std::size_t i = m_pos;
            while (i < m_text.size() && isNameChar(static_cast<unsigned char>(m_text[i])))
                ++i;
            t.text = std::string(m_text.substr(m_pos, i - m_pos));
            t.kind = Tok::Word; // a field name or a keyword, by context
            m_pos = i;
        } else {
            t.kind = Tok::Op; // an unknown character: the parser reports it
            t.text = std::string(1, c);
            ++m_pos;
        }
        return t;
    }

private:
    std::string_view m_text;
    std::string m_kind;
    std::size_t m_pos = 0;
};

// A bracketed name is of kind Name, not Word, so [Like] or [NULL] can name a field without being
// taken for the keyword.
bool isWord(const Token &t, std::string_view word)
{
    return t.kind == Tok::Word && EqualsIgnoringCase(t.text, word);
}

// Ignores ASCII case, and the first field wins when several share a name. An unknown name does not
// return: it raises the lexer's error at the token's position.
int resolveField(const Lexer &lexer, const Token &t, const Table &table)
{
    std::string_view name = t.text;
    if (t.kind == Tok::Name)
        name = TrimView(name);
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (EqualsIgnoringCase(table.fields[i].name, name))
            return static_cast<int>(i);
    lexer.fail(t.pos, "a field of the record set (there is no field '" + std::string(name) + "')");
}

// The literal in exact decimal form when it has one (no exponent, fits 18 digits).
std::optional<Decimal> exactNumber(const std::string &text)
{
    // An exponent rules out the exact form, and the caller then compares as double.
    if (text.find_first_of("eE") != std::string::npos)
        return std::nullopt;
    std::string t = text;
    // The plus sign goes before the leading point is looked at, so "+.5" becomes ".5" and then
    // "0.5".
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (!t.empty() && t[0] == '.')
        t.insert(0, "0");
    return Decimal::parse(t);
}

// Recursive descent with one token of look-ahead, in which AND binds tighter than OR. Each parsing
// method starts with `m_tok` on its first token and leaves it on the first token it did not use;
// the constructor reads the first one to set this up.
class Parser
{
public:
    Parser(std::string_view text, const Table &table)
        : m_lexer(text, "filter")
        , m_table(table)
    {
        advance();
    }

    Node parseAll()
    {
        Node n = parseOr(0);
        // Without this check a filter followed by leftover text, such as a second ')', would be
        // accepted in part.
        if (m_tok.kind != Tok::End)
            m_lexer.fail(m_tok.pos, "AND, OR or the end of the filter");
        return n;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    Node parseOr(int depth)
    {
        Node first = parseAnd(depth);
        // A single operand is returned as it is, so no Or node has just one child. For a OR b AND
        // c the result is Or(a, And(b, c)).
        if (!isWord(m_tok, "OR"))
            return first;
        Node n;
        n.kind = Node::Or;
        n.children.push_back(std::move(first));
        while (isWord(m_tok, "OR")) {
            advance();
            n.children.push_back(parseAnd(depth));
        }
        return n;
    }

    Node parseAnd(int depth)
    {
        Node first = parseFactor(depth);
        if (!isWord(m_tok, "AND"))
            return first;
        Node n;
        n.kind = Node::And;
        n.children.push_back(std::move(first));
        while (isWord(m_tok, "AND")) {
            advance();
            n.children.push_back(parseFactor(depth));
        }
        return n;
    }

    Node parseFactor(int depth)
    {
        if (m_tok.kind == Tok::LParen) {
            if (depth >= kMaxNesting)
                m_lexer.fail(m_tok.pos,
                             "at most " + std::to_string(kMaxNesting) + " nested parentheses");
            advance();
            // Parentheses leave no node of their own; they restart at the OR level, one step
            // deeper, and the inner tree takes the place of the factor.
            Node n = parseOr(depth + 1);
            if (m_tok.kind != Tok::RParen)
                m_lexer.fail(m_tok.pos, "AND, OR or ')'");
            advance();
            return n;
        }
        // The keywords are refused as bare field names, so that a missing operand is reported here
        // rather than as an unknown field. A field with such a name needs brackets.
        if (m_tok.kind != Tok::Name &&
            (m_tok.kind != Tok::Word || isWord(m_tok, "AND") || isWord(m_tok, "OR") ||
             isWord(m_tok, "LIKE") || isWord(m_tok, "PINYIN") || isWord(m_tok, "NULL")))
            m_lexer.fail(m_tok.pos, "a field name or '('");
        Node n;
        n.clause.field = resolveField(m_lexer, m_tok, m_table);
        advance();
        // Copied, because the next advance overwrites `m_tok` while prepareValue still needs the
        // operator's position for its errors.
        const Token opTok = m_tok;
        if (isWord(opTok, "LIKE"))
            n.clause.op = Op::Like;
        else if (isWord(opTok, "PINYIN"))
            n.clause.op = Op::Initials;
        else if (opTok.kind == Tok::Op && opTok.text == "=")
            n.clause.op = Op::Eq;
        else if (opTok.kind == Tok::Op && opTok.text == "<>")
            n.clause.op = Op::Ne;
        else if (opTok.kind == Tok::Op && opTok.text == "<")
            n.clause.op = Op::Lt;
        else if (opTok.kind == Tok::Op && opTok.text == ">")
            n.clause.op = Op::Gt;
        else if (opTok.kind == Tok::Op && opTok.text == "<=")
            n.clause.op = Op::Le;
        else if (opTok.kind == Tok::Op && opTok.text == ">=")
            n.clause.op = Op::Ge;
        else
            m_lexer.fail(opTok.pos, "a comparison operator (=, <>, <, >, <=, >=, LIKE or PINYIN)");
        advance();
        // Reads the literal from `m_tok`, so it must run between the two advances.
        prepareValue(n.clause, opTok);
        advance();
        return n;
    }

    // Checks the literal against the field's type and stores it in the form the comparison wants,
    // so evaluation converts no literal per row and a wrong type is reported at compile time.
    void prepareValue(Clause &c, const Token &opTok)
    {
        const Token &v = m_tok;
        const FieldDef &def = m_table.fields[c.field];
        const std::string quotedName = "'" + def.name + "'";
        // Comes before the type checks, since NULL goes with a field of any type. Only = and <>
        // make sense with it, and they are replaced by the two null tests.
        if (isWord(v, "NULL")) {
            if (c.op == Op::Eq)
                c.op = Op::IsNull;
            else if (c.op == Op::Ne)
                c.op = Op::NotNull;
            else
                m_lexer.fail(opTok.pos, "= or <> before NULL");
            return;
        }
        if (v.kind != Tok::String && v.kind != Tok::Number && v.kind != Tok::Date)
            m_lexer.fail(v.pos, "a value ('text', a number, #date# or NULL)");
        if (c.op == Op::Like) {
            if (def.type != FieldType::Text)
                m_lexer.fail(opTok.pos, "a text field before LIKE (" + quotedName + " is " +
                                            std::string(fieldTypeName(def.type)) + ")");
            if (v.kind != Tok::String)
                m_lexer.fail(v.pos, "a quoted pattern after LIKE");
            prepareLike(c, v.text);
            return;
        }
        if (c.op == Op::Initials) {
            if (def.type != FieldType::Text)
                m_lexer.fail(opTok.pos, "a text field before PINYIN (" + quotedName + " is " +
                                            std::string(fieldTypeName(def.type)) + ")");
            if (v.kind != Tok::String || !collation::isInitialsText(v.text))
                m_lexer.fail(v.pos, "quoted Latin letters (and digits) after PINYIN");
            c.text = foldText(v.text);
            return;
        }
        switch (storageOf(def.type)) {
        case Storage::Text:
            if (v.kind != Tok::String)
                m_lexer.fail(v.pos, "a quoted text for the text field " + quotedName);
            c.text = foldText(v.text);
            return;
        case Storage::Real:
            // A date may be written as #2023-01-31# or as quoted text, but a bare number is
            // refused. The comparison then works on the day count as a double.
            if (isDateType(def.type)) {
                const auto d =
                    v.kind == Tok::Number ? std::nullopt : parseDateTime(TrimView(v.text));
                if (!d)
                    m_lexer.fail(v.pos,
                                 "a date such as #2023-01-31# for the date field " + quotedName);
                c.real = d->days;
            } else {
                // A quoted number is accepted as well as a bare one; a # literal is refused even
                // if its contents would convert.
                const auto d = ParseFloat(v.text);
                if (v.kind == Tok::Date || !d)
                    m_lexer.fail(v.pos, "a number for the numeric field " + quotedName);
                c.real = *d;
            }
            return;
        case Storage::Int:
            prepareInt(c, v, def, quotedName);
            return;
        }
    }

    void prepareLike(Clause &c, const std::string &pattern)
    {
        const std::string folded = foldText(pattern);
        // Without a wildcard the pattern is a plain equality test, so `segments` stays empty and
        // the folded text is kept instead. Both * and % are wildcards, and a pattern has no way to
        // mean them literally.
        if (folded.find_first_of("*%") == std::string::npos) {
            c.text = folded;
            return;
        }
        std::string seg;
        for (char ch : folded) {
            if (ch == '*' || ch == '%') {
                c.segments.push_back(seg);
                seg.clear();
            } else
                seg += ch;
        }
        // Added even when empty: the empty last segment is what tells 'abc%' from a pattern that
        // must end in some text.
        c.segments.push_back(seg);
        for (std::size_t i = 1; i + 1 < c.segments.size(); ++i)
            c.inner.emplace_back(c.segments[i]);
    }

    void prepareInt(Clause &c, const Token &v, const FieldDef &def, const std::string &quotedName)
    {
        if (v.kind == Tok::Date)
            m_lexer.fail(v.pos, "a number for the field " + quotedName);
        // Booleans are compared as the integers 0 and 1, so any non-zero number in the filter
        // counts as True: b = 5 finds the same rows as b = 1.
        if (def.type == FieldType::Boolean) {
            std::optional<bool> b;
            if (v.kind == Tok::String)
                b = ym::Variant(v.text).toBool();
            else if (const auto f = ParseFloat(v.text))
                b = *f != 0;
            if (!b)
                m_lexer.fail(v.pos, "True, False or a number for the boolean field " + quotedName);
            c.bound = *b ? 1 : 0;
            return;
        }
        const std::string text(TrimView(v.text));
        const auto real = ParseFloat(text);
        // Checked before the exact form is tried, so infinities and NaN never reach the comparison
        // as double below.
        if (!real || !std::isfinite(*real))
            m_lexer.fail(v.pos, "a number for the numeric field " + quotedName);
        const int scale = def.scale;
        const auto dec = exactNumber(text);
        if (!dec) {
            c.useReal = true;
            c.real = *real;
            c.scaleFactor = static_cast<double>(pow10(scale));
            return;
        }
        // The literal has no more decimals than the field, so it can be brought to the field's
        // scale: 1.5 at scale 2 becomes 150. If that does not fit, the literal is beyond every
        // storable value, and its sign alone settles the comparison.
        if (dec->scale <= scale) {
            const auto r = dec->rescaled(scale);
            if (!r) {
                c.fixedSign = dec->unscaled > 0 ? -1 : 1;
                return;
            }
            c.bound = r->unscaled;
            c.exact = true;
        } else {
            // The literal is finer than the field, so it is rounded down and the remainder
            // remembered. At scale 2, 1.235 is 1235 / 10, giving bound 123, and -1.235 gives -124;
            // in both cases the literal lies between the bound and the next value.
            c.bound = floorDiv(dec->unscaled, pow10(dec->scale - scale), c.exact);
        }
    }

    Lexer m_lexer;
    const Table &m_table;
    Token m_tok;
};

} // namespace

std::shared_ptr<const Filter> compileFilter(std::string_view text, const Table &table)
{
    // A blank filter compiles to a null pointer, not to a filter that accepts everything, so the
    // caller must test for it before selecting.
    if (TrimView(text).empty())
        return nullptr;
    Parser parser(text, table);
    auto filter = std::make_shared<Filter>();
    filter->root = parser.parseAll();
    return filter;
}

namespace {

// The rows a narrowing pass looks at: the stored rows in storage order, or a list of
// rows (a view in its sort order).
struct Candidates
{
    const Bookmark *rows; // null: row i is stored row i
    std::size_t count;
    std::size_t operator[](std::size_t i) const { return rows ? rows[i] : i; }
};

// What a text clause asks of a value, for the fast loops and for implication.
enum class TextTest { Exact, Prefix, Contains, Other };

// Names the shapes of clause that have a shortcut. Patterns such as 'a%b', the ordering operators
// and the null tests fall under Other.
TextTest textTest(const Clause &c, const Table &table)
{
    // An = on a number or date field keeps its literal in `bound` or `real` and leaves `text`
    // empty, so it must not pass for an exact text test.
    if (table.fields[c.field].type != FieldType::Text)
        return TextTest::Other;
    if (c.op == Op::Eq || (c.op == Op::Like && c.segments.empty()))
        return TextTest::Exact;
    if (c.op != Op::Like)
        return TextTest::Other;
    // A lone '%' also lands here, with an empty prefix that every non-null text has.
    if (c.segments.size() == 2 && c.segments[1].empty())
        return TextTest::Prefix; // 'abc%'
    if (c.segments.size() == 3 && c.segments[0].empty() && c.segments[2].empty())
        return TextTest::Contains; // '%abc%'
    return TextTest::Other;
}

// The literal a text test looks for (folded).
const std::string &textOf(const Clause &c, TextTest test)
{
    // Not meant for Other, whose clause may have no segments at all; the default branch relies on
    // the middle segment of a Contains pattern.
    switch (test) {
    case TextTest::Exact:
        return c.text;
    case TextTest::Prefix:
        return c.segments[0];
    default:
        return c.segments[1];
    }
}

// Narrows `mask` (1: candidate i is still in) to the candidates that meet the node,
// one column at a time: a tight loop per clause instead of a tree walk per row.
void narrow(const Node &n, const Table &table, Candidates rows, std::uint8_t *mask)
{
    switch (n.kind) {
    // The children work on the same mask in turn. An entry that is 0 stays 0, so later children
    // skip the rows earlier ones have dropped.
    case Node::And:
        for (const Node &c : n.children)
            narrow(c, table, rows, mask);
        return;
    case Node::Or: {
        // Each alternative looks only at the candidates no earlier one took.
        std::vector<std::uint8_t> taken(rows.count, 0), part(rows.count);
        for (const Node &c : n.children) {
            // Relies on the mask holding just 0 and 1. With mask 1 1 0 and row 0 already taken,
            // `part` becomes 0 1 0: the taken row is not tested again and the row that was out
            // stays out.
            for (std::size_t i = 0; i < rows.count; ++i)
                part[i] = mask[i] & ~taken[i];
            narrow(c, table, rows, part.data());
            for (std::size_t i = 0; i < rows.count; ++i)
                taken[i] |= part[i];
        }
        // What was taken is a subset of the incoming mask, so overwriting it cannot bring back a
        // dropped candidate.
        std::copy(taken.begin(), taken.end(), mask);
        return;
    }
    case Node::Leaf:
        break;
    }
    const Clause &c = n.clause;
    const Column &col = table.columns[c.field];
    // Names repeat: each distinct value is matched once and the rows take their
    // value's answer, instead of reading a text scattered in memory per row.
    auto byValue = [&](const TextIndex &index, const std::vector<std::uint8_t> &hits) {
        // The ids are numbered by stored row, so a candidate's position must first be mapped
        // through `rows`.
        const std::uint32_t *ids = index.ids().data();
        for (std::size_t i = 0; i < rows.count; ++i)
            if (mask[i])
                mask[i] = hits[ids[rows[i]]];
    };
    // Must be caught before the general path: evalClause has no case for initials and would answer
    // false for every row.
    if (c.op == Op::Initials) {
        TextIndex &index = table.textIndex(c.field);
        byValue(index, index.initialsMatch(c.text));
        return;
    }
    switch (textTest(c, table)) {
    case TextTest::Prefix: {
        const std::string &prefix = c.segments[0];
        // The prefix is already folded, so without a letter in it case plays no part and a plain
        // byte comparison gives the same answer faster.
        if (!hasAsciiLetter(prefix)) {
            // Digits, signs and Chinese text: the bytes themselves.
            for (std::size_t i = 0; i < rows.count; ++i)
                if (mask[i]) {
                    const std::size_t r = rows[i];
                    // The null test comes first, so a null row fails even with an empty prefix.
                    mask[i] = !col.nulls[r] && col.text(r).starts_with(prefix);
                }
            return;
        }
        for (std::size_t i = 0; i < rows.count; ++i)
            if (mask[i]) {
                const std::size_t r = rows[i];
                mask[i] = !col.nulls[r] && startsWithFolded(col.text(r), prefix);
            }
        return;
    }
    case TextTest::Contains: {
        // A Contains pattern has three segments and therefore exactly one inner searcher, so
        // front() is valid.
        const FoldedSearcher &searcher = c.inner.front();
        const TextIndex &index = table.textIndex(c.field);
        // Picks the cheaper side. For 100000 rows with 300 distinct names, 300 searches answer
        // them all; for a view of 20 rows over those names, 20 direct searches are fewer.
        if (rows.count >= index.valueCount()) {
            byValue(index, index.valuesWhere([&](std::string_view v) { return searcher.in(v); }));
            return;
        }
        // Fewer candidates than distinct values (a narrow view): each candidate's text.
        for (std::size_t i = 0; i < rows.count; ++i)
            if (mask[i]) {
                const std::size_t r = rows[i];
                mask[i] = !col.nulls[r] && searcher.in(col.text(r));
            }
        return;
    }
    default:
        for (std::size_t i = 0; i < rows.count; ++i)
            if (mask[i])
                mask[i] = evalClause(c, table, rows[i]);
        return;
    }
}

// Leaf pairs a judgement of implication may compare before it gives up: a huge
// expression is filtered from scratch rather than judged for long.
constexpr int kImplicationBudget = 10000;

// `inner` is left out because it is derived from `segments`. Two NaN literals are treated as
// equal, since == would otherwise make a clause differ from itself.
bool sameClause(const Clause &a, const Clause &b)
{
    return a.field == b.field && a.op == b.op && a.text == b.text && a.segments == b.segments &&
           a.bound == b.bound && a.exact == b.exact && a.fixedSign == b.fixedSign &&
           a.useReal == b.useReal && a.scaleFactor == b.scaleFactor &&
           (a.real == b.real || (std::isnan(a.real) && std::isnan(b.real)));
}

// A false answer means that the implication was not shown, not that it is untrue: x > 5 does imply
// x > 3, yet the two clauses yield false here.
bool leafImplies(const Clause &a, const Clause &b, const Table &table)
{
    if (a.field != b.field)
        return false;
    if (sameClause(a, b))
        return true;
    if (a.op == Op::Initials || b.op == Op::Initials)
        // A longer run of initials holds every shorter run it contains.
        return a.op == b.op && a.text.find(b.text) != std::string::npos;
    const TextTest ta = textTest(a, table), tb = textTest(b, table);
    if (ta == TextTest::Other || tb == TextTest::Other)
        return false;
    const std::string &sa = textOf(a, ta), &sb = textOf(b, tb);
    switch (tb) {
    case TextTest::Exact:
        return ta == TextTest::Exact && sa == sb;
    case TextTest::Prefix:
        // A text equal to 'abc' or starting with it also starts with 'ab'. A Contains test says
        // nothing about the start, so it is excluded.
        return ta != TextTest::Contains && sa.starts_with(sb);
    case TextTest::Contains:
        // Whatever equals, starts with or contains 'abc' also contains 'bc', so the kind of the
        // first test does not matter.
        return sa.find(sb) != std::string::npos;
    case TextTest::Other:
        break;
    }
    return false;
}

// True when every row that meets `a` meets `b`, as far as the two trees show it.
bool nodeImplies(const Node &a, const Node &b, const Table &table, int &budget)
{
    // The budget is shared by reference across the whole recursion, so once it is spent the
    // pending comparisons fail too and the answer falls to false.
    if (--budget < 0)
        return false;
    auto aImplies = [&](const Node &child) { return nodeImplies(a, child, table, budget); };
    auto impliesB = [&](const Node &child) { return nodeImplies(child, b, table, budget); };
    // The narrower side's OR and the wider side's AND are split first, as every part must hold
    // there. The order matters: for x OR y against itself, trying the wider side's alternatives
    // first would ask whether x OR y implies x alone, and fail.
    if (a.kind == Node::Or)
        return std::all_of(a.children.begin(), a.children.end(), impliesB);
    if (b.kind == Node::And)
        return std::all_of(b.children.begin(), b.children.end(), aImplies);
    // One sufficient child proves the whole AND. If none is found the search goes on, since the
    // wider side may be an OR with an alternative that the AND as a whole implies.
    if (a.kind == Node::And && std::any_of(a.children.begin(), a.children.end(), impliesB))
        return true;
    if (b.kind == Node::Or)
        return std::any_of(b.children.begin(), b.children.end(), aImplies);
    return a.kind == Node::Leaf && b.kind == Node::Leaf && leafImplies(a.clause, b.clause, table);
}

} // namespace

// The mask's length sets how many stored rows are looked at. Its entries must be 0 or 1 on entry,
// and rows already at 0 stay out, so the caller can combine this with an earlier selection.
void selectRows(const Filter &filter, const Table &table, std::vector<std::uint8_t> &mask)
{
    narrow(filter.root, table, Candidates{nullptr, mask.size()}, mask.data());
}

void keepMatching(const Filter &filter, const Table &table, std::vector<Bookmark> &rows)
{
    std::vector<std::uint8_t> mask(rows.size(), 1);
    narrow(filter.root, table, Candidates{rows.data(), rows.size()}, mask.data());
    // Moves the kept rows forward in place. `out` never passes `i`, so no unread entry is
    // overwritten, and the rows keep their order, which preserves the sorting of a view.
    std::size_t out = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (mask[i])
            rows[out++] = rows[i];
    rows.resize(out);
}

// True lets a caller narrow the rows of `wider` instead of starting from the whole table; false
// only means that this could not be shown.
bool implies(const Filter &narrower, const Filter &wider, const Table &table)
{
    int budget = kImplicationBudget;
    return nodeImplies(narrower.root, wider.root, table, budget);
}

std::vector<SortKey> compileSort(std::string_view text, const Table &table)
{
    std::vector<SortKey> keys;
    if (TrimView(text).empty())
        return keys;
    Lexer lexer(text, "sort");
    Token t = lexer.next();
    for (;;) {
        // Also catches a trailing comma: after "name," the next token is the end of the text,
        // which is no field name.
        if (t.kind != Tok::Name && t.kind != Tok::Word)
            lexer.fail(t.pos, "a field name");
        SortKey key{resolveField(lexer, t, table), false};
        t = lexer.next();
        // The direction words count only after a field, so a field called Desc can be sorted by
        // its bare name: "Desc DESC" is valid. Without a direction the key stays ascending.
        if (isWord(t, "ASC") || isWord(t, "DESC")) {
            key.descending = isWord(t, "DESC");
            t = lexer.next();
        }
        // Keys are kept in the order written, and a field named twice gives two keys.
        keys.push_back(key);
        if (t.kind == Tok::End)
            return keys;
        if (t.kind != Tok::Comma)
            lexer.fail(t.pos, "ASC, DESC, ',' or the end of the sort");
        t = lexer.next();
    }
}

} // namespace ym::ado::detail
