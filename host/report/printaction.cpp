#include "host/report/printaction.h"

#include "host/lib/msgbox.h"
#include "host/report/gridcells.h"
#include "host/report/printpreview.h"
#include "host/report/reportui.h"
#include "host/report/tempfile.h"
#include "platform/ui/adodataset.h" // before the grid: its data source holds a QPointer to it
#include "platform/ui/dbgrideh.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_set>

namespace ym::report {

namespace {

constexpr double kScreenDpi = 96.0;
// A PDF file's resolution: fine enough that no glyph's position on its whole-unit
// grid (0.08 mm) shows, coarse enough that its positions stay short numbers.
constexpr int kPdfDpi = 300;
// A cell's text is never measured wider than this many digits (a long remark is
// cut with "…"; amounts and codes are far shorter).
constexpr int kMaxCellChars = 40;
const QString kCaption = QStringLiteral("打印");

// Right wins over centre, and whatever is neither, justified text included, falls back to left.
int textFlags(Qt::Alignment alignment)
{
    int h = Qt::AlignLeft;
    if (alignment & Qt::AlignRight)
        h = Qt::AlignRight;
    else if (alignment & Qt::AlignHCenter)
        h = Qt::AlignHCenter;
    return h | Qt::AlignVCenter | Qt::TextSingleLine;
}

// A printer's painter has its origin at the corner of the printable area, not of the paper. The
// rectangle therefore starts at 0,0; keeping the margin offset would apply the margins twice.
QRectF pagePaintRect(const QPrinter &printer)
{
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, r.width(), r.height());
}

// Both ends are included. Each code point becomes one UTF-16 unit, so the range must stay at or
// below 0xFFFF.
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
    // Keeps a reference to the metrics, so they must outlive this object.
    explicit WidestText(const QFontMetricsF &metrics)
        : m_metrics(metrics)
    {}

    void add(const QString &text)
    {
        double width = 0;
        for (const QChar c : text)
            width += advance(c.unicode());
        if (width > m_widest) {
            m_widest = width;
            m_text = text;
        }
    }

    // The same for a UTF-8 text, decoded only when it is the widest so far.
    void addUtf8(const std::string &text)
    {
        double width = 0;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            char32_t code = length == 1 ? lead : lead & (0x7F >> length);
            for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            width += code > 0xFFFF ? m_metrics.horizontalAdvance(QString::fromUcs4(&code, 1))
                                   : advance(char16_t(code));
            i += length;
        }
        if (width > m_widest) {
            m_widest = width;
            m_text = QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
    }

    double width() const
    {
        // The larger of the sum and the whole measurement is taken, so kerning can widen the
        // result but not narrow it. Without a text of positive width the answer is 0.
        return m_text.isEmpty() ? 0 : std::max(m_widest, m_metrics.horizontalAdvance(m_text));
    }

private:
    double advance(char16_t c)
    {
        auto found = m_advances.constFind(c);
        if (found == m_advances.constEnd())
            found = m_advances.insert(c, m_metrics.horizontalAdvance(QChar(c)));
        return *found;
    }

    const QFontMetricsF &m_metrics;
    QHash<char16_t, double> m_advances;
    double m_widest = 0;
    QString m_text;
};

} // namespace

// One-line cell texts drawn as glyph runs of raw fonts at the device's size: the
// glyphs and advances come from the fonts' character maps (cached per character),
// with no shaping or line layout per cell. Cells are Chinese, digits and Latin
// letters, which need no shaping. Each character is drawn in the font Qt itself
// picks for it (the report's Chinese family may lack Latin letters and digits, which
// then come from Qt's fallback family). A text with a character no font has, or one
// wider than its cell, goes through QPainter::drawText (eliding).
class GlyphTexts final
{
public:
    void prepare(const QFont &font, const QPaintDevice &device)
    {
        const double pixels = font.pointSizeF() * device.logicalDpiY() / 72.0;
        if (m_prepared && m_font == font && m_pixels == pixels)
            return;
        m_font = font;
        m_pixels = pixels;
        m_fonts.clear();
        m_runs.clear();
        m_glyphs.clear();
        m_slots.assign(std::size_t(1) << 16, kUnknown);
        m_sized = font;
        m_sized.setPixelSize(std::max(1, int(std::lround(pixels))));
        m_prepared = true;
    }

