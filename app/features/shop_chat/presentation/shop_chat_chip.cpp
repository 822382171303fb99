/*
 * Turns the chat state of one client or supplier record into a small button and carries out what a
 * tap on it means. The state comes from shopChatEntryProvider under the record's kind and id;
 * render() reads it afresh on each change and tap() reads it again when pressed, so no copy is
 * kept that could go stale. An invitation runs as a coroutine that holds the chip weakly and marks
 * it busy through inviting_ while the request is out.
 */
#include "features/shop_chat/presentation/shop_chat_chip.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_feature.h"
#include "features/shop_chat/shop_chat_routes.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The icon font's "chat" glyph.
constexpr char16_t chipChatGlyph = 0xe0b7;

}  // namespace

ShopChatChip::ShopChatChip(ProviderContainer& container, QString kind, qint64 id, QString name, QString phone,
                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      kind_(std::move(kind)),
      id_(id),
      name_(std::move(name)),
      phone_(std::move(phone)) {
    setObjectName(u"shopChatChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new AppButton(AppButton::Variant::Chip, this);
    button_->setObjectName(u"shopChatChipButton"_s);
    button_->setIcon(glyphIcon(chipChatGlyph, AppColors::primaryColor(), 16));
    connect(button_, &QPushButton::clicked, this, [this] { tap(); });
    row->addWidget(button_);
    // The provider's changes redraw the chip. The direct render() after it is needed too, so that
    // the chip starts hidden instead of showing an empty button while the state loads.
    subscriptions_ += container_.listen(shopChatEntryProvider(ShopChatEntryKey{kind_, id_}), [this] { render(); });
    render();
}

ShopChatChip::~ShopChatChip() = default;

// Needs no render(): neither value is part of the label. The name is read when the invitation
// question is put together.
void ShopChatChip::setIdentity(QString name, QString phone) {
    name_ = std::move(name);
    phone_ = std::move(phone);
}

void ShopChatChip::setSuppressed(bool suppressed) {
    if (suppressed_ == suppressed) return;
    suppressed_ = suppressed;
    render();
}

// Asks isHidden() and not isVisible(), so the label is also right while the window around the chip
// is not shown yet.
QString ShopChatChip::label() const { return isHidden() ? QString() : button_->text(); }

void ShopChatChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void ShopChatChip::render() {
    const AsyncValue<ShopChatEntry> value = container_.read(shopChatEntryProvider(ShopChatEntryKey{kind_, id_}));
    const ShopChatEntry* entry = value.valueIf();
    // An empty text is the one sign for "show nothing": the state is loading, the chip is
    // suppressed, or the state has no label.
    const QString text = entry && !suppressed_ ? ShopChatStrings::chipLabel(entry->state) : QString();
    setVisible(!text.isEmpty());
    button_->setText(text);
    // Our invitation waits for their answer: nothing to do until then.
    button_->setEnabled(entry && entry->state != u"invited" && !inviting_);
    button_->setBusy(inviting_);
}

// Public, so it can be called without the button; it therefore repeats the checks that render()
// expresses by hiding or disabling. A state with no branch, such as "invited", or an active chat
// without a chatId does nothing.
void ShopChatChip::tap() {
    const AsyncValue<ShopChatEntry> value = container_.read(shopChatEntryProvider(ShopChatEntryKey{kind_, id_}));
    const ShopChatEntry* entry = value.valueIf();
    if (!entry || inviting_ || suppressed_ || ShopChatStrings::chipLabel(entry->state).isEmpty()) return;
    Navigator& navigator = container_.read(navigatorProvider);
    if ((entry->state == u"active" || entry->state == u"ended") && entry->chatId) {
        navigator.push(ShopChatRoutes::chat(*entry->chatId, kind_, id_));
    } else if (entry->state == u"incoming") {
        navigator.push(ShopChatRoutes::invitations.toString());
    } else if (entry->state == u"available") {
        spawn(runInvite(this), this);
    }
}

// Static with a QPointer, because the chip can be deleted during either wait; after each co_await,
// self has to be checked before it is used.
QCoro::Task<void> ShopChatChip::runInvite(QPointer<ShopChatChip> self) {
    const QString title = shop_chat_page_texts::inviteTitle();
    const QString message = shop_chat_page_texts::inviteMessage(self->name_.trimmed());
    const QString confirmLabel = shop_chat_page_texts::inviteConfirm();
    const bool sure = co_await confirm(self, title, message, confirmLabel);
    // inviting_ is still false while the question is open, so it is checked again here: a second
    // confirmed question must not send a second invitation.
    if (!self || !sure || self->inviting_) co_return;
    // Read after the answer, so the invitation goes out for the shop selected at that moment; with
    // none selected nothing is sent.
    const std::optional<UserShop> shop = self->container_.read(selectedShopProvider);
    if (!shop) co_return;
    self->inviting_ = true;
    self->render();
    auto inviting = inviteShopChatCounterparty(self->container_, shop->id, ShopChatEntryKey{self->kind_, self->id_});
    const ShopChatResult<ShopChatEntry> answer = co_await std::move(inviting);
    if (!self) co_return;
    // Cleared on success and failure alike, or the button would stay busy; the last render() then
    // shows it.
    self->inviting_ = false;
    if (answer.isSuccess()) {
        showSuccess(self, shop_chat_page_texts::inviteSent());
    } else {
        showError(self, answer.message.value_or(ApiFailure::genericMessage()));
    }
    self->render();
}

QWidget* makeShopChatChip(ProviderContainer& container, QString kind, qint64 id, QString name, QString phone,
                          QWidget* parent) {
    return new ShopChatChip(container, std::move(kind), id, std::move(name), std::move(phone), parent);
}

// The widget has to be one from makeShopChatChip(), since the cast is not checked; the same holds
// for the function below.
void setShopChatChipIdentity(QWidget* chip, QString name, QString phone) {
    static_cast<ShopChatChip*>(chip)->setIdentity(std::move(name), std::move(phone));
}

void setShopChatChipSuppressed(QWidget* chip, bool suppressed) {
    static_cast<ShopChatChip*>(chip)->setSuppressed(suppressed);
}
