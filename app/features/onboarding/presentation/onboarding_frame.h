#pragma once
// What the onboarding pages share: the page frame with its centred column, the step dots,
// and a few painted widgets that take the theme's primary colour at paint time.
#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

// Fills the window with the page background and centres a column at most maxWidth wide
// (24 px inner space left and right, 20 px top and bottom): the header, then the body.
class OnboardingFrame : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFrame(int maxWidth, QWidget* parent = nullptr);

    // Both stay empty until a page fills them; the body takes the remaining height.
    QVBoxLayout* header() const { return header_; }
    QVBoxLayout* body() const { return body_; }
    QWidget* column() const { return column_; }

private:
    QWidget* column_;
    QVBoxLayout* header_;
    QVBoxLayout* body_;
};

// A centred row of count dots; the current one is wide, those after it faded.
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    explicit ProgressDots(int count, int current = 0, QWidget* parent = nullptr);
    void setCount(int count);
    void setCurrent(int current);
    int count() const { return count_; }
    int current() const { return current_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_;
};

// The primary colour at an opacity.
QColor primaryAlpha(qreal opacity);

// A label for outside or fixed text, always plain text, at a pixel size and weight.
QLabel* onboardingLabel(int pixelSize, QFont::Weight weight = QFont::Normal, bool secondary = false,
                        Qt::Alignment align = Qt::AlignCenter, QWidget* parent = nullptr);
// A label for emojis: the colour emoji font first.
QLabel* emojiLabel(int pixelSize, QWidget* parent = nullptr);

// Text painted in the primary colour of the theme in force.
class PrimaryLabel : public QLabel {
    Q_OBJECT
public:
    explicit PrimaryLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded panel painted in the primary colour: fill and border at their opacities.
class TintedPanel : public QWidget {
    Q_OBJECT
public:
    TintedPanel(qreal fillOpacity, qreal borderOpacity, qreal borderWidth, int radius, QWidget* parent = nullptr);
    void setTint(qreal fillOpacity, qreal borderOpacity, qreal borderWidth);
    // Optional: paint in the neutral colours instead of the primary ones.
    void setNeutral(bool neutral);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal fill_;
    qreal border_;
    qreal width_;
    int radius_;
    bool neutral_ = false;
};

// An outlined button on a tinted fill, label in the primary colour.
class TintButton : public QPushButton {
    Q_OBJECT
public:
    explicit TintButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {120, 56}; }
    QSize minimumSizeHint() const override { return {64, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A filled circle in the primary colour at an opacity (holds an icon or an emoji).
class TintCircle : public QWidget {
    Q_OBJECT
public:
    TintCircle(int diameter, qreal opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal opacity_;
};
