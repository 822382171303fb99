/*
 * Draws the round-cornered keys and the four dots, and turns clicks and typed keys into
 * digitPressed and backspacePressed. A typed key goes through handleKey into burst_, and endBurst
 * hands the held keys to deliver when the quiet timer fires, when a later key finds the pause
 * already over, or when a key is clicked. A clicked key skips burst_ and is emitted directly.
 * PinDots knows no digits: it gets a count and an error flag and animates from the previous count.
 * Both widgets take their time from the Clock passed in, so timers and animation follow the same
 * clock.
 */
#include "features/app_lock/presentation/pin_pad.h"

#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString backspaceLabel = u"⌫"_s;

QColor fadedBy(QColor c, qreal alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}
}  // namespace

// One outlined key of 72 x 56 with rounded corners; the theme's colours are read at paint time.
class PinKey final : public QAbstractButton {
public:
    PinKey(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setObjectName(u"pinKey:"_s + label);
        setFixedSize(72, 56);
        // A clicked key must not take the focus, or the keys typed afterwards would no longer go
        // to the pad first.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the key when the pointer enters or leaves, which the underMouse() tint
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& c = AppTheme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so the half-pixel inset puts the outline on whole
        // pixels inside the 72 x 56 key.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal opacity = isEnabled() ? 1.0 : 0.38;
        QColor fill = Qt::transparent;
        if (isEnabled() && isDown())
            fill = fadedBy(c.primary, 0.14);
        else if (isEnabled() && underMouse())
            fill = fadedBy(c.primary, 0.07);
        p.setPen(QPen(fadedBy(c.inputBorder, opacity), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 14, 14);
        p.setPen(fadedBy(c.onSurface, opacity));
        // Without the icon font the label itself is drawn as text, so the key still shows a
        // symbol.
        if (text() == backspaceLabel && theme::hasIconFont()) {
            p.setFont(theme::iconFont(24));
            p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::backspace)));
        } else {
            QFont f = theme::uiFont(22, QFont::DemiBold);
            p.setFont(f);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    }
};

PinPad::PinPad(Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(u"pinPad"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);  // 6 around every key
    const QStringList rows[] = {{u"1"_s, u"2"_s, u"3"_s},
                                {u"4"_s, u"5"_s, u"6"_s},
                                {u"7"_s, u"8"_s, u"9"_s},
                                {QString(), u"0"_s, backspaceLabel}};
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 3; ++col) {
            const QString label = rows[r][col];
            if (label.isEmpty()) continue;
            auto* k = new PinKey(label, this);
            keys_.push_back(k);
            grid->addWidget(k, r, col);
            // Ending the burst first keeps the order: 1 and 2 typed, then 3 clicked within 80 ms,
            // arrive as 1, 2, 3. If the burst was already rejected, its keys are dropped and the
            // click still counts.
            connect(k, &QAbstractButton::clicked, this, [this, label] {
                if (!enabled_) return;
                // A click ends whatever was being typed.
                endBurst();
                if (label == backspaceLabel)
                    emit backspacePressed();
                else
                    emit digitPressed(label);
            });
        }
    }
}

// Finds the key by its exact label and gives null for a label the pad does not have.
QAbstractButton* PinPad::key(const QString& label) const {
    for (PinKey* k : keys_)
        if (k->text() == label) return k;
    return nullptr;
}

// Held keys are dropped on disabling, so they cannot turn up as digits once the pad is enabled
// again.
void PinPad::setPadEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) dropBurst();
    for (PinKey* k : keys_) k->setEnabled(enabled);
}

void PinPad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void PinPad::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) event->ignore();
}

