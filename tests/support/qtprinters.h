/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they stand in the global
 * namespace, where the Qt types live.
 */
#pragma once

// Readable Qt values in GoogleTest's failure messages.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A list of a and b prints as ["a", "b"].
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString()
         << ']';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    if (!value.isValid())
        *out << "QVariant(invalid)";
    else
        *out << "QVariant(" << value.typeName() << ": " << value.toString().toStdString() << ')';
}
