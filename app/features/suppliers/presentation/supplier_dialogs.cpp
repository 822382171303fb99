/*
 * Opens the add and edit dialogs for a supplier's card and runs the photo upload, as coroutines
 * that end once the user is done. Both dialogs share one form: a derived class fills the fields,
 * its submit() checks them and spawns save(), and save() awaits the service, then closes the
 * dialog with a toast or puts the failure in the form error line. The edit dialog answers through
 * the dialog's own result, the add dialog through a shared optional that save() fills before
 * closing. Widgets can go away during an await, so the code holds them in QPointer and looks again
 * after resuming.
 */
#include "features/suppliers/presentation/supplier_dialogs.h"

#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "router/navigator.h"
#include "shared/format/phone.h"
#include "shared/format/phone_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/text_field.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// uploadSupplierImage() reads its picker through the container, so an override of this provider
// replaces the file dialog without touching the upload.
const Provider<SupplierImagePicker> supplierImagePickerProvider([](Ref) {
    return SupplierImagePicker{[](QWidget* parent) { return uploads::pickImages(parent, false); }};
});

namespace {

constexpr int supplierCardDialogWidth = 440;

// The padding is added for both sides so that the form itself keeps its 440: with a padding of 24,
// for example, the dialog would be 488 wide. The same value as maxWidth holds it there.
DialogOptions supplierCardDialogOptions(QWidget* focus) {
    DialogOptions o;
    o.width = supplierCardDialogWidth + 2 * o.padding;
    o.maxWidth = o.width;
    o.initialFocus = focus;
    return o;
}

// What is sent for a typed local part: nothing without digits.
QString supplierPhoneToSend(const QString& fieldText) {
    // A text without a digit counts as no phone and gives an empty string. Otherwise the local
    // part is turned into the number to send, "90 123 45 67" becoming "+998901234567".
    return phone::digitsOf(fieldText).isEmpty() ? QString() : clientphone::reFormatPhone(fieldText);
}

// Name, phone and address, a form error line and the two buttons: what both card dialogs show.
class SupplierCardForm : public DialogContent {
public:
    // Title and labels get no text here, because a virtual retranslate() called from this
    // constructor would not reach the derived class; both derived constructors call it themselves
    // once their members are ready. The lambdas below may call the virtual submit() and
    // cancelled(), since they run on later user input.
    explicit SupplierCardForm(ProviderContainer& container) : container_(container) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"supplierDialogTitle"_s);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->setObjectName(u"supplierNameField"_s);
        name_->edit()->setObjectName(u"supplierName"_s);
        column->addWidget(name_);
        phone_ = new PhoneField(this);
        phone_->setObjectName(u"supplierPhoneField"_s);
        phone_->edit()->setObjectName(u"supplierPhone"_s);
        column->addWidget(phone_);
        address_ = new TextField(this);
        address_->setObjectName(u"supplierAddressField"_s);
        address_->edit()->setObjectName(u"supplierAddress"_s);
        address_->edit()->addAction(glyphIcon(icons::location, AppTheme::colors().secondaryText, 20),
                                    QLineEdit::LeadingPosition);
        column->addWidget(address_);

        formError_ = plainLabel(u"error"_s, this, true);
        formError_->setObjectName(u"formError"_s);
        formError_->hide();
        column->addWidget(formError_);

        const DialogActionRow actions = dialogActionRow(this, u"submitButton"_s);
        cancel_ = actions.cancel;
        submit_ = actions.primary;
        submit_->setBusyMark(buttonSpinner());
        column->addLayout(actions.row);

        // Enter walks from name to phone to address and submits from there, so the address field
        // is a second way into submit() beside the button.
        connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { phone_->edit()->setFocus(); });
        phone_->setOnSubmitted([this](const QString&) { address_->edit()->setFocus(); });
        connect(address_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { cancelled(); });
        connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    }

    QWidget* firstField() const { return name_->edit(); }

