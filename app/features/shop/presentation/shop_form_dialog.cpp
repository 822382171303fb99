/*
 * Runs the form that creates a shop, from opening it in the overlay to the message of success. The
 * currency list comes from a provider, and each change of it redraws the box, a loading row or an
 * error with a retry button. submit() checks the name, locks the form through saving_ and starts
 * createShop; a refusal unlocks the form with the typed values kept, and success closes it.
 * chosenCurrency_ carries the choice across redraws, since the box is emptied and filled anew each
 * time.
 */
#include "features/shop/presentation/shop_form_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop/shop_controller.h"
#include "features/shop/shop_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Most characters that the fields accept; the line edits cut off anything longer.
constexpr int shopFormNameLimit = 120;
constexpr int shopFormAddressLimit = 255;

// Code "UZS" with name "So'm" gives "UZS — So'm"; with only one of them, that one stands alone;
// with neither, id 7 gives "#7". Blanks count as missing.
QString shopFormCurrencyLabel(const Currency& c) {
    const QString code = c.code.value_or(QString()).trimmed();
    const QString name = c.name.value_or(QString()).trimmed();
    if (code.isEmpty()) return name.isEmpty() ? u'#' + QString::number(c.id) : name;
    return name.isEmpty() ? code : code + u" — "_s + name;
}
}  // namespace

