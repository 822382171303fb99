/*
 * Tests how a refusal is recognised as a stock shortage, and which data is loaded again after an
 * order is answered. The first part feeds hand-made failures to outOfStockOf; the second sends the
 * same draft three times against a fake service and counts the GET requests that follow each
 * answer.
 */
#include "features/suppliers/supplier_catalog_writes.h"

#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString catalogWritesOrderRoute = u"api/mobile/shops/{shop}/user-orders"_s;
const QString catalogWritesCatalogRoute = u"api/mobile/shops/{shop}/suppliers/{id}/catalog"_s;

// The kind and the message are fixed because outOfStockOf looks only at the status code and the
// raw body.
ApiFailure catalogWritesFailure(std::optional<int> status, Json body) {
    return ApiFailure{ApiFailureKind::validation, u"x"_s, status, std::make_shared<const Json>(std::move(body))};
}
}  // namespace

class SupplierCatalogWritesTest : public QObject {
    Q_OBJECT
private slots:
    void outOfStock_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("productId");  // 0: none
        // The id arrives as the text "5" and still has to come out as the number 5.
        QTest::newRow("named") << 422 << uR"({"error":{"code":"out_of_stock","product_id":"5"}})"_s << true
                               << qint64(5);
        QTest::newRow("unnamed") << 422 << uR"({"error":{"code":"out_of_stock"}})"_s << true << qint64(0);
        // The body is a complete match, so this row fails on the status alone.
        QTest::newRow("another status") << 409 << uR"({"error":{"code":"out_of_stock","product_id":5}})"_s << false
                                        << qint64(0);
        QTest::newRow("another code") << 422 << uR"({"error":{"code":"closed","product_id":5}})"_s << false
                                      << qint64(0);
        // The right word in the wrong place: error must be an object with a code, not the code
        // itself.
        QTest::newRow("error as text") << 422 << uR"({"error":"out_of_stock"})"_s << false << qint64(0);
        QTest::newRow("body not a map") << 422 << uR"(["out_of_stock"])"_s << false << qint64(0);
    }
    void outOfStock() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, found);
        QFETCH(qint64, productId);
        const std::optional<SupplierOutOfStock> got =
            outOfStockOf(catalogWritesFailure(status, Json::parse(body.toStdString())));
        QCOMPARE(got.has_value(), found);
        if (found) QCOMPARE(got->productId, productId ? std::optional<qint64>(productId) : std::nullopt);
    }

    // Sent: the supplier's orders reload. Out of stock: its catalog does, and the outcome says
    // which product; any other refusal reloads nothing.
    void reloadsWhatTheAnswerChanged() {
        supplierstest::Rig rig;
        rig.signIn();
        // Both subscriptions are held to the end of the test, so that an invalidated provider is
        // loaded again and shows up as a countable request.
        const Subscription catalog = rig.container().listen(supplierCatalogProvider(7), [] {});
        const Subscription orders = rig.container().listen(supplierOrdersProvider(7), [] {});
        rig.tc->settle();
        // The pair holds the catalog requests first and the order requests second.
        const auto counts = [&rig] {
            return std::pair{rig.service.count("GET", catalogWritesCatalogRoute),
                             rig.service.count("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s)};
        };
        // Taken after the first loads have settled, so those are part of the baseline and later
        // differences come from the writes.
        const auto before = counts();
        // The note is two blanks, which must not reach the service; the body compared at the end
        // has no note.
        const SupplierOrderDraft draft{.supplierId = 7, .lines = {{3, 2}}, .note = u"  "_s};

        rig.service.reply("POST", catalogWritesOrderRoute,
                          Reply::json(422, Json{{"message", "Yetarli emas"},
                                                {"error", {{"code", "out_of_stock"}, {"product_id", 3}}}}));
        const SupplierOrderOutcome short_ = rig.run(placeSupplierOrder(rig.container(), draft)).value();
        rig.tc->settle();
        QVERIFY(!short_.sent());
        QCOMPARE(short_.failure->message, u"Yetarli emas"_s);
        QCOMPARE(short_.outOfStock, SupplierOutOfStock{3});
        // The stock refusal adds one catalog request and leaves the orders alone.
        QCOMPARE(counts(), std::pair(before.first + 1, before.second));

        rig.service.reply("POST", catalogWritesOrderRoute, Reply::json(500, Json{{"message", "Xato"}}));
        const SupplierOrderOutcome failed = rig.run(placeSupplierOrder(rig.container(), draft)).value();
        rig.tc->settle();
        QVERIFY(!failed.outOfStock);
        // The numbers are the same as after the first answer: a 500 without an error object adds
        // no request of either kind.
        QCOMPARE(counts(), std::pair(before.first + 1, before.second));

        rig.service.reply("POST", catalogWritesOrderRoute,
                          Reply::json(201, Json{{"data", {{"id", 81}, {"status", "pending"}}}}));
        const SupplierOrderOutcome sent = rig.run(placeSupplierOrder(rig.container(), draft)).value();
        rig.tc->settle();
        QVERIFY(sent.sent());
        QCOMPARE(sent.order->id, 81);
        // Counts run on from the baseline, so the catalog's one extra request is still the one
        // from the stock refusal, and the orders now have their first.
        QCOMPARE(counts(), std::pair(before.first + 1, before.second + 1));
        // The bodies are compared as text, so the order of the keys matters too. The line {3, 2}
        // becomes product 3 with quantity 2, and the unset delivery time leaves no key.
        QCOMPARE(QString::fromStdString(rig.service.lastRequest("POST", catalogWritesOrderRoute)->json().dump()),
                 uR"({"supplier_id":7,"items":[{"product_id":3,"quantity":2}]})"_s);
    }
};

BEXLORA_TEST(SupplierCatalogWritesTest)
#include "supplier_catalog_writes_test.moc"
