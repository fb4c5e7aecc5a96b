#pragma once

// The host application's menu bar: 文件 (导出…, 打印…, 退出), 查看 (刷新) and 帮助
// (使用说明, 关于). The list commands are the window inside's own: an entry runs the
// command of the tool bar button or list action it stands for, shows that command's
// shortcut and follows its enabled state. The keys themselves stay with the window
// inside (its actions take them wherever the focus is), so a key never runs twice.
//
// Later features put their entries here: addFileEntry() (before 退出, e.g. 导入…),
// viewMenu() (e.g. 违约统计), or a menu of their own with addMenu() (before 帮助).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace ym::app {

class GuideWindow;

// The commands of the window inside that the menus run, each found when needed
// (the window binds its buttons to a list's actions only once the list exists).
// An unset one hides its entry.
struct ContentCommands
{
    std::function<QAction *()> exportList;
    std::function<QAction *()> printList;
    std::function<QAction *()> refresh;
};

// What 关于 says about the running program besides its version and build.
struct AboutFacts
{
    QString user;
    QString database; // the database in use, as a user recognises it
};

class HostMenus final : public QObject
{
    Q_OBJECT
public:
    // Builds the menu bar of `window`.
    HostMenus(QMainWindow &window, ContentCommands commands);
    ~HostMenus() override;

    QMenu *fileMenu() const { return m_file; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *helpMenu() const { return m_help; }

    // An entry of 文件 in front of the separator above 退出.
    void addFileEntry(QAction *entry);
    // A menu of the menu bar in front of 帮助.
    QMenu *addMenu(const QString &title);

    QAction *exportEntry() const { return m_export; }
    QAction *printEntry() const { return m_print; }
    QAction *refreshEntry() const { return m_refresh; }
    QAction *exitEntry() const { return m_exit; }
    QAction *guideEntry() const { return m_guide; }
    QAction *aboutEntry() const { return m_about; }

    void setAboutFacts(AboutFacts facts) { m_facts = std::move(facts); }
    // The text of 关于: product, version, build, database and user.
    QString aboutText() const;

    // The guide's window once 使用说明 has opened it (null before).
    GuideWindow *guideWindow() const;
    void showGuide();
    void showAbout();

private:
    QAction *commandEntry(QMenu *menu, const QString &text, std::function<QAction *()> find);
    void syncEntries();

    QMainWindow &m_window;
    ContentCommands m_commands;
    AboutFacts m_facts;
    QMenu *m_file = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_help = nullptr;
    QAction *m_export = nullptr;
    QAction *m_print = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_exitSeparator = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_guide = nullptr;
    QAction *m_about = nullptr;
    QPointer<GuideWindow> m_guideWindow;
};

} // namespace ym::app
