/*
 * Routes each share event to a coroutine handler that asks the repository and publishes ShareState
 * values through its emitter. A handler writes its reply into one field by way of copyWith, so
 * what earlier events brought in stays in the state beside it. Failures all pass through failed(),
 * which leaves the loaded data alone and sets the status, the message and the status code.
 * Listeners tell outcomes apart by the status: plain reads end in success, while creating a share,
 * answering a quote and submitting an offer each have a status of their own.
 */
#include "features/shopping_list/bloc/share_bloc.h"

#include <utility>

namespace shoppinglist {
namespace {

// The failure state: its text, and the reply's status when the client had a reply.
ShareState failed(const ShareState& s, const ShoppingListFailure& f) {
    // A read failure publishes no status code even if the failure object holds one. A 404 refusal
    // with a text gives that text and 404. The data fields are not named here, so copyWith carries
    // them over and a failed reload keeps what was on show.
    return s.copyWith(ShareStatus::error, {.message = shoppingListErrorText(f),
                                           .errorStatusCode = f.isReadFailure() ? std::nullopt : f.statusCode});
}

}  // namespace

// Builds the next state field by field: a given change is moved in, an absent one is copied from
// this state. The changes come by value, so moving out of them cannot touch the caller's objects.
ShareState ShareState::copyWith(ShareStatus next, Changes c) const {
    ShareState s;
    s.status = next;
    // The test is for presence, not for content: an empty list that was given replaces the old
    // quotes, while only an absent one keeps them. The two lists below follow the same rule.
    s.quotes = c.quotes ? std::move(*c.quotes) : quotes;
    s.suppliers = c.suppliers ? std::move(*c.suppliers) : suppliers;
    s.userShops = c.userShops ? std::move(*c.userShops) : userShops;
    // For these three fields an absent change means "keep", so a value once set can be replaced by
    // a later one but not taken back to none through this method.
    s.createdShare = c.createdShare ? std::move(c.createdShare) : createdShare;
    s.selectedQuote = c.selectedQuote ? std::move(c.selectedQuote) : selectedQuote;
    s.sharedList = c.sharedList ? std::move(c.sharedList) : sharedList;
    s.message = c.message ? std::move(*c.message) : message;
    // Taken without a fallback, unlike the message above. After a 404 the next event's loading
    // state therefore has no code, though it still holds the old text.
    s.errorStatusCode = c.errorStatusCode;
    return s;
}

ShoppingListShareBloc::ShoppingListShareBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent)
    : EventHolder(ShareState{}, parent), repository_(repository), shopId_(shopId) {
    // The lambdas are plain functions that hand back the handler's task. The handler takes its
    // event and emitter by value, so both live in the coroutine's own frame and outlast the lambda
    // call that started it.
    on<CreateShareLinkEvent>(
        [this](CreateShareLinkEvent e, Emitter out) { return onCreateShare(std::move(e), std::move(out)); });
    on<LoadQuotes>([this](LoadQuotes e, Emitter out) { return onLoadQuotes(e, std::move(out)); });
    on<LoadQuoteDetail>([this](LoadQuoteDetail e, Emitter out) { return onLoadQuoteDetail(e, std::move(out)); });
    on<AcceptQuoteEvent>([this](AcceptQuoteEvent e, Emitter out) { return onAccept(e, std::move(out)); });
    on<RejectQuoteEvent>([this](RejectQuoteEvent e, Emitter out) { return onReject(e, std::move(out)); });
    on<LoadSuppliers>([this](LoadSuppliers, Emitter out) { return onLoadSuppliers(std::move(out)); });
    on<SearchUserShops>(
        [this](SearchUserShops e, Emitter out) { return onSearchUserShops(std::move(e), std::move(out)); });
    on<SubmitOfferEvent>(
        [this](SubmitOfferEvent e, Emitter out) { return onSubmitOffer(std::move(e), std::move(out)); });
    on<LoadSharedList>(
        [this](LoadSharedList e, Emitter out) { return onLoadSharedList(std::move(e), std::move(out)); });
}

// Each handler shows loading, makes its one call, then shows its outcome; after the await it
// touches only its emitter.

