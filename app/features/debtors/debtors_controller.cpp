/*
 * Keeps the state of the debtor lists, loads their data and sends their writes. The query, view
 * and selection states watch the selected shop and start afresh when it changes. The loaders watch
 * the shop and what else shapes their request, run again when one of these changes, and give an
 * empty success when no shop is selected. The writes are free coroutines that send through the
 * repository and then invalidate the loaders they affect; those given a screen do so only while it
 * still exists. Filtering by date and ordering happen on rows already loaded, without a request.
 */
#include "features/debtors/debtors_controller.h"

#include "core/currency/currency_providers.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/result_promise.h"
#include "features/debtors/data/debtors_repository.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Watches the id alone, so other changes to the selected shop do not rebuild the caller. Calling
// it is also what ties a build to the shop, even where the result is not used.
std::optional<qint64> debtorsShopId(const Ref& ref) { return ref.watch(selectedShopProvider.select(&selectedShopId)); }

// The selected shop and the currency its list entry names.
struct ShopWithCurrency {
    std::optional<qint64> shopId;
    // Empty both without a shop and when the shop's entry names no currency.
    std::optional<qint64> currencyId;
    // Comparing by value lets a watcher see that a newly computed pair is the same as the last
    // one.
    bool operator==(const ShopWithCurrency&) const = default;
};
// Used as a selector on the selected shop, so it depends on nothing but its argument.
ShopWithCurrency shopWithCurrency(const std::optional<UserShop>& shop) {
    if (!shop) return {};
    return {shop->id, shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt};
}

// A reload keeps the last loaded info, so these do not flicker while it runs.
std::optional<qint64> loadedShopCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    // Two levels can be empty: the pointer is null when nothing has loaded yet, and the optional
    // behind it is empty when what loaded holds no shop. Both must be tested before the currency
    // is read.
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}
// None while the shop's settings are out and what is kept is not theirs (none yet, or those of
// no shop or of the shop before); settings that failed to load show one balance. Settings that
// do not say their shop are taken for the shop asked.
std::optional<bool> knownMultiBalance(const AsyncValue<std::optional<ShopInfo>>& info, std::optional<qint64> shopId) {
    // With shop 3 selected and a load running, kept settings of shop 2 give no answer, while those
    // of shop 3, or with id 0, answer at once.
    const std::optional<ShopInfo>* loaded = info.valueIf();
    // Without a selected shop whatever has loaded counts as matching, even an empty value, so the
    // answer is then not held back.
    const bool theirs = loaded && (!shopId || (*loaded && ((*loaded)->id == 0 || (*loaded)->id == *shopId)));
    if (info.isLoading() && !theirs) return std::nullopt;
    // Nothing loaded gives false here, not an empty value: once no load is running the callers
    // always get a definite answer.
    return loaded && *loaded && (*loaded)->showMultiBalanceInList;
}

// Keeps a build loading until a value it watches changes and builds it again.
QCoro::Task<void> untilRebuilt(Ref ref) {
    // The callback holds a copy of the promise, and completing that copy is what ends the wait
    // below, so the copies share one state. Only the disposal of this build completes it; a caller
    // that gets past the wait has already been replaced.
    ResultPromise superseded;
    ref.onDispose([superseded] { superseded.complete(true); });
    co_await superseded;
}

// The date the view's date window is checked against: the end of the action if there is one, then
// the row's own date, then its creation. It is empty only when all three are.
std::optional<QDateTime> debtorActionDate(const Debtor& d) {
    if (d.endActionDate) return d.endActionDate;
    if (d.date) return d.date;
    return d.createdAt;
}

// Used for sorting by activity and deliberately apart from the date above: a row can pass the date
// window by one date and be ranked by another.
std::optional<QDateTime> debtorActivityDate(const Debtor& d) { return d.updatedAt ? d.updatedAt : d.createdAt; }

// The size of a balance text whatever its sign; what cannot be read counts as 0.
double balanceMagnitude(const std::optional<QString>& balance) {
    if (!balance || balance->isEmpty()) return 0;
    QString kept;
    // Keeps digits, points and minus signs, so spaces and currency letters do not spoil the
    // number: "-1 250 UZS" becomes "-1250" and counts as 1250.
    for (QChar c : *balance)
        if (c.isDigit() || c == u'.' || c == u'-') kept.append(c);
    // What is kept may still be no number, such as a lone minus sign; it then counts as 0 like an
    // empty balance.
    const std::optional<double> value = format::parseNumberLiteral(kept);
    return value ? std::fabs(*value) : 0;
}

}  // namespace

