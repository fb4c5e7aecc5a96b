#pragma once

// TYwlbNode: a node of the main window's navigation tree. A leaf stands for one
// list: it knows its business category and the factory that creates its list
// frame, and keeps the frame once it has been created. A folder has neither.

#include <QPointer>
#include <QTreeWidgetItem>
#include <QWidget>

#include "module/ymDovarn.h"

#include <cstdint>

namespace ym::mainwindow {

class TYwlbNode final : public QTreeWidgetItem
{
public:
    TYwlbNode(std::int32_t ywlb, TListFactory factory)
        : Ywlb(ywlb)
        , ListFactory(factory)
    {}

    std::int32_t Ywlb = 0;              // business category of a leaf; 0 for folders
    TListFactory ListFactory = nullptr; // present on leaves
    QPointer<QWidget> ListFrame;        // created on the leaf's first selection

    bool IsLeaf() const { return ListFactory != nullptr || ListFrame != nullptr; }
};

} // namespace ym::mainwindow
