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

// The session an import reads and writes through, opened when first needed (null with
// the reason in *error when it cannot be); it outlives the menu.
using ImportSession = std::function<server::Server *(QString *error)>;

// Adds "导入…" to `menu`; `imported` runs after a file was written (to reload the
// list).
QAction *addImportAction(QMenu *menu, ImportSession session, std::function<void()> imported);
// The same through a session that is open already and outlives the menu.
QAction *addImportAction(QMenu *menu, server::Server &server, std::function<void()> imported);

// How the command asks for the file: QFileDialog by default; tests answer it
// themselves. Answers the presenter installed before.
using ImportFileChooser = std::function<QString(QWidget *parent)>;
ImportFileChooser setImportFileChooser(ImportFileChooser chooser);

} // namespace ym::app
