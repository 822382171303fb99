// The road a new user walks on the demo service: the FAQ banner counts down above the page and
// leads to the FAQ; switched to the offers, the task banner opens its proof dialog and the proof
// goes for review; the critical banner that follows is dismissed and not sent again. The three
// severities above the tasks tab, the countdown and the dialog opened from a banner are saved as
// pictures at the smallest and a wide window in both languages (build/screenshots/banner_*.png).
#include "core/desktop/url_opener.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "devserver/demo/banners.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/realtime_server.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/in_app_banner/in_app_banner_card.h"
#include "features/engagement/in_app_banner/in_app_banner_controller.h"
#include "features/engagement/in_app_banner/in_app_banner_host.h"
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"
#include "router/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace inappbanner;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Stands in for the file picker and answers at once. The list is taken by value so that it lives
// in the coroutine's own frame.
QCoro::Task<QStringList> bannerDemoPicked(QStringList paths) { co_return paths; }

Routing bannerDemoRoutes() {
    Routing routing;
    const PageBuilder blank = [](ProviderContainer&, const RouteMatch&) -> QWidget* { return new QWidget; };
    routing.table.topLevel = {{u"/home"_s, blank}, {u"/faq"_s, blank}, {u"/social-tasks"_s, blank}};
    return routing;
}

// The demo service with realtime, signed in as the demo user, and the host over a page in a
// window with the in-window layer.
struct BannerDemoUi {
    // The rig is built with start off, because the overrides must be in place before start(). The
    // lambdas hold this and read the members when called, so a test can set picked long after the
    // container has been built.
    explicit BannerDemoUi(QSize size = {1280, 800})
        : rig(shoptest::RigOptions{.demo = true, .realtime = true, .start = false}), window(size) {
        rig.extraOverrides = {
            navigatorProvider.overrideWithInstance(nav),
            routingProvider.overrideWithValue(bannerDemoRoutes()),
            urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
                opened << url.toString();
                return true;
            })),
            socialtasks::taskProofPickerProvider.overrideWithValue(
                socialtasks::TaskProofPicker{[this](QWidget*) { return bannerDemoPicked(picked); }}),
        };
        (void)rig.service.realtime();
        rig.start();
        rig.signIn(devserver::demoUserId);
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
    }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    // Waits for the card at rest and then for the channel on the server's side. Without the second
    // wait a stage switch could send its word before anyone listens, and the new banner would only
    // come with the 300 s reload. The results are not checked here; callers follow with
    // showsBanner() where the banner matters.
    void open(QWidget* page) {
        host = window.setContent(new InAppBannerHost(container(), page));
        settle();
        runUntil([this] { return host->card() && !host->isSliding(); });
        runUntil([this] {
            return host->hasSubscription() &&
                   rig.service.realtime().subscribedChannels().contains(InAppBannerHost::channel);
        });
    }
    InAppBannerCard* card() const { return host->card(); }
    qint64 shownId() const { return card() ? card()->bannerId() : 0; }
    // Also waits for the slide to end, so that pictures and geometry checks do not catch the card
    // halfway.
    bool showsBanner(qint64 id) {
        return runUntil([&] { return shownId() == id && !host->isSliding(); });
    }
    // Talks to the demo service over its own HTTP connection, past the program, with the demo
    // user's token. An empty object names no stage and serves to read the state, such as
    // events_taken.
    Json switchTo(Json body) {
        demotest::DemoHttp http(rig.service.baseUrl());
        return http.send("POST", devserver::demoBannerSwitchRoute, body, rig.service.demoToken(devserver::demoUserId))
            .body;
    }
    void press(QWidget* button) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        settle();
    }
    // Null when no dialog is open and also when the top one is of another kind.
    socialtasks::TaskSubmitDialog* proofDialog() const {
        OverlayDialog* d = overlaytest::topDialog(*window.host);
        return d ? qobject_cast<socialtasks::TaskSubmitDialog*>(d->content()) : nullptr;
    }
    // Writes a plain picture into the temporary folder, which is removed with the fixture. It
    // stops with qFatal because QVERIFY returns without a value and cannot be used in a function
    // that returns one.
    QString picture(const QString& name) {
        QImage image(540, 960, QImage::Format_RGB32);
        image.fill(QColor(0x229ED9));
        const QString path = pictures.filePath(name);
        if (!image.save(path, "PNG")) qFatal("cannot write a picture");
        return path;
    }

    // What the overrides refer to is declared before the rig, and the window after it, so the
    // window is destroyed while the container still exists.
    testkit::RecordingNavigator nav;
    QStringList opened;
    QStringList picked;
    QTemporaryDir pictures;
    shoptest::Rig rig;
    widgettest::HostFixture window;
    InAppBannerHost* host = nullptr;
};

