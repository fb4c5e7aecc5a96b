#pragma once

// TRepPrintAction: the host's print action. Executed, it prints the source grid's
// rows and visible columns. Every page carries the head (the title, the line the
// caller gives, e.g. the market and the date range, and the print time) and the
// column titles; its foot says "第 N 页 / 共 M 页". The type is never smaller than
// 8 pt and no cell is cut below its column's fitted width: columns wider than the
// page first get smaller type, down to 8 pt; those that still do not fit the page's
// width continue on following pages, with the grid's frozen columns repeated at the
// left of each. The page turns to landscape when the columns are
// wider than a portrait page. With Preview on (the usual way) the pages show in a
// print preview first (ReportPreviewDialog: pages painted as they come into view),
// from which the user prints; off, the print dialog opens.
//
// GridReport lays the pages out and paints them on any paint device, so the
// printer, a PDF file and page images come out of the same code. Its text goes
// through ReportFont(), whose Chinese glyphs each have one character, so a PDF's
// text reads back as the characters printed (see ReportFont).

#include <ymtblib_export.h>

#include "host/report/reportaction.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QPrinter;
class QImage;

namespace ym::report {

class GridCells;
class GlyphTexts;

// The smallest type a report prints in.
inline constexpr double MinReportPointSize = 8.0;

// The font a report prints in: the grid's font at no less than 8 pt, in a Chinese
// family whose character map gives each glyph one code point. A PDF writer names
// the characters of a glyph by the first code point that maps to it; fonts such as
// Noto Sans CJK map the Kangxi radicals (U+2F00-U+2FD5, e.g. U+2F47 "⽇") and the
// radicals supplement to the glyphs of the ideographs (U+65E5 "日"), so their PDF
// text would read back as radicals and a search for "日期" would find nothing. The
// grid's own family is kept when it does not do that; otherwise the first
// installed Chinese family that does not.
QFont ReportFont(const QFont &gridFont);

// Whether a font family maps some radical to the glyph of an ideograph.
bool FamilyAliasesRadicals(const QString &family);

// The line under a list report's title: "市场：… 违约日期：… 至 …".
QString ListHeadLine(const QString &market, const QDate &from, const QDate &to);

class YMTBLIB_EXPORT GridReport final
{
public:
    GridReport(const GridCells &cells, QString title, const QFont &gridFont, QString headLine = {},
               QDateTime printed = QDateTime::currentDateTime());
    ~GridReport();
    GridReport(const GridReport &) = delete;
    GridReport &operator=(const GridReport &) = delete;

    // The width all columns take on that device (device units).
    double tableWidth(const QPaintDevice &device);

    // Lays the rows and columns out on pages of that paintable rectangle (device
    // units). Answers the number of pages (at least one).
    int layout(const QPaintDevice &device, const QRectF &paintRect);
    // The same on the printable area of the printer's page.
    int layout(QPrinter &printer);
    int pageCount() const { return int(m_rowStarts.size() * m_bands.size()); }
    // How many pages side by side the columns take (1 when they fit the width).
    int columnBands() const { return int(m_bands.size()); }

    // Paints one page (0-based) onto a painter of the laid-out device.
    void paintPage(QPainter &painter, int page) const;

    // A figure above the table on the first page of each band of columns (a chart of
    // the table, say), painted into its rectangle below the head; it takes that share
    // of the room between the head and the foot. Set before layout().
    using LeadPainter = std::function<void(QPainter &, const QRectF &)>;
    void setLead(double pageShare, LeadPainter paint);

    const QFont &font() const { return m_font; }

private:
    void measure(const QPaintDevice &device);
    double cellsWidth(int column, const QFontMetricsF &metrics) const;

    const GridCells &m_cells;
    QString m_title;
    QString m_headLine;
    QString m_printed;
    QFont m_font;
    double m_basePoints; // the type's size before any shrinking
    const QPaintDevice *m_measuredFor = nullptr;
    double m_measuredDpi = 0;
    double m_measuredPoints = 0;
    std::vector<double> m_contentWidths; // the cells' widest text at the base size
    const QPaintDevice *m_contentDevice = nullptr;
    double m_contentDpi = 0;
    std::vector<double> m_widths; // device units
    QRectF m_rect;
    double m_padding = 0;
    double m_rowHeight = 0;
    double m_headHeight = 0;
    double m_footerHeight = 0;
    std::vector<std::vector<int>> m_bands; // the columns of each band, frozen ones first
    std::vector<std::size_t> m_rowStarts;  // the first row of every page's rows
    std::size_t m_rowsPerPage = 1;
    double m_leadShare = 0;
    double m_leadHeight = 0; // device units, on the first page of each band
    LeadPainter m_lead;
    mutable std::unique_ptr<GlyphTexts> m_glyphs;     // the type of the cells
    mutable std::unique_ptr<GlyphTexts> m_boldGlyphs; // the column titles
};

// Prints the cells on the printer: turns it to landscape when the columns need it
// (unless told not to), lays out and paints every page. Answers the number of pages
// printed; 0 when the printer could not start.
int PrintGridCells(const GridCells &cells, const QString &title, const QFont &font,
                   QPrinter &printer, bool chooseOrientation = true, const QString &headLine = {});

// Prints a report laid out for the printer's page (its orientation chosen as above).
int PrintReport(GridReport &report, QPrinter &printer, bool chooseOrientation = true);

// The pages as images of the given page size in pixels at that resolution.
std::vector<QImage> RenderGridPages(const GridCells &cells, const QString &title, const QFont &font,
                                    const QSize &pageSize, double dpi,
                                    const QString &headLine = {});

class YMTBLIB_EXPORT TRepPrintAction : public TRepAction
{
    Q_OBJECT

public:
    explicit TRepPrintAction(QObject *owner, const QString &name = {});

    // On: the pages show in a print preview first. Off: the print dialog at once.
    bool Preview() const { return m_preview; }
    void setPreview(bool on) { m_preview = on; }

    // Asked when a print starts: the line under the title (what the list holds,
    // e.g. its market and date range). Unset: no such line.
    std::function<QString()> OnGetHeadLine;

    // Prints the source's grid (the rows its view shows) on the printer, without
    // asking; what the preview and the print dialog do. Answers the page count.
    int PrintTo(QPrinter &printer);
    // The same to a PDF file (A4, landscape when the columns need it).
    int PrintToPdf(const QString &path);

private:
    void printExecute();
    QString headLine() const;

    bool m_preview = false;
};

} // namespace ym::report
