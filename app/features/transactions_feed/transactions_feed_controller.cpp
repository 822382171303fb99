/*
 * Loads a paged transactions feed together with its totals, and works out which feed sources the
 * user may open in the selected shop. build() seeds the state from the key and spawns the first
 * load(); the filter methods write their change into the state and then call load(), which reads
 * the filters back from there. load() and loadMore() share generation_: a load raises it, and a
 * coroutine that wakes to find another number drops its answer. Access comes from ownership first
 * and from the shop's permission map otherwise.
 */
#include "features/transactions_feed/transactions_feed_controller.h"

#include "core/network/api_client.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "shared/format/calendar_days.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace feed {

// Has to agree with FeedKey's operator==, which compares each field. A missing direction is hashed
// as an empty string, so has_value() goes in too and keeps none apart from an empty direction.
size_t qHash(const FeedKey& key, size_t seed) {
    return qHashMulti(seed, key.currencyId, key.direction.value_or(QString()), key.direction.has_value(),
                      int(key.period), key.shopId, int(key.source));
}

FeedDateRange FeedState::resolvedRange(QDate today) const {
    // A stored range wins whatever the period says, which is why setPeriod() clears it on leaving
    // custom.
    if (range) return *range;
    // A state never holds custom without its range; all time stands in should it ever.
    return resolve(period, today).value_or(*resolve(FeedPeriod::allTime, today));
}

namespace {
// The build cannot set state: the first load starts at the next turn of the event loop.
QCoro::Task<void> loadAfterBuild(std::weak_ptr<state_detail::NotifierBase> weak, Clock& clock) {
    // The weak pointer does not keep the controller alive over this wait, so it may be gone
    // afterwards.
    co_await clock.sleep(0);
    // Held in the coroutine's frame until load() has finished, so the controller cannot be
    // destroyed halfway through it.
    const std::shared_ptr<state_detail::NotifierBase> strong = weak.lock();
    if (!strong) co_return;
    // The cast holds because build() is the one caller and passes a FeedController's own pointer.
    co_await static_cast<FeedController&>(*strong).load();
}
}  // namespace

FeedState FeedController::build(Ref ref) {
    FeedState s;
    // A key cannot carry a picked range.
    s.period = key_.period == FeedPeriod::custom ? FeedPeriod::allTime : key_.period;
    s.currencyId = key_.currencyId;
    // Values other than the known directions become none: "all" and "KIRIM" both open the feed
    // unfiltered, "kirim" stays.
    s.direction = FeedDirection::normalize(key_.direction);
    spawn(loadAfterBuild(weak_from_this(), ref.read(clockProvider)));
    return s;
}

// Goes through the clock provider, so a test that sets the clock also sets the end of the period.
QDate FeedController::today() const { return format::localDay(ref().read(clockProvider).nowMs()); }

QCoro::Task<void> FeedController::load() {
    // this-> is needed: inside its own initializer the plain name would mean the new variable.
    const StateGuard guard = this->guard();
    if (!guard.alive()) co_return;
    // Outdates whatever is still waiting. If load 4 waits for rows and a filter change starts load
    // 5, load 4 wakes, sees 5 and returns without writing.
    const quint64 generation = ++generation_;
    FeedState s = state();
    s.page = 1;
    s.hasMore = true;
    // The summary is not cleared with the rows, so the former totals stay until new ones arrive,
    // and remain if the request fails.
    s.items.clear();
    s.errorMessage.reset();
    s.isLoading = true;
    // A loadMore() overtaken by this load returns without lowering its flag, so it is lowered
    // here; otherwise paging would stay blocked.
    s.isLoadingMore = false;
    setState(s);

    // Worked out once for both requests, so totals and rows cover the same days.
    const FeedDateRange range = s.resolvedRange(today());
    TransactionsFeedRepository& repo = ref().read(transactionsFeedRepositoryProvider);
    // Both go out at once; the totals are taken first.
    QCoro::Task<ApiResult<FeedSummary>> summaryLoading =
        repo.getSummary(key_.shopId, key_.source, s.currencyId, range.startParam(), range.endParam());
    QCoro::Task<ApiResult<QList<FeedItem>>> pageLoading =
        repo.getHistory(key_.shopId, key_.source, s.currencyId, s.direction, range.startParam(), range.endParam(), 1);

    ApiResult<FeedSummary> summary = co_await std::move(summaryLoading);
    if (!guard.alive() || generation != generation_) co_return;
    // Read again after the wait, as the copy from before it may be out of date.
    s = state();
    if (summary.isSuccess())
        s.summary = summary.takeData();
    else
        s.errorMessage = localizedMessage(summary.failure());
    // Shows the totals without waiting for the rows; isLoading stays true until those are in.
    setState(s);

    ApiResult<QList<FeedItem>> page = co_await std::move(pageLoading);
    if (!guard.alive() || generation != generation_) co_return;
    s = state();
    if (page.isSuccess()) {
        s.items = page.takeData();
        // A full page may have a successor, a short one ends the data: with a page size of 20, 19
        // rows stop paging and 20 allow another request.
        s.hasMore = s.items.size() >= feedPageSize;
    } else {
        // There is one message for both requests: a failed page replaces the totals' error, while
        // a good page leaves it standing.
        s.errorMessage = localizedMessage(page.failure());
        s.hasMore = false;
    }
    s.isLoading = false;
    setState(s);
}

