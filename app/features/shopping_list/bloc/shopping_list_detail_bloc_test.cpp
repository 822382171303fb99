/*
 * Checks the list holder against a scripted service: a tick that fails, two ticks answered in
 * reverse order, and a refused delete followed by an add. A shared rig signs in and loads list 5
 * before a test begins. The tests then set a reply, add an event, wait for a condition and compare
 * either the recorded states or the current one. Replies have to be set before the event that
 * needs them.
 */
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::listsRoute;
using shoppinglisttest::Published;
using shoppinglisttest::Reply;
using shoppinglisttest::Rig;

namespace {
const QString slListRoute = listsRoute + u"/5"_s;
// Builds the route for a real item id; the count in twoTicksInFlight uses the same route with {id}
// in place of the number, which covers both items.
QString slTickRoute(qint64 item) { return listsRoute + u"/5/items/"_s + QString::number(item) + u"/purchased"_s; }

Json slItemJson(qint64 id, const char* name, bool purchased = false) {
    return Json{{"id", id}, {"name", name}, {"is_purchased", purchased}};
}

// A holder with list 5 loaded: Tuz and Non, neither bought.
struct DetailRig : Rig {
    // The bloc member already exists when this body runs, so the sign-in and the reply only have
    // to come before the load event. Waiting for loaded means that a test starts with both items
    // present.
    DetailRig() {
        signIn();
        service.reply(
            "GET", slListRoute,
            Reply::json(200, Json{{"data", {{"id", 5}, {"items", {slItemJson(1, "Tuz"), slItemJson(2, "Non")}}}}}));
        bloc.add(sl::LoadListDetails{5});
        until([this] { return bloc.state().status == sl::ListDetailStatus::loaded; });
    }
    // As a member of the derived struct it is built after the Rig base and destroyed before it, so
    // the repository it refers to outlives it. The 3 is the shop id.
    sl::ShoppingListDetailBloc bloc{repo(), 3};
};

// Reduces the items to their ticks in list order, so one comparison covers them all: Tuz ticked
// and Non not gives {true, false}.
QList<bool> slTicks(const sl::ShoppingListDetailState& s) {
    QList<bool> ticks;
    for (const sl::ShoppingListItem& i : s.items) ticks << i.isPurchased;
    return ticks;
}
}  // namespace

class ShoppingListDetailBlocTest : public QObject {
    Q_OBJECT
private slots:
    // The wanted tick at once, then the failure, then the reload that brings the service's items.
    void aFailedTickIsUndoneByTheReload() {
        DetailRig rig;
        rig.service.reply("PATCH", slTickRoute(1), Reply::json(500, Json{{"message", "Xatolik"}}));
        // Recording starts after the load, so states[0] is the first state the tick causes.
        Published published(rig.bloc);
        rig.bloc.add(sl::ToggleItemPurchased{5, 1, true});
        rig.until([&] { return published.states.size() >= 4; });
        // The wait ends at four states or more; settling first lets the exact count below catch a
        // fifth.
        rig.settle();
        QCOMPARE(published.states.size(), 4);
        const auto& ticked = published.states[0];
        QCOMPARE(ticked.status, sl::ListDetailStatus::loaded);
        QCOMPARE(slTicks(ticked), (QList<bool>{true, false}));
        QVERIFY(ticked.isMarkingPurchased);
        QCOMPARE(ticked.markingPurchasedItemId, 1);
        QCOMPARE(published.states[1].status, sl::ListDetailStatus::error);
        QCOMPARE(published.states[1].errorMessage, u"Xatolik"_s);
        // The marking flag falls with the error itself, before the reload begins.
        QVERIFY(!published.states[1].isMarkingPurchased);
        QCOMPARE(published.states[2].status, sl::ListDetailStatus::loading);
        QCOMPARE(published.states[3].status, sl::ListDetailStatus::loaded);
        QCOMPARE(slTicks(published.states[3]), (QList<bool>{false, false}));
    }

