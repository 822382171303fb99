/*
 * Runs the two holders on the recipient's side, one for the inbox of shared lists and one for the
 * price form. Handlers publish a busy state, await the repository and then publish the result or
 * the error text, except that a count refresh and a typed price have no busy state. New states are
 * built with copyWith from the emitter's state at that moment, so fields that a step does not name
 * carry over. In the form, loading must come first: a submission takes its list, share and prices
 * from the state.
 */
#include "features/shopping_list/bloc/supplier_blocs.h"

#include <utility>

namespace shoppinglist {

// Takes Changes by value so that the given list and text can be moved out. A field not given keeps
// its value, and that includes message: after an error it stays through later states until another
// replaces it, so status tells whether the last step failed.
SupplierPendingSharesState SupplierPendingSharesState::copyWith(Changes c) const {
    SupplierPendingSharesState s;
    s.status = c.status.value_or(status);
    s.shares = c.shares ? std::move(*c.shares) : shares;
    s.count = c.count.value_or(count);
    s.message = c.message ? std::move(c.message) : message;
    return s;
}

SupplierPendingSharesBloc::SupplierPendingSharesBloc(ShoppingListRepository& repository, QObject* parent)
    : EventHolder(SupplierPendingSharesState{}, parent), repository_(repository) {
    // The emitter is moved into the coroutine's own parameter, which keeps it alive across the
    // awaits after this lambda has returned.
    on<LoadSupplierPendingShares>(
        [this](LoadSupplierPendingShares e, Emitter out) { return onLoad(e, std::move(out)); });
    on<LoadSupplierPendingSharesCount>(
        [this](LoadSupplierPendingSharesCount e, Emitter out) { return onLoadCount(e, std::move(out)); });
    on<RejectSupplierPendingShareEvent>(
        [this](RejectSupplierPendingShareEvent e, Emitter out) { return onReject(std::move(e), std::move(out)); });
}

// After an await the handlers touch only their emitter and the repository they took before it.

QCoro::Task<void> SupplierPendingSharesBloc::onLoad(LoadSupplierPendingShares event, Emitter out) {
    // repository_ is reached through this, so the second call, made after an await, goes through a
    // local reference instead.
    ShoppingListRepository& repository = repository_;
    // The shares and the count shown so far stay in place during loading.
    out(out.state().copyWith({.status = SupplierPendingSharesStatus::loading}));
    QCoro::Task<ShoppingListResult<QList<SupplierPendingShare>>> loading =
        repository.getSupplierPendingShares(event.shopId);
    ShoppingListResult<QList<SupplierPendingShare>> shares = co_await std::move(loading);
    if (!shares.isSuccess()) {
        out(out.state().copyWith(
            {.status = SupplierPendingSharesStatus::error, .message = shoppingListErrorText(shares.failure())}));
        co_return;
    }
    // With the emitter closed nobody would see the result, so the count is not asked for.
    if (out.isClosed()) co_return;
    QCoro::Task<ShoppingListResult<qint64>> counting = repository.getSupplierPendingSharesCount(event.shopId);
    const ShoppingListResult<qint64> count = co_await std::move(counting);
    // A failed count fails the whole load: the list just fetched is dropped and the state keeps
    // its earlier shares.
    if (!count.isSuccess()) {
        out(out.state().copyWith(
            {.status = SupplierPendingSharesStatus::error, .message = shoppingListErrorText(count.failure())}));
        co_return;
    }
    // List and badge go out in one state, so no state pairs the new list with the old number. The
    // count is the service's own and may differ from the list's size.
    out(out.state().copyWith(
        {.status = SupplierPendingSharesStatus::success, .shares = std::move(shares.value()), .count = count.value()}));
}

// Refreshes the badge alone, with no loading state before it, so the status and the shares are not
// disturbed.
QCoro::Task<void> SupplierPendingSharesBloc::onLoadCount(LoadSupplierPendingSharesCount event, Emitter out) {
    QCoro::Task<ShoppingListResult<qint64>> counting = repository_.getSupplierPendingSharesCount(event.shopId);
    const ShoppingListResult<qint64> count = co_await std::move(counting);
    // The badge is a hint: a failed refresh leaves it as it was.
    if (count.isSuccess()) out(out.state().copyWith({.count = count.value()}));
}

// Removes the share after the service has agreed, so a refusal needs no undo: the list is still
// whole when the error is published.
QCoro::Task<void> SupplierPendingSharesBloc::onReject(RejectSupplierPendingShareEvent event, Emitter out) {
    out(out.state().copyWith({.status = SupplierPendingSharesStatus::loading}));
    QCoro::Task<ShoppingListResult<Done>> rejecting =
        repository_.rejectSupplierPendingShare(event.shopId, event.shareId, event.reason);
    const ShoppingListResult<Done> r = co_await std::move(rejecting);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = SupplierPendingSharesStatus::error, .message = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // Read after the await, so the share is taken out of the list as it is now and not as it was
    // when the call began. An id that is not there removes nothing.
    QList<SupplierPendingShare> left = out.state().shares;
    left.removeIf([id = event.shareId](const SupplierPendingShare& s) { return s.id == id; });
    // Taken before left is moved into the new state. With shares 1, 2 and 3 and a service count of
    // 9, rejecting 2 leaves 1 and 3 and a badge of 2.
    const qint64 count = left.size();
    out(out.state().copyWith(
        {.status = SupplierPendingSharesStatus::success, .shares = std::move(left), .count = count}));
}

// Here message is a plain string in the state, so passing an empty one does clear it. A share can
// be replaced but not taken away, since an empty share means "not given".
SupplierQuoteState SupplierQuoteState::copyWith(Changes c) const {
    SupplierQuoteState s;
    s.status = c.status.value_or(status);
    s.share = c.share ? std::move(c.share) : share;
    s.itemPrices = c.itemPrices ? std::move(*c.itemPrices) : itemPrices;
    s.message = c.message ? std::move(*c.message) : message;
    return s;
}

SupplierQuoteBloc::SupplierQuoteBloc(ShoppingListRepository& repository, QObject* parent)
    : EventHolder(SupplierQuoteState{}, parent), repository_(repository) {
    on<LoadShareDetails>([this](LoadShareDetails e, Emitter out) { return onLoad(e, std::move(out)); });
    on<UpdateItemPrice>([this](UpdateItemPrice e, Emitter out) { return onUpdatePrice(e, std::move(out)); });
    on<SubmitQuote>([this](SubmitQuote e, Emitter out) { return onSubmit(std::move(e), std::move(out)); });
}

// Builds the form in two steps: the share gives the rows, then an earlier quote, if there is one,
// gives their prices. Just the first call can end in an error state.
QCoro::Task<void> SupplierQuoteBloc::onLoad(LoadShareDetails event, Emitter out) {
    ShoppingListRepository& repository = repository_;
    out(out.state().copyWith({.status = SupplierQuoteStatus::loading}));
    QCoro::Task<ShoppingListResult<SupplierPendingShare>> loading =
        repository.getSupplierPendingShare(event.shopId, event.shareId);
    ShoppingListResult<SupplierPendingShare> r = co_await std::move(loading);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = SupplierQuoteStatus::error, .message = shoppingListErrorText(r.failure())}));
        co_return;
    }
    SupplierPendingShare share = std::move(r.value());
    ItemPrices prices;
    // A row for each item, in the share's order, so an item that the earlier quote leaves out is
    // still shown and sent, at 0.
    for (const SupplierPendingShareItem& item : share.items) prices.push_back({item.id, 0});
    if (share.quoteId && !out.isClosed()) {
        // The quote sent before fills in its prices; without it the form starts at zero.
        QCoro::Task<ShoppingListResult<Quote>> earlier =
            repository.getSupplierQuote(event.shopId, share.shoppingListId, share.id, *share.quoteId);
        const ShoppingListResult<Quote> quote = co_await std::move(earlier);
        // Prices are matched by item id and lines for other ids are ignored. Items 11, 12 and 13
        // with quoted prices of 1500 for 11, 2.5 for 13 and 7 for 99 give 1500, 0 and 2.5.
        if (quote.isSuccess())
            for (const QuoteItem& line : quote.value().items)
                for (auto& [id, price] : prices)
                    if (id == line.shareItemId) price = line.price;
    }
    // Replaces the whole price list, so prices typed before or during the load are gone after it.
    out(out.state().copyWith(
        {.status = SupplierQuoteStatus::success, .share = std::move(share), .itemPrices = std::move(prices)}));
}

