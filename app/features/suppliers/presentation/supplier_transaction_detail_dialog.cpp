/*
 * Shows one supplier record in an overlay dialog and lets a permitted user cancel, edit or delete
 * it, or open the receipt or delivery group behind it. A change of the record's provider leads to
 * render(), which picks the loading, error or record page, starts the group lookup, rebuilds the
 * body when needed and ends in renderActions(), where rights and group decide on the buttons. The
 * dialog's longer actions are coroutines that hold it by QPointer and check after each wait that
 * it is still open. changed_ remembers that something was written, and the Close button hands it
 * to whoever awaits the dialog.
 */
#include "features/suppliers/presentation/supplier_transaction_detail_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_transaction_edit_dialog.h"
#include "features/suppliers/supplier_record_edits.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Only web addresses go to the system opener: a voice or photo address comes from the service
// and must not start a local program or open a file.
void supplierRecordOpen(ProviderContainer& container, const QString& address) {
    // Any other address is ignored without a message. Spaces around the address are removed before
    // it becomes a QUrl.
    if (isWebAddress(address)) container.read(urlOpenerProvider)(QUrl(address.trimmed()));
}

// "—" for none; twelve digits as "+998 90 123 45 67"; any other phone as stored.
QString supplierRecordPhone(const std::optional<QString>& phone) {
    // Only the digits are counted, so "+998 (90) 123-45-67" gives 998901234567 and is regrouped as
    // 998, 90, 123, 45, 67. "90 123 45 67" has nine digits and is returned untouched, separators
    // included.
    if (!phone || phone->isEmpty()) return u"—"_s;
    QString digits;
    for (const QChar c : *phone)
        if (c >= u'0' && c <= u'9') digits += c;
    if (digits.size() != 12) return *phone;
    return u"+"_s + digits.mid(0, 3) + u' ' + digits.mid(3, 2) + u' ' + digits.mid(5, 3) + u' ' + digits.mid(8, 2) +
           u' ' + digits.mid(10, 2);
}

// Text made only of spaces counts as missing, so a field like that gets no row of its own.
bool supplierRecordFilled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// Changes the text colour on a copy of the label's palette, so its other colours stay as they are.
void supplierRecordTint(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The record's photo, cropped to fill; a broken-image mark when it cannot be fetched.
class SupplierRecordPhoto : public QWidget {
public:
    SupplierRecordPhoto(Clock& clock, QString url, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), url_(std::move(url)), onClick_(std::move(onClick)) {
        setObjectName(u"recordPhoto"_s);
        setFixedHeight(180);
        setCursor(Qt::PointingHandCursor);
        images_ = new RemoteImages(clock, 640, this);
        // Repaints on every arrival without looking at the address; paintEvent() asks for its own
        // picture anyway.
        connect(images_, &RemoteImages::arrived, this, [this](const QString&) { update(); });
    }
    bool hasFailed() const { return images_->hasFailed(url_); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QImage image = images_->image(url_);
        if (!image.isNull()) {
            drawFilledImage(&p, QRectF(rect()), image, 8);
            return;
        }
        // No picture yet: a muted panel holds the place, and the broken-image mark is drawn on it
        // only once the fetch has failed.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppColors::muted(), 0.12));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        if (images_->hasFailed(url_)) {
            p.setFont(theme::iconFont(40));
            p.setPen(AppColors::muted());
            p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::brokenImage)));
        }
    }
    // Qt keeps sending mouse events to the widget that was pressed, so the release point is
    // checked: pressing the photo and letting go outside it opens nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    QString url_;
    std::function<void()> onClick_;
    RemoteImages* images_ = nullptr;
};

}  // namespace

