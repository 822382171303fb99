// The client's rentals on the client page and an agreement's details in its states, over the
// demo service, at the smallest and a wide window in both languages: nothing is cut off
// (build/screenshots/rentals_*.png).
#include "core/desktop/url_opener.h"
#include "core/shop/shop_test_support.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/rentals.h"
#include "devserver/demo/world.h"
#include "features/client_profile/presentation/client_profile_page.h"
#include "features/rentals/presentation/client_rentals_section.h"
#include "features/rentals/presentation/rental_details_page.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/image_viewer.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
namespace rentalshots {

// The demo shop's first client, who holds the seeded agreements.
qint64 demoClient() {
    // Seeds a demo world of its own just to read the id, so the id fits the rig's service only
    // while both are seeded alike. Gives 0 when no client belongs to the owned shop.
    const devserver::DemoWorld world;
    for (const auto& [id, client] : world.ledger.data().clients)
        if (client.shopId == devserver::demoOwnedShopId) return id;
    return 0;
}

// Construction order matters: the overrides go in before start(), which the base is told to hold
// back, then come sign-in and the shop, and a page is shown only after that.
struct DemoRig : shoptest::Rig {
    DemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue([](const QUrl&) { return true; }));
        start();
        signIn(devserver::DemoAuth::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
    }
    // The window goes first, so its pages die while the container they use still exists.
    // Navigation results still held are then completed with an empty value, and settling lets
    // their waiters finish. The container is dropped by hand because this struct's members are
    // destroyed before its base's, so nav would otherwise go before the container it was given to.
    ~DemoRig() {
        window.reset();
        for (const testkit::NavCall& c : nav.calls)
            if (c.result) c.result->complete(QVariant());
        testkit::settle();
        tc.reset();
    }
    template <class W>
    W* show(W* w, QSize size) {
        // A fixed size keeps the layout from growing the window around a page that does not fit.
        // Adding the page to the layout also makes the window its owner.
        window->setFixedSize(size);
        window->layout()->addWidget(w);
        window->show();
        settle();
        return w;
    }
    // Finished work can leave something due at the current instant; moving the clock by zero runs
    // it, and the second settle takes up what that started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    qint64 client = demoClient();
};

}  // namespace rentalshots
}  // namespace

class RentalPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // The client page in its "Ijara" mode, the list of the client's agreements.
    void theSectionFits_data() { testkit::addWindowRows(); }
    void theSectionFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        rentalshots::DemoRig rig;
        // Set before the page is built, so its first texts are already in the row's language. The
        // guard puts Uzbek back even when a failed check returns early.
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"_s); });
        auto* page = rig.show(new ClientProfilePage(rig.container(), rig.client), testkit::pageSizeIn(window));
        QTest::mouseClick(page->findChild<QAbstractButton*>(u"settlementSub2"_s), Qt::LeftButton);
        rig.settle();
        auto* section = page->findChild<ClientRentalsSection*>();
        QVERIFY(section && section->list()->isVisible());
        QVERIFY(section->model()->rowCount() >= 5);
        // A window 1920 wide in uz gives rentals_section_1920_uz, and the second shot adds _foot.
        const QString name = u"rentals_section_%1_%2"_s.arg(window.width()).arg(language);
        QVERIFY(!testkit::saveScreenshot(page, name).isEmpty());
        // The page scrolls as a whole: its foot shows the rest of the list.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        rig.settle();
        QVERIFY(!testkit::saveScreenshot(page, name + u"_foot"_s).isEmpty());
        // An empty list is a pass, and a failure prints its problems one per line. Only the
        // section is checked here, not the rest of the client page.
        const QStringList problems = testkit::textFitProblems(section) + testkit::squeezedButtons(section);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // An open-ended agreement with a photo and a PDF, a returned one, a cancelled one.
    void theDetailsFit_data() { testkit::addWindowRows({u"open"_s, u"returned"_s, u"cancelled"_s}); }
    void theDetailsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        rentalshots::DemoRig rig;
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"_s); });
        // View names other than open and returned fall through to the cancelled agreement, so a
        // new row name needs its own branch.
        const qint64 id = view == u"open"_s       ? devserver::demoRentalOpenEnded
                          : view == u"returned"_s ? devserver::demoRentalReturned
                                                  : devserver::demoRentalCancelled;
        auto* page = rig.show(new RentalDetailsPage(rig.container(), rig.client, id), testkit::pageSizeIn(window));
        // Makes sure the shot shows the loaded agreement and not another page of the stack.
        QCOMPARE(page->body()->currentWidget(), page->content());
        const QString name = u"rentals_details_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language);
        QVERIFY(!testkit::saveScreenshot(page, name).isEmpty());
        const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // The viewer's file name carries neither width nor language, so shots from further rows
        // would overwrite it.
        if (view == u"open"_s && window.width() < 1400 && language == u"uz"_s) {
            page->showImage();
            ImageViewer* viewer = rig.window->findChild<ImageViewer*>();
            QVERIFY(viewer);
            // Ends on whatever state follows Loading, so the shot is not taken while the picture
            // is still coming.
            QVERIFY(rig.tc->runUntil([viewer] { return viewer->state() != ImageViewer::State::Loading; }));
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"rentals_viewer"_s).isEmpty());
        }
    }
};

BEXLORA_TEST(RentalPagesScreenshotTest)
#include "rental_pages_screenshot_test.moc"
