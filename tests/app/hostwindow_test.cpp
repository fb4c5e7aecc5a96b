// The host's main window around the real module (loaded by name, as dovarn-host
// loads it) on the real server: its title, its status bar, and the settings it
// writes on close and reads back in the next window.

#include "app/help/buildinfo.h"
#include "app/help/guidewindow.h"
#include "app/hostmainwindow.h"
#include "app/hostmenus.h"
#include "app/hoststatusbar.h"
#include "app/listhostwindow.h"
#include "app/moduleloader.h"
#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "host/report/reportui.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/serverfixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ym::app {
namespace {

class HostWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
#ifdef Q_OS_WIN
        // There the native settings are the registry, which no path moves: each test
        // starts from none (the Windows tests run in a Wine prefix of their own).
        QSettings(HostSettingsOrganization(), HostSettingsApplication()).clear();
#endif
        QString error;
        ASSERT_TRUE(LoadModule({}, module, &error)) << error.toStdString();
    }

    // A main window as dovarn-host makes it, its settings read, shown and loaded.
    std::unique_ptr<HostMainWindow> openWindow()
    {
        auto window = HostMainWindow::aroundModuleWindow(module.Showdovarn(u"", 0, nullptr));
        window->readSettings();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(20);
        return window;
    }

    static TymComboBoxValue *market(const HostMainWindow &window)
    {
        return window.findChild<TymComboBoxValue *>(QStringLiteral("cbbSc"));
    }

    QTemporaryDir settingsDir;
    test::MsgBoxRecorder boxes; // a failed load shows its error here, never blocks
    test::ServerFixture server{QStringLiteral("admin")};
    LoadedModule module; // after the server: the windows go before it
};

TEST_F(HostWindowTest, SettingsWrittenOnCloseAreReadBackByTheNextWindow)
{
    const QRect chosen(40, 30, 620, 410);
    {
        auto window = openWindow();
        ASSERT_NE(market(*window), nullptr);
        window->setGeometry(chosen);
        market(*window)->SetValue(QStringLiteral("2"));
        window->close();
    }
    QSettings written(HostSettingsOrganization(), HostSettingsApplication());
    EXPECT_EQ(written.value(QStringLiteral("MainWindow/market")).toString(), "2");
    EXPECT_FALSE(written.value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
    {
        auto window = openWindow();
        EXPECT_EQ(window->geometry(), chosen);
        EXPECT_EQ(market(*window)->GetValue(), "2");
        EXPECT_FALSE(window->isMaximized());
        window->showMaximized();
        window->close();
    }
    auto window = openWindow();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized) << "the maximised state is kept";
}

TEST_F(HostWindowTest, AMarketTheDictionaryNoLongerHasLeavesTheBoxAsItIs)
{
    {
        QSettings settings(HostSettingsOrganization(), HostSettingsApplication());
        settings.setValue(QStringLiteral("MainWindow/market"), QStringLiteral("99"));
    }
    auto window = openWindow();
    EXPECT_EQ(market(*window)->GetValue(), "0") << "<全部>, as without settings";
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
}