    // Adds a one-line text to the page's glyphs, vertically centred in the rect; a
    // text the glyphs cannot carry is drawn at once. Blank texts add nothing.
    void add(QPainter &painter, const QFontMetricsF &metrics, const QRectF &rect,
             Qt::Alignment alignment, const QString &text)
    {
        m_cell.clear();
        double width = 0;
        for (const QChar c : text) {
            const std::size_t slot = glyphOf(c.unicode());
            const Glyph &glyph = m_glyphs[slot];
            if (glyph.font < 0) {
                width = -1;
                break;
            }
            m_cell.push_back(slot);
            width += glyph.advance;
        }
        if (width < 0 || width > rect.width() + 0.5) {
            painter.drawText(rect, textFlags(alignment),
                             metrics.elidedText(text, Qt::ElideRight, rect.width()));
            return;
        }
        double x = rect.left();
        if (alignment & Qt::AlignRight)
            x = rect.right() - width;
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - width) / 2;
        // Whole device units (1/1200 inch on a printer): the PDF's positions stay
        // short, which keeps the page small and quick to write.
        const double baseline =
            std::round(rect.top() + (rect.height() + metrics.ascent() - metrics.descent()) / 2);
        for (const std::size_t slot : m_cell) {
            const Glyph &glyph = m_glyphs[slot];
            Run &run = m_runs[std::size_t(glyph.font)];
            run.indexes.push_back(glyph.index);
            run.positions.push_back(QPointF(std::round(x), baseline));
            x += glyph.advance;
        }
    }

    // Draws the glyphs added since the last flush: one run per font.
    void flush(QPainter &painter)
    {
        for (std::size_t f = 0; f < m_runs.size(); ++f) {
            Run &run = m_runs[f];
            if (run.indexes.isEmpty())
                continue;
            {
                QGlyphRun glyphs;
                glyphs.setRawFont(m_fonts[f].sized);
                glyphs.setGlyphIndexes(run.indexes);
                glyphs.setPositions(run.positions);
                painter.drawGlyphRun(QPointF(0, 0), glyphs);
            }
            // The run shared the lists and is gone: they keep their room for the
            // next page.
            run.indexes.clear();
            run.positions.clear();
        }
    }

private:
    struct Glyph
    {
        int font = -1; // none of the fonts has it
        quint32 index = 0;
        double advance = 0;
    };
    struct Run
    {
        QList<quint32> indexes;
        QList<QPointF> positions;
    };

    // The glyph Qt itself would draw for the character (its place in m_glyphs): laid
    // out once, its font (the family's own, or the one Qt falls back to) joins the
    // fonts in use.
    std::size_t glyphOf(char16_t c)
    {
        if (m_slots[c] != kUnknown)
            return std::size_t(m_slots[c]);
        Glyph glyph;
        if (!QChar::isSurrogate(c) && c >= 0x20) {
            QTextLayout layout(QString(QChar{c}), m_sized);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 &&
                runs[0].glyphIndexes()[0] != 0) {
                glyph.font = fontIndex(runs[0].rawFont());
                glyph.index = runs[0].glyphIndexes()[0];
                // The font's own advance, unhinted: the PDF places each glyph where
                // the font's widths, which it carries, say the last one ended, so
                // text tools read the cell as one word.
                glyph.advance =
                    m_fonts[std::size_t(glyph.font)]
                        .sized.advancesForGlyphIndexes({glyph.index}, QRawFont::UseDesignMetrics)
                        .value(0)
                        .x();
            }
        }
        m_slots[c] = std::int32_t(m_glyphs.size());
        m_glyphs.push_back(glyph);
        return m_glyphs.size() - 1;
    }

    // The characters of one face share one font and so one run: the face as the
    // layout gives it (the same engine for every character of that face), and a copy
    // at the device's exact size, which is a new engine on every resize.
    int fontIndex(const QRawFont &laidOut)
    {
        for (std::size_t f = 0; f < m_fonts.size(); ++f)
            if (m_fonts[f].laidOut == laidOut)
                return int(f);
        QRawFont sized = laidOut;
        sized.setPixelSize(m_pixels);
        m_fonts.push_back({laidOut, sized});
        m_runs.resize(m_fonts.size());
        return int(m_fonts.size() - 1);
    }

    bool m_prepared = false;
    QFont m_font;
    QFont m_sized; // at the device's pixel size, rounded
    double m_pixels = 0;
    struct Face
    {
        QRawFont laidOut, sized;
    };
    std::vector<Face> m_fonts; // the family's and those Qt falls back to
    // Every character met, and for each UTF-16 code unit its place there: a lookup
    // per printed character, tens of millions in a long list.
    static constexpr std::int32_t kUnknown = -1;
    std::vector<Glyph> m_glyphs;
    std::vector<std::int32_t> m_slots;
    std::vector<Run> m_runs; // per font
    std::vector<std::size_t> m_cell;
};

