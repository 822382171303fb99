/*
 * Checks the PIN lock from its stored keys up to the two controllers, without any page. Each test
 * drives the storage or the controllers through a rig and then compares the lock state, the
 * settings or the raw keys. Coroutine calls go through the rig's run(), so their writes are done
 * before the checks that follow.
 */
#include "features/app_lock/app_lock_controller.h"

#include "features/app_lock/app_lock_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Every test makes its own LockRig, so no PIN, session or lock state passes from one to the next.
class AppLockControllerTest : public QObject {
    Q_OBJECT
private slots:
    void storageKeepsOnlyTheHashAndSwitchesInOrder() {
        pintest::LockRig rig;
        AppLockStorage storage(rig.store());
        QVERIFY(!storage.hasPin());
        QVERIFY(!storage.isEnabled());
        QCOMPARE(storage.idleMinutes(), 5);
        // With no hash stored, verify() refuses whatever PIN it is given.
        QVERIFY(!storage.verify(u"1234"_s));

        rig.run(storage.savePin(u"1234"_s));
        QCOMPARE(rig.store().read<QString>(u"app_lock.pin_hash"_s), AppLockStorage::hash(u"1234"_s));
        QCOMPARE(rig.store().read<bool>(u"app_lock.enabled"_s), true);
        QVERIFY(storage.isEnabled());
        QVERIFY(storage.verify(u"1234"_s));
        QVERIFY(!storage.verify(u"4321"_s));
        // The quotes limit the search to a JSON string that is exactly the PIN; the bare digits
        // could turn up by chance inside the hex hash.
        QVERIFY(!rig.file(u"bexlora.json"_s).contains("\"1234\""));

        rig.run(storage.disable());
        QVERIFY(!rig.store().contains(u"app_lock.pin_hash"_s));
        QCOMPARE(rig.store().read<bool>(u"app_lock.enabled"_s), false);
        QVERIFY(!storage.verify(u"1234"_s));

        // Switched on without a hash is off.
        rig.run(rig.store().write<bool>(u"app_lock.enabled"_s, true));
        QVERIFY(!storage.isEnabled());
    }

    // Each row gives the session, the PIN and the expected result; either condition missing must
    // leave the app unlocked.
    void lockIfEnabledNeedsASignedInUserAndTheLockInForce_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<bool>("locks");
        QTest::newRow("signed in, lock on") << true << true << true;
        QTest::newRow("signed in, lock off") << true << false << false;
        QTest::newRow("signed out, lock on") << false << true << false;
    }
    void lockIfEnabledNeedsASignedInUserAndTheLockInForce() {
        QFETCH(bool, signedIn);
        QFETCH(bool, pin);
        QFETCH(bool, locks);
        pintest::LockRig rig;
        if (signedIn) rig.signIn();
        if (pin) rig.setPin(u"2580"_s);
        QVERIFY(!rig.locked());  // a start is always unlocked
        rig.lock().lockIfEnabled();
        QCOMPARE(rig.locked(), locks);
    }

    void onlyTheRightPinUnlocks() {
        pintest::LockRig rig;
        rig.signIn();
        rig.setPin(u"2580"_s);
        rig.lock().lockIfEnabled();
        // A wrong PIN of the right length must leave the lock as it was, and must not stop the
        // right one from working next.
        QVERIFY(!rig.lock().tryUnlock(u"0852"_s));
        QVERIFY(rig.locked());
        QVERIFY(rig.lock().tryUnlock(u"2580"_s));
        QVERIFY(!rig.locked());
    }

    void settingsFollowTheStoreAndDisableUnlocks() {
        pintest::LockRig rig;
        rig.signIn();
        AppLockSettingsController& settings = rig.container().notifier(appLockSettingsProvider);
        // An empty store reads as switched off with the default of 5 minutes.
        QCOMPARE(rig.container().read(appLockSettingsProvider), (AppLockSettings{false, 5}));

        rig.run(settings.savePin(u"1111"_s));
        rig.run(settings.setIdleMinutes(15));
        // Both values come from the store: each setter reads the settings again after its write,
        // so setting the minutes keeps the lock switched on.
        QCOMPARE(rig.container().read(appLockSettingsProvider), (AppLockSettings{true, 15}));

        rig.lock().lockIfEnabled();
        QVERIFY(rig.locked());
        rig.run(settings.disable());
        QVERIFY(!rig.locked());
        // The 15 minutes stay, because disabling removes the hash and clears the switch but leaves
        // the idle key alone.
        QCOMPARE(rig.container().read(appLockSettingsProvider), (AppLockSettings{false, 15}));
        QVERIFY(!rig.store().contains(u"app_lock.pin_hash"_s));

        // Another user on the same install reads the same device-wide settings afresh.
        rig.run(AppLockStorage(rig.store()).savePin(u"2222"_s));
        // The PIN above was written past the settings controller. The user id going from 7 to 8 is
        // what makes it build again and see the lock switched on.
        rig.signIn(8, u"Boshqa"_s);
        QCOMPARE(rig.container().read(appLockSettingsProvider).enabled, true);
    }

    void theLockSurvivesLogoutAndARestartStartsUnlocked() {
        pintest::LockRig rig;
        rig.signIn();
        // An idle time of 0 differs from the default of 5, so the last check proves the stored
        // value was kept.
        rig.setPin(u"1234"_s, 0);
        rig.lock().lockIfEnabled();
        rig.start();
        // The PIN is still stored, but locked is held in memory and builds as false.
        QVERIFY(!rig.locked());
        rig.run(rig.container().notifier(sessionProvider).logout());
        AppLockStorage storage(rig.store());
        QVERIFY(storage.isEnabled());
        QCOMPARE(storage.idleMinutes(), 0);
    }
};

BEXLORA_TEST(AppLockControllerTest)
#include "app_lock_controller_test.moc"
