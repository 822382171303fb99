/*
 * Keeps the calculator's state as a value that is copied, changed and swapped in whole, with one
 * signal for each real change. Line edits run synchronously and set dirty_; the coroutines talk to
 * the repository and read the state again after each wait, since it may have moved on. Saves meet
 * in synchronise(), which lets one batch out at a time and compares itemsVersion_ to learn whether
 * the lines changed meanwhile. Operations that leave a sheet save it first and stop if that fails.
 * The product catalog is cached apart from the state and shared by concurrent callers.
 */
#include "features/sales/sales_calc_cubit.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/time/clock.h"
#include "features/sales/sales_calc_prefs.h"
#include "shared/models/json_io.h"

#include <qcoro/qcorosignal.h>

#include <QtCore/QDebug>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

QString salesCalcStatusName(SalesCalcStatus status) {
    switch (status) {
    case SalesCalcStatus::initial: return u"SalesCalcStatus.initial"_s;
    case SalesCalcStatus::loading: return u"SalesCalcStatus.loading"_s;
    case SalesCalcStatus::loaded: return u"SalesCalcStatus.loaded"_s;
    case SalesCalcStatus::error: return u"SalesCalcStatus.error"_s;
    }
    // Reached only by a value outside the enum; the name is then empty.
    return {};
}

// The pointer leads into lists and is good only until this state is replaced. Null also when the
// active id is not among the lists, which loadLists() allows for a sheet asked for by id.
const SalesCalcList* SalesCalcState::activeList() const {
    if (!activeListId) return nullptr;
    for (const SalesCalcList& list : lists)
        if (list.id == *activeListId) return &list;
    return nullptr;
}

// Lines of 100 in currency 1, 5 in currency 2 and 50 in currency 1 give (1, 150), (2, 5). The
// linear search keeps the order of first appearance.
SalesCalcTotals SalesCalcState::totalsByCurrency() const {
    SalesCalcTotals totals;
    for (const SalesCalcItem& item : items) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == item.currencyId; });
        if (it == totals.end())
            totals.push_back({item.currencyId, item.result});
        else
            it->second += item.result;
    }
    return totals;
}

double SalesCalcState::total() const {
    // A sum across currencies would mean nothing. Lines without a currency count as a currency of
    // their own, so mixing them with others also gives 0.
    if (hasMixedCurrencies()) return 0;
    double sum = 0;
    for (const SalesCalcItem& item : items) sum += item.result;
    return sum;
}

bool SalesCalcState::hasStructuredItems() const {
    return std::any_of(items.begin(), items.end(), [](const SalesCalcItem& i) { return i.isUnitLine(); });
}

std::shared_ptr<SalesCalcCubit> SalesCalcCubit::create(SalesCalcRepository repository, LocalStorage& store,
                                                       Clock& clock, qint64 shopId,
                                                       std::optional<qint64> defaultCurrencyId) {
    // The constructor is private, out of reach for std::make_shared; shared_from_this() in the
    // coroutines needs a shared_ptr as owner from the start.
    return std::shared_ptr<SalesCalcCubit>(
        new SalesCalcCubit(std::move(repository), store, clock, shopId, defaultCurrencyId));
}

SalesCalcCubit::SalesCalcCubit(SalesCalcRepository repository, LocalStorage& store, Clock& clock, qint64 shopId,
                               std::optional<qint64> defaultCurrencyId)
    : repository_(std::move(repository)),
      store_(store),
      clock_(clock),
      shopId_(shopId),
      defaultCurrencyId_(defaultCurrencyId) {
    state_.showLabels = SalesCalcPrefs::showLabels(store_);
    state_.deductStock = SalesCalcPrefs::deductStock(store_);
}

void SalesCalcCubit::emitState(SalesCalcState next) {
    // An unchanged state raises no signal, so callers may emit without comparing first.
    if (closed_ || next == state_) return;
    // The new state is in place before the signal, so a listener that calls state() sees it and
    // gets the old one as the argument.
    SalesCalcState previous = std::exchange(state_, std::move(next));
    emit stateChanged(previous);
}

SalesCalcState SalesCalcCubit::next() const {
    SalesCalcState n = state_;
    n.errorMessage.reset();
    return n;
}

void SalesCalcCubit::setItems(QList<SalesCalcItem> items) {
    // Bumped before the state goes out, and even if the lines turn out equal: a batch already sent
    // must not pass for the current lines.
    ++itemsVersion_;
    SalesCalcState n = next();
    n.items = std::move(items);
    emitState(std::move(n));
}

namespace {
SalesCalcState calcWithError(SalesCalcState s, QString message) {
    s.errorMessage = std::move(message);
    return s;
}
}  // namespace

