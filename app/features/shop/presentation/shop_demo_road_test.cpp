// As a newcomer meets the demo: signed up with no shop, the page invites the first one, and the
// form's shop becomes the one the program works in, with the user as its owner.
#include "features/shop/presentation/shop_page.h"

#include "core/state/container.h"
#include "devserver/demo/demo_test_support.h"
#include "features/shop/presentation/shop_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

class ShopDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    void aNewcomerCreatesTheFirstShopAndLandsInIt() {
        widgettest::prepareApplication();
        // Not started yet: the account has to be made at the service first, and only then can the
        // rig sign in with its id.
        shoptest::Rig rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false});
        // Talks to the rig's own service directly, so the sign-up goes past the client under test.
        demotest::DemoHttp http(rig.service.baseUrl());
        const Json form{{"name", "Yangi"},
                        {"phone_number", "+998935550011"},
                        {"password", "secret1"},
                        {"password_confirmation", "secret1"}};
        QCOMPARE(http.send("POST", u"api/mobile/register"_s, form).status, 200);
        const demotest::DemoAnswer signedUp =
            http.send("POST", u"api/mobile/otp/login"_s, Json{{"phone_number", "+998935550011"}, {"otp", "1234"}});
        QCOMPARE(signedUp.status, 200);
        const qint64 userId = signedUp.body["data"]["user"]["id"].get<qint64>();
        rig.start();
        rig.signIn(userId);

        QWidget window;
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Must be in the window before the button is pressed: openCreateShopDialog looks for it
        // from the page and opens nothing without it.
        auto* host = new OverlayHost(&window, rig.tc->clock());
        auto* page = new ShopPage(rig.container(), &window);
        layout->addWidget(page);
        window.show();
        rig.tc->waitForSettled(userShopsProvider);
        rig.tc->settle();
        // Index 2 is the page with the invitation, whose button is pressed next.
        QCOMPARE(page->body()->currentIndex(), 2);
        QCOMPARE(rig.container().read(selectedShopProvider), std::nullopt);

        QTest::mouseClick(page->emptyState()->actionButton(), Qt::LeftButton);
        rig.tc->settle();
        auto* dialog = qobject_cast<ShopFormDialog*>(host->topDialog()->content());
        QVERIFY(dialog);
        // The form fills its currency box when the list arrives; waiting here makes sure a
        // currency is preselected before the form is sent.
        rig.tc->waitForSettled(currenciesProvider);
        rig.tc->settle();
        QTest::keyClicks(dialog->nameField(), u"Birinchi do'konim"_s);
        // Return in the name field submits the form, just as the create button does.
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        // Creating the shop takes several rounds of events. The loop ends as soon as the dialog
        // has closed and gives up after 20 rounds, so a form that stays open fails the check below
        // instead of hanging.
        for (int i = 0; i < 20 && host->topDialog(); ++i) rig.tc->settle();
        QVERIFY(!host->topDialog());

        const std::optional<UserShop> selected = rig.container().read(selectedShopProvider);
        QVERIFY(selected);
        QCOMPARE(selected->name, std::optional<QString>(u"Birinchi do'konim"_s));
        QCOMPARE(page->body()->currentWidget(), page->list());
        // The list must mark the very shop that the program has selected, not just show it.
        QCOMPARE(page->model()->selectedId(), std::optional<qint64>(selected->id));
        const std::optional<ShopInfo> info = rig.tc->waitForSettled(currentShopInfoProvider).value();
        QVERIFY(info);
        QCOMPARE(info->id, selected->id);
        QVERIFY(info->isOwner());
        // No currency was picked by hand, so 1 is the id the form preselected and sent.
        QCOMPARE(info->currencyId, std::optional<qint64>(1));
    }
};

BEXLORA_TEST(ShopDemoRoadTest)
#include "shop_demo_road_test.moc"