// ---- query, view, selection ----

DebtorsQuery DebtorsQueryController::build(Ref ref) {
    // Called for the watch alone: another shop builds the query again from its defaults, so
    // filters, search, folder and page do not carry over.
    debtorsShopId(ref);
    return {};
}

// The change gets a copy of the current query and returns the next one. The page is set after it
// has run, so a page chosen inside the change is lost; setPage is the way to move.
void DebtorsQueryController::update(const std::function<DebtorsQuery(DebtorsQuery)>& change) {
    DebtorsQuery next = change(state());
    // A page number belongs to the filters it was reached with: page 4 may not exist once the list
    // is narrowed.
    next.page = 1;
    setState(std::move(next));
}

void DebtorsQueryController::setSearch(const QString& text) {
    DebtorsQuery next = state();
    // Spaces at the ends are not part of the search, and a text of spaces alone becomes an empty
    // one.
    next.search = text.trimmed();
    next.page = 1;
    setState(std::move(next));
}

// Moves inside the same filters, so this is the one change that does not go back to page 1. The
// number is taken as given, with no check against the last page.
void DebtorsQueryController::setPage(int page) {
    DebtorsQuery next = state();
    next.page = page;
    setState(std::move(next));
}

// An empty id takes the folder filter away.
void DebtorsQueryController::setFolder(std::optional<qint64> folderId) {
    DebtorsQuery next = state();
    next.folderId = folderId;
    next.page = 1;
    setState(std::move(next));
}

void DebtorsQueryController::clearFilters() {
    // Starts from a default query and carries over just the search and the folder. Any other field
    // of the query, the sort and the page included, is therefore reset without being named here.
    DebtorsQuery next;
    next.search = state().search;
    next.folderId = state().folderId;
    setState(std::move(next));
}

DebtorsView DebtorsViewController::build(Ref ref) {
    // As with the query, another shop puts the dates, the sort and the directory mode back to
    // their defaults.
    debtorsShopId(ref);
    return {};
}

// Both ends are replaced together, so a caller changing one has to pass the other again. An empty
// end leaves that side of the window open.
void DebtorsViewController::setDates(std::optional<QDate> from, std::optional<QDate> to) {
    DebtorsView next = state();
    next.dateFrom = from;
    next.dateTo = to;
    setState(std::move(next));
}

void DebtorsViewController::toggleDirectory() {
    DebtorsView next = state();
    next.directoryMode = !next.directoryMode;
    setState(std::move(next));
}

// Repeated calls with one key go through three states: descending, ascending, unsorted. From no
// sort, "amount" three times gives amount descending, amount ascending and then no key. A
// different key starts at descending whatever the state was.
void DebtorsViewController::cycleSort(const QString& key) {
    DebtorsView next = state();
    if (next.sortKey != key) {
        next.sortKey = key;
        next.asc = false;
    } else if (!next.asc) {
        next.asc = true;
    } else {
        // With the key empty, the next call for the same key differs from it and starts the round
        // again.
        next.sortKey.clear();
        next.asc = false;
    }
    setState(std::move(next));
}

QList<qint64> DebtorSelection::build(Ref ref) {
    // The picked ids belong to the shop they were picked in, so a change of shop empties the
    // selection.
    debtorsShopId(ref);
    return {};
}

void DebtorSelection::clear() { setState({}); }

void DebtorSelection::toggle(qint64 id) {
    QList<qint64> next = state();
    // removeOne tells whether the id was there, so it is both the test and the removal. One
    // removal is enough because an id is added only when it is absent.
    if (!next.removeOne(id)) next.push_back(id);
    setState(std::move(next));
}

// Adds or removes a group in a single state change. From 1, 2 the ids 2, 3 give 1, 2, 3 when added
// and 1 when removed; ids already picked keep their places.
void DebtorSelection::setAll(const QList<qint64>& ids, bool add) {
    QList<qint64> next = state();
    for (qint64 id : ids) {
        if (!add)
            next.removeAll(id);
        else if (!next.contains(id))
            next.push_back(id);
    }
    setState(std::move(next));
}

// Watches nothing, so a waiting request outlasts a change of shop.
QMap<qint64, PendingDebtRequest> PendingDebtDialogController::build(Ref) { return {}; }

