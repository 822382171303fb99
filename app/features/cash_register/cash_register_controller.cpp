/*
 * Loads, filters and writes the selected shop's cash register through a graph of providers. The
 * shop id is at the root: the loaders watch it and, for id 0, give an empty or all-false answer
 * without calling the repository. The list and both balances follow the whole filter, while the
 * timeline, the statistics and a category's rows take just its currency and bring their own period
 * or page. A write reads the shop id before it sends and, on success, invalidates the loaders it
 * affects. A new entry takes a longer path: a lost answer is looked up in the list, and what stays
 * unsettled is stored so that it can be checked again later.
 */
#include "features/cash_register/cash_register_controller.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Gives none in three cases: nothing has loaded, the load gave no information, or the information
// names no currency. The first test is on the pointer, the second on the optional it points to. As
// a selector it lets the filter depend on the currency alone, so other changes in the information
// do not reset the filter.
std::optional<qint64> kassaLoadedInfoCurrency(const AsyncValue<std::optional<KassaShopInfo>>& info) {
    const std::optional<KassaShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

bool kassaCapabilitiesOwner(const Capabilities& capabilities) { return capabilities.isOwner; }

// Ties kassaPeriodRejected, which writes it into the failure's raw body, to isKassaPeriodRejected,
// which looks for it there.
const char kassaRejectedMarker[] = "kassa_period_rejected";

// Widens a loaded value to an optional so that a loader can answer "no shop" with an empty one and
// still pass a failure on unchanged. The task is taken by value, so this coroutine owns it while
// it waits.
template <class T>
QCoro::Task<ApiResult<std::optional<T>>> kassaOptional(QCoro::Task<ApiResult<T>> task) {
    ApiResult<T> result = co_await std::move(task);
    if (result.isFailure()) co_return result.failure();
    co_return std::optional<T>(result.takeData());
}

bool kassaIs422(const ApiFailure& failure) { return failure.statusCode == 422; }

}  // namespace

// Selecting the id keeps dependents still when another field of the shop's record changes. 0
// stands for no shop, and the loaders below test for it.
const Provider<qint64> kassaShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

const FutureProvider<std::optional<KassaShopInfo>> kassaShopInfoProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<std::optional<KassaShopInfo>>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return std::optional<KassaShopInfo>();
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        auto loading = kassaOptional(repository.getShopInfo(shopId));
        co_return co_await std::move(loading);
    });

// Watches two sources, and a change of either builds a fresh filter, which drops the chosen
// period, group and pages. For example, with a shop currency of 2 and the information still
// loading, the filter starts with 2; if the information then arrives with 3, the filter is built
// again with 3.
KassaFilter KassaFilterController::build(Ref ref) {
    const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
    const std::optional<qint64> infoCurrency = ref.watch(kassaShopInfoProvider.select(&kassaLoadedInfoCurrency));
    KassaFilter filter;
    // The information's currency goes first. With neither source the filter keeps the default of
    // its own type.
    if (infoCurrency)
        filter.currencyId = *infoCurrency;
    else if (shop && shop->currency)
        filter.currencyId = shop->currency->id;
    return filter;
}

// The one place where a setter's change becomes state. Fields that the change leaves unset keep
// their values, and the returned filter is the one just published, so a caller need not read the
// state again.
KassaFilter KassaFilterController::apply(const KassaFilter::Change& change) {
    KassaFilter next = state().copyWith(change);
    setState(next);
    return next;
}

// A page number counts within the old period's rows. Page 7 of all time may lie past the end of a
// single month, so both tabs go back to 1 in the same state change, and no load sees the new
// period with an old page.
KassaFilter KassaFilterController::setRange(KassaRange range) {
    return apply({.range = range, .expensePage = 1, .incomePage = 1});
}

KassaFilter KassaFilterController::setCurrency(qint64 currencyId) {
    return apply({.currencyId = currencyId, .expensePage = 1, .incomePage = 1});
}

// The outer optional says that the group is being changed, the inner one holds the new value.
// Passing none therefore clears the group to "every group" instead of leaving the current one in
// place.
KassaFilter KassaFilterController::setPaymentGroup(std::optional<QString> group) {
    return apply(
        {.paymentGroup = std::optional<std::optional<QString>>(std::move(group)), .expensePage = 1, .incomePage = 1});
}

