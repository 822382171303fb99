/*
 * Checks the edit body by patching one stored record per table row, reading it through
 * SupplierTransactionDetail and comparing the resulting JSON as text. Each row names the patch,
 * the four form values and the exact body expected. Because the comparison is textual, the order
 * of keys and the way numbers are written count too.
 */
#include "features/suppliers/data/supplier_record_edit.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// An income of 150 000 paid by card on 4 March 2025 (the stored time is 10:00 local).
Json editStoredRecord() {
    // The amount is both text and negative, so rows that type "150 000" also check that it is read
    // as a number and compared without its sign.
    return Json{{"id", 11},
                {"type", "kirim"},
                {"amount", "-150000"},
                {"description", "Un 10 qop"},
                {"created_at", "2025-03-01T08:00:00"},
                {"business_date", "2025-03-04T10:00:00"},
                {"payment_method", "karta"}};
}
}  // namespace

class SupplierRecordEditTest : public QObject {
    Q_OBJECT
private slots:
    // Only what differs goes out; the stored amount counts by its size.
    void theBodyHoldsWhatChanged_data() {
        // A null in the patch removes the key and other values replace it, so "{}" leaves the
        // record as it is.
        QTest::addColumn<QString>("stored");  // JSON patched over editStoredRecord()
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("body");
        const QDate day(2025, 3, 4);
        QTest::newRow("nothing") << u"{}"_s << u"150 000"_s << u"karta"_s << u"Un 10 qop"_s << day << u"{}"_s;
        // The form shows "naqd" although nothing is stored, so saving it untouched still sends the
        // method.
        QTest::newRow("no stored method starts at naqd") << u"{\"payment_method\":null}"_s << u"150 000"_s << u"naqd"_s
                                                         << u"Un 10 qop"_s << day << u"{\"payment_method\":\"naqd\"}"_s;
        QTest::newRow("amount only") << u"{}"_s << u"200 000.5"_s << u"karta"_s << u"Un 10 qop"_s << day
                                     << u"{\"amount\":200000.5}"_s;
        QTest::newRow("a cleared amount is no change")
            << u"{}"_s << u""_s << u"karta"_s << u"Un 10 qop"_s << day << u"{}"_s;
        // Zero is a readable amount that differs from 150000, so it goes out, unlike the empty
        // text in the row before the last.
        QTest::newRow("zero is sent") << u"{}"_s << u"0"_s << u"karta"_s << u"Un 10 qop"_s << day
                                      << u"{\"amount\":0.0}"_s;
        QTest::newRow("description trimmed")
            << u"{}"_s << u"150 000"_s << u"karta"_s << u"  Un 10 qop \n"_s << day << u"{}"_s;
        // The blanks are trimmed to an empty text, which differs from the stored one and is sent
        // to clear it.
        QTest::newRow("description cleared")
            << u"{}"_s << u"150 000"_s << u"karta"_s << u"  "_s << day << u"{\"description\":\"\"}"_s;
        // A missing description counts as empty, so an empty field is no change.
        QTest::newRow("no stored description")
            << u"{\"description\":null}"_s << u"150 000"_s << u"karta"_s << u""_s << day << u"{}"_s;
        QTest::newRow("another day") << u"{}"_s << u"150 000"_s << u"karta"_s << u"Un 10 qop"_s << QDate(2025, 3, 5)
                                     << u"{\"business_date\":\"2025-03-05\"}"_s;
        QTest::newRow("created at stands in") << u"{\"business_date\":null}"_s << u"150 000"_s << u"karta"_s
                                              << u"Un 10 qop"_s << QDate(2025, 3, 1) << u"{}"_s;
        // The picked day equals the creation day and is sent all the same, because the synced
        // date, 20 February, is the one compared.
        QTest::newRow("synced before created")
            << u"{\"business_date\":\"\",\"synced_source_created_at\":\"2025-02-20T09:00:00\"}"_s << u"150 000"_s
            << u"karta"_s << u"Un 10 qop"_s << QDate(2025, 3, 1) << u"{\"business_date\":\"2025-03-01\"}"_s;
        // "soon" is not empty, so it is chosen as the date and then fails to parse. With no stored
        // day to compare, the form's day goes out.
        QTest::newRow("unreadable date is always sent")
            << u"{\"business_date\":\"soon\",\"created_at\":null}"_s << u"150 000"_s << u"karta"_s << u"Un 10 qop"_s
            << day << u"{\"business_date\":\"2025-03-04\"}"_s;
        // A day the picker cannot offer is kept, not moved into its range.
        QTest::newRow("a 2019 day kept") << u"{\"business_date\":\"2019-06-01\"}"_s << u"150 000"_s << u"karta"_s
                                         << u"Un 10 qop"_s << QDate(2019, 6, 1) << u"{}"_s;
        // The keys must appear in the order the body adds them, which is not alphabetical:
        // "payment_method" comes before "description".
        QTest::newRow("in the order given")
            << u"{\"payment_method\":null}"_s << u"1"_s << u"bank_hisob"_s << u"x"_s << QDate(2025, 3, 6)
            << u"{\"amount\":1.0,\"payment_method\":\"bank_hisob\",\"description\":\"x\",\"business_date\":\"2025-03-06\"}"_s;
    }
    void theBodyHoldsWhatChanged() {
        QFETCH(QString, stored);
        QFETCH(QString, amount);
        QFETCH(QString, method);
        QFETCH(QString, description);
        QFETCH(QDate, date);
        QFETCH(QString, body);
        Json json = editStoredRecord();
        json.merge_patch(Json::parse(stored.toStdString()));
        // The record is wrapped in "data", the shape in which the service's answer carries it.
        const SupplierTransactionDetail record = SupplierTransactionDetail::fromJson(Json{{"data", json}});
        // This equality holds only while no row stores "naqd" itself; such a row would make the
        // left side true and the right side false.
        QCOMPARE(supplierRecordStartMethod(record) == u"naqd",
                 !record.paymentMethod || record.paymentMethod->isEmpty());
        const Json sent = supplierRecordEditBody(record, {amount, method, description, date});
        QCOMPARE(QString::fromStdString(sent.dump()), body);
    }
};

BEXLORA_TEST(SupplierRecordEditTest)
#include "supplier_record_edit_test.moc"
