#pragma once

// How a list shows the stored values of its fields, read from its grid: each bound
// column's title and the texts of its codes (its pick list), and a number format for
// fields whose stored text is a number (an amount shown "#,##0.0000"): from the
// fields' display formats when the grid's data set is open, or set by the caller.
// The change history keeps values as the stored text; through this they read as in
// the list.

#include <QHash>
#include <QString>
#include <QStringList>

namespace ym::ui {
class TDBGridEh;
}

namespace ym::report {

class ListTexts final
{
public:
    ListTexts() = default;
    explicit ListTexts(const ui::TDBGridEh &grid);

    void setNumberFormat(const QString &field, const QString &format);

    // The fields in the grid's order (upper case) and their titles.
    const QStringList &fields() const { return m_order; }
    QStringList titles() const;
    // A field's codes and their texts; empty for a field without codes.
    QStringList codes(const QString &field) const;
    QStringList codeTexts(const QString &field) const;

    // The stored text as the list shows it: a code's text, a number in its format;
    // otherwise as stored.
    QString shown(const QString &field, const QString &stored) const;

private:
    struct Field
    {
        QString title;
        QStringList codes, texts;
        QString numberFormat;
    };
    QStringList m_order;
    QHash<QString, Field> m_fields; // by upper-case name
};

} // namespace ym::report