// Builds only the frame: title, stack and the bottom row of buttons. The record's own widgets are
// made later by renderBody(). The buttons must be in buttons_ before the closing retranslate(),
// because that call sets their texts and does the first render.
SupplierTransactionDetailDialog::SupplierTransactionDetailDialog(ProviderContainer& container, qint64 supplierId,
                                                                 qint64 transactionId, QWidget* parent)
    : DialogContent(parent), container_(container), supplierId_(supplierId), transactionId_(transactionId) {
    setObjectName(u"supplierTransactionDetailDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = plainLabel(u"dialogTitle"_s, this);
    titleRow->addWidget(title_);
    titleSpinner_ = new Spinner(18, 2, {}, this);
    titleSpinner_->setObjectName(u"recordTitleSpinner"_s);
    titleRow->addWidget(titleSpinner_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    loading->setFixedHeight(160);
    auto* spinLayout = new QVBoxLayout(loading);
    spinLayout->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
    // The retry only invalidates the provider; the new state comes back through the listener below
    // and render() changes the page.
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(supplierTransactionDetailProvider(transactionId_)); }, stack_);
    error_->setMinimumHeight(160);
    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* holder = new QWidget(scroll);
    bodySlot_ = new QVBoxLayout(holder);
    bodySlot_->setContentsMargins(0, 0, 4, 0);
    scroll->setWidget(holder);
    // The order of these three calls gives the indexes that render() uses: 0 loading, 1 error, 2
    // record.
    stack_->addWidget(loading);
    stack_->addWidget(error_);
    stack_->addWidget(scroll);
    column->addWidget(stack_, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Registers the button under its name, which retranslate(), renderActions() and
    // visibleButtons() look up later. A glyph of 0, as for Close, means no icon.
    const auto addButton = [&](const QString& name, AppButton::Variant variant, char16_t glyph, QColor color = {}) {
        auto* b = new AppButton(QString(), variant, this);
        b->setObjectName(u"record_"_s + name);
        if (glyph) b->setIcon(glyphIcon(glyph, color, 18));
        buttons_.insert(name, b);
        return b;
    };
    AppButton* cancel = addButton(u"cancel"_s, AppButton::Variant::Outlined, icons::block, AppColors::caution());
    setTone(cancel, u"caution"_s);
    AppButton* edit = addButton(u"edit"_s, AppButton::Variant::Outlined, icons::edit, AppColors::primaryColor());
    AppButton* remove =
        addButton(u"delete"_s, AppButton::Variant::Outlined, icons::deleteOutline, AppColors::errorColor());
    setTone(remove, u"danger"_s);
    AppButton* close = addButton(u"close"_s, AppButton::Variant::Filled, 0);
    actions->addWidget(cancel);
    actions->addWidget(edit);
    actions->addWidget(remove);
    actions->addStretch(1);
    actions->addWidget(close);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelRecord(); });
    connect(edit, &QPushButton::clicked, this, [this] { editRecord(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteRecord(); });
    // Reports a change made earlier while the dialog was open, such as an edit, so that the
    // awaiting caller learns of it.
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(changed_); });

    subscriptions_ += container_.listen(supplierTransactionDetailProvider(transactionId_),
                                        [this](const AsyncValue<SupplierTransactionDetail>&) { render(); });
    // The body does not depend on the user's rights, so a change of rights refreshes only the
    // buttons.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { renderActions(); });
    retranslate();
}

// Ends the listeners while the dialog is still whole, so a provider change during destruction
// cannot call render() on it.
SupplierTransactionDetailDialog::~SupplierTransactionDetailDialog() { subscriptions_.clear(); }

QSize SupplierTransactionDetailDialog::sizeHint() const { return {560, 640}; }

// False before the dialog is put into an overlay and again once it has finished, even if the
// object still exists. That is why the coroutines test this as well as their QPointer.
bool SupplierTransactionDetailDialog::isOpen() const { return dialog() && !dialog()->isFinished(); }

// Points into shown_, so it is null when no record is shown and must not be kept across a render()
// or a wait. The actions copy what they need before their coroutine starts.
const SupplierTransactionDetail* SupplierTransactionDetailDialog::record() const { return shown_ ? &*shown_ : nullptr; }

// The names come in this fixed order whatever the order of creation. Voice, receipt and group
// exist only for some records, so a name missing from buttons_ is skipped.
QStringList SupplierTransactionDetailDialog::visibleButtons() const {
    QStringList names;
    for (const QString& name : {u"group"_s, u"receipt"_s, u"voice"_s, u"cancel"_s, u"edit"_s, u"delete"_s, u"close"_s})
        if (AppButton* b = buttons_.value(name); b && !b->isHidden()) names << name;
    return names;
}