void PendingDebtDialogController::request(qint64 clientId, std::optional<qint64> sourceShopId) {
    QMap<qint64, PendingDebtRequest> next = state();
    // There is one request for each client; a second one before the first is taken replaces it,
    // source shop included.
    next.insert(clientId, PendingDebtRequest{std::nullopt, sourceShopId});
    setState(std::move(next));
}

// Hands a request out once: it is removed as it is returned, so a second call for the same client
// finds nothing. When there is none the state is not touched.
std::optional<PendingDebtRequest> PendingDebtDialogController::take(qint64 clientId) {
    QMap<qint64, PendingDebtRequest> next = state();
    const auto found = next.constFind(clientId);
    if (found == next.constEnd()) return std::nullopt;
    // Copied before the removal, which leaves the iterator invalid.
    PendingDebtRequest taken = *found;
    next.remove(clientId);
    setState(std::move(next));
    return taken;
}

// This state and the two below are kept when nobody watches them, so they survive their screens
// closing. The selection is declared with AutoDispose and does not.
const NotifierProvider<PendingDebtDialogController> pendingDebtDialogProvider;
const NotifierProvider<DebtorsQueryController> debtorsQueryProvider;
const NotifierProvider<DebtorsViewController> debtorsViewProvider;
const NotifierProvider<DebtorSelection> debtorSelectionProvider(AutoDispose);

// ---- loaders ----

const Provider<std::optional<bool>> debtorsDualBalanceProvider(AutoDispose, [](Ref ref) {
    // The value has three states: empty means the shop's settings are not known yet, which keeps
    // the debtors list waiting, while false is a real answer.
    const std::optional<qint64> shopId = debtorsShopId(ref);
    return knownMultiBalance(ref.watch(currentShopInfoProvider), shopId);
});

// Compared with 0 by the debtors list: above 0, a build that would send a request waits instead.
const NotifierProvider<DebtorsListHold> debtorsListHoldProvider;

// The shop, the query and the balance setting are watched before any return or wait, so a build
// that ends early or stands still is run again when one of them changes.
const FutureProvider<Paged<Debtor>> debtorsProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<Debtor>>> {
    const std::optional<qint64> shopId = debtorsShopId(ref);
    // A copy of the state, which is why it can be completed below without changing the controller.
    DebtorsQuery query = ref.watch(debtorsQueryProvider);
    const std::optional<bool> balances = ref.watch(debtorsDualBalanceProvider);
    if (!shopId) co_return Paged<Debtor>{};
    // What would change the query as soon as the first answer is in comes first. The hold is
    // watched only while it holds: one taken later leaves a request already out alone.
    if (!balances || (ref.read(debtorsListHoldProvider) > 0 && ref.watch(debtorsListHoldProvider) > 0)) {
        // Once this wait is over a newer build has taken over, so the empty page after it only
        // ends the coroutine. Returning it without waiting would show an empty list in place of a
        // loading one.
        co_await untilRebuilt(ref);
        co_return Paged<Debtor>{};
    }
    // Set at the last moment and on the copy. Written into the controller, it would change the
    // query watched above and start the build again.
    query.includeBalances = *balances;
    DebtorsRepository& repository = ref.read(debtorsRepositoryProvider);
    co_return co_await repository.getDebtors(std::move(query), *shopId);
});

const FutureProvider<ClientDirectory> debtorsDirectoryProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<ClientDirectory>> {
        const std::optional<qint64> shopId = debtorsShopId(ref);
        // Only the folder is picked out of the query: typing a search, turning a page or changing
        // the sort does not load the directory again.
        const std::optional<qint64> folderId =
            ref.watch(debtorsQueryProvider.select([](const DebtorsQuery& q) { return q.folderId; }));
        if (!shopId) co_return ClientDirectory{};
        DebtorsRepository& repository = ref.read(debtorsRepositoryProvider);
        co_return co_await repository.directory(folderId, *shopId);
    });

