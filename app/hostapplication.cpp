#include "app/hostapplication.h"

#include "app/columnsettings.h"
#include "app/commands/commandtable.h"
#include "app/database/hostdatabase.h"
#include "app/hostappearance.h"
#include "app/hostlocale.h"
#include "app/hostmainwindow.h"
#include "app/hostmenus.h"
#include "app/hostoptions.h"
#include "app/hoststatusbar.h"
#include "app/import/importmenu.h"
#include "app/listhostwindow.h"
#include "app/moduleloader.h"
#include "app/session/serverthread.h"
#include "host/lib/inifile.h"
#include "host/lib/msgbox.h"
#include "host/server/pgconninfo.h"
#include "host/server/server.h"
#include "host/tb/dataservice.h"
#include "platform/ui/screenfit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <iostream>
#include <memory>

namespace ym::app {

namespace {

// Whether a message can be shown in a box: not on a headless platform and not when
// rendering a screenshot.
bool canShowBoxes(const HostOptions &options)
{
    const QString platform = QGuiApplication::platformName();
    return options.screenshot.isEmpty() && platform != u"offscreen" && platform != u"minimal";
}

int fail(const HostOptions &options, const QString &text)
{
    std::cerr << "dovarn-host：" << text.toStdString() << "\n";
    if (canShowBoxes(options))
        QMessageBox::critical(nullptr, QStringLiteral("dovarn-host"), text);
    return 1;
}

// The desktop's icon theme. A session without one (a headless platform, a bare
// window manager) gets the freedesktop folders and the first installed theme, so
// the tool bar shows the theme's pictures rather than the style's fallbacks.
void chooseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != u"hicolor")
        return;
    for (const char *theme : {"breeze", "Adwaita", "gnome", "oxygen"}) {
        for (const QString &dir : paths) {
            if (QFileInfo::exists(dir + QLatin1Char('/') + QString::fromLatin1(theme) +
                                  QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(QString::fromLatin1(theme));
                return;
            }
        }
    }
}

// The host's settings file: in the user's configuration folder.
QString settingsFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("dovarn-host.ini"));
}

// Lets the window load and paint, then saves what it shows.
int saveScreenshot(QWidget &window, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.grab().save(file)) {
        std::cerr << "dovarn-host：无法保存截图 " << file.toStdString() << "\n";
        return 1;
    }
    std::cout << file.toStdString() << "\n";
    return 0;
}

// The database as the title names it: the SQLite file's name, or the PostgreSQL
// database (and its host when one is given).
QString databaseLabel(const server::ServerConfig &config)
{
    if (config.backend == server::ServerConfig::Backend::SQLite)
        return QFileInfo(config.sqlitePath).fileName();
    QString error;
    const std::optional<server::PgConnInfo> info =
        server::parsePgConnInfo(config.pgConnInfo, &error);
    if (!info || info->dbname.isEmpty())
        return QStringLiteral("PostgreSQL");
    return info->host.isEmpty() ? info->dbname : info->dbname + QLatin1Char('/') + info->host;
}

// The database as 关于 names it: the SQLite file's whole path, or the PostgreSQL
// database with its server (never more of the connection string than that).
QString databaseDescription(const server::ServerConfig &config)
{
    if (config.backend == server::ServerConfig::Backend::SQLite)
        return QStringLiteral("SQLite：%1").arg(QFileInfo(config.sqlitePath).absoluteFilePath());
    QString error;
    const std::optional<server::PgConnInfo> info =
        server::parsePgConnInfo(config.pgConnInfo, &error);
    if (!info)
        return QStringLiteral("PostgreSQL");
    QString text = QStringLiteral("PostgreSQL：%1").arg(info->dbname);
    QStringList server;
    if (!info->host.isEmpty())
        server << QStringLiteral("主机 %1").arg(info->host);
    for (const auto &[keyword, value] : info->keywords)
        if (keyword == u"port")
            server << QStringLiteral("端口 %1").arg(value);
    if (!server.isEmpty())
        text += QStringLiteral("（%1）").arg(server.join(QStringLiteral("，")));
    return text;
}

// For the tests of the whole application: YM_HOST_TEST_CLOSE closes the window once
// it has loaded, the way a user does: "window" as the window manager's close
// (Alt+F4, the title bar's button), "button" with the module's own 关闭.
void closeWhenLoadedForTests(HostMainWindow &window)
{
    const QString how = qEnvironmentVariable("YM_HOST_TEST_CLOSE");
    if (how.isEmpty())
        return;
    QTimer::singleShot(200, &window, [&window, how] {
        if (how == u"button") {
            if (auto *button = window.findChild<QToolButton *>(QStringLiteral("btnClose")))
                button->click();
        } else if (QWindow *handle = window.windowHandle()) {
            QCoreApplication::postEvent(handle, new QCloseEvent);
        }
    });
}

} // namespace

