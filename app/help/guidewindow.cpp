#include "app/help/guidewindow.h"

#include "platform/ui/screenfit.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

// The guide's resource lives in a static library: it is registered by hand, from
// the global namespace, before its first use.
static void initGuideResource()
{
    Q_INIT_RESOURCE(help);
}

namespace ym::app {

GuideWindow::GuideWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(QStringLiteral("使用说明 — 债券违约公告"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser->setObjectName(QStringLiteral("guideBrowser"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->setMarkdown(guideText());
    layout->addWidget(m_browser);
    // Escape closes the guide, as it closes a dialog.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    resize(760, 680);
    ui::FitWindowToScreen(*this, parent);
}

QString GuideWindow::guideText()
{
    initGuideResource();
    QFile file(QStringLiteral(":/help/userguide.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("使用说明不在程序中（资源 :/help/userguide.md 缺失）。");
    return QString::fromUtf8(file.readAll());
}

} // namespace ym::app
