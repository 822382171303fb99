/*
 * Declares the state, the events and the holder behind the screen of a single shopping list. An
 * event from the variant is handled by its own coroutine, which is given an emitter through which
 * it publishes changed copies of the state. The shop is fixed when the holder is built, while the
 * list is named by each event.
 */
#pragma once
// One list with its items. A tick is shown at once and then replaced by the service's copy; a
// failed tick or delete is followed by a reload, which brings back what the service holds.
#include "core/state/event_holder.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <optional>
#include <variant>

namespace shoppinglist {

enum class ListDetailStatus { initial, loading, loaded, error };

struct ShoppingListDetailState {
    ListDetailStatus status = ListDetailStatus::initial;
    std::optional<ShoppingList> shoppingList;
    QList<ShoppingListItem> items;
    std::optional<QString> errorMessage;
    std::optional<qint64> markingPurchasedItemId;  // the item ticked last
    bool isMarkingPurchased = false;

    bool allPurchased() const;

    struct Changes {
        std::optional<ListDetailStatus> status;
        std::optional<ShoppingList> shoppingList;
        std::optional<QList<ShoppingListItem>> items;
        std::optional<QString> errorMessage;
        // An errorMessage left empty means "not given", so dropping a shown error needs a flag of
        // its own.
        bool clearError = false;
        std::optional<qint64> markingPurchasedItemId;
        std::optional<bool> isMarkingPurchased;
    };
    ShoppingListDetailState copyWith(Changes c) const;
    bool operator==(const ShoppingListDetailState&) const = default;
};

struct LoadListDetails {
    qint64 listId = 0;
};
struct AddItem {
    qint64 listId = 0;
    QString name;
    double quantity = 1;
    std::optional<qint64> unitId;
    std::optional<QString> notes;
};
// The notes are plain text here, so an update cannot say "not given" as AddItem can.
struct UpdateItem {
    qint64 listId = 0;
    qint64 itemId = 0;
    QString name;
    double quantity = 1;
    std::optional<qint64> unitId;
    QString notes;
};
struct ToggleItemPurchased {
    qint64 listId = 0;
    qint64 itemId = 0;
    bool isPurchased = false;  // the wanted tick
};
struct DeleteItem {
    qint64 listId = 0;
    qint64 itemId = 0;
};
using ShoppingListDetailEvent = std::variant<LoadListDetails, AddItem, UpdateItem, ToggleItemPurchased, DeleteItem>;

class ShoppingListDetailBloc : public EventHolder<ShoppingListDetailState, ShoppingListDetailEvent> {
public:
    ShoppingListDetailBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent = nullptr);

private:
    // The handlers take event and emitter by value, so both live in the coroutine's frame across
    // its awaits.
    QCoro::Task<void> onLoad(LoadListDetails event, Emitter out);
    QCoro::Task<void> onAdd(AddItem event, Emitter out);
    QCoro::Task<void> onUpdate(UpdateItem event, Emitter out);
    QCoro::Task<void> onToggle(ToggleItemPurchased event, Emitter out);
    QCoro::Task<void> onDelete(DeleteItem event, Emitter out);

    // Held by reference and not owned: the repository has to outlive the holder.
    ShoppingListRepository& repository_;
    qint64 shopId_;
};

}  // namespace shoppinglist
