/*
 * Keeps a list of texts whose edits end in changed(), which calls OnChange at once or, inside an
 * update, leaves a pending mark for EndUpdate to deliver. Assign reports even an equal list, while
 * Clear on an empty list stays silent.
 */
#include "controls/notifystrings.h"

#include <algorithm>

namespace ym::dovarn {

int TNotifyStrings::IndexOf(const QString &text) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TNotifyStrings::Assign(const QStringList &list)
{
    m_list = list;
    changed();
}

void TNotifyStrings::Add(const QString &text)
{
    m_list.append(text);
    changed();
}

void TNotifyStrings::Insert(int index, const QString &text)
{
    m_list.insert(std::clamp(index, 0, Count()), text);
    changed();
}

void TNotifyStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_list.removeAt(index);
    changed();
}

void TNotifyStrings::Clear()
{
    if (m_list.isEmpty())
        return;
    m_list.clear();
    changed();
}

void TNotifyStrings::EndUpdate()
{
    // An EndUpdate without a BeginUpdate does nothing. The mark is cleared before the call, so
    // edits made by the handler are reported afresh.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        m_pending = false;
        if (OnChange)
            OnChange();
    }
}

void TNotifyStrings::changed()
{
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    if (OnChange)
        OnChange();
}

} // namespace ym::dovarn
