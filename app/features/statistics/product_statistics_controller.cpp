/*
 * Keeps the products tab's query and turns it into requests to the statistics and feed
 * repositories. The loaders watch the shop id and the query, so a change to either restarts them,
 * and a loader whose view is not shown ends with an empty value before it asks. Setters replace
 * the query as a whole, which gives the loaders one consistent state at a time. Control also runs
 * backwards: when the statistics answer doesn't name a chosen filter, the loader queues a call
 * that removes that filter from the query. The filter search reads shop and query once and watches
 * neither.
 */
#include "features/statistics/product_statistics_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/statistics/statistics_controller.h"
#include "shared/format/calendar_days.h"

#include <QtCore/QCoreApplication>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// The selected shop's id alone: nothing else of the shop restarts the products tab.
const Provider<std::optional<qint64>> productStatsShopIdProvider([](Ref ref) {
    return ref.watch(selectedShopProvider.select(&selectedShopId));
});

// Two things can be absent here: a held value, and the information inside that value. Both give
// none, as does information without a currency, so the caller goes on to its next source.
std::optional<qint64> productStatsInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* held = info.valueIf();
    return held && *held ? (*held)->currencyId : std::nullopt;
}

std::optional<qint64> productStatsShopCurrency(const std::optional<UserShop>& shop) {
    if (!shop || !shop->currency) return std::nullopt;
    return shop->currency->id;
}

// Wraps an answer so that a loader can tell "not asked" (an empty optional) from "asked and
// answered". A failure passes through unchanged and never turns into an empty value.
template <class T>
ApiResult<std::optional<T>> productStatsOptional(ApiResult<T> result) {
    if (result.isFailure()) return result.failure();
    return std::optional<T>(result.takeData());
}

std::optional<qint64> productStatsId(const std::optional<ProductFilterOption>& option) {
    return option ? std::optional<qint64>(option->id) : std::nullopt;
}

}  // namespace

