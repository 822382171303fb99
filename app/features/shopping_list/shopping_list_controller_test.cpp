/*
 * Checks the life of the per-shop holder set against a scripted service: none without a shop, one
 * set per shop id, and closing on a switch. The main test delays one answer past the switch to
 * prove that a closed holder ignores it.
 */
#include "features/shopping_list/shopping_list_controller.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::Published;
using shoppinglisttest::Reply;
using shoppinglisttest::Rig;

namespace {
QString listsOf(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/shopping-lists"_s; }
QString unitsOf(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/units"_s; }
QString countOf(qint64 shop) { return listsOf(shop) + u"/pending-shares/count"_s; }

// Gives a body such as {"data": [{"id": 31, "name": "Bozor"}]}.
Json listsJson(qint64 id, const char* name) { return Json{{"data", {{{"id", id}, {"name", name}}}}}; }

// Answers the three loads a new set starts. The delay applies to the lists alone, so the units and
// the count of 2 can arrive while the lists are still pending.
void script(Rig& rig, qint64 shop, qint64 listId, qint64 delayMs = 0) {
    rig.service.reply("GET", listsOf(shop), Reply::json(200, listsJson(listId, "Bozor")).after(delayMs));
    rig.service.reply("GET", unitsOf(shop), Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", countOf(shop), Reply::json(200, Json{{"count", 2}}));
}
}  // namespace

class ShoppingListBlocsTest : public QObject {
    Q_OBJECT
private slots:
    void noShopGivesNothing() {
        Rig rig;
        rig.offerShops();
        QVERIFY(!rig.container().read(sl::shoppingListBlocsProvider));
    }

    // The set is built once per shop with its three loads, outlives its listeners, and a new
    // shop closes it: its late answer publishes nothing.
    void followsTheShopId() {
        Rig rig;
        rig.offerShops();
        // Shop 3's lists take 1000 ms of the service clock, which keeps them unanswered until
        // after the switch to shop 4.
        script(rig, 3, 31, 1000);
        script(rig, 4, 41);
        rig.selectShop(3);

        std::shared_ptr<sl::ShoppingListBlocs> first;
        {
            // The subscription ends with this block, leaving the provider without a listener
            // before the later reads.
            Subscription s = rig.container().listen(sl::shoppingListBlocsProvider,
                                                    [](const std::shared_ptr<sl::ShoppingListBlocs>&) {});
            first = rig.container().read(sl::shoppingListBlocsProvider);
        }
        QVERIFY(first);
        QCOMPARE(first->shopId, 3);
        // The count arriving while the lists are still loading shows that the loads do not wait
        // for each other.
        rig.until([&] { return first->pendingSharesBloc.state().count == 2; });
        QCOMPARE(first->listBloc.state().status, sl::ShoppingListStatus::loading);
        QCOMPARE(rig.service.count("GET", unitsOf(3)), 1);
        QCOMPARE(rig.container().read(sl::shoppingListBlocsProvider), first);  // nobody listened, still the same

        // Attached before the switch, so it would also record a state published by the closing
        // itself.
        Published<sl::ShoppingListBloc> old(first->listBloc);
        rig.selectShop(4);
        const auto second = rig.container().read(sl::shoppingListBlocsProvider);
        QVERIFY(second && second != first);
        QCOMPARE(second->shopId, 4);
        // The test still holds first, so the holders were closed by the provider and not by the
        // set's destructor.
        QVERIFY(first->listBloc.isClosed() && first->unitBloc.isClosed() && first->pendingSharesBloc.isClosed());
        // Attached after the set was returned, yet it must see loading first: the load publishes
        // later than the read.
        Published<sl::ShoppingListBloc> fresh(second->listBloc);
        rig.until([&] { return second->listBloc.state().status == sl::ShoppingListStatus::loaded; });
        QCOMPARE(fresh.states.front().status, sl::ShoppingListStatus::loading);
        QCOMPARE(second->listBloc.state().lists.front().id, 41);

        rig.serviceClock.advance(1000);
        // Waits until the late answer has been dealt with; otherwise the empty record below could
        // just mean that it had not arrived.
        rig.until([&] { return rig.service.count("GET", listsOf(3)) == 1 && rig.tc->clock().realWorkInFlight() == 0; });
        rig.settle();
        QVERIFY(old.states.isEmpty());
        // The closed holder stays frozen in the state it had at the switch.
        QCOMPARE(first->listBloc.state().status, sl::ShoppingListStatus::loading);
    }
};

BEXLORA_TEST(ShoppingListBlocsTest)
#include "shopping_list_controller_test.moc"
