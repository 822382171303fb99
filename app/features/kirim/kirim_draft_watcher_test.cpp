// The draft watcher: what a notice of a ready draft says, and how it reaches the user. The notices
// come over the fake service's realtime server, the desktop notifications go to a notification
// service on a private D-Bus, and the window is a widget of the test's own.
#include "features/kirim/kirim_draft_watcher.h"

#include "core/desktop/desktop_notifications.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/main_window_state.h"
#include "core/desktop/notification_bus_test_support.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_test_support.h"
#include "features/notifications/notification_watcher.h"
#include "router/router.h"
#include "router/router_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/toast.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The shop id is written into the path, so load counts hold only while the rig's selected shop is
// shop 1.
const QString watcherDraftsPath = u"api/mobile/shops/1/supplier-invoices/drafts"_s;
const QString watcherConfigPath = u"api/mobile/realtime"_s;

// Puts everything but the type under "extra", so tests using it also go through the fallback from
// the top level. A line count of 0 gives texts without a number.
Json readyDraft(qint64 draftId, qint64 shopId, qint64 lines) {
    return Json{{"type", "kirim_draft_ready"},
                {"extra", {{"draft_id", draftId}, {"shop_id", shopId}, {"source", "ai_scan"}, {"lines_count", lines}}}};
}

// Blank pages at goods receipt's locations: only where the router stands matters here.
Routing watcherRouting() {
    // The table needs an entry for each location the tests open: the list, a new receipt and a
    // draft by id.
    Routing routing;
    routing.home = u"/kirim"_s;
    const PageBuilder blank = [](ProviderContainer&, const RouteMatch&) -> QWidget* { return new QWidget; };
    routing.table.topLevel = {{u"/kirim"_s, blank}, {u"/kirim/new"_s, blank}, {u"/kirim/drafts/:id"_s, blank}};
    return routing;
}

// The demo account signed in over the demo service with realtime on, in its owned shop, with the
// drafts list on screen, a main window of the test's own (hidden until a test shows it) and
// desktop notifications on a private bus whose clicks open their location as the root view's do.
struct WatcherRig : kirimtest::Rig {
    // Members are destroyed in reverse order: the two subscriptions end first, then the windows
    // and the notifications go, and the bus outlives the notifications that talk to it.
    desktoptest::NotificationBus bus;
    bool busUp = false;
    std::unique_ptr<DesktopNotifications> notifications;
    QWidget window;
    QWidget elsewhere;  // another window, to take the focus
    Subscription keepDrafts;
    Subscription keepWatcher;

    // The base rig is told not to start, because the realtime server and the overrides have to be
    // in place before the container is used. Extra overrides from a test come before the routing
    // one.
    explicit WatcherRig(std::vector<Override> more = {})
        : kirimtest::Rig(shoptest::RigOptions{.demo = true, .start = false}) {
        (void)service.realtime();
        extraOverrides = std::move(more);
        extraOverrides.push_back(routingProvider.overrideWithValue(watcherRouting()));
        start();
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        // The host runs on the container's clock, so a test can end a toast by advancing time
        // instead of waiting 10 real seconds.
        new OverlayHost(&window, tc->clock());
        container().read(mainWindowStateProvider).bind(&window, &window);
        // False when the private bus can't be started. Tests that read desktop notifications skip
        // then; those that need only toasts run all the same.
        busUp = bus.start();
        notifications = std::make_unique<DesktopNotifications>(
            std::make_unique<DBusNotificationBackend>(desktoptest::NotificationBus::clientName()));
        // Draft locations are opened through openKirimLocation, the same call the toast's action
        // makes, and other payloads by a plain go. A click without a payload does nothing.
        notifications->setClickHandler([this](const std::optional<QString>& payload) {
            if (payload && KirimRoutes::isDraftLocation(*payload))
                openKirimLocation(router(), *payload);
            else if (payload)
                router().go(*payload);
        });
        if (busUp) run(notifications->init());
        container().read(desktopNotifierProvider).bind(notifications.get());
        // The first load of the drafts settles before the watcher is listened to, so counts taken
        // later start from a finished load. The subscription is kept as a member to hold the list
        // in use, as a screen would.
        keepDrafts = container().listen(kirimDraftsProvider, [] {});
        tc->waitForSettled(kirimDraftsProvider);
        keepWatcher = container().listen(kirimDraftWatcherProvider, [] {});
    }

