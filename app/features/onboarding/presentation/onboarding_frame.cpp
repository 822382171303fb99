/*
 * Lays out the centred page column and paints the tinted widgets of the onboarding pages. The
 * painted widgets keep opacities, sizes and flags, and look the theme's colour up in paintEvent(),
 * so a new theme takes a repaint and no new state. Their setters store the values and ask for that
 * repaint. primaryAlpha() is the common source of the tints, and the label functions return
 * widgets owned by the parent they are given.
 */
#include "features/onboarding/presentation/onboarding_frame.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

OnboardingFrame::OnboardingFrame(int maxWidth, QWidget* parent) : QWidget(parent) {
    // A child widget does not fill its background by default; with this the frame covers what lies
    // behind it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(this);
    column_->setMaximumWidth(maxWidth);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addStretch(1);
    // With stretches of 1, 100 and 1 the column takes nearly the whole width until its maximum,
    // and the sides share the rest. A 640 px column in a 1280 px frame gets 320 px on either side.
    row->addWidget(column_, 100);
    row->addStretch(1);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(0);
    header_ = new QVBoxLayout();
    header_->setContentsMargins(0, 0, 0, 0);
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    col->addLayout(header_);
    col->addLayout(body_, 1);
}

ProgressDots::ProgressDots(int count, int current, QWidget* parent)
    : QWidget(parent), count_(count), current_(current) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The size hint depends on the count, so the layout must be told as well; setCurrent() leaves the
// hint alone and only repaints.
void ProgressDots::setCount(int count) {
    count_ = count;
    updateGeometry();
    update();
}

void ProgressDots::setCurrent(int current) {
    current_ = current;
    update();
}

// A small dot takes 8 px plus an 8 px gap, the current one 16 px more: five dots need 5 * 16 + 16
// = 96 px.
QSize ProgressDots::sizeHint() const { return {count_ * 16 + 16, 16}; }

// Adds up the row first, then centres it: five dots make 96 px, so in a width of 200 the row
// starts at 52 and the first dot at 56. With a current index outside the row no dot is wide.
void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    int total = 0;
    for (int i = 0; i < count_; ++i) total += (i == current_ ? 24 : 8) + 8;
    qreal x = (width() - total) / 2.0;
    const qreal y = (height() - 8) / 2.0;
    for (int i = 0; i < count_; ++i) {
        const int w = i == current_ ? 24 : 8;
        // The 8 px gap is split, 4 px before the dot and 4 px after it, so the row stays
        // symmetric.
        x += 4;
        p.setBrush(i <= current_ ? AppColors::primaryColor() : primaryAlpha(0.2));
        p.drawRoundedRect(QRectF(x, y, w, 8), 4, 4);
        x += w + 4;
    }
}

QColor primaryAlpha(qreal opacity) {
    QColor c = AppColors::primaryColor();
    c.setAlphaF(float(opacity));
    return c;
}

QLabel* onboardingLabel(int pixelSize, QFont::Weight weight, bool secondary, Qt::Alignment align, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps markup in a text from being read as rich text; tags would show as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setFont(theme::uiFont(pixelSize, weight));
    if (secondary) label->setProperty("role", "secondary");
    return label;
}

QLabel* emojiLabel(int pixelSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont f = theme::uiFont(pixelSize);
    // The interface font comes second and serves characters the emoji font lacks.
    f.setFamilies({QStringLiteral("Noto Color Emoji"), theme::uiFontFamily()});
    label->setFont(f);
    return label;
}

PrimaryLabel::PrimaryLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

// Draws the text itself instead of calling QLabel, so the colour comes from the theme at paint
// time and not from the palette or a style sheet. Other label content, such as a pixmap, is not
// drawn.
void PrimaryLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(AppColors::primaryColor());
    p.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

TintedPanel::TintedPanel(qreal fillOpacity, qreal borderOpacity, qreal borderWidth, int radius, QWidget* parent)
    : QWidget(parent), fill_(fillOpacity), border_(borderOpacity), width_(borderWidth), radius_(radius) {}

void TintedPanel::setTint(qreal fillOpacity, qreal borderOpacity, qreal borderWidth) {
    fill_ = fillOpacity;
    border_ = borderOpacity;
    width_ = borderWidth;
    update();
}

void TintedPanel::setNeutral(bool neutral) {
    neutral_ = neutral;
    update();
}

// In neutral mode fill_ still sets the opacity of the surface colour, but border_ is ignored and
// the outline colour is used as it is.
void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    QColor fill = neutral_ ? c.surface : primaryAlpha(fill_);
    if (neutral_) fill.setAlphaF(float(fill_));
    const QColor border = neutral_ ? c.outline : primaryAlpha(border_);
    // A pen is centred on its path, so half of it would fall outside the widget. A 1.5 px border
    // moves the path in by 0.75 px.
    const qreal inset = width_ / 2;
    p.setBrush(fill);
    // Qt draws a pen of width 0 as a one pixel line, so no border needs NoPen.
    p.setPen(width_ > 0 ? QPen(border, width_) : QPen(Qt::NoPen));
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
}

TintButton::TintButton(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFont(theme::uiFont(16, QFont::Bold));
    setFixedHeight(56);
}

void TintButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested before hovered, because a pressed button is usually under the mouse too.
    const qreal fill = isDown() ? 0.16 : underMouse() ? 0.12 : 0.08;
    p.setBrush(primaryAlpha(fill));
    p.setPen(QPen(primaryAlpha(hasFocus() ? 0.9 : 0.5), 1.5));
    // The inset of 0.75 is half the 1.5 px pen and keeps the outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    p.setFont(font());
    p.setPen(AppColors::primaryColor());
    p.drawText(rect(), Qt::AlignCenter, text());
}

TintCircle::TintCircle(int diameter, qreal opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setFixedSize(diameter, diameter);
}

void TintCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(primaryAlpha(opacity_));
    // Without a pen there is no border to make room for, so the circle can fill the whole
    // rectangle.
    p.drawEllipse(rect());
}
