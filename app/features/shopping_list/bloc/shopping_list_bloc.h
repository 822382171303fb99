#pragma once
// The lists of the selected shop, newest first. A create, an edit or a delete reloads the lists
// silently once it succeeded; the one state right after a create carries the new list.
#include "core/state/event_holder.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <functional>
#include <optional>
#include <variant>

namespace shoppinglist {

enum class ShoppingListStatus { initial, loading, loaded, error };

struct ShoppingListState {
    ShoppingListStatus status = ShoppingListStatus::initial;
    QList<ShoppingList> lists;
    std::optional<QString> errorMessage;
    bool isCreating = false;
    std::optional<ShoppingList> lastCreatedList;  // only in the state published right after a create

    struct Changes {
        std::optional<ShoppingListStatus> status;
        std::optional<QList<ShoppingList>> lists;
        std::optional<QString> errorMessage;
        bool clearError = false;
        std::optional<bool> isCreating;
        std::optional<ShoppingList> lastCreatedList;
    };
    // Keeps what is not given, but never the last created list.
    ShoppingListState copyWith(Changes c) const;
    bool operator==(const ShoppingListState&) const = default;
};

struct LoadShoppingLists {
    bool silent = false;  // no loading state
};
struct CreateShoppingList {
    QString name;
    QString color;
};
struct UpdateShoppingList {
    qint64 listId = 0;
    QString name;
    QString color;
    QString notes;
};
struct DeleteShoppingList {
    qint64 listId = 0;
    // Told the outcome once the service answered: none when deleted, else the refusal's text.
    std::function<void(std::optional<QString>)> onDone;
};
using ShoppingListEvent = std::variant<LoadShoppingLists, CreateShoppingList, UpdateShoppingList, DeleteShoppingList>;

class ShoppingListBloc : public EventHolder<ShoppingListState, ShoppingListEvent> {
public:
    ShoppingListBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent = nullptr);

private:
    QCoro::Task<void> onLoad(LoadShoppingLists event, Emitter out);
    QCoro::Task<void> onCreate(CreateShoppingList event, Emitter out);
    QCoro::Task<void> onUpdate(UpdateShoppingList event, Emitter out);
    QCoro::Task<void> onDelete(DeleteShoppingList event, Emitter out);

    ShoppingListRepository& repository_;
    qint64 shopId_;
};

}  // namespace shoppinglist