// Answers whether the font draws some radical and some unified ideograph with the same glyph, as
// when U+2F00 and U+4E00 share one. From such a glyph alone the character cannot be told. An
// unusable font, or one without radicals, answers false.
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
    // All three values go in with one call, so a market name that contains "%2" is not itself
    // filled in.
    return QStringLiteral("市场：%1　　违约日期：%2 至 %3")
        .arg(market, from.toString(format), to.toString(format));
}

// --- GridReport ----------------------------------------------------------------------

GridReport::~GridReport() = default;

GridReport::GridReport(const GridCells &cells, QString title, const QFont &gridFont,
                       QString headLine, QDateTime printed)
    : m_cells(cells)
    , m_title(std::move(title))
    , m_headLine(std::move(headLine))
    , m_printed(QStringLiteral("打印时间：") + printed.toString(QStringLiteral("yyyy-MM-dd hh:mm")))
    , m_font(ReportFont(gridFont))
    , m_basePoints(m_font.pointSizeF())
{}

// How wide a column's cells print: one pass over the rows reading typed values, as
// the grid's column fitting does. Texts are measured by the sum of their characters'
// advances (the widest then as a whole); numbers and dates in a fixed format by the
// texts of the largest and smallest value; codes through their pick list, each
// distinct text once. No row's text is formatted just to be measured.
double GridReport::cellsWidth(int column, const QFontMetricsF &metrics) const
{
    const ReportColumn &c = m_cells.columns()[std::size_t(column)];
    const std::size_t rows = m_cells.rowCount();
    WidestText widest(metrics);
    std::string buffer;
    switch (c.kind) {
    case CellKind::Integer:
    case CellKind::Number:
    case CellKind::Date:
    case CellKind::DateTime: {
        std::size_t maxRow = 0, minRow = 0;
        double max = 0, min = 0;
        bool any = false;
        for (std::size_t r = 0; r < rows; ++r) {
            const CellValue v = m_cells.value(r, column, buffer);
            if (v.type == CellValue::Type::Blank)
                continue;
            if (!any || v.number > max) {
                max = v.number;
                maxRow = r;
            }
            if (!any || v.number < min) {
                min = v.number;
                minRow = r;
            }
            any = true;
        }
        if (any) {
            widest.add(m_cells.text(maxRow, column));
            widest.add(m_cells.text(minRow, column));
        }
        break;
    }
    case CellKind::Text:
    case CellKind::Pick:
        for (std::size_t r = 0; r < rows; ++r) {
            const CellValue v = m_cells.value(r, column, buffer);
            if (v.type == CellValue::Type::Text)
                widest.addUtf8(*v.text);
        }
        break;
    default:
        for (std::size_t r = 0; r < rows; ++r)
            widest.add(m_cells.text(r, column));
        break;
    }
    return widest.width();
}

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
    // The cells' widths at the base size, measured once: a smaller type scales them.
    if (m_contentWidths.size() != columns.size() || m_contentDevice != &device ||
        m_contentDpi != dpi) {
        QFont base = m_font;
        base.setPointSizeF(m_basePoints);
        const QFontMetricsF baseMetrics(base, &device);
        m_contentWidths.resize(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            m_contentWidths[c] = cellsWidth(int(c), baseMetrics);
        m_contentDevice = &device;
        m_contentDpi = dpi;
    }
    m_widths.assign(columns.size(), 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double cells = std::min(m_contentWidths[c] * shrink, cap);
        const double title = boldMetrics.horizontalAdvance(columns[c].title);
        m_widths[c] = std::ceil(std::max({columns[c].width * dpi / kScreenDpi * shrink,
                                          cells + 2 * m_padding, title + 2 * m_padding}));
    }
    m_rowHeight = std::ceil(metrics.height() * 1.5);
    m_headHeight = std::ceil(metrics.height() * (m_title.isEmpty() ? 1.6 : 4.4));
    m_footerHeight = std::ceil(metrics.height() * 2);
}