// False leaves the event to the caller: the pad's own keyPressEvent ignores it, so it can travel
// on to the parent widget. A key that was taken is accepted even when its burst is later thrown
// away.
bool PinPad::handleKey(QKeyEvent* event) {
    if (!enabled_ || event->type() != QEvent::KeyPress) return false;
    const int k = event->key();
    const QString text = event->text();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool backspace = k == Qt::Key_Backspace || k == Qt::Key_Delete;
    // Judged by the text and not the key code, so only the characters 0 to 9 count, wherever on
    // the keyboard they come from.
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    if (!enter && !backspace && !digit) return false;

    const qint64 now = clock_.nowMs();
    const bool inBurst = !burst_.isEmpty() || burstRejected_;
    // With the timer late, a key at 0 ms and one at 100 ms would otherwise share a burst. The
    // first is delivered here before the second is stored.
    if (inBurst && now - lastKeyMs_ >= burstQuietMs) endBurst();  // the quiet timer was late
    if (enter) {
        // Enter after a run of keys is a scanner's end of code; alone it means nothing here.
        if (burst_.isEmpty() && !burstRejected_) return false;
        // The flag stays set until the quiet time ends, so keys that follow the Enter closely are
        // swallowed too. Enter 80 ms or more after the last digit finds an empty burst and is
        // passed on.
        burstRejected_ = true;
        burst_.clear();
    } else if (!burstRejected_) {
        burst_.push_back(backspace ? TypedKey{Typed::Backspace, {}} : TypedKey{Typed::Digit, text});
        // Backspaces count towards the limit as well. In a 13-digit code the fifth key empties the
        // burst, and the other eight are taken without being stored.
        if (burst_.size() > maxBurstKeys) {
            burstRejected_ = true;
            burst_.clear();
        }
    }
    // Rejected keys renew the time too; otherwise the tail of a long code could pass as a new,
    // short burst.
    lastKeyMs_ = now;
    quiet_ = clock_.after(burstQuietMs, this, [this] { endBurst(); });
    event->accept();
    return true;
}

// The burst is moved into a local before anything is emitted, because a handler may disable the
// pad, and dropBurst then clears burst_ while the loop is still running.
void PinPad::endBurst() {
    quiet_.cancel();
    const QList<TypedKey> keys = std::exchange(burst_, {});
    const bool rejected = std::exchange(burstRejected_, false);
    if (rejected || !enabled_) return;
    for (const TypedKey& k : keys) deliver(k);
}

void PinPad::dropBurst() {
    quiet_.cancel();
    burst_.clear();
    burstRejected_ = false;
}

void PinPad::deliver(const TypedKey& key) {
    if (key.kind == Typed::Backspace)
        emit backspacePressed();
    else
        emit digitPressed(key.digit);
}

// ---- PinDots ----

PinDots::PinDots(Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(u"pinDots"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// With dots of 18 and a gap of 10 on both sides, this gives 4 * 38 = 152 wide and 22 high.
QSize PinDots::sizeHint() const { return {4 * (dotSize + 2 * gap), dotSize + 4}; }

// An unchanged state returns early, so repeated refreshes do not restart the animation. Going from
// 1 to 2 keeps 1 in from_, and only the second dot grows; a change of the error flag alone
// recolours the dots without moving them.
void PinDots::setState(int filled, bool error) {
    filled = std::clamp(filled, 0, 4);
    if (filled == filled_ && error == error_) return;
    from_ = filled_;
    filled_ = filled;
    error_ = error;
    changedMs_ = clock_.nowMs();
    // The tick that stops the animation still repaints, so the last frame is drawn with t at 1.
    frames_ = clock_.every(16, this, [this] {
        if (clock_.nowMs() - changedMs_ >= animationMs) frames_.cancel();
        update();
    });
    update();
}

void PinDots::paintEvent(QPaintEvent*) {
    const ThemeColors& c = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = std::clamp(qreal(clock_.nowMs() - changedMs_) / animationMs, 0.0, 1.0);
    const QColor on = error_ ? c.error : c.primary;
    const qreal x0 = (width() - 4 * (dotSize + 2 * gap)) / 2.0;
    const qreal y = (height() - dotSize) / 2.0;
    for (int i = 0; i < 4; ++i) {
        const bool was = i < from_;
        const bool is = i < filled_;
        // A dot changing fills or empties from its centre.
        const qreal fill = was == is ? (is ? 1.0 : 0.0) : (is ? t : 1.0 - t);
        // The circle is 16 wide inside its 18 cell, which leaves room for the outer half of the 2
        // px pen.
        const QRectF dot(x0 + gap + i * (dotSize + 2 * gap) + 1, y + 1, dotSize - 2, dotSize - 2);
        p.setPen(QPen(fill > 0.5 ? on : c.inputBorder, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot);
        if (fill > 0) {
            // Half filled, the inset is 8 * 0.5 = 4, so the disc is 8 wide and still centred.
            const qreal inset = (dot.width() / 2) * (1 - fill);
            p.setPen(Qt::NoPen);
            p.setBrush(on);
            p.drawEllipse(dot.adjusted(inset, inset, -inset, -inset));
        }
    }
}
