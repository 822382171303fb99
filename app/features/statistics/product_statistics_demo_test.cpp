/*
 * Runs the statistics repository against the demo service and checks the parsed product answers
 * for the owned shop. Each test builds its own rig, signs in, sets the day and selects the shop
 * before the first repository call. Results are read by waiting on the repository's task and then
 * taking its data or failure. Raw calls through the API client change the service between reads,
 * so the same request can be compared before and after a change.
 */
#include "features/statistics/product_statistics_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/time/clock.h"
#include "devserver/demo/statistics.h"
#include "devserver/demo/world.h"
#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

namespace {
// The rig's day and the requested date ranges both come from this local day of the system clock,
// so they agree with each other.
QDate productsDemoToday() { return format::localDay(Clock::system().nowMs()); }

// Sends a raw request through the container's API client and waits for it. The body is mapped to
// Unit, so a caller learns only whether the call succeeded or how it failed.
template <class F>
ApiResult<Unit> productsDemoCall(Rig& rig, F call) {
    auto ignore = [](const Json&) { return Unit{}; };
    return *rig.run(rig.container().read(apiClientProvider).call(call, ignore));
}
}  // namespace

// The readers over what the demo service answers for the owned shop's products.
class ProductStatisticsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theOwnedShopsProducts() {
        const QDate today = productsDemoToday();
        Rig rig(true);
        rig.signIn();
        rig.setToday(today);
        rig.selectShop(devserver::demoOwnedShopId);
        StatisticsRepository& repo = rig.repo();
        const qint64 shop = devserver::demoOwnedShopId;
        const QString from = u"2020-01-01"_s;
        const QString to = format::isoDay(today);

        // The same day serves as start and end, which asks for a one-day range.
        const ProductStatistics stock = rig.run(repo.getProductStatistics(shop, 1, u"cost"_s, to, to))->data();
        QVERIFY(stock.stockValue.selling > 0);
        QVERIFY(!stock.bySupplier.isEmpty());
        QCOMPARE(stock.deadDays, 30);
        QVERIFY(stock.coverage);

        // The month's sales are what the tills wrote, also of names the warehouse does not hold.
        const QString monthAgo = format::isoDay(today.addDays(-29));
        // Counted with both ends, 29 days back makes a 30-day span: 30 June gives 1 June.
        const DailyProductSales month = rig.run(repo.getDailyProductSales(shop, 1, monthAgo, to))->data();
        QVERIFY(month.items.size() > 1);
        QCOMPARE(month.totals.products, int(month.items.size()));
        const ProductStatistics sold = rig.run(repo.getProductStatistics(shop, 1, u"selling"_s, monthAgo, to))->data();
        QVERIFY(!sold.topSelling.isEmpty());

        const ProductKirims kirims = rig.run(repo.getProductKirims(shop, 1, from, to))->data();
        QVERIFY(kirims.totals.kirims > 0);
        // The lower bound matters as well: an empty history would let the loop below pass without
        // comparing anything.
        QVERIFY(kirims.history.size() <= 5 && !kirims.history.isEmpty());
        // Newest first, with equal dates allowed. It starts at 1 because each entry is compared
        // with the one before it, and every compared entry needs a date.
        for (qsizetype i = 1; i < kirims.history.size(); ++i)
            QVERIFY(*kirims.history[i - 1].date >= *kirims.history[i].date);
        QVERIFY(!kirims.topSuppliers.isEmpty());

        // The suppliers received from, and the products under one of them.
        const QList<ProductFilterOption> suppliers =
            rig.run(repo.searchProductFilterOptions(shop, 1, u"supplier"_s, QString(), std::nullopt, u"kirim"_s))
                ->data();
        QVERIFY(!suppliers.isEmpty());
        // Taking the first supplier relies on the check above that the list is not empty, since a
        // failed QVERIFY leaves the test.
        const qint64 supplierId = *kirims.topSuppliers.first().supplierId;
        const QList<ProductFilterOption> products =
            rig.run(repo.searchProductFilterOptions(shop, 1, u"product"_s, QString(), supplierId))->data();
        QVERIFY(!products.isEmpty());
        // A search without matches is a successful answer with an empty list, so its data can be
        // read like any other.
        const QList<ProductFilterOption> none =
            rig.run(repo.searchProductFilterOptions(shop, 1, u"client"_s, u"no such name at all"_s))->data();
        QVERIFY(none.isEmpty());

        // A supplier known, then deleted: the selection forgets it and its product.
        const ProductStatistics filtered =
            rig.run(repo.getProductStatistics(shop, 1, u"cost"_s, to, to, supplierId, products.first().id))->data();
        QCOMPARE(filtered.filterSelection.supplier->id, supplierId);
        QCOMPARE(filtered.filterSelection.product->id, products.first().id);
        const QString path = u"api/mobile/shops/%1/suppliers/%2"_s.arg(shop).arg(supplierId);
        // The deletion comes after the other checks because they need this supplier. The request
        // that follows repeats the same two ids, so only the deletion accounts for the different
        // selection.
        QVERIFY(productsDemoCall(rig, [path](RequestClient& c) { return c.del(path); }).isSuccess());
        const ProductStatistics forgotten =
            rig.run(repo.getProductStatistics(shop, 1, u"cost"_s, to, to, supplierId, products.first().id))->data();
        QVERIFY(!forgotten.filterSelection.supplier);
        QVERIFY(!forgotten.filterSelection.product);
    }

    // Checks how a switched-off service reaches the caller: a 404 that productKirimsException
    // turns into the unavailable error. Switching it on again must make the same one-day request
    // succeed.
    void theKirimsSwitch() {
        Rig rig(true);
        rig.signIn();
        rig.setToday(productsDemoToday());
        rig.selectShop(devserver::demoOwnedShopId);
        // QVERIFY returns from the enclosing function, which here is the lambda: a failed post is
        // recorded, but the test body carries on.
        const auto flip = [&](bool on) {
            const QString path = devserver::demoProductStatisticsSwitchRoute;
            QVERIFY(productsDemoCall(rig, [path, on](RequestClient& c) {
                        return c.post(path, Json{{"kirims", on}});
                    }).isSuccess());
        };
        const QString day = format::isoDay(productsDemoToday());
        flip(false);
        const auto off = rig.run(rig.repo().getProductKirims(devserver::demoOwnedShopId, 1, day, day));
        QCOMPARE(off->failure().statusCode, 404);
        QCOMPARE(productKirimsException(off->failure()).error, ProductKirimsError::unavailable);
        flip(true);
        QVERIFY(rig.run(rig.repo().getProductKirims(devserver::demoOwnedShopId, 1, day, day))->isSuccess());
    }
};

BEXLORA_TEST(ProductStatisticsDemoTest)
#include "product_statistics_demo_test.moc"
