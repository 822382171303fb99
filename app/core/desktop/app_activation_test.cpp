/*
 * Checks which application states lead to activated() by emitting Qt's own signal by hand, so no
 * real window has to gain or lose focus.
 */
#include "core/desktop/app_activation.h"

#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class AppActivationTest : public QObject {
    Q_OBJECT
private slots:
    // Only the turn to active counts: leaving the program, or hiding it, refreshes nothing.
    void followsTheApplicationState() {
        testkit::TestContainer tc;
        // Comes before the emits, because the source connects to the application in its
        // constructor.
        AppActivation& activation = tc.container().read(appActivationProvider);
        QSignalSpy activated(&activation, &AppActivation::activated);
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        emit app->applicationStateChanged(Qt::ApplicationInactive);
        emit app->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(activated.count(), 0);
        emit app->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(activated.count(), 1);
        activation.notifyActivated();
        // The spy's count is never reset: 0 after two ignored states, 1 after active, 2 after the
        // direct call.
        QCOMPARE(activated.count(), 2);
    }
};

BEXLORA_TEST(AppActivationTest)
#include "app_activation_test.moc"