namespace {
// The shop and currency the total is asked for. Kept apart so that shop information arriving
// with the currency the shop list already named asks nothing again.
const Provider<ShopWithCurrency> shopDebtTotalTargetProvider(AutoDispose, [](Ref ref) {
    // The currency named by the shop list is there early, so the total can be asked for before the
    // shop's information has loaded.
    ShopWithCurrency target = ref.watch(selectedShopProvider.select(&shopWithCurrency));
    const std::optional<qint64> infoCurrency = ref.watch(currentShopInfoProvider.select(&loadedShopCurrency));
    // The loaded information wins when it names a currency. If the list said 2 and the information
    // says 2, the pair stays equal and no new request follows; if it says 5, the total is asked
    // for again in 5.
    if (infoCurrency) target.currencyId = infoCurrency;
    return target;
});
}  // namespace

const FutureProvider<std::optional<ShopDebtTotal>> shopDebtTotalProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ShopDebtTotal>>> {
        const ShopWithCurrency shop = ref.watch(shopDebtTotalTargetProvider);
        const std::optional<qint64> currencyId = shop.currencyId;
        // An empty value in a success means there was nothing to ask for; a request that went
        // wrong is a failure instead.
        if (!shop.shopId || !currencyId) co_return std::optional<ShopDebtTotal>();
        DebtorsRepository& repository = ref.read(debtorsRepositoryProvider);
        ApiResult<ShopDebtTotal> total = co_await repository.getShopDebtTotal(*currencyId, *shop.shopId);
        // The repository answers with a plain total and this loader with an optional one, so
        // failure and data are each carried over by hand.
        if (total.isFailure()) co_return total.failure();
        co_return std::optional<ShopDebtTotal>(total.takeData());
    });

const FutureProvider<QList<ShopDebtTotal>> shopDebtTotalsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<ShopDebtTotal>>> {
        const ShopWithCurrency shop = ref.watch(shopDebtTotalTargetProvider);
        if (!shop.shopId || !shop.currencyId) co_return QList<ShopDebtTotal>();
        // The main currency goes first and stays first in the result, which shownDebtTotals relies
        // on when it falls back to the first total.
        QList<qint64> ids{*shop.currencyId};
        // Without the shop's currency list the main currency alone is still worth showing.
        const ApiResult<QList<CurrencyInfo>> currencies = co_await ref.future(shopCurrenciesProvider);
        // The check against ids keeps the main currency from being asked for twice: with main
        // currency 2 and a list of 1, 2, 3 the order becomes 2, 1, 3.
        if (currencies.isSuccess())
            for (const CurrencyInfo& c : currencies.data())
                if (!ids.contains(c.id)) ids.push_back(c.id);
        DebtorsRepository& repository = ref.read(debtorsRepositoryProvider);
        // Every total is asked for before the first is awaited, so they load side by side.
        std::vector<QCoro::Task<ApiResult<ShopDebtTotal>>> pending;
        for (qint64 id : ids) pending.push_back(repository.getShopDebtTotal(id, *shop.shopId));
        QList<ShopDebtTotal> out;
        // Awaited in the order of the ids, so the result keeps that order whichever answer arrives
        // first.
        for (auto& task : pending) {
            ApiResult<ShopDebtTotal> total = co_await task;
            // One failed total fails the whole list; a partial list is not returned.
            if (total.isFailure()) co_return total.failure();
            out.push_back(total.takeData());
        }
        co_return out;
    });

QStringList shownDebtTotals(const QList<ShopDebtTotal>& totals) {
    QStringList out;
    for (const ShopDebtTotal& t : totals) {
        const QString amount = t.totalAmount.value_or(QString());
        // Amounts that would round to 0.00 are left out: 0.004 is dropped and -2500.5 stays. The
        // size is compared because totals can be negative. A missing amount is passed on as empty
        // text.
        if (std::abs(format::parseAmount(amount)) >= 0.005)
            out << format::formatMoney(amount, t.currencyCode.value_or(QString()));
    }
    // When every total is about zero the first one is shown all the same, so a shop with no debts
    // reads as zero and not as blank. Without any totals the result stays empty.
    if (out.isEmpty() && !totals.isEmpty())
        out << format::formatMoney(totals.first().totalAmount.value_or(QString()),
                                   totals.first().currencyCode.value_or(QString()));
    return out;
}

const FutureProvider<QList<ClientFolder>> clientFoldersProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<ClientFolder>>> {
        const std::optional<qint64> shopId = debtorsShopId(ref);
        if (!shopId) co_return QList<ClientFolder>();
        DebtorsRepository& repository = ref.read(debtorsRepositoryProvider);
        ApiResult<QList<ClientFolder>> folders = co_await repository.folders(*shopId);
        if (folders.isFailure()) co_return folders.failure();
        QList<ClientFolder> sorted = folders.takeData();
        // A folder without a sort order counts as 0 and so comes before those with a positive one.
        // The sort is stable: folders with equal numbers keep the order the service sent.
        std::stable_sort(sorted.begin(), sorted.end(), [](const ClientFolder& a, const ClientFolder& b) {
            return a.sortOrder.value_or(0) < b.sortOrder.value_or(0);
        });
        co_return sorted;
    });

