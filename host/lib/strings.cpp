/*
 * Replaces, splits and tests text on top of QString, settling empty search texts and separators
 * before Qt's functions see them.
 */
#include "host/lib/strings.h"

#include "platform/rtl/text.h"

QString ymStrReplace(const QString &text, const QString &oldText, const QString &newText,
                     unsigned flags)
{
    if (oldText.isEmpty())
        return text;
    const Qt::CaseSensitivity cs =
        (flags & ReplaceFlags::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & ReplaceFlags::ReplaceAll) {
        QString result = text;
        return result.replace(oldText, newText, cs);
    }
    // Without ReplaceAll just this one span changes: "a-b-c" with "-" replaced by "+" gives
    // "a+b-c".
    const qsizetype at = text.indexOf(oldText, 0, cs);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, oldText.size(), newText);
}

QStringList StrToArray(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    // With nothing to split at, the whole text is the single part.
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

bool isNumeric(const QString &text)
{
    return ym::ParseFloat(text.toStdString()).has_value();
}
