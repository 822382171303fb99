// The draft watcher follows the session: one running watcher per signed-in user with an id.
#include "features/kirim/kirim_draft_watcher.h"

#include "router/router_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class KirimDraftWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheSession() {
        QTemporaryDir dir;
        testkit::TestContainer tc(routertest::overrides(dir.path()));
        ProviderContainer& c = tc.container();
        Subscription keep = c.listen(kirimDraftWatcherProvider, [](const std::shared_ptr<KirimDraftWatcher>&) {});
        QVERIFY(!c.read(kirimDraftWatcherProvider));

        routertest::session(c).signIn(42);
        const std::shared_ptr<KirimDraftWatcher> first = c.read(kirimDraftWatcherProvider);
        QVERIFY(first);
        QCOMPARE(first->userId(), 42);
        QVERIFY(first->isRunning());

        // Another user: a new watcher, the old one stopped.
        routertest::session(c).signIn(43);
        tc.settle();
        const std::shared_ptr<KirimDraftWatcher> second = c.read(kirimDraftWatcherProvider);
        QVERIFY(second && second != first);
        QCOMPARE(second->userId(), 43);
        QVERIFY(second->isRunning());
        QVERIFY(!first->isRunning());

        // Signed in without a user id, then signed out: none, and nothing left running.
        routertest::session(c).set(Session{.isLoggedIn = true, .id = 0});
        tc.settle();
        QVERIFY(!c.read(kirimDraftWatcherProvider));
        QVERIFY(!second->isRunning());
        routertest::session(c).signIn(44);
        const std::shared_ptr<KirimDraftWatcher> third = c.read(kirimDraftWatcherProvider);
        QVERIFY(third && third->isRunning());
        routertest::session(c).signOut();
        tc.settle();
        QVERIFY(!c.read(kirimDraftWatcherProvider));
        QVERIFY(!third->isRunning());
    }
};

BEXLORA_TEST(KirimDraftWatcherTest)
#include "kirim_draft_watcher_test.moc"
