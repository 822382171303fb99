/*
 * Turns message data into short strings and a tick state, then paints them by hand as the small
 * widgets around a bubble. Each sizeHint measures with the same fonts and pixel offsets its
 * paintEvent draws with, so the two must change together. The footer fixes its strings when it is
 * built, the quote works out its title and detail on each measure and paint, and the failed-send
 * row renews its label on a language change. Colours are looked up while painting, so a repaint
 * picks up a new palette. Taps leave through callbacks given at construction.
 */
#include "features/shop_chat/presentation/widgets/bubble_extras.h"

#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

QString chatLanguageText(QStringView ru, QStringView uz) {
    // The language is looked up at call time, so a string kept by a caller stays in the old
    // language. Anything other than Russian gets the Uzbek text.
    return ShopChatStrings::isRussian() ? ru.toString() : uz.toString();
}

// ---- Footer ----

ChatTick chatTickOf(const ChatMessage& message) {
    // A partner's message gets no tick even when it carries delivery and read times.
    if (!message.mine) return ChatTick::none;
    switch (message.sendState) {
    case ChatSendState::sending: return ChatTick::sending;
    case ChatSendState::failed: return ChatTick::failed;
    case ChatSendState::sent: break;
    }
    // Read is tested before delivered, so a message with a read time but no delivery time still
    // shows as read.
    if (message.readAt) return ChatTick::read;
    return message.deliveredAt ? ChatTick::delivered : ChatTick::sent;
}

QString chatEditedMark(const ChatMessage& message) {
    // Either sign is enough: an edit time with a count of 0, or a count of 1 with no edit time.
    // The mark ends in a space because text() joins it to the time with no separator of its own.
    if (!message.editedAt && message.revisionCount <= 0) return {};
    return chatLanguageText(u"изменено", u"tahrirlandi") + u' ';
}

namespace {

char16_t footerGlyph(ChatTick tick) {
    switch (tick) {
    case ChatTick::sending: return icons::schedule;
    case ChatTick::failed: return icons::error;
    // Sent and delivered share one glyph; paintEvent tells them apart by colour.
    case ChatTick::sent:
    case ChatTick::delivered: return icons::check;
    case ChatTick::read: return icons::doneAll;
    case ChatTick::none: break;
    }
    return 0;
}

int footerGlyphSize(ChatTick tick) {
    switch (tick) {
    case ChatTick::sending: return 13;
    case ChatTick::failed: return 14;
    case ChatTick::none: return 0;
    default: return 15;
    }
}

}  // namespace

