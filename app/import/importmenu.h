#pragma once

// The host's "导入…" command: a file dialog for the workbook or CSV file, then the
// import's preview (importdialog.h). One call puts it into a menu.

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace ym::server {
class Server;
}

namespace ym::app {

// Adds "导入…" to `menu`; `imported` runs after a file was written (to reload the
// list). The server outlives the menu.
QAction *addImportAction(QMenu *menu, server::Server &server, std::function<void()> imported);

// How the command asks for the file: QFileDialog by default; tests answer it
// themselves. Answers the presenter installed before.
using ImportFileChooser = std::function<QString(QWidget *parent)>;
ImportFileChooser setImportFileChooser(ImportFileChooser chooser);

} // namespace ym::app
