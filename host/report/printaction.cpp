#include "host/report/printaction.h"

#include "host/lib/msgbox.h"
#include "host/report/gridcells.h"
#include "host/report/reportui.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"
#include "platform/ui/guard.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ym::report {

namespace {

constexpr double kScreenDpi = 96.0;
const QString kCaption = QStringLiteral("打印");

QFont scaledFont(const QFont &font, double factor)
{
    QFont f = font;
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    f.setPointSizeF(std::max(4.0, points * factor));
    return f;
}

int textFlags(Qt::Alignment alignment)
{
    int h = Qt::AlignLeft;
    if (alignment & Qt::AlignRight)
        h = Qt::AlignRight;
    else if (alignment & Qt::AlignHCenter)
        h = Qt::AlignHCenter;
    return h | Qt::AlignVCenter | Qt::TextSingleLine;
}

QRectF pagePaintRect(const QPrinter &printer)
{
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, r.width(), r.height());
}

} // namespace

// --- GridReport ----------------------------------------------------------------------

GridReport::GridReport(const GridCells &cells, QString title, QFont font)
    : m_cells(cells)
    , m_title(std::move(title))
    , m_font(std::move(font))
{}

double GridReport::tableWidth(double dpi) const
{
    double pixels = 0;
    for (const ReportColumn &c : m_cells.columns())
        pixels += c.width;
    return pixels * dpi / kScreenDpi;
}

int GridReport::layout(const QRectF &paintRect, double dpi)
{
    m_rect = paintRect;
    m_scale = dpi / kScreenDpi;
    const double width = tableWidth(dpi);
    double shrink = 1;
    if (width > paintRect.width() && width > 0)
        shrink = paintRect.width() / width;
    m_scale *= shrink;
    m_font = scaledFont(m_font, shrink);

    m_widths.clear();
    for (const ReportColumn &c : m_cells.columns())
        m_widths.push_back(c.width * m_scale);

    // Metrics at the device's resolution, whatever the screen's.
    const QFontMetricsF metrics(m_font);
    const double deviceFactor = dpi / metrics.fontDpi();
    m_rowHeight = std::ceil(metrics.height() * deviceFactor * 1.6);
    m_titleHeight = m_title.isEmpty() ? 0 : m_rowHeight * 2.2;
    m_footerHeight = m_rowHeight * 1.5;

    const double body = paintRect.height() - m_titleHeight - m_rowHeight - m_footerHeight;
    m_rowsPerPage = std::max<std::size_t>(1, std::size_t(std::floor(body / m_rowHeight)));
    m_pageStarts.clear();
    const std::size_t rows = m_cells.rowCount();
    for (std::size_t start = 0; start < rows; start += m_rowsPerPage)
        m_pageStarts.push_back(start);
    if (m_pageStarts.empty())
        m_pageStarts.push_back(0);
    return pageCount();
}

void GridReport::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    const auto &columns = m_cells.columns();
    const double left = m_rect.left();
    const double tableWidth = std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
    const double padding = 3 * m_scale;
    QPen line(QColor(128, 128, 128));
    line.setWidthF(std::max(1.0, m_scale * 0.75));
    double y = m_rect.top();

    if (!m_title.isEmpty()) {
        QFont titleFont = m_font;
        titleFont.setBold(true);
        titleFont.setPointSizeF(m_font.pointSizeF() * 1.5);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, y, std::max(tableWidth, m_rect.width()), m_titleHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, m_title);
        y += m_titleHeight;
    }

    // Column titles, repeated on every page.
    QFont headerFont = m_font;
    headerFont.setBold(true);
    painter.setFont(headerFont);
    double x = left;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QRectF cell(x, y, m_widths[c], m_rowHeight);
        painter.fillRect(cell, QColor(235, 235, 235));
        painter.setPen(line);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF text = cell.adjusted(padding, 0, -padding, 0);
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(headerFont, painter.device())
                             .elidedText(columns[c].title, Qt::ElideRight, text.width()));
        x += m_widths[c];
    }
    y += m_rowHeight;

    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font, painter.device());
    const std::size_t first = m_pageStarts[std::size_t(page)];
    const std::size_t last = std::min(m_cells.rowCount(), first + m_rowsPerPage);
    for (std::size_t r = first; r < last; ++r) {
        x = left;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QRectF cell(x, y, m_widths[c], m_rowHeight);
            painter.setPen(line);
            painter.drawRect(cell);
            const QString value = m_cells.text(r, int(c));
            if (!value.isEmpty()) {
                painter.setPen(Qt::black);
                const QRectF text = cell.adjusted(padding, 0, -padding, 0);
                painter.drawText(text, textFlags(columns[c].alignment),
                                 metrics.elidedText(value, Qt::ElideRight, text.width()));
            }
            x += m_widths[c];
        }
        y += m_rowHeight;
    }

    painter.setPen(Qt::black);
    const QRectF footer(m_rect.left(), m_rect.bottom() - m_footerHeight, m_rect.width(),
                        m_footerHeight);
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(pageCount()));
    painter.restore();
}