KassaFilter KassaFilterController::setPage(bool incomes, int page) {
    // Just one of the two page fields is filled, so the other tab keeps its place: setPage(true,
    // 3) sets incomePage to 3 and leaves expensePage unset in the change.
    KassaFilter::Change change;
    (incomes ? change.incomePage : change.expensePage) = page;
    return apply(change);
}

const NotifierProvider<KassaFilterController> kassaFilterProvider;

// The id is watched for the dependency alone, which makes a shop change run this again. The
// accepted range is a member and has to be cleared by hand; otherwise restoreLastAccepted could
// bring back a range accepted for the previous shop.
KassaRange KassaStatsRangeController::build(Ref ref) {
    (void)ref.watch(kassaShopIdProvider);
    lastAccepted_.reset();
    return KassaRange::thisMonth();
}

const NotifierProviderFamily<KassaStatsRangeController, bool> kassaStatsRangeProvider;

// Watches the whole filter, so any change of it, a page step included, runs the loader again. The
// key picks which of the filter's two page numbers is sent.
const FutureProviderFamily<KassaPage, bool> kassaListProvider(
    AutoDispose, [](Ref ref, bool incomes) -> QCoro::Task<ApiResult<KassaPage>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return KassaPage{};
        const KassaFilter f = ref.watch(kassaFilterProvider);
        KassaListRequest request{.currencyId = f.currencyId,
                                 .incomes = incomes,
                                 .page = incomes ? f.incomePage : f.expensePage,
                                 .shopId = shopId,
                                 .categoryId = std::nullopt,
                                 .paymentGroup = f.paymentGroup,
                                 .periodQuery = f.range.toListQuery()};
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        co_return co_await repository.getTransactions(std::move(request));
    });

// An empty result means that no shop is selected, which differs from a loaded balance of zero. The
// period goes through the same toListQuery as the list's, so totals and rows are asked for the
// same span.
const FutureProvider<std::optional<IncomesBalance>> kassaIncomesBalanceProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<IncomesBalance>>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return std::optional<IncomesBalance>();
        const KassaFilter f = ref.watch(kassaFilterProvider);
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        auto loading =
            kassaOptional(repository.getIncomesBalance(f.currencyId, f.paymentGroup, f.range.toListQuery(), shopId));
        co_return co_await std::move(loading);
    });

const FutureProvider<std::optional<ExpensesBalance>> kassaExpensesBalanceProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ExpensesBalance>>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return std::optional<ExpensesBalance>();
        const KassaFilter f = ref.watch(kassaFilterProvider);
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        auto loading =
            kassaOptional(repository.getExpensesBalance(f.currencyId, f.paymentGroup, f.range.toListQuery(), shopId));
        co_return co_await std::move(loading);
    });

// The day and period come from the key, and of the filter just the currency is selected. Changing
// the main page's range, group or page therefore does not reload a timeline.
const FutureProviderFamily<KassaTimeline, KassaTimelineKey> kassaTimelineProvider(
    AutoDispose, [](Ref ref, KassaTimelineKey key) -> QCoro::Task<ApiResult<KassaTimeline>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return KassaTimeline::empty();
        const qint64 currencyId = ref.watch(kassaFilterProvider.select(&KassaFilter::currencyId));
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        co_return co_await repository.getTimeline(currencyId, key.date, key.period, shopId);
    });

// Pages by its key, apart from the main list's pages. The empty period query and the missing
// payment group lift those two limits, whatever the main page's filter holds.
const FutureProviderFamily<KassaPage, KassaCategoryPageKey> kassaCategoryTransactionsProvider(
    AutoDispose, [](Ref ref, KassaCategoryPageKey key) -> QCoro::Task<ApiResult<KassaPage>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return KassaPage{};
        const qint64 currencyId = ref.watch(kassaFilterProvider.select(&KassaFilter::currencyId));
        KassaListRequest request{.currencyId = currencyId,
                                 .incomes = key.incomes,
                                 .page = key.page,
                                 .shopId = shopId,
                                 .categoryId = key.categoryId,
                                 .paymentGroup = std::nullopt,
                                 .periodQuery = {}};
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        co_return co_await repository.getTransactions(std::move(request));
    });

