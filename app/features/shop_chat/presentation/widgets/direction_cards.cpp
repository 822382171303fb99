/*
 * Shows a proposal to link two shops as a chat card with its state and, for those entitled,
 * buttons to answer it; a declined proposal is drawn as a small pill instead. The card's look is a
 * function of the message, the viewer's capabilities, the partner's name, the language and the
 * theme. A change in the inputs it watches leads to refresh, and a theme change goes through
 * restyle, which ends in refresh. Answers run as coroutines that hold the card by QPointer, since
 * it can be destroyed while they wait, and after success they call onChanged_ to reload the
 * conversation.
 */
#include "features/shop_chat/presentation/widgets/direction_cards.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

// A message without a direction is treated like a client one. The word is translated at the time
// of the call, so callers ask again after a language change and do not keep the result.
DirectionRole directionRoleOf(const ChatMessage& message) {
    if (!message.direction || message.direction->isClient()) return {l10n::tr(u"Клиент", u"Mijoz"), chaticons::person};
    return {l10n::tr(u"Поставщик", u"Ta'minotchi"), chaticons::lorry};
}

// Empty when the preview has no usable link_id; both answer coroutines then stop before doing
// anything.
std::optional<qint64> directionLinkIdOf(const ChatMessage& message) { return message.previewInt("link_id"); }

namespace {
constexpr int directionPillPadX = 12;
constexpr int directionPillPadY = 4;
constexpr int directionPillMargin = 6;
constexpr int directionPillIcon = 13;
constexpr int directionPillGap = 5;
// Slack so that rounding of the text's advance never elides a line that fits.
constexpr int directionPillSlack = 2;
constexpr int directionCardMaxWidth = 320;

// Only the font is taken from the chat style; the white passed here has no effect on measuring or
// painting.
QFont directionPillFont() { return chatText(Qt::white, 11).font; }

// Writes a colour the way Qt style sheets accept it, with alpha on the 0 to 255 scale: 0x33ECF1F6
// becomes "rgba(236, 241, 246, 51)".
QString directionRgba(const QColor& c) {
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}  // namespace

DirectionDeclinedPill::DirectionDeclinedPill(const ChatMessage& message, QWidget* parent)
    : QWidget(parent), message_(message) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text());
}

QString DirectionDeclinedPill::text() const {
    return ShopChatStrings::shop_chat_direction_declined(directionRoleOf(message_).word);
}

// Adds up the same parts that paintEvent lays out, so the two sums must change together. A text
// 100 wide asks for 100 + 13 + 5 + 24 + 2 = 144, and a font 14 high asks for 14 + 8 + 12 = 34.
QSize DirectionDeclinedPill::sizeHint() const {
    const QFontMetrics fm(directionPillFont());
    return {fm.horizontalAdvance(text()) + directionPillIcon + directionPillGap + 2 * directionPillPadX +
                directionPillSlack,
            qMax(fm.height(), directionPillIcon) + 2 * directionPillPadY + 2 * directionPillMargin};
}

// The width covers just the padding and the icon, 24 + 13 = 37, so a narrow layout may squeeze the
// text, which paintEvent elides. The height is the same as in sizeHint because the pill never
// wraps.
QSize DirectionDeclinedPill::minimumSizeHint() const {
    const QFontMetrics fm(directionPillFont());
    return {2 * directionPillPadX + directionPillIcon,
            qMax(fm.height(), directionPillIcon) + 2 * directionPillPadY + 2 * directionPillMargin};
}

void DirectionDeclinedPill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The text is built on demand from the current language, so the accessible name, the measured
    // width and the picture all go stale together.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        setAccessibleName(text());
        updateGeometry();
        update();
    }
}

void DirectionDeclinedPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = directionPillFont();
    const QFontMetrics fm(font);
    const QString label = text();
    // The outer margin is part of the widget's height but not of the pill, which keeps
    // neighbouring messages at a distance.
    const QRect inner = rect().adjusted(0, directionPillMargin, 0, -directionPillMargin);
    const int wanted =
        fm.horizontalAdvance(label) + directionPillIcon + directionPillGap + 2 * directionPillPadX + directionPillSlack;
    // The pill is centred at its wanted width and shrinks only when the widget is narrower. In a
    // widget 200 wide with 144 wanted it starts at x = 28; in one 120 wide it fills the row.
    const int width = qMin(inner.width(), wanted);
    const QRect pill(inner.x() + (inner.width() - width) / 2, inner.y(), width, inner.height());
    p.setPen(Qt::NoPen);
    p.setBrush(ChatPalette::current().servicePillFill());
    p.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);

    const QRect content = pill.adjusted(directionPillPadX, 0, -directionPillPadX, 0);
    p.setFont(theme::iconFont(directionPillIcon));
    p.setPen(Qt::white);
    const QRect iconRect(content.x(), content.y(), directionPillIcon, content.height());
    p.drawText(iconRect, Qt::AlignCenter, QString(QChar(directionRoleOf(message_).icon)));
    p.setFont(font);
    // The text gets what the icon and gap leave: 144 - 24 - 18 = 102 for a text of 100, the two
    // spare pixels being the slack.
    const QRect textRect = content.adjusted(directionPillIcon + directionPillGap, 0, 0, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(label, Qt::ElideRight, textRect.width()));
}

// Builds one of two shapes, fixed by the message's kind. The container is kept by reference and
// must outlive the card.
DirectionCard::DirectionCard(ProviderContainer& container, ChatMessage message, LinkChatKey chatKey,
                             OnChanged onChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      message_(std::move(message)),
      chatKey_(chatKey),
      onChanged_(std::move(onChanged)) {
    // The default way to review opens the accept sheet; setReviewOpener can replace it, and
    // runReview calls whichever is set.
    opener_ = [this](QWidget* context, LinkChatKey key, qint64 linkId, std::optional<ChatMessageDirection> direction) {
        return showLinkAcceptSheet(context, container_, key, linkId, std::move(direction));
    };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    // A declined proposal needs no answer, so this branch returns before the box is built or
    // capabilities are watched. Methods that touch the box or its buttons therefore check for them
    // first.
    if (message_.kind == u"direction_declined") {
        pill_ = new DirectionDeclinedPill(message_, this);
        row->addWidget(pill_);
        return;
    }
    // The box takes the room up to its maximum; what is left goes to both sides alike.
    row->addStretch(1);
    buildProposal();
    // The large factor against 1 on each side lets the box grow first. In a row 500 wide it stops
    // at 320 and each side gets 90.
    row->addWidget(box_, 1000);
    row->addStretch(1);
    // Rights can change while the chat is open, and this swaps the buttons and the note without a
    // new message.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { refresh(); });
    refresh();
}

DirectionCard::~DirectionCard() = default;

void DirectionCard::setReviewOpener(ReviewOpener opener) { opener_ = std::move(opener); }

// Creates the widgets without their texts and colours; the closing restyle call supplies both, so
// it has to come after the last widget is made.
void DirectionCard::buildProposal() {
    box_ = new QFrame(this);
    box_->setObjectName(u"directionCardBox"_s);
    box_->setMaximumWidth(directionCardMaxWidth);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    icon_ = new IconWidget(
        directionRoleOf(message_).icon, 22, [] { return ChatPalette::current().accentText(); }, box_);
    column->addWidget(icon_, 0, Qt::AlignHCenter);

    headline_ = wrappedTextLabel(u"directionHeadline"_s, box_);
    headline_->setAlignment(Qt::AlignHCenter);
    column->addWidget(headline_);

    state_ = plainLabel(u"directionState"_s, box_);
    state_->setAlignment(Qt::AlignHCenter);
    column->addWidget(state_);

    note_ = wrappedTextLabel(u"directionNote"_s, box_);
    note_->setAlignment(Qt::AlignHCenter);
    column->addWidget(note_);

    buttons_ = new QWidget(box_);
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 4, 0, 0);
    buttonRow->setSpacing(8);
    decline_ = new AppButton(AppButton::Variant::Outlined, buttons_);
    decline_->setObjectName(u"directionDecline"_s);
    review_ = new AppButton(AppButton::Variant::Filled, buttons_);
    review_->setObjectName(u"directionReview"_s);
    buttonRow->addWidget(decline_, 1);
    buttonRow->addWidget(review_, 1);
    column->addWidget(buttons_);
    connect(decline_, &QAbstractButton::clicked, this, [this] { decline(); });
    connect(review_, &QAbstractButton::clicked, this, [this] { review(); });
    restyle();
}