protected:
    // setBusy() leaves the text fields enabled, so an implementation has to return early while
    // busy_ is set, or a second Enter in the address field would send the card twice.
    virtual void submit() = 0;
    virtual void cancelled() { closeDialog(); }

    void retranslateForm() {
        name_->setLabel(suppliers_texts::nameLabel());
        phone_->setLabel(suppliers_texts::phoneLabel());
        address_->setLabel(suppliers_texts::addressLabel());
        cancel_->setText(suppliers_texts::cancel());
        // These two fields are given no other error text than "required", so one that is showing
        // can be rewritten in the new language without remembering its cause.
        if (!name_->error().isEmpty()) name_->setError(suppliers_texts::required());
        if (!phone_->error().isEmpty()) phone_->setError(suppliers_texts::required());
    }

    // An empty text also hides the line, so it takes no room in the column.
    void setFormError(const QString& text) {
        formError_->setText(text);
        formError_->setVisible(!text.isEmpty());
    }

    void setBusy(bool busy) {
        busy_ = busy;
        cancel_->setEnabled(!busy);
        submit_->setBusy(busy);
    }

    // A live content pointer is not enough for save(): the dialog may be finished while its
    // content object still exists.
    bool isOpen() const { return dialog() && !dialog()->isFinished(); }

    ProviderContainer& container_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    PhoneField* phone_ = nullptr;
    TextField* address_ = nullptr;
    QLabel* formError_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

// The add form: a name and a selected shop are required, the phone is optional but must be
// complete once begun. The new supplier travels out through created_, shared with
// showAddSupplierDialog(), so the caller can read it whatever becomes of this widget after
// closing.
class AddSupplierContent final : public SupplierCardForm {
public:
    AddSupplierContent(ProviderContainer& container, const AddSupplierOptions& options,
                       std::shared_ptr<std::optional<SupplierListItem>> created)
        : SupplierCardForm(container), created_(std::move(created)) {
        setObjectName(u"addSupplierDialog"_s);
        name_->edit()->setText(options.initialName.value_or(QString()));
        phone_->edit()->setText(localDigits(options.initialPhone));
        retranslate();
    }

private:
    void retranslate() override {
        retranslateForm();
        title_->setText(suppliers_texts::addTitle());
        name_->setPlaceholder(suppliers_texts::nameHint());
        submit_->setText(suppliers_texts::addAction());
        // The form remembers the shop error by a flag and can write it anew; the message of a
        // failed request stays in the language it was written in.
        if (noShop_) setFormError(suppliers_texts::selectShop());
    }

    void submit() override {
        if (busy_) return;
        const QString name = name_->text().trimmed();
        const qsizetype digits = phone::digitsOf(phone_->text()).size();
        // Zero digits are accepted, 1 to 8 are an unfinished number, and 9 or more pass. Both
        // field errors are set before the return, so a blank name and a short phone show together.
        const bool phoneShort = digits >= 1 && digits < 9;
        name_->setError(name.isEmpty() ? suppliers_texts::required() : QString());
        phone_->setError(phoneShort ? suppliers_texts::required() : QString());
        if (name.isEmpty() || phoneShort) return;
        // Read on submitting and not when the dialog opens, so a shop chosen in between counts; 0
        // stands for no shop.
        noShop_ = container_.read(supplierShopIdProvider) == 0;
        if (noShop_) {
            setFormError(suppliers_texts::selectShop());
            return;
        }
        setBusy(true);
        setFormError({});
        const QString address = address_->text().trimmed();
        NewSupplier supplier{.name = name,
                             .phone = supplierPhoneToSend(phone_->text()),
                             .address = address.isEmpty() ? std::nullopt : std::optional<QString>(address)};
        spawn(save(std::move(supplier)), this);
    }

    // The answer counts only while the dialog is still open.
    QCoro::Task<void> save(NewSupplier supplier) {
        // The pointer and the container reference are taken before the await: the widget may be
        // destroyed while the request runs, and then neither "this" nor container_ can be used.
        QPointer<AddSupplierContent> self(this);
        ProviderContainer& container = container_;
        ApiResult<SupplierListItem> result = co_await addSupplier(container, std::move(supplier));
        if (!self || !self->isOpen()) co_return;
        self->setBusy(false);
        if (result.isFailure()) {
            self->setFormError(localizedMessage(result.failure()));
            co_return;
        }
        const SupplierListItem item = result.takeData();
        // The order matters: the anchor is read while the dialog is open, created_ is filled
        // before closeDialog() lets showAddSupplierDialog() go on and copy it, and nothing after
        // the close goes through self, which may be gone by then. An answer without an id leaves
        // item.id at 0 and opens no profile.
        QPointer<QWidget> anchor = self->anchor();
        *self->created_ = item;
        self->closeDialog(true);
        showSuccess(anchor, suppliers_texts::added());
        if (item.id > 0)
            container.read(navigatorProvider).push(SupplierRoutes::profile(item.id), supplierRouteExtra(item.name));
    }

    std::shared_ptr<std::optional<SupplierListItem>> created_;
    bool noShop_ = false;
};

