/*
 * Checks when the scope builds its page and when it reuses the shop's set. The service gets
 * scripted replies, and a Probe stands in for a real page, counting its builds and noting the list
 * states it hears. The tests compare those notes with the scope's set and the number of requests
 * made.
 */
#include "features/shopping_list/presentation/shopping_list_scope.h"

#include "core/state/container.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
QString listsOf(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/shopping-lists"_s; }

// Scripts the replies for one shop: a single list whose id is ten times the shop's (30 for shop
// 3), no units and no pending shares.
void script(Rig& rig, qint64 shop) {
    rig.service.reply("GET", listsOf(shop), Reply::json(200, Json{{"data", {{{"id", shop * 10}, {"name", "Bozor"}}}}}));
    rig.service.reply("GET", u"api/mobile/shops/"_s + QString::number(shop) + u"/units"_s,
                      Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", listsOf(shop) + u"/pending-shares/count"_s, Reply::json(200, Json{{"count", 0}}));
}

// A page over the set that writes down every list state it saw.
struct Probe {
    int builds = 0;
    QList<sl::ShoppingListStatus> seen;
    sl::ShoppingListScope::Builder builder() {
        return [this](QWidget* parent, sl::ShoppingListBlocs& blocs) -> QWidget* {
            ++builds;
            auto* page = new QLabel(u"page of "_s + QString::number(blocs.shopId), parent);
            page->setObjectName(u"probePage"_s);
            // The page is the connection's context, so a deleted page writes down nothing more.
            QObject::connect(&blocs.listBloc, &EventHolderBase::stateChanged, page,
                             [this, &blocs] { seen << blocs.listBloc.state().status; });
            return page;
        };
    }
};
}  // namespace

class ShoppingListScopeTest : public QObject {
    Q_OBJECT
private slots:
    void withoutShopOnlyTheNotice() {
        UiRig ui(std::nullopt);
        Probe probe;
        auto* scope = ui.show(new sl::ShoppingListScope(ui.container(), probe.builder()));
        // Without a set the builder must not run at all.
        QCOMPARE(probe.builds, 0);
        QCOMPARE(ui.visibleTexts(scope), QStringList{u"Do'kon tanlanmagan"_s});
        QVERIFY(!scope->blocs());
    }

    // Leaving and coming back with the same shop finds the set loaded; a new shop rebuilds the
    // page from scratch over a new set that loads with a loading state.
    void sameShopReusedNewShopRebuilt() {
        UiRig ui;
        script(ui.rig, 3);
        script(ui.rig, 4);
        Probe first;
        auto* scope = ui.show(new sl::ShoppingListScope(ui.container(), first.builder()));
        QVERIFY(ui.runUntil([&] { return first.seen.contains(sl::ShoppingListStatus::loaded); }));
        // Loading as the first state seen shows that the page was connected before the load
        // reported anything.
        QCOMPARE(first.seen.front(), sl::ShoppingListStatus::loading);
        // Kept just to compare addresses after the scope is gone.
        sl::ShoppingListBlocs* set = scope->blocs();
        delete scope;

        Probe again;
        scope = ui.show(new sl::ShoppingListScope(ui.container(), again.builder()));
        ui.settle();
        QCOMPARE(scope->blocs(), set);
        // A set that is already loaded reports no change to the new page, so nothing is noted.
        QVERIFY(again.seen.isEmpty());  // no second loading state
        // Still the one request made for the first scope.
        QCOMPARE(ui.rig.service.count("GET", listsOf(3)), 1);

        QPointer<QWidget> oldPage = scope->content();
        ui.rig.selectShop(4);
        // The old page must be gone as soon as the shop changes, without waiting for the event
        // loop.
        QVERIFY(!oldPage);
        // One build for shop 3 when the scope was shown, one for shop 4.
        QCOMPARE(again.builds, 2);
        QCOMPARE(scope->blocs()->shopId, 4);
        QVERIFY(ui.runUntil([&] { return again.seen.contains(sl::ShoppingListStatus::loaded); }));
        QCOMPARE(again.seen.front(), sl::ShoppingListStatus::loading);
        QCOMPARE(qobject_cast<QLabel*>(scope->content())->text(), u"page of 4"_s);
    }
};

BEXLORA_TEST(ShoppingListScopeTest)
#include "shopping_list_scope_test.moc"
