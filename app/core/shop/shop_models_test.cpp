/*
 * Feeds JSON literals to the readers of the shop list, the currency list and the shop settings,
 * and checks the values that come out or that reading throws. The data-driven tests hold one
 * deviation per row, so a failing row names the rule that changed. Settings tests go through
 * info(), which wraps the literal as the answer's "data".
 */
#include "core/shop/shop_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// topLevel is the answer around "data", an empty object by default; tests pass it to set the role,
// which is read from there.
ShopInfo info(const char* data, const char* topLevel = nullptr) {
    Json body = Json::parse(topLevel ? topLevel : "{}");
    body["data"] = Json::parse(data);
    return ShopInfo::fromJson(body);
}
// Counts any standard exception, a JSON syntax error included, so the literals must be well formed
// for the result to speak of the reader.
bool throws(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}
}  // namespace

class ShopModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Three shops in one answer: a complete one, one with nulls and a numeric role, and one with
    // little more than an id and an unknown key, which is ignored.
    void userShopsKeepTheRoleOnlyWhenItIsAText() {
        const UserShops shops = UserShops::fromJson(Json::parse(
            R"({"user_type": "OWNER", "data": [)"
            R"({"id": 3, "name": "A", "currency": {"id": 1, "name": "Sum", "code": "UZS"}, "user_type": "Owner"},)"
            R"({"id": 7, "name": null, "currency": null, "user_type": 1, "businessCategory": {"name": null}},)"
            R"({"id": 9, "extra": [1, 2]}]})"));
        QCOMPARE(shops.data.size(), 3);
        QCOMPARE(shops.data[0].userType, std::optional<QString>(u"Owner"_s));
        QCOMPARE(shops.data[0].currency->code, std::optional<QString>(u"UZS"_s));
        // The role was 1: it is dropped, and the shop stays in the list.
        QCOMPARE(shops.data[1].userType, std::nullopt);
        QVERIFY(!shops.data[1].currency);
        QVERIFY(!shops.data[1].name);
        QVERIFY(UserShops::fromJson(Json::parse(R"({"data": null})")).data.isEmpty());
    }

    void aMistypedShopListIsUnreadable_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("id as text") << QByteArray(R"({"data": [{"id": "3"}]})");
        // A list id must be whole; it is not truncated the way the settings' integers are.
        QTest::newRow("id fraction") << QByteArray(R"({"data": [{"id": 3.5}]})");
        QTest::newRow("name number") << QByteArray(R"({"data": [{"id": 3, "name": 5}]})");
        QTest::newRow("currency text") << QByteArray(R"({"data": [{"id": 3, "currency": "UZS"}]})");
        QTest::newRow("currency code number")
            << QByteArray(R"({"data": [{"id": 3, "currency": {"id": 1, "code": 2}}]})");
        // The category name is not kept in UserShop, yet its type still decides whether the list
        // can be read.
        QTest::newRow("category name number")
            << QByteArray(R"({"data": [{"id": 3, "businessCategory": {"name": 1}}]})");
        QTest::newRow("top user_type list") << QByteArray(R"({"user_type": ["OWNER"], "data": []})");
        QTest::newRow("data object") << QByteArray(R"({"data": {"id": 3}})");
        // The shop list has no bare form, unlike the currency list: the body has to be an object.
        QTest::newRow("bare list") << QByteArray(R"([{"id": 3}])");
    }
    void aMistypedShopListIsUnreadable() {
        QFETCH(QByteArray, body);
        QVERIFY(throws([&] { UserShops::fromJson(Json::parse(body.toStdString())); }));
    }

    void currencyListsInBothShapesReadAlike() {
        const QList<Currency> bare =
            currenciesFromJson(Json::parse(R"([{"id": 1, "code": "UZS"}, {"id": 2, "name": "Dollar"}])"));
        const QList<Currency> wrapped =
            currenciesFromJson(Json::parse(R"({"data": [{"id": 1, "code": "UZS"}, {"id": 2, "name": "Dollar"}]})"));
        // Compares whole currencies, so the absent name of the first and the absent code of the
        // second have to match as well.
        QCOMPARE(bare, wrapped);
        QCOMPARE(bare.size(), 2);
        QVERIFY(currenciesFromJson(Json::parse(R"({"data": null})")).isEmpty());
        // The outer list is fine here; it is the elements that fail, being numbers and not
        // objects.
        QVERIFY(throws([] { currenciesFromJson(Json::parse(R"([1, 2])")); }));
    }

    void shopInfoReadings_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("kirimPrice");
        QTest::addColumn<bool>("creditPrice");
        QTest::addColumn<bool>("multiBalance");
        QTest::newRow("copies 1") << QByteArray(R"({"a4_receipt_copies": 1})") << 1 << true << false << false;
        // 1.0 reads as the integer 1 and so still gives one copy.
        QTest::newRow("copies 1.0") << QByteArray(R"({"a4_receipt_copies": 1.0})") << 1 << true << false << false;
        QTest::newRow("copies 2") << QByteArray(R"({"a4_receipt_copies": 2})") << 2 << true << false << false;
        QTest::newRow("copies 5") << QByteArray(R"({"a4_receipt_copies": 5})") << 2 << true << false << false;
        // Values other than 1 are not clamped to the nearest count; 0 goes to 2 just as 5 does.
        QTest::newRow("copies 0") << QByteArray(R"({"a4_receipt_copies": 0})") << 2 << true << false << false;
        QTest::newRow("copies null") << QByteArray(R"({"a4_receipt_copies": null})") << 2 << true << false << false;
        // This flag is on by default, so false here proves that the number 0 was read. In the next
        // row the text "0" is no readable flag and the default stays.
        QTest::newRow("kirim 0") << QByteArray(R"({"seller_can_edit_kirim_price": 0})") << 2 << false << false << false;
        QTest::newRow("kirim text 0") << QByteArray(R"({"seller_can_edit_kirim_price": "0"})") << 2 << true << false
                                      << false;
        QTest::newRow("kirim false") << QByteArray(R"({"seller_can_edit_kirim_price": false})") << 2 << false << false
                                     << false;
        // The default is off, so true shows that a number other than 0 and 1 counts as on.
        QTest::newRow("credit 2") << QByteArray(R"({"credit_price_enabled": 2})") << 2 << true << true << false;
        QTest::newRow("multi text 1") << QByteArray(R"({"show_multi_balance_in_list": "1"})") << 2 << true << false
                                      << true;
        QTest::newRow("multi number 1") << QByteArray(R"({"show_multi_balance_in_list": 1})") << 2 << true << false
                                        << true;
        // For this key only the text "1" counts, so "true" leaves it off.
        QTest::newRow("multi text true") << QByteArray(R"({"show_multi_balance_in_list": "true"})") << 2 << true
                                         << false << false;
        // A list in place of the object does not throw; the four columns hold the plain defaults.
        QTest::newRow("data not an object") << QByteArray(R"([1])") << 2 << true << false << false;
    }
    void shopInfoReadings() {
        QFETCH(QByteArray, data);
        QFETCH(int, copies);
        QFETCH(bool, kirimPrice);
        QFETCH(bool, creditPrice);
        QFETCH(bool, multiBalance);
        const ShopInfo s = info(data.constData());
        QCOMPARE(s.a4ReceiptCopies, copies);
        QCOMPARE(s.sellerCanEditKirimPrice, kirimPrice);
        QCOMPARE(s.creditPriceEnabled, creditPrice);
        QCOMPARE(s.showMultiBalanceInList, multiBalance);
        // No row sets this flag, so its default of true must hold in each of them.
        QVERIFY(s.wholesalePricingEnabled);
    }

    void shopInfoCurrenciesAndRole() {
        // The text "2" is skipped rather than converted, and 3.0 becomes 3.
        QCOMPARE(info(R"({"enabled_currency_ids": [1, "2", 3.0]})").enabledCurrencyIds, (QList<qint64>{1, 3}));
        // Without a list the field stays unset, not empty.
        QCOMPARE(info(R"({"enabled_currency_ids": "1,2"})").enabledCurrencyIds, std::nullopt);
        // The nested id steps in because "currency_id" is null.
        QCOMPARE(info(R"({"currency_id": null, "currency": {"id": 5}})").currencyId, std::optional<qint64>(5));
        QCOMPARE(info(R"({"currency_id": null, "currency": null})").currencyId, std::nullopt);
        // Sent as a number, kept as text with all its digits.
        QCOMPARE(info(R"({"phone_number": 998901234567})").phoneNumber, std::optional<QString>(u"998901234567"_s));
        QCOMPARE(info(R"({"suggested_currency": {"id": 4, "code": "RUB"}})").suggestedCurrencyCode,
                 std::optional<QString>(u"RUB"_s));
        const ShopInfo owner = info(R"({"id": 7})", R"({"user_type": "owner"})");
        QVERIFY(owner.isOwner());
        QCOMPARE(owner.id, 7);
        // The role is read from the top level only.
        QVERIFY(!info(R"({"user_type": "OWNER"})").isOwner());
        // A key without a field of its own is still reachable through raw().
        QVERIFY(info(R"({"x": [1]})").raw() == Json::parse(R"({"x": [1]})"));
    }

    void aMistypedShopInfoIsUnreadable_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("name") << QByteArray(R"({"name": 1})");
        QTest::newRow("address") << QByteArray(R"({"address": 1})");
        QTest::newRow("qr_token") << QByteArray(R"({"qr_token": true})");
        // Integers in the settings are not converted from text, even when the text holds digits.
        QTest::newRow("currency_id text") << QByteArray(R"({"currency_id": "5"})");
        // The threshold has no field in ShopInfo, but its type is checked all the same.
        QTest::newRow("threshold text") << QByteArray(R"({"low_stock_threshold": "5"})");
        QTest::newRow("capabilities list") << QByteArray(R"({"capabilities": []})");
        QTest::newRow("currency code") << QByteArray(R"({"currency": {"code": 1}})");
        QTest::newRow("suggested id text") << QByteArray(R"({"suggested_currency": {"id": "4"}})");
    }
    void aMistypedShopInfoIsUnreadable() {
        QFETCH(QByteArray, data);
        QVERIFY(throws([&] { info(data.constData()); }));
        // Does not depend on the row: here the data is fine and the top-level role has the wrong
        // type.
        QVERIFY(throws([] { ShopInfo::fromJson(Json::parse(R"({"user_type": 1, "data": {}})")); }));
    }
};

BEXLORA_TEST(ShopModelsTest)
#include "shop_models_test.moc"