// The edit form differs from the add form in its checks: a blank name goes to the form error line,
// the phone has no length check, and a locked supplier's number cannot be typed over.
class EditSupplierContent final : public SupplierCardForm {
public:
    EditSupplierContent(ProviderContainer& container, SupplierDetail supplier)
        : SupplierCardForm(container),
          supplier_(std::move(supplier)),
          locked_(supplier_.isBexloraUser.value_or(false)) {
        setObjectName(u"editSupplierDialog"_s);
        name_->edit()->setText(supplier_.name.value_or(QString()));
        phone_->edit()->setText(localDigits(supplier_.phoneNumber));
        address_->edit()->setText(supplier_.address.value_or(QString()));
        phone_->edit()->setEnabled(!locked_);
        retranslate();
    }

private:
    void retranslate() override {
        retranslateForm();
        title_->setText(suppliers_texts::editTitle());
        submit_->setText(suppliers_texts::save());
        phone_->setHelp(locked_ ? suppliers_texts::phoneLocked() : QString());
        if (emptyName_) setFormError(suppliers_texts::required());
    }

    void cancelled() override { closeDialog(false); }

    void submit() override {
        if (busy_) return;
        const QString name = name_->text().trimmed();
        emptyName_ = name.isEmpty();
        if (emptyName_) {
            setFormError(suppliers_texts::required());
            return;
        }
        setBusy(true);
        setFormError({});
        // A locked number goes out as stored and not as the field shows it, so "+998 90 111-22-33"
        // keeps its spaces and dashes.
        SupplierCardChange change{
            .supplierId = supplier_.id,
            .name = name,
            .phone = locked_ ? supplier_.phoneNumber.value_or(QString()) : supplierPhoneToSend(phone_->text()),
            .address = address_->text().trimmed()};
        spawn(save(std::move(change)), this);
    }

    QCoro::Task<void> save(SupplierCardChange change) {
        QPointer<EditSupplierContent> self(this);
        ProviderContainer& container = container_;
        const ApiResult<std::optional<SupplierDetail>> result =
            co_await updateSupplierCard(container, std::move(change));
        if (!self || !self->isOpen()) co_return;
        self->setBusy(false);
        if (result.isFailure()) {
            self->setFormError(localizedMessage(result.failure()));
            co_return;
        }
        QPointer<QWidget> anchor = self->anchor();
        self->closeDialog(true);
        showSuccess(anchor, suppliers_texts::saved());
    }

    // Declared before locked_, because members are initialised in this order and locked_ is
    // computed from supplier_, the constructor argument having been moved from by then.
    SupplierDetail supplier_;
    bool locked_;
    bool emptyName_ = false;
};

}  // namespace

QCoro::Task<std::optional<SupplierListItem>> showAddSupplierDialog(QWidget* context, ProviderContainer& container,
                                                                   AddSupplierOptions options) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host the dialog cannot open, and the answer is the same as for a cancel.
    if (!host) co_return std::nullopt;
    // Filled by the form's save() and left empty when the dialog is closed without a new supplier.
    // The await below therefore serves to wait for the close, and its value is dropped.
    auto created = std::make_shared<std::optional<SupplierListItem>>();
    auto* content = new AddSupplierContent(container, options, created);
    OverlayDialog* dialog = host->open(content, supplierCardDialogOptions(content->firstField()));
    (void)co_await dialog->result();
    co_return std::optional<SupplierListItem>(*created);
}

QCoro::Task<bool> showEditSupplierDialog(QWidget* context, ProviderContainer& container, SupplierDetail supplier) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content = new EditSupplierContent(container, std::move(supplier));
    OverlayDialog* dialog = host->open(content, supplierCardDialogOptions(content->firstField()));
    // An invalid QVariant turns into false, so a dialog closed without a value counts as not
    // saved.
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}

QCoro::Task<void> uploadSupplierImage(QWidget* context, ProviderContainer& container, qint64 supplierId) {
    QPointer<QWidget> page(context);
    // Kept as a local copy through the await: when the picker is a coroutine lambda, its captures
    // live in this object and must last until the task ends.
    const SupplierImagePicker picker = container.read(supplierImagePickerProvider);
    const QStringList paths = co_await picker.pick(context);
    if (!page || paths.isEmpty()) co_return;
    // Further paths are ignored. QCoro tasks start when they are created, so the upload is under
    // way before withLoading() takes it over.
    auto uploading = uploadSupplierPhoto(container, supplierId, paths.first());
    const ApiResult<Json> result = co_await withLoading(page.data(), std::move(uploading));
    // The toast needs the page as its anchor, so when the page is gone the outcome goes
    // unreported.
    if (!page) co_return;
    if (result.isSuccess())
        showSuccess(page, suppliers_texts::photoUpdated());
    else
        showError(page, localizedMessage(result.failure()));
}