TEST_F(HostWindowTest, TitleStatusCountsAndTheStatusTipOfTheCommandUnderTheMouse)
{
    auto window = openWindow();
    EXPECT_EQ(HostMainWindow::titleFor("editor", "dovarn.sqlite"),
              QStringLiteral("债券违约公告 — editor @ dovarn.sqlite"));
    EXPECT_EQ(HostMainWindow::titleFor("editor", "dovarn.sqlite", true),
              QStringLiteral("债券违约公告 — editor @ dovarn.sqlite（只读）"));
    EXPECT_EQ(window->content()->windowTitle(), "frmDovarn") << "the form keeps its caption";

    HostStatusBar *bar = window->hostStatusBar();
    const QString rows = bar->rowsText();
    EXPECT_TRUE(rows.startsWith(QStringLiteral("显示 "))) << rows.toStdString();
    EXPECT_TRUE(bar->selectionText().startsWith(QStringLiteral("已选 ")));

    // The code box filters the loaded rows: fewer shown, as many loaded.
    QLineEdit *code = window->findChild<QLineEdit *>(QStringLiteral("cbbCodePos"));
    ASSERT_NE(code, nullptr);
    code->setText(QStringLiteral("no such code"));
    QTest::qWait(20);
    const QString filtered = bar->rowsText();
    EXPECT_TRUE(filtered.startsWith(QStringLiteral("显示 0 行，共 "))) << filtered.toStdString();
    EXPECT_EQ(filtered.mid(filtered.indexOf(u'共')), rows.mid(rows.indexOf(u'共')));
    EXPECT_EQ(bar->selectionText(), QStringLiteral("已选 0 行"));

    // The long part of a command's hint shows while the mouse is over its button.
    auto *add = window->findChild<QToolButton *>(QStringLiteral("btnAdd"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->defaultAction(), nullptr);
    add->defaultAction()->setStatusTip(QStringLiteral("新建一条违约公告"));
    QTest::mouseMove(add);
    QTest::qWait(20);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("新建一条违约公告"));

    // A read-only database: the mark stands before the counts.
    auto *mark = bar->findChild<QLabel *>(QStringLiteral("lblReadOnly"));
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isVisible());
    bar->showReadOnly(HostMainWindow::ReadOnlyMark, QStringLiteral("数据库只能查看，不能修改"));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(mark->text().startsWith(QStringLiteral("（只读）")));
    EXPECT_LT(mark->geometry().right(),
              bar->findChild<QLabel *>(QStringLiteral("lblRows"))->geometry().left());
    if (const QString shots = qEnvironmentVariable("YM_TEST_SHOTS"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/readonly-statusbar.png"));
}

// The menus as a user opens them: with the keys of the commands they run.
TEST_F(HostWindowTest, MenusRunTheWindowsCommandsAndShowTheirKeys)
{
    auto window = openWindow();
    HostMenus &menus = window->menus();
    QMenuBar *bar = window->menuBar();
    QStringList titles;
    for (QAction *menu : bar->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "查看(&V)", "帮助(&H)"}));

    Q_EMIT menus.fileMenu()->aboutToShow();
    Q_EMIT menus.viewMenu()->aboutToShow();
    struct Entry
    {
        QAction *entry;
        const char *text;
        QKeySequence key;
    };
    for (const Entry &e : {Entry{menus.exportEntry(), "导出(&E)…", QKeySequence("Ctrl+E")},
                           Entry{menus.printEntry(), "打印(&P)…", QKeySequence("Ctrl+P")},
                           Entry{menus.refreshEntry(), "刷新(&R)", QKeySequence("F5")}}) {
        EXPECT_EQ(e.entry->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(e.entry->shortcut(), e.key) << e.text;
        EXPECT_TRUE(e.entry->isVisible()) << e.text;
        EXPECT_TRUE(e.entry->isEnabled()) << e.text;
        // The key belongs to the command, not to the entry: never ambiguous.
        EXPECT_EQ(e.entry->shortcutContext(), Qt::WidgetShortcut) << e.text;
    }
    EXPECT_EQ(menus.fileMenu()->actions().last(), menus.exitEntry());

    // An entry runs the command it stands for.
    const std::size_t loads = server.callsOf("ymDovarn_List").size();
    menus.refreshEntry()->trigger();
    EXPECT_EQ(server.callsOf("ymDovarn_List").size(), loads + 1);
    int exports = 0;
    auto *excel = window->findChild<QToolButton *>(QStringLiteral("btnExcel"));
    ASSERT_NE(excel, nullptr);
    QObject::connect(excel->defaultAction(), &QAction::triggered, [&] { ++exports; });
    report::ScopedReportPresenter cancelled(
        {[](QWidget *, const QString &, const QString &, const QString &) { return QString(); },
         [](const QString &) {}, [](QDialog &) { return 0; }});
    menus.exportEntry()->trigger();
    EXPECT_EQ(exports, 1);

    // Later features add their entries: in 文件 before 退出, menus before 帮助.
    auto *import = new QAction(QStringLiteral("导入(&I)…"), window.get());
    menus.addFileEntry(import);
    const QList<QAction *> file = menus.fileMenu()->actions();
    EXPECT_EQ(file.indexOf(import), file.indexOf(menus.exitEntry()) - 2);
    QMenu *stats = menus.addMenu(QStringLiteral("统计(&S)"));
    EXPECT_EQ(bar->actions().indexOf(stats->menuAction()), 2);

    menus.exitEntry()->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HostWindowTest, GuideOpensInAWindowAndAboutNamesVersionBuildAndDatabase)
{
    auto window = openWindow();
    HostMenus &menus = window->menus();
    menus.guideEntry()->trigger();
    GuideWindow *guide = menus.guideWindow();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    const QString text = guide->browser()->toPlainText();
    for (const char *part : {"债券违约公告 使用说明", "只用键盘工作", "Ctrl+E", "修改记录"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // The guide's table of keys is a table, not Markdown text.
    EXPECT_FALSE(text.contains(QStringLiteral("|---|")));
    menus.guideEntry()->trigger();
    EXPECT_EQ(menus.guideWindow(), guide) << "one guide window";
    // Every link of the contents leads to its section.
    const QRegularExpression link(QStringLiteral(R"(\]\(#([^)]+)\))"));
    int links = 0;
    for (const QRegularExpressionMatch &m : link.globalMatch(GuideWindow::guideText())) {
        ++links;
        guide->browser()->verticalScrollBar()->setValue(0);
        guide->browser()->scrollToAnchor(m.captured(1));
        EXPECT_GT(guide->browser()->verticalScrollBar()->value(), 0) << m.captured(1).toStdString();
    }
    EXPECT_GE(links, 5);

    menus.setAboutFacts({QStringLiteral("editor"), QStringLiteral("SQLite：/data/<a>.sqlite")});
    const QString about = menus.aboutText();
    EXPECT_TRUE(about.contains(QStringLiteral("版本：</td><td>") + ProductVersion()));
    EXPECT_FALSE(ProductVersion().isEmpty());
    EXPECT_TRUE(about.contains(BuildText().toHtmlEscaped()));
    EXPECT_TRUE(BuildText().contains(QStringLiteral("Qt ")));
    EXPECT_TRUE(about.contains(QStringLiteral("SQLite：/data/&lt;a&gt;.sqlite")));
    EXPECT_TRUE(about.contains(QStringLiteral("editor")));
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    menus.aboutEntry()->trigger();
    EXPECT_EQ(shown, about);
}

// A remembered place that no longer fits (a smaller screen, a larger scale) gives
// way to a centred window within the screen; the market is still remembered.
TEST_F(HostWindowTest, ARememberedGeometryThatDoesNotFitTheScreenIsNotUsed)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto window = openWindow();
        EXPECT_TRUE(area.contains(window->frameGeometry())) << "the first window fits too";
        market(*window)->SetValue(QStringLiteral("2"));
        window->close();
    }
    {
        QSettings settings(HostSettingsOrganization(), HostSettingsApplication());
        settings.setValue(QStringLiteral("MainWindow/frame"),
                          QRect(area.topLeft() + QPoint(300, 200), area.size() * 2));
    }
    auto window = openWindow();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    // Centred within the frame the window system would draw (estimated before the
    // window shows; this platform draws none).
    EXPECT_LE((frame.center() - area.center()).manhattanLength(), 40);
    EXPECT_EQ(market(*window)->GetValue(), "2");
}

