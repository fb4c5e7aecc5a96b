// The host's main window around the real module (loaded by name, as dovarn-host
// loads it) on the real server: its title, its status bar, and the settings it
// writes on close and reads back in the next window.

#include "app/hostmainwindow.h"
#include "app/hoststatusbar.h"
#include "app/moduleloader.h"
#include "host/lib/combobox.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/serverfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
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
}

} // namespace
} // namespace ym::app
