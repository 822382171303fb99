#pragma once
// The checkout: a prepared sale is completed with a client, a payment per currency, a discount
// and a due date, recorded on the service as a debt, and its id handed back to the caller.
#include "features/sales/data/sale_models.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

namespace sales {

// The sheet's lines and the cart's total after the caller changed prices on the sheet.
struct SaleResync {
    QList<SalesCalcItem> items;
    double total = 0;
    bool operator==(const SaleResync&) const = default;
};

// What a discount request answers: the new lines when the sheet was rewritten, and an error
// text to show as a toast.
struct SaleDiscountAnswer {
    std::optional<SaleResync> resync;
    std::optional<QString> error;
};

// The optional inputs of the checkout. A callback left empty is absent: the calculator passes
// none of them. The async callbacks must not be coroutine lambdas with captures (the captures
// die with the function object): let them call a coroutine that takes its inputs by value.
struct SaleCheckoutOptions {
    bool lockClient = false;
    QMap<qint64, QString> currencyCodes;  // laid over the shop's codes
    // The line's present unit price by product id; none when unknown.
    std::function<std::optional<double>(qint64 productId)> currentUnitPrice;
    // None: the change failed.
    std::function<QCoro::Task<std::optional<SaleResync>>(qint64 productId, double price, bool updateCatalog)>
        onEditUnitPrice;
    // None: nothing changed.
    std::function<QCoro::Task<std::optional<SaleResync>>(qint64 productId)> onEditStructuredPrice;
    // Called with one of the two filled in; the discount row shows only when given.
    std::function<QCoro::Task<SaleDiscountAnswer>(std::optional<double> amount, std::optional<double> percent)>
        onApplyDiscount;
    bool allowDiscountAmount = false;
    std::optional<QString> discountCurrencyCode;
    // The total before the discount; none when no discount was given.
    std::function<std::optional<double>()> preDiscountTotal;
};

// Opens the checkout over context, modal, not closed by a tap outside. The id of the recorded
// debt; none when closed without a sale.
QCoro::Task<std::optional<qint64>> showSaleCheckoutDialog(ProviderContainer& container, QWidget* context,
                                                          SalesCalcSaveDebtArgs args,
                                                          SaleCheckoutOptions options = {});

}  // namespace sales
