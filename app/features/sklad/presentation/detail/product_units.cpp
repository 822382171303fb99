/*
 * Shows a product's units on a card and opens two dialogs that change them: one sets a unit's
 * ratio to the base unit and its sale price, the other moves the product to another base unit.
 * Ratios travel as two texts, where numerator over denominator is the number of base units in one
 * of the unit. Both dialogs work on a copy of the trade catalog and send the version they read
 * from it. After a 409 answer they invalidate the catalog provider, and a follower brings the
 * reloaded catalog into the open dialog. Results return through the overlay dialog as a QVariant,
 * and the card passes them to its callbacks.
 */
#include "features/sklad/presentation/detail/product_units.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "core/units/shop_unit_providers.h"
#include "core/units/widgets/unit_dialogs.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The text for a 409 answer. The unit dialog always uses it then, while the base-unit dialog
// prefers a readable message from the server.
QString unitConflictText() {
    return l10n::uzRu(u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va miqdorni tekshiring.",
                      u"Настройки единиц товара изменились. Выберите единицу заново и проверьте количество.");
}

std::optional<qint64> UnitSalePricing::currencyId() const { return catalog.saleCurrencyFor(product); }
std::optional<QString> UnitSalePricing::basePrice() const { return catalog.salePriceFor(product); }

// With a known base unit id the match is by that id; without one the first active unit with a
// ratio of 1 to 1 is taken. The ratio is compared as text, so "1.0" would not match. Inactive
// units are passed over in both cases.
std::optional<ProductUnitOption> UnitSalePricing::baseMapping() const {
    for (const ProductUnitOption& u : catalog.units) {
        if (!u.isActive) continue;
        if (baseUnitId ? u.unitId == *baseUnitId : (u.baseUnitsNumerator == u"1" && u.baseUnitsDenominator == u"1"))
            return u;
    }
    return std::nullopt;
}

// The catalog to search is a parameter because save() looks into the one it has just received,
// while the currency still comes from this object's own catalog. The unit is found by unitId, but
// its price is stored under the option's own id.
std::optional<QString> UnitSalePricing::storedPrice(const ProductTradeCatalog& other, qint64 unitId) const {
    const std::optional<qint64> currency = currencyId();
    if (!currency) return std::nullopt;
    for (const ProductUnitOption& u : other.units)
        if (u.unitId == unitId) return other.priceFor(u.id, *currency, u"sale");
    return std::nullopt;
}

// Gives one line for each active unit apart from the base. Without a base option the product's own
// unit label stands in for the base label and no unit is skipped as the base. A ratio that
// unitConversionLabel() cannot put into words adds no line.
QStringList unitConversionLines(const SkladProduct& product, const ProductTradeCatalog& catalog) {
    const std::optional<ProductUnitOption> base = catalog.baseOf(product);
    const QString baseLabel = base ? base->label() : product.unitLabel();
    QStringList lines;
    for (const ProductUnitOption& u : catalog.units) {
        if (!u.isActive || (base && u.id == base->id)) continue;
        if (const std::optional<QString> line =
                unitConversionLabel(baseLabel, u.baseUnitsDenominator, u.baseUnitsNumerator, u.label()))
            lines << *line;
    }
    return lines;
}

// ---- the card ----