// ---- synchronisation ----

QCoro::Task<bool> SalesCalcCubit::synchronise(bool force) {
    const auto self = shared_from_this();
    // One batch on the wire at a time: two could land out of order and leave the older lines.
    while (batchInFlight_) co_await qCoro(this, &SalesCalcCubit::batchSettled);
    if (!state_.activeListId) {
        // Without an active sheet there is nowhere to send lines, which counts as saved.
        dirty_ = false;
        co_return true;
    }
    // The batch just landed may have carried these very lines.
    if (!dirty_ && !force) co_return true;
    lastSyncError_.reset();
    const qint64 listId = *state_.activeListId;
    // Sheet and version are noted before the wait, because both may be different when the answer
    // comes.
    const quint64 version = itemsVersion_;
    Json items = salesCalcBatchItems(state_.items, state_.deductStock, defaultCurrencyId_);
    batchInFlight_ = true;
    auto sending = repository_.batchSync(shopId_, listId, std::move(items));
    const ApiResult<Unit> sent = co_await std::move(sending);
    // Cleared before batchSettled, or the waiters would find the wire still taken and go back to
    // waiting.
    batchInFlight_ = false;
    bool outcome = false;
    if (sent.isSuccess()) {
        refetchCatalog();
        // If the batch left at version 7 and a line edit made it 8, the service holds the older
        // lines: the result is false and dirty_ stays set, though the request succeeded.
        // lastSyncError_ is then empty.
        outcome = itemsVersion_ == version;
        if (outcome) dirty_ = false;
    } else {
        qDebug().noquote() << u"SalesCalc: sync failed: "_s + sent.failure().message;
        lastSyncError_ = sent.failure();
    }
    // Emitted last, so that a woken waiter tests a dirty_ that already reflects this batch.
    emit batchSettled();
    co_return outcome;
}

QCoro::Task<bool> SalesCalcCubit::sync() {
    const auto self = shared_from_this();
    // Nothing to send: true at once, with no state emitted and no flicker of the syncing flag.
    if (!dirty_ || !state_.activeListId) co_return true;
    SalesCalcState busy = next();
    busy.syncing = true;
    emitState(std::move(busy));
    const bool ok = co_await synchronise(false);
    // Taken afresh from the current state; reusing the copy made before the wait would undo edits
    // made during it.
    SalesCalcState done = next();
    done.syncing = false;
    if (!ok) done.errorMessage = SalesCalcState::syncFailed;
    emitState(std::move(done));
    co_return ok;
}

// Unlike sync(), it changes neither syncing nor errorMessage; the caller has the result and
// lastSyncError() to go by.
QCoro::Task<bool> SalesCalcCubit::syncBeforeExit(bool force) {
    const auto self = shared_from_this();
    if (!state_.activeListId || (!dirty_ && !force)) co_return true;
    co_return co_await synchronise(force);
}

QCoro::Task<void> SalesCalcCubit::close() {
    const auto self = shared_from_this();
    if (dirty_) co_await synchronise(false);
    // Set after the save, whatever its result; from then on emitState() drops everything.
    closed_ = true;
}

// ---- sheets ----