void SupplierTransactionDetailDialog::retranslate() {
    title_->setText(suppliers_texts::detailTitle());
    const auto label = [this](const QString& name, const QString& text) {
        AppButton* b = buttons_.value(name);
        if (!b) return;
        b->setText(text);
    };
    label(u"cancel"_s, suppliers_texts::detailCancel());
    label(u"edit"_s, suppliers_texts::detailEdit());
    label(u"delete"_s, suppliers_texts::detailDelete());
    label(u"close"_s, suppliers_texts::detailClose());
    // The body's texts are set while it is built. Forgetting the shown record makes render() build
    // it again in the new language.
    shown_.reset();
    render();
}

// Runs on each provider change and also after retranslate() and the group lookup, so it has to
// cope with being called again for the same record.
void SupplierTransactionDetailDialog::render() {
    const AsyncValue<SupplierTransactionDetail> value =
        container_.read(supplierTransactionDetailProvider(transactionId_));
    titleSpinner_->setVisible(value.isLoading() || busy_);
    if (const SupplierTransactionDetail* loaded = value.valueIf()) {
        // Comes before the body because it may clear groupId_, from which renderBody() chooses
        // between the group and receipt buttons.
        lookUpGroup(*loaded);
        // A reload that brings an equal record keeps the existing widgets. Code that needs a
        // rebuild for another reason resets shown_ first.
        if (!shown_ || *shown_ != *loaded || !body_) {
            shown_ = *loaded;
            renderBody(*loaded);
        }
        stack_->setCurrentIndex(2);
    } else if (value.hasError()) {
        // With no shown record, record() returns null, so renderActions() below hides Cancel, Edit
        // and Delete beside the error.
        shown_.reset();
        error_->setMessage(value.error().message);
        stack_->setCurrentIndex(1);
    } else {
        stack_->setCurrentIndex(0);
    }
    renderActions();
}

// Finds out whether the record's receipt belongs to a delivery group, once per receipt. Going from
// no receipt to receipt 12 stores 12, clears groupId_ and sets groupResolved_ to false, which
// hides the changing buttons until the answer. Going to a record without a receipt needs no
// request and counts as resolved at once.
void SupplierTransactionDetailDialog::lookUpGroup(const SupplierTransactionDetail& record) {
    const std::optional<qint64> invoiceId = record.supplierInvoiceId;
    if (invoiceId == resolvedInvoiceId_) return;
    // Stored before the request, so the renders that happen meanwhile do not start a second one,
    // and so the answer can be matched with the receipt it was asked for.
    resolvedInvoiceId_ = invoiceId;
    groupId_.reset();
    groupResolved_ = !invoiceId;
    if (!invoiceId) return;
    QPointer<SupplierTransactionDetailDialog> self(this);
    ProviderContainer* c = &container_;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine, while captures would be gone with the lambda once this method returns. The other
    // actions follow the same pattern.
    auto run = [](auto self, auto c, qint64 id) -> QCoro::Task<void> {
        const ApiResult<std::optional<qint64>> group = co_await supplierReceiptDeliveryGroup(*c, id);
        // An answer for a receipt the record no longer names, or for a closed dialog, is dropped.
        if (!self || !self->isOpen() || self->resolvedInvoiceId_ != id) co_return;
        // After a failed lookup groupId_ stays empty but the lookup still counts as finished, so
        // the record is treated as one without a group.
        if (group.isSuccess()) self->groupId_ = group.data();
        self->groupResolved_ = true;
        // The record itself has not changed, so without the reset render() would keep the old body
        // and its choice between the group and receipt buttons.
        self->shown_.reset();
        self->render();
    };
    spawn(run(self, c, *invoiceId), this);
}

