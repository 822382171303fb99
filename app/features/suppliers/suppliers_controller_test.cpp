/*
 * Checks the supplier loaders, their currencies and their reloads through a real container and a
 * scripted service. A test signs in, scripts the routes, selects a shop, waits for the loaders and
 * then looks at provider values, at the last query sent or at how often a route was asked. Waiting
 * comes before counting, because a loader whose currency or query changes can ask more than once
 * on its way to the final state. Reload tests hold subscriptions for their whole length, so that
 * an invalidated loader asks again.
 */
#include "features/suppliers/suppliers_controller.h"

#include "features/suppliers/supplier_record_writes.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString suppliersListRoute = u"api/mobile/shops/{shop}/suppliers"_s;
const QString supplierDetailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
const QString supplierHistoryRoute = u"api/mobile/shops/{shop}/supplier-transactions/history"_s;

// Shop 3 (its list entry in currency listCurrency) with its information; every loader answered.
void scriptSupplierShops(testkit::FakeService& service, const Json& info, std::optional<qint64> listCurrency = {}) {
    service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", info}}));
    Json shop{{"id", 3}, {"name", "Bir"}};
    // Without a currency the key is absent, which is how a shop list that names none looks.
    if (listCurrency) shop["currency"] = Json{{"id", *listCurrency}, {"code", "UZS"}};
    // Shop 4 is there so that a test can switch to it.
    service.reply("GET", u"api/mobile/shops/user-shops"_s,
                  Reply::json(200, Json{{"data", {shop, {{"id", 4}, {"name", "Ikki"}}}}}));
    service.reply("GET", suppliersListRoute,
                  Reply::json(200, Json{{"data", {{{"id", 5}, {"name", "Anvar"}}}}, {"meta", {{"total", 1}}}}));
    // Echoes the id from the route, so the details of different suppliers can be told apart.
    service.handle("GET", supplierDetailRoute, [](const testkit::Request& r) {
        return Reply::json(200, Json{{"data", {{"id", r.params.value(u"id"_s).toInt()}}}});
    });
    service.reply("GET", supplierHistoryRoute,
                  Reply::json(200, Json{{"balance", 10}, {"transactions", Json::array()}}));
}
}  // namespace

class SuppliersControllerTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAShopTheListIsEmptyAndAsksNothing() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}});
        // Replaces the scripted shops with an empty list, which leaves the user no shop to be in.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        const auto list = rig.tc->waitForSettled(suppliersListProvider);
        QVERIFY(list.hasValue());
        // The result is a settled, empty page rather than an error, and the count below shows it
        // was made without a request.
        QCOMPARE(list.value(), Paged<SupplierListItem>{});
        QCOMPARE(rig.service.count("GET", suppliersListRoute), 0);
    }

    // The list asks with balances in the shop currency and follows the query; a new shop starts
    // the query over.
    void theListFollowsTheQueryAndTheShop() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}});
        rig.selectShop(3);
        // The shop's currency first: a list built before it asks in the fallback currency, and
        // that superseded request may reach the service after the one that counts.
        Subscription info = rig.container().listen(currentShopInfoProvider, [] {});
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
        // Held to the end, so each query change below leads to a new request.
        Subscription watching = rig.container().listen(suppliersListProvider, [] {});
        const auto list = rig.tc->waitForSettled(suppliersListProvider);
        QCOMPARE(list.value().data.first().name, u"Anvar"_s);
        QCOMPARE(list.value().paginator.total, 1);
        // The whole query is compared: with the default query neither search nor sort is sent at
        // all.
        QCOMPARE(rig.queryOf("GET", suppliersListRoute),
                 (QStringList{u"page=1"_s, u"per_page=15"_s, u"currency_id=2"_s, u"include_balances=true"_s}));

        // One change at a time: requests of superseded queries may reach the service in any order.
        auto& query = rig.container().notifier(suppliersQueryProvider);
        // The page is set last, because a new sort or search goes back to page 1.
        query.setSort(SupplierSort::amountDesc);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        query.setSearch(u"  ali "_s);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        query.setPage(3);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        // The final request shows the three changes together: the search trimmed from "  ali " to
        // "ali", the sort kept through the later search, and both kept by the page change.
        QCOMPARE(rig.queryOf("GET", suppliersListRoute),
                 (QStringList{u"page=3"_s, u"per_page=15"_s, u"search=ali"_s, u"currency_id=2"_s,
                              u"sort=total_amount_desc"_s, u"include_balances=true"_s}));
        // Blank text clears the search and returns from page 3 to page 1, while the sort stays.
        query.setSearch(u"   "_s);
        QCOMPARE(rig.container().read(suppliersQueryProvider),
                 (SuppliersQuery{1, QString(), SupplierSort::amountDesc}));

        // The new shop drops the sort that survived so far; the query is back at its defaults.
        rig.selectShop(4);
        QCOMPARE(rig.container().read(suppliersQueryProvider), SuppliersQuery{});
    }

    // The shop currency of supplier pages and the default currency of a goods receipt.
    void currencies_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<int>("listCurrency");  // 0: the shop list names none
        QTest::addColumn<qint64>("shopCurrency");
        QTest::addColumn<qint64>("kirimCurrency");
        // The information's 2 beats the shop list's 5, and without a default the receipt takes the
        // shop currency.
        QTest::newRow("info") << R"({"id":3,"currency_id":2})"_ba << 5 << 2LL << 2LL;
        // A default of 7 changes the receipt's currency and leaves the shop's at 2.
        QTest::newRow("info's default") << R"({"id":3,"currency_id":2,"default_supplier_currency_id":7})"_ba << 5 << 2LL
                                        << 7LL;
        // A default of 0 counts as none, so the receipt falls back to 2.
        QTest::newRow("default 0") << R"({"id":3,"currency_id":2,"default_supplier_currency_id":0})"_ba << 0 << 2LL
                                   << 2LL;
        // The information names no currency, so the list's 5 serves both.
        QTest::newRow("shop list") << R"({"id":3})"_ba << 5 << 5LL << 5LL;
        // The shop list is asked only when the information names none.
        QTest::newRow("info 0") << R"({"id":3,"currency_id":0})"_ba << 5 << 1LL << 1LL;
        // With no currency anywhere both end at 1.
        QTest::newRow("neither") << R"({"id":3})"_ba << 0 << 1LL << 1LL;
    }
    void currencies() {
        QFETCH(QByteArray, info);
        QFETCH(int, listCurrency);
        QFETCH(qint64, shopCurrency);
        QFETCH(qint64, kirimCurrency);
        supplierstest::Rig rig;
        rig.signIn();
        // The column's 0 becomes an absent currency here, not a currency with id 0.
        scriptSupplierShops(rig.service, Json::parse(info.toStdString()),
                            listCurrency ? std::optional<qint64>(listCurrency) : std::nullopt);
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
        QCOMPARE(rig.container().read(supplierShopCurrencyIdProvider), shopCurrency);
        QCOMPARE(rig.container().read(kirimDefaultCurrencyIdProvider), kirimCurrency);
    }

    // The last loaded information stands while a reload fails.
    void aFailedShopInformationKeepsTheLastCurrency() {
        supplierstest::Rig rig;
        rig.signIn();
        // The list's 5 differs from both 2 and 7, so a fallback to the shop list would show in the
        // checks below.
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}, {"default_supplier_currency_id", 7}}, 5);
        rig.selectShop(3);
        // Keeps the chain of currency providers in use across the reload, so the last loaded value
        // has somewhere to live.
        Subscription watching = rig.container().listen(kirimDefaultCurrencyIdProvider, [] {});
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
        QCOMPARE(rig.container().read(kirimDefaultCurrencyIdProvider), 7);
        // From now on the information is refused, but nothing asks for it before the invalidation
        // below.
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(403, Json{{"message", "x"}}));
        rig.container().invalidate(shopInfoProvider);
        rig.tc->settle();
        // Makes sure the reload really failed; without this the next two checks could pass on
        // information that was never asked again.
        QVERIFY(rig.container().read(currentShopInfoProvider).hasError());
        // The error still carries the last loaded information: 7 for receipts and 2 for the shop,
        // not the fallbacks 5 or 1.
        QCOMPARE(rig.container().read(kirimDefaultCurrencyIdProvider), 7);
        QCOMPARE(rig.container().read(supplierShopCurrencyIdProvider), 2);
    }

    // The history goes in the picked currency, else the supplier's preferred one, else the shop's;
    // cancelled records only once they are shown.
    void theHistoryFollowsTheSuppliersCurrency() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}});
        // Replaces the plain detail answer; supplier 8 alone gets a preferred currency, so 7 shows
        // the shop fallback and 8 the preference.
        rig.service.handle("GET", supplierDetailRoute, [](const testkit::Request& r) {
            const int id = r.params.value(u"id"_s).toInt();
            Json data{{"id", id}};
            if (id == 8) data["preferred_currency_id"] = 4;
            return Reply::json(200, Json{{"data", data}});
        });
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
        Subscription seven = rig.container().listen(supplierHistoryProvider(7), [] {});
        (void)rig.tc->waitForSettled(supplierHistoryProvider(7));
        QCOMPARE(rig.container().read(supplierHistoryProvider(7)).value().balance, 10.0);
        // No pick and no preference, so the shop's 2 is sent. The flag for cancelled records is
        // absent while off, not sent as 0.
        QCOMPARE(rig.queryOf("GET", supplierHistoryRoute),
                 (QStringList{u"supplier_id=7"_s, u"currency_id=2"_s, u"group_sales=1"_s}));

        // The detail is awaited before the history, because the preferred currency arrives with it
        // and may send the history out a second time; the last request is the one that counts.
        Subscription eight = rig.container().listen(supplierHistoryProvider(8), [] {});
        (void)rig.tc->waitForSettled(supplierDetailProvider(8));
        (void)rig.tc->waitForSettled(supplierHistoryProvider(8));
        QCOMPARE(rig.queryOf("GET", supplierHistoryRoute),
                 (QStringList{u"supplier_id=8"_s, u"currency_id=4"_s, u"group_sales=1"_s}));

        // The pick beats the preferred 4. It is made on supplier 8's own state, and the toggle
        // turns its cancelled records on.
        rig.container().notifier(supplierSelectedCurrencyProvider(8)).set(9);
        rig.container().notifier(supplierShowCancelledProvider(8)).toggle();
        (void)rig.tc->waitForSettled(supplierHistoryProvider(8));
        QCOMPARE(rig.queryOf("GET", supplierHistoryRoute),
                 (QStringList{u"supplier_id=8"_s, u"currency_id=9"_s, u"include_cancelled=1"_s, u"group_sales=1"_s}));
    }

    void invalidateSupplierLoadersReloadsEveryOne() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}});
        rig.selectShop(3);
        std::vector<Subscription> watching;
        // A list, one history and a detail of another supplier, so the reload can be seen to reach
        // beyond a single supplier.
        watching.push_back(rig.container().listen(suppliersListProvider, [] {}));
        watching.push_back(rig.container().listen(supplierHistoryProvider(7), [] {}));
        watching.push_back(rig.container().listen(supplierDetailProvider(9), [] {}));
        // The shop's information comes first, since its currency decides what the list and the
        // history finally ask.
        const auto settleAll = [&] {
            (void)rig.tc->waitForSettled(currentShopInfoProvider);
            (void)rig.tc->waitForSettled(suppliersListProvider);
            (void)rig.tc->waitForSettled(supplierDetailProvider(7));
            (void)rig.tc->waitForSettled(supplierHistoryProvider(7));
            (void)rig.tc->waitForSettled(supplierDetailProvider(9));
        };
        settleAll();
        QCOMPARE(rig.container().read(supplierDetailProvider(9)).value().id, 9);
        // Taken only after everything settled, so requests of the first load are not counted as
        // reloads.
        const qsizetype lists = rig.service.count("GET", suppliersListRoute);
        const qsizetype details = rig.service.count("GET", supplierDetailRoute);
        const qsizetype histories = rig.service.count("GET", supplierHistoryRoute);
        invalidateSupplierLoaders(rig.container());
        settleAll();
        QCOMPARE(rig.service.count("GET", suppliersListRoute), lists + 1);
        // Two details, though just one is watched directly: supplier 9's by the test, and supplier
        // 7's through its history, which needs the preferred currency.
        QCOMPARE(rig.service.count("GET", supplierDetailRoute), details + 2);
        QCOMPARE(rig.service.count("GET", supplierHistoryRoute), histories + 1);
    }

    void aFailureIsTheLoadersError() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}});
        // Scripted after the helper, so this refusal replaces the list it had prepared.
        rig.service.reply("GET", suppliersListRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        rig.selectShop(3);
        const auto list = rig.tc->waitForSettled(suppliersListProvider);
        QVERIFY(list.hasError());
        // The 403 becomes the forbidden kind, and the service's own message reaches the loader's
        // error.
        QCOMPARE(list.error().kind, ApiFailureKind::forbidden);
        QCOMPARE(list.error().message, u"Ruxsat yo'q"_s);
    }

    // A record's write reloads every summary and record detail, but only its own supplier's
    // detail and history.
    void invalidateSupplierDataReloadsTheSupplierAndEverySummary() {
        supplierstest::Rig rig;
        rig.signIn();
        // Registered first: the named routes below answer before it.
        qsizetype records = 0;
        rig.service.handle("GET", u"api/mobile/shops/{shop}/supplier-transactions/{id}"_s,
                           [&records](const testkit::Request&) {
                               // Counted in the handler, so just the requests this route itself
                               // answered are in the number.
                               ++records;
                               return Reply::json(200, Json{{"data", {{"id", 31}}}});
                           });
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}});
        const QString summaryRoute = u"api/mobile/shops/{shop}/supplier-transactions/summary"_s;
        rig.service.reply("GET", summaryRoute, Reply::json(200, Json{{"data", {{"balance", 1}}}}));
        rig.selectShop(3);
        std::vector<Subscription> watching;
        watching.push_back(rig.container().listen(suppliersListProvider, [] {}));
        // Two suppliers with the same set of loaders: 7 will be reloaded and 9 shows what is left
        // alone.
        for (qint64 id : {7, 9}) {
            watching.push_back(rig.container().listen(supplierHistoryProvider(id), [] {}));
            // The key is currency first, then supplier: {2, 7} is supplier 7 in currency 2, which
            // is also the shop currency here.
            watching.push_back(rig.container().listen(supplierSummaryProvider({2, id}), [] {}));
        }
        // Record 31 is not tied to a supplier in its key, so it reloads whichever supplier is
        // named.
        watching.push_back(rig.container().listen(supplierTransactionDetailProvider(31), [] {}));
        const auto settleAll = [&] {
            (void)rig.tc->waitForSettled(currentShopInfoProvider);
            (void)rig.tc->waitForSettled(suppliersListProvider);
            for (qint64 id : {7, 9}) {
                (void)rig.tc->waitForSettled(supplierDetailProvider(id));
                (void)rig.tc->waitForSettled(supplierHistoryProvider(id));
                (void)rig.tc->waitForSettled(supplierSummaryProvider({2, id}));
            }
            (void)rig.tc->waitForSettled(supplierTransactionDetailProvider(31));
        };
        settleAll();
        QCOMPARE(rig.container().read(supplierSummaryProvider({2, 9})).value().balance, 1.0);
        const auto counts = [&] {
            // The order is list, detail, history, summary, record; the expected values below rely
            // on these positions.
            return QList<qsizetype>{
                rig.service.count("GET", suppliersListRoute), rig.service.count("GET", supplierDetailRoute),
                rig.service.count("GET", supplierHistoryRoute), rig.service.count("GET", summaryRoute), records};
        };
        const QList<qsizetype> before = counts();
        // Supplier 7 alone is named. Its detail and history each ask once, the summaries of 7 and
        // 9 both ask, and the list and the record ask once each.
        invalidateSupplierData(rig.container(), 7);
        settleAll();
        QCOMPARE(counts(),
                 (QList<qsizetype>{before[0] + 1, before[1] + 1, before[2] + 1, before[3] + 2, before[4] + 1}));
        // The count alone could not tell which supplier's detail was asked; the last request's id
        // does.
        QCOMPARE(rig.service.lastRequest("GET", supplierDetailRoute)->params.value(u"id"_s), u"7"_s);

        // A new base, so the card reload is measured apart from the one above.
        const QList<qsizetype> afterData = counts();
        // A changed card reloads the list and supplier 9's detail; histories, summaries and
        // records stay at their counts.
        invalidateSupplierCard(rig.container(), 9);
        settleAll();
        QCOMPARE(counts(),
                 (QList<qsizetype>{afterData[0] + 1, afterData[1] + 1, afterData[2], afterData[3], afterData[4]}));
    }

    // Without a picked currency the quick record goes in the shop currency of supplier pages; a
    // failure reloads nothing.
    void aQuickRecordTakesTheShopCurrencyAndReloadsOnlyOnSuccess() {
        supplierstest::Rig rig;
        rig.signIn();
        scriptSupplierShops(rig.service, Json{{"id", 3}, {"currency_id", 2}});
        const QString quickRoute = u"api/mobile/shops/{shop}/supplier-transactions/income"_s;
        // The first save is refused; the answer is replaced further down for the second one.
        rig.service.reply("POST", quickRoute, Reply::json(422, Json{{"message", "Summa noto'g'ri"}}));
        rig.selectShop(3);
        Subscription watching = rig.container().listen(suppliersListProvider, [] {});
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        // The base for both saves: unchanged after the refusal, one more after the success.
        const qsizetype lists = rig.service.count("GET", suppliersListRoute);

        // Has to come before the call that logs. Qt Test also fails the test if the announced
        // message never appears, so this checks the log line too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const auto failed = rig.run(saveQuickSupplierTransaction(
            rig.container(), {.supplierId = 5, .income = true, .amount = 1500, .description = u"Un"_s}));
        QCOMPARE(failed->outcome, SupplierRecordOutcome::failed);
        QCOMPARE(failed->failure->message, u"Summa noto'g'ri"_s);
        const Json sent = rig.service.lastRequest("POST", quickRoute)->json();
        // No currency was given, so the shop's 2 must be in the body. A missing key would read as
        // 0 and fail the comparison.
        QCOMPARE(sent.value("currency_id", 0), 2);
        QCOMPARE(sent.value("supplier_id", 0), 5);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        // Waited for first, so a wrong reload would have had the chance to show up in the count.
        QCOMPARE(rig.service.count("GET", suppliersListRoute), lists);

        rig.service.reply("POST", quickRoute, Reply::json(200, Json{{"success", true}}));
        // A currency given by the caller is sent as it is: 4, not the shop's 2.
        const auto saved = rig.run(saveQuickSupplierTransaction(
            rig.container(), {.supplierId = 5, .income = true, .amount = 20, .currencyId = 4}));
        QCOMPARE(saved->outcome, SupplierRecordOutcome::saved);
        QCOMPARE(rig.service.lastRequest("POST", quickRoute)->json().value("currency_id", 0), 4);
        (void)rig.tc->waitForSettled(suppliersListProvider);
        // Exactly one list load for the two saves, from the accepted one.
        QCOMPARE(rig.service.count("GET", suppliersListRoute), lists + 1);
    }
};

BEXLORA_TEST(SuppliersControllerTest)
#include "suppliers_controller_test.moc"
