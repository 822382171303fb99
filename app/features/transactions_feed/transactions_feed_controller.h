#pragma once
// The feed's state: one holder per opened feed (shop, source, opening currency, direction and
// period) that loads the first page with the period's totals and appends further pages, and
// who may see each source in the selected shop.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "features/transactions_feed/data/feed_period.h"
#include "features/transactions_feed/data/transactions_feed_repository.h"

#include <QtCore/QMap>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

namespace feed {

// What a feed was opened with; its state may move away from it without the key changing.
struct FeedKey {
    int currencyId = 0;
    std::optional<QString> direction;
    FeedPeriod period = FeedPeriod::allTime;
    qint64 shopId = 0;
    FeedSource source = FeedSource::client;
    bool operator==(const FeedKey&) const = default;
};
size_t qHash(const FeedKey& key, size_t seed = 0);

struct FeedState {
    FeedPeriod period = FeedPeriod::allTime;
    std::optional<FeedDateRange> range;  // only while period is custom
    int currencyId = 0;
    std::optional<QString> direction;  // none: both
    std::optional<FeedSummary> summary;
    QList<FeedItem> items;
    int page = 1;
    bool hasMore = true;
    bool isLoading = false;
    bool isLoadingMore = false;
    std::optional<QString> errorMessage;

    // The picked range, else the period's days ending today.
    FeedDateRange resolvedRange(QDate today) const;
    bool operator==(const FeedState&) const = default;
};

class FeedController : public Notifier<FeedState> {
public:
    explicit FeedController(FeedKey key) : key_(std::move(key)) {}

    const FeedKey& key() const { return key_; }

    // The first page and the totals again; only the newest load writes.
    QCoro::Task<void> load();
    // The next page, once at a time and never during a first-page load.
    QCoro::Task<void> loadMore();
    // custom without a range: nothing.
    QCoro::Task<void> setPeriod(FeedPeriod period, std::optional<FeedDateRange> custom = std::nullopt);
    // The same currency: nothing.
    QCoro::Task<void> setCurrency(int currencyId);
    // The selected direction again selects both.
    QCoro::Task<void> toggleDirection(QString direction);

protected:
    FeedState build(Ref ref) override;

private:
    QDate today() const;

    FeedKey key_;
    quint64 generation_ = 0;
};

extern const NotifierProviderFamily<FeedController, FeedKey> feedProvider;

// The shop's permissions for someone who does not own the selected shop: each key with true
// only for the JSON literal true. Empty without a request for the shop's owner or without a
// shop.
extern const FutureProvider<QMap<QString, bool>> feedSellerPermissionsProvider;
// Whether the user may see a source in the selected shop; none while that is not known yet.
extern const ProviderFamily<std::optional<bool>, FeedSource> feedSourceAccessProvider;

// Opens a supplier record's detail over context; true when the record was changed there. Bound
// at start-up to the suppliers' dialog; empty (nothing opens) in a container without it.
using FeedSupplierDetailOpener = std::function<QCoro::Task<bool>(QWidget* context, ProviderContainer& container,
                                                                 qint64 supplierId, qint64 transactionId)>;
extern const Provider<FeedSupplierDetailOpener> feedSupplierDetailProvider;

}  // namespace feed
