/*
 * Drives the inbox and the price form against scripted replies. Each test loads first, then
 * changes something and checks the states published as well as the body sent to the service. The
 * service's numbers are chosen to differ from what the holder works out itself, so a value shows
 * where it came from.
 */
#include "features/shopping_list/bloc/supplier_blocs.h"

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
const QString slPendingRoute = listsRoute + u"/pending-shares"_s;
const QString slCountRoute = listsRoute + u"/pending-shares/count"_s;

// The nested list id 5 matters to the form: the quote routes are built from it and not from
// anything in the event.
Json slShareJson(qint64 id) { return Json{{"id", id}, {"shopping_list", {{"id", 5}}}}; }
}  // namespace

class SupplierBlocsTest : public QObject {
    Q_OBJECT
private slots:
    // After a reject the badge counts the shares left, not the service's number; a failed
    // refresh of the count publishes nothing.
    void pendingSharesAndTheirCount() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", slPendingRoute,
                          Reply::json(200, Json{{"data", {slShareJson(1), slShareJson(2), slShareJson(3)}}}));
        // Nine against three listed shares, so the badge after the load can only be the service's
        // number.
        rig.service.reply("GET", slCountRoute, Reply::json(200, Json{{"count", 9}}));
        rig.service.reply("POST", slPendingRoute + u"/2/reject"_s, Reply::json(200, Json::object()));
        sl::SupplierPendingSharesBloc bloc(rig.repo());
        bloc.add(sl::LoadSupplierPendingShares{3});
        rig.until([&] { return bloc.state().status == sl::SupplierPendingSharesStatus::success; });
        QCOMPARE(bloc.state().count, 9);
        QCOMPARE(bloc.state().shares.size(), 3);

        bloc.add(sl::RejectSupplierPendingShareEvent{3, 2, std::nullopt});
        // The loading state still holds three shares, so a size of 2 is reached when the reject
        // has succeeded.
        rig.until([&] { return bloc.state().shares.size() == 2; });
        QCOMPARE(bloc.state().count, 2);
        QCOMPARE(bloc.state().status, sl::SupplierPendingSharesStatus::success);
        // A missing reason is sent as an explicit null and is not left out of the body.
        QCOMPARE(rig.service.lastRequest("POST", slPendingRoute + u"/2/reject"_s)->body,
                 QByteArray(R"({"reason":null})"));

        // From here the count route fails; the recorder is made after the reject, so its states
        // would come from the refresh alone.
        rig.service.reply("GET", slCountRoute, Reply::json(500, Json::object()));
        Published published(bloc);
        bloc.add(sl::LoadSupplierPendingSharesCount{3});
        // The first of the two calls belongs to the load above. Settling afterwards gives the
        // failed answer time to be handled before the check that nothing was published.
        rig.until([&] { return rig.service.count("GET", slCountRoute) == 2; });
        rig.settle();
        QVERIFY(published.states.isEmpty());
        QCOMPARE(bloc.state().count, 2);
    }

    // An earlier quote prices two of the three items; a price typed for another id is added
    // and sent; a failed submission ends usable with every price kept.
    void quoteForm() {
        Rig rig;
        rig.signIn();
        Json share = slShareJson(4);
        // The quote id is what makes the load ask for the earlier quote as a second call.
        share["quote_id"] = 6;
        share["items"] = {{{"id", 11}}, {{"id", 12}}, {{"id", 13}}};
        rig.service.reply("GET", slPendingRoute + u"/4"_s, Reply::json(200, Json{{"data", share}}));
        // Covers three cases: a price as a number, a price as the text "2.5" that must arrive as
        // 2.5, and a line for item 99, which the share does not have and which must not add a row.
        rig.service.reply("GET", listsRoute + u"/5/shares/4/quotes/6"_s,
                          Reply::json(200, Json{{"data",
                                                 {{"id", 6},
                                                  {"items",
                                                   {{{"share_item_id", 11}, {"price", 1500}},
                                                    {{"share_item_id", 13}, {"price", "2.5"}},
                                                    {{"share_item_id", 99}, {"price", 7}}}}}}}));
        rig.service.reply("POST", listsRoute + u"/5/shares/4/quotes"_s, Reply::json(500, Json{{"message", "Xato"}}));
        sl::SupplierQuoteBloc bloc(rig.repo());
        bloc.add(sl::SubmitQuote{3, {}, {}, {}});  // nothing loaded yet: nothing happens
        bloc.add(sl::LoadShareDetails{3, 4});
        rig.until([&] { return bloc.state().status == sl::SupplierQuoteStatus::success; });
        // Item 12 has no line in the quote and keeps its starting 0.
        QCOMPARE(bloc.state().itemPrices, (sl::ItemPrices{{11, 1500}, {12, 0}, {13, 2.5}}));
        // Shows that the submission added before the load was dropped and not held back until the
        // share arrived.
        QCOMPARE(rig.service.count("POST", listsRoute + u"/5/shares/4/quotes"_s), 0);

        Published published(bloc);
        bloc.add(sl::UpdateItemPrice{12, 300});
        bloc.add(sl::UpdateItemPrice{50, 1});
        bloc.add(sl::SubmitQuote{3, u"Ertaga"_s, u"Ali"_s, u"+998901234567"_s});
        // Five states: one for each of the two prices, then submitting, error and success.
        // Settling before the exact count lets a sixth show up.
        rig.until([&] { return published.states.size() == 5; });
        rig.settle();
        QCOMPARE(published.states.size(), 5);
        QCOMPARE(published.states[2].status, sl::SupplierQuoteStatus::submitting);
        QCOMPARE(published.states[3].status, sl::SupplierQuoteStatus::error);
        QCOMPARE(published.states[3].message, u"Xato"_s);
        QCOMPARE(published.states[4].status, sl::SupplierQuoteStatus::success);
        // Item 12 is changed in its place, while 50, unknown to the share, goes to the end.
        QCOMPARE(bloc.state().itemPrices, (sl::ItemPrices{{11, 1500}, {12, 300}, {13, 2.5}, {50, 1}}));
        // Compared byte for byte, so the order of the fields and of the rows counts, and whole
        // prices must be written without a decimal part.
        QCOMPARE(rig.service.lastRequest("POST", listsRoute + u"/5/shares/4/quotes"_s)->body,
                 QByteArray(R"({"items":[{"share_item_id":11,"price":1500},{"share_item_id":12,"price":300},)"
                            R"({"share_item_id":13,"price":2.5},{"share_item_id":50,"price":1}],"note":"Ertaga",)"
                            R"("supplier_name":"Ali","supplier_phone":"+998901234567"})"));
    }
};

BEXLORA_TEST(SupplierBlocsTest)
#include "supplier_blocs_test.moc"