// Every visible button of the page stays inside the window.
QStringList bannerDemoButtonsOutside(QWidget* window) {
    QStringList out;
    const QRect inside = window->rect();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // findChildren() also reaches into separate windows below this one; their buttons are left
        // out, as mapTo() needs a common window.
        if (!b->isVisibleTo(window) || b->window() != window) continue;
        const QRect at(b->mapTo(window, QPoint(0, 0)), b->size());
        // The whole button has to fit: at x 1200 and 100 px wide it sticks out of a 1280 px window
        // and is reported.
        if (!inside.contains(at)) out << u"%1 \"%2\" lies outside the window"_s.arg(b->objectName(), b->text());
    }
    return out;
}

}  // namespace

// Runs the host against the demo service, which picks the next banner itself, where the host's own
// tests script each reply. Several steps therefore wait for a banner id to show up rather than for
// a fixed time.
class InAppBannerDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aNewUserWalksTheBanners() {
        BannerDemoUi ui;
        ui.open(new QWidget);
        QVERIFY(ui.showsBanner(devserver::demoFaqBannerId));
        InAppBannerCard* faq = ui.card();
        QCOMPARE(faq->titleText(), u"Savollaringiz bormi?"_s);
        QStringList seen;
        for (int i = 0; i < 5; ++i) {
            seen << faq->countdownText();
            // Five steps of 1 s use up the demo banner's 5 s delay, after which the close button
            // takes the countdown's place.
            ui.rig.tc->advance(1000);
        }
        QCOMPARE(seen, (QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
        QVERIFY(faq->closeButton());
        ui.press(faq->actionButton());
        QCOMPARE(ui.nav.lastLocation(), u"/faq"_s);
        QCOMPARE(ui.nav.calls.back().kind, u"go"_s);
        // The impression and the click reached the demo's log.
        QVERIFY(ui.runUntil([&] { return ui.switchTo(Json::object())["events_taken"] == 2; }));

        QVERIFY(ui.switchTo(Json{{"stage", "offers"}})["stage"] == "offers");
        // No load is called for here: the host has to learn of the new stage by itself.
        QVERIFY(ui.showsBanner(devserver::demoTaskBannerId));
        ui.press(ui.card()->actionButton());
        socialtasks::TaskSubmitDialog* proof = ui.proofDialog();
        QVERIFY(proof);
        QVERIFY(!proof->handleField());
        QCOMPARE(proof->args().taskId, 1);
        // The offer was taken up: the critical banner comes behind the dialog.
        QVERIFY(ui.showsBanner(devserver::demoCriticalBannerId));
        // Set before the click, since the picker reads the list when the tile is pressed.
        ui.picked = {ui.picture(u"channel.png"_s)};
        QTest::mouseClick(proof->addTile(), Qt::LeftButton);
        ui.settle();
        QTest::mouseClick(proof->sendButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.proofDialog(); }));
        QCOMPARE(overlaytest::toastTexts(*ui.window.host), QStringList{u"Vazifa ko'rib chiqilmoqda"_s});

