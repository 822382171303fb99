// The watcher over the fake service, on the test's manual clock, with a window and a desktop
// notifier of the test's own.
#include "features/notifications/notification_watcher.h"

#include "core/desktop/desktop_notifier.h"
#include "core/desktop/main_window_state.h"
#include "core/session/session.h"
#include "features/notifications/notifications_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;

namespace {

// Hidden and unfocused by default, so pop-ups appear unless a test sets both flags.
struct FakeWindow final : MainWindowState {
    bool visible = false;
    bool focused = false;
    bool isVisible() const override { return visible; }
    bool isFocused() const override { return focused; }
};

struct Popup {
    QString title;
    QString body;
    QString payload;
    bool operator==(const Popup&) const = default;
};

// Keeps the pop-ups in the order shown; a missing payload is stored as an empty text.
struct RecordingNotifier final : DesktopNotifier {
    QList<Popup> shown;
    void show(QString title, QString body, std::optional<QString> payload) override {
        shown.push_back({title, body, payload.value_or(QString())});
    }
};

// Builds feed items titled after their ids, 12 giving "N12", so a list of titles tells which were
// shown and in what order.
Json ids(std::initializer_list<qint64> list, bool seen = false) {
    Json items = Json::array();
    for (qint64 id : list) items.push_back(item(id, seen, "debt_reminder", ("N" + std::to_string(id)).c_str()));
    return items;
}

QStringList titles(const QList<Popup>& shown) {
    QStringList out;
    for (const Popup& p : shown) out << p.title;
    return out;
}

// Starts a watcher for user 7 over a given first feed. The window and the notifier are declared
// before the rig because its overrides refer to them, and members are destroyed in reverse order.
struct WatchRig {
    FakeWindow window;
    RecordingNotifier notifier;
    Rig rig{
        false,
        false,
        {mainWindowStateProvider.overrideWithInstance(window), desktopNotifierProvider.overrideWithInstance(notifier)}};
    Subscription keep;
    Subscription keepCount;

    explicit WatchRig(Json first) {
        rig.signIn(7);
        // The replies must be in place before the providers are listened to, as that is when the
        // first requests go out.
        rig.replyFeed(feed(std::move(first)));
        rig.replyCount(0, 0);
        keepCount = rig.container().listen(notificationCountProvider, [](const auto&) {});
        // The count settles before the watcher starts, so a later count request can be put down to
        // the watcher's invalidation.
        rig.tc->waitForSettled(notificationCountProvider);
        keep = rig.container().listen(notificationWatcherProvider, [](const auto&) {});
        (void)rig.container().read(notificationWatcherProvider);
        // Lets the first check finish, so a test begins with the highest id already recorded.
        rig.tc->settle();
    }
    std::shared_ptr<NotificationWatcher> watcher() { return rig.container().read(notificationWatcherProvider); }
    int feeds() const { return rig.service.count("GET", feedRoute); }
    int counts() const { return rig.service.count("GET", countRoute); }
    // The next minute's check over this feed.
    void tick(Json items) {
        rig.replyFeed(feed(std::move(items)));
        // Taken before the clock moves, so that exactly one further request can be required.
        const int before = feeds();
        rig.tc->advance(NotificationWatcher::periodMs);
        // Both conditions are needed: the request is counted before its answer has been handled,
        // and busy_ is also false before the tick has begun.
        QVERIFY(rig.tc->runUntil([&] { return feeds() == before + 1 && !watcher()->isBusy(); }, 0));
        rig.tc->settle();
    }
};

}  // namespace

class NotificationWatcherTest : public QObject {
    Q_OBJECT

private slots:
    // The channel name is an agreement with the service, so it is compared as a literal.
    void channelName() {
        QCOMPARE(NotificationWatcher::channelFor(42), u"private-user-notifications.42"_s);
        QCOMPARE(NotificationWatcher::channelFor(7), u"private-user-notifications.7"_s);
    }

    // What was there at start is never announced; the three highest new ones are, in order.
    void announcesOnlyWhatIsNew() {
        WatchRig w(ids({5, 9, 7}));
        QCOMPARE(w.feeds(), 1);
        // The mark is the highest id, 9, and not the last in the list, 7.
        QCOMPARE(w.watcher()->lastMaxId(), 9);
        QVERIFY(w.notifier.shown.isEmpty());

        const int counts = w.counts();
        w.tick(ids({14, 10, 12, 11, 13, 9}));
        // Five are new, 10 to 14, but maxPopups is 3: 10 and 11 are left out, and the rest come
        // ascending although the feed was unordered.
        QCOMPARE(titles(w.notifier.shown), (QStringList{u"N12"_s, u"N13"_s, u"N14"_s}));
        QCOMPARE(w.notifier.shown[0].payload, u"/notifications"_s);
        QCOMPARE(w.notifier.shown[0].body, u"Qarz eslatmasi"_s);
        QVERIFY(w.rig.tc->runUntil([&] { return w.counts() == counts + 1; }, 0));

        // Nothing new: nothing shown and nothing reloaded.
        w.notifier.shown.clear();
        // Both ids are at or below the mark of 14, so handle returns before it invalidates
        // anything.
        w.tick(ids({14, 10}));
        w.rig.tc->settle();
        QVERIFY(w.notifier.shown.isEmpty());
        QCOMPARE(w.counts(), counts + 1);
        QCOMPARE(w.watcher()->lastMaxId(), 14);

        // Three new: all three; a seen one only raises the mark.
        w.tick(Json::array({item(15), item(16), item(17), item(18, true)}));
        // 18 is already seen, so 15, 16 and 17 just fill the limit of three.
        QCOMPARE(w.notifier.shown.size(), 3);
        QCOMPARE(w.watcher()->lastMaxId(), 18);
    }

