#pragma once
// The products tab's state: one query for its three views (sales, stock, goods received), held
// for the whole run and reset only by another shop or shop currency, and the loaders that ask
// for each view only while it is shown. Without a selected shop nothing is asked.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "features/statistics/data/statistics_repository.h"
#include "features/transactions_feed/transactions_feed_controller.h"

#include <QtCore/QDate>

#include <functional>
#include <optional>

class ProviderContainer;

namespace stats {

enum class ProductStatsView { sales, stock, kirim };
// "selling", "cost", "kirim".
QString productStatsBasis(ProductStatsView view);

struct ProductStatsQuery {
    int currencyId = 1;
    ProductStatsView view = ProductStatsView::sales;
    QDate start;
    std::optional<QDate> end;  // none: the single day start
    std::optional<ProductFilterOption> supplier;
    std::optional<ProductFilterOption> product;
    std::optional<ProductFilterOption> client;

    using OptionChange = std::function<std::optional<ProductFilterOption>()>;
    // A field not given keeps its value; the optional ones are given as functions so that they
    // can be set to none.
    struct Change {
        std::optional<QDate> start;
        std::function<std::optional<QDate>()> end;
        OptionChange supplier;
        OptionChange product;
        OptionChange client;
    };
    ProductStatsQuery copyWith(const Change& change) const;

    QString startParam() const;
    // The end, else the start.
    QString endParam() const;
    bool hasFilters() const { return supplier || product || client; }
    bool operator==(const ProductStatsQuery&) const = default;
};

class ProductStatsQueryController : public Notifier<ProductStatsQuery> {
public:
    void setView(ProductStatsView view);
    void setRange(QDateTime start, std::optional<QDateTime> end);
    void setRange(QDate start, std::optional<QDate> end);
    void setCurrency(int currencyId);
    // Always clears the product.
    void setSupplier(std::optional<ProductFilterOption> option);
    void setProduct(std::optional<ProductFilterOption> option);
    void setClient(std::optional<ProductFilterOption> option);
    // A missing supplier takes its products with it.
    void dropMissing(bool productMissing, bool supplierMissing);

protected:
    ProductStatsQuery build(Ref ref) override;
};
extern const NotifierProvider<ProductStatsQueryController> productStatsQueryProvider;

extern const FutureProvider<std::optional<ProductStatistics>> productStatisticsProvider;
extern const FutureProvider<std::optional<DailyProductSales>> dailyProductSalesProvider;
// Fails with the service's failure; productKirimsException tells the view what it was.
extern const FutureProvider<std::optional<ProductKirims>> productKirimsProvider;
extern const FutureProvider<QList<feed::FeedItem>> salesHistoryPreviewProvider;

enum class ProductKirimsError { failed, offline, unavailable };
struct ProductKirimsException {
    ProductKirimsError error = ProductKirimsError::failed;
    QString message;
    bool operator==(const ProductKirimsException&) const = default;
};
// 404 or 405: the service does not offer it; no connection or a time-out: offline.
ProductKirimsException productKirimsException(const ApiFailure& failure);

enum class ProductFilterKind { supplier, product, client };
// "supplier", "product", "client".
QString productFilterKindWire(ProductFilterKind kind);

// The four loaders again, with the same query.
void refreshProductStatistics(ProviderContainer& container);
// Options for one filter of the current query; a failure, or no shop, gives none.
QCoro::Task<QList<ProductFilterOption>> searchProductFilterOptions(ProviderContainer& container, QString search,
                                                                   ProductFilterKind kind);

}  // namespace stats