// Builds the record's widgets from scratch. The old body goes through deleteLater(), since a
// signal from one of its widgets may still be running, and its buttons are taken out of buttons_
// further down so that nothing looks them up afterwards. rows_ collects the displayed texts in the
// order they appear.
void SupplierTransactionDetailDialog::renderBody(const SupplierTransactionDetail& d) {
    if (body_) body_->deleteLater();
    rows_.clear();
    photo_ = nullptr;
    body_ = new QWidget;
    body_->setObjectName(u"recordBody"_s);
    bodySlot_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const bool income = d.isIncome();

    QLabel* type = plainLabel({}, body_);
    type->setObjectName(u"recordType"_s);
    type->setAlignment(Qt::AlignCenter);
    type->setFont(theme::uiFont(15, QFont::DemiBold));
    type->setText(supplierTxTypeLabel(income));
    supplierRecordTint(type, income ? AppColors::info() : AppColors::positive());
    column->addWidget(type);
    QLabel* amount = plainLabel({}, body_);
    amount->setObjectName(u"recordAmount"_s);
    amount->setAlignment(Qt::AlignCenter);
    amount->setFont(theme::uiFont(28, QFont::ExtraBold));
    // A record without a currency code is formatted with an empty one.
    amount->setText(format::formatMoney(d.amount, d.currencyCode.value_or(QString())));
    supplierRecordTint(amount, income ? AppColors::errorColor() : AppColors::positive());
    column->addWidget(amount);
    rows_ << type->text() << amount->text();
    if (d.isCancelled) {
        auto* chip = new StatusChip(suppliers_texts::detailCancelled(), AppColors::errorColor(), icons::block, body_);
        chip->setObjectName(u"recordCancelledChip"_s);
        column->addWidget(chip, 0, Qt::AlignCenter);
        rows_ << chip->label();
    }
    column->addSpacing(8);

    // Adds the row and its text to rows_ in one step, so the two cannot drift apart. A pair
    // "Phone" and "+998 90 123 45 67" is stored as "Phone: +998 90 123 45 67".
    const auto info = [&](const QString& label, const QString& value) {
        column->addWidget(new InfoRow(label, value, std::nullopt, body_));
        rows_ << label + u": "_s + value;
    };
    // The supplier and the time always have a row, the supplier with a dash when the name is
    // blank. The other fields are left out when they are empty.
    info(suppliers_texts::detailSupplier(), supplierRecordFilled(d.supplierName) ? *d.supplierName : u"—"_s);
    if (supplierRecordFilled(d.supplierPhone))
        info(suppliers_texts::detailPhone(), supplierRecordPhone(d.supplierPhone));
    if (supplierRecordFilled(d.userName)) info(suppliers_texts::detailEnteredBy(), *d.userName);
    if (supplierRecordFilled(d.userPhone)) info(suppliers_texts::detailPhone(), supplierRecordPhone(d.userPhone));
    info(suppliers_texts::detailTime(), formatDateText(supplierRecordShownDate(d)));
    if (supplierRecordFilled(d.deadline)) info(suppliers_texts::detailDeadline(), formatDateText(d.deadline, false));
    if (supplierRecordFilled(d.paymentMethod))
        info(suppliers_texts::detailPaymentMethod(), paymentMethodLabel(d.paymentMethod));
    if (supplierRecordFilled(d.syncedSourceCreatedAt))
        info(suppliers_texts::detailSource(), suppliers_texts::detailSynced());
    if (d.transactionConfirmationId)
        info(suppliers_texts::detailConfirmation(), u"#"_s + QString::number(*d.transactionConfirmationId));

    if (supplierRecordFilled(d.description)) {
        QLabel* why = plainLabel(u"secondary"_s, body_);
        why->setText(suppliers_texts::detailWhy());
        QLabel* text = wrappedTextLabel(u"body"_s, body_);
        text->setObjectName(u"recordDescription"_s);
        text->setText(localizedSupplierTxDescription(*d.description));
        // Lets the user select and copy the description.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addSpacing(8);
        column->addWidget(why);
        column->addWidget(text);
        rows_ << why->text() + u" "_s + text->text();
    }

    // The media and goods-receipt buttons are rebuilt with the body.
    for (const QString& name : {u"voice"_s, u"receipt"_s, u"group"_s}) buttons_.remove(name);
    if (supplierRecordFilled(d.voiceUrl)) {
        auto* voice = new AppButton(suppliers_texts::detailVoice(), AppButton::Variant::Outlined, body_);
        voice->setIcon(glyphIcon(icons::play, AppColors::primaryColor(), 18));
        voice->setObjectName(u"record_voice"_s);
        buttons_.insert(u"voice"_s, voice);
        // Copied for the click handler, because d is a reference that need not outlive this call.
        const QString address = *d.voiceUrl;
        connect(voice, &QPushButton::clicked, this, [this, address] { supplierRecordOpen(container_, address); });
        column->addSpacing(8);
        column->addWidget(voice, 0, Qt::AlignLeft);
        // The text of a voice note appears only under its button; without a recording it is not
        // shown.
        if (supplierRecordFilled(d.voiceText)) {
            QLabel* said = wrappedTextLabel(u"hint"_s, body_);
            said->setObjectName(u"recordVoiceText"_s);
            said->setText(*d.voiceText);
            column->addWidget(said);
            rows_ << said->text();
        }
    }
    if (supplierRecordFilled(d.imageUrl)) {
        const QString address = *d.imageUrl;
        photo_ = new SupplierRecordPhoto(
            container_.clock(), address, [this, address] { supplierRecordOpen(container_, address); }, body_);
        column->addSpacing(8);
        column->addWidget(photo_);
    }
    if (d.supplierInvoiceId || groupId_) {
        auto* group = new AppButton(suppliers_texts::detailOpenDelivery(), AppButton::Variant::Outlined, body_);
        group->setIcon(glyphIcon(icons::inbox, AppColors::primaryColor(), 18));
        group->setObjectName(u"record_group"_s);
        buttons_.insert(u"group"_s, group);
        connect(group, &QPushButton::clicked, this, [this] { openGroup(); });
        auto* receipt = new AppButton(suppliers_texts::detailOpenReceipt(), AppButton::Variant::Outlined, body_);
        receipt->setIcon(glyphIcon(icons::inventory, AppColors::primaryColor(), 18));
        receipt->setObjectName(u"record_receipt"_s);
        buttons_.insert(u"receipt"_s, receipt);
        connect(receipt, &QPushButton::clicked, this, [this] { openReceipt(); });
        // At most one of the two is visible. Receipt 12 with no known group shows the receipt
        // button; once the lookup answers with group 5, the rebuilt body shows the group button
        // instead. For a cancelled record the receipt button is hidden, but a known group can
        // still be opened.
        group->setVisible(groupId_.has_value());
        receipt->setVisible(!groupId_ && d.supplierInvoiceId && !d.isCancelled);
        column->addSpacing(8);
        column->addWidget(group, 0, Qt::AlignLeft);
        column->addWidget(receipt, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    // On a rebuild the holder is already on screen, so no show of a parent will bring the new body
    // up with it.
    body_->show();
}

// Decides which changes are offered. The user must be the owner or hold the right for this kind of
// record, and the record must not be cancelled. A payment then gets Cancel, Edit and Delete;
// income from a receipt outside any group gets Cancel and Delete; income whose receipt is in a
// group gets none of the three.
void SupplierTransactionDetailDialog::renderActions() {
    const SupplierTransactionDetail* d = record();
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Waiting for groupResolved_ keeps the buttons from appearing and then vanishing when a group
    // turns up.
    bool offered = d && groupResolved_ && !d->isCancelled;
    if (d) {
        const bool income = d->isIncome();
        if (income && d->supplierInvoiceId && groupId_) offered = false;
        const SellerPermissions& may = caps.permissions;
        if (!(caps.isOwner || (income ? may.manageSupplierIncome : may.manageSupplierExpense))) offered = false;
    }
    const bool editable = offered && !(d->isIncome() && d->supplierInvoiceId);
    // Indexing relies on the constructor having registered these three names; for a missing one
    // the pointer would be null.
    buttons_[u"cancel"_s]->setVisible(offered);
    buttons_[u"edit"_s]->setVisible(editable);
    buttons_[u"delete"_s]->setVisible(offered);
    // A running write disables the buttons but leaves them in place, so the row does not jump.
    for (const QString& name : {u"cancel"_s, u"edit"_s, u"delete"_s}) buttons_[name]->setEnabled(!busy_);
    titleSpinner_->setVisible(container_.read(supplierTransactionDetailProvider(transactionId_)).isLoading() || busy_);
}

void SupplierTransactionDetailDialog::cancelRecord() { takeBack(false); }
void SupplierTransactionDetailDialog::deleteRecord() { takeBack(true); }

// The common path of Cancel and Delete: ask, write, then close on success. After a failure the
// dialog stays open with its buttons enabled again.
void SupplierTransactionDetailDialog::takeBack(bool remove) {
    const SupplierTransactionDetail* d = record();
    if (!d || busy_) return;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // The linked receipt can be taken back too only when there is one and the user is the owner or
    // may manage deliveries. Everyone else is asked without the box.
    const bool offerBox =
        d->isIncome() && d->supplierInvoiceId && (caps.isOwner || caps.permissions.manageSupplierDelivery);
    SupplierRecordQuestion question =
        remove
            ? SupplierRecordQuestion{suppliers_texts::detailDeleteQuestion(), suppliers_texts::detailDeleteBody(),
                                     suppliers_texts::detailDeleteLinked(), suppliers_texts::detailDeleteConfirm(),
                                     offerBox}
            : SupplierRecordQuestion{suppliers_texts::detailCancelQuestion(), suppliers_texts::detailCancelBody(),
                                     suppliers_texts::detailCancelLinked(), suppliers_texts::detailCancel(), offerBox};
    QPointer<SupplierTransactionDetailDialog> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, auto question, bool remove, qint64 supplierId,
                  qint64 transactionId) -> QCoro::Task<void> {
        // Read now because the question is moved away in the next statement.
        const bool offerBox = question.offerCheckbox;
        const std::optional<bool> answer = co_await askSupplierRecordQuestion(self, std::move(question));
        // No answer means the question was dismissed. An answer of false is still a confirmation,
        // only without the linked receipt.
        if (!answer || !self || !self->isOpen()) co_return;
        const bool withReceipt = offerBox && *answer;
        // Set only after the confirmation, so a dismissed question leaves no busy state to undo.
        self->busy_ = true;
        self->renderActions();
        SupplierRecordChangeOutcome outcome;
        if (remove)
            outcome = co_await deleteSupplierRecord(*c, supplierId, transactionId, withReceipt);
        else
            outcome = co_await cancelSupplierRecord(*c, supplierId, transactionId, withReceipt);
        // The write may have succeeded although the dialog was closed meanwhile; then there is
        // nothing left here to update.
        if (!self || !self->isOpen()) co_return;
        self->busy_ = false;
        self->renderActions();
        if (outcome.result != SupplierRecordChange::done) {
            // The service's own message is used when the outcome carries a failure, and a general
            // one otherwise. Leaving here keeps changed_ as it was.
            showError(self, outcome.failure ? outcome.failure->message : ApiFailure::genericMessage());
            co_return;
        }
        const QString fallback = remove ? suppliers_texts::detailDeleteDone() : suppliers_texts::detailCancelDone();
        // This dialog closes right after the message, so the message is shown on the anchor if
        // there is one and on the dialog only as a fallback.
        QWidget* anchor = self->anchor();
        showSuccess(anchor ? anchor : self.data(),
                    outcome.message && !outcome.message->isEmpty() ? *outcome.message : fallback);
        // The write has reloaded the supplier's data already.
        self->changed_ = true;
        self->closeDialog(true);
    };
    spawn(run(self, c, std::move(question), remove, supplierId_, transactionId_), this);
}

// Used after the receipt and group dialogs report a change. The reload is started here, and
// changed_ makes a later Close report the change as well.
void SupplierTransactionDetailDialog::afterChange(bool close) {
    changed_ = true;
    invalidateSupplierData(container_, supplierId_);
    if (close && isOpen()) closeDialog(true);
}

// The edit dialog gets its own copy of the record, since shown_ may be replaced while it is open.
// This dialog stays open after the edit and shows the reloaded record.
void SupplierTransactionDetailDialog::editRecord() {
    const SupplierTransactionDetail* d = record();
    if (!d || busy_) return;
    QPointer<SupplierTransactionDetailDialog> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, qint64 supplierId, SupplierTransactionDetail record) -> QCoro::Task<void> {
        const bool saved = co_await showSupplierTransactionEditDialog(self, *c, supplierId, std::move(record));
        if (!saved || !self || !self->isOpen()) co_return;
        // The edit has reloaded the supplier's data, this record's detail among it.
        self->changed_ = true;
    };
    spawn(run(self, c, supplierId_, *d), this);
}