QCoro::Task<void> SalesCalcCubit::loadLists(LoadOptions options) {
    const auto self = shared_from_this();
    SalesCalcState loading = next();
    loading.status = SalesCalcStatus::loading;
    emitState(std::move(loading));
    // Unsent edits are saved first on every reload, not only on a refresh: the reload puts the
    // service's lines in their place.
    if (dirty_ && state_.activeListId) {
        const bool saved = co_await synchronise(false);
        if (!saved) {
            SalesCalcState failed = next();
            // Takes the status back from loading and keeps the sheet with its unsent lines on
            // display.
            failed.status = SalesCalcStatus::loaded;
            emitState(calcWithError(std::move(failed), SalesCalcState::syncFailed));
            co_return;
        }
    }
    // Without the drop, a catalog still young enough would be served again on a refresh. The fetch
    // runs alongside and does not hold up the sheets.
    if (options.refresh) dropCatalog();
    spawn(catalog(), this);

    const int days = SalesCalcPrefs::listDays(store_);
    auto fetching = repository_.getLists(shopId_, days);
    ApiResult<QList<SalesCalcList>> fetched = co_await std::move(fetching);
    if (fetched.isFailure()) {
        SalesCalcState failed = next();
        failed.status = SalesCalcStatus::error;
        emitState(calcWithError(std::move(failed), localizedMessage(fetched.failure())));
        co_return;
    }
    QList<SalesCalcList> lists = fetched.takeData();

    // A sheet asked for by id wins over startWithNewList and is not looked up in the fetched
    // lists.
    if (options.initialListId) {
        ++itemsVersion_;
        SalesCalcState n = next();
        n.status = SalesCalcStatus::loaded;
        n.lists = std::move(lists);
        n.activeListId = options.initialListId;
        // Cleared at once, so that the previous sheet's lines do not stand under the new id while
        // loadItems() waits.
        n.items.clear();
        emitState(std::move(n));
        co_await loadItems();
        co_return;
    }
    // A new sheet is made when there is none, or when one was asked for and the first already has
    // lines. With startWithNewList and a first sheet of 0 lines, that empty one is used instead.
    if (lists.isEmpty() || (options.startWithNewList && lists.first().itemsCount > 0)) {
        auto creating = repository_.createList(shopId_);
        ApiResult<SalesCalcList> created = co_await std::move(creating);
        if (created.isFailure()) {
            SalesCalcState failed = next();
            failed.status = SalesCalcStatus::error;
            emitState(calcWithError(std::move(failed), localizedMessage(created.failure())));
            co_return;
        }
        const SalesCalcList sheet = created.data();
        // The lists were fetched before this sheet existed, so it has to be added by hand.
        lists.prepend(sheet);
        ++itemsVersion_;
        dirty_ = false;
        SalesCalcState n = next();
        n.status = SalesCalcStatus::loaded;
        n.lists = std::move(lists);
        n.activeListId = sheet.id;
        n.items.clear();
        emitState(std::move(n));
        co_return;
    }
    // With sheets 9, 7, 5 and 7 active, 7 stays active. If the active one is 3, no longer listed,
    // or a new list was asked for, it becomes 9.
    qint64 activeId = lists.first().id;
    if (!options.startWithNewList && state_.activeListId &&
        std::any_of(lists.begin(), lists.end(), [&](const SalesCalcList& l) { return l.id == *state_.activeListId; }))
        activeId = *state_.activeListId;
    SalesCalcState n = next();
    n.status = SalesCalcStatus::loaded;
    n.lists = std::move(lists);
    n.activeListId = activeId;
    emitState(std::move(n));
    co_await loadItems();
}

QCoro::Task<void> SalesCalcCubit::selectList(qint64 listId) {
    const auto self = shared_from_this();
    if (state_.activeListId == listId) co_return;
    // A failed save ends the switch: the current sheet stays open with its edits, as moving on
    // would clear them.
    if (dirty_ && state_.activeListId) {
        const bool saved = co_await synchronise(false);
        if (!saved) {
            emitState(calcWithError(next(), SalesCalcState::syncFailed));
            co_return;
        }
    }
    // The bump tells a batch that may still be out that the lines it carried are no longer the
    // current ones.
    ++itemsVersion_;
    dirty_ = false;
    SalesCalcState n = next();
    n.activeListId = listId;
    n.items.clear();
    emitState(std::move(n));
    co_await loadItems();
}

QCoro::Task<void> SalesCalcCubit::createList() {
    const auto self = shared_from_this();
    if (dirty_ && state_.activeListId) {
        const bool saved = co_await synchronise(false);
        if (!saved) {
            emitState(calcWithError(next(), SalesCalcState::syncFailed));
            co_return;
        }
    }
    auto creating = repository_.createList(shopId_);
    const ApiResult<SalesCalcList> created = co_await std::move(creating);
    // The current sheet is left only once the new one exists; a failure here keeps it open with
    // its lines.
    if (created.isFailure()) {
        emitState(calcWithError(next(), localizedMessage(created.failure())));
        co_return;
    }
    ++itemsVersion_;
    dirty_ = false;
    SalesCalcState n = next();
    n.lists.prepend(created.data());
    n.activeListId = created.data().id;
    n.items.clear();
    emitState(std::move(n));
}

QCoro::Task<void> SalesCalcCubit::renameList(qint64 listId, QString name) {
    const auto self = shared_from_this();
    auto renaming = repository_.renameList(shopId_, listId, std::move(name));
    const ApiResult<SalesCalcList> renamed = co_await std::move(renaming);
    if (renamed.isFailure()) {
        emitState(calcWithError(next(), localizedMessage(renamed.failure())));
        co_return;
    }
    SalesCalcState n = next();
    // The whole entry is replaced by the service's answer, not just the name. Lines are not
    // touched, so no save comes first.
    for (SalesCalcList& list : n.lists)
        if (list.id == listId) list = renamed.data();
    emitState(std::move(n));
}

