/*
 * Drives the host as real widgets over the fake service and checks what comes out at its edges:
 * card, page geometry, navigation, opened links and the requests the service received. Each test
 * builds its own BannerHostRig, scripts the active-banner reply, opens the host, then moves the
 * test clock or presses a button. Time passes through advance() while real request work is waited
 * for by settle(), so a test that needs both calls both. Event uploads are read back from the
 * recorded request bodies, which makes the order of impressions and clicks visible.
 */
#include "features/engagement/in_app_banner/in_app_banner_host.h"

#include "core/desktop/url_opener.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "devserver/realtime_server.h"
#include "features/engagement/in_app_banner/banner_engagement.h"
#include "features/engagement/in_app_banner/in_app_banner_card.h"
#include "features/engagement/in_app_banner/in_app_banner_controller.h"
#include "features/engagement/in_app_banner/in_app_banner_test_support.h"
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"
#include "router/router.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace inappbanner;
namespace ibt = inappbannertest;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Holds only three pages, so that a slug the program knows but this table lacks, such as
// cash_register, takes the failure path of the deep link test.
Routing bannerHostRoutes() {
    Routing routing;
    const PageBuilder blank = [](ProviderContainer&, const RouteMatch&) -> QWidget* { return new QWidget; };
    routing.table.topLevel = {{u"/home"_s, blank}, {u"/faq"_s, blank}, {u"/sms-mailings"_s, blank}};
    return routing;
}

// One event of an uploaded batch joined with the banner id from the request path. The outcome is
// empty when the event has no launch_outcome, and the exposure is empty when exposure_id is not a
// string.
struct BannerEvent {
    qint64 bannerId = 0;
    QString type;
    QString outcome;
    QString exposure;
};

// The host over a blank page in a window with the in-window layer, signed in on the fake
// service (realtime on when asked), with a navigator and a link opener that write down.
struct BannerHostRig {
    // The window starts 860 px high, above stripBelowHeight (800), so a test begins with the full
    // card unless it resizes. The opener lambda holds this and reads openerTakes at each call,
    // which lets a test change the answer after the container has been built.
    explicit BannerHostRig(bool realtime = false, bool signedIn = true)
        : rig(realtime,
              {navigatorProvider.overrideWithInstance(nav), routingProvider.overrideWithValue(bannerHostRoutes()),
               urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
                   // Written down before the answer is given, so a refused link is on the list
                   // too.
                   opened << url.toString();
                   return openerTakes;
               }))}),
          window({900, 860}) {
        if (realtime) (void)rig.service.realtime();
        if (signedIn) rig.signIn();
    }
    ProviderContainer& container() { return rig.container(); }
    // Waits until the clock counts no real work in flight, then settles what that work set going.
    // Checks on request counts or on a replaced card come after this.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
    }
    // The reply is scripted before the host exists, because the host's first load must already
    // find it. The clock then runs 250 ms, past the 200 ms slide, so heights are at rest on
    // return; a countdown has used up those 250 ms as well.
    InAppBannerHost* open(Json banner) {
        rig.active(std::move(banner));
        host = window.setContent(new InAppBannerHost(container(), new QWidget));
        settle();
        rig.tc->advance(InAppBannerHost::slideMs + 50);
        return host;
    }
    // Loads through the controller, without the host's timer or realtime. Unlike open() it does
    // not run the slide out, so a caller can look at the banner halfway.
    void reload(Json banner) {
        rig.active(std::move(banner));
        rig.run(container().notifier(inAppBannerProvider).load());
        settle();
    }
    // Null before open() has set the host, and again once the host shows no banner, even while the
    // old card is still sliding away.
    InAppBannerCard* card() const { return host ? host->card() : nullptr; }
    // Goes by keyboard, so a button that takes no focus or ignores Space fails the test. The
    // widget may be gone after the settle, as a close button is.
    void press(QWidget* button) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        settle();
    }
    // Every event uploaded so far, in order.
    QList<BannerEvent> uploaded() const {
        QList<BannerEvent> out;
        for (const devserver::Request& r : rig.service.requests("POST", ibt::eventsRoute)) {
            // The id is the fourth part of the path: api/mobile/in-app-banners/7/events splits
            // into api, mobile, in-app-banners, 7, events, and index 3 gives 7.
            const qint64 id = r.path.split(u'/').value(3).toLongLong();
            // Kept in a named value because the loop below walks a reference into it; looping over
            // r.json()["events"] directly would leave that reference pointing into a destroyed
            // temporary.
            const Json body = r.json();
            for (const Json& e : body["events"])
                out << BannerEvent{
                    id, QString::fromStdString(e["type"].get<std::string>()),
                    e.contains("launch_outcome") ? QString::fromStdString(e["launch_outcome"].get<std::string>())
                                                 : QString(),
                    e["exposure_id"].is_string() ? QString::fromStdString(e["exposure_id"].get<std::string>())
                                                 : QString()};
        }
        return out;
    }
    // Outcomes of the button presses alone, in upload order; impressions and dismissals are passed
    // over.
    QStringList clicks() const {
        QStringList out;
        for (const BannerEvent& e : uploaded())
            if (e.type == u"cta_click") out << e.outcome;
        return out;
    }

    // The order of these members matters. The navigator, the list and the flag come before the
    // rig, whose overrides refer to them, and the window comes after it, so on destruction the
    // window goes first, while the container is still there.
    testkit::RecordingNavigator nav;
    QStringList opened;
    bool openerTakes = true;
    ibt::Rig rig;
    widgettest::HostFixture window;
    InAppBannerHost* host = nullptr;
};

