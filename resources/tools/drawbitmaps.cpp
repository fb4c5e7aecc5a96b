// Draws the module's bitmaps into resources/: the dialogs' tool image "MAP_TOOLS", the
// head-strip background "MAP_TOOLBG" and the two-state glyphs of the OK and Cancel
// buttons (normal frame left, disabled frame right, as one strip each).
//
// The pictures are checked in; run this again (from the repository root) only to
// change them:
//   g++ -std=c++20 -fPIC resources/tools/drawbitmaps.cpp -o /tmp/drawbitmaps
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/drawbitmaps resources
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A toolbox with a wrench laid over it, 32 x 40.
QImage drawTools()
{
    QImage image = canvas(32, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Box body and lid.
    QLinearGradient body(0, 16, 0, 38);
    body.setColorAt(0, QColor(214, 64, 48));
    body.setColorAt(1, QColor(150, 36, 28));
    p.setPen(QPen(QColor(96, 24, 18), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 17.5, 27, 20), 2, 2);
    p.setBrush(QColor(232, 96, 72));
    p.drawRoundedRect(QRectF(1.5, 14.5, 29, 6), 1.5, 1.5);
    // Handle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 70, 76), 2.2));
    p.drawRoundedRect(QRectF(10, 9, 12, 7), 2.5, 2.5);
    // Latch.
    p.setPen(QPen(QColor(96, 24, 18), 1));
    p.setBrush(QColor(236, 200, 80));
    p.drawRect(QRectF(13.5, 19.5, 5, 4));

    // Wrench across the box.
    p.save();
    p.translate(16, 28);
    p.rotate(-35);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-11, -1.8, 18, 3.6), 1.5, 1.5);
    QPainterPath head;
    head.addEllipse(QPointF(9, 0), 4.6, 4.6);
    QPainterPath jaw;
    jaw.addRect(QRectF(9, -1.6, 6, 3.2));
    wrench = wrench.united(head).subtracted(jaw);
    p.setPen(QPen(QColor(60, 64, 72), 1));
    QLinearGradient steel(0, -5, 0, 5);
    steel.setColorAt(0, QColor(236, 238, 242));
    steel.setColorAt(1, QColor(150, 156, 166));
    p.setBrush(steel);
    p.drawPath(wrench);
    p.restore();
    return image;
}

// The head strip's background: a soft band that fades to the button face, 400 x 27.
QImage drawToolBackground()
{
    QImage image(400, 27, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient band(0, 0, 400, 0);
    band.setColorAt(0, QColor(206, 222, 244));
    band.setColorAt(0.6, QColor(232, 240, 250));
    band.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(image.rect(), band);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, 26, 399, 26);
    return image;
}

// A 16 x 16 glyph drawn twice: in colour, and in the grey of a disabled button with a
// white emboss below, the way two-state button glyphs look.
QImage twoStateGlyph(const std::function<void(QPainter &, const QColor &)> &draw,
                     const QColor &colour)
{
    QImage image = canvas(32, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, colour);
    p.translate(16.8, 0.8);
    draw(p, Qt::white);
    p.translate(-0.8, -0.8);
    draw(p, QColor(128, 128, 128));
    return image;
}

void drawCheck(QPainter &p, const QColor &colour)
{
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void drawCross(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

bool save(const QImage &image, const QString &folder, const char *name)
{
    const QString path = folder + '/' + QString::fromLatin1(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = save(drawTools(), folder, "map_tools.png") &&
                    save(drawToolBackground(), folder, "map_toolbg.png") &&
                    save(twoStateGlyph(drawCheck, QColor(0, 128, 0)), folder, "glyph_ok.png") &&
                    save(twoStateGlyph(drawCross, QColor(192, 0, 0)), folder, "glyph_cancel.png");
    return ok ? 0 : 1;
}
