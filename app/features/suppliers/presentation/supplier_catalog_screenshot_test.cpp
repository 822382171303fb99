// The catalog with folders, a cart in two currencies, wholesale and unavailable products, and
// its confirm-order dialog with a delivery time, at the smallest and a wide window in both
// languages: nothing is cut off (build/screenshots/supplier_catalog_*.png).
#include "features/suppliers/presentation/supplier_catalog_page.h"

#include "features/suppliers/presentation/supplier_catalog_cart_bar.h"
#include "features/suppliers/presentation/supplier_catalog_confirm_dialog.h"
#include "features/suppliers/presentation/supplier_catalog_page_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using suppliercatalogtest::CatalogRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SupplierCatalogScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Each row supplies the window and the language fetched below.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        CatalogRig rig;
        // This comes after the rig, whose constructor switches to Russian, and before showCatalog,
        // so the page is built in the row's language.
        l10n::setLanguage(language);
        // A failing QVERIFY returns from the function early; the guard puts the language back on
        // that path too.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        rig.state->folders = Json::array({Json{{"id", 1}, {"name", "Ichimliklar"}, {"products_count", 5}},
                                          Json{{"id", 2}, {"name", "Shirinliklar"}, {"products_count", 3}},
                                          Json{{"id", 3}, {"name", "Maishiy kimyo"}, {"products_count", 4}}});
        // Each product strains the layout in its own way: 1 has a wholesale tier from 10 pieces, 2
        // a long name and a stock of half a unit, 3 and 7 are in dollars, 4 cannot be ordered, 5
        // has no price and 6 is sold by the kilogram.
        rig.state->products = {
            {.id = 1,
             .name = "Coca-Cola 1.5 L",
             .price = 12000,
             .stock = 500,
             .wholesalePrice = 10800,
             .wholesaleMin = 10,
             .folders = {1}},
            {.id = 2,
             .name = "Fanta apelsin ta'mli gazlangan ichimlik, 2 litrli shisha",
             .price = 14500,
             .stock = 0.5,
             .folders = {1}},
            {.id = 3, .name = "Snickers", .price = 2.5, .currency = "USD", .folders = {2}},
            {.id = 4, .name = "Ariel 3 kg", .price = 98000, .available = false, .folders = {3}},
            {.id = 5, .name = "Sovg'a to'plami", .price = std::nullopt, .folders = {2}},
            {.id = 6, .name = "Guruch lazer", .price = 18000, .stock = 3, .folders = {1}, .unit = "kg"},
            {.id = 7, .name = "Kinder Chocolate", .price = 1.75, .currency = "USD", .folders = {2}},
            {.id = 8, .name = "Fairy 1 L", .price = 21000, .folders = {3}},
        };
        SupplierCatalogPage* page = rig.showCatalog(testkit::pageSizeIn(window));
        // 12 of product 1 passes its wholesale minimum of 10, 0.5 takes all the stock of product
        // 2, and 4 of product 3 brings dollars into a cart that otherwise holds UZS.
        page->setQuantity(1, 12);
        page->setQuantity(2, 0.5);
        page->setQuantity(3, 4);
        page->setQuantity(6, 2);
        rig.settle();
        // Problems are collected instead of checked at once, so a text that does not fit on the
        // page still leaves both screenshots to look at.
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::squeezedButtons(page);
        // A window 1280 wide in Russian gives "1280_ru", which keeps the rows from overwriting
        // each other's pictures.
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        QVERIFY(!testkit::saveScreenshot(page, u"supplier_catalog_"_s + size).isEmpty());

        QTest::mouseClick(page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        // The cast gives null for any other dialog content, and the test stops here before using
        // it.
        QVERIFY(confirm);
        // A fixed moment keeps the delivery text the same from run to run.
        confirm->setDeliveryAt(QDateTime(QDate(2026, 12, 21), QTime(15, 30)));
        rig.settle();
        problems << testkit::textFitProblems(rig.top());
        problems << testkit::squeezedButtons(rig.top());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"supplier_catalog_confirm_"_s + size).isEmpty());
        // The dialog is closed before the final check, because a failure there leaves the
        // function.
        rig.top()->dismiss();
        rig.settle();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierCatalogScreenshotTest)
#include "supplier_catalog_screenshot_test.moc"