// The list-only window's filter bar is the module's window's: its captions, its
// market box (<全部> first, the same markets), its date boxes' widths and the account
// date as both dates at first.
TEST_F(HostWindowTest, TheListWindowsFilterBarIsTheMainWindows)
{
    const std::unique_ptr<HostMainWindow> main = openWindow();
    ListHostWindow list(module.SHOW_Showdovarn_List);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    auto labels = [](const QWidget &window) {
        QStringList texts;
        for (const QLabel *label : window.findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    };
    const QStringList mainLabels = labels(*main);
    for (const QString &caption : labels(list))
        EXPECT_TRUE(mainLabels.contains(caption)) << caption.toStdString();
    EXPECT_TRUE(labels(list).contains(QStringLiteral("市场类别(&M)")));

    const TymComboBoxValue *mainMarket = market(*main);
    ASSERT_NE(mainMarket, nullptr);
    ASSERT_EQ(list.market()->count(), mainMarket->count());
    for (int i = 0; i < mainMarket->count(); ++i)
        EXPECT_EQ(list.market()->itemText(i), mainMarket->itemText(i));
    EXPECT_EQ(list.market()->currentText(), QStringLiteral("<全部>"));
    EXPECT_EQ(list.market()->width(), mainMarket->width());

    for (const char *name : {"dtpBegin", "dtpEnd"}) {
        SCOPED_TRACE(name);
        const auto *mainDate = main->findChild<TymfDateTimePicker *>(QString::fromLatin1(name));
        const auto *listDate = list.findChild<TymfDateTimePicker *>(QString::fromLatin1(name));
        ASSERT_NE(mainDate, nullptr);
        ASSERT_NE(listDate, nullptr);
        EXPECT_EQ(listDate->size(), mainDate->size());
        EXPECT_EQ(listDate->ToQDateTime().date(), mainDate->ToQDateTime().date());
    }
    list.grab().save(settingsDir.filePath(QStringLiteral("list.png")));
}

} // namespace
} // namespace ym::app