ProductUnitSettingsCard::ProductUnitSettingsCard(ProviderContainer& container, SkladProduct product,
                                                 ProductTradeCatalog catalog,
                                                 std::function<void(const ProductTradeCatalog&)> onCatalogChanged,
                                                 std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      product_(std::move(product)),
      catalog_(std::move(catalog)),
      onCatalogChanged_(std::move(onCatalogChanged)),
      onChanged_(std::move(onChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new SkladLinkCard(cardglyph::ruler, this);
    card_->setObjectName(u"unitSettingsCard"_s);
    layout->addWidget(card_);
    // A base change starts from an existing base option, so the button is made only when there is
    // one.
    if (catalog_.baseOf(product_)) {
        auto* button = new AppButton(AppButton::Variant::Text, this);
        button->setObjectName(u"baseUnitButton"_s);
        button->setIcon(glyphIcon(cardglyph::swapHoriz, AppColors::primaryColor(), 18));
        connect(button, &QPushButton::clicked, this, [this] { spawn(openBaseChange(), this); });
        baseButton_ = button;
        card_->setTrailing(button);
    }
    // The lines are created once, here, and retranslate() does not rewrite them.
    for (const QString& line : unitConversionLines(product_, catalog_)) {
        QLabel* l = plainLabel(u"strong"_s, card_);
        l->setText(format::displayText(line));
        card_->extra()->addWidget(l);
    }
    card_->setAction([this] { spawn(openConversion(), this); });
    retranslate();
}

void ProductUnitSettingsCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ProductUnitSettingsCard::retranslate() {
    card_->setTitle(l10n::uzRu(u"Birlik sozlamalari", u"Настройки единиц"));
    const std::optional<ProductUnitOption> base = catalog_.baseOf(product_);
    card_->setSubtitle(base ? l10n::uzRu(u"Asosiy birlik", u"Базовая единица") + u": "_s + base->label()
                            : l10n::uzRu(u"Asosiy birlik tanlanmagan", u"Основная единица не выбрана"));
    if (auto* button = qobject_cast<AppButton*>(baseButton_))
        button->setText(l10n::uzRu(u"Asosiy birlikni o‘zgartirish", u"Сменить базовую единицу"));
    // The hint is looked up by its name, so a later call, for example after a language change,
    // rewrites the existing label and does not add a second one.
    QLabel* hint = findChild<QLabel*>(u"unitHint"_s);
    // The hint belongs to a product that has a base unit but no conversion line to show yet.
    if (base && unitConversionLines(product_, catalog_).isEmpty()) {
        if (!hint) {
            hint = plainLabel(u"caption"_s, card_, true);
            hint->setObjectName(u"unitHint"_s);
            card_->extra()->addWidget(hint);
        }
        hint->setText(l10n::uzRu(u"Boshqa birlik qo'shilmagan. Masalan: 1 quti = 12 dona",
                                 u"Других единиц пока нет. Например: 1 коробка = 12 шт"));
    }
}

// An empty result means the dialog closed with nothing saved. Nothing of the card is used after
// the callback.
QCoro::Task<> ProductUnitSettingsCard::openConversion() {
    QPointer<ProductUnitSettingsCard> self(this);
    const std::optional<ProductTradeCatalog> result =
        co_await showProductUnitConversionDialog(container_, this, catalog_, product_);
    if (!self || !result) co_return;
    onCatalogChanged_(*result);
}

QCoro::Task<> ProductUnitSettingsCard::openBaseChange() {
    QPointer<ProductUnitSettingsCard> self(this);
    const std::optional<ProductBaseUnitChange> change =
        co_await showProductBaseUnitChangeDialog(container_, this, catalog_, product_);
    if (!self || !change) co_return;
    // The message needs this widget, so it is shown before the callbacks, which may destroy it.
    showSuccess(this, l10n::uzRu(u"Asosiy birlik o‘zgartirildi", u"Базовая единица изменена"));
    // The callbacks may rebuild the page and this card with it.
    auto onCatalogChanged = onCatalogChanged_;
    auto onChanged = onChanged_;
    // The answer may come without a catalog; then onChanged() alone tells the owner of the change.
    if (change->unitPrices) onCatalogChanged(*change->unitPrices);
    onChanged();
}

namespace {

QString unitsTrimmedDigits(const QString& text) { return text.trimmed(); }

// Accepts 1 to 15 digits without a leading zero: "12" passes, while "0", "012" and "1,5" do not.
// Spaces around the number are ignored here, so callers trim the text again before using it.
bool unitsPositiveInteger(const QString& text) {
    static const QRegularExpression re(u"^[1-9][0-9]{0,14}$"_s);
    return re.match(text.trimmed()).hasMatch();
}

// Turns a typed price into plain decimal text: "1 250,50" becomes "1250.50". It does not check the
// result; two commas simply give two points, and format::requireTradeDecimal() decides whether
// that is a number.
QString unitsCleanPrice(const QString& text) {
    // Grouping spaces go, a line break or tab stays and makes the text no price.
    QString out;
    for (QChar c : text)
        if (c != u' ' && c != u'\u00a0') out += c == u',' ? QChar(u'.') : c;
    return out.trimmed();
}

// Follows the product's catalog in the graph, so that a catalog reloaded after a conflict
// brings the fresh unit versions into an open dialog.
class UnitsCatalogFollower {
public:
    // Passes on only a catalog that is present and settled. While the provider reloads, its value
    // can still be the old catalog, and the isLoading() test keeps that one out of the dialog.
    void follow(ProviderContainer& container, qint64 productId, std::function<void(const ProductTradeCatalog&)> take) {
        subs_ += container.listen(productTradeCatalogProvider(productId),
                                  [take](const AsyncValue<std::optional<ProductTradeCatalog>>& v) {
                                      if (const auto* c = v.valueIf(); c && *c && !v.isLoading()) take(**c);
                                  });
    }

private:
    Subscriptions subs_;
};

// Choosing a unit runs select(), which fills the ratio and price from the catalog. Typing runs
// recalculatePrice() and updateView(). save() then sends the ratio and, if needed, the price. The
// members hold the state and updateView() brings the widgets in line with them.
class UnitConversionContent : public DialogContent {
public:
    UnitConversionContent(ProviderContainer& container, ProductTradeCatalog catalog, SkladProduct product)
        : container_(container), catalog_(std::move(catalog)), product_(std::move(product)) {
        setObjectName(u"unitConversionDialog"_s);
        setFixedWidth(500);
        // An empty catalog means this save creates the product's first unit. The ratio fields then
        // stay locked at 1 to 1, and the flag keeps its value even if the catalog is reloaded
        // while the dialog is open.
        firstUnit_ = catalog_.units.isEmpty();
        shopId_ = selectedShopId(container_.read(selectedShopProvider));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        intro_ = plainLabel(u"secondary"_s, this, true);
        column->addWidget(intro_);
        loading_ = new ProgressLine(4, this);
        column->addWidget(loading_);
        retry_ = new AppButton(AppButton::Variant::Text, this);
        retry_->setObjectName(u"unitsRetry"_s);
        column->addWidget(retry_, 0, Qt::AlignLeft);
        connect(retry_, &QPushButton::clicked, this, [this] {
            if (shopId_) container_.invalidate(shopUnitsProvider(*shopId_));
        });

        auto* unitRow = new QHBoxLayout();
        auto* unitColumn = new QVBoxLayout();
        unitLabel_ = plainLabel(u"inputLabel"_s, this);
        unitColumn->addWidget(unitLabel_);
        unit_ = new QComboBox(this);
        unit_->setObjectName(u"unitChoice"_s);
        unitColumn->addWidget(unit_);
        unitRow->addLayout(unitColumn, 1);
        add_ = iconButton(icons::add, u"addUnit"_s, this);
        edit_ = iconButton(icons::edit, u"editUnit"_s, this);
        unitRow->addWidget(add_, 0, Qt::AlignBottom);
        unitRow->addWidget(edit_, 0, Qt::AlignBottom);
        add_->setVisible(shopId_.has_value());
        column->addLayout(unitRow);
        // activated is sent for a choice made by the user, even when the same entry is chosen
        // again. Choosing a unit anew therefore reloads its fields and version from the current
        // catalog.
        connect(unit_, &QComboBox::activated, this, [this](int index) {
            const qint64 id = unit_->itemData(index).toLongLong();
            select(id);
        });
        connect(add_, &QToolButton::clicked, this, [this] { spawn(addUnit(), this); });
        connect(edit_, &QToolButton::clicked, this, [this] { spawn(editUnit(), this); });

        ratioRow_ = new QWidget(this);
        auto* ratio = new QHBoxLayout(ratioRow_);
        ratio->setContentsMargins(0, 0, 0, 0);
        unitCount_ = decimalField(u"unitCount"_s, u"1"_s);
        baseCount_ = decimalField(u"baseCount"_s, u"1"_s);
        ratio->addWidget(unitCount_, 1);
        ratio->addWidget(plainLabel(u"heading"_s, ratioRow_), 0);
        static_cast<QLabel*>(ratio->itemAt(1)->widget())->setText(u"="_s);
        ratio->addWidget(baseCount_, 1);
        unitCount_->setParent(ratioRow_);
        baseCount_->setParent(ratioRow_);
        column->addWidget(ratioRow_);
        perBox_ = new TextField(this);
        perBox_->setObjectName(u"perBox"_s);
        // The validator only keeps other characters out. An empty field or a leading zero gets
        // past it and is caught by checkFields().
        perBox_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), perBox_));
        column->addWidget(perBox_);
        perBoxLine_ = plainLabel(u"strong"_s, this);
        perBoxLine_->setObjectName(u"perBoxLine"_s);
        column->addWidget(perBoxLine_);
        price_ = decimalField(u"packPrice"_s, QString());
        column->addWidget(price_);
        priceHint_ = plainLabel(u"caption"_s, this, true);
        priceHint_->setObjectName(u"priceHint"_s);
        column->addWidget(priceHint_);
        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"unitError"_s);
        column->addWidget(error_);
        DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        // If the unit was saved but its price then failed, result_ already holds the new catalog.
        // Cancel hands it back so that the caller still learns of the saved unit.
        connect(cancel_, &QPushButton::clicked, this,
                [this] { closeDialog(result_ ? QVariant::fromValue(*result_) : QVariant()); });
        connect(save_, &QPushButton::clicked, this, [this] { spawn(save(), this); });
        for (TextField* f : {unitCount_, baseCount_, perBox_})
            connect(f->edit(), &QLineEdit::textEdited, this, [this] {
                recalculatePrice();
                updateView();
            });
        // textEdited is sent for typing but not for setText(), so a price filled in by
        // recalculatePrice() is not taken for the user's own. A price the user has cleared also
        // counts as edited and stays empty when the ratio changes.
        connect(price_->edit(), &QLineEdit::textEdited, this, [this] {
            priceEdited_ = true;
            updateView();
        });
        if (firstUnit_) {
            unitCount_->edit()->setReadOnly(true);
            baseCount_->edit()->setReadOnly(true);
        }
        // Only the copy is replaced. The fields and version_ stay as they are until a unit is
        // chosen again, so a reload does not wipe out what was typed.
        catalogFollower_.follow(container_, product_.id, [this](const ProductTradeCatalog& c) { catalog_ = c; });
        // The listener fires at once and runs fillUnits(), which calls updateView(). It must
        // therefore come after all the widgets above have been created.
        subs_ +=
            container_.listen(currentShopUnitsProvider, [this](const AsyncValue<QList<ShopUnit>>&) { fillUnits(); },
                              {.fireImmediately = true});
        retranslate();
        updateView();
    }

