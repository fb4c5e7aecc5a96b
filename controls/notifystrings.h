#pragma once

// A list of texts that reports its changes: the value list of the value combo boxes.
// Between BeginUpdate and the matching EndUpdate the changes are collected and
// reported once, at the last EndUpdate.

#include <QString>
#include <QStringList>

#include <functional>

namespace ym::dovarn {

class TNotifyStrings final
{
public:
    std::function<void()> OnChange;

    int Count() const { return int(m_list.size()); }
    bool IsEmpty() const { return m_list.isEmpty(); }
    // The entry at i; empty text outside the list.
    QString At(int i) const { return i >= 0 && i < Count() ? m_list.at(i) : QString(); }
    const QStringList &List() const { return m_list; }
    // Position of the first entry equal to the text ignoring letter case; -1 when none.
    int IndexOf(const QString &text) const;

    void Assign(const QStringList &list);
    void Add(const QString &text);
    void Insert(int index, const QString &text); // index clamped to 0..Count()
    void Delete(int index);                      // outside the list: nothing
    void Clear();

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }

private:
    void changed();

    QStringList m_list;
    int m_updateCount = 0;
    bool m_pending = false;
};

} // namespace ym::dovarn