// The width at the current type size. Before layout() that is the full base size, which is what
// the choice of orientation compares with the page.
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
    m_leadHeight = m_lead ? std::max(0.0, m_leadShare * (body + m_rowHeight)) : 0;
    // The first page holds fewer rows under a lead, perhaps none.
    const std::size_t firstRows =
        m_lead ? std::size_t(std::max(0.0, std::floor((body - m_leadHeight) / m_rowHeight)))
               : m_rowsPerPage;
    m_rowStarts.assign(1, 0);
    const std::size_t rows = m_cells.rowCount();
    for (std::size_t start = firstRows; start < rows; start += m_rowsPerPage)
        m_rowStarts.push_back(start);
    return pageCount();
}

int GridReport::layout(QPrinter &printer)
{
    return layout(printer, pagePaintRect(printer));
}

void GridReport::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const std::vector<int> &band = m_bands[std::size_t(page) % m_bands.size()];
    const std::size_t pageRow = std::size_t(page) / m_bands.size();
    const std::size_t first = m_rowStarts[pageRow];
    const std::size_t last =
        pageRow + 1 < m_rowStarts.size() ? m_rowStarts[pageRow + 1] : m_cells.rowCount();
    painter.save();
    const auto &columns = m_cells.columns();
    const double left = m_rect.left();
    const QFontMetricsF metrics(m_font, painter.device());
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
    if (!m_glyphs)
        m_glyphs = std::make_unique<GlyphTexts>();
    if (!m_boldGlyphs)
        m_boldGlyphs = std::make_unique<GlyphTexts>();
    painter.setFont(m_font);
    m_glyphs->prepare(m_font, *painter.device());
    const QRectF headLine(left, y + m_headHeight - m_rowHeight * 1.1, m_rect.width(), m_rowHeight);
    m_glyphs->add(painter, metrics, headLine, Qt::AlignLeft, m_headLine);
    m_glyphs->add(painter, metrics, headLine, Qt::AlignRight, m_printed);
    y += m_headHeight;
    const double tableTop = y;
    double bandWidth = 0;
    for (const int c : band)
        bandWidth += m_widths[std::size_t(c)];

    if (m_lead && pageRow == 0 && m_leadHeight > 0) {
        painter.save();
        m_lead(painter, QRectF(left, y, m_rect.width(), m_leadHeight));
        painter.restore();
        y += m_leadHeight;
    }

    // Column titles, repeated on every page, on one grey band.
    painter.fillRect(QRectF(left, y, bandWidth, m_rowHeight), QColor(235, 235, 235));
    QFont headerFont = m_font;
    headerFont.setBold(true);
    painter.setFont(headerFont);
    const QFontMetricsF headerMetrics(headerFont, painter.device());
    m_boldGlyphs->prepare(headerFont, *painter.device());
    double x = left;
    for (const int c : band) {
        const QRectF text = QRectF(x, y, m_widths[std::size_t(c)], m_rowHeight)
                                .adjusted(m_padding, 0, -m_padding, 0);
        m_boldGlyphs->add(painter, headerMetrics, text, Qt::AlignHCenter,
                          columns[std::size_t(c)].title);
        x += m_widths[std::size_t(c)];
    }
    m_boldGlyphs->flush(painter);
    y += m_rowHeight;

    // The cells: every text in one pen, as glyph runs (thousands of pages are
    // affordable only without a text layout per cell); the lines come after.
    painter.setFont(m_font);
    for (std::size_t r = first; r < last; ++r) {
        x = left;
        for (const int c : band) {
            const QString value = m_cells.text(r, c);
            if (!value.isEmpty()) {
                const QRectF text = QRectF(x, y, m_widths[std::size_t(c)], m_rowHeight)
                                        .adjusted(m_padding, 0, -m_padding, 0);
                m_glyphs->add(painter, metrics, text, columns[std::size_t(c)].alignment, value);
            }
            x += m_widths[std::size_t(c)];
        }
        y += m_rowHeight;
    }
    const QRectF footer(m_rect.left(), m_rect.bottom() - m_footerHeight, m_rect.width(),
                        m_footerHeight);
    m_glyphs->add(painter, metrics, footer.adjusted(0, footer.height() - m_rowHeight, 0, 0),
                  Qt::AlignHCenter,
                  QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pageCount()));
    m_glyphs->flush(painter);

    // The table's lines: one per row edge and one per column edge.
    QPen line(QColor(128, 128, 128));
    line.setWidthF(std::max(1.0, metrics.height() / 20));
    painter.setPen(line);
    for (double edge = tableTop; edge <= y + 0.5; edge += m_rowHeight)
        painter.drawLine(QPointF(left, edge), QPointF(left + bandWidth, edge));
    x = left;
    painter.drawLine(QPointF(x, tableTop), QPointF(x, y));
    for (const int c : band) {
        x += m_widths[std::size_t(c)];
        painter.drawLine(QPointF(x, tableTop), QPointF(x, y));
    }
    painter.restore();
}