QString productStatsBasis(ProductStatsView view) {
    switch (view) {
    case ProductStatsView::sales: return u"selling"_s;
    case ProductStatsView::stock: return u"cost"_s;
    case ProductStatsView::kirim: return u"kirim"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new view is added without its word.
    return u"selling"_s;
}

// An empty function means keep, while a function that returns none clears the field. Currency and
// view are not part of Change, because changing them also clears filters; setView and setCurrency
// build the next query themselves.
ProductStatsQuery ProductStatsQuery::copyWith(const Change& change) const {
    ProductStatsQuery q = *this;
    if (change.start) q.start = *change.start;
    if (change.end) q.end = change.end();
    if (change.supplier) q.supplier = change.supplier();
    if (change.product) q.product = change.product();
    if (change.client) q.client = change.client();
    return q;
}

QString ProductStatsQuery::startParam() const { return format::isoDay(start); }
QString ProductStatsQuery::endParam() const { return format::isoDay(end.value_or(start)); }

// Runs again when the shop's id or the currency picked below changes, and then the whole query
// returns to its defaults: view, period and filters are lost. The selectors keep other changes to
// the shop or its information from causing that.
ProductStatsQuery ProductStatsQueryController::build(Ref ref) {
    (void)ref.watch(productStatsShopIdProvider);
    // The information's currency (also while it reloads or after a failed reload), else the
    // selected shop's, else 1.
    int currencyId = 1;
    if (const std::optional<qint64> info = ref.watch(currentShopInfoProvider.select(&productStatsInfoCurrency)))
        currencyId = int(*info);
    else if (const std::optional<qint64> shop = ref.watch(selectedShopProvider.select(&productStatsShopCurrency)))
        currencyId = int(*shop);
    ProductStatsQuery query;
    query.currencyId = currencyId;
    // The clock is read and not watched, so a run that goes past midnight keeps the day it started
    // with until the query is built again.
    query.start = format::localDay(ref.read(clockProvider).nowMs());
    return query;
}

// Keeps only the filters that the new view can use. From sales with supplier 7 and client 9, stock
// keeps 7 and loses 9, and goods received loses both. Choosing the current view again returns
// early, so filters set within it survive.
void ProductStatsQueryController::setView(ProductStatsView view) {
    const ProductStatsQuery& q = state();
    if (q.view == view) return;
    ProductStatsQuery next = q;
    next.view = view;
    if (view == ProductStatsView::kirim) {
        next.supplier.reset();
        next.product.reset();
    }
    if (view != ProductStatsView::sales) next.client.reset();
    setState(std::move(next));
}

// Only the calendar dates count: 1 March 18:30 to 3 March 01:00 becomes 1 to 3 March.
void ProductStatsQueryController::setRange(QDateTime start, std::optional<QDateTime> end) {
    setRange(start.date(), end ? std::optional<QDate>(end->date()) : std::nullopt);
}

// The end is passed on even when it is none, so choosing a single day removes the end of an
// earlier range instead of keeping it.
void ProductStatsQueryController::setRange(QDate start, std::optional<QDate> end) {
    setState(state().copyWith({.start = start, .end = [end] { return end; }}));
}

// Starts from a fresh query and copies over view and period, so the filters fall away without
// being named, and so would a filter added to the struct later. The same currency returns early
// and keeps them.
void ProductStatsQueryController::setCurrency(int currencyId) {
    const ProductStatsQuery& q = state();
    if (q.currencyId == currencyId) return;
    ProductStatsQuery next;
    next.currencyId = currencyId;
    next.view = q.view;
    next.start = q.start;
    next.end = q.end;
    setState(std::move(next));
}

// Both fields change in one setState, so no loader sees the new supplier together with the old
// product. The client stays.
void ProductStatsQueryController::setSupplier(std::optional<ProductFilterOption> option) {
    setState(state().copyWith(
        {.supplier = [option] { return option; }, .product = [] { return std::optional<ProductFilterOption>(); }}));
}

void ProductStatsQueryController::setProduct(std::optional<ProductFilterOption> option) {
    setState(state().copyWith({.product = [option] { return option; }}));
}

void ProductStatsQueryController::setClient(std::optional<ProductFilterOption> option) {
    setState(state().copyWith({.client = [option] { return option; }}));
}

// The supplier is tested first because its branch removes the product too; with both missing, one
// state change is enough and the loaders restart once.
void ProductStatsQueryController::dropMissing(bool productMissing, bool supplierMissing) {
    const auto none = [] { return std::optional<ProductFilterOption>(); };
    if (supplierMissing)
        setState(state().copyWith({.supplier = none, .product = none}));
    else if (productMissing)
        setState(state().copyWith({.product = none}));
}

const NotifierProvider<ProductStatsQueryController> productStatsQueryProvider;

const FutureProvider<std::optional<ProductStatistics>> productStatisticsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ProductStatistics>>> {
        // Shop and query are both watched before the early return. Otherwise a loader that had
        // nothing to ask would not wake when a shop is selected or its view comes up.
        const std::optional<qint64> shopId = ref.watch(productStatsShopIdProvider);
        const ProductStatsQuery q = ref.watch(productStatsQueryProvider);
        if (!shopId || q.view == ProductStatsView::kirim) co_return std::optional<ProductStatistics>();
        // setClient accepts a client in any view, so the client is left out here for stock as well
        // as being cleared by setView.
        const std::optional<qint64> clientId =
            q.view == ProductStatsView::sales ? productStatsId(q.client) : std::nullopt;
        QCoro::Task<ApiResult<ProductStatistics>> loading =
            ref.read(statisticsRepositoryProvider)
                .getProductStatistics(*shopId, q.currencyId, productStatsBasis(q.view), q.startParam(), q.endParam(),
                                      productStatsId(q.supplier), productStatsId(q.product), clientId);
        ApiResult<ProductStatistics> result = co_await std::move(loading);
        if (result.isSuccess() && ref.mounted()) {
            const ProductFilterSelection& known = result.data().filterSelection;
            // A filter is missing when it was sent and the answer names none of its kind; the ids
            // are not compared. With supplier 7 and product 8 chosen and only product 8 named,
            // supplierMissing is true and dropMissing takes both away.
            const bool supplierMissing = q.supplier && !known.supplier;
            const bool productMissing = q.product && !known.product;
            // The drop changes the query this loader watches, so it brings one more request
            // without the lost filter. That request can't report the same filter missing again,
            // since it no longer carries it, so the two don't chase each other.
            if (supplierMissing || productMissing) {
                // Once this answer is delivered; not when the loader restarted meanwhile.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [ref, productMissing, supplierMissing] {
                        if (ref.mounted())
                            ref.notifier(productStatsQueryProvider).dropMissing(productMissing, supplierMissing);
                    },
                    Qt::QueuedConnection);
            }
        }
        co_return productStatsOptional(std::move(result));
    });

const FutureProvider<std::optional<DailyProductSales>> dailyProductSalesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<DailyProductSales>>> {
        const std::optional<qint64> shopId = ref.watch(productStatsShopIdProvider);
        const ProductStatsQuery q = ref.watch(productStatsQueryProvider);
        if (!shopId || q.view != ProductStatsView::sales) co_return std::optional<DailyProductSales>();
        // The end stays absent for a single day here, unlike in endParam, which would fill in the
        // start.
        const std::optional<QString> end = q.end ? std::optional<QString>(format::isoDay(*q.end)) : std::nullopt;
        QCoro::Task<ApiResult<DailyProductSales>> loading =
            ref.read(statisticsRepositoryProvider)
                .getDailyProductSales(*shopId, q.currencyId, q.startParam(), end, productStatsId(q.supplier),
                                      productStatsId(q.product), productStatsId(q.client));
        co_return productStatsOptional(co_await std::move(loading));
    });

