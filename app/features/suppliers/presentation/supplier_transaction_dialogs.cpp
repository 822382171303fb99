/*
 * Runs the form that records either goods received from a supplier or a payment made to them, one
 * flag choosing between the two. The form keeps its state in a few fields (amount, currency,
 * payment method, two attachments, the current error) and redraws from them after a change. The
 * supplier's name and balance come in through container subscriptions, and the balance feeds both
 * a before-and-after preview and a suggested payment. Picking files, uploading and saving are
 * coroutines that can outlast the dialog, so after each wait they check that it still exists
 * before touching it. A save ends by closing the form or by unlocking it with an error, and the
 * entry points at the end turn that ending into a bool for the caller.
 */
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/suppliers/supplier_record_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The icon font's add-to-cart, payments and wallet glyphs.
constexpr char16_t supplierRecordCartGlyph = 0xe854;
constexpr char16_t supplierRecordPaymentsGlyph = 0xef63;
constexpr char16_t supplierRecordWalletGlyph = 0xe850;

QColor supplierRecordKindColor(bool income) { return income ? QColor(0xFF2F80ED) : QColor(0xFF17B26A); }

// Asks for its body's whole height (a plain scroll area asks for a fixed few lines): the dialog
// layer caps the dialog at the window, and only then does the body scroll.
class SupplierRecordScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Without a body there is nothing to measure, so the plain scroll area's hint stands in. The
    // frame is added twice because it takes room on both opposite sides.
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

}  // namespace

// The pickers are read from the container at the moment of a pick, so runPhoto and runVoice depend
// on these two callables and not on the upload helpers directly.
const Provider<SupplierRecordFilePickers> supplierRecordFilePickersProvider([](Ref) {
    return SupplierRecordFilePickers{
        [](QWidget* parent, bool multiple) { return uploads::pickImages(parent, multiple); },
        [](QWidget* parent) { return uploads::pickAudio(parent); }};
});

// ---- The attachment chip ----

SupplierRecordChip::SupplierRecordChip(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    button_ = new AppButton(AppButton::Variant::Outlined, this);
    // The button ignores its text's natural width, so a long file name cannot stretch the row; the
    // layout decides the width and showLabel shortens the text to fit. The minimum below keeps it
    // from shrinking to nothing.
    button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button_->setMinimumWidth(96);
    row->addWidget(button_, 1);
    remove_ = new QToolButton(this);
    remove_->setFont(theme::iconFont(18));
    remove_->setText(QString(QChar(icons::close)));
    remove_->setAutoRaise(true);
    remove_->hide();
    row->addWidget(remove_);
    // Where the icon is while an upload runs.
    spinner_ = new Spinner(18, 2, {}, button_);
    spinner_->hide();
    showIcon();
}

// The full text stays in label_ and the tooltip, because the button itself may show a shortened
// form that has to be worked out again from the original at another width.
void SupplierRecordChip::setLabel(const QString& label) {
    label_ = label;
    button_->setToolTip(label);
    showLabel();
}

// Busy overrides the other flags. During an upload the form passes busy, pressable and removable
// all true, and the result is a disabled button, no remove button and a visible spinner. The label
// is laid out again as well, since the spinner's place depends on it.
void SupplierRecordChip::setState(bool busy, bool done, bool pressable, bool removable) {
    busy_ = busy;
    done_ = done;
    button_->setEnabled(pressable && !busy);
    remove_->setVisible(removable && !busy);
    spinner_->setVisible(busy);
    showIcon();
    showLabel();
}

void SupplierRecordChip::showIcon() {
    const QColor color = done_ ? QColor(0xFF17B26A) : palette().color(QPalette::ButtonText);
    // A blank icon keeps the label where it was while the spinner stands in.
    if (busy_) {
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        button_->setIcon(QIcon(blank));
    } else {
        button_->setIcon(glyphIcon(done_ ? icons::checkCircle : glyph_, color, 18));
    }
}

