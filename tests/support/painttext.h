#pragma once

// The texts a widget really paints: renders it on a paint device that records every
// drawn text item (after the painters' eliding) with its width, so a test reads what
// the user sees rather than the code's own arithmetic.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QString>
#include <QTextItem>
#include <QWidget>

#include <vector>

namespace ym::test {

struct PaintedText
{
    QString text;
    qreal width = 0;
};

class TextRecorder final : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size)
        : m_size(size)
    {}
    ~TextRecorder() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<PaintedText> &texts() const { return m_engine.texts; }

    // The texts `widget` paints, children included.
    static std::vector<PaintedText> of(QWidget &widget)
    {
        TextRecorder device(widget.size());
        widget.render(&device);
        return device.texts();
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine final : QPaintEngine
    {
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts.push_back({item.text(), item.width()});
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<PaintedText> texts;
    };

    QSize m_size;
    mutable Engine m_engine;
};

} // namespace ym::test
