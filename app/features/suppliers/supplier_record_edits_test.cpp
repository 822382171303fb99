/*
 * Checks the record edits and the delivery lookup against scripted replies, with shop 3 selected.
 * The lookup runs over a table of receipt bodies. The edit test takes one record through
 * unchanged, refused and accepted in turn, counting requests to see what was sent and what was
 * reloaded.
 */
#include "features/suppliers/supplier_record_edits.h"

#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString editsInvoiceRoute = u"api/mobile/shops/{shop}/supplier-invoices/{id}"_s;
const QString editsRecordRoute = u"api/mobile/shops/{shop}/supplier-transactions/{id}"_s;

// A rig that is signed in with shop 3 selected, so requests carry a real shop id and not 0.
struct EditsRig : supplierstest::Rig {
    EditsRig() {
        signIn();
        // The extra pair of braces makes data an array holding one shop object; with one pair
        // fewer it would be the object itself.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        selectShop(3);
    }
};
}  // namespace

class SupplierRecordEditsTest : public QObject {
    Q_OBJECT
private slots:
    // A cancelled receipt has left its delivery; "group_id" stands in for "delivery_group_id".
    void theDeliveryOfAReceipt_data() {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<qint64>("group");  // 0: none
        QTest::newRow("in a delivery") << u"{\"data\":{\"id\":5,\"delivery_group_id\":9}}"_s << qint64(9);
        // Covers two variations at once: the other key name, and a receipt that isn't wrapped in
        // data.
        QTest::newRow("old key, bare body") << u"{\"id\":5,\"group_id\":4}"_s << qint64(4);
        QTest::newRow("cancelled") << u"{\"data\":{\"id\":5,\"delivery_group_id\":9,\"is_cancelled\":true}}"_s
                                   << qint64(0);
        QTest::newRow("in none") << u"{\"data\":{\"id\":5}}"_s << qint64(0);
    }
    void theDeliveryOfAReceipt() {
        QFETCH(QString, invoice);
        QFETCH(qint64, group);
        EditsRig rig;
        rig.service.reply("GET", editsInvoiceRoute, Reply::json(200, Json::parse(invoice.toStdString())));
        const ApiResult<std::optional<qint64>> found = *rig.run(supplierReceiptDeliveryGroup(rig.container(), 5));
        QVERIFY(found.isSuccess());
        // An absent group becomes 0 here to fit the table's plain number column, so a row's 0
        // means none.
        QCOMPARE(found.data().value_or(0), group);
        QCOMPARE(rig.service.lastRequest("GET", editsInvoiceRoute)->params.value(u"shop"_s), u"3"_s);
    }

    // An unchanged edit sends nothing; a refused one brings the service's message and reloads
    // nothing; a taken one reloads the record.
    void anEditsOutcomes() {
        EditsRig rig;
        rig.service.reply("GET", editsRecordRoute,
                          Reply::json(200, Json{{"data",
                                                 {{"id", 11},
                                                  {"type", "chiqim"},
                                                  {"amount", 500},
                                                  {"payment_method", "karta"},
                                                  {"business_date", "2025-03-04"}}}}));
        const SupplierTransactionDetail record = rig.tc->waitForSettled(supplierTransactionDetailProvider(11)).value();
        // Held to the end of the test so that the detail stays watched; a reload after an edit
        // then shows up as another GET.
        const Subscription shown = rig.container().listen(supplierTransactionDetailProvider(11),
                                                          [](const AsyncValue<SupplierTransactionDetail>&) {});
        // Taken after the first load, so the later checks compare with this baseline: equal after
        // the refusal, one more after the success.
        const qsizetype loads = rig.service.count("GET", editsRecordRoute);
        // The text 500 equals the stored amount, and the method and date match too, so no PATCH
        // may go out.
        auto outcome =
            *rig.run(editSupplierRecord(rig.container(), 7, record, {u"500"_s, u"karta"_s, {}, QDate(2025, 3, 4)}));
        QCOMPARE(outcome.result, SupplierRecordChange::unchanged);
        QCOMPARE(rig.service.count("PATCH", editsRecordRoute), 0);

        rig.service.reply("PATCH", editsRecordRoute, Reply::json(422, Json{{"message", "Summa noto'g'ri"}}));
        // Has to be set before the refused edit runs. QtTest also fails the test if the announced
        // message never appears.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        outcome =
            *rig.run(editSupplierRecord(rig.container(), 7, record, {u"600"_s, u"karta"_s, {}, QDate(2025, 3, 4)}));
        QCOMPARE(outcome.result, SupplierRecordChange::failed);
        QCOMPARE(outcome.failure->message, u"Summa noto'g'ri"_s);
        // Gives a wrongly started reload the time to reach the service; without it the equal count
        // could pass too early.
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", editsRecordRoute), loads);

        // Takes the place of the 422 reply on the same route, so the same edit now succeeds.
        rig.service.reply("PATCH", editsRecordRoute, Reply::json(200, Json{{"message", "Yozuv o'zgartirildi"}}));
        outcome =
            *rig.run(editSupplierRecord(rig.container(), 7, record, {u"600"_s, u"karta"_s, {}, QDate(2025, 3, 4)}));
        QCOMPARE(outcome.result, SupplierRecordChange::done);
        QCOMPARE(outcome.message.value_or(QString()), u"Yozuv o'zgartirildi"_s);
        // Only the amount differs from the record, so the unchanged payment method and date are
        // absent. It prints as 600.0 because it is sent as a floating-point number.
        QCOMPARE(QString::fromStdString(rig.service.lastRequest("PATCH", editsRecordRoute)->json().dump()),
                 u"{\"amount\":600.0}"_s);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", editsRecordRoute), loads + 1);
    }
};

BEXLORA_TEST(SupplierRecordEditsTest)
#include "supplier_record_edits_test.moc"
