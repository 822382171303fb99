/*
 * Draws a turning arc whose angles come wholly from the clock's current time, so a late or skipped
 * repaint cannot make it drift. Being shown picks the clock and starts a repeating timer that only
 * asks for repaints; being hidden cancels it. The colour is a function called at each paint.
 */
#include "shared/widgets/spinner.h"

#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {
constexpr qint64 frameMs = 16;
constexpr qint64 rotationMs = 1568;
constexpr qint64 sweepCycleMs = 1333;

double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
}  // namespace

Spinner::Spinner(int diameter, qreal strokeWidth, ColorFn color, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(strokeWidth), color_(std::move(color)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

Spinner::~Spinner() = default;

void Spinner::setColor(ColorFn color) {
    color_ = std::move(color);
    update();
}

QColor Spinner::currentColor() const { return color_ ? color_() : AppColors::primaryColor(); }

bool Spinner::isAnimating() const { return frames_.active(); }

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clock_ = &OverlayHost::clockFor(this);
    // The clock is stored before this return, so paintEvent still draws the manual clock's time.
    if (dynamic_cast<ManualClock*>(clock_)) return;
    frames_ = clock_->every(frameMs, this, [this] { update(); });
}

void Spinner::hideEvent(QHideEvent* event) {
    frames_.cancel();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    // A widget rendered before it was first shown has no clock yet.
    const qint64 now = (clock_ ? clock_ : &Clock::system())->nowMs();
    // The arc turns steadily while its length grows and shrinks, as a Material spinner does.
    const double turn = double(now % rotationMs) / rotationMs * 360.0;
    // At the start of a cycle head is 10 and tail 0; halfway head is 270, the longest arc; towards
    // the end tail nears 260 and the span is back at 10 degrees.
    const double cycle = double(now % sweepCycleMs) / sweepCycleMs;
    const double grow = cycle < 0.5 ? easeInOut(cycle * 2) : 1.0;
    const double shrink = cycle < 0.5 ? 0.0 : easeInOut((cycle - 0.5) * 2);
    const double head = 10 + 260 * grow;
    const double tail = 260 * shrink;
    const double start = turn + tail + double(now / sweepCycleMs % 4) * 90.0;
    const double span = std::max(10.0, head - tail);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on its path: 36 px with stroke 4 gives a box from 2 to 34, so the line
    // just reaches the edges.
    const qreal d = std::min(width(), height()) - stroke_;
    const QRectF box((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QPen pen(currentColor(), stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts angles counter-clockwise in 1/16 degree; the arc runs clockwise.
    p.drawArc(box, int(-start * 16), int(-span * 16));
}

ButtonProgress::ButtonProgress(QWidget* parent)
    : Spinner(
          20, 2, [] { return QColor(Qt::white); }, parent) {}

Spinner* buttonSpinner(QColor color, QWidget* parent) {
    return buttonSpinner(Spinner::ColorFn([color] { return color; }), parent);
}

Spinner* buttonSpinner(Spinner::ColorFn color, QWidget* parent) {
    auto* mark = new Spinner(18, 2, std::move(color), parent);
    // An explicit hide also keeps the mark hidden when its parent is shown.
    mark->hide();
    return mark;
}
