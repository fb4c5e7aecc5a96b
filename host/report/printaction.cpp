#include "host/report/printaction.h"

#include "host/lib/msgbox.h"
#include "host/report/gridcells.h"
#include "host/report/reportui.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"
#include "platform/ui/guard.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace ym::report {

namespace {

constexpr double kScreenDpi = 96.0;
// A cell's text is never measured wider than this many digits (a long remark is
// cut with "…"; amounts and codes are far shorter).
constexpr int kMaxCellChars = 40;
const QString kCaption = QStringLiteral("打印");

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

QString codeUnits(char32_t first, char32_t last)
{
    QString text;
    for (char32_t c = first; c <= last; ++c)
        text += QChar(char16_t(c));
    return text;
}

// The widest of many texts in one font: the sum of cached character advances picks
// the widest, which is then measured as a whole (kerning included).
class WidestText final
{
public:
    explicit WidestText(const QFontMetricsF &metrics)
        : m_metrics(metrics)
    {}

    void add(const QString &text)
    {
        double width = 0;
        for (const QChar c : text) {
            auto found = m_advances.constFind(c.unicode());
            if (found == m_advances.constEnd())
                found = m_advances.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *found;
        }
        if (width > m_widest) {
            m_widest = width;
            m_text = text;
        }
    }

    double width() const
    {
        return m_text.isEmpty() ? 0 : std::max(m_widest, m_metrics.horizontalAdvance(m_text));
    }

private:
    const QFontMetricsF &m_metrics;
    QHash<char16_t, double> m_advances;
    double m_widest = 0;
    QString m_text;
};

} // namespace

bool FamilyAliasesRadicals(const QString &family)
{
    QFont font(family);
    font.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (!raw.isValid())
        return false;
    std::unordered_set<quint32> radicals;
    // The radicals supplement and the Kangxi radicals.
    for (const quint32 glyph : raw.glyphIndexesForString(codeUnits(0x2E80, 0x2FDF)))
        if (glyph != 0)
            radicals.insert(glyph);
    if (radicals.empty())
        return false;
    // The unified ideographs of the basic block.
    for (const quint32 glyph : raw.glyphIndexesForString(codeUnits(0x4E00, 0x9FFF)))
        if (radicals.count(glyph))
            return true;
    return false;
}

QFont ReportFont(const QFont &gridFont)
{
    QFont font = gridFont;
    const double points = gridFont.pointSizeF() > 0  ? gridFont.pointSizeF()
                          : gridFont.pixelSize() > 0 ? gridFont.pixelSize() * 72.0 / kScreenDpi
                                                     : 9.0;
    font.setPointSizeF(std::max(points, MinReportPointSize));

    // The family must be installed itself, not stand in for another: QFontInfo names
    // the family the font matched (QRawFont::familyName() would, but Qt's Windows
    // font engines leave the family list it reads empty).
    auto suitable = [](const QString &family) {
        const QFont font(family);
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        return raw.isValid() && QFontInfo(font).family() == family &&
               raw.supportsCharacter(0x65E5) && !FamilyAliasesRadicals(family);
    };
    QStringList candidates = gridFont.families();
    if (candidates.isEmpty())
        candidates << QFontInfo(gridFont).family();
    candidates << QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : candidates) {
        if (suitable(family)) {
            font.setFamilies({family});
            break;
        }
    }
    return font;
}

QString ListHeadLine(const QString &market, const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("市场：%1　　违约日期：%2 至 %3")
        .arg(market, from.toString(format), to.toString(format));
}

// --- GridReport ----------------------------------------------------------------------