void SupplierRecordChip::showLabel() {
    // Room for the icon and the button's padding on both sides.
    const int room = std::max(24, button_->width() - 18 - 48);
    button_->setText(button_->fontMetrics().elidedText(label_, Qt::ElideMiddle, room));
    const int extent = spinner_->sizeHint().width();
    const int textWidth = button_->fontMetrics().horizontalAdvance(button_->text());
    // The spinner is in no layout, so it is placed by hand over the blank icon: icon (18), gap (6)
    // and text are treated as one centred group. On a button 96 wide the text gets 96 - 18 - 48 =
    // 30; if it fills that, the spinner starts at (96 - 30 - 18 - 6) / 2 = 21. The floor of 4
    // keeps it inside a very narrow button.
    const int left = std::max(4, (button_->width() - textWidth - 18 - 6) / 2);
    spinner_->setGeometry(left, (button_->height() - extent) / 2, extent, extent);
}

// Both the shortened text and the spinner's position are computed from the button's width, so they
// go stale on a resize unless worked out again.
void SupplierRecordChip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showLabel();
}

// The icon is drawn in a fixed colour taken from the palette, so a palette change does not reach
// it until it is drawn again.
void SupplierRecordChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) showIcon();
}

// ---- The form ----

const QStringList SupplierRecordDialog::paymentMethods{u"naqd"_s, u"karta"_s, u"terminal"_s, u"bank_hisob"_s};

