/*
 * Shows a shop's catalog order settings and saves each change as soon as it is made. Four optional
 * fields hold the state: the settings, the load error, the field being saved and the save error.
 * The loading and saving coroutines only change these fields and then call render(), which derives
 * the visible page and the state of the controls from them. A change is shown before the service
 * confirms it and is taken back if the save fails.
 */
#include "features/orders_inbox/presentation/catalog_order_settings_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/orders_inbox/orders_inbox_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "theme/app_colors.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// These names mark which field is being saved, so that render() shows the spinner beside the right
// control.
const QString catalogRequireStockField = u"require_stock"_s;
const QString catalogOutOfStockField = u"out_of_stock_display"_s;
}  // namespace

// Builds the widgets without texts or values. retranslate() and load() come last because they, and
// the render() behind them, use every widget made here.
CatalogOrderSettingsDialog::CatalogOrderSettingsDialog(ProviderContainer& container, QWidget* parent)
    : DialogContent(parent), container_(container) {
    setObjectName(u"catalogOrderSettingsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    stack_ = new QStackedWidget(this);
    // The error view's action loads again from the beginning.
    errorView_ = new ErrorView(
        QString(), [this] { load(); }, stack_);
    loading_ = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->setContentsMargins(0, 40, 0, 40);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    form_ = new QWidget(stack_);
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    // The value and the empty callback are placeholders; render() sets both once the settings are
    // there.
    requireStock_ = new SwitchRow(QString(), QString(), true, {}, std::nullopt, nullptr, form_);
    requireStock_->setObjectName(u"requireStockRow"_s);
    form->addWidget(requireStock_);
    auto* divider = new QFrame(form_);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", u"divider"_s);
    form->addWidget(divider);
    auto* sectionRow = new QHBoxLayout;
    sectionTitle_ = plainLabel({}, form_);
    sectionTitle_->setObjectName(u"outOfStockTitle"_s);
    QFont semi = sectionTitle_->font();
    semi.setWeight(QFont::DemiBold);
    sectionTitle_->setFont(semi);
    sectionRow->setSpacing(8);
    sectionRow->addWidget(sectionTitle_);
    sectionSpinner_ = new Spinner(16, 2, {}, form_);
    sectionRow->addWidget(sectionSpinner_, 0, Qt::AlignVCenter);
    sectionRow->addStretch(1);
    form->addLayout(sectionRow);
    // A button group is exclusive by default, so checking one option unchecks the other.
    auto* group = new QButtonGroup(form_);
    // Makes one option with its hint. The widgets come back through the reference parameters,
    // while the click handler holds its own copy of the value, as it outlives this call.
    const auto option = [&](QRadioButton*& radio, QLabel*& hint, const QString& name, const QString& value) {
        radio = new QRadioButton(form_);
        radio->setObjectName(name);
        group->addButton(radio);
        form->addWidget(radio);
        hint = plainLabel(u"hint"_s, form_, true);
        hint->setContentsMargins(26, 0, 0, 4);
        form->addWidget(hint);
        // clicked comes from the user's action and not from setChecked(), so render() can set the
        // buttons without starting a save.
        connect(radio, &QRadioButton::clicked, this, [this, value] {
            // Choosing the option already in force sends nothing.
            if (settings_ && settings_->outOfStockDisplay != value) save(std::nullopt, value);
            // Qt has already moved the mark by now. If save() refused the change because another
            // is under way, this puts the mark back to what settings_ says.
            render();
        });
    };
    option(hide_, hideHint_, u"hideOption"_s, u"hide"_s);
    option(unavailable_, unavailableHint_, u"unavailableOption"_s, u"unavailable"_s);
    checksOff_ = plainLabel(u"hint"_s, form_, true);
    checksOff_->setObjectName(u"checksOffNote"_s);
    form->addWidget(checksOff_);
    saveErrorLabel_ = plainLabel({}, form_, true);
    saveErrorLabel_->setObjectName(u"saveError"_s);
    setTone(saveErrorLabel_, u"danger"_s);
    form->addWidget(saveErrorLabel_);
    stack_->addWidget(errorView_);
    stack_->addWidget(loading_);
    stack_->addWidget(form_);
    column->addWidget(stack_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = new AppButton(QString(), AppButton::Variant::Text, this);
    close_->setObjectName(u"settingsClose"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    buttons->addWidget(close_);
    column->addLayout(buttons);
    retranslate();
    load();
}

void CatalogOrderSettingsDialog::retranslate() {
    title_->setText(orders_inbox_texts::settingsTitle());
    requireStock_->setTitle(orders_inbox_texts::requireStockTitle());
    requireStock_->setSubtitle(orders_inbox_texts::requireStockSubtitle());
    sectionTitle_->setText(orders_inbox_texts::outOfStockTitle());
    hide_->setText(orders_inbox_texts::hideOption());
    hideHint_->setText(orders_inbox_texts::hideSubtitle());
    unavailable_->setText(orders_inbox_texts::unavailableOption());
    unavailableHint_->setText(orders_inbox_texts::unavailableSubtitle());
    checksOff_->setText(orders_inbox_texts::checksOff());
    close_->setText(orders_inbox_texts::close());
}

// Both results are cleared first, since render() takes "no error and no settings" to mean loading.
void CatalogOrderSettingsDialog::load() {
    loadError_.reset();
    settings_.reset();
    render();
    spawn(runLoad(this), this);
}

// The dialog may be closed while the request runs, so it is held by a QPointer and checked after
// the await, before any member is touched.
QCoro::Task<void> CatalogOrderSettingsDialog::runLoad(QPointer<CatalogOrderSettingsDialog> self) {
    ProviderContainer& container = self->container_;
    const qint64 shopId = container.read(ordersInboxShopIdProvider);
    OrdersInboxRepository& repository = container.read(ordersInboxRepositoryProvider);
    const ApiResult<CatalogOrderSettings> result = co_await repository.catalogOrderSettings(shopId);
    if (!self) co_return;
    if (result.isSuccess())
        self->settings_ = result.data();
    else
        self->loadError_ = result.failure().message;
    self->render();
}

// Lets through one save at a time, and none before the settings are loaded. The settings kept for
// undoing a change are thus never those of another unconfirmed one. Each caller passes one field
// and leaves the other empty.
void CatalogOrderSettingsDialog::save(std::optional<bool> requireStock, std::optional<QString> outOfStockDisplay) {
    if (!settings_ || savingField_) return;
    spawn(runSave(this, requireStock, std::move(outOfStockDisplay)), this);
}

QCoro::Task<void> CatalogOrderSettingsDialog::runSave(QPointer<CatalogOrderSettingsDialog> self,
                                                      std::optional<bool> requireStock,
                                                      std::optional<QString> outOfStockDisplay) {
    // A QCoro task starts at once, so everything up to the await runs inside save(): settings_ is
    // still set here, and savingField_ is set before another click can arrive.
    const CatalogOrderSettings before = *self->settings_;
    self->savingField_ = requireStock ? catalogRequireStockField : catalogOutOfStockField;
    self->saveError_.reset();
    // Shows the new value at once. The arguments here go out-of-stock display first, the reverse
    // of save().
    self->settings_ = before.copyWith(outOfStockDisplay, requireStock);
    self->render();
    ProviderContainer& container = self->container_;
    const qint64 shopId = container.read(ordersInboxShopIdProvider);
    OrdersInboxRepository& repository = container.read(ordersInboxRepositoryProvider);
    const ApiResult<CatalogOrderSettings> result =
        co_await repository.updateCatalogOrderSettings(outOfStockDisplay, requireStock, shopId);
    if (!self) co_return;
    self->savingField_.reset();
    if (result.isSuccess()) {
        // What the service answered replaces the assumed value, even where the two differ.
        self->settings_ = result.data();
    } else {
        // Undoes the change: a switch turned from on to off goes back to on, with the message
        // shown below the form.
        self->settings_ = before;
        self->saveError_ = result.failure().message;
    }
    self->render();
}

// A load error wins over everything, then missing settings mean loading, and only past both checks
// may settings_ be read. It changes no state, so it can be called after any change.
void CatalogOrderSettingsDialog::render() {
    if (loadError_) {
        errorView_->setMessage(*loadError_);
        stack_->setCurrentWidget(errorView_);
        return;
    }
    if (!settings_) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    stack_->setCurrentWidget(form_);
    const bool saving = savingField_.has_value();
    const bool on = settings_->requireStock;
    requireStock_->setValue(on);
    requireStock_->setBusy(savingField_ == catalogRequireStockField);
    // While a save runs the switch has no callback, so using it starts nothing.
    if (saving)
        requireStock_->setOnChanged({});
    else
        requireStock_->setOnChanged([this](bool value) { save(value, std::nullopt); });
    // With the check off the title takes the hint role; an invalid QVariant removes the property
    // again. The style sheet does not follow a property by itself, hence the repolish.
    sectionTitle_->setProperty("role", on ? QVariant() : QVariant(u"hint"_s));
    repolish(sectionTitle_);
    sectionSpinner_->setVisible(savingField_ == catalogOutOfStockField);
    hide_->setChecked(settings_->outOfStockDisplay == u"hide"_s);
    unavailable_->setChecked(settings_->outOfStockDisplay == u"unavailable"_s);
    // The options matter only while the stock check is on, and they are locked during a save. The
    // casts give the list's pointers one common type.
    for (QWidget* w : {static_cast<QWidget*>(hide_), static_cast<QWidget*>(hideHint_),
                       static_cast<QWidget*>(unavailable_), static_cast<QWidget*>(unavailableHint_)})
        w->setEnabled(on && !saving);
    checksOff_->setVisible(!on);
    saveErrorLabel_->setVisible(saveError_.has_value());
    if (saveError_) saveErrorLabel_->setText(*saveError_);
}

// Returns null when the context has no overlay host. The dialog is created only after that check,
// so none is left without an owner.
OverlayDialog* openCatalogOrderSettingsDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    return host->open(new CatalogOrderSettingsDialog(container), {.width = 480 + 48, .maxWidth = 480 + 48});
}

// Finishes when the dialog gives its result, which is dropped since changes are saved as they are
// made, or at once when no dialog could be opened.
QCoro::Task<void> showCatalogOrderSettingsDialog(QWidget* context, ProviderContainer& container) {
    QPointer<OverlayDialog> dialog = openCatalogOrderSettingsDialog(context, container);
    if (!dialog) co_return;
    (void)co_await dialog->result();
}