// Ties ledger changes to the loaders they make stale. The optional id handed to each callback is
// ignored, so the loaders are invalidated whatever it is.
void addDebtorsLedgerReloads(LedgerReloads& reloads) {
    const auto listAndTotal = [](const ReloadTarget& target, std::optional<qint64>) {
        target.invalidate(debtorsProvider);
        target.invalidate(shopDebtTotalProvider);
        target.invalidate(shopDebtTotalsProvider);
    };
    reloads.add(LedgerChange::clientTransaction, listAndTotal);
    reloads.add(LedgerChange::clientsChanged, listAndTotal);
    // A change to a client's card reloads the rows only; the shop's totals are left as they are.
    reloads.add(LedgerChange::clientCard,
                [](const ReloadTarget& target, std::optional<qint64>) { target.invalidate(debtorsProvider); });
    // The widest of the reloads: besides the list and the totals it covers the directory and the
    // folders, which the other changes leave alone.
    reloads.add(LedgerChange::debtorLists, [](const ReloadTarget& target, std::optional<qint64>) {
        target.invalidate(debtorsProvider);
        target.invalidate(debtorsDirectoryProvider);
        target.invalidate(shopDebtTotalProvider);
        target.invalidate(shopDebtTotalsProvider);
        target.invalidate(clientFoldersProvider);
    });
}

// ---- the view's order ----

QList<Debtor> applyDebtorsView(const QList<Debtor>& rows, const DebtorsView& view) {
    // Works in a fixed order: the date window, the sort, then the open orders brought to the
    // front. The pinning has to be last, since a sort or a reversal after it would move those rows
    // away again.
    QList<Debtor> out;
    if (view.dateFrom || view.dateTo) {
        // An empty bound means that side is not checked, so either date can be used alone.
        const std::optional<QDateTime> from =
            view.dateFrom ? std::optional<QDateTime>(view.dateFrom->startOfDay()) : std::nullopt;
        // The window's last day counts whole.
        const std::optional<QDateTime> until =
            view.dateTo ? std::optional<QDateTime>(view.dateTo->startOfDay().addSecs(86400)) : std::nullopt;
        for (const Debtor& d : rows) {
            const std::optional<QDateTime> at = debtorActionDate(d);
            // As soon as one end of the window is set, rows with no date at all are left out.
            if (!at) continue;
            if (from && *at < *from) continue;
            // The upper bound itself is outside: on a 24-hour day a row at 23:59:59 passes and one
            // at the following midnight does not.
            if (until && !(*at < *until)) continue;
            out.push_back(d);
        }
    } else {
        out = rows;
    }

    if (!view.sortKey.isEmpty() && !out.isEmpty()) {
        // Stays empty for a key none of the branches knows.
        std::function<bool(const Debtor&, const Debtor&)> less;
        if (view.sortKey == u"activity") {
            // A row without a date ranks above every dated row.
            less = [](const Debtor& a, const Debtor& b) {
                const std::optional<QDateTime> x = debtorActivityDate(a);
                const std::optional<QDateTime> y = debtorActivityDate(b);
                // The order of these two tests matters. Two rows without dates must not each come
                // before the other, and testing the first row first makes them equal, as the sort
                // requires.
                if (!x) return false;
                if (!y) return true;
                return *x < *y;
            };
        } else if (view.sortKey == u"deadline") {
            // A row with no overdue days ranks like one with 0.
            less = [](const Debtor& a, const Debtor& b) {
                return a.overdueDays.value_or(0) < b.overdueDays.value_or(0);
            };
        } else if (view.sortKey == u"amount") {
            // Compares sizes, not signed values: -500 ranks above 200.
            less = [](const Debtor& a, const Debtor& b) {
                return balanceMagnitude(a.balance) < balanceMagnitude(b.balance);
            };
        }
        // Calling an empty std::function would throw, hence the test.
        if (less) std::stable_sort(out.begin(), out.end(), less);
        // The comparisons are all written for ascending order and descending is made by reversal.
        // This also turns round rows that tie: A and B with equal amounts come out as B, A. Rows
        // without an activity date end up first.
        if (!view.asc) std::reverse(out.begin(), out.end());
    }
    return pinOpenOrders(out);
}

