/*
 * Fits top-level windows to the available area of a screen. An application-wide event filter
 * reacts to show events, builds the window's outer frame from its position, client size and frame
 * margins, and fits that rectangle. The margins are then taken off again, because Qt sizes a
 * widget without its frame but moves it with it. Installing the filter needs an existing
 * QApplication, which then owns it.
 */
#include "platform/ui/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ym::ui {

QRect FitFrameGeometry(const QRect &frame, const QRect &available)
{
    if (available.isEmpty() || available.contains(frame))
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // One side too large is enough to centre the frame on both axes.
    if (fitted.size() != frame.size()) {
        fitted.moveCenter(available.center());
        return fitted;
    }
    // As large as wanted but partly off the area: moved in just as far as needed.
    fitted.moveLeft(
        std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    // QRect's bottom() is top + height - 1, hence the + 1: in an area 0 to 1079, a frame 500 high
    // wanted at 700 goes to 580 and ends at 1079.
    fitted.moveTop(
        std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

QMargins WindowFrameMargins(const QWidget &window)
{
    if (const QWindow *handle = window.windowHandle(); handle && window.isVisible()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    const QStyle *style = window.style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return QMargins(border, title + border, border, border);
}

QRect AvailableGeometryAt(const QWidget &window, const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen, the empty rectangle makes FitFrameGeometry return the frame unchanged.
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceWindow(QWidget &window, const QRect &frame)
{
    const QMargins margins = WindowFrameMargins(window);
    const QRect fitted = FitFrameGeometry(frame, AvailableGeometryAt(window, frame.center()));
    const QSize client = fitted.marginsRemoved(margins).size();
    if (client != window.size()) {
        if (window.minimumSize() == window.maximumSize()) {
            window.setFixedSize(client);
        } else {
            // The minimum is lowered first, since resize() would not go below it.
            window.setMinimumSize(window.minimumSize().boundedTo(client));
            window.resize(client);
        }
    }
    // A top-level window's position is that of its frame.
    window.move(fitted.topLeft());
}

void FitWindowToScreen(QWidget &window, const QWidget *near)
{
    QRect frame = QRect(window.pos(), window.size()).marginsAdded(WindowFrameMargins(window));
    // marginsAdded() moved the corner out by the left and top margins, but pos() already is the
    // frame's corner.
    frame.moveTopLeft(window.pos());
    if (near)
        frame.moveCenter(near->window()->frameGeometry().center());
    PlaceWindow(window, frame);
}

bool ScreenFitFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || window->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        FitWindowToScreen(*window);
        break;
    default: // pop-ups, tool tips, splash screens place themselves
        break;
    }
    // False lets the show event go on to the window.
    return false;
}

void KeepWindowsOnScreen()
{
    // The name marks the installed filter, so a repeated call adds no second one.
    static const QString name = QStringLiteral("ymScreenFitFilter");
    if (!qApp || qApp->findChild<ScreenFitFilter *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ScreenFitFilter(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace ym::ui
