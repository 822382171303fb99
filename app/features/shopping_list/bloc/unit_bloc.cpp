/*
 * Loads a shop's units and creates new ones, publishing a busy state before the call and the
 * outcome after it. Loading and creating have separate busy flags, so one can end while the other
 * still runs. Results are applied to the emitter's state at that moment.
 */
#include "features/shopping_list/bloc/unit_bloc.h"

#include "core/state/spawn.h"

#include <exception>
#include <utility>

namespace shoppinglist {

UnitState UnitState::copyWith(Changes c) const {
    UnitState s;
    s.units = c.units ? std::move(*c.units) : units;
    s.isLoading = c.isLoading.value_or(isLoading);
    s.isProcessing = c.isProcessing.value_or(isProcessing);
    // Taken as given, even when empty, so any change that names no error drops the last one.
    s.error = std::move(c.error);
    return s;
}

UnitBloc::UnitBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent)
    : EventHolder(UnitState{}, parent), repository_(repository), shopId_(shopId) {
    on<LoadUnits>([this](LoadUnits, Emitter out) { return onLoad(std::move(out)); });
    on<CreateUnit>([this](CreateUnit e, Emitter out) { return onCreate(std::move(e), std::move(out)); });
}

// After an await the handlers touch only their emitter: the holder may be gone by then.

QCoro::Task<void> UnitBloc::onLoad(Emitter out) {
    out(out.state().copyWith({.isLoading = true}));
    QCoro::Task<ShoppingListResult<QList<Unit>>> loading = repository_.getUnits(shopId_);
    ShoppingListResult<QList<Unit>> r = co_await std::move(loading);
    if (!r.isSuccess()) {
        // The units already loaded stay in the state when a load fails.
        out(out.state().copyWith({.isLoading = false, .error = shoppingListErrorText(r.failure())}));
        co_return;
    }
    out(out.state().copyWith({.units = std::move(r.value()), .isLoading = false}));
}

QCoro::Task<void> UnitBloc::onCreate(CreateUnit event, Emitter out) {
    out(out.state().copyWith({.isProcessing = true}));
    QCoro::Task<ShoppingListResult<Unit>> creating =
        repository_.createUnit(shopId_, event.name, event.shortName, event.isDefault);
    const ShoppingListResult<Unit> r = co_await std::move(creating);
    if (!r.isSuccess()) {
        out(out.state().copyWith({.isProcessing = false, .error = shoppingListErrorText(r.failure())}));
        co_return;
    }
    // The earlier default keeps its flag here until the next load: the service decides.
    QList<Unit> units = out.state().units;
    units.push_back(r.value());
    out(out.state().copyWith({.units = std::move(units), .isProcessing = false}));
    // The callback runs after the new unit is in the state, and not at all once the emitter is
    // closed.
    if (!event.onDone || out.isClosed()) co_return;
    // A throw must not escape the coroutine. The unit exists by then and stays in the list; the
    // failure is told as an error beside it.
    try {
        event.onDone(r.value());
    } catch (...) {
        out(out.state().copyWith({.isProcessing = false, .error = describeException(std::current_exception())}));
    }
}

}  // namespace shoppinglist
