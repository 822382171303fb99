/*
 * Runs the rental repository and the controller's writes against the demo service, whose seeded
 * data answers instead of scripted replies. The rig signs in the demo user, selects the owned shop
 * and finds a client there; the tests send writes through the controller and read the outcome back
 * through the repository. Expected counts rest on the seed, five agreements for this client, so a
 * change to the demo data changes them.
 */
#include "features/rentals/rentals_controller.h"

#include "core/shop/shop_test_support.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/rentals.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The demo shop's first client, who holds the seeded agreements.
qint64 rentalsDemoClient() {
    // This world is a second one, apart from the service's, so the id fits only while the seed
    // gives the same ids each time. With no client in the owned shop the result is 0.
    const devserver::DemoWorld world;
    for (const auto& [id, client] : world.ledger.data().clients)
        if (client.shopId == devserver::demoOwnedShopId) return id;
    return 0;
}

struct RentalsDemoRig : shoptest::Rig {
    RentalsDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false}) {
        signIn(devserver::DemoAuth::demoUserId);
        selectShop(devserver::demoOwnedShopId);
    }
    qint64 client = rentalsDemoClient();
};

// The other fields are fixed and acceptable, so the typed rate alone decides whether the service
// takes the agreement. Being open-ended, it sets no number of periods.
NewRental rentalsDemoNew(const QString& typedRate) {
    NewRental r;
    r.rentalFrequency = u"weekly"_s;
    r.ratePerPeriod = rentalAmountText(typedRate);
    r.currencyId = 1;
    r.startDate = u"2026-03-01"_s;
    r.customerName = u"Ali Valiyev"_s;
    r.propertyName = u"Ombor 2"_s;
    r.isOpenEnded = true;
    return r;
}

}  // namespace

// The program's readers and writes against the demo service.
class RentalsDemoTest : public QObject {
    Q_OBJECT
private slots:
    // Every seeded agreement reads, a running one with "cancelled_reason": null among them.
    void everySeededAgreementReads() {
        RentalsDemoRig rig;
        RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
        const auto list = rig.run(repo.getAll(rig.client, std::nullopt, 1));
        QVERIFY(list && list->isSuccess());
        QCOMPARE(list->data().size(), 5);
        for (const RentalItem& row : list->data()) {
            const auto details = rig.run(repo.getDetails(rig.client, *row.id, 1));
            QVERIFY(details && details->isSuccess());
            QCOMPARE(details->data().status, row.status);
            QVERIFY(details->data().idsKnown());
            const auto payments = rig.run(repo.getPayments(rig.client, *row.id, 1));
            QVERIFY(payments && payments->isSuccess());
        }
        const RentalDetails open = rig.run(repo.getDetails(rig.client, devserver::demoRentalOpenEnded, 1))->data();
        QVERIFY(open.canReturn());
        QVERIFY(!open.cancelledReason);
        QCOMPARE(RentalActions::of(open), (RentalActions{true, true, true, true}));
    }

    // An amount the service cannot read comes back with its message; a readable one is created.
    void creatingThroughTheController() {
        RentalsDemoRig rig;
        // The 422 checked below shows that the amount went out and was turned down by the service,
        // not held back in the controller as notSent.
        const RentalWriteOutcome refused =
            *rig.run(createRental(rig.container(), rig.client, rentalsDemoNew(u"1,500.25"_s)));
        QVERIFY(refused.isFailed());
        QCOMPARE(refused.failure->statusCode, 422);
        QVERIFY(!refused.message().isEmpty());
        const RentalWriteOutcome made =
            *rig.run(createRental(rig.container(), rig.client, rentalsDemoNew(u"1500,5"_s)));
        QVERIFY(made.isDone());
        RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
        // Five seeded agreements and the one just made; the refused one left nothing behind.
        QCOMPARE(rig.run(repo.getAll(rig.client, std::nullopt, 1))->data().size(), 6);
    }

    // Yesterday: inside every window the service allows, whenever the day turns.
    void theLifecycleThroughTheController() {
        RentalsDemoRig rig;
        RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
        // open stays as it was read here, so each later state has to be fetched again.
        const RentalDetails open = rig.run(repo.getDetails(rig.client, devserver::demoRentalOpenEnded, 1))->data();
        NewRentalPayment payment;
        payment.amount = rentalAmountText(u"150 000"_s);
        payment.currencyId = 1;
        payment.paymentDate = rentalWireDate(QDate::currentDate().addDays(-1));
        QVERIFY(rig.run(addRentalPayment(rig.container(), open, payment))->isDone());
        // One seeded payment and the one just added.
        QCOMPARE(rig.run(repo.getPayments(rig.client, *open.id, 1))->data().size(), 2);
        QVERIFY(rig.run(returnRental(rig.container(), open, QDate::currentDate().addDays(-1)))->isDone());
        const RentalDetails back = rig.run(repo.getDetails(rig.client, *open.id, 1))->data();
        QVERIFY(back.returnedOn);
        QVERIFY(back.settledTotal);
        QVERIFY(!back.canReturn());
        // A returned agreement still takes a new document id, stored without the outer blanks.
        QVERIFY(rig.run(updateRentalDocumentId(rig.container(), back, u" SH-9 "_s))->isDone());
        QCOMPARE(rig.run(repo.getDetails(rig.client, *open.id, 1))->data().documentId, u"SH-9"_s);
        // The open-ended agreement has been returned by now, so the cancel is tried on another
        // one.
        const RentalDetails fixed = rig.run(repo.getDetails(rig.client, devserver::demoRentalFixedTerm, 1))->data();
        QVERIFY(rig.run(cancelRental(rig.container(), fixed, u" late "_s))->isDone());
        const RentalDetails cancelled = rig.run(repo.getDetails(rig.client, *fixed.id, 1))->data();
        QVERIFY(cancelled.isCancelled());
        QCOMPARE(RentalActions::of(cancelled), (RentalActions{false, false, false, true}));
    }
};

BEXLORA_TEST(RentalsDemoTest)
#include "rentals_demo_test.moc"
