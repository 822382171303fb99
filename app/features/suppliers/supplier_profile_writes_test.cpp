/*
 * Runs the profile writes against scripted service replies through supplierstest::Rig. Each test
 * signs in, sets its replies, runs a task to its end and checks both the outcome and what reached
 * the service.
 */
#include "features/suppliers/supplier_profile_writes.h"

#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
// The placeholders in braces become named request parameters, which is how a test reads back the
// shop a request went to.
const QString profileWritesSeenRoute = u"api/mobile/shops/{shop}/suppliers/{id}/mark-transactions-seen"_s;
const QString profileWritesDetailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
}  // namespace

class SupplierProfileWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Without a shop the mark is skipped and nothing goes; the other writes go to shop 0.
    void withoutAShop() {
        supplierstest::Rig rig;
        rig.signIn();
        // An empty shop list leaves no shop to select, so the shop id reads as 0.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("POST", profileWritesSeenRoute, Reply::json(200, Json::object()));
        rig.service.reply("DELETE", profileWritesDetailRoute, Reply::json(200, Json{{"message", "O'chirildi"}}));
        const SupplierProfileOutcome seen = rig.run(markSupplierTransactionsSeen(rig.container(), 7)).value();
        QCOMPARE(seen.status, SupplierProfileOutcome::Status::skipped);
        // A good reply was set for this route, so the zero count shows that the skip came from the
        // write itself.
        QCOMPARE(rig.service.count("POST", profileWritesSeenRoute), 0);
        const SupplierDeleteOutcome deleted = rig.run(deleteSupplier(rig.container(), 7, false)).value();
        QVERIFY(deleted.outcome.done());
        QCOMPARE(deleted.message, u"O'chirildi"_s);
        const auto request = rig.service.lastRequest("DELETE", profileWritesDetailRoute);
        QCOMPARE(request->params.value(u"shop"_s), u"0"_s);
        // With excludeFromStatistics false the deletion's body is an empty object: the flag is
        // left out, not sent as false.
        QCOMPARE(request->json().dump(), "{}");
    }

    // A refusal carries the service's answer.
    void aRefusalCarriesTheAnswer() {
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/shops/{shop}/supplier-transactions/sync/"_s,
                          Reply::json(422, Json{{"message", "Sinxronlab bo'lmadi"}}));
        const SupplierSyncOutcome synced = rig.run(syncSupplierTransactions(rig.container(), 7)).value();
        QCOMPARE(synced.outcome.status, SupplierProfileOutcome::Status::refused);
        QCOMPARE(synced.outcome.failure->message, u"Sinxronlab bo'lmadi"_s);
        // A refused sync leaves the count empty, which differs from a count of zero.
        QVERIFY(!synced.syncedCount);
    }
};

BEXLORA_TEST(SupplierProfileWritesTest)
#include "supplier_profile_writes_test.moc"
