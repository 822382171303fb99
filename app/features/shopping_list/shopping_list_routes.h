#pragma once
// Where the shopping-list pages are, and the routes that build them.
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct RouteDef;
struct RouteMatch;

namespace shoppinglist {

struct ShoppingListRoutes {
    static constexpr auto root = u"/shopping-list";
    static constexpr auto pendingShares = u"/shopping-list/pending-shares";
    static constexpr auto supplierQuotePattern = u"/shopping-list/pending-shares/:shareId/quote";
    static constexpr auto quotesPattern = u"/shopping-list/lists/:listId/quotes";
    static constexpr auto quoteDetailPattern = u"/shopping-list/lists/:listId/quotes/:quoteId";
    static constexpr auto sharedPattern = u"/shopping-list/shared/:uuid";

    // "/shopping-list/lists/5/quotes".
    static QString quotes(qint64 listId);
    // "/shopping-list/lists/5/quotes/9", then "?shareId=3&supplier=1" as far as given.
    static QString quoteDetail(qint64 listId, qint64 quoteId, std::optional<qint64> shareId = std::nullopt,
                               bool isSupplier = false);
    // "/shopping-list/pending-shares/3/quote".
    static QString supplierQuote(qint64 shareId);
    // The uuid as one encoded segment, so a slash in it cannot split the path.
    static QString shared(const QString& uuid);
};

// What the quote detail route reads from its query.
struct QuoteDetailQuery {
    std::optional<qint64> shareId;  // only when it reads as an integer
    bool isSupplier = false;        // only for exactly "1"
};
QuoteDetailQuery quoteDetailQuery(const RouteMatch& match);
// The list the lists page selects first: the "list" query value when it is an integer.
std::optional<qint64> preselectedListId(const RouteMatch& match);

QList<RouteDef> shoppingListRoutes();

}  // namespace shoppinglist
