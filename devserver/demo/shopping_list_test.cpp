/*
 * Checks the shopping-list routes by sending requests as both sides of a share: the shop that owns
 * a list and the shop that receives it. Each test builds its own rig, so the literal ids and
 * expected counts rest on the seeded lists plus what that test has added. Within a test the steps
 * depend on each other: the id returned for a share goes into the quote's path, and the quote's id
 * into the accept call. The last test carries one rig's state into a second one and compares their
 * answers.
 */
#include "devserver/demo/shopping_list.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
// The LedgerRig base is built first, so its server and world exist when the routes are installed
// on them. The kit is a local of the constructor and is gone once it returns, while the installed
// routes go on answering for the rig's life.
struct ShoppingListDemoRig : LedgerRig {
    ShoppingListDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoShoppingList(kit);
    }
    // The path has no leading slash and no trailing one, so what callers append starts with its
    // own "/". The shop chosen here decides which side of a share is speaking.
    static QString lists(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/shopping-lists"_s; }
    // get<std::string>() throws on null or a number, so a field of the wrong type stops the test
    // instead of comparing as empty text.
    static QString str(const Json& v) { return QString::fromStdString(v.get<std::string>()); }
};
constexpr qint64 slOwned = devserver::demoOwnedShopId;
constexpr qint64 slServed = devserver::demoServedShopId;
}  // namespace

class ShoppingListDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    // A list shared to the other shop waits there with its count; the quote it sends shows among
    // the owner's quotes, and accepting it changes its status.
    void aShareToTheOtherShopComesBackAsAQuote() {
        ShoppingListDemoRig rig;
        const QString list = ShoppingListDemoRig::lists(slOwned) + u"/202"_s;
        const auto before = rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares/count"_s);
        QVERIFY2(before.status == 200, before.bytes.constData());
        // One share already waits for the served shop before this test adds any, which is why the
        // count goes 1, 2 and, after the rejection, 1 again.
        QCOMPARE(before.body["count"].get<int>(), 1);

        const auto share = rig.send(
            "POST", list + u"/shares"_s,
            Json{{"type", "bexlora"}, {"item_ids", {1005}}, {"target_shop_id", slServed}, {"supplier_id", 902}});
        QCOMPARE(share.status, 201);
        const qint64 shareId = share.body["data"]["id"].get<qint64>();
        // The text message belongs to link shares; linkShareAndItsPage checks that it is present
        // there.
        QVERIFY(!share.body.contains("sms_text"));

        const auto pending = rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares"_s);
        QCOMPARE(int(pending.body["data"].size()), 2);
        QCOMPARE(rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares/count"_s).body["count"].get<int>(),
                 2);
        const auto one =
            rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares/"_s + QString::number(shareId));
        QCOMPARE(one.body["data"]["shopping_list"]["id"].get<int>(), 202);
        // The recipient gets the unit as a flat unit_name, while the owner's view of a list nests
        // it as unit.short_name (see listsAndTicks).
        QCOMPARE(ShoppingListDemoRig::str(one.body["data"]["items"][0]["unit_name"]), u"kg"_s);
        // The field is null until the recipient has quoted; the same share is read again below,
        // once the quote exists.
        QVERIFY(one.body["data"]["quote_id"].is_null());

        // List 202 belongs to the owned shop, but the quote is posted under the served shop's
        // path: the shop in the path is the one sending, and the share id ties it to the list.
        const QString quotes =
            ShoppingListDemoRig::lists(slServed) + u"/202/shares/"_s + QString::number(shareId) + u"/quotes"_s;
        QCOMPARE(rig.send("POST", quotes,
                          Json{{"items", {{{"share_item_id", 1005}, {"price", 14000}}}},
                               {"note", ""},
                               {"supplier_name", "Ulgurji"},
                               {"supplier_phone", "+998907654321"}})
                     .status,
                 201);
        const auto ownerQuotes = rig.get(list + u"/quotes"_s).body["data"];
        QCOMPARE(int(ownerQuotes.size()), 1);
        QCOMPARE(ShoppingListDemoRig::str(ownerQuotes[0]["status"]), u"pending"_s);
        // The total arrives as text with two decimals. At a price of 14000, a total of 140000.00
        // fits a quantity of 10.
        QCOMPARE(ShoppingListDemoRig::str(ownerQuotes[0]["total_amount"]), u"140000.00"_s);
        const qint64 quoteId = ownerQuotes[0]["id"].get<qint64>();
        const auto again =
            rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares/"_s + QString::number(shareId));
        QCOMPARE(again.body["data"]["quote_id"].get<qint64>(), quoteId);

        const auto accepted = rig.send("POST", list + u"/quotes/"_s + QString::number(quoteId) + u"/accept"_s);
        QCOMPARE(ShoppingListDemoRig::str(accepted.body["data"]["status"]), u"accepted"_s);
        // Reading the quotes again shows that the accepted status was stored and not just echoed
        // in the reply.
        QCOMPARE(ShoppingListDemoRig::str(rig.get(list + u"/quotes"_s).body["data"][0]["status"]), u"accepted"_s);

        // Turned down by the recipient, the share leaves its inbox.
        QCOMPARE(rig.send("POST",
                          ShoppingListDemoRig::lists(slServed) + u"/pending-shares/"_s + QString::number(shareId) +
                              u"/reject"_s,
                          Json{{"reason", nullptr}})
                     .status,
                 200);
        QCOMPARE(rig.get(ShoppingListDemoRig::lists(slServed) + u"/pending-shares/count"_s).body["count"].get<int>(),
                 1);
    }

    // A link share's address is this service's own page of the list; its message goes beside it.
    void linkShareAndItsPage() {
        ShoppingListDemoRig rig;
        const auto share = rig.send("POST", ShoppingListDemoRig::lists(slOwned) + u"/201/shares"_s,
                                    Json{{"type", "link"}, {"item_ids", {1001, 1003}}, {"target_shop_id", slOwned}});
        QCOMPARE(share.status, 201);
        const QString url = ShoppingListDemoRig::str(share.body["data"]["url"]);
        const QString uuid = ShoppingListDemoRig::str(share.body["data"]["uuid"]);
        // The base URL and "s/" are joined with no slash between them, so baseUrl() has to end in
        // one.
        QCOMPARE(url, rig.server.baseUrl() + u"s/"_s + uuid);
        QVERIFY(ShoppingListDemoRig::str(share.body["sms_text"]).endsWith(url));

        const auto page = rig.http->send("GET", u"s/"_s + uuid);
        QCOMPARE(page.status, 200);
        // The page must follow item_ids: the two chosen items appear, and Non, which was not
        // shared, does not.
        QVERIFY(page.bytes.contains("Tuz") && page.bytes.contains("Guruch") && !page.bytes.contains("Non"));

        const auto shared = rig.http->send("GET", u"api/mobile/shares/"_s + uuid);
        QCOMPARE(int(shared.body["data"]["items"].size()), 2);
        // The share was made by the owned shop, yet a request sent straight through http is not
        // taken for its owner.
        QCOMPARE(shared.body["data"]["is_owner"].get<bool>(), false);
        // The public route names the priced item item_id, while the quote route between shops
        // calls it share_item_id.
        QCOMPARE(rig.http
                     ->send("POST", u"api/mobile/shares/"_s + uuid + u"/submit-quote"_s,
                            Json{{"items", {{{"item_id", 1001}, {"price", 5000}}}}, {"note", "n"}})
                     .status,
                 201);
        // Two quotes are expected because list 201 starts with a seeded one (demoServedQuoteId)
        // and the page's quote joins it.
        QCOMPARE(int(rig.get(ShoppingListDemoRig::lists(slOwned) + u"/201/quotes"_s).body["data"].size()), 2);
    }

    // Both routes lead to the same supplier, but their fields differ. In the supplier list, id is
    // the supplier's and shop_id the shop's; in the phone lookup, id is the shop's and supplier_id
    // the supplier's.
    void suppliersAndPhoneLookup() {
        ShoppingListDemoRig rig;
        const auto suppliers = rig.get(ShoppingListDemoRig::lists(slOwned) + u"/bexlora-suppliers"_s).body["data"];
        QCOMPARE(int(suppliers.size()), 1);
        QCOMPARE(suppliers[0]["shop_id"].get<qint64>(), slServed);
        // The phone's plus is written %2B because a bare "+" in a query string can be read as a
        // space.
        const auto found =
            rig.get(ShoppingListDemoRig::lists(slOwned) + u"/bexlora-supplier-lookup?phone=%2B998907654321"_s);
        QCOMPARE(found.body["data"][0]["id"].get<qint64>(), slServed);
        QCOMPARE(found.body["data"][0]["supplier_id"].get<qint64>(), suppliers[0]["id"].get<qint64>());
        QCOMPARE(
            rig.get(ShoppingListDemoRig::lists(slOwned) + u"/bexlora-supplier-lookup?phone=%2B998911111111"_s).status,
            404);
    }

    // Lists of every status, items in the shop's units, and a tick that stays.
    void listsAndTicks() {
        ShoppingListDemoRig rig;
        const auto lists = rig.get(ShoppingListDemoRig::lists(slOwned)).body["data"];
        QStringList statuses;
        for (const Json& l : lists) statuses << ShoppingListDemoRig::str(l["status"]);
        QCOMPARE(statuses, (QStringList{u"active"_s, u"draft"_s, u"completed"_s}));
        const QString weekly = ShoppingListDemoRig::lists(slOwned) + u"/201"_s;
        QCOMPARE(ShoppingListDemoRig::str(rig.get(weekly).body["data"]["items"][0]["unit"]["short_name"]), u"kg"_s);
        const auto ticked = rig.send("PATCH", weekly + u"/items/1001/purchased"_s, Json{{"is_purchased", true}});
        QCOMPARE(ticked.body["data"]["is_purchased"].get<bool>(), true);
        // One tick makes the count 2, so one item of the weekly list is already ticked in the
        // seed.
        QCOMPARE(rig.get(weekly).body["data"]["completed_items_count"].get<int>(), 2);
        // The name and quantity are ordinary values; unit_id 999 is what has to earn the 422.
        QCOMPARE(rig.send("POST", weekly + u"/items"_s,
                          Json{{"shopping_list_id", 201},
                               {"name", "Tuz"},
                               {"quantity", 1},
                               {"unit_id", 999},
                               {"comment", nullptr}})
                     .status,
                 422);
    }

    // A restart finds the lists, their items and ticks, the shares and both kinds of quote as
    // they were left, and numbers new lists and items after them.
    void theListsOutliveARestart() {
        ShoppingListDemoRig rig;
        const QString owned = ShoppingListDemoRig::lists(slOwned);
        const auto made = rig.send("POST", owned, Json{{"name", "Bozor"}, {"color", "F04438"}});
        const qint64 list = made.body["data"]["id"].get<qint64>();
        const QString mine = owned + u'/' + QString::number(list);
        // The quantity goes in as the text "1.5" and is read back below as the number 1.5, so the
        // service has to accept both forms.
        const qint64 item =
            rig.send("POST", mine + u"/items"_s, Json{{"name", "Olma"}, {"quantity", "1.5"}, {"unit_id", 1}})
                .body["data"]["id"]
                .get<qint64>();
        QCOMPARE(rig.send("PATCH", mine + u"/items/"_s + QString::number(item) + u"/purchased"_s,
                          Json{{"is_purchased", true}})
                     .status,
                 200);
        // Removing a seeded item checks that a restart does not bring the seed's version of the
        // list back.
        QCOMPARE(rig.send("DELETE", owned + u"/201/items/1002"_s).status, 200);
        const qint64 share =
            rig.send("POST", mine + u"/shares"_s, Json{{"type", "bexlora"}, {"target_shop_id", slServed}})
                .body["data"]["id"]
                .get<qint64>();
        // Fractions are used on purpose: 1.5 at 7500.5 comes to 11250.75, so a restore that
        // rounded would show up in the comparison below.
        QCOMPARE(rig.send("POST",
                          ShoppingListDemoRig::lists(slServed) + u'/' + QString::number(list) + u"/shares/"_s +
                              QString::number(share) + u"/quotes"_s,
                          Json{{"items", {{{"share_item_id", item}, {"price", 7500.5}}}}})
                     .status,
                 201);
        const QString uuid = ShoppingListDemoRig::str(
            rig.send("POST", owned + u"/201/shares"_s, Json{{"type", "link"}}).body["data"]["uuid"]);
        QCOMPARE(rig.http
                     ->send("POST", u"api/mobile/shares/"_s + uuid + u"/submit-quote"_s,
                            Json{{"items", {{{"item_id", 1001}, {"price", 5000}}}}})
                     .status,
                 201);
        QCOMPARE(rig.send("POST", owned + u"/pending-shares/303/reject"_s).status, 200);

        // The second rig plays the restarted service. All changes have to be made before
        // restoreFrom, since later ones in the first rig would not be carried over.
        ShoppingListDemoRig again;
        again.restoreFrom(rig);
        // Comparing the dumped bodies covers each field of these answers, including those no test
        // names.
        for (const QString& path : {owned, mine, owned + u"/201"_s, mine + u"/quotes"_s, owned + u"/201/quotes"_s,
                                    ShoppingListDemoRig::lists(slServed) + u"/pending-shares"_s,
                                    ShoppingListDemoRig::lists(slOwned) + u"/pending-shares"_s})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        QCOMPARE(again.http->send("GET", u"s/"_s + uuid).bytes, rig.http->send("GET", u"s/"_s + uuid).bytes);
        QCOMPARE(again.get(mine).body["data"]["items"][0]["quantity"].get<double>(), 1.5);

        // The id counters must resume after the restored ids. A counter that began again from the
        // seed would hand out an id already in use.
        QCOMPARE(again.send("POST", owned, Json{{"name", "Yana"}}).body["data"]["id"].get<qint64>(), list + 1);
        QCOMPARE(again.send("POST", mine + u"/items"_s, Json{{"name", "Nok"}, {"quantity", 1}})
                     .body["data"]["id"]
                     .get<qint64>(),
                 item + 1);
    }
};

// The .moc include has to follow, because a Q_OBJECT class declared in a .cpp file needs its
// generated code compiled in the same file.
BEXLORA_TEST(ShoppingListDemoServiceTest)
#include "shopping_list_test.moc"