// The message depends on the language, so callers should recognise this failure by its marker and
// not by its text. The 422 alone would not do either, as other validation failures can carry it.
ApiFailure kassaPeriodRejected() {
    return {ApiFailureKind::validation,
            l10n::tr(u"Этот период пока недоступен, попробуйте позже",
                     u"Bu davr hozircha mavjud emas, keyinroq urinib ko'ring"),
            422, std::make_shared<const Json>(kassaRejectedMarker)};
}

// The order of the tests matters: raw may be null, and get<std::string> throws on JSON that is not
// a string.
bool isKassaPeriodRejected(const ApiFailure& failure) {
    return failure.raw && failure.raw->is_string() && failure.raw->get<std::string>() == kassaRejectedMarker;
}

const FutureProviderFamily<KassaStats, bool> kassaStatsProvider(
    AutoDispose, [](Ref ref, bool incomes) -> QCoro::Task<ApiResult<KassaStats>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return KassaStats{};
        const KassaRange range = ref.watch(kassaStatsRangeProvider(incomes));
        const qint64 currencyId = ref.watch(kassaFilterProvider.select(&KassaFilter::currencyId));
        // Converted to local time before the date is taken, since the day can differ: 21:30 UTC on
        // 31 May is already 1 June at UTC+5.
        const QDate today = ref.read(clockProvider).now().toLocalTime().date();
        const KassaStatsQuery query = KassaStatsQuery::of(range, today);
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        // Both on the wire before either answer is looked at.
        auto charting = repository.getChart(currencyId, incomes, query, shopId);
        auto summing = repository.getCategoriesSummary(currencyId, incomes, query, shopId);
        ApiResult<KassaChart> chart = co_await std::move(charting);
        ApiResult<KassaSummary> summary = co_await std::move(summing);
        // A 422 of either part outweighs a success of the other, so this test comes before the
        // rest. Returning here also keeps the refused range from being recorded as accepted below.
        if ((chart.isFailure() && kassaIs422(chart.failure())) ||
            (summary.isFailure() && kassaIs422(summary.failure())))
            co_return kassaPeriodRejected();
        // With both parts lost there is nothing to show, and the chart's failure speaks for the
        // two.
        if (chart.isFailure() && summary.isFailure()) co_return chart.failure();
        // At least one part succeeded, so the service took this period. The provider may have been
        // disposed during the waits, hence the mounted test. The range recorded is the one that
        // was asked for, read before the waits.
        if (ref.mounted()) ref.notifier(kassaStatsRangeProvider(incomes)).recordAccepted(range);
        KassaStats stats;
        if (chart.isSuccess()) stats.chart = chart.takeData();
        if (summary.isSuccess()) stats.summary = summary.takeData();
        // One name is enough: the case where both parts failed has already returned.
        if (!stats.chart)
            stats.failedPart = u"chart"_s;
        else if (!stats.summary)
            stats.failedPart = u"summary"_s;
        co_return stats;
    });

const Provider<bool> kassaIsOwnerProvider([](Ref ref) {
    return ref.watch(currentCapabilitiesProvider.select(&kassaCapabilitiesOwner));
});

// Waits for the shop's view, then the capabilities, and asks for the rights last, so an owner
// costs no rights request. The outcome of the shop's view is dropped: its failure does not stop
// the rights from loading.
const FutureProvider<KassaPermissions> kassaPermissionsProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<KassaPermissions>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return KassaPermissions::none();
        // A new answer of the shop's view (the sync switches) asks again.
        (void)co_await ref.future(kassaShopInfoProvider);
        // Ownership is the capabilities' decision: a shop that could not be asked must not make
        // a seller its owner through the account's type.
        const ApiResult<Capabilities> capabilities = co_await ref.future(capabilitiesProvider);
        // The answer must be for this very shop; ownership in another one does not count. When any
        // of the three tests fails, the shop's rights are asked for instead.
        if (capabilities.isSuccess() && capabilities.data().isFor(shopId) && capabilities.data().isOwner)
            co_return KassaPermissions::owner();
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        const ApiResult<Json> rights = co_await repository.getPermissions(shopId);
        // A failed request becomes a successful load with no rights, so those who wait for this
        // provider get a value and not an error.
        if (rights.isFailure()) co_return KassaPermissions::none();
        co_return KassaPermissions::fromJson(rights.data());
    });