// Builds the widgets first and subscribes last. Both subscriptions fire at once, and their
// handlers touch the name label, the currency list and, through render, nearly every other
// control, so a widget created after them would still be unset when used. The texts are filled in
// at the very end by retranslate.
SupplierRecordDialog::SupplierRecordDialog(ProviderContainer& container, qint64 supplierId, bool isIncome,
                                           QWidget* parent)
    : DialogContent(parent),
      container_(container),
      supplierId_(supplierId),
      income_(isIncome),
      paymentMethod_(u"naqd"_s) {
    setObjectName(u"supplierRecordDialog"_s);
    // Read once as the starting choice; from here on the dialog keeps its own currency, which
    // setCurrency changes.
    currencyId_ = container_.read(supplierCurrencyIdProvider(supplierId));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setPixmap(
        glyphIcon(income_ ? supplierRecordCartGlyph : supplierRecordPaymentsGlyph, supplierRecordKindColor(income_), 26)
            .pixmap(26, 26));
    head->addWidget(icon_, 0, Qt::AlignTop);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    title_->setObjectName(u"recordTitle"_s);
    head->addWidget(title_, 1);
    column->addLayout(head);

    // Everything between the title and the buttons scrolls when the window is short.
    scroll_ = new SupplierRecordScroll(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", u"clearScroll"_s);
    body_ = new QWidget(scroll_);
    auto* form = new QVBoxLayout(body_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    scroll_->setWidget(body_);
    column->addWidget(scroll_, 1);
    // The scroll area keeps its body's growth to itself; the dialog has to hear of it to grow.
    body_->installEventFilter(this);

    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    subtitle_ = plainLabel(u"caption"_s, body_, true);
    subtitle_->setObjectName(u"recordSubtitle"_s);
    who->addWidget(subtitle_);
    name_ = elidedLabel(u"emphasis"_s, body_);
    name_->setObjectName(u"recordSupplierName"_s);
    name_->hide();
    who->addWidget(name_);
    form->addLayout(who);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(10);
    amount_ = new TextField(body_);
    amount_->edit()->setObjectName(u"recordAmount"_s);
    amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount_->edit()->setClearButtonEnabled(true);
    MoneyInputFormatter{2}.attach(amount_->edit());
    connect(amount_->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    // Enter takes the same condition that enables the submit button, so pressing it on an empty or
    // zero amount does nothing, where a direct call to submit would show the required error.
    connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] {
        if (canSubmit()) submit();
    });
    amountRow->addWidget(amount_, 1);
    currency_ = new CurrencyDropdown(
        container_, currencyId_, [this](const CurrencyInfo& c) { setCurrency(c.id); }, std::nullopt,
        suppliers_texts::currencyLabel(), true, 170, body_);
    currency_->setObjectName(u"recordCurrency"_s);
    amountRow->addWidget(currency_, 0, Qt::AlignTop);
    form->addLayout(amountRow);

    // The slot holds the preview's place in the form, so renderPreview can delete and rebuild the
    // box inside it without disturbing the order of the rows.
    previewSlot_ = new QWidget(body_);
    auto* previewBox = new QVBoxLayout(previewSlot_);
    previewBox->setContentsMargins(0, 0, 0, 0);
    previewSlot_->hide();
    form->addWidget(previewSlot_);

    paymentSection_ = new QWidget(body_);
    auto* payment = new QVBoxLayout(paymentSection_);
    payment->setContentsMargins(0, 0, 0, 0);
    payment->setSpacing(8);
    paymentHeading_ = plainLabel(u"inputLabel"_s, paymentSection_);
    payment->addWidget(paymentHeading_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The chips are appended in the order of paymentMethods, and retranslate and render pair the
    // two lists by index. Adding or reordering chips apart from that list would put the wrong
    // label or check mark on them.
    for (const QString& method : paymentMethods) {
        auto* chip = new AppButton(AppButton::Variant::Chip, paymentSection_);
        chip->setObjectName(u"recordPayment_"_s + method);
        // A checkable button flips itself on a click, so clicking the chosen chip would uncheck
        // it. The click handler ends in render, which sets the marks again from paymentMethod_ and
        // so keeps one chip checked.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, method] { setPaymentMethod(method); });
        chips->addWidget(chip);
        paymentChips_ << chip;
    }
    chips->addStretch(1);
    payment->addLayout(chips);
    paymentSection_->setVisible(!income_);
    form->addWidget(paymentSection_);

    descriptionLabel_ = plainLabel(u"inputLabel"_s, body_);
    form->addWidget(descriptionLabel_);
    description_ = new QPlainTextEdit(body_);
    description_->setObjectName(u"recordDescription"_s);
    description_->setTabChangesFocus(true);
    fitTextLines(description_, 3);
    form->addWidget(description_);

    auto* attachments = new QHBoxLayout;
    attachments->setSpacing(10);
    photo_ = new SupplierRecordChip(icons::image, body_);
    photo_->setObjectName(u"recordPhotoChip"_s);
    connect(photo_->button(), &QPushButton::clicked, this, [this] { pickPhoto(); });
    connect(photo_->removeButton(), &QToolButton::clicked, this, [this] { removePhoto(); });
    voiceChip_ = new SupplierRecordChip(icons::mic, body_);
    voiceChip_->setObjectName(u"recordVoiceChip"_s);
    connect(voiceChip_->button(), &QPushButton::clicked, this, [this] { pickVoice(); });
    connect(voiceChip_->removeButton(), &QToolButton::clicked, this, [this] { removeVoice(); });
    attachments->addWidget(photo_, 1);
    attachments->addWidget(voiceChip_, 1);
    form->addLayout(attachments);

    error_ = plainLabel(u"error"_s, body_, true);
    error_->setObjectName(u"recordError"_s);
    error_->hide();
    form->addWidget(error_);
    form->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    // The false given here is the answer that a caller waiting in supplierRecordAnswer receives.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(cancel_);
    submit_ = new AppButton(AppButton::Variant::Filled, this);
    submit_->setObjectName(u"recordSubmit"_s);
    submit_->setBusyMark(buttonSpinner());
    // Goods received fill blue, a payment green.
    setTone(submit_, income_ ? u"infoFill"_s : u"positiveFill"_s);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(submit_);
    column->addLayout(actions);

    subscriptions_ +=
        container_.listen(supplierDetailProvider(supplierId_),
                          [this](const AsyncValue<SupplierDetail>& v) { showDetail(v); }, {.fireImmediately = true});
    watchSummary();
    retranslate();
}

SupplierRecordDialog::~SupplierRecordDialog() = default;

// Sets the texts again for the current language. The error goes back through setError with its
// stored kind, which rewords the fixed messages; one of kind message is shown again exactly as it
// was stored. The closing render covers the texts that depend on state, such as the chip labels
// and the preview.
void SupplierRecordDialog::retranslate() {
    title_->setText(suppliers_texts::recordTitle(income_));
    subtitle_->setText(suppliers_texts::recordSubtitle(income_));
    amount_->setLabel(suppliers_texts::amountLabel());
    paymentHeading_->setText(suppliers_texts::recordPaymentMethod());
    for (int i = 0; i < paymentChips_.size(); ++i) paymentChips_[i]->setText(paymentMethodLabel(paymentMethods[i]));
    descriptionLabel_->setText(suppliers_texts::recordDescriptionLabel());
    photo_->removeButton()->setToolTip(suppliers_texts::recordRemoveAttachment());
    voiceChip_->removeButton()->setToolTip(suppliers_texts::recordRemoveAttachment());
    cancel_->setText(suppliers_texts::cancel());
    submit_->setText(suppliers_texts::recordTitle(income_));
    setError(errorKind_, errorMessage_);
    render();
}

void SupplierRecordDialog::showEvent(QShowEvent* event) {
    DialogContent::showEvent(event);
    if (started_) return;
    started_ = true;
}

// From here isOpen is false, which is what the coroutines and the queued prefill test before they
// change anything.
void SupplierRecordDialog::dialogClosed() {
    // The content outlives its dialog by a little: nothing may land or prefill after closing.
    closed_ = true;
    summarySub_.close();
}

// A layout request on the body means its content has changed size. Updating the scroll area's
// geometry makes the outer layout ask for its size hint again, which is the body's new height. The
// event is only observed, and the base class decides whether it goes on to the body.
bool SupplierRecordDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::LayoutRequest) scroll_->updateGeometry();
    return DialogContent::eventFilter(watched, event);
}