void SupplierTransactionDetailDialog::openReceipt() {
    const SupplierTransactionDetail* d = record();
    if (!d || !d->supplierInvoiceId) return;
    QPointer<SupplierTransactionDetailDialog> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, qint64 invoiceId) -> QCoro::Task<void> {
        // The dialogs come through a provider as functions. When none is set for receipts, the
        // click does nothing.
        const SupplierReceiptDialogs dialogs = c->read(supplierReceiptDialogsProvider);
        if (!dialogs.invoice) co_return;
        const bool changed = co_await dialogs.invoice(self, *c, invoiceId);
        if (!changed || !self || !self->isOpen()) co_return;
        self->afterChange(false);
    };
    spawn(run(self, c, *d->supplierInvoiceId), this);
}

void SupplierTransactionDetailDialog::openGroup() {
    if (!groupId_) return;
    QPointer<SupplierTransactionDetailDialog> self(this);
    ProviderContainer* c = &container_;
    auto run = [](auto self, auto c, qint64 groupId) -> QCoro::Task<void> {
        const SupplierReceiptDialogs dialogs = c->read(supplierReceiptDialogsProvider);
        if (!dialogs.group) co_return;
        const bool changed = co_await dialogs.group(self, *c, groupId);
        if (!changed || !self || !self->isOpen()) co_return;
        // The group may have changed: look it up again once the record is back.
        self->resolvedInvoiceId_ = -1;
        // With -1 stored, a record with receipt 12 no longer matches and lookUpGroup() asks again.
        // With 12 still stored it would return at once and keep the old group.
        self->afterChange(false);
    };
    spawn(run(self, c, *groupId_), this);
}

