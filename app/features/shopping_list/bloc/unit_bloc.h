#pragma once
// The shop's measure units, in the service's order with new ones appended. A failure is told in
// the one state that follows it: every later state has no error.
#include "core/state/event_holder.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <functional>
#include <optional>
#include <variant>

namespace shoppinglist {

struct UnitState {
    QList<Unit> units;
    bool isLoading = false;
    bool isProcessing = false;
    std::optional<QString> error;

    struct Changes {
        std::optional<QList<Unit>> units;
        std::optional<bool> isLoading;
        std::optional<bool> isProcessing;
        std::optional<QString> error;
    };
    // Keeps what is not given, but never the error.
    UnitState copyWith(Changes c) const;
    bool operator==(const UnitState&) const = default;
};

struct LoadUnits {};
struct CreateUnit {
    QString name;
    QString shortName;
    bool isDefault = false;
    std::function<void(const Unit&)> onDone;  // given the created unit
};
using UnitEvent = std::variant<LoadUnits, CreateUnit>;

class UnitBloc : public EventHolder<UnitState, UnitEvent> {
public:
    UnitBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent = nullptr);

private:
    QCoro::Task<void> onLoad(Emitter out);
    QCoro::Task<void> onCreate(CreateUnit event, Emitter out);

    ShoppingListRepository& repository_;
    qint64 shopId_;
};

}  // namespace shoppinglist
