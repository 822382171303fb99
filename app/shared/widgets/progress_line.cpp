/*
 * Paints a rounded track with either a filled fraction or a moving segment whose place is worked
 * out from the clock at each paint, so no animation position is stored. Setting a value and
 * showing the widget both lead to animate(), which decides whether the frame timer runs; hiding
 * cancels it. The clock is known only from the first show on.
 */
#include "shared/widgets/progress_line.h"

#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace {
constexpr qint64 progressFrameMs = 16;
constexpr qint64 progressCycleMs = 1500;
}  // namespace

ProgressLine::ProgressLine(int height, QWidget* parent) : QWidget(parent), height_(height) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

ProgressLine::~ProgressLine() = default;

void ProgressLine::setValue(std::optional<double> value) {
    if (value) value = std::clamp(*value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    animate();
    update();
}

void ProgressLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clock_ = &OverlayHost::clockFor(this);
    animate();
}

void ProgressLine::hideEvent(QHideEvent* event) {
    frames_.cancel();
    QWidget::hideEvent(event);
}

void ProgressLine::animate() {
    frames_.cancel();
    // Frames are needed only for a visible, indeterminate bar. On a ManualClock no repeating timer
    // is started at all.
    if (value_ || !isVisible() || !clock_ || dynamic_cast<ManualClock*>(clock_)) return;
    frames_ = clock_->every(progressFrameMs, this, [this] { update(); });
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(AppColors::primaryColor(), 0.18));
    p.drawRoundedRect(track, radius, radius);
    p.setBrush(AppColors::primaryColor());
    if (value_) {
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *value_, track.height()), radius, radius);
        return;
    }
    // A segment of a third of the width runs from left to right.
    const qint64 now = (clock_ ? clock_ : &Clock::system())->nowMs();
    const double t = double(now % progressCycleMs) / progressCycleMs;
    const qreal segment = track.width() / 3;
    // At a width of 120 the segment is 40 wide and left goes from -40 to 120, passing 40 at half
    // the cycle, so it enters and leaves fully outside the track.
    const qreal left = -segment + t * (track.width() + segment);
    p.setClipRect(track);
    p.drawRoundedRect(QRectF(left, track.top(), segment, track.height()), radius, radius);
}
