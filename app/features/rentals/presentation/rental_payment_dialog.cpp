/*
 * Collects one payment for a rental agreement in a dialog and sends it. The pickers write their
 * choices into the dialog's fields, and render() pushes those fields back into the widgets and
 * decides whether saving is possible; the amount and the notes stay in their editors until they
 * are read. save() checks the input, builds the payment and starts send(), which closes the dialog
 * with true on success and leaves it open with the input kept on failure. The functions at the end
 * open the dialog over a widget's overlay host and turn its result into an optional.
 */
#include "features/rentals/presentation/rental_payment_dialog.h"

#include "core/currency/currency_providers.h"
#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/api_result.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_form_widgets.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_texts.h"
#include "shared/format/amount_input.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace rentalpayment {

// Used both for the dialog's options and in sizeHint(), which must subtract the same padding to
// measure the body at its real width.
constexpr int padding = 24;

}  // namespace rentalpayment
}  // namespace

// The container is kept by reference and has to outlive the dialog.
RentalPaymentDialog::RentalPaymentDialog(ProviderContainer& container, RentalDetails rental, QWidget* parent)
    : DialogContent(parent), container_(container), rental_(std::move(rental)) {
    setObjectName(u"rentalPaymentDialog"_s);
    // Without a currency on the agreement this stays empty, and effectiveCurrency() falls back to
    // the shop's main one.
    if (rental_.currency) currencyId_ = rental_.currency->id;
    // Today by the container's clock rather than the system's, so a test's clock decides it too.
    paymentDate_ = container_.clock().now().date();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);

    // The fields scroll when the window is low; the title and the buttons stay in view.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"rentalPaymentBody"_s);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget(scroll_);
    auto* fields = new QVBoxLayout(body_);
    // Room on the right for the scroll bar when the window is low.
    fields->setContentsMargins(0, 0, 12, 0);
    fields->setSpacing(14);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(12);
    amount_ = new TextField(body_);
    amount_->setObjectName(u"rentalPaymentAmount"_s);
    // Kept as typed: a text that is no amount says why under the field and cannot be saved.
    connect(amount_->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { amount_->setError(format::typedAmountError(text, format::moneyAmount)); });
    // Unlike textEdited, textChanged also fires when code sets the text, so the save button
    // follows the amount either way.
    connect(amount_->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    // Return reaches save() even while the button is disabled, which is why save() repeats the
    // checks.
    connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
    amountRow->addWidget(amount_, 1, Qt::AlignBottom);
    currency_ = new CurrencyDropdown(
        container_, std::nullopt,
        [this](const CurrencyInfo& chosen) {
            currencyId_ = chosen.id;
            render();
        },
        std::nullopt, rentals_texts::currency(), true, 140, body_);
    amountRow->addWidget(currency_, 0, Qt::AlignBottom);
    fields->addLayout(amountRow);

    dateLabel_ = plainLabel(u"inputLabel"_s, body_);
    fields->addWidget(dateLabel_);
    date_ = new RentalDateField(
        paymentDate_, [this] { pickDate(); }, body_);
    date_->setObjectName(u"rentalPaymentDate"_s);
    fields->addWidget(date_);

    methodLabel_ = plainLabel(u"inputLabel"_s, body_);
    fields->addWidget(methodLabel_);
    method_ = new PaymentMethodSelector(
        methodValue_,
        [this](const QString& method) {
            methodValue_ = method;
            render();
        },
        body_);
    fields->addWidget(method_);

    notesLabel_ = plainLabel(u"inputLabel"_s, body_);
    fields->addWidget(notesLabel_);
    notes_ = new QPlainTextEdit(body_);
    notes_->setObjectName(u"rentalPaymentNotes"_s);
    // Tab moves on to the next field instead of typing a tab into the notes.
    notes_->setTabChangesFocus(true);
    const int line = QFontMetrics(notes_->font()).lineSpacing();
    // Three text lines, the document's margin above and below, and 8 pixels more: with a line
    // spacing of 16 and a margin of 4 that is 48 + 8 + 8 = 64.
    notes_->setFixedHeight(3 * line + 2 * int(notes_->document()->documentMargin()) + 8);
    fields->addWidget(notes_);

    // The first two callbacks pick a photo and a PDF, the last two drop them. The paths themselves
    // live in the dialog and reach the picker through render().
    attachments_ = new AttachmentPicker(
        std::nullopt, std::nullopt, [this] { pickImage(); }, [this] { pickFile(); },
        [this] {
            imagePath_.reset();
            render();
        },
        [this] {
            filePath_.reset();
            render();
        },
        body_);
    fields->addWidget(attachments_);
    fields->addStretch(1);
    scroll_->setWidget(body_);
    column->addWidget(scroll_, 1);

    const DialogActionRow actions = dialogActionRow(this, u"rentalPaymentSave"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.row);

    // The main currency can arrive or change while the dialog is open; it shows up here as long as
    // neither the agreement nor the user has set one.
    subscriptions_ += container_.listen(shopMainCurrencyProvider, [this] { render(); });
    // Comes last because it sets the texts and renders, which touches the widgets made above.
    retranslate();
}