// Moves rows with an open order to the front and keeps the order inside both groups: with 2 and 4
// open, 1, 2, 3, 4 becomes 2, 4, 1, 3.
QList<Debtor> pinOpenOrders(const QList<Debtor>& rows) {
    const auto open = [](const Debtor& d) { return d.hasOpenOrder(); };
    // With nothing to pin the list is returned as it came, which for a QList shares the data and
    // copies no rows.
    if (std::none_of(rows.begin(), rows.end(), open)) return rows;
    QList<Debtor> out = rows;
    std::stable_partition(out.begin(), out.end(), open);
    return out;
}

// ---- Client-list exports ----

const FutureProvider<QList<ShopExport>> shopExportsProvider(AutoDispose,
                                                            [](Ref ref) -> QCoro::Task<ApiResult<QList<ShopExport>>> {
                                                                // Depends on the shop alone; a newly created export
                                                                // gets into the list because createClientExport
                                                                // invalidates this loader.
                                                                const std::optional<qint64> shopId = debtorsShopId(ref);
                                                                if (!shopId) co_return QList<ShopExport>();
                                                                DebtorsRepository& repository =
                                                                    ref.read(debtorsRepositoryProvider);
                                                                co_return co_await repository.exports(*shopId);
                                                            });

// ---- the debtor lists' writes ----

namespace {

// Turns an answer into an outcome once the wait is over. The screen is tested first, so a closed
// one is reported as closed even when the request failed. The QPointer becomes null by itself when
// the screen is destroyed.
template <class Data>
DebtorsWriteOutcome<> debtorsWritten(const ApiResult<Data>& sent, const QPointer<QObject>& screen) {
    if (!screen) return DebtorsWriteOutcome<>::of(DebtorsWriteResult::closed);
    if (sent.isFailure()) return DebtorsWriteOutcome<>::failed(DebtorsWriteResult::failed, sent.failure());
    return DebtorsWriteOutcome<>::of(DebtorsWriteResult::done);
}

}  // namespace

QCoro::Task<DebtorsWriteOutcome<std::optional<qint64>>> createClientExport(ProviderContainer& container, qint64 shopId,
                                                                           QPointer<QObject> screen) {
    using Outcome = DebtorsWriteOutcome<std::optional<qint64>>;
    auto sending = container.read(debtorsRepositoryProvider).createExport(shopId);
    const ApiResult<std::optional<qint64>> sent = co_await std::move(sending);
    // This has to come before the container is used again: after the wait, a screen that is gone
    // ends the work here.
    if (!screen) co_return Outcome::of(DebtorsWriteResult::closed);
    if (sent.isFailure()) co_return Outcome::failed(DebtorsWriteResult::failed, sent.failure());
    // A success may come without an id; the list of exports is then not asked for again.
    if (sent.data()) container.invalidate(shopExportsProvider);
    co_return Outcome::of(DebtorsWriteResult::done, sent.data());
}

// Hands the answer on unchanged. Nothing is touched after the wait, so no screen is needed to
// guard it.
QCoro::Task<ApiResult<ExportStatus>> fetchExportStatus(ProviderContainer& container, qint64 exportId) {
    auto asking = container.read(debtorsRepositoryProvider).exportStatus(exportId);
    co_return co_await std::move(asking);
}

// The path and the address are taken by value, so they live in the coroutine while the download
// runs, whatever becomes of the caller's strings.
QCoro::Task<ApiResult<QString>> downloadClientExport(ProviderContainer& container, QString savePath, QString url) {
    auto fetching = container.read(debtorsRepositoryProvider).download(savePath, url);
    co_return co_await std::move(fetching);
}

// An empty folder id is passed on to the repository as it is.
QCoro::Task<ApiResult<std::optional<DebtorFolderFilter>>> fetchDebtorFolderFilter(ProviderContainer& container,
                                                                                  std::optional<qint64> folderId,
                                                                                  qint64 shopId) {
    auto reading = container.read(debtorsRepositoryProvider).folderFilter(folderId, shopId);
    co_return co_await std::move(reading);
}

