#include "shared/widgets/switch_row.h"

#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

class SwitchRowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A tap on the row or the switch asks for the other value; the row shows what its owner
    // passes back. Busy or without a callback, taps do nothing.
    void tapsAskTheOwner() {
        widgettest::HostFixture fx({480, 300});
        QList<bool> asked;
        auto* child = new QLabel(u"below"_s);
        SwitchRow* row = fx.setContent(new SwitchRow(
            u"Title"_s, u"Subtitle"_s, true, [&asked](bool v) { asked << v; }, std::nullopt, child));
        QVERIFY(child->isVisible());
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        QCOMPARE(asked, QList<bool>{false});
        QVERIFY(row->toggle()->isChecked());  // not until the owner says so
        QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
        QCOMPARE(asked, (QList<bool>{false, false}));
        // The child's own area is not the row's.
        QTest::mouseClick(child, Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        row->setValue(false);
        QVERIFY(!row->toggle()->isChecked());
        QVERIFY(!child->isVisible());

        row->setBusy(true);
        QVERIFY(!row->toggle()->isVisible());
        QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        row->setBusy(false);
        row->setOnChanged({});
        QVERIFY(!row->toggle()->isEnabled());
        QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        QVERIFY(row->subtitleLabel()->isVisible());
        row->setSubtitle({});
        QVERIFY(!row->subtitleLabel()->isVisible());
    }
};

BEXLORA_TEST(SwitchRowTest)
#include "switch_row_test.moc"
