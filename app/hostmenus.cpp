/*
 * Builds the window's menu bar, whose list entries have no action of their own: each is given a
 * function that finds the real action, asked again whenever the entry is triggered. 文件 and 查看 also
 * ask it just before they open and copy the action's state onto the entry. The entries of 帮助 need
 * no such lookup and work from the guide window and the stored facts.
 */
#include "app/hostmenus.h"

#include "app/help/buildinfo.h"
#include "app/help/guidewindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace ym::app {

// The window becomes the parent and deletes this object, so its creator must not.
HostMenus::HostMenus(QMainWindow &window, ContentCommands commands)
    : QObject(&window)
    , m_window(window)
    , m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("HostMenus"));
    QMenuBar *bar = window.menuBar();

    m_file = bar->addMenu(QStringLiteral("文件(&F)"));
    m_file->setObjectName(QStringLiteral("menuFile"));
    m_export = commandEntry(m_file, QStringLiteral("导出(&E)…"), m_commands.exportList);
    m_print = commandEntry(m_file, QStringLiteral("打印(&P)…"), m_commands.printList);
    // Kept as the anchor in front of which addFileEntry() inserts.
    m_exitSeparator = m_file->addSeparator();
    m_exit = m_file->addAction(QStringLiteral("退出(&X)"));
    m_exit->setObjectName(QStringLiteral("actExit"));
    m_exit->setStatusTip(QStringLiteral("关闭窗口，退出程序"));
    connect(m_exit, &QAction::triggered, &window, &QWidget::close);

    m_view = bar->addMenu(QStringLiteral("查看(&V)"));
    m_view->setObjectName(QStringLiteral("menuView"));
    m_refresh = commandEntry(m_view, QStringLiteral("刷新(&R)"), m_commands.refresh);

    m_help = bar->addMenu(QStringLiteral("帮助(&H)"));
    m_help->setObjectName(QStringLiteral("menuHelp"));
    m_guide = m_help->addAction(QStringLiteral("使用说明(&U)"));
    m_guide->setObjectName(QStringLiteral("actGuide"));
    m_guide->setStatusTip(QStringLiteral("打开本程序的使用说明"));
    connect(m_guide, &QAction::triggered, this, &HostMenus::showGuide);
    m_help->addSeparator();
    m_about = m_help->addAction(QStringLiteral("关于(&A)"));
    m_about->setObjectName(QStringLiteral("actAbout"));
    m_about->setStatusTip(QStringLiteral("版本、构建和使用中的数据库"));
    connect(m_about, &QAction::triggered, this, &HostMenus::showAbout);

    for (QMenu *menu : {m_file, m_view})
        connect(menu, &QMenu::aboutToShow, this, &HostMenus::syncEntries);
    // An action not found yet leaves its entry disabled, until a later opening of the menu finds
    // it.
    syncEntries();
}

HostMenus::~HostMenus() = default;

QAction *HostMenus::commandEntry(QMenu *menu, const QString &text, std::function<QAction *()> find)
{
    auto *entry = menu->addAction(text);
    // The entry shows the command's key, but the key belongs to the command: a
    // widget shortcut of the menu is live only while the menu itself has the focus.
    entry->setShortcutContext(Qt::WidgetShortcut);
    // Without a finder the entry still exists but is hidden, so the pointers stay usable; the list
    // window, for one, passes none for 打印.
    entry->setVisible(bool(find));
    // Looked up afresh, since the state copied when the menu opened may have changed by now.
    connect(entry, &QAction::triggered, this, [find] {
        if (QAction *command = find ? find() : nullptr; command && command->isEnabled())
            command->trigger();
    });
    return entry;
}

void HostMenus::syncEntries()
{
    const std::pair<QAction *, const std::function<QAction *()> *> entries[] = {
        {m_export, &m_commands.exportList},
        {m_print, &m_commands.printList},
        {m_refresh, &m_commands.refresh},
    };
    for (const auto &[entry, find] : entries) {
        // Calling an empty std::function would throw.
        if (!*find)
            continue;
        const QAction *command = (*find)();
        entry->setEnabled(command && command->isEnabled());
        entry->setShortcut(command ? command->shortcut() : QKeySequence());
        entry->setStatusTip(command ? command->statusTip() : QString());
    }
}

void HostMenus::addFileEntry(QAction *entry)
{
    // Successive entries keep their order: A, then B, gives A, B, separator. The menu does not
    // take ownership of the entry.
    m_file->insertAction(m_exitSeparator, entry);
}

QMenu *HostMenus::addMenu(const QString &title)
{
    // insertMenu() takes no ownership, hence the menu bar as parent.
    auto *menu = new QMenu(title, m_window.menuBar());
    m_window.menuBar()->insertMenu(m_help->menuAction(), menu);
    return menu;
}

QString HostMenus::aboutText() const
{
    // Values are escaped because the text is rich text: a user "a<b" would otherwise start a tag.
    const auto row = [](const QString &label, const QString &value) {
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
            .arg(label, value.isEmpty() ? QStringLiteral("—") : value.toHtmlEscaped());
    };
    return QStringLiteral("<p><b>债券违约公告</b><br>债券违约公告登记簿（dovarn-host 与模块 "
                          "ymDovarn）</p><table>") +
           row(QStringLiteral("版本："), ProductVersion()) +
           row(QStringLiteral("构建："), BuildText()) +
           row(QStringLiteral("数据库："), m_facts.database) +
           row(QStringLiteral("用户："), m_facts.user) + QStringLiteral("</table>");
}

GuideWindow *HostMenus::guideWindow() const
{
    return m_guideWindow;
}

void HostMenus::showGuide()
{
    // One guide window is reused; the QPointer turns null if it is destroyed, and the next call
    // creates another.
    if (!m_guideWindow)
        m_guideWindow = new GuideWindow(&m_window);
    m_guideWindow->show();
    m_guideWindow->raise();
    m_guideWindow->activateWindow();
}

void HostMenus::showAbout()
{
    // The text is built at each opening, so facts set later still appear.
    QMessageBox::about(&m_window, QStringLiteral("关于 债券违约公告"), aboutText());
}

} // namespace ym::app