// False before the host has given the content a dialog, as well as after closing. The finished
// check covers a dialog that has its result while the content has not yet been told.
bool SupplierRecordDialog::isOpen() const { return !closed_ && dialog() && !dialog()->isFinished(); }

std::optional<double> SupplierRecordDialog::typedAmount() const { return format::parseInputAmount(amount_->text()); }

// An amount that does not parse, zero and a negative one all refuse the submit. A running upload
// does too, because its id is not there yet and the record would go out without the attachment.
bool SupplierRecordDialog::canSubmit() const {
    const std::optional<double> amount = typedAmount();
    return !submitting_ && !image_.uploading && !voice_.uploading && amount && *amount > 0;
}

std::optional<QString> SupplierRecordDialog::errorText() const {
    if (errorKind_ == ErrorKind::none) return std::nullopt;
    return error_->text();
}

// A state that carries no value, such as a first load, leaves the name and the currency list as
// they are instead of blanking them.
void SupplierRecordDialog::showDetail(const AsyncValue<SupplierDetail>& value) {
    const SupplierDetail* detail = value.valueIf();
    if (!detail) return;
    name_->setText(detail->name.value_or(QString()));
    name_->setVisible(detail->name && !detail->name->isEmpty());
    currency_->setPartyIds(detail->enabledCurrencyIds);
}

// A balance belongs to one supplier in one currency. Dropping the old one before listening to the
// new key keeps an amount in the new currency from being added to a balance in the old one while
// the new summary loads. The listener fires at once, so the form is redrawn even when there is no
// value yet.
void SupplierRecordDialog::watchSummary() {
    summary_.reset();
    summarySub_ =
        container_.listen(supplierSummaryProvider(SupplierCurrencyKey{currencyId_, supplierId_}),
                          [this](const AsyncValue<SupplierSummary>& v) { showSummary(v); }, {.fireImmediately = true});
}

