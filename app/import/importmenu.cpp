/*
 * Builds the import command and runs its steps in order: get the session, check the right to
 * import, ask for a file, show the dialog, notify the caller. The file question goes through a
 * replaceable function kept in one static variable.
 */
#include "app/import/importmenu.h"

#include "app/import/importdialog.h"
#include "host/lib/msgbox.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>

namespace ym::app {

namespace {

const QString kLastFolderKey = QStringLiteral("import/lastFolder");

QString chooseWithDialog(QWidget *parent)
{
    // Built without names, so it uses the application's organization and application names, which
    // must be set before.
    QSettings settings;
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("导入债券违约公告"), settings.value(kLastFolderKey).toString(),
        QStringLiteral("Excel 工作簿或 CSV 文件 (*.xlsx *.csv);;所有文件 (*)"));
    // A cancelled dialog gives an empty path and leaves the remembered folder as it was.
    if (!path.isEmpty())
        settings.setValue(kLastFolderKey, QFileInfo(path).absolutePath());
    return path;
}

ImportFileChooser &chooser()
{
    // Created at the first call and returned by reference, so a replacement applies to menu
    // actions that exist already.
    static ImportFileChooser current = chooseWithDialog;
    return current;
}

} // namespace

ImportFileChooser setImportFileChooser(ImportFileChooser next)
{
    ImportFileChooser before = std::move(chooser());
    // An empty function brings the default dialog back, so the command has something to call.
    chooser() = next ? std::move(next) : ImportFileChooser(chooseWithDialog);
    return before;
}

QAction *addImportAction(QMenu *menu, ImportSession session, std::function<void()> imported)
{
    QAction *action = menu->addAction(QStringLiteral("导入…"));
    action->setObjectName(QStringLiteral("actImport"));
    action->setStatusTip(QStringLiteral("从 Excel 工作簿或 CSV 文件导入债券违约公告"));
    // Session and callback are captured by value because the action fires long after this function
    // has returned.
    QObject::connect(action, &QAction::triggered, menu, [menu, session, imported] {
        QWidget *window = menu->window();
        ui::guarded(window, [&] {
            QString error;
            server::Server *server = session(&error);
            if (!server) {
                ymMsgBox(QStringLiteral("无法打开数据库：%1").arg(error), QStringLiteral("导入"),
                         MsgBoxFlags::Warning);
                return;
            }
            // Who may not import hears so before choosing a file.
            if (const server::Answer right = server::mayImportAnnouncements(*server);
                right.status < 0) {
                ymMsgBox(QString::fromStdString(right.error), QStringLiteral("导入"),
                         MsgBoxFlags::Warning);
                return;
            }
            const QString path = chooser()(window);
            if (path.isEmpty())
                return;
            ImportDialog dialog(*server, path, window);
            // An empty callback is allowed and skipped.
            if (dialog.exec() == QDialog::Accepted && imported)
                imported();
        });
    });
    return action;
}

QAction *addImportAction(QMenu *menu, server::Server &server, std::function<void()> imported)
{
    // This session is already open, so it never returns null or fills in an error.
    return addImportAction(
        menu, [&server](QString *) { return &server; }, std::move(imported));
}

} // namespace ym::app
