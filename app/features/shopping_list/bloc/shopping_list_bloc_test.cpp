/*
 * Checks the exact sequence of states the lists bloc publishes for creates, loads, refused deletes
 * and closing. A Published recorder gathers the states that come out after it is made, not the one
 * already current, so counts and positions in it can be compared directly. Where a test claims
 * that nothing more follows, it lets the rig settle before counting.
 */
#include "features/shopping_list/bloc/shopping_list_bloc.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::listsRoute;
using shoppinglisttest::Published;
using shoppinglisttest::Reply;
using shoppinglisttest::Rig;

namespace {
// Only the id and the creation time matter to these tests: one identifies a list, the other
// decides its place.
Json slListJson(qint64 id, const char* createdAt) { return Json{{"id", id}, {"created_at", createdAt}}; }

// Reduces lists to their ids so that an order can be compared in one step.
QList<qint64> slIds(const QList<sl::ShoppingList>& lists) {
    QList<qint64> ids;
    for (const sl::ShoppingList& l : lists) ids << l.id;
    return ids;
}
}  // namespace

class ShoppingListBlocTest : public QObject {
    Q_OBJECT
private slots:
    // The created list is told once, before the silent reload's lists, which come newest first
    // (equal times in the service's order).
    void createTellsTheNewListOnceBeforeTheReload() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", listsRoute, Reply::json(201, Json{{"data", slListJson(7, "2026-03-01T10:00:00Z")}}));
        rig.service.reply(
            "GET", listsRoute,
            Reply::json(200, Json{{"data",
                                   {slListJson(1, "2026-01-01T10:00:00Z"), slListJson(7, "2026-03-01T10:00:00Z"),
                                    slListJson(2, "2026-01-01T10:00:00Z")}}}));
        sl::ShoppingListBloc bloc(rig.repo(), 3);
        Published published(bloc);
        // One event is enough for the whole sequence, since the bloc queues the reload itself.
        // Waiting for loaded means waiting for that reload, as the create alone leaves the status
        // at initial.
        bloc.add(sl::CreateShoppingList{u"Yangi"_s, QString()});
        rig.until([&] { return bloc.state().status == sl::ShoppingListStatus::loaded; });

        // The three are the busy state, the created list with the flag lowered, and the reloaded
        // lists.
        QCOMPARE(published.states.size(), 3);
        QVERIFY(published.states[0].isCreating && !published.states[0].lastCreatedList);
        QCOMPARE(published.states[1].lastCreatedList->id, 7);
        QVERIFY(!published.states[1].isCreating);
        QVERIFY(!published.states[2].lastCreatedList);
        // The service sent 1, 7, 2. List 7 is from March and moves to the front; 1 and 2 share a
        // January time and keep their order.
        QCOMPARE(slIds(published.states[2].lists), (QList<qint64>{7, 1, 2}));
        // A reload that was not silent would have put a loading state between the second and
        // third.
        QVERIFY(std::none_of(published.states.begin(), published.states.end(),
                             [](const auto& s) { return s.status == sl::ShoppingListStatus::loading; }));
    }

    // A silent load shows its failure but no loading state; a plain one shows loading first, and
    // its success removes the old error.
    void silentAndLoudLoads() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", listsRoute, Reply::json(500, Json{{"message", "Baza ishlamayapti"}}));
        sl::ShoppingListBloc bloc(rig.repo(), 3);
        Published published(bloc);
        bloc.add(sl::LoadShoppingLists{.silent = true});
        rig.until([&] { return !published.states.isEmpty(); });
        // The wait above ends at the first state, so this gives a wrongly published second one
        // time to appear before the count.
        rig.settle();
        QCOMPARE(published.states.size(), 1);
        QCOMPARE(published.last().status, sl::ShoppingListStatus::error);
        QCOMPARE(published.last().errorMessage, u"Baza ishlamayapti"_s);

        rig.service.reply("GET", listsRoute, Reply::json(200, Json{{"data", {slListJson(1, "2026-01-01")}}}));
        bloc.add(sl::LoadShoppingLists{});
        rig.until([&] { return bloc.state().status == sl::ShoppingListStatus::loaded; });
        // The error from the silent load, then loading and loaded from the plain one.
        QCOMPARE(published.states.size(), 3);
        QCOMPARE(published.states[1].status, sl::ShoppingListStatus::loading);
        QVERIFY(!published.last().errorMessage);
    }

    // A refused delete keeps the lists and reloads nothing.
    void aFailedDeleteOnlySetsTheMessage() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", listsRoute, Reply::json(200, Json{{"data", {slListJson(1, "2026-01-01")}}}));
        rig.service.reply("DELETE", listsRoute + u"/1"_s, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        sl::ShoppingListBloc bloc(rig.repo(), 3);
        bloc.add(sl::LoadShoppingLists{});
        rig.until([&] { return bloc.state().status == sl::ShoppingListStatus::loaded; });
        const sl::ShoppingListState loaded = bloc.state();
        // Made after the load has finished, so that it records the delete's states alone.
        Published published(bloc);
        // No callback is given, which also takes the handler through its check for an empty one.
        bloc.add(sl::DeleteShoppingList{1});
        rig.until([&] { return !published.states.isEmpty(); });
        rig.settle();
        QCOMPARE(published.states.size(), 1);
        // The whole state is compared with the one before the delete, so a change to the status,
        // the lists or the flags would show as well as a wrong message.
        sl::ShoppingListState expected = loaded;
        expected.errorMessage = u"Ruxsat yo'q"_s;
        QVERIFY(published.last() == expected);
        // The one request is the first load; a reload after the refusal would make it two.
        QCOMPARE(rig.service.count("GET", listsRoute), 1);
    }

    void aClosedHolderPublishesNothingMore() {
        Rig rig;
        rig.signIn();
        // The reply is held back by the service's clock, which leaves room to close the bloc while
        // the request is under way.
        rig.service.reply("GET", listsRoute, Reply::json(200, Json{{"data", Json::array()}}).after(1000));
        sl::ShoppingListBloc bloc(rig.repo(), 3);
        Published published(bloc);
        bloc.add(sl::LoadShoppingLists{});
        // Closing before the request has reached the service would not test a late reply.
        rig.until([&] { return rig.service.count("GET", listsRoute) == 1; });
        QCOMPARE(published.states.size(), 1);
        bloc.close();
        rig.serviceClock.advance(1000);
        // Makes sure the reply has really left, so that the silence checked below is not just a
        // reply still waiting.
        rig.until([&] { return rig.service.pendingReplies() == 0; });
        rig.settle();
        QCOMPARE(published.states.size(), 1);
        // The state stays at the last one published before closing; the late reply does not turn
        // it to loaded.
        QCOMPARE(bloc.state().status, sl::ShoppingListStatus::loading);
    }
};

BEXLORA_TEST(ShoppingListBlocTest)
#include "shopping_list_bloc_test.moc"
