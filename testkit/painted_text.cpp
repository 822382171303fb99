/*
 * Renders a widget onto a paint device that has no pixels and collects the text it draws.
 * QWidget::render paints through the device's engine, which drops shapes and images and turns each
 * text item into a PaintedText. State updates arrive between the draws, so an item is placed with
 * the transform last reported. The list lives in the engine, and the device lives for one call, so
 * callers get a copy.
 */
#include "testkit/painted_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace testkit {

namespace {

// Keeps the text items and draws nothing else.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
        // The transform in the state is meaningful only when its dirty flag is set; otherwise the
        // last one still holds.
        if (s.state() & QPaintEngine::DirtyTransform) transform_ = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // p is on the baseline, so the top lies one ascent above it: p (10, 20), ascent 12,
        // descent 3 and width 40 give a box at (10, 8) sized 40 x 15.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts << PaintedText{item.text(), transform_.map(p), transform_.mapRect(box)};
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedText> texts;

private:
    QTransform transform_;
};

class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet must hand out a pointer the painter can write
    // through.
    mutable TextRecorder engine;

protected:
    // The screen's own metrics, so that fonts measure as they do on the widget.
    int metric(PaintDeviceMetric m) const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // An inch is 25.4 mm, kept in integers as 254 / 10: 960 pixels at 96 dpi give 254 mm.
        case PdmWidthMM: return size_.width() * 254 / (10 * dpi);
        case PdmHeightMM: return size_.height() * 254 / (10 * dpi);
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        // The ratio of 1 again, in Qt's fixed-point scale.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
};

}  // namespace

QList<PaintedText> paintedTexts(QWidget* widget) {
    TextDevice device(widget->size());
    widget->render(&device, {}, {}, QWidget::DrawChildren);
    return device.engine.texts;
}

QList<PaintedText> ownPaintedTexts(QWidget* widget) {
    TextDevice device(widget->size());
    // Empty flags replace render's default, which would include the children.
    widget->render(&device, {}, {}, {});
    return device.engine.texts;
}

QStringList elidedTexts(QWidget* widget) {
    QStringList out;
    // Matches the single character U+2026; three typed full stops do not count.
    for (const PaintedText& t : paintedTexts(widget))
        if (t.text.contains(QChar(0x2026))) out << t.text;
    return out;
}

}  // namespace testkit