const FutureProvider<std::optional<ProductKirims>> productKirimsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ProductKirims>>> {
        const std::optional<qint64> shopId = ref.watch(productStatsShopIdProvider);
        const ProductStatsQuery q = ref.watch(productStatsQueryProvider);
        if (!shopId || q.view != ProductStatsView::kirim) co_return std::optional<ProductKirims>();
        QCoro::Task<ApiResult<ProductKirims>> loading =
            ref.read(statisticsRepositoryProvider)
                .getProductKirims(*shopId, q.currencyId, q.startParam(), q.endParam(), productStatsId(q.supplier),
                                  productStatsId(q.product));
        co_return productStatsOptional(co_await std::move(loading));
    });

const FutureProvider<QList<feed::FeedItem>> salesHistoryPreviewProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<feed::FeedItem>>> {
        const std::optional<qint64> shopId = ref.watch(productStatsShopIdProvider);
        const ProductStatsQuery q = ref.watch(productStatsQueryProvider);
        // The history request below carries no supplier, product or client, so beside filtered
        // figures its rows would not match. The preview is left empty instead.
        if (!shopId || q.view != ProductStatsView::sales || q.hasFilters()) co_return QList<feed::FeedItem>{};
        // Only page 1 is asked for, so the preview can hold fewer than five sales even when later
        // pages have more.
        QCoro::Task<ApiResult<QList<feed::FeedItem>>> loading =
            ref.read(feed::transactionsFeedRepositoryProvider)
                .getHistory(*shopId, feed::FeedSource::client, q.currencyId, u"chiqim"_s, q.startParam(), q.endParam(),
                            1);
        ApiResult<QList<feed::FeedItem>> result = co_await std::move(loading);
        if (result.isFailure()) co_return result;
        // The feed's expenses are every debt; a sale is one that carries its profit. A plain
        // debt is no sale, and the day's sales beside it would say there were none.
        QList<feed::FeedItem> sales;
        // It is the presence of a profit that counts, not its amount: a sale with profit 0 is
        // kept. If rows 2 and 4 carry none, the preview is rows 1, 3, 5, 6 and 7.
        for (const feed::FeedItem& item : result.data())
            if (item.profit && sales.size() < 5) sales << item;
        co_return sales;
    });

// The status code is tested before the kind of failure, so 404 and 405 give unavailable whatever
// the kind. What fits neither test, such as a 500, stays failed, and the message is passed on in
// each case.
ProductKirimsException productKirimsException(const ApiFailure& failure) {
    ProductKirimsError error = ProductKirimsError::failed;
    if (failure.statusCode == 404 || failure.statusCode == 405)
        error = ProductKirimsError::unavailable;
    else if (failure.kind == ApiFailureKind::network || failure.kind == ApiFailureKind::timeout)
        error = ProductKirimsError::offline;
    return {error, failure.message};
}

QString productFilterKindWire(ProductFilterKind kind) {
    switch (kind) {
    case ProductFilterKind::supplier: return u"supplier"_s;
    case ProductFilterKind::product: return u"product"_s;
    case ProductFilterKind::client: return u"client"_s;
    }
    return u"product"_s;
}

// The query stays as it is. Loaders of the other views end before asking, so a refresh in the
// stock view sends only the statistics request.
void refreshProductStatistics(ProviderContainer& container) {
    container.invalidate(productStatisticsProvider);
    container.invalidate(dailyProductSalesProvider);
    container.invalidate(productKirimsProvider);
    container.invalidate(salesHistoryPreviewProvider);
}

// Works on the shop and query as they are at the call. A later change neither repeats nor cancels
// the search, so its result belongs to the view and supplier of that moment.
QCoro::Task<QList<ProductFilterOption>> searchProductFilterOptions(ProviderContainer& container, QString search,
                                                                   ProductFilterKind kind) {
    const std::optional<qint64> shopId = container.read(productStatsShopIdProvider);
    if (!shopId) co_return QList<ProductFilterOption>{};
    const ProductStatsQuery q = container.read(productStatsQueryProvider);
    // A chosen supplier narrows only the search for products; suppliers and clients are searched
    // in full.
    const std::optional<qint64> supplierId =
        kind == ProductFilterKind::product ? productStatsId(q.supplier) : std::nullopt;
    // In the goods received view the search for suppliers and products is marked with its source;
    // a client search goes without it in each view.
    const std::optional<QString> source = q.view == ProductStatsView::kirim && kind != ProductFilterKind::client
                                              ? std::optional<QString>(u"kirim"_s)
                                              : std::nullopt;
    QCoro::Task<ApiResult<QList<ProductFilterOption>>> searching =
        container.read(statisticsRepositoryProvider)
            .searchProductFilterOptions(*shopId, q.currencyId, productFilterKindWire(kind), search, supplierId, source);
    const ApiResult<QList<ProductFilterOption>> result = co_await std::move(searching);
    // To the caller a failed search looks the same as one without matches.
    if (result.isFailure()) co_return QList<ProductFilterOption>{};
    co_return result.data();
}

}  // namespace stats
