#pragma once
// The rig of the to-do tests: the fake service (scripted, or with the demo data) and a run of
// the program signed in over it, with the repository the holders share.
#include "core/shop/shop_test_support.h"
#include "core/state/event_holder.h"
#include "features/todo/todo_controller.h"

#include "shared/models/json_io.h"

namespace todotest {

using testkit::Reply;

// Every state a holder publishes, in order.
template <class Holder>
struct Published {
    explicit Published(Holder& holder) {
        QObject::connect(&holder, &EventHolderBase::stateChanged, &holder,
                         [this, &holder] { states.push_back(holder.state()); });
    }
    QList<typename Holder::StateType> states;
    const typename Holder::StateType& last() const { return states.back(); }
};

inline const QString todosRoute = QStringLiteral("api/mobile/shops/3/todos");

inline Json todoJson(qint64 id, const char* title, bool done = false) {
    return Json{{"id", id}, {"title", title}, {"is_completed", done}, {"position", id}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = start}) {}

    todo::TodoRepository& repo() { return container().read(todo::todoRepositoryProvider); }

    template <class F>
    void until(F done) {
        testkit::runUntil(tc->clock(), std::move(done));
    }
    void settle() { tc->settle(); }
};

}  // namespace todotest