const Provider<KassaPermissions> kassaPermsProvider([](Ref ref) {
    const AsyncValue<KassaPermissions> rights = ref.watch(kassaPermissionsProvider);
    // Loading is tested apart from the value, so a value still held during a reload is not handed
    // out: rights fall to none until the new answer is in.
    if (rights.isLoading() || !rights.hasValue()) return KassaPermissions::none();
    return rights.value();
});

const FutureProviderFamily<QList<KassaCategory>, bool> kassaCategoriesProvider(
    AutoDispose, [](Ref ref, bool incomes) -> QCoro::Task<ApiResult<QList<KassaCategory>>> {
        const qint64 shopId = ref.watch(kassaShopIdProvider);
        if (shopId == 0) co_return QList<KassaCategory>{};
        KassaRepository& repository = ref.read(kassaRepositoryProvider);
        if (incomes) co_return co_await repository.getIncomeCategories(shopId);
        co_return co_await repository.getExpenseCategoriesExpenses(shopId);
    });

// Naming a family without a key covers both kinds and every key in use. Entry writes and the
// backfill reload through this list, so a new loader that depends on entries has to be added here.
void invalidateKassa(const ReloadTarget& target) {
    target.invalidate(kassaListProvider);
    target.invalidate(kassaExpensesBalanceProvider);
    target.invalidate(kassaIncomesBalanceProvider);
    target.invalidate(kassaStatsProvider);
    target.invalidate(kassaCategoryTransactionsProvider);
    target.invalidate(kassaTimelineProvider);
}

bool KassaEntrySent::matches(const KassaTransaction& row) const {
    // The service keeps two decimals.
    if (std::abs(row.amount - entry.amount) >= 0.005) return false;
    // Just the row's note is trimmed here, so the sent note must already be without outer spaces
    // for the two to match.
    if (row.description.trimmed() != entry.description || row.paymentType != entry.paymentType) return false;
    // A row without a valid creation time cannot match. The slack is 120000 ms, so an entry sent
    // at 1000000 accepts rows made from 880000 on; there is no upper limit.
    return row.createdAt && row.createdAt->isValid() && row.createdAt->toMSecsSinceEpoch() >= sentAtMs - clockSlackMs;
}

// The keys must stay equal to those in fromJson, because entries kept on the device are read back
// through them after a restart.
QByteArray KassaEntrySent::toJson() const {
    const Json j{{"shop_id", shopId},
                 {"income", income},
                 {"amount", entry.amount},
                 {"currency_id", entry.currencyId},
                 {"category_id", entry.categoryId},
                 {"description", entry.description.toStdString()},
                 {"payment_type", entry.paymentType.toStdString()},
                 {"sent_at_ms", sentAtMs}};
    return QByteArray::fromStdString(j.dump());
}

std::optional<KassaEntrySent> KassaEntrySent::fromJson(const QByteArray& json) {
    const std::optional<Json> j = parseJson(std::string_view(json.constData(), size_t(json.size())));
    if (!j || !j->is_object()) return std::nullopt;
    KassaEntrySent sent{.shopId = jsonread::readInt(*j, "shop_id"),
                        .income = jsonread::readBool(*j, "income"),
                        .entry = {.amount = jsonread::readDouble(*j, "amount"),
                                  .currencyId = jsonread::readInt(*j, "currency_id"),
                                  .categoryId = jsonread::readInt(*j, "category_id"),
                                  .description = jsonread::readText(*j, "description"),
                                  .paymentType = jsonread::readText(*j, "payment_type")},
                        .sentAtMs = jsonread::readInt(*j, "sent_at_ms")};
    // Without a shop, currency, category or positive amount the entry could not be looked up. The
    // negated comparison also refuses NaN, which "amount <= 0" would let through.
    if (sent.shopId == 0 || sent.entry.currencyId == 0 || sent.entry.categoryId == 0 || !(sent.entry.amount > 0))
        return std::nullopt;
    return sent;
}

