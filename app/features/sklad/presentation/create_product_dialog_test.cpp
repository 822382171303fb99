/*
 * Drives the create form as a user would, against scripted service replies and a clock the tests
 * move themselves. Each test builds its own fixture, which signs in, selects a shop, opens the
 * dialog and records toasts and the final answer. The tests type into fields found by object name,
 * press the add button, then compare field texts, requests, toasts and the result. The expected
 * messages are the Uzbek ones, so the tests depend on the rig running in that language.
 */
#include "features/sklad/presentation/create_product_dialog.h"

#include "core/state/spawn.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/toast.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Lets a Json value travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(Json)

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The create dialog over the demo's shop, with its toasts and its answer recorded.
struct CreateDialogFixture {
    // The order matters: the form reads the shop's defaults once while it is built, so the shop
    // info must have settled before the dialog opens.
    CreateDialogFixture() : rig(true) {
        rig.signIn();
        rig.selectShop(1);
        rig.tc->waitForSettled(currentShopInfoProvider);
        window = std::make_unique<skladtest::Window>(rig);
        // Connected before the dialog opens and kept as a list, because one toast replaces another
        // and the host shows only the latest. Changes that leave no visible toast are skipped.
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << QPair(t->kind(), t->text());
        });
        spawn(openDialog(), window->page);
        rig.tc->settle();
        rig.settle();
        // Read only after settling, since the dialog is opened by the spawned coroutine.
        dialog = window->host->topDialog();
    }

    // A member, not a capturing lambda: the coroutine outlives the statement that starts it.
    QCoro::Task<> openDialog() {
        // The wait may end because the window is being destroyed. The fixture may then be going
        // too, so its members are written only while the page is still there.
        QPointer<QWidget> alive(window->page);
        std::optional<SkladProduct> answer = co_await showCreateProductDialog(rig.container(), window->page);
        if (!alive) co_return;
        result = std::move(answer);
        closed = true;
    }

    // Gives null for an unknown name, which type() does not check.
    QLineEdit* field(const char* name) const {
        auto* f = dialog->findChild<TextField*>(QString::fromLatin1(name));
        return f ? f->edit() : nullptr;
    }
    // Sends real key events, so textEdited fires and the amounts are grouped as for a user;
    // setText would skip that formatting.
    void type(const char* name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Meant for forms that should be accepted: it waits for the answer, but only up to a limit, so
    // callers still check closed.
    void submit() {
        QTest::mouseClick(dialog->findChild<AppButton*>(u"createAdd"_s), Qt::LeftButton);
        rig.tc->runUntil([this] { return closed; }, 10'000);
        rig.settle();
    }

    // Declared before the window, which is built on it, so it is destroyed after the window.
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    // Looked up once at the start, so it is used only while the form is open.
    OverlayDialog* dialog = nullptr;
    std::optional<SkladProduct> result;
    bool closed = false;
    QList<QPair<ToastKind, QString>> toasts;
};

const QString skladDialogCode = u"4780000099991"_s;

}  // namespace

class CreateProductDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The scanner's keys reach the focused field first: afterwards that field holds what was
    // typed before, grouped or not, and the code field holds the code.
    void aScanNeverStaysInTheFocusedField_data() {
        // "typed" goes in key by key; "shown" is what the field must read both before and after
        // the scan. 12000 becomes "12 000" because the formatter groups after each key.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << QByteArray("createName") << u"Cola"_s << u"Cola"_s;
        QTest::newRow("price, grouped") << QByteArray("createPrice") << u"12000"_s << u"12 000"_s;
        QTest::newRow("empty price") << QByteArray("createPrice") << QString() << QString();
        QTest::newRow("cost, grouped") << QByteArray("createCost") << u"1500"_s << u"1 500"_s;
    }
    void aScanNeverStaysInTheFocusedField() {
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CreateDialogFixture f;
        QVERIFY(f.dialog);
        f.type(field.constData(), typed);
        f.field(field.constData())->setFocus();
        // Checks the starting point, so the same comparison after the scan tests the restoring and
        // not the grouping.
        QCOMPARE(f.field(field.constData())->text(), shown);
        f.rig.tc->clock().advance(500);  // a person types slower than a scanner
        skladtest::scan(f.rig.tc->clock(), skladDialogCode);
        f.rig.tc->settle();
        QCOMPARE(f.field(field.constData())->text(), shown);
        QCOMPARE(f.field("createCode")->text(), skladDialogCode);
        QVERIFY(!f.closed);  // the scan's Enter submits nothing
    }

    // After a create answer without a product, the search by name may find an older product of
    // that name: only the code just sent proves the one found is new and may take the cost.
    void theCostGoesOnlyToTheNewProduct_data() {
        // "typedCode" is what the form sends, "found" is what the search returns, and "proven"
        // says whether the two match well enough for the cost to be saved.
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<Json>("found");
        QTest::addColumn<bool>("proven");
        const Json older{{"id", 9001}, {"name", "Yangi non"}, {"code", "4780000011112"}};
        const Json withCode{{"id", 9001}, {"name", "Yangi non"}, {"code", "4780000099991"}};
        // The name differs in case and has a trailing blank, and the code sits in the barcode, yet
        // this row must still count as the new product.
        const Json withBarcode{{"id", 9001}, {"name", "yangi non "}, {"barcode", "4780000099991"}};
        QTest::newRow("an older product of that name, no code sent") << QString() << older << false;
        QTest::newRow("an older product of that name, another code") << u"4780000099991"_s << older << false;
        QTest::newRow("the product carries the code sent") << u"4780000099991"_s << withCode << true;
        QTest::newRow("the product's barcode is the code sent") << u"4780000099991"_s << withBarcode << true;
    }
    void theCostGoesOnlyToTheNewProduct() {
        QFETCH(QString, typedCode);
        QFETCH(Json, found);
        QFETCH(bool, proven);
        CreateDialogFixture f;
        const QString prices = u"api/mobile/shops/1/products/9001/prices"_s;
        f.rig.service.reply("GET", u"api/mobile/shops/1/inventory/products"_s,
                            skladtest::Reply::json(200, Json{{"data", Json::array({found})}}));
        // The create call succeeds with an empty object, which names no product and forces the
        // search by name.
        f.rig.service.reply("POST", u"api/mobile/shops/1/products"_s, skladtest::Reply::json(200, Json::object()));
        // Offers a single unit and a single currency. Their ids, 77 and 1, are the ones expected
        // in the cost request below.
        const Json catalog{{"data",
                            {{"capabilities", {{"product_units_currencies_v1", true}}},
                             {"product_units",
                              {{{"id", 77},
                                {"unit_id", 1},
                                {"base_units_numerator", "1"},
                                {"base_units_denominator", "1"},
                                {"unit", {{"name", "dona"}, {"is_system", true}}}}}},
                             {"currencies", {{{"id", 1}, {"code", "UZS"}}}}}}};
        f.rig.service.reply("GET", u"api/mobile/shops/1/products/9001/unit-prices"_s,
                            skladtest::Reply::json(200, catalog));
        f.rig.service.reply("PUT", prices, skladtest::Reply::json(200, catalog));
        f.type("createName", u"Yangi non"_s);
        f.type("createCost", u"3500"_s);
        // The code field has no formatter, so setting its text directly loses nothing. An empty
        // code leaves it blank.
        f.field("createCode")->setText(typedCode);
        f.submit();
        QVERIFY(f.closed && f.result);
        // A blank code must be left out of the request altogether, not sent as an empty text.
        QCOMPARE(f.rig.service.lastRequest("POST", u"api/mobile/shops/1/products"_s)->json().contains("code"),
                 !typedCode.isEmpty());
        QVERIFY(!f.toasts.isEmpty());
        if (!proven) {
            // Saving the cost here would overwrite the cost of a product that was there before.
            QCOMPARE(f.rig.service.count("PUT", prices), 0);
            QCOMPARE(f.result->id, 0);                          // the older product's card does not open either
            QCOMPARE(f.toasts.last().first, ToastKind::Error);  // the user is told, not congratulated
            QCOMPARE(f.toasts.last().second,
                     u"Mahsulot qo'shildi, lekin tan narx saqlanmadi: server qaysi mahsulot yaratilganini "
                     u"tasdiqlamadi. Tan narxni mahsulot kartasida kiriting."_s);
        } else {
            QCOMPARE(f.rig.service.count("PUT", prices), 1);
            const Json body = f.rig.service.lastRequest("PUT", prices)->json();
            // Compared as text, so the key order counts and so does the amount being a string. The
            // form shows the cost grouped, but 3500 must arrive without the space.
            QCOMPARE(QString::fromStdString(body.dump()),
                     uR"({"product_unit_id":77,"currency_id":1,"price_type":"cost","amount":"3500"})"_s);
            QCOMPARE(f.result->id, 9001);
            QCOMPARE(f.toasts.last(), qMakePair(ToastKind::Success, u"Mahsulot qo'shildi"_s));
        }
    }

    // A failed cost save stays in sight: no success toast covers it.
    void aFailedCostIsNotHiddenBySuccess() {
        CreateDialogFixture f;
        // The path names the id by a placeholder, so the failure applies to whatever id the demo
        // service gives the new product.
        f.rig.service.reply("PUT", u"api/mobile/shops/1/products/{productId}/prices"_s,
                            skladtest::Reply::json(500, Json{{"message", "Narx saqlanmadi"}}));
        f.type("createName", u"Sinov"_s);
        // A decimal comma passes validation, so the product is created and the failing cost
        // request is really made.
        f.type("createCost", u"1,5"_s);
        f.submit();
        // The product exists despite the failure, so the dialog still closes with it.
        QVERIFY(f.closed && f.result && f.result->id > 0);
        QCOMPARE(f.toasts.last().first, ToastKind::Error);
        QVERIFY(f.toasts.last().second.contains(u"Narx saqlanmadi"_s));
    }

    // A cost that is no number as typed is refused with its reason, never stripped to another.
    void invalidPriceAndCostKeepTheDialog_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("error");  // under the cost; empty: created
        const QString invalid = u"Narxni to'g'ri kiriting"_s;
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        QTest::newRow("a price of 0 is allowed") << u"0"_s << QString() << QString();
        // 0 passes the check of the typed text but not the trade decimal check after it, so the
        // general message is expected and not one about digits.
        QTest::newRow("a cost of 0 is refused") << QString() << u"0"_s << invalid;
        QTest::newRow("a cost of fifteen digits")
            << QString() << u"123456789012345"_s << u"Son juda katta: verguldan oldin ko'pi bilan 14 ta raqam"_s;
        // The letter must survive the formatter while typing; dropping it would leave 1308, a
        // valid cost that nobody entered.
        QTest::newRow("a cost in exponent form") << QString() << u"1e308"_s << noNumber;
        QTest::newRow("a negative cost") << QString() << u"-5"_s << noNumber;
    }
    void invalidPriceAndCostKeepTheDialog() {
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, error);
        const bool created = error.isEmpty();
        CreateDialogFixture f;
        f.type("createName", u"Sinov"_s);
        if (!price.isEmpty()) f.type("createPrice", price);
        if (!cost.isEmpty()) f.type("createCost", cost);
        // Clicks directly and not through submit(), which would wait for a closing that a refused
        // form never reaches.
        QTest::mouseClick(f.dialog->findChild<AppButton*>(u"createAdd"_s), Qt::LeftButton);
        // Validation answers before any request: a refused form is refused at once.
        if (created) f.rig.tc->runUntil([&] { return f.closed; }, 10'000);
        f.rig.settle();
        QCOMPARE(f.closed, created);
        // A refused cost must stop the product as well: no create request may have gone out.
        QCOMPARE(f.rig.service.count("POST", u"api/mobile/shops/1/products"_s), created ? 1 : 0);
        if (!created) QCOMPARE(f.dialog->findChild<TextField*>(u"createCost"_s)->error(), error);
    }
};

// The test class has Q_OBJECT inside a .cpp, so the moc output has to be included after it.
BEXLORA_TEST(CreateProductDialogTest)
#include "create_product_dialog_test.moc"
