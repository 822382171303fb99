// The page over the demo service: its seeded write-off read as the service writes documents,
// and cancelled once although the answer of the cancel was lost on its way back.
#include "devserver/demo/returns.h"
#include "features/returns/presentation/return_detail_test_support.h"
#include "features/returns/returns_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace returndetailtest;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class ReturnDetailDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theSeededWriteOffIsCancelledOnce() {
        DemoPageRig rig;
        rig.showPage(devserver::demoReturnsSeededWriteOff);
        rig.finish();
        QVERIFY(rig.page->document());
        QCOMPARE(rig.texts(u"returnDetailKind"_s), QStringList{u"Hisobdan chiqarish"_s});
        QCOMPARE(rig.one<StatusChip>(u"returnDetailStatus"_s)->label(), u"Tasdiqlangan"_s);
        QVERIFY(rig.shown(u"returnDetailRefundButton"_s).isEmpty());
        QVERIFY(rig.one(u"returnDetailSummary"_s));

        const QString cancelRoute = postRoute(u"/{id}/cancel");
        rig.service.loseAnswers("POST", cancelRoute);
        rig.one<AppButton>(u"returnDetailCancel"_s)->click();
        rig.settle();
        QTest::keyClicks(rig.actionDialog()->reasonEdit(), u"Xato kiritilgan"_s);
        rig.actionDialog()->confirmButton()->click();
        rig.finish();
        QVERIFY(rig.page->isLocked());
        QVERIFY(rig.page->lockBox()->isVisible());
        QVERIFY(!rig.one(u"returnDetailCancel"_s));
        QVERIFY(rig.container().read(returnsServiceProvider)->pending());

        // The returns page settles it by sending it again: the service knows its key.
        const auto settled = rig.run(rig.container().read(returnsServiceProvider)->recover());
        QVERIFY(settled && settled->isSuccess());
        QCOMPARE(rig.service.count("POST", cancelRoute), 2);
        delete rig.page;
        rig.showPage(devserver::demoReturnsSeededWriteOff);
        rig.finish();
        QVERIFY(!rig.page->isLocked());
        QCOMPARE(rig.one<StatusChip>(u"returnDetailStatus"_s)->label(), u"Bekor qilingan"_s);
        QVERIFY(!rig.one(u"returnDetailCancel"_s));
    }
};

BEXLORA_TEST(ReturnDetailDemoTest)
#include "return_detail_demo_test.moc"
