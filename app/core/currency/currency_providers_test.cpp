/*
 * Runs the currency providers against a fake service that answers with prepared replies. Each test
 * builds its own rig, and prepare signs in, selects shop 3 and sets the catalogue reply; the test
 * then adds the shop info and waits for the providers to settle. Covered are the order and choice
 * of the shop's currencies, the path of a catalogue failure, and the reload after invalidation.
 */
#include "core/currency/currency_providers.h"

#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
QList<qint64> providerIds(const QList<CurrencyInfo>& list) {
    QList<qint64> out;
    for (const CurrencyInfo& c : list) out.push_back(c.id);
    return out;
}
Json catalogueBody() {
    Json list = Json::array();
    const char* codes[] = {"UZS", "USD", "EUR", "RUB"};
    // Ids follow the position: UZS 1, USD 2, EUR 3, RUB 4. The expected lists below rely on this.
    for (int i = 0; i < 4; ++i) list.push_back(Json{{"id", i + 1}, {"code", codes[i]}});
    return Json{{"data", list}};
}
// Signed in with shop 3 selected, whose list entry names currency 2.
void prepare(shoptest::Rig& rig) {
    rig.signIn();
    // The extra pair of braces makes "data" a list with one shop; without it "data" would be the
    // shop object itself. Currency 2 is the fallback when the shop info names no main currency.
    rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"currency", {{"id", 2}, {"code", "USD"}}}}}}}));
    rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, catalogueBody()));
    // Selected before the currencies are asked for: a catalogue answering before the shop list
    // would be narrowed to no shop at all.
    rig.tc->waitForSettled(userShopsProvider);
    (void)rig.container().read(selectedShopProvider);
    rig.tc->settle();
}
}  // namespace

class ShopCurrenciesTest : public QObject {
    Q_OBJECT
private slots:
    void theShopsCurrenciesMainFirst_data() {
        QTest::addColumn<QByteArray>("info");  // empty: the shop info fails
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<qint64>("main");
        // No enabled ids leave all four currencies, with 3 moved to the front.
        QTest::newRow("no enabled ids") << QByteArray(R"({"currency_id": 3})") << QList<qint64>{3, 1, 2, 4}
                                        << qint64(3);
        QTest::newRow("empty enabled ids") << QByteArray(R"({"currency_id": 3, "enabled_currency_ids": []})")
                                           << QList<qint64>{3, 1, 2, 4} << qint64(3);
        QTest::newRow("main not enabled") << QByteArray(R"({"currency_id": 4, "enabled_currency_ids": [1, 2]})")
                                          << QList<qint64>{4, 1, 2} << qint64(4);
        // 9 is not in the catalogue and disappears; 2 leads because it is the main currency, not
        // because of its place in the enabled list.
        QTest::newRow("unknown enabled ids") << QByteArray(R"({"currency_id": 2, "enabled_currency_ids": [9, 2, 1]})")
                                             << QList<qint64>{2, 1} << qint64(2);
        // The main currency falls back to 2 from the shop list, but 2 is not among 1 and 4, so the
        // first of the list is taken.
        QTest::newRow("no main") << QByteArray(R"({"enabled_currency_ids": [4, 1]})") << QList<qint64>{1, 4}
                                 << qint64(1);
        // Without the info there is no narrowing and no reordering, yet the main currency is still
        // 2, from the shop's list entry.
        QTest::newRow("shop info fails") << QByteArray() << QList<qint64>{1, 2, 3, 4} << qint64(2);
    }
    void theShopsCurrenciesMainFirst() {
        QFETCH(QByteArray, info);
        QFETCH(QList<qint64>, expected);
        QFETCH(qint64, main);
        shoptest::Rig rig;
        prepare(rig);
        if (info.isEmpty())
            rig.service.reply("GET", u"api/mobile/shops/3"_s, Reply::empty(500));
        else
            rig.service.reply("GET", u"api/mobile/shops/3"_s,
                              Reply::json(200, Json{{"data", Json::parse(info.toStdString())}}));
        const AsyncValue<QList<CurrencyInfo>> list = rig.tc->waitForSettled(shopCurrenciesProvider);
        QVERIFY(list.hasValue());
        QCOMPARE(providerIds(list.value()), expected);
        const AsyncValue<std::optional<CurrencyInfo>> mainCurrency = rig.tc->waitForSettled(shopMainCurrencyProvider);
        QVERIFY(mainCurrency.hasValue() && mainCurrency.value());
        QCOMPARE(mainCurrency.value()->id, main);
        // The catalogue has to be asked for with all=1.
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/currencies"_s)->queryValue(u"all"_s), u"1"_s);
    }

    void aFailingCatalogueFailsTheShopList() {
        shoptest::Rig rig;
        prepare(rig);
        rig.service.reply("GET", u"api/mobile/shops/3"_s, Reply::json(200, Json{{"data", {{"currency_id", 1}}}}));
        // Takes the place of the good catalogue from prepare. The id is a string, so the answer
        // arrives with status 200 and fails only in the parser, which surfaces as the unknown
        // kind.
        rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, Json::parse(R"([{"id": "1"}])")));
        const AsyncValue<QList<CurrencyInfo>> list = rig.tc->waitForSettled(shopCurrenciesProvider);
        QVERIFY(list.hasError());
        QCOMPARE(list.error().kind, ApiFailureKind::unknown);
    }

    void invalidatingReloadsTheSettingsAndTheShopsList() {
        shoptest::Rig rig;
        prepare(rig);
        rig.service.reply("GET", u"api/mobile/shops/3"_s,
                          Reply::json(200, Json{{"data", {{"currency_id", 1}, {"enabled_currency_ids", {1}}}}}));
        rig.service.reply("GET", u"api/mobile/shops/3/currencies"_s,
                          Reply::json(200, Json{{"data", {{"currencies", Json::array()}}}}));
        // Held to the end of the test: the settings provider is AutoDispose, and a listener keeps
        // it in use, so that invalidating it leads to a second request.
        Subscription keepSettings = rig.container().listen(shopCurrencySettingsProvider(3), [] {});
        QCOMPARE(providerIds(rig.tc->waitForSettled(shopCurrenciesProvider).value()), QList<qint64>{1});
        rig.tc->waitForSettled(shopCurrencySettingsProvider(3));

        // Must be in place before the invalidation, or the reload would fetch the old enabled ids
        // again.
        rig.service.reply("GET", u"api/mobile/shops/3"_s,
                          Reply::json(200, Json{{"data", {{"currency_id", 1}, {"enabled_currency_ids", {1, 3}}}}}));
        invalidateShopCurrencies(rig.container(), 3);
        // Waits for the content, since the old list may still be there while the new one loads.
        // Only the new info, with 1 and 3 enabled, can give two entries; valueOr covers a moment
        // without a value.
        rig.tc->runUntil(
            [&] { return providerIds(rig.container().read(shopCurrenciesProvider).valueOr({})).size() == 2; });
        QCOMPARE(providerIds(rig.container().read(shopCurrenciesProvider).value()), (QList<qint64>{1, 3}));
        // One request for the first load and one after the invalidation.
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/3/currencies"_s), 2);
    }
};

BEXLORA_TEST(ShopCurrenciesTest)
#include "currency_providers_test.moc"