// The strings and the tick are taken out of the message here and the message is not kept, so a
// later change of state or language needs a new footer.
ChatBubbleFooter::ChatBubbleFooter(const ChatMessage& message, bool onImage, QWidget* parent)
    : QWidget(parent),
      edited_(chatEditedMark(message)),
      time_(ChatFormat::time(message.createdAt)),
      tick_(chatTickOf(message)),
      onImage_(onImage) {
    setObjectName(u"bubbleFooter"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChatBubbleFooter::text() const { return edited_ + time_; }

QSize ChatBubbleFooter::sizeHint() const {
    const QFontMetrics fm(theme::uiFont(11));
    int w = fm.horizontalAdvance(text());
    int h = fm.height();
    // The tick adds a 3 px gap and its own size, 18 px for a sent message. The glyph can be taller
    // than the text line, hence the larger of the two heights.
    if (tick_ != ChatTick::none) {
        w += 3 + footerGlyphSize(tick_);
        h = std::max(h, footerGlyphSize(tick_));
    }
    // Room for the pill: 6 px at each side and 1 px above and below, the same margins paintEvent
    // takes off again.
    if (onImage_) return {w + 12, h + 2};
    return {w, h};
}

void ChatBubbleFooter::paintEvent(QPaintEvent*) {
    const bool dark = ChatPalette::current().dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF area(rect());
    if (onImage_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x8C15202B));
        p.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        // From here area is the inside of the pill, so the text and tick code below serves both
        // looks.
        area.adjust(6, 1, -6, -1);
    }
    const QColor textColour = onImage_ ? QColor(Qt::white) : ChatPalette(dark).mutedText();
    const QColor tickColour = onImage_ ? QColor(Qt::white) : ChatPalette(dark).accentText();
    const QFont font = theme::uiFont(11);
    p.setFont(font);
    p.setPen(textColour);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    p.drawText(QRectF(area.left(), area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (tick_ == ChatTick::none) return;
    const int size = footerGlyphSize(tick_);
    // Delivered and read keep the tick colour, sending and sent fade to the text colour, and
    // failed is the error colour even on a photo, where the others are white.
    QColor colour = tickColour;
    if (tick_ == ChatTick::failed)
        colour = AppColors::errorColor();
    else if (tick_ == ChatTick::sending || tick_ == ChatTick::sent)
        colour = textColour;
    p.setPen(colour);
    p.setFont(theme::iconFont(size));
    p.drawText(QRectF(area.left() + textWidth + 3, area.top(), size, area.height()), Qt::AlignCenter,
               QString(QChar(footerGlyph(tick_))));
}

// ---- Reply quote ----

QString replyQuoteDetail(const ChatReplyRef& ref) {
    // Absent parts are left out before joining, so no separator is doubled or left hanging.
    QStringList parts;
    if (ref.kind != u"text") {
        // A quote without a preview passes an empty object, so the kind can still be worked out
        // from the kind and the side.
        const Json none = Json::object();
        parts << ChatFormat::kindLabel(viewerKindOf(ref.kind, ref.mine, ref.preview ? *ref.preview : none));
    }
    if (ref.amount) {
        bool ok = false;
        const double value = ref.amount->toDouble(&ok);
        // An amount that does not parse goes to the formatter as no value instead of a false 0.
        // Trimming removes the space left when there is no currency.
        const QString amount = (ChatFormat::money(ok ? std::optional<double>(value) : std::nullopt, false) + u' ' +
                                ref.currencyCode.value_or(QString()))
                                   .trimmed();
        if (!amount.isEmpty()) parts << amount;
    }
    if (ref.body && !ref.body->isEmpty()) parts << *ref.body;
    return parts.join(u" · "_s);
}

namespace {

constexpr int quoteBar = 3;
constexpr int quotePadX = 7;
constexpr int quotePadY = 2;

}  // namespace

ReplyQuote::ReplyQuote(ChatReplyRef ref, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), ref_(std::move(ref)) {
    setObjectName(u"replyQuote"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty std::function throws when called, so the click is connected only when there is a
    // callback.
    if (onTap) connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
}

// The quote keeps no word of whether its side was sent; services send it with every quote.
QString ReplyQuote::title() const { return ChatShopNames::reply(this, ref_, std::optional<bool>(ref_.mine)); }

QSize ReplyQuote::sizeHint() const {
    const QFontMetrics title(theme::uiFont(12, QFont::DemiBold));
    const QFontMetrics detail(theme::uiFont(12));
    const int w = std::max(title.horizontalAdvance(this->title()), detail.horizontalAdvance(this->detail()));
    // The extra pixel stays with the text: for w = 100 the hint is 118, and paintEvent takes off
    // 10 and 7 to get 101, so neither line is elided at this width.
    return {quoteBar + 2 * quotePadX + w + 1, 2 * quotePadY + title.height() + detail.height()};
}

// The quote may shrink below its text because painting elides it; 40 px are kept for the text, 57
// in all.
QSize ReplyQuote::minimumSizeHint() const { return {quoteBar + 2 * quotePadX + 40, sizeHint().height()}; }

void ReplyQuote::paintEvent(QPaintEvent*) {
    const bool dark = ChatPalette::current().dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip gives the square fills below, the bar at the left edge included, the rounded
    // corners of the box.
    p.setClipPath(box);
    p.fillRect(rect(), ChatPalette(dark).quoteFill());
    p.fillRect(QRect(0, 0, quoteBar, height()), ChatPalette(dark).accentText());
    const QFont titleFont = theme::uiFont(12, QFont::DemiBold);
    const QFont detailFont = theme::uiFont(12);
    const int textLeft = quoteBar + quotePadX;
    // Below 17 px the padding alone exceeds the widget, and the text width stops at 0 instead of
    // going negative.
    const int textWidth = std::max(0, width() - textLeft - quotePadX);
    const int titleHeight = QFontMetrics(titleFont).height();
    p.setFont(titleFont);
    p.setPen(ChatPalette(dark).accentText());
    p.drawText(QRect(textLeft, quotePadY, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title(), Qt::ElideRight, textWidth));
    p.setFont(detailFont);
    p.setPen(ChatPalette(dark).secondaryText());
    p.drawText(QRect(textLeft, quotePadY + titleHeight, textWidth, QFontMetrics(detailFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(detailFont).elidedText(detail(), Qt::ElideRight, textWidth));
}

// ---- Receipt link ----

ReceiptLink::ReceiptLink(ChatAction action, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setObjectName(u"receiptLink"_s);
    setCursor(Qt::PointingHandCursor);
    // Painting reads action_.label directly; the button's own text and accessible name serve code
    // and assistive tools that ask the widget.
    setText(action_.label);
    setAccessibleName(action_.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
}

QSize ReceiptLink::sizeHint() const {
    const QFontMetrics fm(theme::uiFont(12, QFont::DemiBold));
    // From the left: padding 10, icon 13, gap 4, label, padding 10. paintEvent repeats these
    // numbers, so its label starts at 27.
    return {10 + 13 + 4 + fm.horizontalAdvance(action_.label) + 10, std::max(28, 4 + fm.height() + 4)};
}

void ReceiptLink::paintEvent(QPaintEvent*) {
    const bool dark = ChatPalette::current().dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ChatPalette(dark).inlineButton());
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(ChatPalette(dark).accentText());
    p.setFont(theme::iconFont(13));
    p.drawText(QRect(10, 0, 13, height()), Qt::AlignCenter, QString(QChar(icons::receipt)));
    p.setFont(theme::uiFont(12, QFont::DemiBold));
    p.drawText(QRect(10 + 13 + 4, 0, width() - 27 - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, action_.label);
}

// ---- Failed send ----

QString failedSendText() { return chatLanguageText(u"Не отправлено · Повторить", u"Yuborilmadi · Qayta urinish"); }

namespace {

// Measures and draws text() and keeps no copy of it, so the row can change the label with setText
// alone.
class FailedSendButton : public QAbstractButton {
public:
    explicit FailedSendButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"failedSendButton"_s);
        setCursor(Qt::PointingHandCursor);
        setText(failedSendText());
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(theme::uiFont(12, QFont::Medium));
        return {8 + 16 + 4 + fm.horizontalAdvance(text()) + 8, std::max(32, fm.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(AppColors::errorColor());
        p.setFont(theme::iconFont(16));
        p.drawText(QRect(8, 0, 16, height()), Qt::AlignCenter, QString(QChar(icons::refresh)));
        p.setFont(theme::uiFont(12, QFont::Medium));
        // 36 is the room not left to the label: 8 + 16 + 4 before it and 8 after.
        p.drawText(QRect(8 + 16 + 4, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

FailedSendRow::FailedSendRow(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    setObjectName(u"failedSendRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and pushes the button to the trailing edge.
    row->addStretch(1);
    button_ = new FailedSendButton(this);
    row->addWidget(button_);
    if (onRetry) connect(button_, &QAbstractButton::clicked, this, [retry = std::move(onRetry)] { retry(); });
}

void FailedSendRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The button took its label when it was built, so it is set again here; the two languages
        // differ in width, hence the new geometry.
        button_->setText(failedSendText());
        button_->updateGeometry();
    }
}
