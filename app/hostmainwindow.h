#pragma once

// The host application's main window around the module's window (or around the
// host's own list window): the host's title "债券违约公告 — user @ database" (the
// module's form keeps its own caption), a menu bar (hostmenus.h), a status bar
// (hoststatusbar.h), and what the user chose, kept per user in the host's
// settings: read once before the window shows (readSettings), written once when it
// closes (writeSettings).
//
// The window opens within the screen's available area: at its design size where
// that fits, else as large as the area and centred; a remembered size and place
// count only when they fit the screen the window now opens on.

#include <QMainWindow>
#include <QPointer>

#include "app/hostsettings.h"

#include <functional>
#include <memory>

class QSettings;

namespace ym::app {

class HostMenus;
class HostStatusBar;
class ListHostWindow;
struct ContentCommands;

// The market box of the window inside: how its choice is read and set again.
struct MarketChoice
{
    std::function<QString()> current;
    std::function<void(const QString &key)> choose;
};

class HostMainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // Takes `content` as its central widget. `settingsGroup` keeps the settings of
    // the two kinds of window apart.
    // `commands` are the content's list commands for the menus.
    HostMainWindow(QWidget *content, const QString &settingsGroup, MarketChoice market,
                   ContentCommands commands, QWidget *parent = nullptr);

    // The module's stand-alone window (from Showdovarn) and the host's own list
    // window, each with its market box remembered.
    static std::unique_ptr<HostMainWindow> aroundModuleWindow(QWidget *form);
    static std::unique_ptr<HostMainWindow> aroundList(std::unique_ptr<ListHostWindow> list);

    // The mark of a database that takes no changes, in the title and the status bar.
    static inline const QString ReadOnlyMark = QStringLiteral("（只读）");
    // "债券违约公告 — user @ database", the mark after a read-only database.
    static QString titleFor(const QString &user, const QString &database, bool readOnly = false);

    QWidget *content() const { return m_content; }
    HostStatusBar *hostStatusBar() const { return m_statusBar; }
    // The menus, where later features add their entries.
    HostMenus &menus() const { return *m_menus; }

    void readSettings();
    void writeSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_content;
    HostMenus *m_menus;
    HostStatusBar *m_statusBar;
    QString m_group;
    MarketChoice m_market;
};

} // namespace ym::app
