#include "features/sales/data/sale_edit_draft.h"

#include "features/sales/data/sales_repository.h"
#include "features/sales/sales_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Shop 3 and sheet 9 must match the ids set in the draft, since those appear only in the path.
const QString saleEditPath = u"api/mobile/shops/3/sales-calc-lists/9/sale"_s;
}  // namespace

class SaleEditDraftTest : public QObject {
    Q_OBJECT
private slots:
    // The body as the service reads it: keys in their order, a line's optional keys only when
    // present, the label null when there is none, whole numbers as integers and fractions as
    // fractions.
    void theDraftGoesAsOneBodyToItsSheet() {
        salestest::Rig rig;
        // The reply has to be registered before the update runs.
        rig.service.reply("PUT", saleEditPath, salestest::Reply::json(200, Json{{"data", nullptr}}));
        sales::SaleEditDraft draft;
        draft.shopId = 3;
        draft.listId = 9;
        draft.syncClientTransaction = false;
        // Values follow the field order of SaleEditLine: label, expression, result, position,
        // product, quantity, currency. The three lines cover all optional values, none of them,
        // and a product without a currency.
        draft.lines = {
            {u"Olma"_s, u"2*12000"_s, 24000, 0, 5, 2.0, 1},
            {std::nullopt, u"0.5"_s, 0.5, 1, std::nullopt, std::nullopt, std::nullopt},
            {u"Un"_s, u"1.25*800"_s, 1000, 2, 7, 1.25, std::nullopt},
        };
        const auto r = rig.run(rig.container().read(sales::saleDebtRepositoryProvider).updateSale(draft));
        QVERIFY(r && r->isSuccess());
        const std::optional<testkit::Request> sent = rig.service.lastRequest("PUT", saleEditPath);
        QVERIFY(sent);
        // Comparing the dumped text also checks key order and number form: quantity 2.0 must
        // arrive as 2, while 1.25 keeps its fraction.
        QCOMPARE(sent->json().dump(),
                 std::string(R"({"sync_client_transaction":false,"items":[)"
                             R"({"expression":"2*12000","label":"Olma","result":24000,"position":0,)"
                             R"("product_id":5,"quantity":2,"currency_id":1},)"
                             R"({"expression":"0.5","label":null,"result":0.5,"position":1},)"
                             R"({"expression":"1.25*800","label":"Un","result":1000,"position":2,)"
                             R"("product_id":7,"quantity":1.25}]})"));
    }
};

BEXLORA_TEST(SaleEditDraftTest)
#include "sale_edit_draft_test.moc"