RentalPaymentDialog::~RentalPaymentDialog() = default;

// The user's choice or the agreement's currency comes first, then the shop's main currency. A main
// currency that is still loading or has failed counts as none, and save() then sends nothing.
std::optional<qint64> RentalPaymentDialog::effectiveCurrency() const {
    if (currencyId_) return currencyId_;
    const AsyncValue<std::optional<CurrencyInfo>> main = container_.read(shopMainCurrencyProvider);
    if (!main.hasError() && main.hasValue() && main.value()) return main.value()->id;
    return std::nullopt;
}

void RentalPaymentDialog::render() {
    const std::optional<qint64> shown = effectiveCurrency();
    // Compared first, so the dropdown is left alone unless the effective currency differs from the
    // one it shows.
    if (currency_->selectedId() != shown) currency_->setSelectedId(shown);
    date_->setDate(paymentDate_);
    method_->setMethod(methodValue_);
    attachments_->setPaths(imagePath_, filePath_);
    save_->setBusy(saving_);
    // Only the amount and a running save decide this; the currency, the shop and the ids are
    // checked in save().
    save_->setEnabled(format::readTypedAmount(amount_->text(), format::moneyAmount).isOk() && !saving_);
}

void RentalPaymentDialog::retranslate() {
    title_->setText(rentals_texts::addPayment());
    amount_->setLabel(rentals_texts::paymentAmount());
    amount_->setPlaceholder(rentals_texts::amountHint());
    dateLabel_->setText(rentals_texts::paymentDate());
    methodLabel_->setText(rentals_texts::paymentMethod());
    notesLabel_->setText(rentals_texts::notes());
    cancel_->setText(rentals_texts::dismiss());
    save_->setText(rentals_texts::addPayment());
    render();
}

// Takes the scroll area's own hint out of the dialog's height and puts the full body in: a hint of
// 400 with 150 for the scroll area and a body of 420 gives 670.
QSize RentalPaymentDialog::sizeHint() const {
    // The whole body's height, not the few lines a scroll area offers; the window bounds it.
    const int width = dialogWidth - 2 * rentalpayment::padding;
    const QSize own = DialogContent::sizeHint();
    const int inner = body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
    return {width, own.height() - scroll_->sizeHint().height() + inner};
}

// The coroutine lambda captures nothing and takes what it needs as parameters: those are copied
// into the coroutine's frame, while captures would be gone with the lambda once this method
// returns.
void RentalPaymentDialog::pickDate() {
    const RentalDateRange range = rentalPaymentRange(container_.clock().now().date());
    auto run = [](QPointer<RentalPaymentDialog> self, RentalDateRange range, QDate initial) -> QCoro::Task<void> {
        // The leading :: is needed, since a plain pickDate would find this class's own method.
        auto picking = ::pickDate(self, initial, range.first, range.last);
        const std::optional<QDate> picked = co_await std::move(picking);
        // The dialog may have been destroyed or closed while the picker was open. A dismissed
        // picker gives no date, and the earlier one stays.
        if (!self || self->hasClosed() || !picked) co_return;
        self->paymentDate_ = *picked;
        self->render();
    };
    spawn(run(QPointer<RentalPaymentDialog>(this), range, paymentDate_), this);
}

