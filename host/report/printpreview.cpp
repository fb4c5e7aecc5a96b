/*
 * Shows a report as a column of page images on a scrolling view, with a toolbar to move, zoom,
 * turn the paper and print. The dialog and its view hold references to the same GridReport and
 * QPrinter, so the printer's page layout and the report's last layout() decide what both show.
 * Scrolling, zooming or resizing repaints the view, which paints the pages in sight and keeps a
 * few images. A change of paper must lay out the report first and reset the view afterwards, as
 * relayout() does. The current page is not stored: it is worked out from the scroll position, and
 * the toolbar is refreshed from that.
 */
#include "host/report/printpreview.h"

#include "host/report/printaction.h"
#include "host/report/reportui.h"
#include "platform/ui/guard.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <utility>

namespace ym::report {

namespace {

constexpr int kGap = 12;         // pixels around each page
// Bounds memory: a page scrolled far out of sight is dropped and painted again when it comes back.
constexpr std::size_t kKept = 6; // page images kept at most
constexpr double kZoomStep = 1.25;

} // namespace

// The pages, one below the other, each painted into an image when it first shows.
class PageView final : public QAbstractScrollArea
{
public:
    PageView(GridReport &report, QPrinter &printer, QWidget *parent)
        : QAbstractScrollArea(parent)
        , m_report(report)
        , m_printer(printer)
    {
        setObjectName(QStringLiteral("pageView"));
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent() fills the whole viewport itself.
        viewport()->setAutoFillBackground(false);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
        // Setting a scroll range can also move the value, so this may run during
        // updateScrollBars(), not just when the user scrolls.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (OnScrolled)
                OnScrolled();
        });
    }

    std::function<void()> OnScrolled;

    // The page layout changed (orientation, page size): every image goes.
    void reset()
    {
        // image() compares page number and size only, so after a new layout an old image of equal
        // size would still be taken as current.
        m_images.clear();
        updateGeometry();
        updateScrollBars();
        viewport()->update();
    }

    void setFitWidth()
    {
        m_fitWidth = true;
        reset();
    }
    void zoomBy(double factor)
    {
        // scale() must be read before m_fitWidth is cleared: zooming then starts from the scale on
        // screen, not from an older m_scale. Fitted at 0.5, one step in gives 0.625.
        m_scale = std::clamp(scale() * factor, 0.05, 4.0);
        m_fitWidth = false;
        reset();
    }

    int pageAt(int y) const
    {
        // y counts from the top of the whole column. With pages 988 high the pitch is 1000, so y 0
        // to 999 is page 0 and 1000 starts page 1, including the gap above it. The outer max keeps
        // the clamp's bounds in order when there are no pages.
        const int pitch = pageSize().height() + kGap;
        return std::clamp(y / std::max(1, pitch), 0, std::max(0, m_report.pageCount() - 1));
    }
    // The added gap makes the next page current once just the last 12 pixels of the previous one
    // remain: at pitch 1000, from scroll value 988 on.
    int currentPage() const { return pageAt(verticalScrollBar()->value() + kGap); }
    // Leaves the gap above the page visible; the scroll bar cuts the value to its range.
    void showPage(int page) { verticalScrollBar()->setValue(page * (pageSize().height() + kGap)); }
    std::size_t renderedPages() const { return m_images.size(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        ui::guarded(this, [this] {
            QPainter painter(viewport());
            painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
            const QSize size = pageSize();
            const int pitch = size.height() + kGap;
            const int top = verticalScrollBar()->value();
            // Centres the page when the view is wider, otherwise keeps the gap at its left and
            // lets the horizontal scroll bar shift it.
            const int left = std::max(kGap, (viewport()->width() - size.width()) / 2) -
                             horizontalScrollBar()->value();
            const int first = pageAt(top);
            for (int page = first; page < m_report.pageCount(); ++page) {
                // Page 2 at pitch 1000 and scroll value 1900 lands at 12 + 2000 - 1900 = 112.
                const int y = kGap + page * pitch - top;
                if (y > viewport()->height())
                    break;
                const QRect rect(QPoint(left, y), size);
                painter.fillRect(rect.translated(3, 3), QColor(64, 64, 64));
                painter.drawImage(rect.topLeft(), image(page, size));
            }
        });
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The fitted scale follows the viewport's width, so the kept images have the wrong size;
        // at a fixed zoom they stay valid.
        if (m_fitWidth)
            m_images.clear();
        updateScrollBars();
    }

private:
    // The whole sheet in the printer's pixels, and where the printable part starts.
    QRectF sheet() const { return m_printer.pageLayout().fullRectPixels(m_printer.resolution()); }
    QPointF printableOffset() const
    {
        return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).topLeft();
    }

    double scale() const
    {
        if (!m_fitWidth)
            return m_scale;
        // The floor of 100 keeps the scale positive in a very narrow view. A viewport of 1016
        // leaves 992 between the gaps, which on a sheet 4960 printer pixels wide gives 0.2.
        const double width = std::max(100, viewport()->width() - 2 * kGap);
        return width / std::max(1.0, sheet().width());
    }

    QSize pageSize() const
    {
        const QRectF page = sheet();
        const double s = scale();
        // At least one pixel each way, since an image of zero size could not be painted on.
        return QSize(std::max(1, int(std::lround(page.width() * s))),
                     std::max(1, int(std::lround(page.height() * s))));
    }

    void updateScrollBars()
    {
        const QSize size = pageSize();
        // One gap above each page and one below the last: three pages 988 high make 3012, so an
        // 800 high viewport scrolls from 0 to 2212.
        const int total = m_report.pageCount() * (size.height() + kGap) + kGap;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0,
                                        std::max(0, size.width() + 2 * kGap - viewport()->width()));
    }

    // The page's image, painted on first use; the least recently shown go first.
    const QImage &image(int page, QSize size)
    {
        for (auto it = m_images.begin(); it != m_images.end(); ++it) {
            if (it->first == page && it->second.size() == size) {
                // Moves the list node to the front without copying the image; returning at once
                // ends the loop that held the iterator.
                m_images.splice(m_images.begin(), m_images, it);
                return m_images.front().second;
            }
        }
        QImage image(size, QImage::Format_RGB32);
        // The printer's resolution: the report's type measures as it prints.
        const int dotsPerMeter = int(std::lround(m_printer.resolution() / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            // The inner block ends this painter before the image is moved into the list.
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            const double s = double(size.width()) / sheet().width();
            // Scaling comes before the shift, so the offset and all of paintPage()'s coordinates
            // stay in printer pixels: an offset of 100 at scale 0.2 moves the page 20 image
            // pixels.
            painter.scale(s, s);
            painter.translate(printableOffset());
            m_report.paintPage(painter, page);
        }
        m_images.emplace_front(page, std::move(image));
        // The new image is at the front and the oldest go from the back, so the reference returned
        // stays valid until later calls push it out or the images are cleared.
        while (m_images.size() > kKept)
            m_images.pop_back();
        return m_images.front().second;
    }

    // Both are borrowed and must outlive the view.
    GridReport &m_report;
    QPrinter &m_printer;
    bool m_fitWidth = true;
    // Counts only while m_fitWidth is off.
    double m_scale = 1.0;
    std::list<std::pair<int, QImage>> m_images; // most recently shown first
};

