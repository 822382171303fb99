#pragma once
// A picture fitted whole inside the widget and centred, that the wheel magnifies (up to five
// times unless told otherwise) about the pointer and a drag moves while magnified. A double
// click fits it again.
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>

class ZoomImageView : public QWidget {
public:
    static constexpr double defaultMaxZoom = 5.0;

    explicit ZoomImageView(QWidget* parent = nullptr);

    double maxZoom() const { return maxZoom_; }
    void setMaxZoom(double maxZoom) { maxZoom_ = maxZoom; }

    void setPixmap(const QPixmap& pixmap);
    // Nothing to show: a broken-picture mark instead.
    void setFailed();
    bool hasFailed() const { return failed_; }

    double zoom() const { return zoom_; }
    // Where the picture is drawn, in the widget's coordinates.
    QRectF shownRect() const;
    // Magnifies by factor about pos, within 1 to maxZoom().
    void zoomAt(QPointF pos, double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF fitted() const;
    void clampOffset();

    QPixmap pixmap_;
    bool failed_ = false;
    double zoom_ = 1.0;
    double maxZoom_ = defaultMaxZoom;
    QPointF offset_;  // of the picture's centre from the widget's
    std::optional<QPointF> dragFrom_;
};
