#pragma once

// Small string routines of the host library.

#include <QString>
#include <QStringList>

#include <type_traits>

// The chosen value: `whenTrue` if the condition holds, else `whenFalse`.
template<typename T>
T IIF(bool condition, const T &whenTrue, const std::type_identity_t<T> &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

// Options of ymStrReplace; ReplaceAll is the first and the one the module uses.
namespace ReplaceFlags {
inline constexpr unsigned ReplaceAll = 0x1; // every occurrence, not only the first
inline constexpr unsigned IgnoreCase = 0x2;
} // namespace ReplaceFlags

// `text` with `oldText` replaced by `newText` (the first occurrence, or all with
// ReplaceAll). An empty `oldText` leaves the text as it is.
QString ymStrReplace(const QString &text, const QString &oldText, const QString &newText,
                     unsigned flags);

// The parts of `text` between the separators, in order, empty parts kept ("a||b"
// gives "a", "", "b"); an empty text gives no parts.
QStringList StrToArray(const QString &text, const QString &separator);

// True when the whole text (surrounding blanks allowed) is a decimal number: an
// optional sign, digits with an optional "." fraction, an optional exponent. No
// thousands separators, hexadecimal, "inf" or "nan".
bool isNumeric(const QString &text);
