/*
 * Shows the selected shop's units in a combo box, with an extra entry that opens the form for a
 * new unit. unitId_ holds the choice, and rebuild() refills the box from it and the providers
 * whenever units, shop, language or id change. A user's pick goes through choose(), which updates
 * unitId_ and reports the unit through onChanged_.
 */
#include "core/units/widgets/unit_picker.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/units/shop_unit_providers.h"
#include "core/units/widgets/unit_dialogs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

UnitPicker::UnitPicker(ProviderContainer& container, std::optional<qint64> unitId, ChangeFn onChanged, QString label,
                       QWidget* parent)
    : QWidget(parent), container_(container), unitId_(unitId), onChanged_(std::move(onChanged)) {
    setObjectName(u"unitPicker"_s);
    setFixedWidth(fieldWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!label.isEmpty()) {
        label_ = plainLabel(u"inputLabel"_s, this);
        label_->setText(label);
        column->addWidget(label_);
    }
    combo_ = new QComboBox(this);
    combo_->setObjectName(u"unitCombo"_s);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(3);
    column->addWidget(combo_);
    // The progress mark sits at the field's end while the units load.
    progress_ = new Spinner(14, 2, {}, combo_);
    progress_->setAttribute(Qt::WA_TransparentForMouseEvents);
    progress_->hide();
    arrow_ = new IconWidget(
        icons::expandMore, 20, [] { return AppTheme::colors().secondaryText; }, combo_);
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The spinner and arrow are children of the box outside any layout, so they are repositioned
    // by hand when it is resized.
    combo_->installEventFilter(this);
    // activated comes from user action alone, so filling the box or setting its index in code
    // never counts as a choice.
    connect(combo_, &QComboBox::activated, this, [this](int index) { choose(index); });

    subscriptions_ += container_.listen(currentShopUnitsProvider, [this] { rebuild(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { rebuild(); });
    rebuild();
}

UnitPicker::~UnitPicker() { subscriptions_.clear(); }

// isHidden() reflects the explicit show or hide, whereas isVisible() would also be false while the
// picker itself is not on screen.
bool UnitPicker::isLoading() const { return !progress_->isHidden(); }

void UnitPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

bool UnitPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo_ && event->type() == QEvent::Resize) {
        // In a box 120 wide with an arrow 20 wide, the arrow starts at 92 and the 14 pixel spinner
        // at 72, which leaves 6 between them.
        const int arrowX = combo_->width() - arrow_->sizeHint().width() - 8;
        arrow_->move(arrowX, (combo_->height() - arrow_->sizeHint().height()) / 2);
        progress_->move(arrowX - 14 - 6, (combo_->height() - 14) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

// Changes the shown unit without calling onChanged_, which is kept for choices made by the user.
void UnitPicker::setUnitId(std::optional<qint64> id) {
    unitId_ = id;
    rebuild();
}

void UnitPicker::rebuild() {
    const AsyncValue<QList<ShopUnit>> units = container_.read(currentShopUnitsProvider);
    shopId_ = selectedShopId(container_.read(selectedShopProvider));
    // A failed load empties the list, but during a reload the earlier units remain available.
    units_ = units.hasError() && !units.isLoading() ? QList<ShopUnit>{} : units.valueOr({});
    progress_->setVisible(units.isLoading());

    const QSignalBlocker block(combo_);
    combo_->clear();
    // Stays -1, a blank field, when no id is set or the list lacks it. unitId_ is kept, so a later
    // rebuild can still select the unit once it appears.
    int index = -1;
    for (const ShopUnit& u : units_) {
        if (unitId_ && u.id == *unitId_) index = combo_->count();
        combo_->addItem(u.label(), QVariant::fromValue(u.id));
    }
    // Creating a unit needs a shop id, so the entry is offered only while a shop is selected.
    if (shopId_) {
        combo_->addItem(u"+ "_s + l10n::tr(u"Новая единица", u"Yangi birlik"), QVariant::fromValue(newUnitValue));
        combo_->setItemData(combo_->count() - 1, AppColors::primaryColor(), Qt::ForegroundRole);
    }
    combo_->setCurrentIndex(index);
}

void UnitPicker::choose(int index) {
    const qint64 value = combo_->itemData(index).toLongLong();
    if (value != newUnitValue) {
        for (const ShopUnit& u : units_)
            if (u.id == value) {
                unitId_ = u.id;
                if (onChanged_) onChanged_(u);
                return;
            }
        return;
    }
    // The new-unit entry is an action, not a value: the field goes back to what it showed.
    rebuild();
    // rebuild() has just read the shop again, so this tests the current selection.
    if (!shopId_) return;
    QPointer<UnitPicker> self(this);
    // The lambda captures nothing on purpose: a coroutine's captures live in the closure, which is
    // gone when choose() returns, while parameters are kept in the coroutine's own frame.
    auto run = [](QPointer<UnitPicker> self, QCoro::Task<std::optional<ShopUnit>> dialog) -> QCoro::Task<void> {
        const std::optional<ShopUnit> unit = co_await std::move(dialog);
        if (!self || !unit) co_return;
        // The reloaded list may not have arrived yet; the field is then blank until the units
        // listener rebuilds it with this id.
        self->unitId_ = unit->id;
        self->rebuild();
        if (self->onChanged_) self->onChanged_(*unit);
    };
    // Existing units are allowed here, so typing a known name selects that unit instead of showing
    // an error.
    spawn(run(self, showUnitFormDialog(this, container_, units_, *shopId_, std::nullopt, true)), this);
}
