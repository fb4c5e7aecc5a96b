#pragma once

// The main window's two picture lists: the tool bar's (36 x 34) and the navigation
// tree's (20 x 20), by the index the controls and actions name. Pictures come from
// the desktop's icon theme; where the theme lacks one, the style's standard icon of
// the same meaning stands in.

#include <QIcon>
#include <QSize>

namespace ym::mainwindow {

inline constexpr QSize ToolbarPictureSize{36, 34};
inline constexpr QSize TreePictureSize{20, 20};
// The indices run from 0 to one below these counts.
inline constexpr int ToolbarPictureCount = 21;
inline constexpr int TreePictureCount = 4;

// 0 delete, 3 close, 8 edit, 9 export, 15 new, 17 view, 19 print, 20 refresh; a null
// icon for any other index.
QIcon ToolbarPicture(int index);
// 1 folder, 2 list, 3 selected list.
QIcon TreePicture(int index);

} // namespace ym::mainwindow
