/*
 * Keeps the state of a shop's lists by running load, create, update and delete events as
 * coroutines over the repository. The three changing handlers do not edit the lists themselves: on
 * success they queue a silent load, and the service's answer becomes the new content. Their
 * failures set only a message and leave the status alone, while a failed load also turns the
 * status to error.
 */
#include "features/shopping_list/bloc/shopping_list_bloc.h"

#include <algorithm>
#include <utility>

namespace shoppinglist {

ShoppingListState ShoppingListState::copyWith(Changes c) const {
    ShoppingListState s;
    s.status = c.status.value_or(status);
    s.lists = c.lists ? std::move(*c.lists) : lists;
    // A given message wins over clearError; with neither, the old message stays. So a handler can
    // report a new failure without clearing the last one first.
    s.errorMessage = c.errorMessage ? c.errorMessage : (c.clearError ? std::nullopt : errorMessage);
    s.isCreating = c.isCreating.value_or(isCreating);
    // Has no fallback to the current value, so the next copy made for whatever reason drops the
    // created list and listeners do not see it twice.
    s.lastCreatedList = std::move(c.lastCreatedList);
    return s;
}

ShoppingListBloc::ShoppingListBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent)
    : EventHolder(ShoppingListState{}, parent), repository_(repository), shopId_(shopId) {
    on<LoadShoppingLists>([this](LoadShoppingLists e, Emitter out) { return onLoad(e, std::move(out)); });
    on<CreateShoppingList>(
        [this](CreateShoppingList e, Emitter out) { return onCreate(std::move(e), std::move(out)); });
    on<UpdateShoppingList>(
        [this](UpdateShoppingList e, Emitter out) { return onUpdate(std::move(e), std::move(out)); });
    on<DeleteShoppingList>([this](DeleteShoppingList e, Emitter out) { return onDelete(e, std::move(out)); });
}

// After an await the handlers touch only their emitter: the holder may be gone by then.

QCoro::Task<void> ShoppingListBloc::onLoad(LoadShoppingLists event, Emitter out) {
    // A silent load publishes nothing until the reply, so the lists on show are not replaced by a
    // loading state after each change.
    if (!event.silent) out(out.state().copyWith({.status = ShoppingListStatus::loading}));
    QCoro::Task<ShoppingListResult<QList<ShoppingList>>> loading = repository_.getShoppingLists(shopId_);
    ShoppingListResult<QList<ShoppingList>> r = co_await std::move(loading);
    if (!r.isSuccess()) {
        // The lists are not named here and so survive a failed load beside the error status.
        out(out.state().copyWith(
            {.status = ShoppingListStatus::error, .errorMessage = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // Newest first; lists of the same moment keep the service's order.
    QList<ShoppingList> lists = std::move(r.value());
    // The comparison is strict, so equal times count as neither before nor after, and the stable
    // sort leaves them in the order received.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const ShoppingList& a, const ShoppingList& b) { return a.createdAt > b.createdAt; });
    out(out.state().copyWith({.status = ShoppingListStatus::loaded, .lists = std::move(lists), .clearError = true}));
}

QCoro::Task<void> ShoppingListBloc::onCreate(CreateShoppingList event, Emitter out) {
    out(out.state().copyWith({.clearError = true, .isCreating = true}));
    // The program names the list only; its colour is left to the service.
    QCoro::Task<ShoppingListResult<ShoppingList>> creating = repository_.createShoppingList(shopId_, event.name);
    ShoppingListResult<ShoppingList> r = co_await std::move(creating);
    if (!r.isSuccess()) {
        // The busy flag has to be lowered on this path too, since copyWith would otherwise carry
        // it on as true.
        out(out.state().copyWith({.errorMessage = shoppingListErrorText(r.failure()), .isCreating = false}));
        co_return;
    }
    // The reload starts after this handler's end, so the new list is told before the lists.
    out.add(LoadShoppingLists{.silent = true});
    out(out.state().copyWith({.isCreating = false, .lastCreatedList = std::move(r.value())}));
}

QCoro::Task<void> ShoppingListBloc::onUpdate(UpdateShoppingList event, Emitter out) {
    // An edit raises the same flag as a create, so isCreating means that a save of either kind is
    // under way.
    out(out.state().copyWith({.clearError = true, .isCreating = true}));
    QCoro::Task<ShoppingListResult<Done>> updating =
        repository_.updateShoppingList(shopId_, event.listId, event.name, event.color, event.notes);
    const ShoppingListResult<Done> r = co_await std::move(updating);
    if (!r.isSuccess()) {
        out(out.state().copyWith({.errorMessage = shoppingListErrorText(r.failure()), .isCreating = false}));
        co_return;
    }
    out.add(LoadShoppingLists{.silent = true});
    out(out.state().copyWith({.isCreating = false}));
}

QCoro::Task<void> ShoppingListBloc::onDelete(DeleteShoppingList event, Emitter out) {
    // Nothing is published before the reply: the list stays visible until the service has agreed
    // and the reload has run.
    QCoro::Task<ShoppingListResult<Done>> deleting = repository_.deleteShoppingList(shopId_, event.listId);
    const ShoppingListResult<Done> r = co_await std::move(deleting);
    if (!r.isSuccess()) {
        const QString message = shoppingListErrorText(r.failure());
        out(out.state().copyWith({.errorMessage = message}));
        // Calling an empty std::function throws, hence the first check. The second keeps the
        // callback from running once the holder is closed, when whoever passed it may be gone.
        if (event.onDone && !out.isClosed()) event.onDone(message);
        co_return;
    }
    // The callback runs before the reload is queued, so the state still holds the deleted list at
    // that moment.
    if (event.onDone && !out.isClosed()) event.onDone(std::nullopt);
    out.add(LoadShoppingLists{.silent = true});
}

}  // namespace shoppinglist
