#pragma once

// The current user's rights on a module window, as bits.

class QWidget;

namespace Grant {
inline constexpr int AddEdit = 1; // may add and edit records
inline constexpr int Delete = 2;  // may delete records
} // namespace Grant

// The rights the host grants the current user on this module ("Host_UserRights"
// for the module "ymDovarn"). A window whose dynamic property "ModuleName" holds a
// name asks for that module instead. No rights (0) when the server cannot answer,
// nor on a read-only database.
int GetFormGrantFunc(QWidget *window);

struct FormGrant
{
    int rights = 0;
    // The database takes no changes (then no rights either): the reason to show.
    bool readOnly = false;
};
// The same answer with the reason when it grants nothing because the database is
// read-only.
FormGrant GetFormGrant(QWidget *window);
