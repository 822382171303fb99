/*
 * Holds one list with its items and keeps them in step with the service. Adding and editing wait
 * for the reply and then put the service's copy of the item into the state. Ticking and deleting
 * change the items first and call the service afterwards; if it refuses, they publish the error
 * and queue a full load to restore the true items. Every failure sets the error status but leaves
 * the items in place.
 */
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"

#include <algorithm>
#include <utility>

namespace shoppinglist {
namespace {

// The items with every one of that id replaced by the given copy, in place.
QList<ShoppingListItem> replaced(QList<ShoppingListItem> items, qint64 id, const ShoppingListItem& copy) {
    // With no match the items come back unchanged, so a late answer about an item deleted
    // meanwhile does not bring it back.
    for (ShoppingListItem& item : items)
        if (item.id == id) item = copy;
    return items;
}

}  // namespace

// The check for emptiness is needed because all_of is true for an empty range, and a list without
// items would count as fully bought.
bool ShoppingListDetailState::allPurchased() const {
    return !items.isEmpty() &&
           std::all_of(items.begin(), items.end(), [](const ShoppingListItem& i) { return i.isPurchased; });
}

ShoppingListDetailState ShoppingListDetailState::copyWith(Changes c) const {
    ShoppingListDetailState s;
    s.status = c.status.value_or(status);
    s.shoppingList = c.shoppingList ? std::move(c.shoppingList) : shoppingList;
    s.items = c.items ? std::move(*c.items) : items;
    // A message given together with clearError is kept; clearing applies only when no new one
    // comes.
    s.errorMessage = c.errorMessage ? c.errorMessage : (c.clearError ? std::nullopt : errorMessage);
    // Cannot be reset to none here, so the id of the last ticked item remains after its call ends.
    // It has to be read together with isMarkingPurchased, which tells whether a call is under way.
    s.markingPurchasedItemId = c.markingPurchasedItemId ? c.markingPurchasedItemId : markingPurchasedItemId;
    s.isMarkingPurchased = c.isMarkingPurchased.value_or(isMarkingPurchased);
    return s;
}

ShoppingListDetailBloc::ShoppingListDetailBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent)
    : EventHolder(ShoppingListDetailState{}, parent), repository_(repository), shopId_(shopId) {
    on<LoadListDetails>([this](LoadListDetails e, Emitter out) { return onLoad(e, std::move(out)); });
    on<AddItem>([this](AddItem e, Emitter out) { return onAdd(std::move(e), std::move(out)); });
    on<UpdateItem>([this](UpdateItem e, Emitter out) { return onUpdate(std::move(e), std::move(out)); });
    on<ToggleItemPurchased>([this](ToggleItemPurchased e, Emitter out) { return onToggle(e, std::move(out)); });
    on<DeleteItem>([this](DeleteItem e, Emitter out) { return onDelete(e, std::move(out)); });
}

// After an await the handlers touch only their emitter, and work on the items current then, so
// that an answer to one item never undoes what happened to another meanwhile.

QCoro::Task<void> ShoppingListDetailBloc::onLoad(LoadListDetails event, Emitter out) {
    // The items are not cleared, so those of the earlier load stay in the state until the reply.
    out(out.state().copyWith({.status = ListDetailStatus::loading, .clearError = true}));
    QCoro::Task<ShoppingListResult<ShoppingList>> loading = repository_.getShoppingList(shopId_, event.listId);
    ShoppingListResult<ShoppingList> r = co_await std::move(loading);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = ListDetailStatus::error, .errorMessage = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // Copied out before the list is moved into the state. From then on the handlers change only
    // this separate set, and the items inside shoppingList stay as they were loaded.
    QList<ShoppingListItem> items = r.value().items;
    out(out.state().copyWith(
        {.status = ListDetailStatus::loaded, .shoppingList = std::move(r.value()), .items = std::move(items)}));
}

