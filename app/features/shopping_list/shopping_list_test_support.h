#pragma once
// The rig of the shopping-list tests: the fake service (scripted, or with the demo data) and a
// run of the program signed in over it, with the repository the holders share.
#include "core/shop/shop_test_support.h"
#include "core/state/event_holder.h"
#include "features/shopping_list/shopping_list_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace shoppinglisttest {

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

inline const QString listsRoute = QStringLiteral("api/mobile/shops/3/shopping-lists");

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    shoppinglist::ShoppingListRepository& repo() {
        return container().read(shoppinglist::shoppingListRepositoryProvider);
    }

    // Lets the loop and the clock run until the condition holds (or the test kit gives up).
    template <class F>
    void until(F done) {
        testkit::runUntil(tc->clock(), std::move(done));
    }
    // Lets what is in flight settle.
    void settle() { tc->settle(); }

    // Signs in with shops 3 and 4 on offer (selects neither).
    void offerShops() {
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        signIn();
    }
};

}  // namespace shoppinglisttest
