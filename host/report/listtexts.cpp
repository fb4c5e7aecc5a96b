/*
 * Maps upper-cased field names to titles, code lists and number formats, and turns stored texts
 * into shown ones with them. The constructor copies what it needs, so the grid may go away
 * afterwards. Each name in m_order has its entry in m_fields; the list exists because the hash
 * keeps no order.
 */
#include "host/report/listtexts.h"

#include "platform/rtl/numberformat.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

namespace ym::report {

ListTexts::ListTexts(const ui::TDBGridEh &grid)
{
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const ui::TColumnEh *column = grid.Column(i);
        if (column->FieldName().isEmpty())
            continue;
        const QString name = column->FieldName().toUpper();
        Field field;
        field.title = column->TitleCaption().isEmpty() ? name : column->TitleCaption();
        field.codes = column->KeyList();
        field.texts = column->PickList();
        if (const ui::TField *bound = column->Field();
            bound && (bound->DataType() == ui::TFieldType::ftFloat ||
                      bound->DataType() == ui::TFieldType::ftBCD ||
                      bound->DataType() == ui::TFieldType::ftFMTBcd))
            field.numberFormat = bound->DisplayFormat();
        // Tested before the insert: a second column on the same field keeps the first one's place
        // but replaces its title, codes and format.
        if (!m_fields.contains(name))
            m_order << name;
        m_fields.insert(name, field);
    }
}

void ListTexts::setNumberFormat(const QString &field, const QString &format)
{
    const QString name = field.toUpper();
    if (!m_fields.contains(name)) {
        m_order << name;
        // A field the grid lacks is titled by its upper-case name and goes last, which keeps
        // titles() in step with fields().
        m_fields.insert(name, Field{name, {}, {}, {}});
    }
    m_fields[name].numberFormat = format;
}

QStringList ListTexts::titles() const
{
    QStringList titles;
    for (const QString &name : m_order)
        titles << m_fields.value(name).title;
    return titles;
}

QStringList ListTexts::codes(const QString &field) const
{
    return m_fields.value(field.toUpper()).codes;
}

QStringList ListTexts::codeTexts(const QString &field) const
{
    return m_fields.value(field.toUpper()).texts;
}

// Codes are tried before the number format. With "#,##0.0000" and no matching code, "1234.5" gives
// "1,234.5000"; text that does not parse comes back unchanged.
QString ListTexts::shown(const QString &field, const QString &stored) const
{
    const auto found = m_fields.constFind(field.toUpper());
    if (found == m_fields.cend() || stored.isEmpty())
        return stored;
    const qsizetype at = found->codes.indexOf(stored);
    // The text list may be shorter than the code list; a code beyond its end falls through to the
    // number format.
    if (at >= 0 && at < found->texts.size())
        return found->texts[at];
    if (!found->numberFormat.isEmpty()) {
        if (const std::optional<Decimal> number = ParseAmount(stored.toStdString()))
            return QString::fromStdString(FormatFloat(found->numberFormat.toStdString(), *number));
    }
    return stored;
}

} // namespace ym::report
