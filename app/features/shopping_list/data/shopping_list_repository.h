#pragma once
// The shopping lists' REST calls, straight on the shared request client rather than through
// ApiClient::call: each answers its value, or the failure as the client gave it (its error kind
// and the reply) or as reading the reply met it. Callers show shoppingListErrorText of a failure.
// Paths are under api/mobile/shops/{shop}/shopping-lists; a public link's uuid goes into its
// path as one percent-encoded segment.
#include "core/network/http_response.h"
#include "features/shopping_list/data/shopping_list_models.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

class Clock;
class RequestClient;

namespace shoppinglist {

struct ShoppingListFailure {
    // The client's kind; none when the exchange succeeded but its reply could not be read.
    RequestErrorKind kind = RequestErrorKind::unknown;
    std::optional<int> statusCode;     // of the reply, when there was one
    std::shared_ptr<const Json> body;  // the reply's decoded body, when there was one
    QString description;               // what reading the reply met

    bool isReadFailure() const { return kind == RequestErrorKind::none; }
    static ShoppingListFailure readFailure(QString what) {
        return {RequestErrorKind::none, std::nullopt, nullptr, std::move(what)};
    }
};

// The text shown for a failure: the fixed time-out and connection texts (Uzbek whatever the
// language), the service's message of a reply, or a read failure's own description.
QString shoppingListErrorText(const ShoppingListFailure& failure);

template <class T>
class ShoppingListResult {
public:
    ShoppingListResult(T value) : value_(std::move(value)) {}                          // NOLINT: implicit on purpose
    ShoppingListResult(ShoppingListFailure failure) : failure_(std::move(failure)) {}  // NOLINT

    bool isSuccess() const { return value_.has_value(); }
    const T& value() const { return value_.value(); }
    T& value() { return value_.value(); }
    const ShoppingListFailure& failure() const { return failure_; }

private:
    std::optional<T> value_;
    ShoppingListFailure failure_;
};

// The answer of a call whose reply body is not read.
using Done = std::monostate;

struct QuoteLine {
    qint64 shareItemId = 0;
    double price = 0;
};

class ShoppingListRepository {
public:
    // clock gives "now" for a record that carries no date of its own.
    ShoppingListRepository(RequestClient& client, const Clock& clock) : client_(client), clock_(clock) {}

    QCoro::Task<ShoppingListResult<QList<ShoppingList>>> getShoppingLists(qint64 shopId);
    QCoro::Task<ShoppingListResult<ShoppingList>> createShoppingList(qint64 shopId, QString name);
    QCoro::Task<ShoppingListResult<ShoppingList>> getShoppingList(qint64 shopId, qint64 listId);
    QCoro::Task<ShoppingListResult<Done>> updateShoppingList(qint64 shopId, qint64 listId, QString name, QString color,
                                                             QString notes);
    QCoro::Task<ShoppingListResult<Done>> deleteShoppingList(qint64 shopId, qint64 listId);

    QCoro::Task<ShoppingListResult<ShoppingListItem>> addItem(qint64 shopId, qint64 listId, QString name,
                                                              double quantity, std::optional<qint64> unitId,
                                                              std::optional<QString> notes);
    QCoro::Task<ShoppingListResult<ShoppingListItem>> updateItem(qint64 shopId, qint64 listId, qint64 itemId,
                                                                 QString name, double quantity,
                                                                 std::optional<qint64> unitId, QString notes);
    QCoro::Task<ShoppingListResult<ShoppingListItem>> toggleItemPurchased(qint64 shopId, qint64 listId, qint64 itemId,
                                                                          bool purchased);
    QCoro::Task<ShoppingListResult<Done>> deleteItem(qint64 shopId, qint64 listId, qint64 itemId);

    QCoro::Task<ShoppingListResult<QList<Unit>>> getUnits(qint64 shopId);
    QCoro::Task<ShoppingListResult<Unit>> createUnit(qint64 shopId, QString name, QString shortName, bool isDefault);

    // A link share sends no supplier_id unless one is given; target_shop_id always.
    QCoro::Task<ShoppingListResult<Share>> createShare(qint64 shopId, qint64 listId, ShareType type,
                                                       QList<qint64> itemIds, qint64 targetShopId,
                                                       std::optional<qint64> supplierId);
    QCoro::Task<ShoppingListResult<QList<Quote>>> getQuotes(qint64 shopId, qint64 listId);
    QCoro::Task<ShoppingListResult<Quote>> getQuote(qint64 shopId, qint64 listId, qint64 quoteId);
    QCoro::Task<ShoppingListResult<Quote>> acceptQuote(qint64 shopId, qint64 listId, qint64 quoteId);
    QCoro::Task<ShoppingListResult<Quote>> rejectQuote(qint64 shopId, qint64 listId, qint64 quoteId);
    QCoro::Task<ShoppingListResult<QList<Supplier>>> getBexloraSuppliers(qint64 shopId);
    QCoro::Task<ShoppingListResult<QList<LookupShop>>> lookupSupplier(qint64 shopId, QString phone);

    QCoro::Task<ShoppingListResult<QList<SupplierPendingShare>>> getSupplierPendingShares(qint64 shopId);
    QCoro::Task<ShoppingListResult<qint64>> getSupplierPendingSharesCount(qint64 shopId);
    QCoro::Task<ShoppingListResult<SupplierPendingShare>> getSupplierPendingShare(qint64 shopId, qint64 shareId);
    QCoro::Task<ShoppingListResult<Done>> rejectSupplierPendingShare(qint64 shopId, qint64 shareId,
                                                                     std::optional<QString> reason);
    QCoro::Task<ShoppingListResult<Done>> submitSupplierQuote(qint64 shopId, qint64 listId, qint64 shareId,
                                                              QList<QuoteLine> items, QString note,
                                                              QString supplierName, QString supplierPhone);
    QCoro::Task<ShoppingListResult<Quote>> getSupplierQuote(qint64 shopId, qint64 listId, qint64 shareId,
                                                            qint64 quoteId);

    QCoro::Task<ShoppingListResult<ShoppingList>> getSharedList(QString uuid);
    // prices: item id to price, sent in their order.
    QCoro::Task<ShoppingListResult<Done>> submitQuote(QString uuid, QList<std::pair<qint64, double>> prices,
                                                      QString note);

private:
    RequestClient& client_;
    const Clock& clock_;
};

}  // namespace shoppinglist