namespace {

// The first page of the entry's kind, currency and category, all time, newest first. Two equal
// entries sent within the clock's slack of each other are told apart by nothing the list
// shows, so a lost second one reads as found.
QCoro::Task<ApiResult<std::optional<Unit>>> findKassaEntry(ProviderContainer& container, KassaEntrySent sent) {
    // The container is held by reference and must outlive this coroutine, while sent is the
    // coroutine's own copy. The search uses the shop stored in sent, so selecting another shop in
    // the meantime does not redirect it.
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    auto reading = repository.getTransactions(KassaListRequest{.currencyId = sent.entry.currencyId,
                                                               .incomes = sent.income,
                                                               .page = 1,
                                                               .shopId = sent.shopId,
                                                               .categoryId = sent.entry.categoryId});
    const ApiResult<KassaPage> page = co_await std::move(reading);
    // A failure means that nothing was learned about the entry. It has to stay distinct from the
    // empty result below, which says that the page was read and the entry is not on it.
    if (page.isFailure()) co_return page.failure();
    for (const KassaTransaction& row : page.data().items)
        if (sent.matches(row)) co_return std::optional<Unit>(Unit{});
    co_return std::optional<Unit>();
}

}  // namespace

QCoro::Task<KassaAddResult> addKassaEntry(ProviderContainer& container, KassaEntry entry, bool income, QString title,
                                          std::function<void()> settling) {
    // Shop, kind, entry and time are fixed together before anything is sent. Sending, searching
    // and keeping all use this one record, so they agree even if the selected shop changes during
    // a wait. A later time stamp could put the service's row before the accepted window.
    const KassaEntrySent sent{.shopId = container.read(kassaShopIdProvider),
                              .income = income,
                              .entry = std::move(entry),
                              .sentAtMs = container.clock().nowMs()};
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    std::function<QCoro::Task<ApiResult<Unit>>()> send = [&repository, sent] {
        return repository.create(sent.entry, sent.income, sent.shopId);
    };
    // Tells the caller first, then starts the search. The search takes its own copy of sent, so it
    // does not depend on this lambda staying alive.
    FindWritten<Unit> find = [&container, sent, settling] {
        if (settling) settling();
        return findKassaEntry(container, sent);
    };
    auto writing = settleWrite<Unit>(std::move(send), std::move(find));
    const SettledWrite<Unit> written = co_await std::move(writing);
    if (written.recorded()) invalidateKassa(container);
    if (written.state == WriteState::unsettled) {
        // The JSON is what checkUnsettledKassaEntry later reads back, and the time shown is
        // derived from the same sentAtMs that the search compares with.
        UnsettledWrite kept{.family = kassaEntryFamily(income),
                            .shopId = sent.shopId,
                            .title = std::move(title),
                            .sent = sent.toJson(),
                            .at = QDateTime::fromMSecsSinceEpoch(sent.sentAtMs)};
        auto keeping = keepUnsettledWrite(container, std::move(kept));
        // Waited for, so the entry has been handed to storage by the time the caller sees the
        // unsettled state.
        co_await std::move(keeping);
    }
    co_return KassaAddResult{written.state, written.failure};
}

QCoro::Task<WriteState> checkUnsettledKassaEntry(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<KassaEntrySent> sent = KassaEntrySent::fromJson(write.sent);
    // A record that cannot be read leaves the question open, so it stays unsettled and no request
    // is made.
    if (!sent) co_return WriteState::unsettled;
    FindWritten<Unit> find = [&container, sent = *sent] { return findKassaEntry(container, sent); };
    // The failure of the original send is not part of the kept record, so an empty one stands in;
    // just the state is used below.
    auto checking = settleLostWrite<Unit>(std::move(find), ApiFailure{});
    const SettledWrite<Unit> settled = co_await std::move(checking);
    // Other outcomes brought no new row to show. The kept record itself is not removed here.
    if (settled.state == WriteState::found) invalidateKassa(container);
    co_return settled.state;
}