// Only the receiving side of a proposal still waiting for an answer may act, and only as owner or
// with manageChats. Capabilities are read afresh on each call, so the result should not be cached.
bool DirectionCard::mayAnswer() const {
    if (message_.mine || message_.agreement != u"one_sided") return false;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    return caps.isOwner || caps.permissions.manageChats;
}

// Recomputes what the card says and which rows are visible from current inputs. It is cheap to
// repeat and safe to call before a names holder is known.
void DirectionCard::refresh() {
    if (!box_) {
        if (pill_) pill_->update();
        return;
    }
    const DirectionRole role = directionRoleOf(message_);
    icon_->setGlyph(role.icon);
    // The holder is looked up in showEvent, so until then a proposal from the other side is worded
    // with an empty partner name.
    const QString partner = names_ ? names_->partnerShopName() : QString();
    headline_->setText(message_.mine ? ShopChatStrings::shop_chat_direction_you_proposed(role.word)
                                     : ShopChatStrings::shop_chat_direction_they_proposed(partner, role.word));

    // The agreement is tested before the side, so a settled proposal reads the same for both
    // shops. A waiting one says so only to its sender; for the receiver the state stays empty and
    // its row is hidden, as the note or the buttons take that role.
    QString state;
    bool disputed = false;
    if (message_.agreement == u"agreed") {
        state = l10n::tr(u"Подключено", u"Ulandi");
    } else if (message_.agreement == u"disputed") {
        state = l10n::tr(u"Отклонено", u"Rad etildi");
        disputed = true;
    } else if (message_.mine) {
        state = l10n::tr(u"Ожидает", u"Kutilmoqda");
    }
    state_->setText(state);
    state_->setVisible(!state.isEmpty());
    const ChatPalette palette = ChatPalette::current();
    applyChatText(state_, chatText(disputed ? AppColors::errorColor() : palette.mutedText(), 11, QFont::Medium));

    // At most one of the two rows shows. For a received one_sided proposal, a viewer with the
    // right gets the buttons and one without it gets the note; for our own or a settled proposal
    // both are hidden.
    const bool waiting = !message_.mine && message_.agreement == u"one_sided";
    const bool answer = mayAnswer();
    note_->setText(l10n::tr(u"Принять может владелец магазина или продавец с разрешением",
                            u"Do'kon egasi yoki ruxsati bor sotuvchi qabul qila oladi"));
    note_->setVisible(waiting && !answer);
    buttons_->setVisible(waiting && answer);
    decline_->setText(l10n::tr(u"Отклонить", u"Rad etish"));
    review_->setText(l10n::tr(u"Посмотреть", u"Ko'rib chiqish"));
    setAccessibleName(headline_->text());
    // Hidden rows change the height, and with a fixed vertical policy the layout has to be told to
    // ask for it again.
    updateGeometry();
}

// Applies the colours that depend on the theme alone. The state label's colour also depends on the
// agreement, so that one is left to the refresh call at the end.
void DirectionCard::restyle() {
    if (!box_) return;
    const ChatPalette palette = ChatPalette::current();
    const QColor fill = palette.dark() ? QColor::fromRgba(0xFF1F2C38u) : QColor(Qt::white);
    const QColor border = palette.dark() ? QColor::fromRgba(0x33ECF1F6u) : QColor::fromRgba(0xFFE4E7ECu);
    // The style is tied to the object name, so the frame's border does not spread to the labels
    // and buttons inside.
    box_->setStyleSheet(u"QFrame#directionCardBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        directionRgba(fill), directionRgba(border)));
    applyChatText(headline_, chatText(palette.mainText(), 13, QFont::Bold));
    applyChatText(note_, chatText(palette.mutedText(), 11));
    const QColor red = AppColors::errorColor();
    const QColor accent = palette.accent();
    decline_->setStyleSheet(
        u"QPushButton { background: transparent; color: %1; font-size: 13px; font-weight: 600; border: 1px solid %1;"
        " border-radius: 8px; min-height: 34px; padding: 0 8px; }"
        " QPushButton:disabled { color: %2; border-color: %2; }"_s.arg(directionRgba(red),
                                                                       directionRgba(withAlpha(red, 0.45))));
    // Hover divides the accent's brightness by 1.1, so a value of 220 becomes 200. The disabled
    // look is the same accent at 45 percent opacity, as on the decline button.
    review_->setStyleSheet(
        u"QPushButton { background: %1; color: white; font-size: 13px; font-weight: 600; border: none;"
        " border-radius: 8px; min-height: 34px; padding: 0 8px; }"
        " QPushButton:hover { background: %2; } QPushButton:disabled { background: %3; }"_s.arg(
            directionRgba(accent), directionRgba(accent.darker(110)), directionRgba(withAlpha(accent, 0.45))));
    refresh();
}

void DirectionCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
    // restyle already ends in refresh, so a theme change needs no second call.
    if (isThemeChange(event)) restyle();
}

void DirectionCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The partner's name comes from the conversation we sit in; follow it once we know it.
    ChatShopNames* names = ChatShopNames::maybeOf(this);
    // Repeated shows under the same holder stop here and do not stack up connections.
    if (names == names_) return;
    // The old connection goes first; otherwise a card moved to another conversation would still
    // refresh on the former one's changes.
    disconnect(namesWatch_);
    names_ = names;
    if (names) namesWatch_ = connect(names, &ChatShopNames::changed, this, [this] { refresh(); });
    refresh();
}

// Locks both answers while a decline is being sent: the decline button shows the progress and
// review is disabled. busy_ is stored even without buttons, since the coroutines test it as well.
void DirectionCard::setBusy(bool busy) {
    busy_ = busy;
    if (!decline_) return;
    decline_->setBusy(busy);
    review_->setEnabled(!busy);
}

void DirectionCard::review() { spawn(runReview(this), this); }

void DirectionCard::decline() { spawn(runDecline(this), this); }

// Opens the review and reloads the conversation only if the proposal was accepted. The card is
// reached through self, which is tested again after the wait because it may be destroyed
// meanwhile.
QCoro::Task<void> DirectionCard::runReview(QPointer<DirectionCard> self) {
    if (!self || self->busy_) co_return;
    const std::optional<qint64> linkId = directionLinkIdOf(self->message_);
    if (!linkId || !self->opener_) co_return;
    // The copy lives in the coroutine's frame, so the callable stays alive for the whole wait even
    // if the card goes or its opener is replaced.
    const ReviewOpener opener = self->opener_;
    QCoro::Task<bool> showing = opener(self.data(), self->chatKey_, *linkId, self->message_.direction);
    const bool accepted = co_await std::move(showing);
    if (!self || !accepted || !self->onChanged_) co_return;
    // The reload may rebuild the conversation and this card with it: nothing of it is read after.
    const OnChanged changed = self->onChanged_;
    QCoro::Task<void> reloading = changed();
    co_await std::move(reloading);
}

// Sends the refusal straight away, with no sheet in between. On success the card does not alter
// its own message: the new state is expected from the reload that onChanged_ starts.
QCoro::Task<void> DirectionCard::runDecline(QPointer<DirectionCard> self) {
    if (!self || self->busy_) co_return;
    const std::optional<qint64> linkId = directionLinkIdOf(self->message_);
    if (!linkId) co_return;
    // Set before the request starts, so a second click during the wait ends at the busy_ check
    // above.
    self->setBusy(true);
    const LinkChatKey key = self->chatKey_;
    QCoro::Task<ShopChatResult<bool>> sending = declineShopChatLink(self->container_, key.chatId, *linkId, key.shopId);
    const ShopChatResult<bool> result = co_await std::move(sending);
    // The reply may arrive after the card is gone; there is then no button to release and no place
    // to show an error.
    if (!self) co_return;
    // Released on success and failure alike, so after an error the user can try again.
    self->setBusy(false);
    if (!result.isSuccess()) {
        // A missing or blank message from the result is replaced by a general text, so the error
        // is never shown empty.
        const QString text = result.message && !result.message->trimmed().isEmpty()
                                 ? *result.message
                                 : l10n::tr(u"Не удалось загрузить.", u"Yuklab bo'lmadi.");
        showError(self.data(), text);
        co_return;
    }
    if (!self->onChanged_) co_return;
    // Copied for the same reason as in runReview: the reload can destroy the card, and the
    // callable with it, while still running.
    const OnChanged changed = self->onChanged_;
    QCoro::Task<void> reloading = changed();
    co_await std::move(reloading);
}
