#include "features/shop_chat/presentation/widgets/bubble_extras.h"

#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

bool chatDarkTheme() { return AppColors::brightness() == Brightness::Dark; }
QColor chatAccent(bool dark) { return dark ? QColor(0xFF9747FF) : AppColors::primaryColor(); }
QColor chatAccentText(bool dark) { return dark ? QColor(0xFFB692F6) : AppColors::primaryColor(); }
QColor chatMainText(bool dark) { return dark ? QColor(0xFFECF1F6) : QColor(0xFF101828); }
QColor chatMutedText(bool dark) { return dark ? QColor(0xFF98A2B3) : QColor(0xFF667085); }
QColor chatSecondaryText(bool dark) { return dark ? QColor(0xFF98A2B3) : QColor(0xFF475467); }
QColor chatAmberFill(bool dark) { return dark ? QColor::fromRgba(0x33EF9F27) : QColor(0xFFFEF0C7); }
QColor chatAmberText(bool dark) { return dark ? QColor(0xFFFAC775) : QColor(0xFF854F0B); }
QColor chatQuoteFill(bool dark) {
    return dark ? withAlpha(QColor(0xFF9747FF), 0.14) : withAlpha(AppColors::primaryColor(), 0.08);
}
QColor chatInlineButtonFill(bool dark) {
    return dark ? withAlpha(QColor(0xFF1F2C38), 0.92) : withAlpha(QColor(Qt::white), 0.9);
}
QString chatLanguageText(QStringView ru, QStringView uz) {
    return ShopChatStrings::isRussian() ? ru.toString() : uz.toString();
}

QString chatKitTime(const QDateTime& at) { return at.toString(u"HH:mm"_s); }
QString chatKitMoney(std::optional<double> value, bool signedValue) {
    if (!value) return {};
    const QString magnitude = format::formatMoney(std::abs(*value));
    if (!signedValue || std::abs(*value) < 0.005) return magnitude;
    return (*value > 0 ? u"+"_s : QString(QChar(0x2212))) + magnitude;
}
QString chatKitKindLabel(const QString& kind) { return shop_chat_page_texts::kindLabel(kind); }
QString chatKitViewerKind(const QString& kind, bool mine, const Json*) {
    if (mine) return kind;
    if (kind == u"sale" || kind == u"debt") return u"supplier_income"_s;
    if (kind == u"repayment") return u"supplier_expense"_s;
    if (kind == u"supplier_expense") return u"repayment"_s;
    return kind;
}
QString chatKitReplyName(const QWidget*, const ChatReplyRef& ref) {
    if (ref.authorShopName && !ref.authorShopName->trimmed().isEmpty()) return *ref.authorShopName;
    return ref.authorName;
}

// ---- Footer ----

ChatTick chatTickOf(const ChatMessage& message) {
    if (!message.mine) return ChatTick::none;
    switch (message.sendState) {
    case ChatSendState::sending: return ChatTick::sending;
    case ChatSendState::failed: return ChatTick::failed;
    case ChatSendState::sent: break;
    }
    if (message.readAt) return ChatTick::read;
    return message.deliveredAt ? ChatTick::delivered : ChatTick::sent;
}

QString chatEditedMark(const ChatMessage& message) {
    if (!message.editedAt && message.revisionCount <= 0) return {};
    return chatLanguageText(u"изменено", u"tahrirlandi") + u' ';
}