QCoro::Task<ApiResult<std::optional<KassaDetail>>> updateKassaEntry(ProviderContainer& container, KassaEntry entry,
                                                                    qint64 recordId, bool income) {
    // Read before the wait, so the update goes to the shop selected at the time of the call. The
    // record id must belong to that shop.
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    ApiResult<std::optional<KassaDetail>> result =
        co_await repository.update(std::move(entry), recordId, income, shopId);
    if (result.isSuccess()) invalidateKassa(container);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> deleteKassaEntry(ProviderContainer& container, qint64 recordId,
                                                                bool income) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    ApiResult<std::optional<QString>> result = co_await repository.remove(recordId, income, shopId);
    // The reload follows the service's success and does not depend on its optional message.
    if (result.isSuccess()) invalidateKassa(container);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaCategory>>> createKassaCategory(ProviderContainer& container, QString name,
                                                                         QString color, bool income) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    // The repository takes the colour before the name, the reverse of this function's order. Both
    // are QString, so a swap would still compile.
    ApiResult<std::optional<KassaCategory>> result =
        co_await repository.createCategory(std::move(color), income, std::move(name), shopId);
    // Just this kind's categories are touched; the other kind keeps its loaded list.
    if (result.isSuccess()) container.invalidate(kassaCategoriesProvider(income));
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaCategory>>> updateKassaCategory(ProviderContainer& container,
                                                                         qint64 categoryId, QString name, QString color,
                                                                         bool income) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    ApiResult<std::optional<KassaCategory>> result =
        co_await repository.updateCategory(categoryId, std::move(color), income, std::move(name), shopId);
    if (result.isSuccess()) {
        container.invalidate(kassaCategoriesProvider(income));
        // The statistics include a summary by category, which would otherwise keep the category's
        // old details.
        container.invalidate(kassaStatsProvider(income));
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> deleteKassaCategory(ProviderContainer& container, qint64 categoryId, bool income) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    ApiResult<Unit> result = co_await repository.deleteCategory(categoryId, income, shopId);
    if (result.isSuccess()) {
        container.invalidate(kassaCategoriesProvider(income));
        // The summary by category has to drop the deleted one as well, so the kind's statistics go
        // together with its categories.
        container.invalidate(kassaStatsProvider(income));
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> setKassaSync(ProviderContainer& container, KassaSyncSwitch which, bool enabled) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    // Exactly one of the two optionals is filled, and the empty one leaves the other switch out of
    // the request. Turning repayments off sends false for it and none for supplier payments; none
    // does not mean off.
    const std::optional<bool> repayments =
        which == KassaSyncSwitch::repayments ? std::optional<bool>(enabled) : std::nullopt;
    const std::optional<bool> supplierPayments =
        which == KassaSyncSwitch::supplierPayments ? std::optional<bool>(enabled) : std::nullopt;
    ApiResult<Unit> result = co_await repository.updateKassaSync(repayments, shopId, supplierPayments);
    // The rights wait on this provider and so load again too. The filter selects just the currency
    // from it and keeps its state while that is unchanged.
    if (result.isSuccess()) container.invalidate(kassaShopInfoProvider);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> backfillKassa(ProviderContainer& container, KassaSyncSwitch which) {
    const qint64 shopId = container.read(kassaShopIdProvider);
    KassaRepository& repository = container.read(kassaRepositoryProvider);
    QString kind =
        (which == KassaSyncSwitch::repayments ? kassaBackfillRepayments : kassaBackfillSupplierPayments).toString();
    ApiResult<qint64> result = co_await repository.backfillKassaSync(std::move(kind), shopId);
    // Past records have become entries, so everything built from entries reloads, as after a
    // single added entry.
    if (result.isSuccess()) invalidateKassa(container);
    co_return result;
}

// The last segment must stay a word that isIncomeKind can read, and the whole path must fit
// statisticsPattern.
QString KassaRoutes::statistics(bool incomes) {
    return u"/kassa/statistics/"_s + (incomes ? u"income"_s : u"expense"_s);
}

// Kind comes before id, as categoryPattern expects; categoryIdOf reads the id back.
QString KassaRoutes::category(qint64 categoryId, bool incomes) {
    return u"/kassa/category/"_s + (incomes ? u"income/"_s : u"expense/"_s) + QString::number(categoryId);
}

std::optional<qint64> KassaRoutes::categoryIdOf(QStringView segment) {
    // Eighteen digits at most keep the conversion below from overflowing: the largest such number,
    // 999999999999999999, is under the qint64 limit of about 9.22e18. An empty segment, a sign or
    // a letter gives none, while "0" passes as 0. Being static, the pattern is built once.
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    if (!digits.match(segment).hasMatch()) return std::nullopt;
    return segment.toLongLong();
}

KassaRoutes::MainArgs KassaRoutes::mainArgsOf(const QUrlQuery& query) {
    // Both comparisons are exact, and a missing item reads as empty text. "tab=income&add=1" gives
    // tab 1 with the dialog open; "tab=Income&add=true" gives tab 0 with it closed.
    return {query.queryItemValue(u"tab"_s) == u"income"_s ? 1 : 0, query.queryItemValue(u"add"_s) == u"1"_s};
}