ShopFormDialog::ShopFormDialog(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container) {
    setObjectName(u"shopFormDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    column->addSpacing(4);

    nameLabel_ = plainLabel(u"inputLabel"_s, this);
    name_ = new QLineEdit(this);
    name_->setObjectName(u"shopName"_s);
    name_->setMaxLength(shopFormNameLimit);
    connect(name_, &QLineEdit::returnPressed, this, [this] { submit(); });
    // textEdited fires for the user's typing only, so an error goes away as soon as the name is
    // being corrected.
    connect(name_, &QLineEdit::textEdited, this, [this] { error_->hide(); });
    column->addWidget(nameLabel_);
    column->addWidget(name_);

    addressLabel_ = plainLabel(u"inputLabel"_s, this);
    address_ = new QLineEdit(this);
    address_->setObjectName(u"shopAddress"_s);
    address_->setMaxLength(shopFormAddressLimit);
    connect(address_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(addressLabel_);
    column->addWidget(address_);

    currencyLabel_ = plainLabel(u"inputLabel"_s, this);
    currency_ = new QComboBox(this);
    currency_->setObjectName(u"shopCurrency"_s);
    // activated fires only when the user picks a row, so filling the box in code never counts as a
    // choice. The loading row carries no id and is passed over.
    connect(currency_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = currency_->itemData(index);
        if (id.isValid()) chosenCurrency_ = id.toLongLong();
    });
    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(8);
    currencyNote_ = plainLabel(u"caption"_s, this, true);
    currencyNote_->setObjectName(u"currencyNote"_s);
    currencyRetry_ = new AppButton(AppButton::Variant::Text, this);
    currencyRetry_->setObjectName(u"currencyRetry"_s);
    // Makes the provider load again; the subscription below then redraws the box with the outcome.
    connect(currencyRetry_, &QPushButton::clicked, this, [this] { container_.invalidate(currenciesProvider); });
    noteRow->addWidget(currencyNote_, 1);
    noteRow->addWidget(currencyRetry_);
    column->addWidget(currencyLabel_);
    column->addWidget(currency_);
    column->addLayout(noteRow);

    error_ = plainLabel(u"body"_s, this, true);
    error_->setObjectName(u"shopFormError"_s);
    setTone(error_, u"danger"_s);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(4);
    const DialogActionRow actions = dialogActionRow(this, u"createShop"_s);
    cancel_ = actions.cancel;
    create_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(create_, &QPushButton::clicked, this, [this] { submit(); });
    column->addLayout(actions.row);

    // Comes after all widgets are made, because both the listener and retranslate() reach into
    // them. retranslate() also draws the currency state as it is now, before any change is
    // announced.
    subscriptions_ += container_.listen(currenciesProvider, [this] { renderCurrencies(); });
    retranslate();
}

void ShopFormDialog::retranslate() {
    title_->setText(shop_texts::formTitle());
    nameLabel_->setText(shop_texts::nameLabel() + u" *"_s);
    name_->setPlaceholderText(shop_texts::namePlaceholder());
    addressLabel_->setText(shop_texts::addressLabel());
    address_->setPlaceholderText(shop_texts::addressPlaceholder());
    currencyLabel_->setText(shop_texts::currencyLabel());
    currencyRetry_->setText(shop_texts::retry());
    cancel_->setText(shop_texts::cancel());
    create_->setText(shop_texts::create());
    // Only the form's own message can be put into the new language; a refusal from the service
    // stays as it came. The "required" property tells the two apart.
    if (error_->property("required").toBool()) error_->setText(shop_texts::required());
    renderCurrencies();
}

// From here on a change of the currency list no longer redraws a closed form.
void ShopFormDialog::dialogClosed() { subscriptions_.clear(); }

std::optional<qint64> ShopFormDialog::currencyId() const {
    const QVariant id = currency_->currentData();
    // The loading row and an empty box have no data, so the draft then goes out without a
    // currency.
    if (!id.isValid()) return std::nullopt;
    return id.toLongLong();
}

// Draws one of four states: a filled box, a disabled row while loading, an empty disabled box for
// an empty list, or the note with the retry button after a failure.
void ShopFormDialog::renderCurrencies() {
    const AsyncValue<QList<Currency>> currencies = container_.read(currenciesProvider);
    const QList<Currency>* list = currencies.valueIf();
    // Clearing and filling would otherwise emit the box's index signals.
    const QSignalBlocker block(currency_);
    currency_->clear();
    if (list && !list->isEmpty()) {
        // The one chosen before, else the sum, else the first.
        int pick = 0;
        for (qsizetype i = 0; i < list->size(); ++i) {
            const Currency& c = list->at(i);
            currency_->addItem(shopFormCurrencyLabel(c), c.id);
            // With 3 chosen before and the ids 1, 2, 3 the pick is index 2. If the chosen one is
            // no longer listed, or nothing was chosen and there is no "UZS", it stays at 0.
            if (chosenCurrency_ ? c.id == *chosenCurrency_ : c.code == u"UZS"_s) pick = int(i);
        }
        currency_->setCurrentIndex(pick);
        // The automatic pick is remembered too, so a later reload keeps it even if the order of
        // the list changes.
        chosenCurrency_ = list->at(pick).id;
    } else if (!list && !currencies.hasError()) {
        currency_->addItem(shop_texts::currenciesLoading());
    }
    currency_->setEnabled(list && !list->isEmpty() && !saving_);
    // If a list is still at hand despite an error, the box stays and no failure is shown.
    const bool failed = !list && currencies.hasError();
    currency_->setVisible(!failed);
    currencyNote_->setVisible(failed);
    currencyRetry_->setVisible(failed);
    if (failed) currencyNote_->setText(shop_texts::currenciesFailed() + u": "_s + currencies.error().message);
}

void ShopFormDialog::render() {
    create_->setBusy(saving_);
    cancel_->setEnabled(!saving_);
    name_->setReadOnly(saving_);
    address_->setReadOnly(saving_);
    // The box is enabled there and depends on saving_ as well as on the list.
    renderCurrencies();
}

void ShopFormDialog::submit() {
    // Return in either field and the create button all end here, so a second press during a
    // request, or one after closing, must do nothing.
    if (saving_ || hasClosed()) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error_->setProperty("required", true);
        error_->setText(shop_texts::required());
        error_->show();
        name_->setFocus();
        return;
    }
    error_->setProperty("required", false);
    error_->hide();
    // Set before the request starts, so that the lock already holds while it is under way.
    saving_ = true;
    render();
    // currencyId() reads the box that render() has just refilled; chosenCurrency_ makes sure it is
    // the same currency as before.
    ShopDraft draft{name, address_->text().trimmed(), currencyId()};
    spawn(createShop(container_, std::move(draft)), this, [this](const CreateShopOutcome& outcome) {
        if (!outcome.created()) {
            saving_ = false;
            // A failure without a text leaves the line hidden instead of showing an empty one.
            error_->setText(outcome.failure ? outcome.failure->message : QString());
            error_->setVisible(!error_->text().isEmpty());
            render();
            return;
        }
        // Taken before closing, because the message of success is shown on this widget once the
        // form has gone.
        QWidget* anchorWidget = anchor();
        closeDialog();
        if (anchorWidget) showSuccess(anchorWidget, shop_texts::created());
    });
}

ShopFormDialog* openCreateShopDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the form is made, so no dialog without an owner is left behind.
    if (!host) return nullptr;
    auto* dialog = new ShopFormDialog(container);
    host->open(dialog, {.width = 480, .maxWidth = 520, .initialFocus = dialog->nameField()});
    return dialog;
}

QCoro::Task<void> showCreateShopDialog(QWidget* context, ProviderContainer& container) {
    ShopFormDialog* dialog = openCreateShopDialog(context, container);
    if (!dialog) co_return;
    // A guarded pointer, which turns null if the frame is destroyed. The coroutine ends when the
    // dialog gives its result, whatever that is, or at once if there is no frame.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