int PrintGridCells(const GridCells &cells, const QString &title, const QFont &font,
                   QPrinter &printer, bool chooseOrientation)
{
    GridReport report(cells, title, font);
    if (chooseOrientation) {
        printer.setPageOrientation(QPageLayout::Portrait);
        if (report.tableWidth(printer.resolution()) > pagePaintRect(printer).width())
            printer.setPageOrientation(QPageLayout::Landscape);
    }
    const int pages = report.layout(pagePaintRect(printer), printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            return page;
        report.paintPage(painter, page);
    }
    painter.end();
    return pages;
}

std::vector<QImage> RenderGridPages(const GridCells &cells, const QString &title, const QFont &font,
                                    const QSize &pageSize, double dpi)
{
    GridReport report(cells, title, font);
    const double margin = dpi * 0.4; // a 1 cm margin
    const QRectF rect(margin, margin, pageSize.width() - 2 * margin,
                      pageSize.height() - 2 * margin);
    const int pages = report.layout(rect, dpi);
    std::vector<QImage> images;
    for (int page = 0; page < pages; ++page) {
        QImage image(pageSize, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        report.paintPage(painter, page);
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

// --- TRepPrintAction -----------------------------------------------------------------

TRepPrintAction::TRepPrintAction(QObject *owner, const QString &name)
    : TRepAction(owner, name)
{
    OnExecute = [this](ui::TAction &) { printExecute(); };
}

int TRepPrintAction::PrintTo(QPrinter &printer)
{
    ui::TDBGridEh *grid = Grid();
    if (!grid)
        return 0;
    const GridCells cells(*grid, true);
    return PrintGridCells(cells, Title(), grid->font(), printer, false);
}

void TRepPrintAction::printExecute()
{
    ui::TDBGridEh *grid = Grid();
    if (!grid) {
        ymMsgBox(QStringLiteral("没有可打印的列表。"), kCaption, MsgBoxFlags::Warning);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Title());
    {
        // The orientation is chosen once; the user may change it in the dialogs.
        const GridCells cells(*grid, true);
        GridReport report(cells, Title(), grid->font());
        printer.setPageOrientation(QPageLayout::Portrait);
        if (report.tableWidth(printer.resolution()) > pagePaintRect(printer).width())
            printer.setPageOrientation(QPageLayout::Landscape);
    }
    if (m_preview) {
        QPrintPreviewDialog dialog(&printer, dialogParent());
        dialog.setWindowTitle(Title().isEmpty() ? QStringLiteral("打印预览")
                                                : QStringLiteral("打印预览 - ") + Title());
        QObject::connect(
            &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [this, &dialog](QPrinter *target) { ui::guarded(&dialog, [&] { PrintTo(*target); }); });
        RunReportDialog(dialog);
        return;
    }
    QPrintDialog dialog(&printer, dialogParent());
    if (RunReportDialog(dialog) == QDialog::Accepted)
        PrintTo(printer);
}

} // namespace ym::report