QCoro::Task<void> SalesCalcCubit::deleteList(qint64 listId) {
    const auto self = shared_from_this();
    // Another sheet going must not take the active sheet's unsent edits with it.
    if (state_.activeListId != listId && dirty_ && state_.activeListId) {
        const bool saved = co_await synchronise(false);
        if (!saved) {
            emitState(calcWithError(next(), SalesCalcState::syncFailed));
            co_return;
        }
    }
    auto deleting = repository_.deleteList(shopId_, listId);
    const ApiResult<Unit> deleted = co_await std::move(deleting);
    if (deleted.isFailure()) {
        emitState(calcWithError(next(), localizedMessage(deleted.failure())));
        co_return;
    }
    // Not before the service has confirmed: after a failed deletion the sheet and its edits are
    // still there.
    dirty_ = false;
    QList<SalesCalcList> remaining;
    for (const SalesCalcList& list : std::as_const(state_.lists))
        if (list.id != listId) remaining << list;
    // The last sheet is replaced by a new empty one. If that cannot be created, no sheet is active
    // and later saves have nothing to send.
    if (remaining.isEmpty()) {
        auto creating = repository_.createList(shopId_);
        const ApiResult<SalesCalcList> created = co_await std::move(creating);
        ++itemsVersion_;
        SalesCalcState n = next();
        n.items.clear();
        if (created.isFailure()) {
            n.lists.clear();
            n.activeListId.reset();
            emitState(calcWithError(std::move(n), localizedMessage(created.failure())));
            co_return;
        }
        n.lists = {created.data()};
        n.activeListId = created.data().id;
        emitState(std::move(n));
        co_return;
    }
    // With sheets 9, 7, 5 and the active 9 deleted, 7 becomes active and its lines are loaded
    // below.
    ++itemsVersion_;
    SalesCalcState n = next();
    n.lists = remaining;
    n.activeListId = remaining.first().id;
    n.items.clear();
    n.syncing = false;
    emitState(std::move(n));
    co_await loadItems();
}

QCoro::Task<void> SalesCalcCubit::loadItems() {
    const auto self = shared_from_this();
    if (!state_.activeListId) co_return;
    // The id is fixed here so that the answer can be matched to the sheet it was asked for.
    const qint64 listId = *state_.activeListId;
    auto loading = repository_.getItems(shopId_, listId);
    ApiResult<QList<SalesCalcItem>> loaded = co_await std::move(loading);
    if (state_.activeListId != listId) co_return;  // another sheet was opened meanwhile
    if (loaded.isFailure()) {
        SalesCalcState failed = next();
        failed.status = SalesCalcStatus::error;
        emitState(calcWithError(std::move(failed), localizedMessage(loaded.failure())));
        co_return;
    }
    QList<SalesCalcItem> items = loaded.takeData();
    // Free lines without a currency take the default, or they would be totalled apart from the
    // lines that have it. Lines with a productUnitId are left as they came.
    if (defaultCurrencyId_)
        for (SalesCalcItem& item : items)
            if (!item.currencyId && !item.productUnitId) item.currencyId = defaultCurrencyId_;
    ++itemsVersion_;
    // The lines now match what the service returned, so there is nothing to send; filling in the
    // currency does not count as an edit.
    dirty_ = false;
    SalesCalcState n = next();
    n.status = SalesCalcStatus::loaded;
    n.items = std::move(items);
    emitState(std::move(n));
}

// ---- line edits ----

void SalesCalcCubit::createItem(QString expression, std::optional<QString> label, std::optional<qint64> productId,
                                double result) {
    SalesCalcItem item;
    // Local ids run -1, -2, -3 and are not reused, so lines added here can be told apart before
    // the service has seen them.
    item.id = nextTempId_--;
    item.expression = std::move(expression);
    item.label = std::move(label);
    item.productId = productId;
    item.result = result;
    // Positions count from 0: with three lines present the new one gets 3, the end of the list.
    item.position = state_.items.size();
    item.currencyId = defaultCurrencyId_;
    QList<SalesCalcItem> items = state_.items;
    items << std::move(item);
    // Set before the state goes out, so that a listener of stateChanged already reads dirty() as
    // true.
    dirty_ = true;
    setItems(std::move(items));
}

void SalesCalcCubit::updateExpression(qint64 itemId, QString expression) {
    QList<SalesCalcItem> items = state_.items;
    for (SalesCalcItem& item : items)
        if (item.id == itemId && !item.isUnitLine()) item = salesCalcEditedExpression(item, expression);
    dirty_ = true;
    setItems(std::move(items));
}