// A value that comes with an error counts as unknown: the preview disappears rather than showing a
// balance that may be out of date.
void SupplierRecordDialog::showSummary(const AsyncValue<SupplierSummary>& value) {
    if (const SupplierSummary* s = value.valueIf(); s && !value.hasError())
        summary_ = *s;
    else
        summary_.reset();
    checkPrefill();
    render();
}

// Suggests paying off what is owed, on payments only. Goods lower the balance and payments raise
// it, so a negative balance is the debt. The first summary to arrive uses up the one chance even
// if its balance is zero or positive, so switching currency later never fills the field.
void SupplierRecordDialog::checkPrefill() {
    if (income_ || prefilled_ || !summary_) return;
    prefilled_ = true;
    const double balance = summary_->balance;
    if (balance >= 0) return;
    // After the frame that shows the form, and only into a field still empty.
    QMetaObject::invokeMethod(
        this,
        [this, balance] {
            if (!isOpen() || !amount_->text().isEmpty()) return;
            // Selected, so that an amount typed over it replaces it instead of running on.
            amount_->edit()->setText(format::formatInputAmount(balance));
            amount_->edit()->selectAll();
        },
        Qt::QueuedConnection);
}

// Choosing the same currency again returns early and keeps the loaded balance on screen. A real
// change keeps the typed amount and swaps only the balance it is set against.
void SupplierRecordDialog::setCurrency(qint64 currencyId) {
    if (currencyId == currencyId_) return;
    currencyId_ = currencyId;
    watchSummary();
}

void SupplierRecordDialog::setPaymentMethod(const QString& method) {
    paymentMethod_ = method;
    render();
}

// Empty until a preview has first been built.
QString SupplierRecordDialog::balancePreviewText() const { return previewText_ ? previewText_->text() : QString(); }

// Shows the balance now and after this record. With a balance of -300 and 200 typed, a payment
// leads to -300 + 200 = -100 and goods received to -300 - 200 = -500. An empty or unreadable
// amount counts as 0, so both figures are then equal.
void SupplierRecordDialog::renderPreview() {
    previewSlot_->setVisible(summary_.has_value());
    if (!summary_) return;
    const double amount = typedAmount().value_or(0);
    const double after = income_ ? summary_->balance - amount : summary_->balance + amount;
    const QString code = summary_->currencyCode.value_or(QString());
    const QString text = suppliers_texts::recordBalance() + u": "_s + format::formatMoney(summary_->balance, code) +
                         u"  →  "_s + format::formatMoney(after, code);
    const QColor color = balanceColor(after);
    // The box is rebuilt only when the resulting balance calls for another colour; otherwise
    // typing just replaces the text in the label it already has.
    if (!preview_ || preview_->color() != color) {
        delete preview_;
        preview_ = NoteBox::text(text, color, supplierRecordWalletGlyph, previewSlot_);
        preview_->setObjectName(u"recordBalancePreview"_s);
        // The label is a child of the box and is deleted with it, so this pointer has to be
        // fetched anew after each rebuild. It may be null if the box has no label, hence the check
        // in the other branch.
        previewText_ = preview_->findChild<QLabel*>();
        previewSlot_->layout()->addWidget(preview_);
    } else if (previewText_) {
        previewText_->setText(text);
    }
}

