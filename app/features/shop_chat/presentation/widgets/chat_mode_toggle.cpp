/*
 * Draws and runs a pill-shaped switch between the modes "client" and "supplier". The toggle holds
 * the current mode and two checkable buttons; a tap is passed to the callback, and the highlight
 * moves once setMode is called. Sizes flow one way: the options report their natural size, place()
 * derives one scale from the toggle's own width, then hands that scale and a geometry back to the
 * options.
 */
#include "features/shop_chat/presentation/widgets/chat_mode_toggle.h"

#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/l10n/l10n.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int modeTogglePad = 3;
constexpr int modeOptionIcon = 16;
constexpr int modeOptionPixels = 13;

QColor modeToggleAccent() { return ChatPalette::current().accent(); }
QColor modeToggleFill() { return ChatPalette::current().quoteFill(); }
QColor modeToggleMuted() { return ChatPalette::current().mutedText(); }

QFont modeOptionFont(const QFont& base, double scale) {
    QFont f = base;
    // The floor of 7 keeps the pixel size above zero and the text from vanishing: at scale 0.4, 13
    // * 0.4 rounds to 5 and becomes 7.
    f.setPixelSize(std::max(7, int(std::lround(modeOptionPixels * scale))));
    f.setWeight(QFont::DemiBold);
    return f;
}
}  // namespace

ChatModeOption::ChatModeOption(QString mode, QWidget* parent) : QAbstractButton(parent), mode_(std::move(mode)) {
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(u"chatMode_"_s + mode_);
    retranslate();
}

QString ChatModeOption::label() const {
    return mode_ == u"client" ? l10n::tr(u"Клиент", u"Mijoz") : l10n::tr(u"Поставщик", u"Ta'minotchi");
}

void ChatModeOption::retranslate() {
    setText(label());
    setAccessibleName(l10n::tr(u"Режим", u"Rejim") + u": "_s + label());
    updateGeometry();
}

void ChatModeOption::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ChatModeOption::setScale(double scale) {
    scale_ = scale;
    update();
}

QSize ChatModeOption::naturalSize() const {
    // Measured at scale 1 whatever scale_ holds, since the toggle derives the scale from this
    // size. A label 50 pixels wide gives 10 + 16 + 4 + 50 + 12 = 92; paintEvent uses the same
    // offsets, multiplied by the scale.
    const QFontMetrics fm(modeOptionFont(font(), 1));
    return {10 + modeOptionIcon + 4 + fm.horizontalAdvance(text()) + 12, ChatModeToggle::minOptionHeight};
}

QSize ChatModeOption::sizeHint() const { return naturalSize() * scale_; }

void ChatModeOption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(modeToggleAccent());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QColor ink = selected ? QColor(Qt::white) : modeToggleMuted();
    p.setPen(ink);
    const double s = scale_;
    const double iconBox = modeOptionIcon * s;
    const double x = 10 * s;
    // Without the icon font the glyph is skipped but its room stays, so the label does not move.
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(std::max(6, int(std::lround(iconBox)))));
        p.drawText(QRectF(x, 0, iconBox, height()), Qt::AlignCenter,
                   QString(QChar(mode_ == u"client" ? icons::person : icons::localShipping)));
    }
    p.setFont(modeOptionFont(font(), s));
    p.drawText(QRectF(x + iconBox + 4 * s, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        p.setPen(QPen(modeToggleAccent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
}

ChatModeToggle::ChatModeToggle(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatModeToggle"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    client_ = new ChatModeOption(u"client"_s, this);
    supplier_ = new ChatModeOption(u"supplier"_s, this);
    // A checkable button flips itself before clicked is emitted, so the handler first puts the
    // check back in line with mode_. Tapping the other option therefore leaves the highlight where
    // it was until setMode arrives.
    for (ChatModeOption* o : {client_, supplier_})
        connect(o, &QAbstractButton::clicked, this, [this, o] {
            // The selected one stays as it is.
            o->setChecked(o->mode() == mode_);
            if (o->mode() == mode_) return;
            const QString chosen = o->mode();
            if (onChanged_) onChanged_(chosen);
        });
    setMode(mode_);
}

// setChecked does not emit clicked, so a call from code never reaches onChanged_. A string that is
// neither mode leaves both options unchecked.
void ChatModeToggle::setMode(const QString& mode) {
    mode_ = mode;
    client_->setChecked(mode_ == u"client");
    supplier_->setChecked(mode_ == u"supplier");
    update();
}

ChatModeOption* ChatModeToggle::option(const QString& mode) const { return mode == u"client" ? client_ : supplier_; }

QSize ChatModeToggle::sizeHint() const {
    // Natural sizes are used here, not the options' sizeHint, which follows the scale: a shrunken
    // toggle would then ask for less room and not grow back.
    const QSize a = client_->naturalSize();
    const QSize b = supplier_->naturalSize();
    return {a.width() + b.width() + 2 * modeTogglePad, std::max(a.height(), b.height())};
}

QSize ChatModeToggle::minimumSizeHint() const { return {40, sizeHint().height()}; }

void ChatModeToggle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ChatModeToggle::place() {
    const QSize natural = sizeHint();
    // With natural widths 92 and 110 the toggle wants 208; given 156 the scale is 0.75, the pad
    // rounds to 2 and the options get 69 and 83. The max guards the division against zero.
    scale_ = std::min(1.0, double(width()) / std::max(1, natural.width()));
    const QSize a = client_->naturalSize();
    const QSize b = supplier_->naturalSize();
    const int pad = int(std::lround(modeTogglePad * scale_));
    // The height stays, so each option keeps its least height to tap; only its drawing shrinks.
    const int h = height();
    const int wa = int(std::lround(a.width() * scale_));
    const int wb = int(std::lround(b.width() * scale_));
    client_->setScale(scale_);
    supplier_->setScale(scale_);
    client_->setGeometry(pad, 0, wa, h);
    supplier_->setGeometry(pad + wa, 0, wb, h);
    update();
}

void ChatModeToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(modeToggleFill());
    const int pad = int(std::lround(modeTogglePad * scale_));
    // The fill hugs the two options, so a toggle wider than it needs leaves the rest of its width
    // unpainted.
    const QRectF box(0.5, 0.5, client_->width() + supplier_->width() + 2 * pad - 1, height() - 1);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
