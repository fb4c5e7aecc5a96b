#pragma once

// TRepPrintAction: the host's print action. Executed, it prints the source grid's
// rows and visible columns: the title and the column titles at the top of every
// page, the rows below, the page number at the foot. The page turns to landscape
// when the columns are wider than a portrait page; wider still, the table shrinks
// to the page width. With Preview on (the usual way) the pages show in a print
// preview first, from which the user prints; off, the print dialog opens at once.
//
// GridReport lays the pages out and paints them on any paint device, so the
// printer, a PDF file and page images come out of the same code.

#include "host/report/reportaction.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QImage;

namespace ym::report {

class GridCells;

class GridReport final
{
public:
    GridReport(const GridCells &cells, QString title, QFont font);

    // The width the columns take at a device resolution (dots per inch).
    double tableWidth(double dpi) const;

    // Lays the rows out on pages of that paintable rectangle (device units) at that
    // resolution. Answers the number of pages (at least one).
    int layout(const QRectF &paintRect, double dpi);
    int pageCount() const { return int(m_pageStarts.size()); }

    // Paints one page (0-based) onto a painter of the laid-out device.
    void paintPage(QPainter &painter, int page) const;

private:
    const GridCells &m_cells;
    QString m_title;
    QFont m_font;
    QRectF m_rect;
    double m_scale = 1; // device units per screen pixel, shrink included
    double m_rowHeight = 0;
    double m_titleHeight = 0;
    double m_footerHeight = 0;
    std::vector<double> m_widths;
    std::vector<std::size_t> m_pageStarts; // the first row of every page
    std::size_t m_rowsPerPage = 1;
};

// Prints the cells with the title on the printer: turns it to landscape when the
// columns need it (unless told not to), lays out and paints every page. Answers the
// number of pages printed; 0 when the printer could not start.
int PrintGridCells(const GridCells &cells, const QString &title, const QFont &font,
                   QPrinter &printer, bool chooseOrientation = true);

// The pages as images of the given page size in pixels at that resolution.
std::vector<QImage> RenderGridPages(const GridCells &cells, const QString &title, const QFont &font,
                                    const QSize &pageSize, double dpi);

class TRepPrintAction : public TRepAction
{
    Q_OBJECT

public:
    explicit TRepPrintAction(QObject *owner, const QString &name = {});

    // On: the pages show in a print preview first. Off: the print dialog at once.
    bool Preview() const { return m_preview; }
    void setPreview(bool on) { m_preview = on; }

    // Prints the source's grid (the rows its view shows) on the printer, without
    // asking; what the preview and the print dialog do. Answers the page count.
    int PrintTo(QPrinter &printer);

private:
    void printExecute();

    bool m_preview = false;
};

} // namespace ym::report
