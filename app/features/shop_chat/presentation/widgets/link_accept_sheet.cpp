/*
 * Loads the comparison for one proposed link, lets the user choose whose figures count, and sends
 * the acceptance. The loading, accepting, preview and error fields hold the state; the coroutines
 * change them and then call render(), which carries them into the widgets. Both coroutines hold
 * the sheet through a QPointer and check it after an await, since it may be closed or destroyed
 * meanwhile. An accept ends by closing the sheet with true, reloading the preview, or showing an
 * error.
 */
#include "features/shop_chat/presentation/widgets/link_accept_sheet.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The order matters: retranslate() writes to the labels and the button and ends in render(), which
// touches the spinner, the error and the block, so all of them must exist by then. The load starts
// last.
LinkAcceptSheet::LinkAcceptSheet(ProviderContainer& container, LinkChatKey chatKey, qint64 linkId,
                                 std::optional<ChatMessageDirection> direction, QWidget* parent)
    : DialogContent(parent), container_(container), key_(chatKey), linkId_(linkId), direction_(std::move(direction)) {
    setObjectName(u"linkAcceptSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Without a direction the partner is taken to be the client; retranslate() applies the same
    // rule, so icon and sentence agree.
    const bool client = !direction_ || direction_->isClient();
    auto* roleRow = new QHBoxLayout;
    roleRow->setSpacing(10);
    roleRow->addWidget(
        new IconWidget(
            client ? chaticons::person : chaticons::lorry, 20, [] { return chatsheet::accentTextColor(); }, this),
        0, Qt::AlignTop);
    role_ = chatsheet::label(QString(), chatsheet::titleColor(), 14, 600, this);
    role_->setObjectName(u"linkRole"_s);
    role_->setWordWrap(true);
    roleRow->addWidget(role_, 1);
    column->addLayout(roleRow);

    spinner_ = new Spinner(
        28, 3, [] { return chatsheet::accentTextColor(); }, this);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    error_ = chatsheet::label(QString(), chatsheet::errorColor(), 12, 400, this);
    error_->setObjectName(u"linkError"_s);
    error_->setWordWrap(true);
    column->addWidget(error_);
    block_ = new AcceptPreviewBlock({.mineNoteAlways = true, .equalisingNote = false}, this);
    // A choice can be what enables the accept button, so it has to trigger a render.
    connect(block_, &AcceptPreviewBlock::basisChosen, this, [this] { render(); });
    column->addWidget(block_);

    accept_ = new AppButton(AppButton::Variant::Filled, this);
    accept_->setObjectName(u"link-accept"_s);
    chatsheet::styleFilledButton(accept_, chatsheet::accentColor());
    QColor faded = chatsheet::accentColor();
    faded.setAlpha(110);
    // Appended after styleFilledButton(), whose sheet it extends. HexArgb keeps the alpha of 110
    // out of 255 in the colour text.
    accept_->setStyleSheet(accept_->styleSheet() +
                           u"QPushButton:disabled { background: %1; }"_s.arg(faded.name(QColor::HexArgb)));
    connect(accept_, &QPushButton::clicked, this, &LinkAcceptSheet::acceptLink);
    column->addWidget(accept_);

    retranslate();
    reload();
}

std::optional<QString> LinkAcceptSheet::chosenBasis() const { return block_->chosenBasis(); }

void LinkAcceptSheet::retranslate() {
    const bool client = !direction_ || direction_->isClient();
    role_->setText(
        client ? l10n::tr(u"Вы продаёте ему: он будет вашим клиентом", u"Siz unga sotasiz: u sizda mijoz bo'ladi")
               : l10n::tr(u"Вы покупаете у него: он будет вашим поставщиком",
                          u"Siz undan olasiz: u sizda ta'minotchi bo'ladi"));
    accept_->setText(l10n::tr(u"Принять", u"Qabul qilish"));
    render();
}

// Safe to repeat, as it only reads state. Accept needs a preview, no accept in flight, and either
// agreeing books or a chosen basis. An error that is set but empty stays hidden.
void LinkAcceptSheet::render() {
    spinner_->setVisible(loading_);
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_ && !errorText_->isEmpty());
    block_->setVisible(preview_.has_value());
    block_->setLocked(accepting_);
    accept_->setBusy(accepting_);
    // A reload does not hold the button back.
    accept_->setEnabled(preview_ && !accepting_ && (preview_->agreed || block_->chosenBasis()));
}

