/*
 * Builds the dialog in which a shop answers a chat invitation by accepting or declining it. The
 * constructor narrows the eligible shops to those the invitation allows and creates the widgets,
 * then retranslate() fills in fixed texts and hands over to render(), which derives visibility and
 * enabled state from the busy flag, the error text and the chosen shop. Both buttons start a
 * coroutine that marks the sheet busy, awaits the repository, and then either closes the dialog
 * with a qint64 or shows the error and lets the user try again.
 */
#include "features/shop_chat/presentation/shop_chat_accept_sheet.h"

#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/data/shop_chat_repository.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ShopChatAcceptSheet::ShopChatAcceptSheet(ProviderContainer& container, ShopChatInvitation invitation,
                                         QList<ShopRef> eligible, QWidget* parent)
    : DialogContent(parent), container_(container), invitation_(std::move(invitation)) {
    setObjectName(u"shopChatAcceptSheet"_s);
    // Uses the member because the invitation parameter has already been moved from. The check gets
    // the full eligible list, not the narrowed shops_ built next.
    canAccept_ = canAcceptInvitation(invitation_, eligible);
    // With eligible shops 3 and 7, an invitation fixed to shop 7 keeps only 7, while one without
    // guestShopId keeps both.
    for (const ShopRef& shop : eligible)
        if (!invitation_.guestShopId || *invitation_.guestShopId == shop.id) shops_ << shop;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    title_->setObjectName(u"acceptTitle"_s);
    column->addWidget(title_);
    by_ = wrappedTextLabel(u"secondary"_s, this);
    by_->setObjectName(u"acceptInvitedBy"_s);
    column->addWidget(by_);
    shopLabel_ = plainLabel(u"hint"_s, this);
    column->addWidget(shopLabel_);
    shopChoice_ = new QComboBox(this);
    shopChoice_->setObjectName(u"acceptShop"_s);
    // Items go in with the same order as shops_, so a combo index is also a list index;
    // chosenShop() depends on that.
    for (const ShopRef& shop : shops_) shopChoice_->addItem(shop.name, shop.id);
    // Connected after the items are added: the first addItem moves the index from -1 to 0, and
    // render() would then touch labels and buttons that don't exist yet. Later changes drop the
    // old error, which belonged to the previous choice.
    connect(shopChoice_, &QComboBox::currentIndexChanged, this, [this] {
        errorText_.reset();
        render();
    });
    column->addWidget(shopChoice_);
    hint_ = wrappedTextLabel(u"hint"_s, this);
    hint_->setObjectName(u"acceptHint"_s);
    column->addWidget(hint_);
    error_ = wrappedTextLabel(u"error"_s, this);
    error_->setObjectName(u"acceptError"_s);
    setTone(error_, u"danger"_s);
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    decline_ = new AppButton(AppButton::Variant::Outlined, this);
    decline_->setObjectName(u"acceptDecline"_s);
    connect(decline_, &QPushButton::clicked, this, [this] { declineInvitation(); });
    buttons->addWidget(decline_);
    accept_ = new AppButton(AppButton::Variant::Filled, this);
    accept_->setObjectName(u"acceptAccept"_s);
    connect(accept_, &QPushButton::clicked, this, [this] { acceptInvitation(); });
    buttons->addWidget(accept_);
    column->addLayout(buttons);
    // Has to come last, since it ends in render(), which uses every widget created above.
    retranslate();
}

std::optional<qint64> ShopChatAcceptSheet::chosenShop() const {
    if (shops_.isEmpty()) return std::nullopt;
    // A combo box without a selection reports -1, which is treated as the first shop.
    const int index = std::max(0, shopChoice_->currentIndex());
    return shops_.value(index).id;
}

void ShopChatAcceptSheet::retranslate() {
    title_->setText(ShopChatStrings::shop_chat_invitation_from(invitation_.hostShopName));
    by_->setText(invitation_.invitedByName);
    shopLabel_->setText(shop_chat_page_texts::acceptShop());
    accept_->setText(shop_chat_page_texts::accept());
    decline_->setText(shop_chat_page_texts::decline());
    render();
}