protected:
    // Ends with updateView(), because the labels that contain unit names are put together there in
    // the current language.
    void retranslate() override {
        title_->setTexts(firstUnit_ ? l10n::uzRu(u"Asosiy birlik", u"Базовая единица")
                                    : l10n::uzRu(u"O‘lchov birliklarini sozlash", u"Настроить единицы измерения"),
                         product_.displayName());
        intro_->setText(
            l10n::uzRu(u"Masalan: 1 quti = 12 dona. Shunda mahsulotni qutida olib, donada sotishingiz mumkin.",
                       u"Например: 1 коробка = 12 штук. Тогда можно закупать коробками, а продавать поштучно."));
        retry_->setText(l10n::uzRu(u"Qayta urinish", u"Повторить"));
        unitLabel_->setText(l10n::uzRu(u"Birlik", u"Единица"));
        add_->setToolTip(l10n::uzRu(u"Yangi birlik", u"Новая единица"));
        edit_->setToolTip(l10n::uzRu(u"Tahrirlash", u"Изменить"));
        priceHint_->setText(l10n::uzRu(u"Asosiy birlik narxidan hisoblandi. Kerak bo‘lsa o‘zgartiring.",
                                       u"Рассчитано по цене базовой единицы. При необходимости измените."));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
        updateView();
    }