void LinkAcceptSheet::reload() { spawn(runLoad(this), this); }

// Starting a load keeps the old preview on screen and usable; only the answer replaces or drops
// it.
QCoro::Task<void> LinkAcceptSheet::runLoad(QPointer<LinkAcceptSheet> self) {
    self->loading_ = true;
    self->errorText_.reset();
    self->render();
    const LinkChatKey key = self->key_;
    const qint64 link = self->linkId_;
    auto loading = shopChatLinkPreview(self->container_, key.chatId, link, key.shopId);
    const ShopChatResult<AcceptPreview> answer = co_await std::move(loading);
    if (!self || self->hasClosed()) co_return;
    self->loading_ = false;
    if (answer.isSuccess() && answer.data) {
        self->preview_ = *answer.data;
        self->block_->setPreview(*answer.data);
        self->errorText_.reset();
    } else {
        // A success without data lands here too. Dropping the preview and the choice together
        // hides the block and disables accept, so nothing can be sent against a stale comparison.
        self->preview_.reset();
        self->block_->setChosenBasis(std::nullopt);
        self->errorText_ = answer.message.value_or(QString());
    }
    self->render();
}

void LinkAcceptSheet::acceptLink() {
    // The method is public, so it repeats the button's conditions and also stops a second accept
    // while one is running.
    if (accepting_ || !preview_ || !accept_->isEnabled()) return;
    spawn(runAccept(this), this);
}

QCoro::Task<void> LinkAcceptSheet::runAccept(QPointer<LinkAcceptSheet> self) {
    self->accepting_ = true;
    self->render();
    const AcceptPreview preview = *self->preview_;
    // When the books agree no basis is sent, whatever the block holds. The token comes from the
    // same preview as the choice.
    const std::optional<QString> basis = preview.agreed ? std::nullopt : self->block_->chosenBasis();
    const LinkChatKey key = self->key_;
    auto accepting =
        acceptShopChatLink(self->container_, key.chatId, self->linkId_, basis, preview.openingToken, key.shopId);
    const ShopChatResult<ShopChatSummary> answer = co_await std::move(accepting);
    if (!self || self->hasClosed()) co_return;
    self->accepting_ = false;
    self->render();
    if (answer.isSuccess()) {
        self->closeDialog(QVariant(true));
        co_return;
    }
    // Both codes mean that the comparison on screen no longer suffices, so it is fetched again
    // rather than the sheet closed.
    if (answer.error == u"opening_changed" || answer.error == u"opening_basis_required") {
        auto reloading = runLoad(self);
        co_await std::move(reloading);
        if (!self || self->hasClosed()) co_return;
        // runLoad() clears the error when it starts, so the server's reason is put back only
        // afterwards. If the reload failed with a text of its own, that text stays.
        if (!self->errorText_ || self->errorText_->isEmpty()) {
            self->errorText_ = answer.message;
            self->render();
        }
        co_return;
    }
    showError(self->anchor() ? self->anchor() : self.data(), answer.message.value_or(QString()));
}

QCoro::Task<bool> showLinkAcceptSheet(QWidget* context, ProviderContainer& container, LinkChatKey chatKey,
                                      qint64 linkId, std::optional<ChatMessageDirection> direction) {
    auto* sheet = new LinkAcceptSheet(container, chatKey, linkId, std::move(direction));
    const int width = chatSheetDefaultWidth;
    auto showing = showChatSheet(context, sheet, width);
    const QVariant value = co_await std::move(showing);
    // A dismissed sheet may give an invalid or false value; both count as not accepted.
    co_return value.isValid() && value.toBool();
}
