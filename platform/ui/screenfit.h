#pragma once

// Windows and dialogs open on the screen, never larger than its available area (the
// desktop's panels left out): at any scale factor a window designed in pixels can be
// larger than the screen. A window that lies inside the area keeps its place; one
// that does not is shrunk to the area and centred on it.

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace ym::ui {

// Where a window frame wanted at `frame` goes on `available`: unchanged when it lies
// inside; larger than the area, as large as the area and centred on it; partly
// off the area, moved in as far as needed.
QRect FitFrameGeometry(const QRect &frame, const QRect &available);

// The frame the window system puts around a top-level window: known once the
// window is shown; before, an estimate from the style (title bar and borders).
QMargins WindowFrameMargins(const QWidget &window);

// The available area of the screen holding `point`, or of the window's own screen
// when no screen holds it.
QRect AvailableGeometryAt(const QWidget &window, const QPoint &point);

// Puts a top-level window with its frame at `frame`, fitted (FitFrameGeometry) to
// the screen that holds the frame's centre. A fixed-size window (a dialog border)
// gets the smaller fixed size; a minimum size larger than the area is lowered.
void PlaceWindow(QWidget &window, const QRect &frame);

// Fits a top-level window as it is to its screen; centred on `near` (a window) when
// one is given.
void FitWindowToScreen(QWidget &window, const QWidget *near = nullptr);

// Keeps every top-level window of the application that it is installed on within
// the screen: each window, as it shows, is fitted (FitWindowToScreen) — dialogs of
// Qt's own and of libraries as well (file and print dialogs, the print preview).
// Install one per application: KeepWindowsOnScreen().
class ScreenFitFilter final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

void KeepWindowsOnScreen();

} // namespace ym::ui
