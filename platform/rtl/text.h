#pragma once

// Text helpers for UTF-8 strings. Case rules are ASCII-only: Chinese text and every
// other non-ASCII character pass through unchanged.

#include <ymrt_export.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ym {

// Splits a delimited list such as "TITLE=A;CODE=B" or "\"a b\" c". A blank is any
// byte of 32 or below. Leading blanks are skipped; an item runs to the next separator
// or blank, or, when it starts with a double quote, to the closing quote (a doubled
// quote inside standing for one). Blanks after an item are skipped; a separator
// there is skipped with the blanks after it, and a separator that ends the text adds
// one empty item. So ";;a=1;" gives "", "", "a=1", "" and "TITLE=A B" gives
// "TITLE=A", "B". Bytes of multi-byte UTF-8 characters are never blanks, so Chinese
// text and the ideographic space never end an item.
YMRT_EXPORT std::vector<std::string> SplitDelimited(std::string_view text, char separator);

YMRT_EXPORT std::string UpperAscii(std::string_view text);
YMRT_EXPORT std::string LowerAscii(std::string_view text);
// Trimming drops blanks (bytes of 32 or below) at both ends.
YMRT_EXPORT std::string_view TrimView(std::string_view text);
YMRT_EXPORT std::string Trim(std::string_view text);
YMRT_EXPORT bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The whole text must be a number (surrounding blanks allowed); nullopt otherwise
// or on overflow. ParseInt reads an optional sign and decimal digits; ParseFloat
// also reads a fraction and an exponent, never hexadecimal, "inf" or "nan", and
// always with "." as the decimal point.
YMRT_EXPORT std::optional<std::int64_t> ParseInt(std::string_view text);
YMRT_EXPORT std::optional<double> ParseFloat(std::string_view text);

// A whole number as a user or a column text writes it: leading blanks, an
// optional sign, then decimal digits or hexadecimal ones behind "$" or "0x" ("$1A",
// "-0x1a"); nothing may follow, not even a blank. nullopt otherwise or beyond the
// 64-bit range.
YMRT_EXPORT std::optional<std::int64_t> StrToInt(std::string_view text);

} // namespace ym
