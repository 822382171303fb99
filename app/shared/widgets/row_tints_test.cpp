#include "shared/widgets/row_tints.h"

#include "core/time/clock.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

class RowTintsTest : public QObject {
    Q_OBJECT
private slots:
    // A new row starts at its tint; a change fades over the fade time; a change during a fade
    // goes on from where it had got to.
    void tintsFadeWithoutJumps() {
        ManualClock clock;
        RowTints tints(clock);
        tints.setTarget(7, 0.06);
        QCOMPARE(tints.current(7), 0.06);
        QVERIFY(!tints.isFading());
        QCOMPARE(tints.current(8), 0.0);

        tints.setTarget(7, 0.12);
        QCOMPARE(tints.current(7), 0.06);
        QVERIFY(tints.isFading());
        clock.advance(RowTints::fadeMs / 2);
        QVERIFY(qAbs(tints.current(7) - 0.09) < 1e-9);
        tints.setTarget(7, 0.0);
        QVERIFY(qAbs(tints.current(7) - 0.09) < 1e-9);
        clock.advance(RowTints::fadeMs / 2);
        QVERIFY(qAbs(tints.current(7) - 0.045) < 1e-9);
        clock.advance(RowTints::fadeMs);
        QCOMPARE(tints.current(7), 0.0);
        QVERIFY(!tints.isFading());
        // The same target again starts nothing.
        tints.setTarget(7, 0.0);
        QVERIFY(!tints.isFading());
    }
};

BEXLORA_TEST(RowTintsTest)
#include "row_tints_test.moc"
