/*
 * Checks how a delivery group's JSON becomes the dialogs' data and then the arguments of a
 * revising goods-receipt form. The payment mapping runs over a table of rows, while the group and
 * revision cases build one small JSON text and compare the fields read from it. The cases share no
 * state, so they can run in any order.
 */
#include "features/kirim/data/kirim_detail_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
Json kdmJson(const char* text) { return Json::parse(text); }
}  // namespace

class KirimDetailModelsTest : public QObject {
    Q_OBJECT
private slots:
    // An empty method column stands for no mapping, since paymentTypes() turns a missing result
    // into an empty string before comparing.
    void paymentTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("method");
        QTest::newRow("cash") << u"cash"_s << u"naqd"_s;
        QTest::newRow("debt") << u"debt"_s << u"nasiya"_s;
        QTest::newRow("card") << u"card"_s << u"karta"_s;
        QTest::newRow("transfer") << u"transfer"_s << u"bank_hisob"_s;
        QTest::newRow("unknown") << u"click"_s << QString();
        // The match is case-sensitive: "cash" gives "naqd", "CASH" gives nothing.
        QTest::newRow("upper case") << u"CASH"_s << QString();
    }
    void paymentTypes() {
        QFETCH(QString, type);
        QFETCH(QString, method);
        QCOMPARE(kirimMethodFromType(type).value_or(QString()), method);
    }

    // What is no object is skipped; a receipt's code falls back to its id, a later one wins; a
    // total keeps its amount's text and its currency as sent.
    void theGroupAsShown() {
        const DeliveryGroup g = DeliveryGroup::fromJson(kdmJson(R"({
            "invoices": [7, {"id": 1, "currency_id": 1, "currency": {"code": "UZS"}},
                         {"id": 2, "currency_id": 3, "items": [{"id": 5, "cost_locked": true}]},
                         {"id": 4, "currency_id": 1, "currency": {"code": "SUM"}, "is_cancelled": true},
                         {"id": 6, "items": "no list"}],
            "totals": ["x", {"amount": "1250.50", "currency_id": "9"}, {"amount": 7.5, "currency_id": 1}]})"));
        QCOMPARE(g.invoices.size(), 3);
        // Receipts 1 and 4 share currency 1, so "SUM" replaces "UZS"; receipt 2 brings no code, so
        // currency 3 is shown as "3".
        QCOMPARE(g.currencyCodes(), (QMap<qint64, QString>{{1, u"SUM"_s}, {3, u"3"_s}}));
        QVERIFY(g.anyCancelled());
        // The lock sits on an item of receipt 2, so the answer has to come from the items and not
        // from the receipt itself.
        QVERIFY(g.anyCostLocked());
        QCOMPARE(g.totals.size(), 2);
        // The id sent as the string "9" is read as the number 9, while currencyText keeps the
        // text.
        QCOMPARE(g.totals[0], (DeliveryGroupTotal{u"1250.50"_s, 9, u"9"_s}));
        QCOMPARE(g.totals[1].amount, u"7.5"_s);
        QCOMPARE(DeliveryGroup::fromJson(kdmJson(R"({"invoices": {"id": 1}})")).invoices.size(), 0);
    }

    // A line without a product object is made of its ids and name; without receipts there is
    // nothing to revise.
    void aRevisionOfBareLines() {
        const std::optional<KirimFormArgs> args =
            deliveryRevisionArgs(kdmJson(R"({"invoices": [{"currency_id": 2, "supplier": {"is_opening_stock": true},
                                       "items": [{"product_id": 12, "product_name": "Tuz", "base_unit_id": 4,
                                                  "quantity": "2.000", "unit_price": 3000, "discount_percent": 5,
                                                  "unit": {"name": "kg"}}]}]})"),
                                 40);
        QVERIFY(args);
        QVERIFY(args->openingStock);
        QVERIFY(!args->paymentMethod);
        // The paid amount is present but empty, which differs from an unset one.
        QCOMPARE(args->paidAmount, std::optional<QString>(QString()));
        // A supplier object without an id still yields a supplier, with id 0, because its
        // opening-stock flag matters here.
        QCOMPARE(args->supplier->id, 0);
        const KirimLine& line = args->lines.at(0);
        QCOMPARE(line.product->id, 12);
        // The product is put together from the line, so its unit comes from base_unit_id.
        QCOMPARE(line.product->unitId, std::optional<qint64>(4));
        QCOMPARE(line.name, u"Tuz"_s);
        QCOMPARE(line.quantity, u"2"_s);
        QCOMPARE(line.cost, u"3000"_s);
        QCOMPARE(line.salePrice, QString());
        QCOMPARE(line.discountPercent, u"5"_s);
        QCOMPARE(line.unitLabel, std::optional<QString>(u"kg"_s));
        QCOMPARE(line.currencyId, std::optional<qint64>(2));
        QVERIFY(!line.costLocked);
        QVERIFY(!deliveryRevisionArgs(kdmJson(R"({"invoices": []})"), 40));
    }
};

BEXLORA_TEST(KirimDetailModelsTest)
#include "kirim_detail_models_test.moc"