namespace {

char16_t footerGlyph(ChatTick tick) {
    switch (tick) {
    case ChatTick::sending: return icons::schedule;
    case ChatTick::failed: return icons::error;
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

ChatBubbleFooter::ChatBubbleFooter(const ChatMessage& message, bool onImage, QWidget* parent)
    : QWidget(parent),
      edited_(chatEditedMark(message)),
      time_(chatKitTime(message.createdAt)),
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
    if (tick_ != ChatTick::none) {
        w += 3 + footerGlyphSize(tick_);
        h = std::max(h, footerGlyphSize(tick_));
    }
    if (onImage_) return {w + 12, h + 2};
    return {w, h};
}

void ChatBubbleFooter::paintEvent(QPaintEvent*) {
    const bool dark = chatDarkTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF area(rect());
    if (onImage_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x8C15202B));
        p.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        area.adjust(6, 1, -6, -1);
    }
    const QColor textColour = onImage_ ? QColor(Qt::white) : chatMutedText(dark);
    const QColor tickColour = onImage_ ? QColor(Qt::white) : chatAccentText(dark);
    const QFont font = theme::uiFont(11);
    p.setFont(font);
    p.setPen(textColour);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    p.drawText(QRectF(area.left(), area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (tick_ == ChatTick::none) return;
    const int size = footerGlyphSize(tick_);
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
    QStringList parts;
    if (ref.kind != u"text") {
        const Json* preview = ref.preview.get();
        parts << chatKitKindLabel(chatKitViewerKind(ref.kind, ref.mine, preview));
    }
    if (ref.amount) {
        bool ok = false;
        const double value = ref.amount->toDouble(&ok);
        const QString amount = (chatKitMoney(ok ? std::optional<double>(value) : std::nullopt, false) + u' ' +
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
    if (onTap) connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
}

QString ReplyQuote::title() const { return chatKitReplyName(this, ref_); }

QSize ReplyQuote::sizeHint() const {
    const QFontMetrics title(theme::uiFont(12, QFont::DemiBold));
    const QFontMetrics detail(theme::uiFont(12));
    const int w = std::max(title.horizontalAdvance(this->title()), detail.horizontalAdvance(this->detail()));
    return {quoteBar + 2 * quotePadX + w + 1, 2 * quotePadY + title.height() + detail.height()};
}

QSize ReplyQuote::minimumSizeHint() const { return {quoteBar + 2 * quotePadX + 40, sizeHint().height()}; }

void ReplyQuote::paintEvent(QPaintEvent*) {
    const bool dark = chatDarkTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    p.setClipPath(box);
    p.fillRect(rect(), chatQuoteFill(dark));
    p.fillRect(QRect(0, 0, quoteBar, height()), chatAccentText(dark));
    const QFont titleFont = theme::uiFont(12, QFont::DemiBold);
    const QFont detailFont = theme::uiFont(12);
    const int textLeft = quoteBar + quotePadX;
    const int textWidth = std::max(0, width() - textLeft - quotePadX);
    const int titleHeight = QFontMetrics(titleFont).height();
    p.setFont(titleFont);
    p.setPen(chatAccentText(dark));
    p.drawText(QRect(textLeft, quotePadY, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title(), Qt::ElideRight, textWidth));
    p.setFont(detailFont);
    p.setPen(chatSecondaryText(dark));
    p.drawText(QRect(textLeft, quotePadY + titleHeight, textWidth, QFontMetrics(detailFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(detailFont).elidedText(detail(), Qt::ElideRight, textWidth));
}

// ---- Receipt link ----

ReceiptLink::ReceiptLink(ChatAction action, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setObjectName(u"receiptLink"_s);
    setCursor(Qt::PointingHandCursor);
    setText(action_.label);
    setAccessibleName(action_.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
}

QSize ReceiptLink::sizeHint() const {
    const QFontMetrics fm(theme::uiFont(12, QFont::DemiBold));
    return {10 + 13 + 4 + fm.horizontalAdvance(action_.label) + 10, std::max(28, 4 + fm.height() + 4)};
}

void ReceiptLink::paintEvent(QPaintEvent*) {
    const bool dark = chatDarkTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chatInlineButtonFill(dark));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(chatAccentText(dark));
    p.setFont(theme::iconFont(13));
    p.drawText(QRect(10, 0, 13, height()), Qt::AlignCenter, QString(QChar(icons::receipt)));
    p.setFont(theme::uiFont(12, QFont::DemiBold));
    p.drawText(QRect(10 + 13 + 4, 0, width() - 27 - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, action_.label);
}

// ---- Failed send ----

QString failedSendText() { return chatLanguageText(u"Не отправлено · Повторить", u"Yuborilmadi · Qayta urinish"); }

namespace {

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
        p.drawText(QRect(8 + 16 + 4, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

FailedSendRow::FailedSendRow(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    setObjectName(u"failedSendRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    button_ = new FailedSendButton(this);
    row->addWidget(button_);
    if (onRetry) connect(button_, &QAbstractButton::clicked, this, [retry = std::move(onRetry)] { retry(); });
}

void FailedSendRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        button_->setText(failedSendText());
        button_->updateGeometry();
    }
}