// Brings the controls in line with the fields and changes none of those fields, so it can be
// called after any change and more than once. Code that alters the submitting flag, an attachment
// or the payment method has to call it, or the form shows the old state.
void SupplierRecordDialog::render() {
    renderPreview();
    for (int i = 0; i < paymentChips_.size(); ++i) {
        paymentChips_[i]->setChecked(paymentMethods[i] == paymentMethod_);
        paymentChips_[i]->setEnabled(!submitting_);
    }
    // The file name appears as soon as a file is chosen, since it follows the path, while the done
    // mark waits for the id that the finished upload returns.
    photo_->setLabel(image_.path ? fileNameOf(*image_.path) : suppliers_texts::recordAttachPhoto());
    photo_->setState(image_.uploading, image_.id.has_value(), !submitting_, image_.path.has_value());
    voiceChip_->setLabel(voice_.path ? fileNameOf(*voice_.path) : suppliers_texts::recordAudioFile());
    voiceChip_->setState(voice_.uploading, voice_.id.has_value(), !submitting_, voice_.path.has_value());
    // What went into the request stays as sent until its answer (or the check) is in.
    amount_->setEnabled(!submitting_);
    currency_->setEditable(!submitting_);
    description_->setEnabled(!submitting_);
    cancel_->setEnabled(!submitting_);
    submit_->setBusy(submitting_);
    // While saving, the button is left as setBusy put it; its enabled state follows canSubmit
    // again once the save is over.
    if (!submitting_) submit_->setEnabled(canSubmit());
}

// The kind is stored next to the message so that retranslate can word the error again. A visible
// error is also scrolled into view, because it sits at the bottom of the body and may be out of
// sight in a short window.
void SupplierRecordDialog::setError(ErrorKind kind, QString message) {
    errorKind_ = kind;
    errorMessage_ = std::move(message);
    switch (kind) {
    case ErrorKind::none: error_->clear(); break;
    case ErrorKind::required: error_->setText(suppliers_texts::required()); break;
    case ErrorKind::noShop: error_->setText(suppliers_texts::selectShop()); break;
    case ErrorKind::message: error_->setText(errorMessage_); break;
    case ErrorKind::settling: error_->setText(settlingWriteMessage()); break;
    case ErrorKind::notMade: error_->setText(settledWriteMessage(WriteState::notMade)); break;
    }
    // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
    setTone(error_, kind == ErrorKind::settling ? u"secondary"_s : QString());
    error_->setVisible(kind != ErrorKind::none);
    if (kind != ErrorKind::none) scroll_->ensureWidgetVisible(error_, 0, 0);
}

// ---- Attachments ----

void SupplierRecordDialog::pickPhoto() {
    // One upload per chip at a time: the id that comes back is always the shown file's.
    if (submitting_ || image_.uploading || pickingPhoto_) return;
    // Covers the time the picker is open, when uploading is still false; without it a second click
    // could open another picker.
    pickingPhoto_ = true;
    spawn(runPhoto(), this);
}

// The dialog can be destroyed during either wait. The guarded pointer and the container reference
// are therefore taken into the coroutine's own locals before the first one, and after it the
// members are reached through self, once it has been checked.
QCoro::Task<void> SupplierRecordDialog::runPhoto() {
    QPointer<SupplierRecordDialog> self(this);
    ProviderContainer& container = container_;
    const SupplierRecordFilePickers pickers = container.read(supplierRecordFilePickersProvider);
    auto picking = pickers.images(this, false);
    const QStringList paths = co_await std::move(picking);
    if (!self) co_return;
    // Cleared before the checks below, so that a cancelled pick does not block the next one.
    // Cancelling also leaves a photo that is already attached untouched.
    self->pickingPhoto_ = false;
    if (paths.isEmpty() || !self->isOpen() || self->submitting_) co_return;
    const QString path = paths.first();
    Attachment& image = self->image_;
    image.path = path;
    image.id.reset();
    image.uploading = true;
    // Marks this upload. If the counter has moved on by the time the answer arrives, the answer
    // belongs to a file no longer shown and is dropped.
    const int generation = ++image.generation;
    self->render();
    auto uploading = uploadSupplierRecordImage(container, self->supplierId_, self->income_, path);
    const ApiResult<qint64> result = co_await std::move(uploading);
    if (!self || !self->isOpen() || self->image_.generation != generation) co_return;
    self->image_.uploading = false;
    if (result.isSuccess()) {
        self->image_.id = result.data();
    } else {
        // A failed upload leaves nothing attached, not even an earlier photo: its id was dropped
        // when the new file was taken. Clearing the path brings back the chip's prompt.
        self->image_.path.reset();
        showError(self, localizedMessage(result.failure()));
    }
    self->render();
}