int runHostWith(const QStringList &arguments)
{
    QString error;
    const std::optional<HostOptions> parsed = parseHostOptions(arguments, &error);
    if (!parsed) {
        std::cerr << "dovarn-host：" << error.toStdString() << "\n" << CommandUsage("");
        return HostUsageError;
    }
    const HostOptions &options = *parsed;

    const std::unique_ptr<HostAppearanceBlock> appearance = HostAppearanceBlock::publish(&error);
    if (!appearance)
        return fail(options, error);
    chooseIconTheme();
    // Every window and dialog opens within the screen, whatever the scale factor.
    ui::KeepWindowsOnScreen();
    SetIniFilename(settingsFile());

    // A database the host knew that is missing: the user may create an empty one in
    // its place; without a screen to ask on, the host refuses.
    bool asked = false;
    CreateEmptyQuestion createEmpty;
    if (canShowBoxes(options))
        createEmpty = [&asked](const QString &text) {
            asked = true;
            return ymMsgBox(text + QStringLiteral("\n\n现在新建一个空数据库吗？"),
                            QStringLiteral("数据库不存在"),
                            MsgBoxFlags::IconQuestion | MsgBoxFlags::YesNo |
                                MsgBoxFlags::DefaultButton2) == MsgBoxAnswer::Yes;
        };
    server::ServerConfig config = options.config;
    if (!ConfirmHostDatabase(config, &error, createEmpty)) {
        if (asked) {
            std::cerr << "dovarn-host: " << error.toStdString() << "\n";
            return 1;
        }
        return fail(options, QStringLiteral("无法打开数据库：%1").arg(error));
    }
    // The server answers on a thread of its own: the window never waits on the network.
    const std::unique_ptr<ServerThread> server = ServerThread::open(config, options.user, &error);
    if (server)
        RememberHostDatabase(config);
    if (!server)
        return fail(options, QStringLiteral("无法打开数据库：%1").arg(error));

    LoadedModule module;
    if (!LoadModule(options.modulePath, module, &error))
        return fail(options, error);

    const ColumnLayoutKeeper columnLayouts;        // the lists' column layouts, per user
    std::unique_ptr<server::Server> importSession; // outlives the window and its menu
    std::unique_ptr<HostMainWindow> window;
    if (options.listOnly) {
        auto list = std::make_unique<ListHostWindow>(module.SHOW_Showdovarn_List);
        if (!list->frame())
            return 1; // the module has said why
        window = HostMainWindow::aroundList(std::move(list));
    } else {
        std::int32_t result = -1;
        QWidget *form = module.Showdovarn(u"", 0, &result);
        if (!form)
            return 1;
        window = HostMainWindow::aroundModuleWindow(form);
    }
    window->setWindowTitle(HostMainWindow::titleFor(
        server->currentUser(), databaseLabel(options.config), server->isReadOnly()));
    if (server->isReadOnly())
        window->hostStatusBar()->showReadOnly(HostMainWindow::ReadOnlyMark,
                                              QStringLiteral("数据库只能查看，不能修改"));
    window->menus().setAboutFacts({server->currentUser(), databaseDescription(options.config)});
    HostStatusBar *bar = window->hostStatusBar();
    server->setConnectionObserver(
        bar, [bar](const server::ConnectionEvent &event) { bar->showConnectionEvent(event); });
    // The import reads and writes through a session of its own on the window's thread,
    // opened when first used: its preview and its writing report progress as they go.
    // The list reloads when it has written.
    QAction *import = addImportAction(
        window->menus().fileMenu(),
        [&importSession, config, user = options.user](QString *why) {
            if (!importSession) {
                importSession = server::Server::open(config, why);
                if (importSession)
                    importSession->setCurrentUser(user);
            }
            return importSession.get();
        },
        [&window] {
            if (auto *refresh =
                    window->content()->findChild<QAction *>(QStringLiteral("acRefresh")))
                refresh->trigger();
        });
    window->menus().addFileEntry(import);
    window->readSettings();
    if (options.listOnly)
        static_cast<ListHostWindow *>(window->content())->refresh();

    if (options.maximized)
        window->showMaximized();
    else
        window->show();
    closeWhenLoadedForTests(*window);
    int status = 0;
    if (!options.screenshot.isEmpty())
        status = saveScreenshot(*window, options.screenshot);
    else
        status = QApplication::exec();
    // The windows go while the module that made them is still loaded.
    window.reset();
    return status;
}

int runHost(int argc, char **argv)
{
    QApplication application(argc, argv);
    // One settings file for everything the host keeps per user (QSettings()).
    QApplication::setOrganizationName(HostSettingsOrganization());
    QApplication::setApplicationName(HostSettingsApplication());
    InstallChineseLocale(application);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runHostWith(arguments);
}

} // namespace ym::app
