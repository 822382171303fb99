/*
 * Builds and drives the dialog that shows one transaction confirmation and, where the user may
 * decide it, sends the accept or the reject. The container's details provider feeds render(),
 * which rebuilds the body only when the answer differs and then refreshes the buttons; a change of
 * capabilities refreshes the buttons alone. The two flows are coroutines that first await a
 * question dialog, then the write, and after either wait check that the dialog still exists and is
 * open before touching it. accepting_ and rejecting_ lock the buttons while a write is under way.
 * The free functions at the end open the dialogs and turn their results into a bool or an optional
 * reason.
 */
#include "features/transaction_confirmation/presentation/confirmation_detail_dialog.h"

#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/suppliers/suppliers_feature.h"
#include "features/transaction_confirmation/presentation/confirmation_widgets.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The content's width. The overlay is opened 48 wider (588), and the photo is asked for 8 narrower
// (532).
constexpr int confirmationDialogWidth = 540;

// The confirmation's own client shop wins; the selected shop only stands in when there is none,
// and 0 when neither is known. So id 7 of shop 4 gives {7, 4} even while shop 3 is selected. A
// missing id becomes 0 too.
ConfirmationDetailsKey detailsKeyOf(ProviderContainer& container, const TransactionConfirmation& c) {
    qint64 shopId = 0;
    if (c.clientShopId)
        shopId = *c.clientShopId;
    else if (const std::optional<UserShop> shop = container.read(selectedShopProvider))
        shopId = shop->id;
    return {.id = c.id.value_or(0), .shopId = shopId};
}

// Absent and empty count the same, so a caller may dereference the text after a true.
bool confirmationFilled(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A status without a case here, such as "cancelled", is shown as it came instead of being hidden;
// only an absent one becomes a dash.
QString confirmationStatusText(const std::optional<QString>& status) {
    if (!status) return u"—"_s;
    if (*status == u"pending") return l10n::tr(u"Ожидает", u"Kutilmoqda");
    if (*status == u"accepted" || *status == u"auto_accepted") return l10n::tr(u"Подтверждено", u"Tasdiqlangan");
    if (*status == u"rejected") return l10n::tr(u"Отклонено", u"Rad etilgan");
    return *status;
}

QLabel* confirmationHeading(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(u"strong"_s, parent, true);
    label->setText(text);
    return label;
}

}  // namespace