// Changes the form in memory and calls no service; the price travels with the next submission.
QCoro::Task<void> SupplierQuoteBloc::onUpdatePrice(UpdateItemPrice event, Emitter out) {
    ItemPrices prices = out.state().itemPrices;
    bool found = false;
    for (auto& [id, price] : prices)
        if (id == event.itemId) {
            price = event.price;
            found = true;
        }
    // An id without a row gets one at the end, which keeps the order of the rows before it.
    if (!found) prices.push_back({event.itemId, event.price});
    out(out.state().copyWith({.itemPrices = std::move(prices)}));
    // There is no await here; this statement is what makes the function a coroutine, as its Task
    // return type needs.
    co_return;
}

QCoro::Task<void> SupplierQuoteBloc::onSubmit(SubmitQuote event, Emitter out) {
    // Without a loaded share there is no list or share id to send to, so the event ends with no
    // state and no call.
    if (!out.state().share) co_return;
    // A copy, because the next line replaces the state it is read from.
    const SupplierPendingShare share = *out.state().share;
    out(out.state().copyWith({.status = SupplierQuoteStatus::submitting}));
    QList<QuoteLine> lines;
    // The prices are fixed at this point: one typed while the call runs changes the form but not
    // this quote. Rows still at 0 are sent too.
    for (const auto& [id, price] : out.state().itemPrices) lines.push_back({id, price});
    QCoro::Task<ShoppingListResult<Done>> submitting = repository_.submitSupplierQuote(
        event.shopId, share.shoppingListId, share.id, lines, event.note, event.supplierName, event.supplierPhone);
    const ShoppingListResult<Done> r = co_await std::move(submitting);
    if (!r.isSuccess()) {
        // Published as a state of its own, so that a listener sees the failure before the status
        // returns to success.
        out(out.state().copyWith(
            {.status = SupplierQuoteStatus::error, .message = shoppingListErrorText(r.failure())}));
        // The form stays usable, every typed price kept.
        out(out.state().copyWith({.status = SupplierQuoteStatus::success}));
        co_return;
    }
    // Share and prices stay in the state after a submission.
    out(out.state().copyWith({.status = SupplierQuoteStatus::submitted}));
}

}  // namespace shoppinglist