QCoro::Task<void> FeedController::loadMore() {
    const StateGuard guard = this->guard();
    if (!guard.alive()) co_return;
    FeedState s = state();
    if (s.isLoadingMore || !s.hasMore || s.isLoading) co_return;
    // Copied, not raised: a new load() cancels this page, but this page cannot cancel a load.
    const quint64 generation = generation_;
    s.isLoadingMore = true;
    setState(s);

    const FeedDateRange range = s.resolvedRange(today());
    TransactionsFeedRepository& repo = ref().read(transactionsFeedRepositoryProvider);
    QCoro::Task<ApiResult<QList<FeedItem>>> loading = repo.getHistory(
        key_.shopId, key_.source, s.currencyId, s.direction, range.startParam(), range.endParam(), s.page + 1);
    ApiResult<QList<FeedItem>> page = co_await std::move(loading);
    if (!guard.alive() || generation != generation_) co_return;
    s = state();
    s.isLoadingMore = false;
    if (page.isSuccess()) {
        const QList<FeedItem> rows = page.takeData();
        s.items += rows;
        // Advanced only on success, together with the rows, so page is the number of the last page
        // held.
        s.page += 1;
        s.hasMore = rows.size() >= feedPageSize;
    } else {
        // The rows shown stay; paging stops until the next load.
        s.errorMessage = localizedMessage(page.failure());
        s.hasMore = false;
    }
    setState(s);
}

QCoro::Task<void> FeedController::setPeriod(FeedPeriod period, std::optional<FeedDateRange> custom) {
    if (period == FeedPeriod::custom && !custom) co_return;
    FeedState s = state();
    s.period = period;
    s.range = period == FeedPeriod::custom ? custom : std::nullopt;
    // Must come before load(), which takes period and range from the state.
    setState(s);
    co_await load();
}

QCoro::Task<void> FeedController::setCurrency(int currencyId) {
    if (state().currencyId == currencyId) co_return;
    FeedState s = state();
    s.currencyId = currencyId;
    setState(s);
    co_await load();
}

QCoro::Task<void> FeedController::toggleDirection(QString direction) {
    FeedState s = state();
    // An empty optional equals no string, so from none the given direction is selected.
    if (s.direction == direction)
        s.direction.reset();
    else
        s.direction = direction;
    setState(s);
    co_await load();
}

const NotifierProviderFamily<FeedController, FeedKey> feedProvider(AutoDispose);

namespace {
// Whether the capabilities say the user owns that shop: rights follow the shop, not the
// account's own type.
bool ownsShop(const Capabilities& caps, qint64 shopId) { return caps.isFor(shopId) && caps.isOwner; }
}  // namespace

const FutureProvider<QMap<QString, bool>> feedSellerPermissionsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QMap<QString, bool>>> {
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
        if (!signedIn || !shop) co_return QMap<QString, bool>();
        // Copied before the waits, so ownership and the request concern the same shop.
        const qint64 shopId = shop->id;
        const ApiResult<Capabilities> caps = co_await ref.future(capabilitiesProvider);
        // Failed capabilities do not end the run; the user is then treated as a non-owner and the
        // permissions are requested.
        if (caps.isSuccess() && ownsShop(caps.data(), shopId)) co_return QMap<QString, bool>();
        // The provider may have been dropped during the wait, so this is checked before ref is
        // used again.
        if (!ref.mounted()) co_return QMap<QString, bool>();
        TransactionsFeedRepository& repo = ref.read(transactionsFeedRepositoryProvider);
        ApiResult<QMap<QString, bool>> permissions = co_await repo.getShopPermissions(shopId);
        co_return permissions;
    });

const ProviderFamily<std::optional<bool>, FeedSource> feedSourceAccessProvider(
    AutoDispose, [](Ref ref, FeedSource source) -> std::optional<bool> {
        const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
        const Capabilities caps = ref.watch(currentCapabilitiesProvider);
        // Returns before the permissions are watched, so an owner's access does not depend on that
        // request.
        if (shop && ownsShop(caps, shop->id)) return true;
        const AsyncValue<QMap<QString, bool>> permissions = ref.watch(feedSellerPermissionsProvider);
        // A failed read closes the source instead of leaving it unknown.
        if (permissions.hasError()) return false;
        // A value held during a reload is not used either, as it may belong to the previous state
        // of affairs.
        if (!permissions.hasValue() || permissions.isLoading()) return std::nullopt;
        // Client and supplier share view-statistics. With {"view-statistics":true} both open, and
        // employee stays closed because its key is missing.
        const QString key = source == FeedSource::employee ? u"view-employees"_s : u"view-statistics"_s;
        return permissions.value().value(key, false);
    });

// The default is an empty std::function; calling it would throw, so callers test it first.
const Provider<FeedSupplierDetailOpener> feedSupplierDetailProvider([](Ref) { return FeedSupplierDetailOpener(); });

}  // namespace feed