QCoro::Task<void> ShoppingListShareBloc::onCreateShare(CreateShareLinkEvent event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    // The members are read here, before the handler suspends, because the bloc may not be used
    // after the await. The list id, item ids and the rest come from the event in the coroutine
    // frame, which stays alive while the call runs.
    QCoro::Task<ShoppingListResult<Share>> creating =
        repository_.createShare(shopId_, event.listId, event.type, event.itemIds, event.targetShopId, event.supplierId);
    ShoppingListResult<Share> r = co_await std::move(creating);
    // The state is read from the emitter again after the await, so the failure is laid over what
    // is current now and not over a copy from before the call.
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    out(out.state().copyWith(ShareStatus::shareCreated, {.createdShare = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onLoadQuotes(LoadQuotes event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<QList<Quote>>> loading = repository_.getQuotes(shopId_, event.listId);
    ShoppingListResult<QList<Quote>> r = co_await std::move(loading);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    // The reply replaces the whole list; quotes of a list loaded earlier are not merged with it.
    out(out.state().copyWith(ShareStatus::success, {.quotes = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onLoadQuoteDetail(LoadQuoteDetail event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    // The choice rests on whether a share id was given, not on its value. List 5, quote 6 and
    // share 4 ask for quote 6 under share 4; without the share id the same quote is read directly
    // under list 5.
    QCoro::Task<ShoppingListResult<Quote>> loading =
        event.shareId ? repository_.getSupplierQuote(shopId_, event.listId, *event.shareId, event.quoteId)
                      : repository_.getQuote(shopId_, event.listId, event.quoteId);
    ShoppingListResult<Quote> r = co_await std::move(loading);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    out(out.state().copyWith(ShareStatus::success, {.selectedQuote = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onAccept(AcceptQuoteEvent event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<Quote>> accepting = repository_.acceptQuote(shopId_, event.listId, event.quoteId);
    ShoppingListResult<Quote> r = co_await std::move(accepting);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    // Only the selected quote takes the service's answer. An entry for the same quote in the
    // quotes list stays as it was loaded until the next LoadQuotes.
    out(out.state().copyWith(ShareStatus::quoteAccepted, {.selectedQuote = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onReject(RejectQuoteEvent event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<Quote>> rejecting = repository_.rejectQuote(shopId_, event.listId, event.quoteId);
    ShoppingListResult<Quote> r = co_await std::move(rejecting);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    // Uses the same field as acceptance and detail loading, so the rejected quote takes the place
    // of whichever one was selected before.
    out(out.state().copyWith(ShareStatus::quoteRejected, {.selectedQuote = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onLoadSuppliers(Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<QList<Supplier>>> loading = repository_.getBexloraSuppliers(shopId_);
    ShoppingListResult<QList<Supplier>> r = co_await std::move(loading);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    out(out.state().copyWith(ShareStatus::success, {.suppliers = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onSearchUserShops(SearchUserShops event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<QList<LookupShop>>> searching = repository_.lookupSupplier(shopId_, event.phone);
    ShoppingListResult<QList<LookupShop>> r = co_await std::move(searching);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    // A search that finds nothing still succeeds, and its empty list clears the shops of the
    // search before.
    out(out.state().copyWith(ShareStatus::success, {.userShops = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListShareBloc::onSubmitOffer(SubmitOfferEvent event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    // No shop id goes along: the uuid from the event is what names the list being answered.
    QCoro::Task<ShoppingListResult<Done>> submitting = repository_.submitQuote(event.uuid, event.prices, event.note);
    const ShoppingListResult<Done> r = co_await std::move(submitting);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    // The reply brings no data to store, so the status alone reports success and the shared list
    // stays in the state.
    out(out.state().copyWith(ShareStatus::offerSubmitted));
}

QCoro::Task<void> ShoppingListShareBloc::onLoadSharedList(LoadSharedList event, Emitter out) {
    out(out.state().copyWith(ShareStatus::loading));
    QCoro::Task<ShoppingListResult<ShoppingList>> loading = repository_.getSharedList(event.uuid);
    ShoppingListResult<ShoppingList> r = co_await std::move(loading);
    if (!r.isSuccess()) co_return out(failed(out.state(), r.failure()));
    out(out.state().copyWith(ShareStatus::success, {.sharedList = std::move(r.value())}));
}

}  // namespace shoppinglist