    Router& router() { return container().read(routerProvider); }
    std::shared_ptr<KirimDraftWatcher> watcher() { return container().read(kirimDraftWatcherProvider); }
    QString channel() const { return NotificationWatcher::channelFor(devserver::demoUserId); }
    // Waits until the server itself lists the channel. The watcher subscribes only after its
    // configuration has arrived, and a notice pushed earlier would find no subscriber.
    bool subscribed() {
        return tc->runUntil([&] { return service.realtime().subscribedChannels().contains(channel()); }, 60'000);
    }
    // Expects exactly one receiver, so a lost or doubled subscription shows up here. A failed
    // QCOMPARE returns from this helper only; the calling test runs on, marked as failed.
    void push(const Json& payload) {
        QCOMPARE(service.realtime().push(channel(), u"notification.created"_s, payload), 1);
    }
    int draftLoads() { return service.count("GET", watcherDraftsPath); }
    Toast* toast() { return OverlayHost::of(&window)->toast(); }
    // Activation is only a request to the window system, so the helper waits until the window is
    // really active; the watcher's choice between toast and notification depends on it.
    static void focus(QWidget& w) {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

}  // namespace

class KirimDraftWatcherTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, also after a failed one, so a switch to Russian doesn't leak into the
    // next test's texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Each case checks the location, the Uzbek title and body and the Russian in-app text; the
    // remaining language halves follow below on two sample notices.
    void aNoticeReadsTopLevelFirstThenExtra() {
        struct Case {
            const char* name;
            Json payload;
            const char* location;  // "": not a draft notice
            const char* uzTitle;
            const char* uzBody;
            const char* ruInApp;
        };
        const char* scan = "Telefondan skanerlangan kirim tayyor";
        const char* draft = "Telefondagi kirim qoralamasi tayyor";
        const char* tap = "Davom ettirish uchun bosing";
        const char* ruScan = "Приход, отсканированный на телефоне, готов";
        const Json type{{"type", "kirim_draft_ready"}};
        // Copies the bare type object and lays the given fields over it at the top level, so a
        // case lists only what differs.
        const auto with = [&](Json fields) {
            Json p = type;
            for (const auto& [k, v] : fields.items()) p[k] = v;
            return p;
        };
        // In the second case draft 7 at the top wins over 9 in extra, and the text "2" reads as
        // the number 2. In the third the nulls give way to extra's 9 and "3", hence
        // "/kirim/drafts/9?shop=3". With draft id 0 the shop is dropped too, because the drafts
        // tab's location carries none.
        const Case cases[] = {
            {"all in extra", readyDraft(15, 3, 4), "/kirim/drafts/15?shop=3", scan,
             "4 ta mahsulot — davom ettirish uchun bosing", "Приход, отсканированный на телефоне, готов — товаров: 4"},
            {"top level beats extra", with({{"draft_id", 7}, {"lines_count", "2"}, {"extra", {{"draft_id", 9}}}}),
             "/kirim/drafts/7", scan, "2 ta mahsulot — davom ettirish uchun bosing",
             "Приход, отсканированный на телефоне, готов — товаров: 2"},
            {"top-level null takes extra",
             with({{"draft_id", nullptr}, {"shop_id", nullptr}, {"extra", {{"draft_id", 9}, {"shop_id", "3"}}}}),
             "/kirim/drafts/9?shop=3", scan, tap, ruScan},
            {"draft id 0", with({{"draft_id", 0}, {"shop_id", 3}}), "/kirim?tab=drafts", scan, tap, ruScan},
            {"draft id not a number", with({{"draft_id", "abc"}}), "/kirim?tab=drafts", scan, tap, ruScan},
            {"extra not an object", with({{"draft_id", 4}, {"extra", "x"}}), "/kirim/drafts/4", scan, tap, ruScan},
            {"manual, no lines", with({{"draft_id", 5}, {"source", " manual "}, {"lines_count", 0}}), "/kirim/drafts/5",
             draft, tap, "Черновик прихода с телефона готов"},
            {"blank source is a scan", with({{"draft_id", 5}, {"source", "  "}, {"lines_count", -1}}),
             "/kirim/drafts/5", scan, tap, ruScan},
            {"another type", Json{{"type", "shop_permissions_updated"}, {"draft_id", 5}}, "", "", "", ""},
            {"no type", Json{{"draft_id", 5}}, "", "", "", ""},
            {"not an object", Json::array({"kirim_draft_ready"}), "", "", "", ""},
        };
        for (const Case& c : cases) {
            const std::optional<KirimDraftSignal> s = KirimDraftSignal::parse(c.payload);
            // An empty location string stands for a payload that must be rejected, so a result is
            // expected exactly when its first character isn't the terminator.
            QVERIFY2(s.has_value() == (*c.location != 0), c.name);
            if (!s) continue;
            QVERIFY2(s->location() == QString::fromUtf8(c.location), c.name);
            QVERIFY2(s->title(false) == QString::fromUtf8(c.uzTitle), c.name);
            QVERIFY2(s->body(false) == QString::fromUtf8(c.uzBody), c.name);
            QVERIFY2(s->inAppText(true) == QString::fromUtf8(c.ruInApp), c.name);
        }

        // The other language of each text.
        const KirimDraftSignal four = *KirimDraftSignal::parse(readyDraft(15, 3, 4));
        QCOMPARE(four.title(true), u"Приход, отсканированный на телефоне, готов"_s);
        QCOMPARE(four.body(true), u"Товаров: 4 — нажмите, чтобы продолжить"_s);
        QCOMPARE(four.inAppText(false), u"Telefondan skanerlangan kirim tayyor — 4 ta mahsulot"_s);
        // The type alone is enough for a valid notice: every field stays none, which makes it
        // equal to a default signal, and the missing source counts as a scan.
        const KirimDraftSignal none = *KirimDraftSignal::parse(type);
        QCOMPARE(none.body(true), u"Нажмите, чтобы продолжить"_s);
        QCOMPARE(none.inAppText(false), u"Telefondan skanerlangan kirim tayyor"_s);
        QVERIFY(none.isFromScan());
        QCOMPARE(none, (KirimDraftSignal{}));
    }

    // Walks one watcher through the three window states: hidden, visible without focus, and in
    // front. Each of the three draft notices must cause one reload and exactly one message, either
    // on the bus or as a toast.
    void aReadyDraftReloadsTheDraftsAndTellsTheUser() {
        WatcherRig rig;
        if (!rig.busUp) QSKIP("dbus-daemon is not available");
        QVERIFY(rig.subscribed());
        QVERIFY(rig.watcher()->isListening());
        rig.router().go(u"/kirim"_s);
        // Baseline taken after the subscription is up, so the later counts include only reloads
        // caused by notices.
        const int loads = rig.draftLoads();

        // Hidden: a desktop notification. The notice of another type goes first on the same
        // connection, so by the time the draft's arrives it was handled, and did nothing.
        rig.push(Json{{"type", "shop_permissions_updated"}, {"shop_id", 1}});
        rig.push(readyDraft(15, 1, 4));
        // The notification and the reload request travel separately and may finish in either
        // order, so both are awaited.
        QVERIFY(rig.tc->runUntil([&] { return rig.bus.shown().size() == 1 && rig.draftLoads() > loads; }, 0));
        rig.tc->settle();
        // Exactly one more load: the draft notice caused it, and the permissions notice before it
        // caused none.
        QCOMPARE(rig.draftLoads(), loads + 1);
        QCOMPARE(rig.bus.shown()[0].summary, u"Telefondan skanerlangan kirim tayyor"_s);
        QCOMPARE(rig.bus.shown()[0].body, u"4 ta mahsulot — davom ettirish uchun bosing"_s);
        QVERIFY(!rig.toast());
        // Its click opens the draft.
        rig.bus.click(rig.bus.shown()[0].id);
        QVERIFY(rig.tc->runUntil([&] { return rig.router().location() == u"/kirim/drafts/15?shop=1"; }, 0));

        // Shown but another window has the focus: a desktop notification too, in the settings'
        // language whatever the texts on screen.
        WatcherRig::focus(rig.window);
        // Taking the focus away leaves the first window visible but not focused, the case in which
        // visibility alone must not lead to a toast.
        WatcherRig::focus(rig.elsewhere);
        l10n::setLanguage(u"ru");
        rig.push(readyDraft(16, 1, 0));
        QVERIFY(rig.tc->runUntil([&] { return rig.bus.shown().size() == 2; }, 0));
        // Uzbek although the screen language was just set to Russian, and without a number because
        // the notice said 0 lines.
        QCOMPARE(rig.bus.shown()[1].body, u"Davom ettirish uchun bosing"_s);
        QVERIFY(!rig.toast());

        // In front: the toast alone, in the language on screen, for 10 s.
        l10n::setLanguage(u"uz");
        WatcherRig::focus(rig.window);
        rig.push(readyDraft(17, 1, 2));
        QVERIFY(rig.tc->runUntil([&] { return rig.toast() != nullptr; }, 0));
        rig.tc->settle();
        QCOMPARE(rig.toast()->text(), u"Telefondan skanerlangan kirim tayyor — 2 ta mahsulot"_s);
        QCOMPARE(rig.toast()->actionButton()->text(), u"Ochish"_s);
        // Still the two earlier notifications: the notice for draft 17 was shown as a toast and
        // added none.
        QCOMPARE(rig.bus.shown().size(), 2);
        // One load each for drafts 15, 16 and 17.
        QCOMPARE(rig.draftLoads(), loads + 3);
        // Checks both sides of the limit: after 9,999 ms the toast is still there, and one more
        // millisecond removes it.
        rig.tc->advance(KirimDraftWatcher::toastMs - 1);
        QVERIFY(rig.toast());
        rig.tc->advance(1);
        QVERIFY(!rig.toast());
    }

    // Clicks the toast's action from different starting points and compares the whole router
    // stack, since opening a draft must not discard a receipt being worked on beneath it.
    void theToastsActionStacksOverAReceiptInProgress() {
        struct Case {
            const char* from;  // pushed over "/kirim", unless it is "/kirim"
            bool russian;
            QStringList stack;  // paths after the action, bottom first
        };
        // From "/kirim/new" the draft lands on top, giving three entries. From the list, with or
        // without "?tab=drafts", it is the only entry left, even though the tab location had been
        // pushed over "/kirim" first.
        const Case cases[] = {
            {"/kirim/new", false, {u"/kirim"_s, u"/kirim/new"_s, u"/kirim/drafts/15"_s}},
            {"/kirim/drafts/3?shop=1", true, {u"/kirim"_s, u"/kirim/drafts/3"_s, u"/kirim/drafts/15"_s}},
            {"/kirim", false, {u"/kirim/drafts/15"_s}},
            {"/kirim?tab=drafts", false, {u"/kirim/drafts/15"_s}},
        };
        WatcherRig rig;
        QVERIFY(rig.subscribed());
        WatcherRig::focus(rig.window);
        for (const Case& c : cases) {
            const QString from = QString::fromUtf8(c.from);
            l10n::setLanguage(c.russian ? u"ru" : u"uz");
            // Starts each case from the list alone, clearing the entries the previous case left
            // behind.
            rig.router().go(u"/kirim"_s);
            if (from != u"/kirim") rig.router().push(from);
            // Handed straight to the watcher instead of pushed through the server, so the toast is
            // there when the call returns and needs no waiting.
            rig.watcher()->onRealtimeEvent(readyDraft(15, 3, 4));
            QVERIFY2(rig.toast(), c.from);
            QCOMPARE(rig.toast()->actionButton()->text(), c.russian ? u"Открыть"_s : u"Ochish"_s);
            QCOMPARE(rig.toast()->text(), c.russian ? u"Приход, отсканированный на телефоне, готов — товаров: 4"_s
                                                    : u"Telefondan skanerlangan kirim tayyor — 4 ta mahsulot"_s);
            rig.toast()->actionButton()->click();
            QStringList stack;
            // Entries are compared by path only, without the query; the shop in the query is
            // checked through the router's location below.
            for (const Router::Entry& e : rig.router().entries()) stack << e.match.path;
            QVERIFY2(stack == c.stack, qPrintable(from + u": "_s + stack.join(u", "_s)));
            QCOMPARE(rig.router().location(), u"/kirim/drafts/15?shop=3"_s);
            // The notice also set off a reload of the drafts; it is let finish so that it doesn't
            // run into the next case.
            rig.tc->waitForSettled(kirimDraftsProvider);
        }
    }

    void aFailureWhileNotifyingIsLoggedAndListeningGoesOn() {
        struct FailingNotifier final : DesktopNotifier {
            void show(QString, QString, std::optional<QString>) override { throw std::runtime_error("bus gone"); }
        };
        // Declared before the rig, so it is destroyed after the container that was given it.
        FailingNotifier failing;
        // The window stays hidden here, which sends each notice to the desktop notifier and so to
        // the throwing one. No bus is needed, hence no skip.
        WatcherRig rig({desktopNotifierProvider.overrideWithInstance(failing)});
        QVERIFY(rig.subscribed());
        const int loads = rig.draftLoads();
        const std::shared_ptr<KirimDraftWatcher> watcher = rig.watcher();
        // Each call covers one message, and an announced message that never comes fails the test.
        // This proves that the second notice was handled after the first had thrown.
        QTest::ignoreMessage(QtDebugMsg, "Kirim draft notify failed: bus gone");
        watcher->onRealtimeEvent(readyDraft(15, 1, 4));
        QTest::ignoreMessage(QtDebugMsg, "Kirim draft notify failed: bus gone");
        watcher->onRealtimeEvent(readyDraft(16, 1, 4));
        // The reload happens in spite of the exception, because the drafts are invalidated before
        // the notifier is called.
        QVERIFY(rig.tc->runUntil([&] { return rig.draftLoads() > loads; }, 0));
        rig.tc->waitForSettled(kirimDraftsProvider);
        QVERIFY(watcher->isListening());
    }

    void afterSignOutNothingHappens() {
        WatcherRig rig;
        if (!rig.busUp) QSKIP("dbus-daemon is not available");
        QVERIFY(rig.subscribed());
        // Holding the old watcher keeps the object alive after the provider lets go of it, so its
        // state can be examined and a late notice handed to it.
        const std::shared_ptr<KirimDraftWatcher> old = rig.watcher();
        const int loads = rig.draftLoads();
        rig.run(rig.container().notifier(sessionProvider).logout());
        rig.tc->settle();
        QVERIFY(!rig.watcher());
        QVERIFY(old->isDisposed() && !old->isListening());
        // A notice that was on its way still reaches the old watcher.
        old->onRealtimeEvent(readyDraft(15, 1, 4));
        rig.tc->settle();
        // Neither a reload nor a notification: a disposed watcher returns before it even parses
        // the payload.
        QCOMPARE(rig.draftLoads(), loads);
        QVERIFY(rig.bus.shown().isEmpty());
    }

    // The configuration answer is held back by 1000 ms on the service's clock, which leaves a gap
    // between request and answer in which the watcher can be disposed.
    void theConfigurationGatesTheSubscription() {
        struct Case {
            const char* name;
            int status;
            bool userNotifications;
            bool disposeFirst;  // while the configuration is on its way
            bool subscribes;
        };
        const Case cases[] = {
            {"user notifications on", 200, true, false, true},
            {"user notifications off", 200, false, false, false},
            {"no configuration", 404, true, false, false},  // not retried: a 5xx would be, on the clock
            {"disposed before it came", 200, true, true, false},
        };
        for (const Case& c : cases) {
            kirimtest::Rig rig(shoptest::RigOptions{});
            devserver::RealtimeServer& realtime = rig.service.realtime();
            // Takes the server's real configuration and changes only the user flag, so with the
            // flag on, the connection details still lead to the running server.
            Json body = realtime.configBody();
            body["data"]["user_notifications"] = c.userNotifications;
            rig.service.reply("GET", watcherConfigPath, testkit::Reply::json(c.status, body).after(1000));
            rig.signIn(5);
            Subscription keep = rig.container().listen(kirimDraftWatcherProvider, [] {});
            const std::shared_ptr<KirimDraftWatcher> watcher = rig.container().read(kirimDraftWatcherProvider);
            QVERIFY2(watcher && watcher->userId() == 5, c.name);
            // The request must have arrived before the watcher is disposed; otherwise the last
            // case would not test an answer on its way.
            QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", watcherConfigPath) > 0; }, 0));
            if (c.disposeFirst) watcher->dispose();
            rig.serviceClock.advance(1000);
            rig.tc->settle();
            // The answer has been handled: a subscription would be there by now.
            QVERIFY2(watcher->isListening() == c.subscribes, c.name);
            // The watcher counts as listening before the server need have seen the channel, so the
            // server's side is awaited separately.
            if (c.subscribes)
                QVERIFY(rig.tc->runUntil(
                    [&] { return realtime.subscribedChannels().contains(NotificationWatcher::channelFor(5)); }, 0));
        }
    }

    // Covers the provider alone, without notices: no user, user 42, user 43, then a session
    // without an id. The subscription made here keeps the provider in use throughout.
    void followsTheSession() {
        QTemporaryDir dir;
        testkit::TestContainer tc(routertest::overrides(dir.path()));
        ProviderContainer& c = tc.container();
        Subscription keep = c.listen(kirimDraftWatcherProvider, [](const std::shared_ptr<KirimDraftWatcher>&) {});
        // Nobody is signed in yet, so the provider holds a null pointer.
        QVERIFY(!c.read(kirimDraftWatcherProvider));

        routertest::session(c).signIn(42);
        const std::shared_ptr<KirimDraftWatcher> first = c.read(kirimDraftWatcherProvider);
        QVERIFY(first && first->userId() == 42 && !first->isDisposed());

        // Another user: a new watcher, the old one disposed.
        routertest::session(c).signIn(43);
        tc.settle();
        const std::shared_ptr<KirimDraftWatcher> second = c.read(kirimDraftWatcherProvider);
        QVERIFY(second && second != first && second->userId() == 43 && !second->isDisposed());
        QVERIFY(first->isDisposed());

        // Signed in without a user id: none.
        routertest::session(c).set(Session{.isLoggedIn = true, .id = 0});
        tc.settle();
        QVERIFY(!c.read(kirimDraftWatcherProvider));
        QVERIFY(second->isDisposed());
    }

    // Runs the whole way with the demo service as the source: a POST creates the draft, the
    // service sends its own notice, and a click on the notification opens that draft.
    void thePhonesDraftFromTheDemoService() {
        WatcherRig rig;
        if (!rig.busUp) QSKIP("dbus-daemon is not available");
        QVERIFY(rig.subscribed());
        rig.router().go(u"/kirim"_s);
        QNetworkAccessManager nam;
        QNetworkRequest request(
            QUrl(rig.service.baseUrl() + QString::fromLatin1(devserver::demoKirimPhoneDraftPath) + u"?lines=2"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(request, QByteArray());
        // The answer to the POST and the notice come over different connections, so the test waits
        // for both without assuming an order.
        QVERIFY(rig.tc->runUntil([&] { return reply->isFinished() && rig.bus.shown().size() == 1; }, 0));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        reply->deleteLater();
        QCOMPARE(rig.bus.shown()[0].body, u"2 ta mahsulot — davom ettirish uchun bosing"_s);

        // The drafts list has it at the top, scanned, with its two lines.
        QVERIFY(rig.tc->runUntil(
            [&] {
                const AsyncValue<QList<KirimDraftSummary>> drafts = rig.container().read(kirimDraftsProvider);
                // A list that is reloading can't be relied on to have the new draft, so the wait
                // ends only when loading is over and four drafts are there.
                return drafts.hasValue() && !drafts.isLoading() && drafts.value().size() == 4;
            },
            0));
        const KirimDraftSummary top = rig.container().read(kirimDraftsProvider).value().first();
        QVERIFY(top.isFromScan());
        QCOMPARE(top.lineCount, 2);
        rig.bus.click(rig.bus.shown()[0].id);
        // The expected location is built from the id in the loaded list, which ties the notice's
        // draft to the list's top entry.
        const QString location = KirimRoutes::draft(top.id, devserver::demoOwnedShopId);
        QVERIFY(rig.tc->runUntil([&] { return rig.router().location() == location; }, 0));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
BEXLORA_TEST(KirimDraftWatcherTest)
#include "kirim_draft_watcher_test.moc"