// Safe to repeat at any time, as it only reads state; code that changes busy_ or errorText_ must
// call it for the change to show.
void ShopChatAcceptSheet::render() {
    by_->setVisible(!invitation_.invitedByName.isEmpty());
    // A choice only when the invitation leaves it to us and there is one to make.
    const bool choose = !invitation_.guestShopId && shops_.size() > 1;
    shopLabel_->setVisible(choose);
    shopChoice_->setVisible(choose);
    shopChoice_->setEnabled(!busy_);
    const std::optional<qint64> shop = chosenShop();
    QString hint;
    // Having no eligible shop outranks the hint about a blocked one, so at most one hint appears.
    if (!canAccept_)
        hint = shop_chat_page_texts::noEligibleShop();
    else if (shop && invitation_.blockedShops.contains(*shop))
        hint = ShopChatStrings::shop_chat_accept_shop_chat_open_hint(invitation_.hostShopName);
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
    // If shops 3 and 7 are offered and blockedShops holds 7, picking 7 disables accept and picking
    // 3 enables it again. Declining stays possible in both cases.
    const bool blocked = shop && invitation_.blockedShops.contains(*shop);
    accept_->setEnabled(canAccept_ && !blocked && !busy_);
    decline_->setEnabled(!busy_);
}

void ShopChatAcceptSheet::acceptInvitation() {
    if (busy_ || !accept_->isEnabled()) return;
    spawn(runAccept(this), this);
}

void ShopChatAcceptSheet::declineInvitation() {
    if (busy_) return;
    spawn(runDecline(this), this);
}

QCoro::Task<void> ShopChatAcceptSheet::runAccept(QPointer<ShopChatAcceptSheet> self) {
    // A QCoro task runs at once up to its first suspension, so busy_ is set before the click
    // handler returns and a second click is ignored.
    self->busy_ = true;
    self->errorText_.reset();
    self->accept_->setBusy(true);
    self->render();
    // The shop goes along only when the invitation leaves the choice to us.
    const std::optional<qint64> shop = self->invitation_.guestShopId ? std::nullopt : self->chosenShop();
    ShopChatRepository& repository = self->container_.read(shopChatRepositoryProvider);
    auto accepting = repository.accept(self->invitation_.id, std::nullopt, std::nullopt, shop, u"v1"_s);
    const ShopChatResult<qint64> answer = co_await std::move(accepting);
    // The sheet may be destroyed or closed during the wait, so this test must precede every
    // further use of self.
    if (!self || self->hasClosed()) co_return;
    self->busy_ = false;
    self->accept_->setBusy(false);
    if (answer.isSuccess()) {
        // The sheet closes with the id from the answer, or 0 if a successful answer carries none.
        self->closeDialog(QVariant::fromValue(answer.data.value_or(0)));
        co_return;
    }
    self->errorText_ = answer.message.value_or(ApiFailure::genericMessage());
    self->render();
}

QCoro::Task<void> ShopChatAcceptSheet::runDecline(QPointer<ShopChatAcceptSheet> self) {
    self->busy_ = true;
    self->errorText_.reset();
    self->decline_->setBusy(true);
    self->render();
    ShopChatRepository& repository = self->container_.read(shopChatRepositoryProvider);
    auto declining = repository.decline(self->invitation_.id, std::nullopt);
    const ShopChatResult<bool> answer = co_await std::move(declining);
    if (!self || self->hasClosed()) co_return;
    self->busy_ = false;
    self->decline_->setBusy(false);
    if (answer.isSuccess()) {
        // Declining closes with 0 as a qint64, the same type accepting uses, so the dialog result
        // can be read one way.
        self->closeDialog(QVariant::fromValue(qint64(0)));
        co_return;
    }
    self->errorText_ = answer.message.value_or(ApiFailure::genericMessage());
    self->render();
}

// Returns null when the context has no overlay host; the sheet isn't created in that case.
OverlayDialog* openShopChatAcceptSheet(QWidget* context, ProviderContainer& container, ShopChatInvitation invitation,
                                       QList<ShopRef> eligible) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    return host->open(new ShopChatAcceptSheet(container, std::move(invitation), std::move(eligible)),
                      {.width = 540, .maxWidth = 540});
}