// Returns null when the context has no overlay host. The host is looked up before the dialog is
// created, so in that case no dialog is left without an owner.
SupplierTransactionDetailDialog* openSupplierTransactionDetail(QWidget* context, ProviderContainer& container,
                                                               qint64 supplierId, qint64 transactionId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new SupplierTransactionDetailDialog(container, supplierId, transactionId);
    host->open(dialog, {.width = 560 + 48, .maxWidth = 640});
    return dialog;
}

QCoro::Task<bool> showSupplierTransactionDetailDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                                      qint64 transactionId) {
    SupplierTransactionDetailDialog* dialog =
        openSupplierTransactionDetail(context, container, supplierId, transactionId);
    if (!dialog) co_return false;
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (!frame) co_return false;
    // True only when the dialog was closed with a true result; closing without any value counts as
    // no change.
    const QVariant result = co_await frame->result();
    co_return result.isValid() && result.toBool();
}

// Gives one of three answers: nothing when dismissed or when there is no host, true when confirmed
// with the box ticked, false when confirmed without it. If no box was offered a confirmation is
// also false, so the caller must test for a value first and not treat false as a refusal.
QCoro::Task<std::optional<bool>> askSupplierRecordQuestion(QWidget* context, SupplierRecordQuestion question) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(u"supplierRecordQuestion"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = wrappedTextLabel(u"dialogTitle"_s, content);
    title->setText(question.title);
    column->addWidget(title);
    QLabel* body = wrappedTextLabel(u"body"_s, content);
    body->setText(question.body);
    column->addWidget(body);
    QCheckBox* box = nullptr;
    if (question.offerCheckbox) {
        box = new QCheckBox(question.checkbox, content);
        box->setObjectName(u"linkedReceiptBox"_s);
        // Ticked from the start: confirming takes the linked receipt along unless the user unticks
        // it.
        box->setChecked(true);
        column->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Two buttons both reading "Bekor qilish" would not say which one cancels the record.
    const QString decline = question.confirmLabel == suppliers_texts::detailCancel() ? l10n::tr(u"Нет", u"Yo'q")
                                                                                     : suppliers_texts::detailCancel();
    auto* no = new AppButton(decline, AppButton::Variant::Text, content);
    no->setObjectName(u"questionDecline"_s);
    auto* yes = new AppButton(question.confirmLabel, AppButton::Variant::Filled, content);
    yes->setObjectName(u"questionConfirm"_s);
    setTone(yes, u"dangerFill"_s);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    OverlayDialog* dialog = host->open(content, {.width = 480});
    QObject::connect(no, &QPushButton::clicked, dialog, &OverlayDialog::dismiss);
    // The box may be null here, which stands for a question without one. Otherwise it belongs to
    // the dialog's content and exists as long as the button can be clicked.
    QObject::connect(yes, &QPushButton::clicked, dialog,
                     [dialog, box] { dialog->done(box ? box->isChecked() : false); });
    const QVariant result = co_await dialog->result();
    // An invalid result has to be caught before toBool(), which would turn it into false and make
    // a dismissal look like a confirmation.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}
