#include "app/hostmainwindow.h"

#include "app/hostmenus.h"
#include "app/hoststatusbar.h"
#include "app/listhostwindow.h"
#include "app/stats/statswindow.h"
#include "host/lib/combobox.h"
#include "platform/ui/screenfit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMenuBar>
#include <QSettings>
#include <QToolButton>

namespace ym::app {

HostMainWindow::HostMainWindow(QWidget *content, const QString &settingsGroup, MarketChoice market,
                               ContentCommands commands, QWidget *parent)
    : QMainWindow(parent)
    , m_content(content)
    , m_menus(new HostMenus(*this, std::move(commands)))
    , m_statusBar(new HostStatusBar(content, this))
    , m_group(settingsGroup)
    , m_market(std::move(market))
{
    setObjectName(QStringLiteral("HostMainWindow"));
    setStatusBar(m_statusBar);
    // The window opens where and as large as the content was designed, the menu bar
    // above it and the status bar below, within the screen.
    const QRect designed = content->geometry();
    setCentralWidget(content);
    stats::addStatisticsAction(*m_menus->viewMenu(), *this, [this] {
        return m_market.current ? m_market.current() : QString();
    });
    resize(designed.width(),
           designed.height() + menuBar()->sizeHint().height() + m_statusBar->sizeHint().height());
    move(designed.topLeft());
    ui::FitWindowToScreen(*this);
}

std::unique_ptr<HostMainWindow> HostMainWindow::aroundModuleWindow(QWidget *form)
{
    QPointer<TymComboBoxValue> market =
        form->findChild<TymComboBoxValue *>(QStringLiteral("cbbSc"));
    MarketChoice choice{[market] { return market ? market->GetValue() : QString(); },
                        [market](const QString &key) {
                            // A market the dictionary no longer has leaves the box as it is.
                            if (market && market->Values().contains(key))
                                market->SetValue(key);
                        }};
    // The menus run what the tool bar's buttons run (each bound to the list's action
    // once the list exists).
    const auto button = [form = QPointer<QWidget>(form)](const char *name) {
        return [form, name]() -> QAction * {
            auto *b = form ? form->findChild<QToolButton *>(QString::fromLatin1(name)) : nullptr;
            return b ? b->defaultAction() : nullptr;
        };
    };
    return std::make_unique<HostMainWindow>(
        form, QStringLiteral("MainWindow"), std::move(choice),
        ContentCommands{button("btnExcel"), button("btnPrint"), button("btnRefresh")});
}

std::unique_ptr<HostMainWindow> HostMainWindow::aroundList(std::unique_ptr<ListHostWindow> list)
{
    QPointer<QComboBox> market = list->market();
    MarketChoice choice{[market] { return market ? market->currentData().toString() : QString(); },
                        [market](const QString &key) {
                            if (market && market->findData(key) >= 0)
                                market->setCurrentIndex(market->findData(key));
                        }};
    // The list's own actions, by their names; this window has no print.
    const auto action = [frame = QPointer<QWidget>(list->frame())](const char *name) {
        return [frame, name]() -> QAction * {
            return frame ? frame->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
        };
    };
    return std::make_unique<HostMainWindow>(
        list.release(), QStringLiteral("ListWindow"), std::move(choice),
        ContentCommands{action("actExcel"), nullptr, action("acRefresh")});
}

QString HostMainWindow::titleFor(const QString &user, const QString &database, bool readOnly)
{
    return QStringLiteral("债券违约公告 — %1 @ %2%3")
        .arg(user, database, readOnly ? ReadOnlyMark : QString());
}

void HostMainWindow::readSettings()
{
    QSettings settings(HostSettingsOrganization(), HostSettingsApplication());
    settings.beginGroup(m_group);
    // Size, position and the maximised state together, when the remembered frame
    // fits the screen it was on (a smaller screen, another scale factor, a screen
    // that is gone: the window opens centred and within the screen instead).
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    const QRect frame = settings.value(QStringLiteral("frame")).toRect();
    if (!geometry.isEmpty() &&
        (frame.isNull() || ui::AvailableGeometryAt(*this, frame.center()).contains(frame))) {
        restoreGeometry(geometry);
    } else if (!frame.isNull()) {
        QRect centred(QPoint(0, 0), frame.size());
        centred.moveCenter(ui::AvailableGeometryAt(*this, frame.center()).center());
        ui::PlaceWindow(*this, centred);
        if (settings.value(QStringLiteral("maximized")).toBool())
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    const QString market = settings.value(QStringLiteral("market")).toString();
    if (!market.isEmpty() && m_market.choose)
        m_market.choose(market);
    // The lists' column layouts are kept apart, grid by grid (ColumnLayoutKeeper).
    settings.endGroup();
}

void HostMainWindow::writeSettings()
{
    QSettings settings(HostSettingsOrganization(), HostSettingsApplication());
    settings.beginGroup(m_group);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    const bool maximized = isMaximized() || isFullScreen();
    const QRect normal = maximized ? normalGeometry() : geometry();
    settings.setValue(QStringLiteral("frame"), normal.marginsAdded(ui::WindowFrameMargins(*this)));
    settings.setValue(QStringLiteral("maximized"), maximized);
    if (m_market.current)
        settings.setValue(QStringLiteral("market"), m_market.current());
    settings.endGroup();
}

void HostMainWindow::closeEvent(QCloseEvent *event)
{
    // Saved here while the content and its market box still exist; destroying a window that was
    // never closed saves nothing.
    writeSettings();
    event->accept();
}

} // namespace ym::app