private:
    // The validator limits the characters, not the form: "1,,2" can be typed and is left for the
    // checks in save().
    TextField* decimalField(const QString& name, const QString& text) {
        auto* f = new TextField(this);
        f->setObjectName(name);
        f->edit()->setText(text);
        f->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9., ]*"_s), f->edit()));
        return f;
    }

    // The product's own unit id comes first and the catalog's base option is the fallback. With
    // neither the result is empty, and the callers fall back on the 1 to 1 mapping.
    std::optional<qint64> baseUnitId() const {
        if (product_.unitId) return product_.unitId;
        if (const std::optional<ProductUnitOption> base = catalog_.baseOf(product_)) return base->unitId;
        return std::nullopt;
    }
    // Tries the product's short unit name, its full unit name and the base option's label in turn.
    // The generic word at the end keeps the labels from being blank.
    QString baseUnitName() const {
        if (product_.unitShortName && !product_.unitShortName->isEmpty()) return *product_.unitShortName;
        if (product_.unitName && !product_.unitName->isEmpty()) return *product_.unitName;
        if (const std::optional<ProductUnitOption> base = catalog_.baseOf(product_)) return base->label();
        return l10n::uzRu(u"Birlik", u"Единица");
    }
    // Looks the id up in the present list, so it can return nothing although selected_ is set,
    // namely when the unit is no longer in units_.
    std::optional<ShopUnit> selectedUnit() const {
        if (!selected_) return std::nullopt;
        for (const ShopUnit& u : units_)
            if (u.id == *selected_) return u;
        return std::nullopt;
    }
    QString unitName() const {
        if (const std::optional<ShopUnit> u = selectedUnit()) return u->name;
        return l10n::uzRu(u"Birlik", u"Единица");
    }
    // Built anew on each call, so it works with the catalog_ in force even after the follower has
    // replaced it.
    UnitSalePricing pricing() const { return {catalog_, product_, baseUnitId()}; }
    // A price is asked only for a unit other than the base, and only once the product has a sale
    // currency and the catalog has units. The base is recognised by its unit id or, without one,
    // by baseMapping(); if that finds nothing, the chosen unit is treated as not being the base.
    bool priceShows() const {
        if (catalog_.units.isEmpty() || !selected_ || !pricing().currencyId()) return false;
        if (const std::optional<qint64> base = baseUnitId()) return *selected_ != *base;
        const std::optional<ProductUnitOption> mapping = pricing().baseMapping();
        return !mapping || *selected_ != mapping->unitId;
    }

    // Runs whenever the shop's units change state. A reload or failure that still carries a list
    // counts as neither loading nor failed, so the choice stays usable without the progress line
    // or the retry button.
    void fillUnits() {
        const AsyncValue<QList<ShopUnit>> value = container_.read(currentShopUnitsProvider);
        unitsLoading_ = value.isLoading() && !value.valueIf();
        unitsFailed_ = value.hasError() && !value.valueIf();
        // Units created from this dialog are kept in extraUnits_ and added again after each
        // refill, so one that the provider's list does not contain yet does not disappear from the
        // choice.
        units_ = value.valueIf() ? *value.valueIf() : extraUnits_;
        for (const ShopUnit& u : extraUnits_)
            if (!units_.contains(u)) units_ << u;
        rebuildChoice();
        updateView();
    }

    // Fills the box from units_ and puts the mark back on selected_. Each entry carries the unit's
    // id, so a changed order does no harm. If the selected unit is not found the index is -1 and
    // the box shows no choice.
    void rebuildChoice() {
        const QSignalBlocker block(unit_);
        unit_->clear();
        int current = -1;
        for (const ShopUnit& u : units_) {
            if (selected_ && u.id == *selected_) current = unit_->count();
            unit_->addItem(format::displayText(u.fullLabel()), QVariant::fromValue(u.id));
        }
        unit_->setCurrentIndex(current);
    }

    // The unit choice: the fields from the product's existing option, or the defaults.
    void select(qint64 unitId) {
        // Set first because selectedUnit(), used below to find the unit's name, reads it.
        selected_ = unitId;
        std::optional<ProductUnitOption> existing;
        for (const ProductUnitOption& o : catalog_.units)
            if (o.unitId == unitId) {
                existing = o;
                break;
            }
        // A unit that the product does not have yet has no version, and save() then sends an empty
        // one.
        version_ = existing ? std::optional<qint64>(existing->version) : std::nullopt;
        QString base = existing ? existing->baseUnitsNumerator : u"1"_s;
        QString unit = existing ? existing->baseUnitsDenominator : u"1"_s;
        const std::optional<ShopUnit> shopUnit = selectedUnit();
        packaging_ =
            PackagingConversion::forUnits(baseUnitName(), baseUnitId(), shopUnit ? shopUnit->name : QString(), unitId);
        std::optional<QString> count;
        if (packaging_) count = packaging_->count(base, unit);
        // packaging_ stands for the simple question of how many pieces are in a box. If the stored
        // ratio cannot be given as such a count, this mode is dropped and the two ratio fields
        // show the ratio instead.
        if (existing && !count) packaging_.reset();
        perBox_->edit()->setText(existing && count ? *count : QString());
        // When exactUnitRatio() can give the ratio as a single number, it is shown against 1 of
        // the unit; otherwise both stored numbers are shown as they are.
        if (existing && !packaging_)
            if (const std::optional<QString> ratio = exactUnitRatio(base, unit)) {
                base = *ratio;
                unit = u"1"_s;
            }
        if (!firstUnit_) {
            baseCount_->edit()->setText(base);
            unitCount_->edit()->setText(unit);
        }
        const std::optional<QString> stored = pricing().storedPrice(catalog_, unitId);
        // A stored price is treated like one typed by the user, so changing the ratio does not
        // overwrite it. Without a stored price the field follows the ratio.
        priceEdited_ = stored.has_value();
        price_->edit()->setText(stored ? format::tradeInputDecimal(*stored) : QString());
        // addUnit() selects a unit that the box does not list yet, so the box is refilled here.
        // The price is worked out last because it reads the ratio fields filled above.
        rebuildChoice();
        recalculatePrice();
        updateView();
    }

    // The numerator counts base units and the denominator the chosen unit. With 12 typed in the
    // box field, a base unit that is the piece gives 12 over 1, a box of 12 pieces; a base unit
    // that is the box gives 1 over 12, a piece being a twelfth of it. Input that cannot be used
    // gives an empty result.
    std::optional<UnitRatio> ratio() const {
        if (!packaging_) return unitRatioFromDecimals(baseCount_->text().trimmed(), unitCount_->text().trimmed());
        if (!unitsPositiveInteger(perBox_->text())) return std::nullopt;
        const QString n = unitsTrimmedDigits(perBox_->text());
        return packaging_->firstIsPiece ? UnitRatio{n, u"1"_s} : UnitRatio{u"1"_s, n};
    }

    // Leaves a typed or stored price alone. Otherwise a ratio that cannot be used yet clears the
    // field, so no price from an earlier ratio stays behind.
    void recalculatePrice() {
        if (priceEdited_) return;
        const std::optional<UnitRatio> r = ratio();
        const std::optional<QString> price =
            r ? unitPriceFromBase(pricing().basePrice(), r->numerator, r->denominator) : std::nullopt;
        price_->edit()->setText(price.value_or(QString()));
    }

    // Derives visibility, labels and enabled state from the members and changes none of them, so
    // it can be called after any change of state once the widgets exist.
    void updateView() {
        loading_->setVisible(unitsLoading_);
        // Retrying invalidates the units of one particular shop, so the button is of no use
        // without a shop id.
        retry_->setVisible(unitsFailed_ && shopId_);
        const std::optional<ShopUnit> shopUnit = selectedUnit();
        // Editing is offered only for a unit found in the list that is not marked as a system
        // unit.
        edit_->setVisible(shopId_ && shopUnit && !shopUnit->isSystem);
        for (QWidget* w : {static_cast<QWidget*>(unit_), static_cast<QWidget*>(add_), static_cast<QWidget*>(edit_)})
            w->setEnabled(!saving_);
        ratioRow_->setVisible(!packaging_);
        perBox_->setVisible(packaging_.has_value());
        unitCount_->setLabel(format::displayText(unitName()));
        baseCount_->setLabel(format::displayText(baseUnitName()));
        // firstIsPiece says that the base unit is the piece, which makes the chosen unit the box.
        // With base "dona", chosen "quti" and 12 typed, the line reads "1 quti = 12 dona"; in the
        // other case the two names change places.
        const bool piece = packaging_ && packaging_->firstIsPiece;
        const QString pieceName = format::displayText(piece ? baseUnitName() : unitName());
        const QString boxName = format::displayText(piece ? unitName() : baseUnitName());
        // The two languages put the names in a different order, so the question is assembled
        // separately for each.
        if (!l10n::isRussian())
            perBox_->setLabel(u"1 "_s + boxName + u"da nechta "_s + pieceName + u"?"_s);
        else
            perBox_->setLabel(u"Сколько "_s + pieceName + u" в 1 "_s + boxName + u"?"_s);
        const bool validCount = packaging_ && unitsPositiveInteger(perBox_->text());
        perBoxLine_->setVisible(validCount);
        if (validCount)
            perBoxLine_->setText(u"1 "_s + boxName + u" = "_s + perBox_->text().trimmed() + u" "_s + pieceName);
        for (TextField* f : {unitCount_, baseCount_, perBox_, price_}) f->edit()->setReadOnly(saving_);
        // The loop above has just made the ratio fields editable unless a save is running, so the
        // lock for a first unit has to be set again after it.
        if (firstUnit_) {
            unitCount_->edit()->setReadOnly(true);
            baseCount_->edit()->setReadOnly(true);
        }
        const bool shows = priceShows();
        price_->setVisible(shows);
        const std::optional<qint64> currency = pricing().currencyId();
        const QString code = currency ? catalog_.currencies.value(*currency) : QString();
        price_->setLabel((l10n::isRussian() ? u"Цена продажи за 1 "_s + format::displayText(unitName())
                                            : u"1 "_s + format::displayText(unitName()) + u" sotuv narxi"_s) +
                         (code.isEmpty() ? QString() : u", "_s + code));
        // The hint explains a calculated price, so it disappears as soon as the price is typed,
        // stored or empty.
        priceHint_->setVisible(shows && !priceEdited_ && !price_->text().isEmpty());
        error_->setVisible(!error_->text().isEmpty());
        save_->setBusy(saving_);
        cancel_->setEnabled(!saving_);
    }

    void setError(const QString& text) {
        error_->setText(text);
        updateView();
    }

    // The field checks of a save; false after showing the first failure.
    bool checkFields() {
        const QString positive =
            l10n::uzRu(u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)", u"Введите положительное число (до 6 знаков)");
        if (!selected_) {
            setError(l10n::uzRu(u"Birlik", u"Единица"));
            return false;
        }
        // Only the fields of the mode in use are checked: the two ratio fields here, the box count
        // below. The hidden ones may hold leftover text.
        if (!packaging_ && (!isPositiveUnitDecimal(unitCount_->text()) || !isPositiveUnitDecimal(baseCount_->text()))) {
            setError(positive);
            return false;
        }
        if (packaging_ && !unitsPositiveInteger(perBox_->text())) {
            setError(l10n::uzRu(u"Musbat butun son kiriting (ko‘pi bilan 15 raqam)",
                                u"Введите положительное целое число (не более 15 цифр)"));
            return false;
        }
        const QString price = unitsCleanPrice(price_->text());
        // An empty price is allowed and means that none will be sent; a hidden price field is not
        // checked at all.
        if (priceShows() && !price.isEmpty() && !format::requireTradeDecimal(price).isOk()) {
            setError(l10n::uzRu(u"Narxni kiriting", u"Введите цену"));
            return false;
        }
        return true;
    }

    // Sends up to two requests in a fixed order: the unit with its ratio, then its price. The
    // price needs the option id that only the first answer is sure to contain.
    QCoro::Task<> save() {
        if (saving_ || !checkFields() || !shopId_) co_return;
        const std::optional<UnitRatio> r = ratio();
        // unitRatioFromDecimals() can still refuse two texts that passed the field checks, so the
        // ratio is tested on its own.
        if (!r) {
            setError(l10n::uzRu(u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)",
                                u"Введите положительное число (до 6 знаков)"));
            co_return;
        }
        saving_ = true;
        error_->clear();
        updateView();
        // The price, currency and unit id are taken before the first wait, because the follower
        // may replace catalog_ while the request is running.
        const QString cleaned = unitsCleanPrice(price_->text());
        const std::optional<QString> priceToSend =
            priceShows() && !cleaned.isEmpty() ? std::optional<QString>(cleaned) : std::nullopt;
        const std::optional<qint64> currency = pricing().currencyId();
        const qint64 unitId = *selected_;
        QPointer<UnitConversionContent> self(this);
        SkladRepository& repository = container_.read(skladRepositoryProvider);
        // The denominator is passed first and the numerator after firstUnit_. Both are texts, so
        // the compiler would not notice if they were swapped, and the ratio would be saved upside
        // down.
        ApiResult<ProductTradeCatalog> saved = co_await repository.saveUnit(
            *shopId_, product_.id, unitId, r->denominator, firstUnit_, r->numerator, version_);
        // The content can still exist without a dialog around it, so both are tested before going
        // on.
        if (!self || !dialog()) co_return;
        if (saved.isFailure()) {
            saving_ = false;
            if (saved.failure().statusCode == 409) {
                // The next choice of the unit must read the fresh versions.
                container_.invalidate(productTradeCatalogProvider(product_.id));
                setError(unitConflictText());
            } else {
                setError(l10n::uzRu(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку."));
            }
            co_return;
        }
        // Stored before the price step, so that the saved unit is not forgotten if that step fails
        // and the user then cancels.
        result_ = saved.data();
        std::optional<ProductUnitOption> option;
        for (const ProductUnitOption& o : result_->units)
            if (o.unitId == unitId) {
                option = o;
                break;
            }
        // After a failed price step the dialog stays open; saving again then sends the version
        // just returned and not the one from before the first save.
        if (option) version_ = option->version;
        // The second request is left out when there is no price to send, or when the catalog just
        // returned already holds the same amount.
        if (priceToSend && currency && option &&
            !sameTradeAmount(*priceToSend, pricing().storedPrice(*result_, unitId))) {
            const format::DecimalResult amount = format::requireTradeDecimal(*priceToSend);
            if (!amount.isOk()) {
                saving_ = false;
                setError(l10n::uzRu(u"Narxni kiriting", u"Введите цену"));
                co_return;
            }
            ApiResult<ProductTradeCatalog> priced =
                co_await repository.savePrice(*shopId_, product_.id, amount.value(), *currency, u"sale"_s, option->id);
            if (!self || !dialog()) co_return;
            if (priced.isFailure()) {
                saving_ = false;
                setError(l10n::uzRu(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку."));
                co_return;
            }
            result_ = priced.data();
        }
        // saving_ stays set on this path, so the buttons remain locked while the dialog closes.
        closeDialog(QVariant::fromValue(*result_));
    }

    // The new unit goes into extraUnits_ to survive the next refill and into units_ to be
    // selectable at once. It is then selected as if the user had chosen it.
    QCoro::Task<> addUnit() {
        if (!shopId_ || saving_) co_return;
        QPointer<UnitConversionContent> self(this);
        const std::optional<ShopUnit> unit =
            co_await showUnitFormDialog(anchor(), container_, units_, *shopId_, std::nullopt, true);
        if (!self || !unit) co_return;
        if (!extraUnits_.contains(*unit)) extraUnits_ << *unit;
        if (!units_.contains(*unit)) units_ << *unit;
        select(unit->id);
    }

    // The form's answer is not used and no list is changed here; the choice is refreshed by
    // fillUnits() when the units provider reports.
    QCoro::Task<> editUnit() {
        const std::optional<ShopUnit> unit = selectedUnit();
        if (!shopId_ || !unit || saving_) co_return;
        co_await showUnitFormDialog(anchor(), container_, units_, *shopId_, unit);
    }

    ProviderContainer& container_;
    ProductTradeCatalog catalog_;
    SkladProduct product_;
    std::optional<qint64> shopId_;
    bool firstUnit_ = false;
    // The id of a shop unit, not of a catalog option; the two kinds of id must not be mixed up.
    std::optional<qint64> selected_;
    std::optional<qint64> version_;
    // Set while the ratio is asked as a whole count in perBox_; when empty, unitCount_ and
    // baseCount_ are in use.
    std::optional<PackagingConversion> packaging_;
    bool priceEdited_ = false;
    bool saving_ = false;
    bool unitsLoading_ = false;
    bool unitsFailed_ = false;
    std::optional<ProductTradeCatalog> result_;
    QList<ShopUnit> units_;
    // Units created from this dialog, which fillUnits() merges into the provider's list.
    QList<ShopUnit> extraUnits_;
    SkladDialogTitle* title_;
    QLabel* intro_;
    ProgressLine* loading_;
    AppButton* retry_;
    QLabel* unitLabel_;
    QComboBox* unit_;
    QToolButton* add_;
    QToolButton* edit_;
    QWidget* ratioRow_;
    TextField* unitCount_;
    TextField* baseCount_;
    TextField* perBox_;
    QLabel* perBoxLine_;
    TextField* price_;
    QLabel* priceHint_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* save_;
    UnitsCatalogFollower catalogFollower_;
    Subscriptions subs_;
};

// ---- base-unit change ----

QString baseUnitFailure(const ApiFailure& failure) {
    // A message containing a space is taken for a sentence that can be shown as it is; a single
    // word, such as an error code, is not. Network and timeout failures skip their own message and
    // normally end in the general text about the connection.
    if (failure.message.contains(u' ') && failure.kind != ApiFailureKind::network &&
        failure.kind != ApiFailureKind::timeout)
        return failure.message;
    if (failure.statusCode == 409) return unitConflictText();
    return l10n::uzRu(u"O‘zgartirib bo‘lmadi. Internetni tekshirib, qayta urinib ko‘ring.",
                      u"Не удалось сменить. Проверьте интернет и попробуйте ещё раз.");
}

// Types other than the three tested, "sale" among them, get the sale price label.
QString baseUnitPriceLabel(const QString& type) {
    if (type == u"cost") return l10n::uzRu(u"Tannarxi", u"Себестоимость");
    if (type == u"wholesale") return l10n::uzRu(u"Ulgurji narxi", u"Оптовая цена");
    if (type == u"credit") return l10n::uzRu(u"Nasiya narxi", u"Цена в кредит");
    return l10n::uzRu(u"Sotuv narxi", u"Цена продажи");
}

// Uses one repository call in two passes: pick() sends it with true as the last argument to get a
// preview, and confirmChange() repeats it with false to carry the change out. rebuild() throws the
// body away and builds it again from the members, so a state that must last has to be in a member
// and not in a widget.
class BaseUnitChangeContent : public DialogContent {
public:
    BaseUnitChangeContent(ProviderContainer& container, ProductTradeCatalog catalog, SkladProduct product)
        : container_(container), catalog_(std::move(catalog)), product_(std::move(product)) {
        setObjectName(u"baseUnitDialog"_s);
        setFixedWidth(460);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(10);
        title_ = new SkladDialogTitle(this);
        column_->addWidget(title_);
        // rebuild() begins by deleting body_, so the pointer needs a widget before the first call.
        body_ = new QWidget(this);
        column_->addWidget(body_);
        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"baseUnitError"_s);
        error_->hide();
        column_->addWidget(error_);
        DialogActionRow actions = dialogActionRow(this, u"confirmButton"_s);
        cancel_ = actions.cancel;
        confirm_ = actions.primary;
        column_->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(confirm_, &QPushButton::clicked, this, [this] { spawn(confirmChange(), this); });
        // The follower replaces the options on show but leaves selected_ and preview_ alone. A
        // fresh version is therefore used only once an option has been picked again.
        catalogFollower_.follow(container_, product_.id, [this](const ProductTradeCatalog& c) {
            catalog_ = c;
            rebuild();
        });
        rebuild();
        const QList<ProductUnitOption> now = candidates();
        // With a single candidate there is nothing to choose, so its preview is requested without
        // a click.
        if (now.size() == 1) spawn(pick(now.first()), this);
    }

protected:
    void retranslate() override { rebuild(); }

private:
    std::optional<ProductUnitOption> base() const { return catalog_.baseOf(product_); }
    // The units that can become the base: the active ones apart from the present base. If the
    // product has no base option, every active unit qualifies.
    QList<ProductUnitOption> candidates() const {
        const std::optional<ProductUnitOption> b = base();
        QList<ProductUnitOption> out;
        for (const ProductUnitOption& u : catalog_.units)
            if (u.isActive && (!b || u.id != b->id)) out << u;
        return out;
    }

    void rebuild() {
        title_->setTexts(l10n::uzRu(u"Asosiy birlikni o‘zgartirish", u"Сменить базовую единицу"),
                         product_.displayName());
        delete body_;
        body_ = new QWidget(this);
        // Index 1 puts the new body back in its place between the title and the error line.
        column_->insertWidget(1, body_);
        auto* body = new QVBoxLayout(body_);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(8);
        const std::optional<ProductUnitOption> b = base();
        if (b) {
            QLabel* l = plainLabel(u"secondary"_s, body_);
            l->setText(l10n::uzRu(u"Asosiy birlik", u"Базовая единица") + u": "_s + format::displayText(b->label()));
            body->addWidget(l);
        }
        const QList<ProductUnitOption> list = candidates();
        if (!list.isEmpty()) {
            QLabel* heading = plainLabel(u"emphasis"_s, body_);
            heading->setText(l10n::uzRu(u"Yangi asosiy birlik", u"Новая базовая единица"));
            body->addWidget(heading);
            for (const ProductUnitOption& option : list) {
                auto* radio = new QRadioButton(format::displayText(option.label()), body_);
                radio->setObjectName(u"candidate_"_s + QString::number(option.id));
                // The radio buttons are new after each rebuild, so the mark is restored from
                // selected_ by option id.
                radio->setChecked(selected_ && selected_->id == option.id);
                radio->setEnabled(!confirming_);
                body->addWidget(radio);
                if (b) {
                    QLabel* sub = plainLabel(u"caption"_s, body_);
                    sub->setText(format::displayText(unitConversionLabel(b->label(), option.baseUnitsDenominator,
                                                                         option.baseUnitsNumerator, option.label())
                                                         .value_or(QString())));
                    body->addWidget(sub);
                }
                connect(radio, &QRadioButton::clicked, this, [this, option] { spawn(pick(option), this); });
            }
            if (loadingPreview_) body->addWidget(new ProgressLine(4, body_));
            if (preview_) addPreview(body, *preview_);
        } else {
            QLabel* none = plainLabel(u"secondary"_s, body_, true);
            none->setText(
                l10n::uzRu(u"Asosiy qilish uchun boshqa birlik yo‘q. Avval birlik qo‘shing va nisbatini kiriting "
                           u"(masalan, 1 blok = 10 dona).",
                           u"Нет другой единицы, которую можно сделать базовой. Сначала добавьте единицу и "
                           u"укажите соотношение (например, 1 блок = 10 шт)."));
            body->addWidget(none);
            auto* add =
                new AppButton(l10n::uzRu(u"Birlik qo‘shish", u"Добавить единицу"), AppButton::Variant::Outlined, body_);
            add->setObjectName(u"addUnitButton"_s);
            connect(add, &QPushButton::clicked, this, [this] { spawn(addUnit(), this); });
            body->addWidget(add, 0, Qt::AlignLeft);
        }
        error_->setVisible(!error_->text().isEmpty());
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        cancel_->setEnabled(!confirming_);
        confirm_->setText(l10n::uzRu(u"O‘zgartirish", u"Сменить"));
        confirm_->setVisible(!list.isEmpty());
        confirm_->setBusy(confirming_);
        // While a change is being confirmed, the enabled state is left to setBusy(). Otherwise the
        // button needs a preview that has finished loading, so a change cannot be confirmed
        // unseen.
        if (!confirming_) confirm_->setEnabled(preview_ && !loadingPreview_);
    }

    // Describes the change as the server calculated it: the ratio, the stock and one line for each
    // price. No amounts are worked out here.
    void addPreview(QVBoxLayout* body, const ProductBaseUnitChange& change) {
        const QString from = format::displayText(change.fromUnit);
        const QString to = format::displayText(change.toUnit);
        QLabel* ratio = plainLabel(u"strong"_s, body_);
        ratio->setObjectName(u"previewRatio"_s);
        ratio->setText(unitConversionLabel(to, change.denominator, change.numerator, from).value_or(QString()));
        body->addWidget(ratio);
        // The stock line needs both quantities; if one is missing the line is left out and the
        // prices still follow.
        if (change.quantityBefore && change.quantityAfter) {
            QLabel* stock = plainLabel(u"body"_s, body_, true);
            stock->setObjectName(u"previewStock"_s);
            stock->setText(l10n::uzRu(u"Qoldiq", u"Остаток") + u": "_s +
                           format::formatTradeQuantity(*change.quantityBefore) + u' ' + from + u" → "_s +
                           format::formatTradeQuantity(*change.quantityAfter) + u' ' + to);
            body->addWidget(stock);
        }
        // Each line has the form "label: old amount per old unit → new amount per new unit".
        // Without an earlier price the part before the arrow is dropped, and a price marked as
        // kept gets a note in brackets.
        for (const BaseUnitChangePrice& price : change.prices) {
            const QString code = price.currencyCode.value_or(QString());
            QString line = baseUnitPriceLabel(price.priceType) + u": "_s;
            if (price.before)
                line += format::formatTradeMoney(*price.before, code) + u' ' + code + u" / "_s + from + u" → "_s;
            line += format::formatTradeMoney(price.after.value_or(QString()), code) + u' ' + code + u" / "_s + to;
            if (price.kept)
                line += u" ("_s + l10n::uzRu(u"kiritilgan narx saqlanadi", u"введённая цена сохраняется") + u")"_s;
            QLabel* l = plainLabel(u"body"_s, body_, true);
            l->setObjectName(u"previewPrice"_s);
            l->setText(line);
            body->addWidget(l);
        }
        QLabel* note = plainLabel(u"caption"_s, body_, true);
        note->setText(
            l10n::uzRu(u"Qoldiq va narxlar birliklar nisbati bo‘yicha qayta hisoblanadi, jami qiymat o‘zgarmaydi. "
                       u"Oldingi sotuv va kirimlar qanday yozilgan bo‘lsa, shunday qoladi.",
                       u"Остаток и цены пересчитываются по соотношению единиц, общая сумма не меняется. Прошлые "
                       u"продажи и приходы остаются такими, как были записаны."));
        body->addSpacing(6);
        body->addWidget(note);
    }

    // The error label lies outside body_, so its text survives a rebuild.
    void setError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    // Loads the preview for one option. A pick is ignored while a change is being confirmed, so
    // the selection cannot move under the running request.
    QCoro::Task<> pick(ProductUnitOption option) {
        if (confirming_) co_return;
        // The version of the catalog in force: a reload after a conflict brings a fresh one.
        for (const ProductUnitOption& o : catalog_.units)
            if (o.id == option.id) option = o;
        selected_ = option;
        // The old preview goes before the request starts, which keeps the confirm button disabled
        // until the new option's figures arrive.
        preview_.reset();
        setError({});
        loadingPreview_ = true;
        rebuild();
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) co_return;
        QPointer<BaseUnitChangeContent> self(this);
        ApiResult<ProductBaseUnitChange> result =
            co_await container_.read(skladRepositoryProvider)
                .changeBaseUnit(*shopId, product_.id, option.unitId, option.version, true);
        // If A is picked and then B, the late answer for A finds B in selected_ and is dropped.
        // loadingPreview_ stays set in that case, because the answer for B is still to come.
        if (!self || !selected_ || selected_->id != option.id) co_return;
        loadingPreview_ = false;
        if (result.isSuccess()) {
            preview_ = result.data();
        } else {
            // Invalidating the provider brings a fresh catalog through the follower, so picking
            // the option again sends the new version.
            if (result.failure().statusCode == 409) container_.invalidate(productTradeCatalogProvider(product_.id));
            setError(baseUnitFailure(result.failure()));
        }
        rebuild();
    }

    // Requires a loaded preview, and preview_ always belongs to selected_, so what is carried out
    // is the option whose figures were shown.
    QCoro::Task<> confirmChange() {
        if (!selected_ || !preview_ || confirming_) co_return;
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) co_return;
        // Set before rebuild(), which then draws the radio buttons and cancel as disabled for the
        // time of the request.
        confirming_ = true;
        setError({});
        rebuild();
        QPointer<BaseUnitChangeContent> self(this);
        const ProductUnitOption option = *selected_;
        ApiResult<ProductBaseUnitChange> result =
            co_await container_.read(skladRepositoryProvider)
                .changeBaseUnit(*shopId, product_.id, option.unitId, option.version, false);
        if (!self || !dialog()) co_return;
        if (result.isSuccess()) {
            closeDialog(QVariant::fromValue(result.data()));
            co_return;
        }
        // After a failure the selection and its preview are kept, and the dialog becomes usable
        // again with the reason shown.
        confirming_ = false;
        if (result.failure().statusCode == 409) container_.invalidate(productTradeCatalogProvider(product_.id));
        setError(baseUnitFailure(result.failure()));
        rebuild();
    }

    // Reached when there is no other unit to choose. The catalog returned by the unit dialog
    // replaces this dialog's copy, and if it now offers exactly one candidate, that one is picked
    // at once.
    QCoro::Task<> addUnit() {
        QPointer<BaseUnitChangeContent> self(this);
        const std::optional<ProductTradeCatalog> added =
            co_await showProductUnitConversionDialog(container_, anchor(), catalog_, product_);
        if (!self || !added) co_return;
        catalog_ = *added;
        rebuild();
        const QList<ProductUnitOption> now = candidates();
        if (now.size() == 1) co_await pick(now.first());
    }

    ProviderContainer& container_;
    ProductTradeCatalog catalog_;
    SkladProduct product_;
    // A copy of the option as it was when picked, including the version that confirmChange()
    // sends.
    std::optional<ProductUnitOption> selected_;
    // Emptied whenever another option is picked, and filled only by an answer for the option that
    // is still selected.
    std::optional<ProductBaseUnitChange> preview_;
    bool loadingPreview_ = false;
    bool confirming_ = false;
    QVBoxLayout* column_;
    SkladDialogTitle* title_;
    QWidget* body_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* confirm_;
    UnitsCatalogFollower catalogFollower_;
};

}  // namespace

