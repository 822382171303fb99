/*
 * Checks the confirmation readers against small literal JSON texts, with missing and wrongly typed
 * values among them. A table-driven test crosses direction with type, a second one reads single
 * fields, and the third covers pages, counts, details and the reject-all result. No network or
 * repository is involved.
 */
#include "features/transaction_confirmation/data/confirmation_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
TransactionConfirmation confirmationOf(const QString& json) {
    return TransactionConfirmation::fromJson(Json::parse(json.toStdString()));
}
}  // namespace

class ConfirmationModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Whose income it is follows the direction; a warehouse intake is only the JSON true.
    void incomeByDirectionAndType_data() {
        // Qt Test runs the function of the same name without _data once per row; the column names
        // and types must match its QFETCH lines.
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("income");
        QTest::addColumn<bool>("debt");
        QTest::newRow("no direction, debt") << uR"({"type":"debt"})"_s << true << true;
        QTest::newRow("no direction, repayment") << uR"({"type":"repayment"})"_s << false << false;
        // An explicit null has to behave like an absent direction and keep the default, client to
        // supplier.
        QTest::newRow("null direction, debt") << uR"({"type":"debt","direction":null})"_s << true << true;
        QTest::newRow("to client, repayment")
            << uR"({"type":"repayment","direction":"supplier_to_client"})"_s << true << false;
        // The debt column stays true while the income turns false: isDebt looks at the type alone.
        QTest::newRow("to client, debt") << uR"({"type":"debt","direction":"supplier_to_client"})"_s << false << true;
        // Without a type the record is neither income nor a debt.
        QTest::newRow("no type") << uR"({})"_s << false << false;
    }
    void incomeByDirectionAndType() {
        QFETCH(QString, json);
        QFETCH(bool, income);
        QFETCH(bool, debt);
        const TransactionConfirmation c = confirmationOf(json);
        QCOMPARE(c.isRecipientIncome(), income);
        QCOMPARE(c.isDebt(), debt);
    }

    void fieldsReadTolerantly() {
        // Nearly every value here has an unexpected kind: numbers sent as text, a fraction for a
        // shop id, 1 for a flag, a number for a name and a list for the summary. The reading must
        // still succeed, field by field.
        const TransactionConfirmation c = confirmationOf(
            uR"({"id":"17","amount":"1250.50","client_shop_id":17.9,"is_warehouse_intake":1,"shop_name":5,
                 "sale_summary":[],"created_at":"2025-01-02T10:00:00Z"})"_s);
        QCOMPARE(c.id, 17);
        QCOMPARE(c.amount, 1250.5);
        // A fractional JSON number is cut to its whole part, 17.9 to 17.
        QCOMPARE(c.clientShopId, 17);
        QVERIFY(!c.isWarehouseIntake);
        QCOMPARE(c.shopName, u"5"_s);
        QVERIFY(!c.saleSummary);
        // The document names no direction, so this is the default.
        QCOMPARE(c.direction, u"client_to_supplier"_s);
        // Only the two known ways are kept.
        QCOMPARE(confirmationOf(uR"({"direction":"Supplier_to_client"})"_s).direction, u"client_to_supplier"_s);
        QCOMPARE(confirmationOf(uR"({"direction":"supplier_to_client"})"_s).direction, u"supplier_to_client"_s);
        QCOMPARE(c.createdAt, u"2025-01-02T10:00:00Z"_s);
        QVERIFY(confirmationOf(uR"({"is_warehouse_intake":true,"sale_summary":{}})"_s).isWarehouseIntake);
        // An empty object is enough for a summary to exist, in contrast to the list above.
        QVERIFY(confirmationOf(uR"({"sale_summary":{}})"_s).saleSummary);
        QVERIFY(!confirmationOf(uR"({"amount":"abc","id":"1.5"})"_s).amount);
        // Text must hold a whole number to be an id, so "1.5" is dropped although the plain number
        // 17.9 was cut and kept.
        QVERIFY(!confirmationOf(uR"({"id":"1.5"})"_s).id);
    }

    void pagesCountsAndDetails() {
        // Only the middle entry is an object, so one item remains; the last page arrives as text
        // and is still read as 3.
        const ConfirmationsPageData page =
            ConfirmationsPageData::fromJson(Json::parse(R"({"data":[5,{"id":1},"x"],"meta":{"last_page":"3"}})"));
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items[0].id, 1);
        QCOMPARE(page.lastPage, 3);
        QVERIFY(!ConfirmationsPageData::fromJson(Json::parse(R"({"data":null})")).lastPage);
        QVERIFY(ConfirmationsPageData::fromJson(Json::object()).items.isEmpty());
        // An object under "data" is refused, whereas the null and the missing key just above give
        // an empty page.
        QVERIFY_THROWS_EXCEPTION(std::exception, ConfirmationsPageData::fromJson(Json::parse(R"({"data":{}})")));

        QCOMPARE(confirmationCountOf(Json::parse(R"({"count":"5"})")), 5);
        QCOMPARE(confirmationCountOf(Json::parse(R"({"count":7})")), 7);
        QCOMPARE(confirmationCountOf(Json::object()), 0);
        // A count nested under "data" is not looked for, so the result is 0 and not 4.
        QCOMPARE(confirmationCountOf(Json::parse(R"({"data":{"count":4}})")), 0);
        QCOMPARE(confirmationCountOf(Json::parse(R"({"count":"-4"})")), 0);
        // Negative counts are raised to 0 one by one, so they cannot lower a sum taken over
        // several batches.
        QCOMPARE(RejectAllResult::fromJson(Json::parse(R"({"data":{"rejected":-2,"remaining":"5","skipped":-1}})")),
                 (RejectAllResult{0, 5, 0}));

        const ConfirmationDetails d = ConfirmationDetails::fromJson(Json::parse(
            R"({"data":{"sender_user":{"name":"Ali","phone":"998901112233"},"sender_shop":{"name":"Nur"}}})"));
        QCOMPARE(d.senderUserName, u"Ali"_s);
        QCOMPARE(d.senderShopName, u"Nur"_s);
        // Parts the answer leaves out stay unset instead of becoming empty text or an empty
        // record.
        QVERIFY(!d.senderShopAddress && !d.transactionConfirmation);
        QCOMPARE(ConfirmationDetails::fromJson(Json::parse(R"({"data":{"transaction_confirmation":{"id":9}}})"))
                     .transactionConfirmation->id,
                 9);

        // Text that is no number counts as 0, while "2" is read as a number.
        QCOMPARE(RejectAllResult::fromJson(Json::parse(R"({"data":{"rejected":3,"remaining":"2","skipped":"x"}})")),
                 (RejectAllResult{3, 2, 0}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below for its
// meta-object to be defined.
BEXLORA_TEST(ConfirmationModelsTest)
#include "confirmation_models_test.moc"
