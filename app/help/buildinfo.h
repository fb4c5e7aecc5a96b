#pragma once

// What the program says about itself: the product's version (the project's, one
// place in the top CMakeLists.txt) and the build it runs from.

#include <QString>

namespace ym::app {

// "1.0"
QString ProductVersion();
// The commit the program was built from ("+" when the tree had changes beside it),
// the build type and the Qt version it runs on, e.g. "3f2a9c1d4e5b，Release，Qt 6.4.2".
QString BuildText();

} // namespace ym::app