void SupplierRecordDialog::pickVoice() {
    if (submitting_ || voice_.uploading || pickingVoice_) return;
    pickingVoice_ = true;
    spawn(runVoice(), this);
}

// Follows the same steps as runPhoto, with the same checks after each wait, but the answer can
// also bring text for the description.
QCoro::Task<void> SupplierRecordDialog::runVoice() {
    QPointer<SupplierRecordDialog> self(this);
    ProviderContainer& container = container_;
    const SupplierRecordFilePickers pickers = container.read(supplierRecordFilePickersProvider);
    auto picking = pickers.audio(this);
    const std::optional<QString> path = co_await std::move(picking);
    if (!self) co_return;
    self->pickingVoice_ = false;
    if (!path || !self->isOpen() || self->submitting_) co_return;
    Attachment& voice = self->voice_;
    voice.path = *path;
    voice.id.reset();
    voice.uploading = true;
    const int generation = ++voice.generation;
    self->render();
    auto uploading = uploadSupplierRecordVoice(container, self->supplierId_, *path);
    const ApiResult<VoiceUpload> result = co_await std::move(uploading);
    if (!self || !self->isOpen() || self->voice_.generation != generation) co_return;
    self->voice_.uploading = false;
    if (result.isSuccess()) {
        self->voice_.id = result.data().id;
        const QString& text = result.data().text;
        // The text goes in only where the description is blank, spaces counting as blank, so
        // nothing the user has typed is overwritten, including what was typed during the upload.
        if (!text.isEmpty() && self->description_->toPlainText().trimmed().isEmpty())
            self->description_->setPlainText(text);
    } else {
        self->voice_.path.reset();
        showError(self, localizedMessage(result.failure()));
    }
    self->render();
}

void SupplierRecordDialog::removePhoto() {
    // An upload in progress cannot be removed; the chip hides its remove button for that time as
    // well.
    if (image_.uploading) return;
    image_.path.reset();
    image_.id.reset();
    ++image_.generation;
    render();
}

// Removes the recording and its id, while text it put into the description stays there.
void SupplierRecordDialog::removeVoice() {
    if (voice_.uploading) return;
    voice_.path.reset();
    voice_.id.reset();
    ++voice_.generation;
    render();
}

// ---- Saving ----

void SupplierRecordDialog::submit() {
    // Repeats the busy checks of canSubmit because the button calls this directly. The amount is
    // tested separately below, so that a missing one gets a message instead of silence.
    if (submitting_ || image_.uploading || voice_.uploading) return;
    const std::optional<double> amount = typedAmount();
    if (!amount || *amount <= 0) {
        setError(ErrorKind::required);
        return;
    }
    // Set before the coroutine is started, so a second click or Enter is turned away by the check
    // at the top and cannot send the record twice.
    submitting_ = true;
    setError(ErrorKind::none);
    render();
    spawn(runSubmit(*amount), this);
}

QCoro::Task<void> SupplierRecordDialog::runSubmit(double amount) {
    QPointer<SupplierRecordDialog> self(this);
    ProviderContainer& container = container_;
    // A snapshot of the form taken before the first wait, so what is sent does not depend on later
    // changes. Goods received carry an empty payment method, although paymentMethod_ has a default
    // even then.
    SupplierRecordInput input{.supplierId = supplierId_,
                              .income = income_,
                              .currencyId = currencyId_,
                              .amount = amount,
                              .paymentMethod = income_ ? QString() : paymentMethod_,
                              .description = description_->toPlainText().trimmed(),
                              .imageId = image_.id,
                              .voiceId = voice_.id,
                              .supplierName = name_->text(),
                              .currencyCode = currencyCode()};
    // Passed along with the save to switch the form to the settling message. It holds the guarded
    // pointer, since it may be called when the dialog is already closed or gone.
    SupplierRecordSettling settling = [self] {
        if (self && self->isOpen()) self->setError(ErrorKind::settling);
    };
    auto saving = saveSupplierRecord(container, std::move(input), std::move(settling));
    const SupplierRecordResult result = co_await std::move(saving);
    if (!self || !self->isOpen()) co_return;
    self->finishSubmit(result);
}