// Takes no screen, so the outcome is either done or failed and never closed. No loader is
// invalidated here.
QCoro::Task<DebtorsWriteOutcome<>> saveDebtorFolderFilter(ProviderContainer& container, DebtorFolderFilterSave filter,
                                                          qint64 shopId) {
    auto sending = container.read(debtorsRepositoryProvider).saveFolderFilter(std::move(filter), shopId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    if (sent.isFailure()) co_return DebtorsWriteOutcome<>::failed(DebtorsWriteResult::failed, sent.failure());
    co_return DebtorsWriteOutcome<>::of(DebtorsWriteResult::done);
}

// The folder id decides the request: with one the folder is updated, without one a new folder is
// created. Everything after the sending is the same for both.
QCoro::Task<DebtorsWriteOutcome<>> saveClientFolder(ProviderContainer& container, std::optional<qint64> folderId,
                                                    QString name, std::optional<QString> icon,
                                                    std::optional<QString> color, qint64 shopId,
                                                    QPointer<QObject> screen) {
    DebtorsRepository& repository = container.read(debtorsRepositoryProvider);
    auto sending = folderId ? repository.updateFolder(*folderId, name, icon, color, shopId)
                            : repository.createFolder(name, icon, color, shopId);
    const ApiResult<QList<ClientFolder>> sent = co_await std::move(sending);
    const DebtorsWriteOutcome<> outcome = debtorsWritten(sent, screen);
    // The folders in the answer are not used; the loader asks again and puts them in its own
    // order. A failed or closed outcome leaves the loaded folders alone.
    if (outcome.status == DebtorsWriteResult::done) container.invalidate(clientFoldersProvider);
    co_return outcome;
}

// The ids are sent in the order given, which is the new order. The loaded folders change only
// after the service has accepted it.
QCoro::Task<DebtorsWriteOutcome<>> reorderClientFolders(ProviderContainer& container, QList<qint64> folderIds,
                                                        qint64 shopId, QPointer<QObject> screen) {
    auto sending = container.read(debtorsRepositoryProvider).reorderFolders(folderIds, shopId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    const DebtorsWriteOutcome<> outcome = debtorsWritten(sent, screen);
    if (outcome.status == DebtorsWriteResult::done) container.invalidate(clientFoldersProvider);
    co_return outcome;
}

QCoro::Task<DebtorsWriteOutcome<>> deleteClientFolder(ProviderContainer& container, qint64 folderId, qint64 shopId,
                                                      QPointer<QObject> screen) {
    auto sending = container.read(debtorsRepositoryProvider).deleteFolder(folderId, shopId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    const DebtorsWriteOutcome<> outcome = debtorsWritten(sent, screen);
    if (outcome.status != DebtorsWriteResult::done) co_return outcome;
    // The filter is cleared only if it points at the deleted folder, so the list does not go on
    // asking for one that is gone. An empty filter never equals an id. Going through setFolder
    // also returns the list to page 1.
    if (container.read(debtorsQueryProvider).folderId == folderId)
        container.notifier(debtorsQueryProvider).setFolder(std::nullopt);
    container.invalidate(clientFoldersProvider);
    co_return outcome;
}

// A plain read with no state of its own: the answer goes to the caller and no loader keeps it.
QCoro::Task<ApiResult<QList<qint64>>> fetchClientFolderIds(ProviderContainer& container, qint64 clientId,
                                                           qint64 shopId) {
    auto reading = container.read(debtorsRepositoryProvider).clientFolderIds(clientId, shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<DebtorsWriteOutcome<>> setClientsInFolder(ProviderContainer& container, QList<qint64> clientIds,
                                                      qint64 folderId, bool inFolder, qint64 shopId,
                                                      QPointer<QObject> screen) {
    DebtorsRepository& repository = container.read(debtorsRepositoryProvider);
    // Both directions take the same arguments and give the same kind of answer, so one path
    // handles the result.
    auto sending = inFolder ? repository.addClientsToFolder(clientIds, folderId, shopId)
                            : repository.removeClientsFromFolder(clientIds, folderId, shopId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    const DebtorsWriteOutcome<> outcome = debtorsWritten(sent, screen);
    if (outcome.status != DebtorsWriteResult::done) co_return outcome;
    container.invalidate(clientFoldersProvider);
    // Membership decides which rows a folder filter lets through, so the debtors list is loaded
    // again along with the folders.
    container.invalidate(debtorsProvider);
    co_return outcome;
}
