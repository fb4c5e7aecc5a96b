#pragma once

// TColumnEh: one column of the data grid. A column shows the field of its name from
// the grid's data set; a name the data set lacks ("_SerialNO", "_Select") makes an
// unbound column whose content the grid's handlers paint. A column with a key list
// shows, for a stored value equal to the i-th key, the i-th text of its pick list.

#include <ymplatform_export.h>

#include "platform/ui/cellparams.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace ym::ui {

class TDBGridEh;
class TField;

enum class TSortMarker { None, Ascending, Descending };

class YMPLATFORM_EXPORT TColumnEh
{
public:
    using CellParamsHandler =
        std::function<void(TColumnEh &sender, bool editMode, TCellParams &params)>;

    TDBGridEh *Grid() const { return m_grid; }
    // Position among the grid's columns, 0-based. Setting it moves the column; a
    // position out of range is ignored.
    int Index() const;
    void setIndex(int index);

    const QString &FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The data set's field of that name; null for an unbound column or a closed data set.
    TField *Field() const;

    const QString &TitleCaption() const { return m_titleCaption; }
    void setTitleCaption(const QString &caption);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment alignment);
    TSortMarker SortMarker() const { return m_sortMarker; }
    void setSortMarker(TSortMarker marker);

    int Width() const { return m_width; }
    void setWidth(int width); // kept within MinWidth..MaxWidth
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int width);
    int MaxWidth() const { return m_maxWidth; } // 0: no limit
    void setMaxWidth(int width);

    // Alignment of the data cells; until set, numbers go right and the rest left.
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool checkboxes);
    // The grid spreads its client width over the auto-fit columns.
    bool AutoFitColWidth() const { return m_autoFit; }
    void setAutoFitColWidth(bool autoFit);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);

    const QStringList &PickList() const { return m_pickList; }
    void setPickList(const QStringList &list);
    const QStringList &KeyList() const { return m_keyList; }
    void setKeyList(const QStringList &list);
    // The pick-list text of a stored value: the text at the position of the value in
    // the key list; the value itself when the key list does not hold it.
    QString PickText(const QString &value) const;

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    CellParamsHandler OnGetCellParams;

    // Fills the parameters of the cell of the data set's active record (the painted
    // one inside a paint): its display text (the pick-list text of its key for a code
    // column), its check state (a boolean field's value for a bound check-box
    // column), the column's alignment; then runs OnGetCellParams.
    void GetColCellParams(TCellParams &params);

private:
    friend class TDBGridEh;
    explicit TColumnEh(TDBGridEh *grid, const QString &fieldName);
    void changed(bool layout);
    void rebuildKeyIndex();

    TDBGridEh *m_grid;
    QString m_fieldName;
    // The bound field, looked up again when the data set or its fields change.
    mutable TField *m_field = nullptr;
    mutable const void *m_fieldDataSet = nullptr;
    mutable std::uint64_t m_fieldGeneration = ~std::uint64_t(0);
    QString m_titleCaption;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft;
    TSortMarker m_sortMarker = TSortMarker::None;
    int m_width = 64;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    bool m_alignmentSet = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_wordWrap = false;
    bool m_checkboxes = false;
    bool m_autoFit = false;
    bool m_visible = true;
    QStringList m_pickList;
    QStringList m_keyList;
    QHash<QString, int> m_keyIndex;
    int m_tag = 0;
};

} // namespace ym::ui
