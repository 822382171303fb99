/*
 * Feeds small JSON texts through UserOrder::fromJson and checks both the fields read and the
 * values worked out from them: whether the order can be received, its totals per currency and as
 * text, and who placed it. The answers mix numbers, numeric strings, nulls and wrong types, so the
 * cases pin down how lenient the reading is. Table-driven checks come in pairs: QtTest runs the
 * _data slot first, then the slot of the same name once per row.
 */
#include "features/suppliers/data/user_order_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
UserOrder userOrderOf(const char* json) { return UserOrder::fromJson(Json::parse(json)); }
}  // namespace

class UserOrderModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Numbers may arrive as text ("12" gives 12), an absent source reads as "shop", and an
    // unreadable created_at becomes nullopt without spoiling the rest. An answer that is not an
    // object gives a default UserOrder.
    void readsAnOrder() {
        const UserOrder o =
            userOrderOf(R"({"id":"12","status":"accepted","note":"Tezroq","delivery_at":"2025-03-08 10:00",
            "buyer_phone":"998901234567","total":"150000","currency_code":"UZS","buyer_shop":{"id":4,"name":"Baraka"},
            "created_at":"not a date","received_at":"2025-03-07T09:30:00Z","items":[{"name":"Olma","quantity":"2",
            "unit_name":"kg","price":5000},3],"created_by":{"id":7,"name":" Ali ","phone":"+998"},"client_id":5,"debt_id":null})");
        QCOMPARE(o.id, 12);
        QCOMPARE(o.status, u"accepted"_s);
        QCOMPARE(o.note, u"Tezroq"_s);
        QCOMPARE(o.deliveryAt, u"2025-03-08 10:00"_s);
        QCOMPARE(o.buyerPhone, u"998901234567"_s);
        QCOMPARE(o.total, 150000.0);
        QCOMPARE(o.source, u"shop"_s);
        QCOMPARE(o.buyerShop, (UserOrderShopRef{4, u"Baraka"_s}));
        QCOMPARE(o.createdAt, std::nullopt);
        QVERIFY(o.receivedAt);
        // The bare 3 in the items array is dropped, not kept as a blank item. This check must
        // precede first(), since a failed QCOMPARE leaves the function before an empty list is
        // touched.
        QCOMPARE(o.items.size(), 1);
        QCOMPARE(o.items.first().quantity, 2.0);
        QCOMPARE(o.items.first().unitName, u"kg"_s);
        // The name keeps its spaces here; trimming happens later, in orderedByName().
        QCOMPARE(o.createdBy->name, u" Ali "_s);
        QCOMPARE(o.clientId, 5);
        QCOMPARE(o.debtId, std::nullopt);
        QCOMPARE(UserOrder::fromJson(Json::array()), UserOrder{});
    }

    // A fulfilled order can be received only while it has no received_at. Wholesale needs a JSON
    // true: both 1 and "true" read as false.
    void receivingAndWholesale_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("canReceive");
        QTest::addColumn<bool>("wholesale");
        QTest::newRow("fulfilled") << R"({"status":"fulfilled","items":[{"is_wholesale":true}]})"_ba << true << true;
        QTest::newRow("received") << R"({"status":"fulfilled","received_at":"2025-03-07T09:30:00Z"})"_ba << false
                                  << false;
        QTest::newRow("accepted") << R"({"status":"accepted","items":[{"is_wholesale":1}]})"_ba << false << false;
        QTest::newRow("wholesale as text") << R"({"items":[{"is_wholesale":"true"}]})"_ba << false << false;
    }
    void receivingAndWholesale() {
        QFETCH(QByteArray, json);
        QFETCH(bool, canReceive);
        QFETCH(bool, wholesale);
        const UserOrder o = userOrderOf(json.constData());
        QCOMPARE(o.canReceive(), canReceive);
        // The "received" row has no items, so the emptiness test guards first().
        QCOMPARE(!o.items.isEmpty() && o.items.first().isWholesale, wholesale);
    }

    // A missing or unreadable quantity counts as 0 and the item stays in the list; a space between
    // thousands is accepted, so "1 000" is 1000.
    void itemQuantities() {
        const UserOrder o = userOrderOf(R"({"items":[{"quantity":"1 000"},{"quantity":"2.5"},{},{"quantity":"x"}]})");
        QCOMPARE(o.items.size(), 4);
        QCOMPARE(o.items[0].quantity, 1000.0);
        QCOMPARE(o.items[1].quantity, 2.5);
        QCOMPARE(o.items[2].quantity, 0.0);
        QCOMPARE(o.items[3].quantity, 0.0);
    }

    // A totals list replaces the single total and is not added to it: 5 USD beside a list of 1000
    // UZS yields just the UZS entry.
    void currencyTotalsFallBackToTheOneTotal() {
        QCOMPARE(userOrderOf(R"({"total":"5","currency_code":"USD"})").currencyTotals(),
                 (QList<UserOrderTotal>{{u"USD"_s, 5}}));
        QCOMPARE(
            userOrderOf(R"({"total":"5","currency_code":"USD","totals":[{"currency_code":"UZS","total":"1 000"}]})")
                .currencyTotals(),
            (QList<UserOrderTotal>{{u"UZS"_s, 1000}}));
    }

    // Thousands are split by spaces and currencies joined by " · "; an order with no amounts shows
    // a plain 0 with no code.
    void totalText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("totals")
            << R"({"total":1,"currency_code":"UZS","totals":[{"currency_code":"UZS","total":"1250000.5"},
            {"currency_code":"USD","total":12}]})"_ba
            << u"1 250 000.5 UZS · 12 USD"_s;
        QTest::newRow("one total") << R"({"total":1234567,"currency_code":"UZS"})"_ba << u"1 234 567 UZS"_s;
        QTest::newRow("nothing") << R"({})"_ba << u"0"_s;
    }
    void totalText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(userOrderOf(json.constData()).totalText(), text);
    }

    // Expected names are compared after trimming: " Baraka" equals the shop's "Baraka ", so naming
    // the person would add nothing. A guest order yields no name even though created_by holds one.
    void orderedByName_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("name");  // empty: none
        QTest::newRow("a shop's user") << R"({"buyer_shop":{"name":"Baraka"},"created_by":{"name":" Ali "}})"_ba
                                       << false << u"Ali"_s;
        QTest::newRow("the shop's own name")
            << R"({"buyer_shop":{"name":"Baraka "},"created_by":{"name":" Baraka"}})"_ba << false << QString();
        QTest::newRow("blank") << R"({"created_by":{"name":"  "}})"_ba << false << QString();
        QTest::newRow("a guest") << R"({"source":"guest","guest_name":"Vali","created_by":{"name":"Ali"}})"_ba << true
                                 << QString();
    }
    void orderedByName() {
        QFETCH(QByteArray, json);
        QFETCH(bool, guest);
        QFETCH(QString, name);
        const UserOrder o = userOrderOf(json.constData());
        QCOMPARE(o.isGuest(), guest);
        // An empty cell stands for nullopt, so an optional holding an empty string would fail
        // here.
        QCOMPARE(o.orderedByName(), name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    }

    // A nullopt argument keeps the current value. The arguments run opposite to the members: the
    // text comes first in copyWith, the flag first in the struct.
    void catalogOrderSettingsCopy() {
        const CatalogOrderSettings s;
        QCOMPARE(s.copyWith(std::nullopt, false), (CatalogOrderSettings{false, u"hide"_s}));
        QCOMPARE(s.copyWith(u"unavailable"_s, std::nullopt), (CatalogOrderSettings{true, u"unavailable"_s}));
    }
};

BEXLORA_TEST(UserOrderModelsTest)
#include "user_order_models_test.moc"