    void anEmptyFirstFeedAnnouncesTheNext() {
        WatchRig w(Json::array());
        // Zero and not empty: an empty mark would make the next feed count as the starting one and
        // announce nothing.
        QCOMPARE(w.watcher()->lastMaxId(), 0);
        w.tick(ids({2, 1}));
        QCOMPARE(titles(w.notifier.shown), (QStringList{u"N1"_s, u"N2"_s}));
    }

    void aFocusedWindowGetsNoPopupsButFreshLists() {
        WatchRig w(ids({1}));
        w.window.visible = true;
        w.window.focused = true;
        const int counts = w.counts();
        w.tick(ids({1, 2}));
        // The count is asked for again although no pop-up may appear, since the reload does not
        // depend on the window.
        QVERIFY(w.rig.tc->runUntil([&] { return w.counts() == counts + 1; }, 0));
        QVERIFY(w.notifier.shown.isEmpty());

        // Visible behind another window: shown.
        w.window.focused = false;
        // Id 2 was recorded while the window had focus, so only 3 is announced now.
        w.tick(ids({3}));
        QCOMPARE(titles(w.notifier.shown), QStringList{u"N3"_s});
    }

    void blankTexts() {
        WatchRig w(ids({1}));
        // Notification 2 has a blank title but a body: it gets the fallback title and its body
        // trimmed. Notification 3 has neither and is not shown.
        Json blank = item(2, false, "debt_reminder", "   ");
        blank["body"] = " Salom ";
        Json empty = item(3, false, nullptr, " ");
        empty["body"] = nullptr;
        w.tick(Json::array({blank, empty}));
        QCOMPARE(w.notifier.shown, (QList<Popup>{{u"Bexlora"_s, u"Salom"_s, u"/notifications"_s}}));
    }

    // A check asked for while the feed loads is dropped; a failed load announces nothing.
    void oneLoadAtATime() {
        WatchRig w(ids({1}));
        Reply slow = Reply::json(200, feed(ids({1, 2})));
        // The delay keeps the load pending, so the second check falls into it.
        slow.delayMs = 1000;
        w.rig.service.reply("GET", feedRoute, slow);
        w.watcher()->check();
        QVERIFY(w.watcher()->isBusy());
        w.watcher()->check();
        w.rig.tc->settle();
        // One request from the start and one from the slow load; the check made in between sent
        // none.
        QCOMPARE(w.feeds(), 2);
        // Moves the service's clock and not the watcher's, so the answer arrives without a minute
        // tick.
        w.rig.serviceClock.advance(1000);
        QVERIFY(w.rig.tc->runUntil([&] { return !w.watcher()->isBusy(); }, 0));
        QCOMPARE(w.notifier.shown.size(), 1);

        w.rig.service.reply("GET", feedRoute, Reply::json(200, Json{{"data", {}}}));
        w.watcher()->check();
        QVERIFY(w.rig.tc->runUntil([&] { return !w.watcher()->isBusy(); }, 0));
        // Nothing from this answer may touch the mark: it stays at 2, and 3 is still new in the
        // next feed.
        QCOMPARE(w.watcher()->lastMaxId(), 2);
        w.tick(ids({3}));
        // One from the slow load and one for id 3.
        QCOMPARE(w.notifier.shown.size(), 2);
    }

    // Signing out ends the watcher and its minute ticks.
    void followsTheSession() {
        WatchRig w(ids({4}));
        // Holding the pointer keeps the watcher from being destroyed, so what stops the ticks
        // below is dispose and not the destructor.
        const std::shared_ptr<NotificationWatcher> first = w.watcher();
        QCOMPARE(first->userId(), 7);
        QCOMPARE(first->lastMaxId(), 4);
        w.rig.run(w.rig.container().notifier(sessionProvider).logout());
        w.rig.tc->settle();
        QVERIFY(first->isDisposed());
        QVERIFY(!w.watcher());
        const int feeds = w.feeds();
        // A timer still running would bring further feed requests within these three periods.
        w.rig.tc->advance(NotificationWatcher::periodMs * 3);
        w.rig.tc->settle();
        QCOMPARE(w.feeds(), feeds);
    }
};

BEXLORA_TEST(NotificationWatcherTest)
#include "notification_watcher_test.moc"