// Replaces top-level keys of the default banner, so a nested value such as modal is swapped whole.
// Engagement is on by default here and off in bannerJson(); a test that wants no event tracking
// has to pass false.
Json bannerWith(qint64 id, std::initializer_list<std::pair<const char*, Json>> changes, bool engagement = true,
                int delay = 0) {
    Json banner = ibt::bannerJson(id, engagement, delay);
    for (const auto& [key, value] : changes) banner[key] = value;
    return banner;
}

}  // namespace

// Qt Test runs the private slots as tests, with cleanup() after each one and after each data row.
// Nothing but the process-wide language carries over from one test to the next, as every rig is a
// local of its test.
class InAppBannerHostTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Puts the language back even when a test stops early, since later tests compare Uzbek texts
    // such as "Yopish".
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theCountdownGivesWayToTheCloseButton() {
        BannerHostRig ui;
        ui.open(ibt::bannerJson(7, false, 5));
        InAppBannerCard* card = ui.card();
        QVERIFY(card);
        QVERIFY(ui.host->findChild<InAppBannerCard*>()->isVisible());
        QStringList seen;
        for (int i = 0; i < 5; ++i) {
            // Read 250 ms into each second because of open(): at 0.25, 1.25, 2.25, 3.25 and 4.25 s
            // of a 5 s delay the rounded-up rest is 5, 4, 3, 2 and 1. After the fifth step 5.25 s
            // have passed and the button is there.
            seen << card->countdownText();
            QVERIFY(!card->closeButton());
            ui.rig.tc->advance(1000);
        }
        QCOMPARE(seen, (QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
        QToolButton* close = card->closeButton();
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->toolTip(), u"Yopish"_s);
        QCOMPARE(card->countdownText(), QString());
        // The close button has to stay once it has come, not only appear for a moment.
        ui.rig.tc->advance(3000);
        QVERIFY(card->closeButton());

        ui.press(close);
        // The host lets go of the card at once, before the slide ends, so card and close must not
        // be used from here on.
        QVERIFY(!ui.card());
        // With engagement off the dismissal goes by the plain route, and only once.
        QCOMPARE(ui.rig.service.count("POST", ibt::dismissRoute), 1);
        ui.rig.tc->advance(InAppBannerHost::slideMs + 50);
        // The old card may be deleted already or just hidden; either is accepted.
        QVERIFY(!ui.host->findChild<InAppBannerCard*>() || !ui.host->findChild<InAppBannerCard*>()->isVisible());
    }

    // The page moves down over 200 ms as the banner comes and back up as it goes, and the
    // window's minimum stays the page's own.
    void thePageSlidesDownAndUp() {
        BannerHostRig ui;
        ui.rig.active(ibt::bannerJson(7));
        auto* page = new QWidget;
        // Set up by hand rather than with open(), which would run the clock past the slide under
        // test.
        ui.host = ui.window.setContent(new InAppBannerHost(ui.container(), page));
        // Taken before the banner arrives, as the value to compare with once it stands in full.
        const int minimum = ui.window.window->minimumSizeHint().height();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.card() != nullptr; }, 0));
        QVERIFY(ui.host->isSliding());
        // 100 ms is the middle of the 200 ms slide; the 150 ms below bring it to 250 ms, past its
        // end.
        ui.rig.tc->advance(100);
        const int half = ui.host->bannerHeight();
        ui.rig.tc->advance(150);
        QVERIFY(!ui.host->isSliding());
        const int full = ui.host->bannerHeight();
        QVERIFY2(half > 0 && half < full, qPrintable(u"%1 of %2"_s.arg(half).arg(full)));
        // The banner's height is the card plus the 12 px gap above it, and the page starts right
        // where it ends.
        QCOMPARE(full, 12 + ui.card()->height());
        QCOMPARE(page->y(), full);
        QCOMPARE(page->height(), ui.host->height() - full);
        QCOMPARE(ui.window.window->minimumSizeHint().height(), minimum);

        ui.reload(Json(nullptr));
        // No card is reported from the start of the slide up, while the height still shrinks over
        // the next 200 ms.
        QVERIFY(!ui.card());
        ui.rig.tc->advance(100);
        QVERIFY(ui.host->bannerHeight() > 0 && ui.host->bannerHeight() < full);
        ui.rig.tc->advance(150);
        QCOMPARE(ui.host->bannerHeight(), 0);
        QCOMPARE(page->y(), 0);
        QCOMPARE(page->height(), ui.host->height());
    }

    // A long title takes two lines, cut with an ellipsis; the button and the slot keep their room.
    void aLongTitleTakesTwoLinesAtMost() {
        BannerHostRig ui;
        const std::string words =
            "Obunangiz muddati tugashiga oz qoldi, to'lovni o'z vaqtida amalga oshiring va barcha imkoniyatlardan "
            "foydalanishda davom eting, aks holda SMS xabarnomalar, hisobotlar va boshqa xizmatlar to'xtatiladi";
        ui.open(bannerWith(7, {{"title", words}, {"severity", "critical"}}, false));
        auto* title = ui.card()->findChild<ClampedLabel*>(u"bannerTitle"_s);
        QVERIFY(title);
        const QStringList lines = title->shownLines();
        QCOMPARE(lines.size(), 2);
        // Only the drawn lines are cut; text() still returns the whole title.
        QVERIFY(lines.last().endsWith(u'…'));
        QCOMPARE(title->text(), QString::fromStdString(words));
        QAbstractButton* action = ui.card()->actionButton();
        // The button keeps its full wished width, so the title is what gives way when room is
        // short.
        QCOMPARE(action->width(), action->sizeHint().width());
        // The card leaves at least 24 px free at the right edge of the host.
        QVERIFY(ui.card()->geometry().right() <= ui.host->width() - 24);
        QCOMPARE(ui.host->bannerHeight(), 12 + ui.card()->height());
        QVERIFY(!testkit::saveScreenshot(ui.window.window.get(), u"banner_long_title"_s).isEmpty());
    }

    // A short window gets the banner as one line with every control still there (thinner still
    // on a shorter one), and the full card back once it grows.
    void aShortWindowThinsTheBannerToAStrip() {
        BannerHostRig ui;
        const std::string words =
            "Obunangiz muddati tugashiga oz qoldi, to'lovni o'z vaqtida amalga oshiring va barcha imkoniyatlardan "
            "foydalanishda davom eting, aks holda SMS xabarnomalar, hisobotlar va boshqa xizmatlar to'xtatiladi";
        ui.open(bannerWith(7, {{"title", words}}, false));
        const int full = ui.host->bannerHeight();
        auto* title = ui.card()->findChild<ClampedLabel*>(u"bannerTitle"_s);
        // The host's height, the most the banner may take there.
        for (const auto& [height, most] : {std::pair{700, 38}, std::pair{600, 30}}) {
            // 700 lies between thinBelowHeight (640) and stripBelowHeight (800) and gives the
            // strip; 600 lies under both and gives the thinner one.
            ui.window.window->resize(900, height);
            ui.settle();
            const QString at = u"at %1: %2 of %3"_s.arg(height).arg(ui.host->bannerHeight()).arg(full);
            QCOMPARE(title->shownLines().size(), 1);
            QVERIFY2(ui.host->bannerHeight() <= most && ui.host->bannerHeight() < full, qPrintable(at));
            // QRect::bottom() is y + height - 1, hence the strict comparison: a card at y 4 and 30
            // px high has its bottom at 33 and fits a banner of 34.
            QVERIFY2(ui.card()->geometry().bottom() < ui.host->bannerHeight(), qPrintable(at));
            QVERIFY2(ui.card()->rect().contains(title->geometry()), qPrintable(at));
            QAbstractButton* action = ui.card()->actionButton();
            QVERIFY(action->isVisible() && action->focusPolicy() & Qt::TabFocus);
            QVERIFY2(ui.card()->rect().contains(action->geometry()), qPrintable(at));
            QToolButton* close = ui.card()->closeButton();
            QVERIFY(close && close->isVisible());
            // Mapped corner by corner because the close button may sit deeper than a direct child,
            // where its geometry() would not be in the card's coordinates.
            QVERIFY2(ui.card()->rect().contains(close->mapTo(ui.card(), close->rect().topLeft())) &&
                         ui.card()->rect().contains(close->mapTo(ui.card(), close->rect().bottomRight())),
                     qPrintable(at));
            QVERIFY(!testkit::saveScreenshot(ui.window.window.get(), u"banner_strip_%1"_s.arg(height)).isEmpty());
        }
        ui.window.window->resize(900, 860);
        ui.settle();
        // The title pointer dates from before the resizes, so the same card has to change its
        // layout in place, both ways.
        QCOMPARE(title->shownLines().size(), 2);
        QCOMPARE(ui.host->bannerHeight(), full);
    }

    void aBannerThatCannotBeDismissedHasNoSlot() {
        BannerHostRig ui;
        // The 5 s delay is set on purpose: is_dismissible false has to win over it, and the loop
        // looks on for 7 s, past the moment a close button would have come.
        ui.open(bannerWith(7, {{"is_dismissible", false}}, false, 5));
        QVERIFY(ui.card());
        for (int i = 0; i < 7; ++i) {
            QVERIFY(!ui.card()->countdownSlot());
            QVERIFY(!ui.card()->closeButton());
            ui.rig.tc->advance(1000);
        }
        QCOMPARE(ui.card()->actionButton()->text(), u"O'tish"_s);
        // The banner names no label, so the button shows goText(), which has to follow the
        // language on a card already shown.
        l10n::setLanguage(u"ru");
        ui.settle();
        QCOMPARE(ui.card()->actionButton()->text(), u"Перейти"_s);
    }

    // The service words the banner in the user's language: a switch asks for it again.
    void aLanguageSwitchAsksForTheBannerAgain() {
        BannerHostRig ui;
        ui.open(ibt::bannerJson(7, true, 5));
        const int before = ui.rig.gets();
        // The new reply goes in before the switch, because the switch itself sets off the load
        // that is to fetch it. The fake service does not choose by language.
        ui.rig.active(bannerWith(7, {{"title", "Новый текст"}}, true, 5));
        l10n::setLanguage(u"ru");
        ui.settle();
        QCOMPARE(ui.rig.gets(), before + 1);
        QCOMPARE(ui.card()->titleText(), u"Новый текст"_s);
    }

    // The same id keeps its card (countdown and exposure); another id starts both afresh.
    void aReloadOfTheSameBannerKeepsItsCard() {
        BannerHostRig ui;
        ui.open(ibt::bannerJson(7, true, 5));
        InAppBannerCard* first = ui.card();
        ui.rig.tc->advance(2000);
        // 2000 ms and the 250 ms of open() leave 2.75 s of 5, shown as 3. The reload below must
        // leave that 3 alone and change the title only; a restarted countdown would show 5.
        QCOMPARE(first->countdownText(), u"3"_s);
        ui.reload(bannerWith(7, {{"title", "Yangi matn"}}, true, 5));
        QCOMPARE(ui.card(), first);
        QCOMPARE(first->countdownText(), u"3"_s);
        QCOMPARE(first->titleText(), u"Yangi matn"_s);

        ui.reload(ibt::bannerJson(8, true, 4));
        InAppBannerCard* second = ui.card();
        QVERIFY(second && second != first);
        QCOMPARE(second->bannerId(), 8);
        QCOMPARE(second->countdownText(), u"4"_s);
        // Long enough for the impression of banner 8 to be counted and uploaded.
        ui.rig.tc->advance(1200);
        ui.settle();
        const QList<BannerEvent> events = ui.uploaded();
        // Banner 7 was loaded twice but gives a single impression, since its card and exposure
        // were kept.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].bannerId, 7);
        QCOMPARE(events[1].bannerId, 8);
        QCOMPARE(events[0].type, u"impression"_s);
        QCOMPARE(events[1].type, u"impression"_s);
        QVERIFY(events[0].exposure != events[1].exposure);
    }

    // The banner carries three targets at once, as bannerJson() also sets a deep link. The modal
    // wins over both links, so neither the opener nor the navigator is called.
    void aModalTaskOpensTheProofDialogNotTheUrl() {
        BannerHostRig ui;
        Json modal{{"social_task_id", 3},    {"title", "YouTube kanaliga obuna bo'ling"},
                   {"description", nullptr}, {"how_to_video_url", "https://youtu.be/howto"},
                   {"target_url", nullptr},  {"reward_amount", 7000},
                   {"task_type", "youtube"}, {"icon_slug", "youtube"}};
        ui.open(bannerWith(7, {{"modal", modal}, {"external_url", "https://example.com/offer"}}));
        ui.press(ui.card()->actionButton());
        OverlayDialog* dialog = overlaytest::topDialog(*ui.window.host);
        QVERIFY(dialog);
        auto* proof = qobject_cast<socialtasks::TaskSubmitDialog*>(dialog->content());
        QVERIFY(proof);
        QCOMPARE(proof->args().taskId, 3);
        QVERIFY(!proof->args().requireHandle);
        QVERIFY(!proof->handleField());
        QCOMPARE(ui.opened, QStringList());
        QVERIFY(ui.nav.calls.empty());
        QCOMPARE(ui.clicks(), QStringList{u"opened"_s});
    }

    void theDeepLinkGoesToItsPage_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("page");
        QTest::newRow("sms template") << u"bexlora://sms_template"_s << u"/sms-mailings"_s;
        QTest::newRow("capital host") << u"bexlora://FAQ"_s << u"/faq"_s;
        QTest::newRow("no authority") << u"bexlora:faq"_s << u"/faq"_s;
        QTest::newRow("empty authority") << u"bexlora:///faq"_s << u"/faq"_s;
        QTest::newRow("web scheme") << u"https://faq"_s << QString();
        QTest::newRow("unknown slug") << u"bexlora://nowhere"_s << QString();
        QTest::newRow("known slug, no page") << u"bexlora://cash_register"_s << QString();
    }
    void theDeepLinkGoesToItsPage() {
        QFETCH(QString, link);
        QFETCH(QString, page);
        BannerHostRig ui;
        ui.open(bannerWith(7, {{"deep_link", link.toStdString()}}));
        // Has to be set before the press. Qt Test also fails the test if the expected message
        // never comes, so this checks the log line as well.
        if (page.isEmpty()) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^BannerTargetNavigator: "_s));
        ui.press(ui.card()->actionButton());
        if (page.isEmpty()) {
            QVERIFY(ui.nav.calls.empty());
            QCOMPARE(ui.clicks(), QStringList{u"failed"_s});
        } else {
            QCOMPARE(ui.nav.calls.size(), std::size_t(1));
            QCOMPARE(ui.nav.calls[0].kind, u"go"_s);
            QCOMPARE(ui.nav.calls[0].location, page);
            // A deep link that was followed is reported as "unknown", unlike the "opened" of a
            // dialog or an external link.
            QCOMPARE(ui.clicks(), QStringList{u"unknown"_s});
        }
        QCOMPARE(ui.opened, QStringList());
    }

    // The default deep link is still in this banner, so the empty navigator list shows that
    // external_url goes first and that a refused link does not fall back to the page.
    void anExternalLinkThatWillNotOpenSaysSo() {
        l10n::setLanguage(u"ru");
        BannerHostRig ui;
        ui.openerTakes = false;
        ui.open(bannerWith(7, {{"external_url", "https://example.com/offer"}}));
        ui.press(ui.card()->actionButton());
        QCOMPARE(ui.opened, QStringList{u"https://example.com/offer"_s});
        QCOMPARE(overlaytest::toastTexts(*ui.window.host), QStringList{u"Не удалось открыть ссылку"_s});
        ui.openerTakes = true;
        // The same card takes a second press after the failure, and each press uploads its own
        // outcome.
        ui.press(ui.card()->actionButton());
        QCOMPARE(ui.clicks(), (QStringList{u"failed"_s, u"opened"_s}));
        QVERIFY(ui.nav.calls.empty());
    }

    // "banners.changed" asks again; another user moves the subscription; the 300-s timer asks too.
    void theServiceWordAndTheTimerReload() {
        BannerHostRig ui(true);
        devserver::RealtimeServer& realtime = ui.rig.service.realtime();
        ui.open(ibt::bannerJson(7));
        QVERIFY(
            ui.rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(InAppBannerHost::channel); }, 0));
        QVERIFY(ui.host->hasSubscription());
        const int before = ui.rig.gets();
        // The payload carries nothing the host needs: this push has a made-up field, the last one
        // an empty object, and both cause a load.
        QCOMPARE(realtime.push(InAppBannerHost::channel, InAppBannerHost::changedEvent, Json{{"anything", 1}}), 1);
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.gets() == before + 1; }, 0));
        QCOMPARE(realtime.push(InAppBannerHost::channel, u"banners.other"_s, Json::object()), 1);
        // Stops short of the 300 s period, so the foreign event must not have caused a load by
        // now; the next 1500 ms cross the period and bring exactly one.
        ui.rig.tc->advance(InAppBannerHost::reloadEveryMs - 1000);
        ui.settle();
        QCOMPARE(ui.rig.gets(), before + 1);
        ui.rig.tc->advance(1500);
        ui.settle();
        QCOMPARE(ui.rig.gets(), before + 2);

        ui.rig.run(ui.container()
                       .notifier(sessionProvider)
                       .activate(StoredSession{u"test-token"_s, 2, u"Other"_s, {}, u"OWNER"_s}));
        // Counts the subscribe messages, because the channel list alone could still show the first
        // user's subscription.
        QVERIFY(ui.rig.tc->runUntil(
            [&] { return realtime.count(u"pusher:subscribe"_s, InAppBannerHost::channel) == 2; }, 0));
        ui.settle();
        QVERIFY(realtime.subscribedChannels().contains(InAppBannerHost::channel));
        // Taken after settling, so loads caused by the change of user are not mistaken for the
        // answer to the push.
        const int after = ui.rig.gets();
        QCOMPARE(realtime.push(InAppBannerHost::channel, InAppBannerHost::changedEvent, Json::object()), 1);
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.gets() == after + 1; }, 0));
    }

    // A connection lost and back may have missed the service's word: the banner is asked again.
    void aReconnectAsksForTheBannerAgain() {
        BannerHostRig ui(true);
        devserver::RealtimeServer& realtime = ui.rig.service.realtime();
        ui.open(ibt::bannerJson(7));
        QVERIFY(
            ui.rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(InAppBannerHost::channel); }, 0));
        ui.settle();
        const int before = ui.rig.gets();
        realtime.dropAll();
        QVERIFY(ui.rig.tc->runUntil(
            [&] { return realtime.count(u"pusher:subscribe"_s, InAppBannerHost::channel) == 2; }, 60'000));
        // The limits here and above stay far below the 300 s period, so the extra load comes from
        // the reconnect and not from the timer.
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.gets() == before + 1; }, 1'000));
        ui.settle();
        // Checked again after settling: one reconnect asks once, not twice.
        QCOMPARE(ui.rig.gets(), before + 1);
    }

    void signedOutNoBannerAndNoSubscription() {
        BannerHostRig ui(true, false);
        ui.open(ibt::bannerJson(7));
        QVERIFY(!ui.card());
        QVERIFY(!ui.host->hasSubscription());
        ui.rig.tc->advance(InAppBannerHost::reloadEveryMs + 1000);
        ui.settle();
        QVERIFY(!ui.card());
        QVERIFY(!ui.host->hasSubscription());
        // A banner is waiting at the service, yet not one request goes out without a user, even
        // after the reload period has passed.
        QCOMPARE(ui.rig.gets(), 0);
        QVERIFY(ui.rig.service.realtime().subscribedChannels().isEmpty());
    }
};

BEXLORA_TEST(InAppBannerHostTest)
#include "in_app_banner_host_test.moc"