void SalesCalcCubit::updateProduct(qint64 itemId, std::optional<qint64> productId, std::optional<QString> label) {
    QList<SalesCalcItem> items = state_.items;
    for (SalesCalcItem& item : items)
        if (item.id == itemId && !item.isUnitLine()) {
            item.productId = productId;
            // No label here means keep the old one, whereas no productId in the line above does
            // clear the link.
            if (label) item.label = label;
        }
    dirty_ = true;
    setItems(std::move(items));
}

void SalesCalcCubit::updateLabel(qint64 itemId, std::optional<QString> label) {
    QList<SalesCalcItem> items = state_.items;
    // Here no label clears it, and unit lines may be relabelled too.
    for (SalesCalcItem& item : items)
        if (item.id == itemId) item.label = label;
    dirty_ = true;
    setItems(std::move(items));
}

void SalesCalcCubit::deleteItem(qint64 itemId) {
    QList<SalesCalcItem> items = state_.items;
    // Removed from the local list only; the service learns of it from the next batch, which
    // carries the whole sheet.
    items.removeIf([itemId](const SalesCalcItem& item) { return item.id == itemId; });
    dirty_ = true;
    setItems(std::move(items));
}

// ---- settings ----

bool SalesCalcCubit::toggleDeductStock() {
    if (state_.hasStructuredItems()) return false;
    SalesCalcState n = next();
    n.deductStock = !n.deductStock;
    // Stored in the background; the new state does not wait for the write.
    spawn(SalesCalcPrefs::setDeductStock(store_, n.deductStock), this);
    // The setting is part of every batch, so changing it leaves the sheet to be sent.
    dirty_ = true;
    emitState(std::move(n));
    return true;
}

// Affects display alone, so unlike the stock setting it does not mark the sheet dirty.
void SalesCalcCubit::toggleShowLabels() {
    SalesCalcState n = next();
    n.showLabels = !n.showLabels;
    spawn(SalesCalcPrefs::setShowLabels(store_, n.showLabels), this);
    emitState(std::move(n));
}

// ---- product suggestions ----

void SalesCalcCubit::dropCatalog() {
    catalogCache_.reset();
    catalogFetchedAtMs_ = 0;
}

void SalesCalcCubit::refetchCatalog() {
    dropCatalog();
    spawn(catalog(), this);
}

QCoro::Task<std::optional<QList<ShopProduct>>> SalesCalcCubit::catalog() {
    const auto self = shared_from_this();
    // A catalog that arrived at 1,000,000 ms is served up to 1,299,999; at 1,300,000 its age is no
    // longer below the limit and it is fetched again.
    if (catalogCache_ && clock_.nowMs() - catalogFetchedAtMs_ < catalogMaxAgeMs)
        co_return std::optional<QList<ShopProduct>>(catalogCache_);
    // Callers that come while a request is out share its answer instead of sending another.
    if (catalogLoading_) {
        co_await qCoro(this, &SalesCalcCubit::catalogSettled);
        co_return std::optional<QList<ShopProduct>>(catalogAnswer_);
    }
    catalogLoading_ = true;
    auto fetching = repository_.searchProducts(shopId_, QString());
    const ApiResult<QList<ShopProduct>> fetched = co_await std::move(fetching);
    catalogLoading_ = false;
    if (fetched.isSuccess()) {
        catalogCache_ = fetched.data();
        // The age counts from the arrival of the answer, not from the request.
        catalogFetchedAtMs_ = clock_.nowMs();
        catalogAnswer_ = catalogCache_;
    } else {
        // Waiters get nothing, not an outdated catalog. The failure is not remembered, so the next
        // call tries again.
        catalogAnswer_.reset();
    }
    // The flag and the answer must both be set by now, since the waiters read catalogAnswer_ when
    // they wake.
    emit catalogSettled();
    co_return std::optional<QList<ShopProduct>>(catalogAnswer_);
}

QCoro::Task<QList<ShopProduct>> SalesCalcCubit::suggestions(QString query) {
    const auto self = shared_from_this();
    const std::optional<QList<ShopProduct>> products = co_await catalog();
    if (!products) co_return QList<ShopProduct>{};
    const QString q = query.trimmed().toLower();
    // A blank query gives the first products in catalog order.
    if (q.isEmpty()) co_return products->mid(0, maxSuggestions);
    QList<ShopProduct> starting;
    QList<ShopProduct> containing;
    for (const ShopProduct& p : *products) {
        const QString name = p.name.toLower();
        if (name.startsWith(q))
            starting << p;
        else if (name.contains(q) || (p.code && p.code->toLower() == q))
            containing << p;
    }
    starting << containing;
    // Cut after joining, so 25 names that start with the query leave no room for the weaker
    // matches.
    co_return starting.mid(0, maxSuggestions);
}

}  // namespace sales
