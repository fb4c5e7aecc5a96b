/*
 * Sorts the words in one pass from left to right and writes through the caller's pointers as it
 * goes, so options read before a refusal stay set.
 */
#include "app/commands/commandoptions.h"

namespace ym::app {

bool scanCommandOptions(const QStringList &arguments, const CommandOptions &options,
                        QStringList *positional, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            *positional << a;
            continue;
        }
        bool known = false;
        for (const auto &[name, flag] : options.flags)
            if (a == QLatin1String(name)) {
                *flag = true;
                known = true;
            }
        if (known)
            continue;
        QString *target = nullptr;
        for (const auto &[name, value] : options.values)
            if (a == QLatin1String(name))
                target = value;
        if (!target) {
            *error = QStringLiteral("未知选项 %1").arg(a);
            return false;
        }
        // An empty value counts as missing. Otherwise the next word is the value whatever it looks
        // like, and the ++i below keeps it from being scanned again as a positional word.
        if (i + 1 == arguments.size() || arguments[i + 1].isEmpty()) {
            *error = QStringLiteral("%1 需要一个值").arg(a);
            return false;
        }
        *target = arguments[++i];
    }
    return true;
}

} // namespace ym::app