QCoro::Task<void> ShoppingListDetailBloc::onAdd(AddItem event, Emitter out) {
    QCoro::Task<ShoppingListResult<ShoppingListItem>> adding =
        repository_.addItem(shopId_, event.listId, event.name, event.quantity, event.unitId, event.notes);
    ShoppingListResult<ShoppingListItem> r = co_await std::move(adding);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = ListDetailStatus::error, .errorMessage = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // Read after the await, not before it: items ticked or deleted during the call would otherwise
    // be undone by an older copy.
    QList<ShoppingListItem> items = out.state().items;
    // The service's copy is stored, not the event's values, and goes to the end of the list.
    items.push_back(std::move(r.value()));
    out(out.state().copyWith({.status = ListDetailStatus::loaded, .items = std::move(items), .clearError = true}));
}

QCoro::Task<void> ShoppingListDetailBloc::onUpdate(UpdateItem event, Emitter out) {
    QCoro::Task<ShoppingListResult<ShoppingListItem>> updating = repository_.updateItem(
        shopId_, event.listId, event.itemId, event.name, event.quantity, event.unitId, event.notes);
    const ShoppingListResult<ShoppingListItem> r = co_await std::move(updating);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = ListDetailStatus::error, .errorMessage = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // The current items are read only now, and the item keeps its position. Loaded also replaces
    // an error status left by an earlier failure.
    out(out.state().copyWith({.status = ListDetailStatus::loaded,
                              .items = replaced(out.state().items, event.itemId, r.value()),
                              .clearError = true}));
}

QCoro::Task<void> ShoppingListDetailBloc::onToggle(ToggleItemPurchased event, Emitter out) {
    // The tick is shown at once on a copy of the items. An id that is not in the list changes
    // nothing here, but the request is still sent.
    QList<ShoppingListItem> wanted = out.state().items;
    for (ShoppingListItem& item : wanted)
        if (item.id == event.itemId) item = item.withPurchased(event.isPurchased);
    // Has to be published before the call, or the tick would appear only with the reply. The id
    // and the flag let a view mark the one item being saved.
    out(out.state().copyWith({.status = ListDetailStatus::loaded,
                              .items = std::move(wanted),
                              .clearError = true,
                              .markingPurchasedItemId = event.itemId,
                              .isMarkingPurchased = true}));
    QCoro::Task<ShoppingListResult<ShoppingListItem>> ticking =
        repository_.toggleItemPurchased(shopId_, event.listId, event.itemId, event.isPurchased);
    const ShoppingListResult<ShoppingListItem> r = co_await std::move(ticking);
    if (!r.isSuccess()) {
        // The items still show the refused tick in this state. The load queued next fetches the
        // real value, and its first state clears the message again.
        out(out.state().copyWith({.status = ListDetailStatus::error,
                                  .errorMessage = shoppingListErrorText(r.failure()),
                                  .isMarkingPurchased = false}));
        out.add(LoadListDetails{event.listId});
        co_return;
    }
    // The service's copy replaces the one ticked locally, so other fields it changed come in too.
    // The error is not cleared here, so a message set by another handler during the call stays.
    out(out.state().copyWith({.status = ListDetailStatus::loaded,
                              .items = replaced(out.state().items, event.itemId, r.value()),
                              .isMarkingPurchased = false}));
}

QCoro::Task<void> ShoppingListDetailBloc::onDelete(DeleteItem event, Emitter out) {
    // The item leaves the state before the service is asked. On success nothing more is published,
    // since the items are already right.
    QList<ShoppingListItem> left = out.state().items;
    left.removeIf([id = event.itemId](const ShoppingListItem& i) { return i.id == id; });
    out(out.state().copyWith({.items = std::move(left), .clearError = true}));
    QCoro::Task<ShoppingListResult<Done>> deleting = repository_.deleteItem(shopId_, event.listId, event.itemId);
    const ShoppingListResult<Done> r = co_await std::move(deleting);
    if (!r.isSuccess()) {
        out(out.state().copyWith(
            {.status = ListDetailStatus::error, .errorMessage = shoppingListErrorText(r.failure())}));
        // No copy of the removed item is kept, so only a fresh load can bring it back, in the
        // place the service gives it.
        out.add(LoadListDetails{event.listId});
    }
}

}  // namespace shoppinglist
