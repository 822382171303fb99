#pragma once
// A product's units on its card: the settings card with one line per unit, the dialog that adds
// a unit or changes its ratio (with a sale price for it), and the base-unit change with the
// service's preview. Numbers stay exact decimal texts throughout.
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/data/trade_catalog.h"

#include <QtCore/QMetaType>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class SkladLinkCard;

Q_DECLARE_METATYPE(ProductTradeCatalog)
Q_DECLARE_METATYPE(ProductBaseUnitChange)

// The dialog's price questions about one catalog and product.
struct UnitSalePricing {
    ProductTradeCatalog catalog;
    SkladProduct product;
    std::optional<qint64> baseUnitId;

    std::optional<qint64> currencyId() const;
    std::optional<QString> basePrice() const;
    std::optional<ProductUnitOption> baseMapping() const;
    // The "sale" price of that shop unit's option in other, in the sale currency.
    std::optional<QString> storedPrice(const ProductTradeCatalog& other, qint64 unitId) const;
};

// "1 quti = 12 dona" per active unit other than the base, in the catalog's order.
QStringList unitConversionLines(const SkladProduct& product, const ProductTradeCatalog& catalog);

class ProductUnitSettingsCard : public QWidget {
    Q_OBJECT
public:
    ProductUnitSettingsCard(ProviderContainer& container, SkladProduct product, ProductTradeCatalog catalog,
                            std::function<void(const ProductTradeCatalog&)> onCatalogChanged,
                            std::function<void()> onChanged, QWidget* parent = nullptr);
    SkladLinkCard* card() const { return card_; }
    QWidget* baseButton() const { return baseButton_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QCoro::Task<> openConversion();
    QCoro::Task<> openBaseChange();

    ProviderContainer& container_;
    SkladProduct product_;
    ProductTradeCatalog catalog_;
    std::function<void(const ProductTradeCatalog&)> onCatalogChanged_;
    std::function<void()> onChanged_;
    SkladLinkCard* card_;
    QWidget* baseButton_ = nullptr;
};

QCoro::Task<std::optional<ProductTradeCatalog>> showProductUnitConversionDialog(ProviderContainer& container,
                                                                                QWidget* context,
                                                                                ProductTradeCatalog catalog,
                                                                                SkladProduct product);
QCoro::Task<std::optional<ProductBaseUnitChange>> showProductBaseUnitChangeDialog(ProviderContainer& container,
                                                                                  QWidget* context,
                                                                                  ProductTradeCatalog catalog,
                                                                                  SkladProduct product);
// The conflict text of a stale unit version.
QString unitConflictText();
