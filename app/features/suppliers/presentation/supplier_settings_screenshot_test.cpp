// A supplier's settings at the smallest and a wide window in both languages, with every card
// (the owner, a supplier that is a user of the service, the business SMS switch off), and the
// nearby suppliers with the circle and the shops over the demo's tiles: nothing is cut off
// (build/screenshots/supplier_settings_*.png, supplier_discovery_*.png).
#include "features/suppliers/presentation/supplier_discovery_page.h"
#include "features/suppliers/presentation/supplier_discovery_page_test_support.h"
#include "features/suppliers/presentation/supplier_settings_page.h"
#include "features/suppliers/presentation/supplier_settings_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SupplierSettingsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void settingsFit_data() { testkit::addWindowRows(); }
    void settingsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // The rig comes first because its constructor sets Russian; the row's language has to be
        // set after it.
        suppliersettingstest::SettingsRig rig;
        l10n::setLanguage(language);
        // A failed QVERIFY returns from the function early, so the language is restored by a guard
        // and not by a last line.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // With both business switches off the subtitles are at their longest, the push one with
        // two lines, and the long name below strains the top card as well.
        rig.state->detail["shop_supplier_sms_setting"] = false;
        rig.state->detail["shop_supplier_push_setting"] = false;
        rig.state->detail["name"] = "Nur Savdo Ulgurji Oziq-ovqat Markazi";
        SupplierSettingsPage* page = rig.showSettings(testkit::pageSizeIn(window));
        // The owner's card has to be there, or the picture and the fit checks would pass without
        // covering it.
        QVERIFY(page->kassaCard()->isVisible());
        // Problems are collected here but checked last, so the picture is saved even when
        // something does not fit and can be looked at.
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::widerThanTheirView(page);
        const QString name = u"supplier_settings_%1_%2"_s.arg(window.width()).arg(language);
        QVERIFY(!testkit::saveScreenshot(page, name).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void discoveryFits_data() { testkit::addWindowRows({u"results"_s, u"error"_s}); }
    void discoveryFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        supplierdiscoverytest::DiscoveryRig rig;
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        SupplierDiscoveryPage* page = rig.showDiscovery(testkit::pageSizeIn(window));
        page->map()->setView({41.3, 69.24}, 10);
        // The error view replaces the discovery reply and searches again, so the refusal arrives
        // over a page that is already open.
        if (view == u"error"_s) {
            rig.service.reply("GET", supplierdiscoverytest::discoverRoute,
                              supplierstest::Reply::json(422, Json{{"message", "Joylashuv noto'g'ri"}}));
            page->search({41.3, 69.2});
        } else {
            // The reply is held back and the service clock is never advanced in this test, so the
            // picture shows the page with the added shop's request still running.
            rig.service.reply("POST", supplierdiscoverytest::fromShopRoute,
                              supplierstest::Reply::json(201, Json{{"data", {{"id", 55}}}}).after(1000));
            rig.clickAdd(1);
        }
        rig.settle();
        // Every tile in view is in before the picture.
        QVERIFY(rig.tc->runUntil([&] {
            // Tiles come in one after another, so each pass repaints first and then reads the
            // count, which would otherwise tell about an earlier paint.
            page->map()->repaint();
            return page->map()->tilesDrawn() >= 12;
        }));
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::squeezedButtons(page);
        const QString name = u"supplier_discovery_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language);
        QVERIFY(!testkit::saveScreenshot(page, name).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierSettingsScreenshotTest)
#include "supplier_settings_screenshot_test.moc"
