/*
 * Checks which drafts the banner counts, when it shows and where its button leads. The first test
 * calls the filter directly; the others script the drafts endpoint through Fixture, settle, then
 * read the widget and the recording navigator. Drafts must be scripted before the widget is
 * created, since it asks for them on its own.
 */
#include "features/kirim/presentation/phone_kirim_drafts_banner.h"

#include "features/kirim/presentation/kirim_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::PhoneKirimDraftsBanner;
using kirimpagetest::Fixture;

class PhoneKirimDraftsBannerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // One test switches to Russian, so the language is put back for the Uzbek texts expected
    // elsewhere.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void onlyOpenScansCount() {
        KirimDraftSummary scan;
        scan.id = 1;
        scan.source = u"ai_scan"_s;
        KirimDraftSummary manual = scan;
        manual.id = 2;
        manual.source = u"manual"_s;
        KirimDraftSummary confirmed = scan;
        confirmed.id = 3;
        confirmed.confirmedAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        KirimDraftSummary later = scan;
        later.id = 4;
        QList<qint64> ids;
        // The two open scans stand first and last with the rejected drafts between them, so the
        // comparison checks the order as well as the filter.
        for (const KirimDraftSummary& d : kirim::openScanDrafts({scan, manual, confirmed, later})) ids << d.id;
        QCOMPARE(ids, (QList<qint64>{1, 4}));
    }

    // [open scan, manual, confirmed scan]: one, and its button opens that draft, without a shop.
    void oneOpenScanOpensItsDraft() {
        Fixture f;
        f.drafts(Json::array({kirimpagetest::draft(31, "ai_scan"), kirimpagetest::draft(32, "manual"),
                              kirimpagetest::draft(33, "ai_scan", true)}));
        auto* banner = f.window.setContent(new PhoneKirimDraftsBanner(f.rig.container()));
        f.settle();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->count(), 1);
        QCOMPARE(banner->textLabel()->text(), u"Telefondan skanerlangan 1 ta tugallanmagan kirim"_s);
        QCOMPARE(banner->continueButton()->text(), u"Davom ettirish"_s);
        banner->continueButton()->click();
        QCOMPARE(f.rig.nav.moves(), QStringList{u"push /kirim/drafts/31"_s});
        // The texts are compared straight after the switch with no settle(), so the relabelling
        // has to happen within the call.
        l10n::setLanguage(u"ru");
        QCOMPARE(banner->textLabel()->text(), u"Незавершённые приходы, отсканированные с телефона: 1"_s);
        QCOMPARE(banner->continueButton()->text(), u"Продолжить"_s);

        // The last one finished: the banner goes.
        f.drafts(Json::array({kirimpagetest::draft(31, "ai_scan", true)}));
        // Changing the scripted answer alone does not reach the banner; invalidating the provider
        // makes it ask again.
        f.rig.container().invalidate(kirimDraftsProvider);
        f.settle();
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->count(), 0);
    }

    // Several: on the goods-receipt page the drafts tab opens; elsewhere (the warehouse) the
    // drafts tab is navigated to.
    void severalLeadToTheDraftsTab() {
        Fixture f;
        f.drafts(Json::array({kirimpagetest::draft(31, "ai_scan"), kirimpagetest::draft(32, "ai_scan")}));
        f.open(0);
        QVERIFY(f.page->banner()->isVisible());
        QCOMPARE(f.page->banner()->count(), 2);
        f.page->banner()->continueButton()->click();
        QCOMPARE(f.page->currentTab(), 1);
        QVERIFY(f.page->draftsTab()->isVisible());
        // An empty call list shows that the page changed its own tab without going through the
        // navigator.
        QVERIFY(f.rig.nav.calls.empty());

        // This banner has no goods-receipt page among its ancestors, so the same click takes the
        // route instead. The recorded move lacks the "push" prefix that opening a single draft
        // has.
        auto* alone = f.window.setContent(new PhoneKirimDraftsBanner(f.rig.container()));
        f.settle();
        alone->continueButton()->click();
        QCOMPARE(f.rig.nav.moves(), QStringList{u"/kirim?tab=drafts"_s});
    }
};

BEXLORA_TEST(PhoneKirimDraftsBannerTest)
#include "phone_kirim_drafts_banner_test.moc"