void GridReport::setLead(double pageShare, LeadPainter paint)
{
    m_leadShare = std::clamp(pageShare, 0.0, 1.0);
    m_lead = std::move(paint);
}

int PrintGridCells(const GridCells &cells, const QString &title, const QFont &font,
                   QPrinter &printer, bool chooseOrientation, const QString &headLine)
{
    GridReport report(cells, title, font, headLine);
    return PrintReport(report, printer, chooseOrientation);
}

int PrintReport(GridReport &report, QPrinter &printer, bool chooseOrientation)
{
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
        // The resolution is stored in dots per metre: 96 dpi gives 96 / 0.0254, rounded to 3780.
        // Fonts sized in points get their pixel height from it.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        return image;
    };
    // Serves only for measuring. It has the size and resolution of the real pages, so the layout
    // made for it fits them all.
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
        // The painter must let go of the image before it is moved into the list.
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

// Keeps the orientation the printer already has, so a choice made in a dialog is respected. The
// cells are built anew on each call, from the grid's shown rows. Answers the pages printed, 0
// without a grid.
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
    // Written beside the target and moved over it when whole, as the export does: a
    // failed print leaves the old file, and a link at the target is replaced rather
    // than written through.
    TempFile temp(path);
    QString error = temp.error();
    int pages = 0;
    if (!temp.path().isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(kPdfDpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(temp.path());
        printer.setDocName(Title());
        const GridCells cells(*grid, true);
        pages = PrintGridCells(cells, Title(), grid->font(), printer, true, headLine());
        if (pages <= 0)
            error = QStringLiteral("无法生成 PDF");
    }
    if (pages > 0 && temp.commit(path, &error))
        return pages;
    ymMsgBox(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), error),
             kCaption, MsgBoxFlags::Warning);
    return 0;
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
    if (m_preview) {
        // One layout for the preview and what it prints: the pages are painted as
        // they are viewed or printed, never all at once.
        const GridCells cells(*grid, true);
        GridReport report(cells, Title(), grid->font(), headLine());
        printer.setPageOrientation(QPageLayout::Portrait);
        if (report.tableWidth(printer) > pagePaintRect(printer).width())
            printer.setPageOrientation(QPageLayout::Landscape);
        report.layout(printer);
        ReportPreviewDialog dialog(report, printer, dialogParent());
        dialog.setWindowTitle(Title().isEmpty() ? QStringLiteral("打印预览")
                                                : QStringLiteral("打印预览 - ") + Title());
        RunReportDialog(dialog);
        return;
    }
    {
        // The orientation is chosen once; the user may change it in the dialog.
        const GridCells cells(*grid, true);
        GridReport report(cells, Title(), grid->font());
        printer.setPageOrientation(QPageLayout::Portrait);
        if (report.tableWidth(printer) > pagePaintRect(printer).width())
            printer.setPageOrientation(QPageLayout::Landscape);
    }
    QPrintDialog dialog(&printer, dialogParent());
    if (RunReportDialog(dialog) == QDialog::Accepted)
        PrintTo(printer);
}

} // namespace ym::report