// The report must already be laid out for this printer: the constructor reads its page count but
// does not call layout(). Both references must outlive the dialog.
ReportPreviewDialog::ReportPreviewDialog(GridReport &report, QPrinter &printer, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    m_view = new PageView(report, printer, this);
    layout->addWidget(m_view, 1);

    auto add = [&](const char *name, const QString &text, const QKeySequence &keys, auto &&slot) {
        QAction *action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        if (!keys.isEmpty())
            action->setToolTip(text + QStringLiteral(" (") +
                               keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // The slot is copied into the connection because it runs long after this constructor has
        // returned.
        connect(action, &QAction::triggered, this, [this, slot] { ui::guarded(this, slot); });
        return action;
    };
    add("actPrint", QStringLiteral("打印…"), QKeySequence::Print, [this] {
        // An answer of 0 (dialog dismissed, printing cancelled or not started) leaves the preview
        // open.
        if (printAll() > 0)
            accept();
    });
    bar->addSeparator();
    add("actFitWidth", QStringLiteral("适合宽度"), {}, [this] { m_view->setFitWidth(); });
    add("actZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn,
        [this] { m_view->zoomBy(kZoomStep); });
    add("actZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut,
        [this] { m_view->zoomBy(1 / kZoomStep); });
    bar->addSeparator();
    // The group is exclusive, so checking one action unchecks the other. updateToolBar() can check
    // them without turning the paper, since setChecked() does not emit triggered.
    auto *orientation = new QActionGroup(this);
    m_portrait = add("actPortrait", QStringLiteral("纵向"), {}, [this] { setLandscape(false); });
    m_landscape = add("actLandscape", QStringLiteral("横向"), {}, [this] { setLandscape(true); });
    for (QAction *action : {m_portrait, m_landscape}) {
        action->setCheckable(true);
        orientation->addAction(action);
    }
    bar->addSeparator();
    add("actFirstPage", QStringLiteral("首页"), QKeySequence(Qt::CTRL | Qt::Key_Home),
        [this] { showPage(0); });
    // May ask for page -1 on the first page; showPage() clamps it, as it does past the last one.
    add("actPreviousPage", QStringLiteral("上一页"), {}, [this] { showPage(currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAccessibleName(QStringLiteral("页码"));
    bar->addWidget(m_pageBox);
    m_pageTotal = new QLabel(bar);
    m_pageTotal->setContentsMargins(4, 0, 8, 0);
    bar->addWidget(m_pageTotal);
    add("actNextPage", QStringLiteral("下一页"), {}, [this] { showPage(currentPage() + 1); });
    add("actLastPage", QStringLiteral("末页"), QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), {}, [this] { reject(); });

    // Fires on Enter or when the box loses focus, not at each digit typed. The box counts from 1,
    // showPage() from 0.
    connect(m_pageBox, &QSpinBox::editingFinished, this,
            [this] { showPage(m_pageBox->value() - 1); });
    // Connected only now because updateToolBar() needs the page box, the total and both
    // orientation actions.
    m_view->OnScrolled = [this] { updateToolBar(); };
    updateToolBar();

    // As large as the screen allows, never larger.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(std::min(1000, available.width() * 9 / 10), std::min(860, available.height() * 9 / 10));
    m_view->setFocus();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

int ReportPreviewDialog::pageCount() const
{
    return m_report.pageCount();
}

int ReportPreviewDialog::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreviewDialog::showPage(int page)
{
    m_view->showPage(std::clamp(page, 0, std::max(0, pageCount() - 1)));
    // Needed even though scrolling refreshes the toolbar: when the scroll value does not change,
    // no signal comes, yet the page total may be new.
    updateToolBar();
}

std::size_t ReportPreviewDialog::renderedPages() const
{
    return m_view->renderedPages();
}

QAbstractScrollArea *ReportPreviewDialog::pageView() const
{
    return m_view;
}

void ReportPreviewDialog::setLandscape(bool landscape)
{
    m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    relayout();
}

void ReportPreviewDialog::relayout()
{
    // The layout comes first, since reset() sizes the scroll range by the new page count. The view
    // then returns to the first page, as a page number may now stand for other rows.
    m_report.layout(m_printer);
    m_view->reset();
    showPage(0);
}

void ReportPreviewDialog::updateToolBar()
{
    // The print dialog may have turned the paper.
    const bool landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setValue(currentPage() + 1);
    m_pageTotal->setText(QStringLiteral("/ 共 %1 页").arg(pageCount()));
}

// Answers the number of pages painted, or 0 when the user cancels or the printer cannot start.
int ReportPreviewDialog::printAll()
{
    QPrintDialog dialog(&m_printer, this);
    if (RunReportDialog(dialog) != QDialog::Accepted)
        return 0;
    // The dialog may have chosen another paper or orientation.
    relayout();
    // Read after relayout(), which can change the count.
    const int pages = pageCount();
    QProgressDialog progress(QStringLiteral("正在打印……"), QStringLiteral("取消"), 0, pages, this);
    progress.setWindowTitle(QStringLiteral("打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QPainter painter;
    if (!painter.begin(&m_printer))
        return 0;
    for (int page = 0; page < pages; ++page) {
        // The first page is open once the painter has begun; a new one is asked for only between
        // pages, so no blank sheet follows the last. On failure the index equals the number of
        // pages already painted.
        if (page > 0 && !m_printer.newPage())
            return page;
        m_report.paintPage(painter, page);
        // With a window-modal progress dialog setValue() also processes events, which lets a click
        // on the cancel button reach the check below.
        progress.setValue(page + 1);
        if (progress.wasCanceled()) {
            m_printer.abort();
            return 0;
        }
    }
    painter.end();
    return pages;
}

} // namespace ym::report