GridReport::GridReport(const GridCells &cells, QString title, const QFont &gridFont,
                       QString headLine, QDateTime printed)
    : m_cells(cells)
    , m_title(std::move(title))
    , m_headLine(std::move(headLine))
    , m_printed(QStringLiteral("打印时间：") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm")))
    , m_font(ReportFont(gridFont))
    , m_basePoints(m_font.pointSizeF())
{}

void GridReport::measure(const QPaintDevice &device)
{
    const double dpi = device.logicalDpiX();
    if (m_measuredFor == &device && m_measuredDpi == dpi && m_measuredPoints == m_font.pointSizeF())
        return;
    m_measuredFor = &device;
    m_measuredDpi = dpi;
    m_measuredPoints = m_font.pointSizeF();
    // The grid's widths shrink with the type.
    const double shrink = m_font.pointSizeF() / m_basePoints;
    const QFontMetricsF metrics(m_font, &device);
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold, &device);
    m_padding = std::ceil(metrics.horizontalAdvance(QLatin1Char('0')) * 0.4);
    const double cap = metrics.horizontalAdvance(QLatin1Char('0')) * kMaxCellChars;

    const auto &columns = m_cells.columns();
    m_widths.assign(columns.size(), 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        WidestText widest(metrics);
        for (std::size_t r = 0; r < m_cells.rowCount(); ++r)
            widest.add(m_cells.text(r, int(c)));
        const double cells = std::min(widest.width(), cap);
        const double title = boldMetrics.horizontalAdvance(columns[c].title);
        m_widths[c] = std::ceil(std::max({columns[c].width * dpi / kScreenDpi * shrink,
                                          cells + 2 * m_padding, title + 2 * m_padding}));
    }
    m_rowHeight = std::ceil(metrics.height() * 1.5);
    m_headHeight = std::ceil(metrics.height() * (m_title.isEmpty() ? 1.6 : 4.4));
    m_footerHeight = std::ceil(metrics.height() * 2);
}

double GridReport::tableWidth(const QPaintDevice &device)
{
    measure(device);
    return std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
}

int GridReport::layout(const QPaintDevice &device, const QRectF &paintRect)
{
    // Columns wider than the page: smaller type first, down to the smallest allowed.
    m_font.setPointSizeF(m_basePoints);
    // Text does not shrink quite in proportion (rounding, hinting): a few steps.
    for (int step = 0; step < 8; ++step) {
        const double width = tableWidth(device);
        const double points = m_font.pointSizeF();
        if (width <= paintRect.width() || points <= MinReportPointSize)
            break;
        m_font.setPointSizeF(
            std::max(MinReportPointSize, points * std::min(0.98, paintRect.width() / width)));
    }
    measure(device);
    m_rect = paintRect;

    // Bands of columns as wide as the page; the frozen columns lead every band,
    // unless they would leave too little room for the rest.
    const int count = int(m_widths.size());
    int frozen = std::min(m_cells.frozenColumns(), count);
    double frozenWidth = std::accumulate(m_widths.begin(), m_widths.begin() + frozen, 0.0);
    if (frozen == count || frozenWidth > paintRect.width() * 0.6) {
        frozen = 0;
        frozenWidth = 0;
    }
    m_bands.clear();
    std::vector<int> band;
    double width = frozenWidth;
    for (int c = frozen; c < count; ++c) {
        if (!band.empty() && width + m_widths[std::size_t(c)] > paintRect.width()) {
            m_bands.push_back(band);
            band.clear();
            width = frozenWidth;
        }
        if (band.empty())
            for (int f = 0; f < frozen; ++f)
                band.push_back(f);
        band.push_back(c);
        width += m_widths[std::size_t(c)];
    }
    if (!band.empty() || m_bands.empty())
        m_bands.push_back(band);

    const double body = paintRect.height() - m_headHeight - m_rowHeight - m_footerHeight;
    m_rowsPerPage = std::max<std::size_t>(1, std::size_t(std::floor(body / m_rowHeight)));
    m_rowStarts.clear();
    const std::size_t rows = m_cells.rowCount();
    for (std::size_t start = 0; start < rows; start += m_rowsPerPage)
        m_rowStarts.push_back(start);
    if (m_rowStarts.empty())
        m_rowStarts.push_back(0);
    return pageCount();
}

