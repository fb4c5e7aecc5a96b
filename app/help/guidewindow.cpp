#include "app/help/guidewindow.h"

#include "platform/ui/screenfit.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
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
    nameHeadings(*m_browser->document());
    layout->addWidget(m_browser);
    // Escape closes the guide, as it closes a dialog.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    resize(760, 680);
    ui::FitWindowToScreen(*this, parent);
}

QString GuideWindow::headingAnchor(const QString &heading)
{
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            anchor += c;
        else if (c.isSpace())
            anchor += u'-';
    }
    return anchor;
}

void GuideWindow::nameHeadings(QTextDocument &document)
{
    // Qt's Markdown reader names no headings: each gets the anchor a "#…" link of
    // the guide's contents uses for it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        QTextCursor cursor(block);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({headingAnchor(block.text())});
        cursor.mergeCharFormat(format);
    }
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