// Works like pickDate(): a new photo replaces the earlier one, and a dismissed picker keeps it.
// The container goes in by reference, so it must outlive the picking.
void RentalPaymentDialog::pickImage() {
    auto run = [](QPointer<RentalPaymentDialog> self, ProviderContainer& container) -> QCoro::Task<void> {
        auto picking = pickRentalImage(container, self);
        const std::optional<QString> path = co_await std::move(picking);
        if (!self || self->hasClosed() || !path) co_return;
        self->imagePath_ = path;
        self->render();
    };
    spawn(run(QPointer<RentalPaymentDialog>(this), container_), this);
}

// The PDF has a path of its own, so one payment can carry both a photo and a file.
void RentalPaymentDialog::pickFile() {
    auto run = [](QPointer<RentalPaymentDialog> self, ProviderContainer& container) -> QCoro::Task<void> {
        auto picking = pickRentalPdf(container, self);
        const std::optional<QString> path = co_await std::move(picking);
        if (!self || self->hasClosed() || !path) co_return;
        self->filePath_ = path;
        self->render();
    };
    spawn(run(QPointer<RentalPaymentDialog>(this), container_), this);
}

void RentalPaymentDialog::save() {
    if (!format::readTypedAmount(amount_->text(), format::moneyAmount).isOk()) {
        // A specific reason goes under the field; when the amount cannot be read but there is no
        // such reason, a general message asks for the required fields.
        const QString why = format::typedAmountError(amount_->text(), format::moneyAmount);
        if (!why.isEmpty())
            amount_->setError(why);
        else
            showError(this, rentals_texts::fillRequired());
        return;
    }
    const std::optional<qint64> currency = effectiveCurrency();
    // The agreement's shop, else the selected one (the write falls back the same way).
    const std::optional<UserShop> selected = container_.read(selectedShopProvider);
    const bool shopKnown = rental_.shopId || selected;
    // The currency is dereferenced below, so it must be known by here. The saving_ check keeps a
    // second Return from sending the payment twice.
    if (!shopKnown || !rental_.id || !rental_.clientId || !currency || saving_) return;
    NewRentalPayment payment;
    payment.amount = rentalAmountText(amount_->text());
    payment.currencyId = *currency;
    payment.paymentMethod = methodValue_;
    payment.paymentDate = rentalWireDate(paymentDate_);
    payment.notes = rentalNotesOf(notes_->toPlainText());
    payment.imagePath = imagePath_;
    payment.filePath = filePath_;
    // Set before send() starts, because a QCoro task runs at once up to its first suspension and
    // may already clear the flag there.
    saving_ = true;
    render();
    spawn(send(std::move(payment)), this);
}

QCoro::Task<void> RentalPaymentDialog::send(NewRentalPayment payment) {
    QPointer<RentalPaymentDialog> self(this);
    auto adding = addRentalPayment(container_, rental_, std::move(payment));
    const RentalWriteOutcome outcome = co_await std::move(adding);
    // Closing the dialog does not call the write back; its outcome is just no longer reported
    // here.
    if (!self || hasClosed()) co_return;
    saving_ = false;
    render();
    if (outcome.isDone()) {
        // Shown before closing, while the dialog can still serve as the message's context.
        showSuccess(this, rentals_texts::requestDone());
        closeDialog(true);
        co_return;
    }
    // The dialog stays open with its input, so the user can try again.
    if (outcome.isFailed() && outcome.failure) showError(this, localizedMessage(*outcome.failure));
}

// Gives null, and creates nothing, when the context has no overlay host. The content is made
// without a parent and handed to the host.
RentalPaymentDialog* openRentalPaymentDialog(QWidget* context, ProviderContainer& container, RentalDetails rental) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new RentalPaymentDialog(container, std::move(rental));
    DialogOptions options;
    options.width = RentalPaymentDialog::dialogWidth;
    options.maxWidth = RentalPaymentDialog::dialogWidth;
    options.padding = rentalpayment::padding;
    options.initialFocus = content->amountField()->edit();
    host->open(content, options);
    return content;
}

// Gives true after a saved payment and an empty optional otherwise, never false: a dialog closed
// without a result yields a value that reads as false.
QCoro::Task<std::optional<bool>> showAddRentalPaymentDialog(QWidget* context, ProviderContainer& container,
                                                            RentalDetails rental) {
    RentalPaymentDialog* content = openRentalPaymentDialog(context, container, std::move(rental));
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    if (result.toBool()) co_return true;
    co_return std::nullopt;
}