void GridReport::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const std::vector<int> &band = m_bands[std::size_t(page) % m_bands.size()];
    const std::size_t first = m_rowStarts[std::size_t(page) / m_bands.size()];
    painter.save();
    const auto &columns = m_cells.columns();
    const double left = m_rect.left();
    const QFontMetricsF metrics(m_font, painter.device());
    QPen line(QColor(128, 128, 128));
    line.setWidthF(std::max(1.0, metrics.height() / 20));
    double y = m_rect.top();

    // The head: the title, then the caller's line at the left and the print time at
    // the right.
    painter.setPen(Qt::black);
    if (!m_title.isEmpty()) {
        QFont titleFont = m_font;
        titleFont.setBold(true);
        titleFont.setPointSizeF(m_font.pointSizeF() * 1.6);
        painter.setFont(titleFont);
        painter.drawText(QRectF(left, y, m_rect.width(), m_headHeight * 0.6),
                         Qt::AlignCenter | Qt::TextSingleLine, m_title);
    }
    painter.setFont(m_font);
    const QRectF headLine(left, y + m_headHeight - m_rowHeight * 1.1, m_rect.width(), m_rowHeight);
    painter.drawText(headLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_headLine);
    painter.drawText(headLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_printed);
    y += m_headHeight;

    // Column titles, repeated on every page.
    QFont headerFont = m_font;
    headerFont.setBold(true);
    painter.setFont(headerFont);
    const QFontMetricsF headerMetrics(headerFont, painter.device());
    double x = left;
    for (const int c : band) {
        const QRectF cell(x, y, m_widths[std::size_t(c)], m_rowHeight);
        painter.fillRect(cell, QColor(235, 235, 235));
        painter.setPen(line);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF text = cell.adjusted(m_padding, 0, -m_padding, 0);
        painter.drawText(
            text, Qt::AlignCenter | Qt::TextSingleLine,
            headerMetrics.elidedText(columns[std::size_t(c)].title, Qt::ElideRight, text.width()));
        x += m_widths[std::size_t(c)];
    }
    y += m_rowHeight;

    painter.setFont(m_font);
    const std::size_t last = std::min(m_cells.rowCount(), first + m_rowsPerPage);
    for (std::size_t r = first; r < last; ++r) {
        x = left;
        for (const int c : band) {
            const QRectF cell(x, y, m_widths[std::size_t(c)], m_rowHeight);
            painter.setPen(line);
            painter.drawRect(cell);
            const QString value = m_cells.text(r, c);
            if (!value.isEmpty()) {
                painter.setPen(Qt::black);
                const QRectF text = cell.adjusted(m_padding, 0, -m_padding, 0);
                painter.drawText(text, textFlags(columns[std::size_t(c)].alignment),
                                 metrics.elidedText(value, Qt::ElideRight, text.width()));
            }
            x += m_widths[std::size_t(c)];
        }
        y += m_rowHeight;
    }

    painter.setPen(Qt::black);
    const QRectF footer(m_rect.left(), m_rect.bottom() - m_footerHeight, m_rect.width(),
                        m_footerHeight);
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pageCount()));
    painter.restore();
}

int PrintGridCells(const GridCells &cells, const QString &title, const QFont &font,
                   QPrinter &printer, bool chooseOrientation, const QString &headLine)
{
    GridReport report(cells, title, font, headLine);
    if (chooseOrientation) {
        printer.setPageOrientation(QPageLayout::Portrait);
        if (report.tableWidth(printer) > pagePaintRect(printer).width())
            printer.setPageOrientation(QPageLayout::Landscape);
    }
    const int pages = report.layout(printer, pagePaintRect(printer));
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
                                    const QSize &pageSize, double dpi, const QString &headLine)
{
    GridReport report(cells, title, font, headLine);
    auto blankPage = [&] {
        QImage image(pageSize, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        return image;
    };
    const QImage device = blankPage();
    const double margin = dpi * 0.4; // a 1 cm margin
    const QRectF rect(margin, margin, pageSize.width() - 2 * margin,
                      pageSize.height() - 2 * margin);
    const int pages = report.layout(device, rect);
    std::vector<QImage> images;
    for (int page = 0; page < pages; ++page) {
        QImage image = blankPage();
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

QString TRepPrintAction::headLine() const
{
    return OnGetHeadLine ? OnGetHeadLine() : QString();
}

int TRepPrintAction::PrintTo(QPrinter &printer)
{
    ui::TDBGridEh *grid = Grid();
    if (!grid)
        return 0;
    const GridCells cells(*grid, true);
    return PrintGridCells(cells, Title(), grid->font(), printer, false, headLine());
}

int TRepPrintAction::PrintToPdf(const QString &path)
{
    ui::TDBGridEh *grid = Grid();
    if (!grid)
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    printer.setDocName(Title());
    const GridCells cells(*grid, true);
    return PrintGridCells(cells, Title(), grid->font(), printer, true, headLine());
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
        if (report.tableWidth(printer) > pagePaintRect(printer).width())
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
