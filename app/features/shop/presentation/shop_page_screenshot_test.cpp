// The shop page at the smallest and a wide window in both languages, with long names, the form
// over it and the empty list: nothing is cut off (build/screenshots/shop_*.png).
#include "features/shop/presentation/shop_page.h"

#include "features/shop/presentation/shop_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using shoppagetest::PageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Three rows that strain the layout in different ways: a plain one, one with a very long name and
// address, and one whose null address and currency make the delegate use its fallbacks.
std::vector<Json> shopShotShops() {
    using shopfeaturetest::shopJson;
    Json noCurrency = shopJson(5, "Mini market", "SELLER", "");
    noCurrency["currency"] = nullptr;
    noCurrency["address"] = nullptr;
    return {shopJson(3, "Demo Do'kon", "OWNER", "Toshkent, Chilonzor 9"),
            shopJson(4, "Sardor Ulgurji Savdo Markazi Chilonzor filiali va omborxonasi", "SELLER",
                     "Samarqand viloyati, Samarqand shahri, Registon ko'chasi 4-uy, 2-qavat, 15-xona"),
            noCurrency};
}
}  // namespace

class ShopPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Supplies the window and language columns that the test fetches, so each combination runs as
    // a row of its own.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        PageRig rig(shopShotShops());
        l10n::setLanguage(language);
        // The language is shared by the whole process, so it is put back even when a check returns
        // early. The guard is declared after the rig and therefore runs before the rig is torn
        // down.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ShopPage* page = rig.showPage(testkit::pageSizeIn(window));
        // Goes into the file names: a window 1920 wide in Russian gives shop_page_1920_ru.
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        // Problems are gathered and checked at the end, so both pictures are saved before a text
        // that does not fit fails the test.
        QStringList problems = testkit::textFitProblems(page) << testkit::squeezedButtons(page);
        QVERIFY(!testkit::saveScreenshot(page, u"shop_page_"_s + size).isEmpty());

        page->openCreateForm();
        rig.settle();
        ShopFormDialog* form = rig.form();
        QVERIFY(form);
        // The click brings up the form's error line, so that its text is measured too.
        QTest::mouseClick(form->createButton(), Qt::LeftButton);  // the name is missing
        rig.settle();
        problems << testkit::textFitProblems(form) << testkit::squeezedButtons(form);
        // Taken from the window and not from the form, so the picture shows the dialog lying over
        // the page.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"shop_form_"_s + size).isEmpty());
        // The dialog is closed before the rig goes, and settle lets the task waiting on it finish.
        rig.host->topDialog()->dismiss();
        rig.settle();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void emptyList_data() { testkit::addWindowRows(); }
    void emptyList() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // No shops and no initial selection, since the rig would otherwise select shop 3, which is
        // not in this list.
        PageRig rig({}, false);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        ShopPage* page = rig.showPage(testkit::pageSizeIn(window));
        const QStringList problems = testkit::textFitProblems(page) << testkit::squeezedButtons(page);
        QVERIFY(!testkit::saveScreenshot(page, u"shop_empty_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ShopPageScreenshotTest)
#include "shop_page_screenshot_test.moc"
