#pragma once

// The current user's rights on a module window, as bits.

class QWidget;

namespace Grant {
inline constexpr int AddEdit = 1; // may add and edit records
inline constexpr int Delete = 2;  // may delete records
} // namespace Grant

// The rights the host grants the current user on this module ("Host_UserRights"
// for the module "ymDovarn"). A window whose dynamic property "ModuleName" holds a
// name asks for that module instead. No rights (0) when the server cannot answer.
int GetFormGrantFunc(QWidget *window);
