#include "app/hostmainwindow.h"

#include "app/hoststatusbar.h"
#include "app/listhostwindow.h"
#include "host/lib/combobox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSettings>

namespace ym::app {

HostMainWindow::HostMainWindow(QWidget *content, const QString &settingsGroup, MarketChoice market,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_content(content)
    , m_statusBar(new HostStatusBar(content, this))
    , m_group(settingsGroup)
    , m_market(std::move(market))
{
    setObjectName(QStringLiteral("HostMainWindow"));
    setStatusBar(m_statusBar);
    // The window opens where and as large as the content was designed, the status
    // bar below it.
    const QRect designed = content->geometry();
    setCentralWidget(content);
    resize(designed.width(), designed.height() + m_statusBar->sizeHint().height());
    move(designed.topLeft());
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
    return std::make_unique<HostMainWindow>(form, QStringLiteral("MainWindow"), std::move(choice));
}

std::unique_ptr<HostMainWindow> HostMainWindow::aroundList(std::unique_ptr<ListHostWindow> list)
{
    QPointer<QComboBox> market = list->market();
    MarketChoice choice{[market] { return market ? market->currentData().toString() : QString(); },
                        [market](const QString &key) {
                            if (market && market->findData(key) >= 0)
                                market->setCurrentIndex(market->findData(key));
                        }};
    return std::make_unique<HostMainWindow>(list.release(), QStringLiteral("ListWindow"),
                                            std::move(choice));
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
    // Size, position and the maximised state together.
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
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
    if (m_market.current)
        settings.setValue(QStringLiteral("market"), m_market.current());
    settings.endGroup();
}

void HostMainWindow::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

} // namespace ym::app
