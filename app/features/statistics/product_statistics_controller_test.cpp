/*
 * Runs the providers of the products tab against a scripted service and checks which requests go
 * out, what they carry and how the query changes. ProductsRig brings shop, date and currency to
 * rest first, so each test starts from a known query. The tests then script answers, change the
 * query through its controller, let the loaders settle and compare request parameters and counts.
 * Listening starts the loaders, so filters set before loadAll are already in the first request.
 */
#include "features/statistics/product_statistics_controller.h"

#include "core/shop/shop_providers.h"
#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

namespace {

const QString feedHistoryRoute = u"api/mobile/monitoring/{shop}/transactions/history"_s;

// These ids come back in scripted answers and expected parameters as supplier_id=7, product_id=8
// and client_id=9.
const ProductFilterOption ali{7, u"Ali"_s};
const ProductFilterOption olma{8, u"Olma"_s};
const ProductFilterOption vali{9, u"Vali"_s};

// Shop 3 (currency 5) on 2024-03-05, every products endpoint answering empty.
struct ProductsRig : Rig {
    ProductsRig() {
        // The date has to stand before the query is first built, because build reads the clock
        // once and keeps that day.
        setToday(QDate(2024, 3, 5));
        for (const QString& route : {productStatisticsRoute, productKirimsRoute, productDailyRoute,
                                     productFilterOptionsRoute, feedHistoryRoute})
            service.reply("GET", route, Reply::json(200, Json{{"data", Json::object()}}));
        // Replaces the object the loop has just set for this route, since the feed's data is a
        // list. Tests script their own answers in the same way: the later reply for a route takes
        // effect.
        service.reply("GET", feedHistoryRoute, Reply::json(200, Json{{"data", Json::array()}}));
        selectOwnedShop(Json{{"currency_id", 5}});
        // The query starts at the information's currency once it is in.
        keep += container().listen(productStatsQueryProvider, [] {});
        // Without this wait, a currency arriving in the middle of a test could rebuild the query
        // and wipe the filters the test had set.
        tc->waitForSettled(currentShopInfoProvider);
        tc->settle();
    }
    // The service knows supplier 7 and product 8.
    void knowFilters() {
        // Needed by tests that load statistics with a filter and expect it to stay: the rig's
        // empty answer names no filters, so the loader would drop the chosen ones.
        service.reply("GET", productStatisticsRoute,
                      Reply::json(200, Json{{"data",
                                             {{"filter_selection",
                                               {{"supplier", {{"id", 7}, {"name", "Ali"}}},
                                                {"product", {{"id", 8}, {"name", "Olma"}}}}}}}}));
    }
    ProductStatsQueryController& query() { return container().notifier(productStatsQueryProvider); }
    // Listens to the four loaders and lets them answer.
    void loadAll() {
        // The loaders are disposed of automatically, so the subscriptions are kept to hold them
        // alive and restarting while a test changes the query.
        keep += container().listen(productStatisticsProvider, [] {});
        keep += container().listen(dailyProductSalesProvider, [] {});
        keep += container().listen(productKirimsProvider, [] {});
        keep += container().listen(salesHistoryPreviewProvider, [] {});
        tc->settle();
        tc->waitForSettled(productStatisticsProvider);
    }
    int count(const QString& route) const { return service.count("GET", route); }
    Subscriptions keep;
};

}  // namespace

class ProductStatisticsControllerTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAShopNothingIsAsked() {
        Rig rig;
        rig.signIn();
        ProviderContainer& c = rig.container();
        QVERIFY(!rig.tc->waitForSettled(productStatisticsProvider).value());
        QVERIFY(!rig.tc->waitForSettled(dailyProductSalesProvider).value());
        QVERIFY(rig.tc->waitForSettled(salesHistoryPreviewProvider).value().isEmpty());
        // In the sales view the goods received loader would give nothing because of the view.
        // Switching first makes the absent shop the only reason left.
        c.notifier(productStatsQueryProvider).setView(ProductStatsView::kirim);
        QVERIFY(!rig.tc->waitForSettled(productKirimsProvider).value());
        QVERIFY(rig.run(searchProductFilterOptions(c, u"a"_s, ProductFilterKind::supplier))->isEmpty());
        for (const auto& r : rig.service.requests()) QVERIFY2(!r.path.contains(u"/monitoring/"_s), qPrintable(r.path));
    }

    // Today, sales, no filters, the shop's currency: one day goes as start and end alike, the
    // daily sales only as date.
    void theDefaultQuery() {
        ProductsRig rig;
        const ProductStatsQuery q = rig.container().read(productStatsQueryProvider);
        QCOMPARE(q.currencyId, 5);
        QCOMPARE(q.view, ProductStatsView::sales);
        QCOMPARE(q.start, QDate(2024, 3, 5));
        QVERIFY(!q.end && !q.hasFilters());
        rig.loadAll();
        // The query holds no dead_days; that parameter is added below the controller, so its 30 is
        // the same in each view.
        QCOMPARE(rig.queryOf("GET", productStatisticsRoute),
                 (QStringList{u"currency_id=5"_s, u"basis=selling"_s, u"dead_days=30"_s, u"start_date=2024-03-05"_s,
                              u"end_date=2024-03-05"_s}));
        QCOMPARE(rig.queryOf("GET", productDailyRoute), (QStringList{u"date=2024-03-05"_s, u"currency_id=5"_s}));
        // Only the first five parameters are compared; what follows the page is left open.
        QCOMPARE(rig.queryOf("GET", feedHistoryRoute).mid(0, 5),
                 (QStringList{u"currency_id=5"_s, u"direction=chiqim"_s, u"start_date=2024-03-05"_s,
                              u"end_date=2024-03-05"_s, u"page=1"_s}));
        QCOMPARE(rig.count(productKirimsRoute), 0);
    }

    // Each loader asks only in its views.
    void viewsAskForTheirOwn() {
        ProductsRig rig;
        rig.knowFilters();
        // The end is given although it equals the start. The daily request therefore carries date,
        // start_date and end_date, where the default query without an end sends only date.
        rig.query().setRange(QDate(2024, 3, 4), QDate(2024, 3, 4));
        rig.query().setClient(vali);
        rig.query().setSupplier(ali);
        rig.loadAll();
        QCOMPARE(rig.queryOf("GET", productStatisticsRoute),
                 (QStringList{u"currency_id=5"_s, u"basis=selling"_s, u"dead_days=30"_s, u"supplier_id=7"_s,
                              u"client_id=9"_s, u"start_date=2024-03-04"_s, u"end_date=2024-03-04"_s}));
        QCOMPARE(rig.queryOf("GET", productDailyRoute),
                 (QStringList{u"date=2024-03-04"_s, u"start_date=2024-03-04"_s, u"end_date=2024-03-04"_s,
                              u"currency_id=5"_s, u"supplier_id=7"_s, u"client_id=9"_s}));
        // A filtered sales view previews no feed.
        QCOMPARE(rig.count(feedHistoryRoute), 0);

        rig.query().setView(ProductStatsView::stock);
        QVERIFY(!rig.container().read(productStatsQueryProvider).client);
        rig.tc->waitForSettled(productStatisticsProvider);
        // Starts after currency_id and shows that the supplier outlived the change from sales to
        // stock, while the basis went from selling to cost.
        QCOMPARE(rig.queryOf("GET", productStatisticsRoute).mid(1, 3),
                 (QStringList{u"basis=cost"_s, u"dead_days=30"_s, u"supplier_id=7"_s}));
        // The view change did restart the daily loader, but it ended before asking, so the count
        // from the sales view still stands.
        QCOMPARE(rig.count(productDailyRoute), 1);
        QVERIFY(!rig.tc->waitForSettled(dailyProductSalesProvider).value());

        // Taken before the switch, so that the comparison at the end shows goods received adding
        // no statistics request. The goods request has no supplier_id, because setView has cleared
        // supplier 7.
        const int statistics = rig.count(productStatisticsRoute);
        rig.query().setView(ProductStatsView::kirim);
        rig.tc->waitForSettled(productKirimsProvider);
        QCOMPARE(rig.queryOf("GET", productKirimsRoute),
                 (QStringList{u"start_date=2024-03-04"_s, u"end_date=2024-03-04"_s, u"currency_id=5"_s,
                              u"history_limit=5"_s}));
        QVERIFY(!rig.tc->waitForSettled(productStatisticsProvider).value());
        QCOMPARE(rig.count(productStatisticsRoute), statistics);
    }

    // Tests the setters alone. No loader is listened to here, so the rig's empty statistics answer
    // can't drop a filter between two steps.
    void queryRules() {
        ProductsRig rig;
        ProductStatsQueryController& q = rig.query();
        // Returns a copy of the current query at each call, so a check doesn't look at a state
        // from before the last setter.
        const auto now = [&] { return rig.container().read(productStatsQueryProvider); };
        q.setSupplier(ali);
        q.setProduct(olma);
        q.setClient(vali);
        QCOMPARE(now().product, olma);
        // A supplier choice, or clearing it, takes the product away.
        q.setSupplier(ProductFilterOption{4, u"Bek"_s});
        QVERIFY(!now().product);
        q.setProduct(olma);
        q.setSupplier(std::nullopt);
        QVERIFY(!now().product && !now().supplier);
        QCOMPARE(now().client, vali);
        // Another currency clears all three, keeping view and period.
        q.setSupplier(ali);
        q.setProduct(olma);
        q.setView(ProductStatsView::stock);
        // Uses the overload with times; 18:30 and 01:00 must leave no trace in the dates compared
        // below.
        q.setRange(QDateTime(QDate(2024, 3, 1), QTime(18, 30)), QDateTime(QDate(2024, 3, 3), QTime(1, 0)));
        q.setCurrency(2);
        QCOMPARE(now(),
                 (ProductStatsQuery{2, ProductStatsView::stock, QDate(2024, 3, 1), QDate(2024, 3, 3), {}, {}, {}}));
        // The goods-receipt view clears the filters; going back restores none.
        q.setSupplier(ali);
        q.setProduct(olma);
        q.setView(ProductStatsView::kirim);
        QVERIFY(!now().hasFilters());
        q.setView(ProductStatsView::sales);
        QVERIFY(!now().hasFilters());
        // Sales keeps them all when entered from stock.
        q.setView(ProductStatsView::stock);
        q.setSupplier(ali);
        q.setView(ProductStatsView::sales);
        QCOMPARE(now().supplier, ali);
        // The period set before the currency change has come through setCurrency and the view
        // changes after it.
        QCOMPARE(now().endParam(), u"2024-03-03"_s);
    }

    // Kept for the run; another shop starts over from today's default.
    void theQueryLastsUntilAnotherShop() {
        ProductsRig rig;
        // Supplier 7 has to be known to the service, or the statistics answer would remove it and
        // the check after the pause would fail for another reason.
        rig.knowFilters();
        rig.query().setView(ProductStatsView::stock);
        rig.query().setSupplier(ali);
        rig.loadAll();
        // Ends the listening to the query and its loaders, as when the tab is closed. The query's
        // provider is not declared AutoDispose, so the supplier must still be there when it is
        // read again.
        rig.keep.clear();
        rig.tc->settle();
        QCOMPARE(rig.container().read(productStatsQueryProvider).supplier, ali);
        // The new shop id makes build run again, which puts back the sales view and clears the
        // supplier.
        rig.selectShop(4);
        rig.tc->settle();
        const ProductStatsQuery q = rig.container().read(productStatsQueryProvider);
        QCOMPARE(q.view, ProductStatsView::sales);
        QVERIFY(!q.supplier);
    }

    void filtersTheServiceForgot_data() {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<bool>("supplierKept");
        QTest::addColumn<bool>("productKept");
        // Product 8 is named in this answer and still goes, because a lost supplier takes the
        // product with it.
        QTest::newRow("supplier gone") << R"({"product":{"id":8}})"_ba << false << false;
        QTest::newRow("product gone") << R"({"supplier":{"id":7}})"_ba << true << false;
        QTest::newRow("both known") << R"({"supplier":{"id":7},"product":{"id":8}})"_ba << true << true;
    }
    void filtersTheServiceForgot() {
        QFETCH(QByteArray, selection);
        QFETCH(bool, supplierKept);
        QFETCH(bool, productKept);
        ProductsRig rig;
        // The 12 marks the scripted answer, so the check below can tell that it reached the
        // provider although a filter was missing.
        rig.service.reply(
            "GET", productStatisticsRoute,
            Reply::json(
                200, Json{{"data", {{"dead_days", 12}, {"filter_selection", Json::parse(selection.toStdString())}}}}));
        rig.query().setSupplier(ali);
        rig.query().setProduct(olma);
        rig.loadAll();
        // The drop is queued for the event loop. Settling lets it run and change the query, and
        // the wait then covers the request that this sets off.
        rig.tc->settle();
        rig.tc->waitForSettled(productStatisticsProvider);
        const ProductStatsQuery q = rig.container().read(productStatsQueryProvider);
        QCOMPARE(bool(q.supplier), supplierKept);
        QCOMPARE(bool(q.product), productKept);
        // The answer is shown all the same; a dropped filter asks again without it.
        QCOMPARE(rig.container().read(productStatisticsProvider).value()->deadDays, 12);
        // With both filters known there is one request. Otherwise the drop brings a second, and as
        // that carries only filters the answer names, or none, no third follows.
        QCOMPARE(rig.count(productStatisticsRoute), supplierKept && productKept ? 1 : 2);
        QCOMPARE(rig.queryOf("GET", productStatisticsRoute).contains(u"product_id=8"_s), productKept);
    }

    // The drop is skipped when the loader restarted before it ran.
    void aRestartedLoaderDropsNothing() {
        // The first answer names no supplier, so it queues a drop of supplier 7. The listener
        // hears of that answer before the queued call runs and refreshes the loader, so the call
        // finds its ref no longer mounted and leaves the query alone.
        ProductsRig rig;
        rig.service.reply("GET", productStatisticsRoute,
                          Reply::json(200, Json{{"data", {{"filter_selection", Json::object()}}}}));
        rig.query().setSupplier(ali);
        bool restarted = false;
        rig.keep += rig.container().listen(
            productStatisticsProvider, [&](const AsyncValue<std::optional<ProductStatistics>>& v) {
                // Acts on the first finished value only; refreshing on each one would never come
                // to rest.
                if (restarted || !v.hasValue() || v.isLoading()) return;
                restarted = true;
                // The second answer knows supplier 7 and queues no drop of its own. If the
                // supplier is gone at the end, only the first answer's drop can have removed it.
                rig.service.reply(
                    "GET", productStatisticsRoute,
                    Reply::json(200, Json{{"data", {{"filter_selection", {{"supplier", {{"id", 7}}}}}}}}));
                refreshProductStatistics(rig.container());
            });
        rig.tc->settle();
        rig.tc->waitForSettled(productStatisticsProvider);
        rig.tc->settle();
        QVERIFY(restarted);
        QCOMPARE(rig.count(productStatisticsRoute), 2);
        QCOMPARE(rig.container().read(productStatsQueryProvider).supplier, ali);
    }

    void kirimFailures_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("404") << "404"_ba << int(ProductKirimsError::unavailable);
        QTest::newRow("405") << "405"_ba << int(ProductKirimsError::unavailable);
        QTest::newRow("500") << "500"_ba << int(ProductKirimsError::failed);
        QTest::newRow("lost connection") << "disconnect"_ba << int(ProductKirimsError::offline);
    }
    // The kind is either the word disconnect or a status code in digits, which becomes the reply's
    // status.
    void kirimFailures() {
        QFETCH(QByteArray, kind);
        QFETCH(int, error);
        ProductsRig rig;
        rig.service.reply(
            "GET", productKirimsRoute,
            kind == "disconnect" ? Reply::disconnect() : Reply::json(kind.toInt(), Json{{"message", "Yo'q"}}));
        rig.query().setView(ProductStatsView::kirim);
        const auto value = rig.tc->waitForSettled(productKirimsProvider);
        QVERIFY(value.hasError());
        const ProductKirimsException e = productKirimsException(value.error());
        QCOMPARE(int(e.error), error);
        QCOMPARE(e.message, value.error().message);
        // A lost connection brings no message from the service, yet the view must still get a text
        // to show.
        QVERIFY(!e.message.isEmpty());
    }

    // The first five sales of the page; a debt that carries no profit is no sale.
    void theSalesPreviewShowsFive() {
        ProductsRig rig;
        Json rows = Json::array();
        // Eighteen of the twenty rows are sales, so the limit of five is reached. Rows 2 and 4
        // have no profit, and row 3 has a profit of 0, which still makes it a sale.
        for (int i = 1; i <= 20; ++i) {
            Json row{{"id", i}, {"amount", 10}};
            if (i != 2 && i != 4) row["profit"] = i == 3 ? 0 : 1;
            rows.push_back(row);
        }
        rig.service.reply("GET", feedHistoryRoute, Reply::json(200, Json{{"data", rows}}));
        const auto preview = rig.tc->waitForSettled(salesHistoryPreviewProvider).value();
        QList<qint64> ids;
        for (const feed::FeedItem& item : preview) ids << item.id;
        // Rows 2 and 4 are passed over without using up a place, so the five places go to 1, 3, 5,
        // 6 and 7, in the feed's order.
        QCOMPARE(ids, (QList<qint64>{1, 3, 5, 6, 7}));
    }

    // The rows vary view, supplier and kind. The supplier goes along only when products are
    // searched, the source only in goods received and not for clients.
    void filterSearch_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("withSupplier");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("extra");  // after limit
        QTest::newRow("product under a supplier") << int(ProductStatsView::sales) << true
                                                  << int(ProductFilterKind::product) << QStringList{u"supplier_id=7"_s};
        QTest::newRow("supplier under a supplier")
            << int(ProductStatsView::stock) << true << int(ProductFilterKind::supplier) << QStringList{};
        QTest::newRow("product alone") << int(ProductStatsView::sales) << false << int(ProductFilterKind::product)
                                       << QStringList{};
        QTest::newRow("goods receipt supplier") << int(ProductStatsView::kirim) << false
                                                << int(ProductFilterKind::supplier) << QStringList{u"source=kirim"_s};
        QTest::newRow("goods receipt client")
            << int(ProductStatsView::kirim) << false << int(ProductFilterKind::client) << QStringList{};
    }
    void filterSearch() {
        QFETCH(int, view);
        QFETCH(bool, withSupplier);
        QFETCH(int, kind);
        QFETCH(QStringList, extra);
        ProductsRig rig;
        rig.service.reply("GET", productFilterOptionsRoute,
                          Reply::json(200, Json{{"data", {{{"id", 1}, {"name", "Bir"}}}}}));
        // The view comes first, because changing it can clear a supplier chosen earlier.
        rig.query().setView(ProductStatsView(view));
        if (withSupplier) rig.query().setSupplier(ali);
        const QList<ProductFilterOption> found =
            *rig.run(searchProductFilterOptions(rig.container(), u"olm"_s, ProductFilterKind(kind)));
        QCOMPARE(found, (QList<ProductFilterOption>{{1, u"Bir"_s}}));
        QCOMPARE(rig.queryOf("GET", productFilterOptionsRoute),
                 (QStringList{u"type="_s + productFilterKindWire(ProductFilterKind(kind)), u"search=olm"_s,
                              u"currency_id=5"_s, u"limit=20"_s} +
                  extra));
    }

    void aFailedSearchFindsNothing() {
        ProductsRig rig;
        rig.service.reply("GET", productFilterOptionsRoute, Reply::json(500, Json::object()));
        QVERIFY(rig.run(searchProductFilterOptions(rig.container(), QString(), ProductFilterKind::client))->isEmpty());
        // A search without a shop also gives an empty list, so the count shows that the request
        // was really sent. More than one request is accepted.
        QVERIFY(rig.count(productFilterOptionsRoute) >= 1);
    }
};

BEXLORA_TEST(ProductStatisticsControllerTest)
#include "product_statistics_controller_test.moc"