// Makes the widgets without their texts, then subscribes, then lets retranslate() set the texts
// and do the first render. render() touches the spinner, the note, the body slot and all three
// buttons, so they have to exist before the listeners are added.
ConfirmationDetailDialog::ConfirmationDetailDialog(ProviderContainer& container, TransactionConfirmation confirmation,
                                                   QWidget* parent)
    : DialogContent(parent), container_(container), opened_(std::move(confirmation)) {
    setObjectName(u"confirmationDetailDialog"_s);
    const ConfirmationDetailsKey key = detailsKeyOf(container_, opened_);
    // Fixed for the dialog's life: the retry, shown(), render() and runAccept() rebuild the key
    // from it, so selecting another shop meanwhile keeps them on the provider entry that is
    // listened to below.
    detailsShopId_ = key.shopId;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = plainLabel(u"dialogTitle"_s, this);
    titleRow->addWidget(title_);
    titleSpinner_ = new Spinner(18, 2, {}, this);
    titleSpinner_->setObjectName(u"confirmationTitleSpinner"_s);
    titleRow->addWidget(titleSpinner_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    auto* errorBox = new QWidget;
    auto* errorRow = new QHBoxLayout(errorBox);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorText_ = wrappedTextLabel(u"body"_s, errorBox);
    errorRow->addWidget(errorText_, 1);
    retry_ = new AppButton(QString(), AppButton::Variant::Text, errorBox);
    retry_->setObjectName(u"confirmationRetry"_s);
    errorRow->addWidget(retry_);
    errorNote_ = new NoteBox(errorBox, AppColors::errorColor(), icons::errorOutline, this);
    errorNote_->setObjectName(u"confirmationDetailsError"_s);
    // Hidden until render() finds an error in the details.
    errorNote_->hide();
    column->addWidget(errorNote_);
    connect(retry_, &QPushButton::clicked, this, [this] {
        // Only drops the cached answer; the listener on the same key then renders whatever the new
        // request brings.
        container_.invalidate(confirmationDetailsProvider({.id = opened_.id.value_or(0), .shopId = detailsShopId_}));
    });

    auto* scroll = new QScrollArea(this);
    // The holder follows the viewport's width, and with the horizontal bar off anything wider
    // would be cut, so long texts in the body have to wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    bodySlot_ = new QVBoxLayout(holder);
    bodySlot_->setContentsMargins(0, 0, 4, 0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    close_ = new AppButton(QString(), AppButton::Variant::Text, this);
    close_->setObjectName(u"confirmationClose"_s);
    reject_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    reject_->setObjectName(u"confirmationReject"_s);
    setTone(reject_, u"dangerOutline"_s);
    reject_->setBusyMark(buttonSpinner(Spinner::ColorFn([] { return AppColors::errorColor(); })));
    accept_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    accept_->setObjectName(u"confirmationAccept"_s);
    accept_->setBusyMark(buttonSpinner(QColor(Qt::white)));
    actions->addStretch(1);
    actions->addWidget(close_);
    actions->addWidget(reject_);
    actions->addWidget(accept_);
    column->addLayout(actions);
    connect(close_, &QPushButton::clicked, this, [this] {
        // False tells the opener that nothing was decided; true comes only from decided().
        if (!isBusy()) closeDialog(false);
    });
    connect(reject_, &QPushButton::clicked, this, [this] { rejectFlow(); });
    connect(accept_, &QPushButton::clicked, this, [this] { acceptFlow(); });

    // The value handed over is ignored: render() reads the provider itself, which lets
    // retranslate() use the same path without a value at hand.
    subscriptions_ += container_.listen(confirmationDetailsProvider(key),
                                        [this](const AsyncValue<ConfirmationDetails>&) { render(); });
    // The rights decide only whether reject and accept are offered, so the body and the scroll
    // position are left alone.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { renderButtons(); });
    retranslate();
}

// The listeners capture this, so they go first, before the widgets they would render into are torn
// down.
ConfirmationDetailDialog::~ConfirmationDetailDialog() { subscriptions_.clear(); }

QSize ConfirmationDetailDialog::sizeHint() const { return {confirmationDialogWidth, 640}; }

// A finished overlay may still exist as an object for a while, so a live pointer to this dialog is
// not enough for the coroutines: they also ask here whether it has finished or closed.
bool ConfirmationDetailDialog::isOpen() const { return dialog() && !dialog()->isFinished() && !hasClosed(); }

// Read from the provider at each call, so it can be newer than the body on screen. Details that
// arrive without a confirmation in them fall back to the opened one as well.
TransactionConfirmation ConfirmationDetailDialog::shown() const {
    const AsyncValue<ConfirmationDetails> value =
        container_.read(confirmationDetailsProvider({.id = opened_.id.value_or(0), .shopId = detailsShopId_}));
    if (const ConfirmationDetails* d = value.valueIf(); d && d->transactionConfirmation)
        return *d->transactionConfirmation;
    return opened_;
}

// The accept button has no text here, since its label depends on the confirmation and is set by
// renderButtons() at the end of render().
void ConfirmationDetailDialog::retranslate() {
    title_->setText(l10n::tr(u"Подробная информация", u"Batafsil ma'lumot"));
    retry_->setText(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    reject_->setText(l10n::tr(u"Отклонить", u"Rad etish"));
    // The body holds texts already translated, so it must be built again even though the details
    // have not changed.
    rendered_ = false;
    render();
}

// Typical course: the first call finds no details and builds the body from the opened
// confirmation; the answer differs from the empty renderedDetails_ and builds it again; a reload
// with an equal answer only updates the spinner, the note and the buttons. A failed load leaves
// the last body standing under the note.
void ConfirmationDetailDialog::render() {
    const AsyncValue<ConfirmationDetails> value =
        container_.read(confirmationDetailsProvider({.id = opened_.id.value_or(0), .shopId = detailsShopId_}));
    titleSpinner_->setVisible(value.isLoading());
    errorNote_->setVisible(value.hasError());
    if (value.hasError()) errorText_->setText(value.error().message);
    const ConfirmationDetails* details = value.valueIf();
    // Never goes back to false, so a later reload or its failure does not by itself take the
    // decision buttons away.
    if (details) detailsLoaded_ = true;
    const std::optional<ConfirmationDetails> now =
        details ? std::optional<ConfirmationDetails>(*details) : std::nullopt;
    // A reload that brings the same answer keeps the body, and the reader's place in it.
    if (!rendered_ || (now && now != renderedDetails_)) {
        // Replaced only by a real answer: a language change while no details are at hand still
        // renders with the sender last received.
        if (now) renderedDetails_ = now;
        rendered_ = true;
        renderBody(shown(), renderedDetails_ ? &*renderedDetails_ : nullptr);
    }
    renderButtons();
}

// Builds the whole body anew. With null details the sender's name shows as a dash and the shop
// falls back to the confirmation's own. rows_ receives the info lines and the description; the
// sale card, the amount block and the attachments are not in it.
void ConfirmationDetailDialog::renderBody(const TransactionConfirmation& c, const ConfirmationDetails* details) {
    // The old body lives until control is back in the event loop, so a handler of one of its
    // widgets that is still running keeps a valid object. body_ is replaced right after and no
    // longer points to it.
    if (body_) body_->deleteLater();
    rows_.clear();
    body_ = new QWidget;
    body_->setObjectName(u"confirmationBody"_s);
    bodySlot_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Each line goes out twice, as a widget and as plain text for rows(): label "Имя" and value
    // "Aziz" give "Имя: Aziz".
    const auto info = [&](const QString& label, const QString& value, std::optional<QColor> color = std::nullopt) {
        column->addWidget(new InfoRow(label, value, color, body_));
        rows_ << label + u": "_s + value;
    };

    column->addWidget(confirmationHeading(l10n::tr(u"Отправитель", u"Yuboruvchi ma'lumotlari"), body_));
    const std::optional<QString> userName = details ? details->senderUserName : std::nullopt;
    info(l10n::tr(u"Имя", u"Ism"), confirmationFilled(userName) ? *userName : u"—"_s);
    info(l10n::tr(u"Телефон номер", u"Telefon"), formatClientPhone(details ? details->senderUserPhone : std::nullopt));
    // The details' sender shop comes first, then the name the confirmation itself carries, then a
    // dash. A confirmation opened with its shop name therefore shows it before the details arrive.
    QString shop = u"—"_s;
    if (details && confirmationFilled(details->senderShopName))
        shop = *details->senderShopName;
    else if (confirmationFilled(c.shopName))
        shop = *c.shopName;
    info(l10n::tr(u"Магазин", u"Do'kon"), shop);
    // Without an address the line is left out altogether, unlike the name and the shop, which keep
    // their place with a dash.
    if (details && confirmationFilled(details->senderShopAddress))
        info(l10n::tr(u"Адрес", u"Manzil"), *details->senderShopAddress);
    column->addSpacing(4);
    column->addWidget(dividerLine(body_));
    column->addSpacing(4);

    // The sale card is given the description and stands in for amount and kind, which is why the
    // separate description block further down is skipped for a sale.
    if (c.saleSummary) {
        column->addWidget(makeSupplierSaleCard(*c.saleSummary, c.description, true, body_));
    } else {
        column->addWidget(new ConfirmationAmountBlock(c, true, body_));
        info(l10n::tr(u"Тип", u"Turi"), confirmationKindLabel(c), confirmationColor(c));
    }
    info(l10n::tr(u"Статус", u"Holati"), confirmationStatusText(c.status));
    info(l10n::tr(u"Время", u"Sana"), formatDateText(c.createdAt));
    // A reason that comes with any other status is not shown.
    if (c.status == u"rejected" && confirmationFilled(c.rejectionReason))
        info(l10n::tr(u"Причина отказа", u"Rad etish sababi"), *c.rejectionReason);
    if (!c.saleSummary && confirmationFilled(c.description)) {
        column->addSpacing(6);
        column->addWidget(confirmationHeading(l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"), body_));
        QLabel* text = wrappedTextLabel(u"body"_s, body_);
        text->setObjectName(u"confirmationDescription"_s);
        text->setText(*c.description);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
        rows_ << text->text();
    }
    // Addresses another business sent: opened only as web addresses of the service.
    const auto openFile = [this](const QString& address) {
        // False means the address was not opened, and the user learns it from a toast.
        if (!openServiceFile(container_, address)) showError(this, fileOpenFailedText());
    };
    if (confirmationFilled(c.voiceUrl)) {
        auto* voice =
            new AppButton(l10n::tr(u"Голосовое сообщение", u"Ovozli xabar"), AppButton::Variant::Outlined, body_);
        voice->setObjectName(u"confirmationVoice"_s);
        voice->setIcon(glyphIcon(icons::play, AppColors::primaryColor(), 18));
        // Copied for the click handler: c is a reference to the caller's temporary and is gone
        // once render() returns.
        const QString address = *c.voiceUrl;
        connect(voice, &QPushButton::clicked, this, [openFile, address] { openFile(address); });
        column->addSpacing(6);
        column->addWidget(voice, 0, Qt::AlignLeft);
    }
    if (confirmationFilled(c.imageUrl)) {
        const QString address = *c.imageUrl;
        // A relative address is resolved against the service's base URL. One that gives no URL
        // leaves the picture with an empty address, while a click still passes the original text
        // to openFile, which decides by itself.
        const std::optional<QUrl> url = serviceFileUrl(address, container_.read(envProvider).baseUrl());
        auto* photo = new NetworkPicture(container_, url ? url->toString() : QString(),
                                         QSize(confirmationDialogWidth - 8, 220), 8, body_);
        photo->setObjectName(u"confirmationPhoto"_s);
        // As wide as the body leaves beside the scroll bar.
        photo->setMinimumWidth(0);
        // Qt reads this value as no upper limit, so together with the Expanding policy the layout
        // sets the width while the height stays fixed.
        photo->setMaximumWidth(QWIDGETSIZE_MAX);
        photo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A picture that cannot be shown shrinks to 60, so it does not hold a large empty area
        // open.
        const auto broken = [photo] {
            if (photo->hasFailed()) photo->setFixedHeight(60);
        };
        // Run once by hand, because a failure that came before the connection below would
        // otherwise go unnoticed.
        broken();
        connect(photo, &NetworkPicture::finished, photo, broken);
        connect(photo, &NetworkPicture::clicked, this, [openFile, address] { openFile(address); });
        column->addSpacing(6);
        column->addWidget(photo);
    }
    column->addStretch(1);
    // On a rebuild the holder is already on screen, and a child added to a visible parent does not
    // appear at once by itself.
    body_->show();
}

// A decision needs three things together: details that have arrived at least once, the status
// "pending" and the right to accept confirmations. Opened with ids only, the dialog therefore
// offers just the close button at first. An absent status does not count as pending.
void ConfirmationDetailDialog::renderButtons() {
    const TransactionConfirmation c = shown();
    const bool decide = detailsLoaded_ && c.status == u"pending" &&
                        canAcceptConfirmations(container_.read(currentCapabilitiesProvider));
    reject_->setVisible(decide);
    accept_->setVisible(decide);
    accept_->setText(c.saleSummary ? saleAcceptLabel(*c.saleSummary) : l10n::tr(u"Подтвердить", u"Tasdiqlash"));
    // One running write locks all three buttons, but only the button that started it gets the busy
    // mark. A click outside can still close the dialog, which is why the coroutines check isOpen()
    // after their waits.
    const bool busy = isBusy();
    close_->setEnabled(!busy);
    reject_->setBusy(rejecting_);
    accept_->setBusy(accepting_);
    reject_->setEnabled(!busy);
    accept_->setEnabled(!busy);
}

void ConfirmationDetailDialog::acceptFlow() {
    // Public, so it may be called while the button is hidden; the visibility check keeps the rules
    // of renderButtons() in force for such calls too.
    if (isBusy() || !accept_->isVisible()) return;
    spawn(runAccept(), this);
}

void ConfirmationDetailDialog::rejectFlow() {
    // The same guard as in acceptFlow(): no second write beside a running one, and no reject where
    // none is offered.
    if (isBusy() || !reject_->isVisible()) return;
    spawn(runReject(), this);
}

// Asks, sends and acts on how the write was settled. Recorded closes the dialog with the success
// toast; refused shows the failure and leaves it open; any other state unlocks the buttons, tells
// the user and loads the details again.
QCoro::Task<void> ConfirmationDetailDialog::runAccept() {
    QPointer<ConfirmationDetailDialog> self(this);
    // One copy serves the question and the id that is sent, so a reload while the question is open
    // cannot make them differ.
    const TransactionConfirmation c = shown();
    std::optional<QString> userName;
    std::optional<QString> shopName;
    if (renderedDetails_) {
        userName = renderedDetails_->senderUserName;
        shopName = renderedDetails_->senderShopName;
    }
    const bool yes = co_await confirmAcceptDialog(this, c, userName, shopName);
    // Busy is set only after the question is answered, so another flow may have started its write
    // in between; hence the second check.
    if (!self || !yes || !self->isOpen() || self->isBusy()) co_return;
    self->accepting_ = true;
    self->renderButtons();
    const qint64 id = c.id.value_or(0);
    const qint64 shopId = self->detailsShopId_;
    auto accepting = acceptConfirmationSettled(self->container_, id, shopId);
    const SettledWrite<Json> settled = co_await std::move(accepting);
    // Closed meanwhile (a click outside): nothing changes on screen.
    if (!self || !self->isOpen()) co_return;
    const QString done = l10n::tr(u"Транзакция подтверждена", u"Tranzaksiya tasdiqlandi");
    if (settled.recorded()) {
        // The empty object only makes a successful result: decided() looks at nothing but whether
        // the answer is a failure.
        self->decided(Json::object(), done);
        co_return;
    }
    if (settled.state == WriteState::refused) {
        // The success text is passed along but not used, since a failure makes decided() show its
        // own message.
        self->decided(*settled.failure, done);
        co_return;
    }
    // The answer was lost: said as such, never as a plain failure. Still undecided there, it may
    // be accepted again; the details show where it stands now.
    self->accepting_ = false;
    self->renderButtons();
    ApiFailure failure = *settled.failure;
    // Changes the wording localizedMessage() picks, from a plain failure to one that may have gone
    // through.
    failure.uncertain = true;
    showError(self,
              settled.state == WriteState::notMade ? settledWriteMessage(settled.state) : localizedMessage(failure));
    // The key is the one the dialog listens to. If the accept did go in, the new status is no
    // longer pending and renderButtons() takes both decision buttons away.
    self->container_.invalidate(confirmationDetailsProvider({.id = id, .shopId = shopId}));
}

// Asks for the reason, then sends. The answer goes straight to decided(), with no settling step as
// in runAccept().
QCoro::Task<void> ConfirmationDetailDialog::runReject() {
    QPointer<ConfirmationDetailDialog> self(this);
    // Taken before the question, so the reason applies to the confirmation that was on screen when
    // it was asked for.
    const qint64 id = shown().id.value_or(0);
    const std::optional<QString> reason = co_await askRejectionReason(this);
    // No reason means the question was cancelled or dismissed, and nothing is sent.
    if (!self || !reason || !self->isOpen() || self->isBusy()) co_return;
    self->rejecting_ = true;
    self->renderButtons();
    const ApiResult<Json> answer = co_await rejectConfirmation(self->container_, id, *reason);
    if (self && self->isOpen()) self->decided(answer, l10n::tr(u"Транзакция отклонена", u"Tranzaksiya rad etildi"));
}

// A failure keeps the dialog open with its buttons unlocked for another try. A success first
// invalidates what depends on the decision, then closes with true, then toasts.
void ConfirmationDetailDialog::decided(const ApiResult<Json>& answer, const QString& doneText) {
    // Cleared first, as renderButtons() reads both flags to unlock the buttons.
    accepting_ = rejecting_ = false;
    if (answer.isFailure()) {
        renderButtons();
        showError(this, answer.failure().message);
        return;
    }
    invalidateAfterConfirmation(container_);
    // Taken before closing, because the toast needs a widget other than the dialog that is going
    // away; the QPointer covers an anchor that goes away with it.
    QPointer<QWidget> anchor = this->anchor();
    closeDialog(true);
    if (anchor) showSuccess(anchor, doneText);
}

// Completes when the dialog ends. True only after a decision that succeeded; false when it was
// closed or dismissed, or when there was no overlay host to open it in.
QCoro::Task<bool> showConfirmationDetailDialog(QWidget* context, ProviderContainer& container,
                                               TransactionConfirmation confirmation) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content = new ConfirmationDetailDialog(container, std::move(confirmation));
    QPointer<OverlayDialog> dialog =
        host->open(content, {.width = confirmationDialogWidth + 48, .maxWidth = confirmationDialogWidth + 48});
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    // A dismissal can leave no valid result, which counts as undecided.
    co_return result.isValid() && result.toBool();
}

// The arguments are taken by value because the coroutine suspends while the question is open, and
// references could outlive what they point to.
QCoro::Task<bool> confirmAcceptDialog(QWidget* context, TransactionConfirmation confirmation,
                                      std::optional<QString> senderUserName, std::optional<QString> senderShopName) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content = new QWidget;
    content->setObjectName(u"confirmAcceptDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* title = plainLabel(u"dialogTitle"_s, content, true);
    title->setText(l10n::tr(u"Принять?", u"Qabul qilasizmi?"));
    column->addWidget(title);
    QLabel* from = plainLabel(u"hint"_s, content);
    from->setFont(theme::uiFont(12));
    from->setText(l10n::tr(u"От кого", u"Kimdan"));
    column->addWidget(from);
    QLabel* sender = wrappedTextLabel({}, content);
    sender->setObjectName(u"confirmAcceptSender"_s);
    sender->setFont(theme::uiFont(20, QFont::ExtraBold));
    // Same order of sources as the shop line of the detail body, but with nothing instead of a
    // dash when neither has a name.
    sender->setText(confirmationFilled(senderShopName)          ? *senderShopName
                    : confirmationFilled(confirmation.shopName) ? *confirmation.shopName
                                                                : QString());
    column->addWidget(sender);
    if (confirmationFilled(senderUserName)) {
        QLabel* user = plainLabel(u"hint"_s, content, true);
        user->setObjectName(u"confirmAcceptUser"_s);
        user->setText(*senderUserName);
        column->addWidget(user);
    }
    column->addWidget(new ConfirmationAmountBlock(confirmation, true, content));
    const DialogActionRow actions = dialogActionRow(content, u"confirmAcceptButton"_s);
    actions.cancel->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    actions.primary->setText(l10n::tr(u"Принять", u"Qabul qilish"));
    column->addSpacing(6);
    column->addLayout(actions.row);
    QPointer<OverlayDialog> dialog = host->open(content, {.width = 420, .initialFocus = actions.primary});
    // The overlay is the context object, so the connection ends with it. Declining and dismissing
    // both come out as false.
    QObject::connect(actions.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(actions.primary, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    const QVariant result = co_await dialog->result();
    co_return result.isValid() && result.toBool();
}

// Completes with a reason only after the reject button was pressed, which takes at least one
// character other than a space. A missing overlay host gives none.
QCoro::Task<std::optional<QString>> askRejectionReason(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(u"rejectReasonDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* title = plainLabel(u"dialogTitle"_s, content, true);
    title->setText(l10n::tr(u"Отклонить", u"Rad etish"));
    column->addWidget(title);
    QLabel* label = plainLabel(u"inputLabel"_s, content);
    label->setText(l10n::tr(u"Причина отказа", u"Rad etish sababi"));
    column->addWidget(label);
    auto* edit = new QPlainTextEdit(content);
    edit->setObjectName(u"rejectReasonEdit"_s);
    edit->setPlaceholderText(l10n::tr(u"Укажите причину отказа", u"Rad etish sababini kiriting"));
    // Tab moves on to the buttons instead of writing a tab into the reason.
    edit->setTabChangesFocus(true);
    // Three lines of the field's font, with its frame.
    fitTextLines(edit, 3);
    label->setBuddy(edit);
    column->addWidget(edit);
    const DialogActionRow actions = dialogActionRow(content, u"rejectReasonButton"_s);
    actions.cancel->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    actions.primary->setText(l10n::tr(u"Отклонить", u"Rad etish"));
    actions.primary->setVariant(AppButton::Variant::Danger);
    // Set by hand, since textChanged does not fire for a field that starts empty.
    actions.primary->setEnabled(false);
    column->addLayout(actions.row);
    QObject::connect(edit, &QPlainTextEdit::textChanged, actions.primary, [edit, button = actions.primary] {
        // Trimmed the same way as the text that is sent, so three spaces keep the button off.
        button->setEnabled(!edit->toPlainText().trimmed().isEmpty());
    });
    QPointer<OverlayDialog> dialog = host->open(content, {.width = 420, .initialFocus = edit});
    // Dismissed, not finished with a value: the invalid result is what tells a cancel from a
    // reason below.
    QObject::connect(actions.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    QObject::connect(actions.primary, &QPushButton::clicked, dialog,
                     [dialog, edit] { dialog->done(edit->toPlainText().trimmed()); });
    const QVariant result = co_await dialog->result();
    if (!result.isValid()) co_return std::nullopt;
    const QString reason = result.toString();
    // Whichever way the result came, an empty reason is treated as a cancel and never sent.
    if (reason.isEmpty()) co_return std::nullopt;
    co_return reason;
}