    // Each answer replaces only its own item in the items of its moment; the flag falls at the
    // first answer and the last tick stays named.
    void twoTicksInFlight() {
        DetailRig rig;
        // The first tick is answered after 100 and the second after 50, so the answers arrive in
        // reverse order. The changed names show whose answer has been applied, which the ticks
        // alone could not, being true already.
        rig.service.reply("PATCH", slTickRoute(1),
                          Reply::json(200, Json{{"data", slItemJson(1, "Tuz (1 kg)", true)}}).after(100));
        rig.service.reply("PATCH", slTickRoute(2),
                          Reply::json(200, Json{{"data", slItemJson(2, "Non (2 ta)", true)}}).after(50));
        rig.bloc.add(sl::ToggleItemPurchased{5, 1, true});
        rig.bloc.add(sl::ToggleItemPurchased{5, 2, true});
        // Both requests must have reached the service before the clock moves; until then no answer
        // is due and the ticks seen below are the holder's own.
        rig.until([&] { return rig.service.count("PATCH", listsRoute + u"/5/items/{id}/purchased"_s) == 2; });
        QCOMPARE(slTicks(rig.bloc.state()), (QList<bool>{true, true}));
        QCOMPARE(rig.bloc.state().markingPurchasedItemId, 2);

        // At 50 just the answer for item 2 is due, so item 1 keeps its old name.
        rig.serviceClock.advance(50);
        rig.until([&] { return !rig.bloc.state().isMarkingPurchased; });
        QCOMPARE(rig.bloc.state().items[0].name, u"Tuz"_s);
        QCOMPARE(rig.bloc.state().items[1].name, u"Non (2 ta)"_s);
        QCOMPARE(rig.bloc.state().markingPurchasedItemId, 2);

        // The clock now stands at 100 and the answer for item 1 comes in. Item 2 must keep the
        // name from its earlier answer, which a list remembered from before the wait would have
        // overwritten.
        rig.serviceClock.advance(50);
        rig.until([&] { return rig.bloc.state().items[0].name == u"Tuz (1 kg)"_s; });
        QCOMPARE(rig.bloc.state().items[1].name, u"Non (2 ta)"_s);
        QCOMPARE(rig.bloc.state().markingPurchasedItemId, 2);
        QVERIFY(rig.bloc.state().allPurchased());
    }

    // A deleted item goes at once and comes back when the service refuses; an added one is
    // appended to the items of its moment.
    void deleteAndAdd() {
        DetailRig rig;
        rig.service.reply("DELETE", listsRoute + u"/5/items/1"_s, Reply::json(404, Json{{"message", "Topilmadi"}}));
        Published published(rig.bloc);
        rig.bloc.add(sl::DeleteItem{5, 1});
        // The four states are the removal, the error, the loading and the reloaded list, as with a
        // failed tick.
        rig.until([&] { return published.states.size() >= 4; });
        QCOMPARE(published.states[0].items.size(), 1);
        QCOMPARE(published.states[1].errorMessage, u"Topilmadi"_s);
        QCOMPARE(published.states[3].items.size(), 2);

        // The item gets id 3 from the service, and it lands at index 2, behind the two that the
        // reload brought back.
        rig.service.reply("POST", listsRoute + u"/5/items"_s,
                          Reply::json(201, Json{{"data", slItemJson(3, "Guruch")}}));
        rig.bloc.add(sl::AddItem{5, u"Guruch"_s, 2, std::nullopt, std::nullopt});
        rig.until([&] { return rig.bloc.state().items.size() == 3; });
        QCOMPARE(rig.bloc.state().items[2].name, u"Guruch"_s);
        QCOMPARE(rig.bloc.state().shoppingList->id, 5);
    }
};

BEXLORA_TEST(ShoppingListDetailBlocTest)
#include "shopping_list_detail_bloc_test.moc"
