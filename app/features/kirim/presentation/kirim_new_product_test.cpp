// A receipt's line of a product the shop does not have yet makes the product before the receipt
// goes: when the create's answer is lost the form asks the catalogue before anything is sent
// again, so whatever the user presses there is one product and one receipt.
#include "core/network/settled_write.h"
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_form_page.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimFormPage;
using kirim::KirimSummaryCard;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

const QString productsRoute = u"api/mobile/shops/{shopId}/products"_s;
// The same routes written out: added over the demo's, and taken away again without touching them.
const QString createPath = u"api/mobile/shops/1/products"_s;
const QString searchPath = u"api/mobile/shops/1/inventory/products"_s;
const QString newName = u"Yangi choy 250g"_s;
const QString postedText = u"Yetkazib berish qabul qilindi"_s;

enum class Fault {
    lost,       // the product is made, its answer is cut on the way back
    hang,       // the product is made, no answer comes before the time-out
    notMade,    // the connection breaks before the service made anything
    unsettled,  // the answer is lost and the catalogue cannot be asked either
};

KirimFormArgs newProductReceipt() {
    return KirimFormArgs{
        .lines = {KirimLine(KirimLineFields{
            .name = newName, .quantity = u"4"_s, .cost = u"15000"_s, .salePrice = u"20000"_s, .currencyId = 1})},
        .supplier = MatchedSupplier{.id = 1, .name = u"Baraka Savdo"_s}};
}

}  // namespace

Q_DECLARE_METATYPE(Fault)

class KirimNewProductTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aLostCreateMakesOneProduct_data() {
        QTest::addColumn<Fault>("fault");
        // What the form says after the first press; none when it went on by itself.
        QTest::addColumn<QString>("said");
        QTest::newRow("lost") << Fault::lost << QString();
        QTest::newRow("hang") << Fault::hang << QString();
        QTest::newRow("not made") << Fault::notMade << u"1: "_s + settledWriteMessage(WriteState::notMade);
        QTest::newRow("unsettled") << Fault::unsettled
                                   << u"1: "_s + settledWriteMessage(WriteState::unsettled) +
                                          u" «Kirim qilish» avval mahsulot yaratilganini tekshiradi va uni "
                                          u"ikkinchi marta yaratmaydi."_s;
    }
    void aLostCreateMakesOneProduct() {
        QFETCH(Fault, fault);
        QFETCH(QString, said);
        kirimformtest::Rig rig;
        KirimRepository& repository = rig.repository();
        const auto made = [&] {
            int n = 0;
            const QList<KirimProduct> found = rig.run(repository.products(newName, 1, 100))->data();
            for (const KirimProduct& p : found) n += p.name == newName;
            return n;
        };
        QCOMPARE(made(), 0);

        int hung = 0;
        bool created = false;
        switch (fault) {
        case Fault::lost: rig.service.loseAnswers("POST", productsRoute); break;
        case Fault::hang:
            rig.service.handle("POST", createPath, [&hung](const testkit::Request&) {
                ++hung;
                return testkit::Reply::json(201, Json::object()).after(600'000);
            });
            break;
        case Fault::notMade: rig.service.reply("POST", createPath, testkit::Reply::disconnect()); break;
        case Fault::unsettled:
            rig.service.loseAnswers("POST", productsRoute);
            // Before the create the catalogue answers (nothing by that name yet); after it,
            // never in time.
            connect(&rig.service, &testkit::FakeService::requestArrived, &rig.service,
                    [&created](const testkit::Request& r) {
                        created = created || (r.method == "POST" && r.path.endsWith(u"/products"_s));
                    });
            rig.service.handle("GET", searchPath, [&created](const testkit::Request&) {
                if (!created) return testkit::Reply::json(200, Json{{"data", Json::array()}});
                return testkit::Reply::json(200, Json{{"data", Json::array()}}).after(600'000);
            });
            break;
        }

        kirimformtest::Window window(rig);
        auto* page = window.setContent(new KirimFormPage(rig.container(), newProductReceipt()));
        // Held answers are not waited for: they come when the clock says.
        const auto settle = [&rig] { rig.tc->settleAnswers(); };
        settle();
        kirim::KirimFormController& form = *page->form();
        KirimSummaryCard* summary = page->summaryCard();
        KirimLineRow* row = page->rowFor(form.lines().first()->lineKey);
        summary->submitButton()->click();
        settle();

        if (fault == Fault::hang) {
            // The service makes the product while its answer is on the way.
            QCOMPARE(hung, 1);
            rig.service.removeRoute("POST", createPath);
            QVERIFY(rig.run(repository.createProduct(1, newName, 20000.0, 1, std::nullopt, std::nullopt))->isSuccess());
            QVERIFY(rig.tc->runUntil([&form] { return !form.submitting(); }));
            settle();
        }
        if (fault == Fault::unsettled) {
            // The catalogue is being asked: what was sent stays as it was.
            const auto settling = [summary] { return summary->errorLabel()->text() == settlingWriteMessage(); };
            QVERIFY(settling());
            QVERIFY(summary->errorLabel()->isVisible());
            QVERIFY(!summary->submitButton()->isEnabled());
            QVERIFY(!row->nameField()->isEnabled());
            QVERIFY(!row->saleField()->isEnabled());
            // The reads time out, each tried again as every read is.
            QVERIFY(rig.tc->runUntil([&settling] { return !settling(); }));
            settle();
            rig.service.removeRoute("GET", searchPath);
        }
        if (fault == Fault::notMade) rig.service.removeRoute("POST", createPath);

        if (said.isEmpty()) {
            QVERIFY2(!form.error(), qPrintable(form.error().value_or(QString())));
        } else {
            QCOMPARE(summary->errorLabel()->text(), said);
            QVERIFY(summary->errorLabel()->isVisible());
            QCOMPARE(window.toasts(), QStringList());
            // Everything typed stays.
            QCOMPARE(row->nameField()->text(), newName);
            QVERIFY(row->nameField()->isEnabled());
            QCOMPARE(form.lines().first()->salePrice, u"20000"_s);
            QVERIFY(!row->saleField()->text().isEmpty());
        }
        // Whatever the screen offers is pressed (a posted receipt's page has gone).
        if (window.toasts().isEmpty() && summary->submitButton()->isEnabled()) {
            summary->submitButton()->click();
            settle();
        }

        QVERIFY2(!form.error(), qPrintable(form.error().value_or(QString())));
        QCOMPARE(window.toasts(), QStringList{postedText});
        QCOMPARE(made(), 1);
        const QString groups = u"api/mobile/shops/1/supplier-delivery-groups"_s;
        QCOMPARE(rig.service.count("POST", groups), 1);
        const std::optional<testkit::Request> posted = rig.service.lastRequest("POST", groups);
        QVERIFY(posted);
        const QList<KirimProduct> found = rig.run(repository.products(newName, 1, 100))->data();
        QCOMPARE(posted->json()["items"][0]["product_id"].get<qint64>(), found.first().id);
    }
};

BEXLORA_TEST(KirimNewProductTest)
#include "kirim_new_product_test.moc"
