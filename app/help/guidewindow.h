#pragma once

// 使用说明: the user's guide, shipped inside the program (a Qt resource, written in
// Markdown) and shown in a window of its own beside the main window, with links
// between its sections.

#include <QWidget>

class QTextBrowser;
class QTextDocument;

namespace ym::app {

class GuideWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit GuideWindow(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

    // The guide's Markdown text from the program's resources.
    static QString guideText();
    // The anchor of a heading, as the guide's links name it: lower case, blanks as
    // "-", punctuation dropped ("导出到 Excel 和打印" → "导出到-excel-和打印").
    static QString headingAnchor(const QString &heading);
    // Names every heading of the document with its anchor.
    static void nameHeadings(QTextDocument &document);

private:
    QTextBrowser *m_browser;
};

} // namespace ym::app