        // Taken only now, after the dialog has closed; it is the card that came up behind it.
        InAppBannerCard* critical = ui.card();
        QVERIFY(critical->closeButton());
        ui.press(critical->closeButton());
        QVERIFY(!ui.card());
        // Asks the service outright, so the empty place is its answer and not just the card hidden
        // locally.
        ui.rig.run(ui.container().notifier(inAppBannerProvider).load());
        ui.settle();
        QVERIFY(!ui.card());
        QCOMPARE(ui.opened, QStringList());
    }

    // The events route gone (404): a batch with a dismissal still dismisses by the plain route.
    void aDismissalReachesAServiceThatTakesNoEvents() {
        BannerDemoUi ui;
        ui.open(new QWidget);
        QVERIFY(ui.showsBanner(devserver::demoFaqBannerId));
        QVERIFY(ui.switchTo(Json{{"events_gone", true}})["events_gone"] == true);
        // The close button does not exist until the 5 s delay is over, and the press below needs
        // it.
        ui.rig.tc->advance(5000);
        ui.press(ui.card()->closeButton());
        QVERIFY(!ui.card());
        QVERIFY(ui.runUntil(
            [&] { return ui.rig.service.count("POST", u"api/mobile/in-app-banners/{id}/dismiss"_s) == 1; }));
        // A new run of the program (the log is gone) is not sent the banner again.
        ui.rig.run(ui.container()
                       .notifier(sessionProvider)
                       .activate(StoredSession{
                           ui.rig.service.demoToken(devserver::demoUserId), 7, u"Boshqa"_s, {}, u"OWNER"_s}));
        // Back to the demo user after a change to user 7. Both sessions carry the demo user's
        // token, so for the service it is the same user throughout, and what keeps the banner away
        // is the dismissal it recorded.
        ui.rig.run(ui.container()
                       .notifier(sessionProvider)
                       .activate(StoredSession{ui.rig.service.demoToken(devserver::demoUserId),
                                               devserver::demoUserId,
                                               u"Demo"_s,
                                               {},
                                               u"OWNER"_s}));
        ui.settle();
        ui.rig.run(ui.container().notifier(inAppBannerProvider).load());
        ui.settle();
        QVERIFY(!ui.card());
    }

    void theBannersFitAboveAPage_data() { testkit::addWindowRows(); }
    void theBannersFitAboveAPage() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the window and its widgets are built, so they come up in the row's language.
        l10n::setLanguage(language);
        BannerDemoUi ui(testkit::bannerHostSizeIn(window));
        // The service answers in the program's language.
        ui.rig.run(ui.rig.store().setLang(language));
        const QString size = QString::number(window.width()) + u'_' + language;
        // Gathered over all four pictures and compared once at the end, so one failure lists every
        // problem and the later pictures are still saved.
        QStringList problems;
        auto check = [&](const QString& name) {
            QWidget* w = ui.window.window.get();
            problems << testkit::textFitProblems(w) << testkit::squeezedButtons(w) << bannerDemoButtonsOutside(w);
            // The banner takes its height from the page, never the window's minimum from it.
            if (w->size() != testkit::bannerHostSizeIn(window) || w->minimumHeight() > w->height())
                problems << u"%1: the window is %2 px high"_s.arg(name).arg(w->height());
            // Inside the lambda a failed QVERIFY marks the test as failed but returns only from
            // the lambda; the walk goes on to the next picture.
            QVERIFY(!testkit::saveScreenshot(w, u"banner_%1_%2"_s.arg(name, size)).isEmpty());
        };
        ui.open(socialtasks::makeSocialTasksView(ui.container()));
        QVERIFY(ui.showsBanner(devserver::demoFaqBannerId));
        // Stays inside the 5 s delay, so the picture shows the countdown and not the close button.
        ui.rig.tc->advance(2000);
        check(u"info_countdown"_s);

        ui.switchTo(Json{{"stage", "offers"}});
        QVERIFY(ui.showsBanner(devserver::demoTaskBannerId));
        check(u"warning"_s);

        ui.press(ui.card()->actionButton());
        QVERIFY(ui.proofDialog());
        // Opening the dialog is enough to bring the critical banner, so the picture has both.
        QVERIFY(ui.showsBanner(devserver::demoCriticalBannerId));
        check(u"dialog"_s);

        // Cancelled without a proof, and the critical banner stays for the last picture.
        ui.press(ui.proofDialog()->cancelButton());
        QVERIFY(ui.runUntil([&] { return !ui.proofDialog(); }));
        check(u"critical"_s);
        QCOMPARE(problems, QStringList());
    }
};

BEXLORA_TEST(InAppBannerDemoTest)
#include "in_app_banner_demo_test.moc"
