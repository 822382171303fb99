/*
 * Checks the unread counter against a scripted service and clocks moved by hand: when it polls,
 * how it backs off after failures, and how reading the chat clears it. Each test listens to the
 * provider first and holds the subscription to its end, then moves time and compares the counter's
 * value with the number of requests the service received. No test waits in real time.
 */
#include "features/ai_support/ai_support_controller.h"

#include "core/state/container.h"
#include "features/ai_support/ai_support_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace aisupporttest;
using namespace ai_support;

namespace {
devserver::Reply unreadReply(int count) {
    return devserver::Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", count}}}});
}
}  // namespace

class AiSupportUnreadTest : public QObject {
    Q_OBJECT
private slots:
    // Ten minutes would hold ten polls at the usual 60 seconds. The service has a count of 2
    // ready, so a stray poll would show in the request count and could show in the value as well.
    void signedOutAsksNothing() {
        AiRig rig;
        rig.service.reply("GET", unreadRoute, unreadReply(2));
        Subscription keep = rig.container().listen(aiSupportUnreadProvider, [](int) {});
        rig.tc->advance(10 * 60'000);
        QCOMPARE(rig.service.count("GET", unreadRoute), 0);
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 0);
    }

    void failuresStretchTheNextAttempt() {
        AiRig rig;
        rig.signIn();
        // The lists are shared with the handler, which the rig's service keeps: they are declared
        // after the rig and so would be destroyed before it if the handler held mere references.
        auto times = std::make_shared<QList<qint64>>();
        ManualClock& clock = rig.tc->clock();
        auto replies = std::make_shared<QList<int>>(QList<int>{200, 502, 502, 502, 403, 200});
        rig.service.handle("GET", unreadRoute, [times, replies, &clock](const devserver::Request&) {
            times->push_back(clock.nowMs());
            const int status = replies->isEmpty() ? 200 : replies->takeFirst();
            return status == 200 ? unreadReply(4) : devserver::Reply::empty(status);
        });
        Subscription keep = rig.container().listen(aiSupportUnreadProvider, [](int) {});
        // Six requests give five gaps, 16 minutes in total (60 + 120 + 240 + 480 + 60 seconds),
        // well inside the one hour limit.
        rig.tc->runUntil([&] { return times->size() == 6; }, 60 * 60'000);
        QList<qint64> gaps;
        for (qsizetype i = 1; i < times->size(); ++i) gaps << (times->at(i) - times->at(i - 1)) / 1000;
        // 60 s after the success, then 2, 4, 8 minutes; the 403 does not count: 60 s.
        QCOMPARE(gaps, (QList<qint64>{60, 120, 240, 480, 60}));
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 4);
    }

    // An answer that was already on its way when the user read everything must not bring the old
    // count back.
    void markReadDuringRequestWins() {
        AiRig rig;
        rig.signIn();
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
        rig.service.handle("GET", unreadRoute, [](const devserver::Request&) {
            devserver::Reply r = unreadReply(5);
            r.delayMs = 1000;
            return r;
        });
        Subscription keep = rig.container().listen(aiSupportUnreadProvider, [](int) {});
        rig.tc->settle();
        // The request has to have reached the service before markRead(), otherwise the two would
        // not overlap. Its answer of 5 is held for 1000 ms on the service's own clock and is
        // released by the advance below.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", unreadRoute) == 1; }, 1000));
        rig.container().notifier(aiSupportUnreadProvider).markRead();
        rig.serviceClock.advance(1000);
        rig.tc->settle();
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 0);
        QCOMPARE(rig.service.count("POST", readRoute), 1);
    }

    void enteringTheChatReadsAll() {
        AiRig rig;
        rig.signIn();
        rig.service.reply("GET", unreadRoute, unreadReply(3));
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
        Subscription keep = rig.container().listen(aiSupportUnreadProvider, [](int) {});
        rig.tc->settle();
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(aiSupportUnreadProvider) == 3; }, 1000));
        auto& unread = rig.container().notifier(aiSupportUnreadProvider);
        // enterChat() returns the count from before it clears it, so the caller still learns that
        // 3 were unread.
        QCOMPARE(unread.enterChat(), 3);
        rig.tc->settle();
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 0);
        QCOMPARE(rig.service.count("POST", readRoute), 1);
        // While the chat is open a refresh that finds new ones reads them at once.
        rig.tc->advance(60'000);
        // The service still answers 3 after the first read, so the poll a minute later finds
        // unread messages again; the open chat keeps the value at 0 and sends a second read.
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 0);
        QCOMPARE(rig.service.count("POST", readRoute), 2);
        // Leaving sends one more read even though the counter is already 0. The call itself only
        // queues it, which is why the count is compared both before and after settling.
        unread.leaveChat();
        QCOMPARE(rig.service.count("POST", readRoute), 2);  // queued
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", readRoute), 3);
    }
};

BEXLORA_TEST(AiSupportUnreadTest)
#include "ai_support_unread_test.moc"