// Sorts the answer into three endings: a saved record closes the form with true, an unsettled one
// closes it with false, and any other failure unlocks the form with its input intact so that it
// can be corrected or sent again.
void SupplierRecordDialog::finishSubmit(const SupplierRecordResult& result) {
    if (result.outcome == SupplierRecordOutcome::saved) {
        // Stays submitting: the form closes at once.
        QPointer<QWidget> anchor = this->anchor();
        // The anchor is fetched before closing because the message has to appear on a widget that
        // remains after the dialog. A record whose state is found gets its own wording instead of
        // the plain saved text.
        closeDialog(true);
        showSuccess(anchor, result.state == WriteState::found ? settledWriteMessage(WriteState::found)
                                                              : suppliers_texts::saved());
        return;
    }
    if (result.state == WriteState::unsettled) {
        // Sending it again might record it twice: the record waits on the history's band, to be
        // checked there, and the form goes.
        QPointer<QWidget> anchor = this->anchor();
        closeDialog(false);
        showError(anchor, settledWriteMessage(WriteState::unsettled));
        return;
    }
    submitting_ = false;
    if (result.outcome == SupplierRecordOutcome::noShop) {
        setError(ErrorKind::noShop);
    } else if (result.state == WriteState::notMade) {
        setError(ErrorKind::notMade);
    } else {
        // The text comes from the failure itself; without one the message is empty.
        setError(ErrorKind::message, result.failure ? localizedMessage(*result.failure) : QString());
    }
    render();
}

// Looks the chosen currency up in the dropdown first and falls back to the loaded summary, then to
// an empty string. An entry that matches but has no code gives an empty string at once, without
// trying the summary.
QString SupplierRecordDialog::currencyCode() const {
    for (const CurrencyInfo& c : currency_->items())
        if (c.id == currencyId_) return c.code.value_or(QString());
    return summary_ ? summary_->currencyCode.value_or(QString()) : QString();
}

// ---- Entry points ----

SupplierRecordDialog* openSupplierRecordDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                               bool isIncome) {
    // The host is looked up before the content is created: the content has no parent until it is
    // handed over, so creating it first would leave it without an owner when there is no host.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new SupplierRecordDialog(container, supplierId, isIncome);
    DialogOptions options;
    // The padding lies inside the dialog's width, so it is added for both sides to leave the
    // content its full contentWidth. The equal maximum keeps the dialog from growing wider.
    options.width = SupplierRecordDialog::contentWidth + 2 * options.padding;
    options.maxWidth = options.width;
    // The cursor starts in the amount field, so a suggested payment, which is filled in selected,
    // is replaced by the first key typed.
    options.initialFocus = content->amountField()->edit();
    host->open(content, options);
    return content;
}

namespace {
// Opens the form and waits for its result. The answer is true only when the form closed as saved;
// cancelling, having no host to open on and a result that holds no value all give false. An
// unsettled save gives false too, although the record may exist.
QCoro::Task<bool> supplierRecordAnswer(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                       bool isIncome) {
    SupplierRecordDialog* content = openSupplierRecordDialog(context, container, supplierId, isIncome);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}
}  // namespace

// Income here means goods received from the supplier, which lowers the balance.
QCoro::Task<bool> showSupplierIncomeDialog(QWidget* context, ProviderContainer& container, qint64 supplierId) {
    return supplierRecordAnswer(context, container, supplierId, true);
}

// The payment form: it shows the payment methods, may suggest an amount and raises the balance.
QCoro::Task<bool> showSupplierExpenseDialog(QWidget* context, ProviderContainer& container, qint64 supplierId) {
    return supplierRecordAnswer(context, container, supplierId, false);
}
