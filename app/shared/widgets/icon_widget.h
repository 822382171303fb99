#pragma once
// One glyph of the icon font, painted in a colour read at paint time (so it follows the theme).
#include <QtWidgets/QWidget>

#include <functional>

class IconWidget : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    IconWidget(char16_t glyph, int pixelSize, ColorFn color, QWidget* parent = nullptr);
    IconWidget(char16_t glyph, int pixelSize, QWidget* parent = nullptr);

    char16_t glyph() const { return glyph_; }
    void setGlyph(char16_t glyph);
    void setColor(ColorFn color);
    QColor currentColor() const;
    int pixelSize() const { return size_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    int size_;
    ColorFn color_;
};