// Empty when there is no overlay host or the dialog closed without saving. A catalog can also come
// back from cancel, if the unit was saved and only its price failed.
QCoro::Task<std::optional<ProductTradeCatalog>> showProductUnitConversionDialog(ProviderContainer& container,
                                                                                QWidget* context,
                                                                                ProductTradeCatalog catalog,
                                                                                SkladProduct product) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    // The dialog is 48 wider than the content's fixed width of 500. The base-unit dialog keeps the
    // same difference with 508 and 460.
    OverlayDialog* dialog =
        host->open(new UnitConversionContent(container, std::move(catalog), std::move(product)), {.width = 548});
    const QVariant result = co_await dialog->result();
    // A plain cancel closes with an empty QVariant, which cannot be converted, so this test tells
    // it apart from a saved catalog.
    if (!result.canConvert<ProductTradeCatalog>()) co_return std::nullopt;
    co_return result.value<ProductTradeCatalog>();
}

// Empty without a host or after cancel. A value means that the server has already carried the
// change out, so the caller has only to refresh what it shows.
QCoro::Task<std::optional<ProductBaseUnitChange>> showProductBaseUnitChangeDialog(ProviderContainer& container,
                                                                                  QWidget* context,
                                                                                  ProductTradeCatalog catalog,
                                                                                  SkladProduct product) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    OverlayDialog* dialog =
        host->open(new BaseUnitChangeContent(container, std::move(catalog), std::move(product)), {.width = 508});
    const QVariant result = co_await dialog->result();
    if (!result.canConvert<ProductBaseUnitChange>()) co_return std::nullopt;
    co_return result.value<ProductBaseUnitChange>();
}
