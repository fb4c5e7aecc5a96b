#pragma once

// The print preview of a report: its pages one below the other as on paper. The
// layout is a row count per page, so a list of any length opens on its first page
// at once; a page is painted only when it comes into view, and only the few pages
// on the screen are kept as images, so memory follows the pages in view, not the
// rows. "打印…" asks for the printer in the print dialog and prints every page with
// a progress window whose 取消 stops the print; the windows stay usable meanwhile.

#include <QDialog>

#include <cstddef>

class QAbstractScrollArea;
class QAction;
class QLabel;
class QPrinter;
class QSpinBox;

namespace ym::report {

class GridReport;
class PageView;

class ReportPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    // The report laid out for the printer, whose settings the preview changes
    // (orientation) and prints on.
    ReportPreviewDialog(GridReport &report, QPrinter &printer, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    int pageCount() const;
    // The page in view (0-based) and moving the view to a page.
    int currentPage() const;
    void showPage(int page);
    // How many pages are held as images now.
    std::size_t renderedPages() const;
    QAbstractScrollArea *pageView() const;

    void setLandscape(bool landscape);

    // The print dialog, then every page on the chosen printer with progress; answers
    // the pages printed (0 when the dialog or the progress was cancelled).
    int printAll();

private:
    void relayout();
    void updateToolBar();

    GridReport &m_report;
    QPrinter &m_printer;
    PageView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageTotal = nullptr;
    QAction *m_portrait = nullptr;
    QAction *m_landscape = nullptr;
};

} // namespace ym::report
