// The SMS history and the referral programme on the demo service, as a new owner walks them:
// the pages of the sent SMS, another period, the purchases; a referral code created, a friend
// invited, a pending reward chosen and found in the balance history. The sections and the
// reward dialog are saved as pictures at two window sizes in both languages
// (build/screenshots/smsref_*.png).
#include "core/state/container.h"
#include "devserver/demo/world.h"
#include "features/settings/presentation/history_sections.h"
#include "features/settings/presentation/referral_rows.h"
#include "features/settings/presentation/referral_section.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/presentation/sms_history_rows.h"
#include "features/settings/presentation/sms_history_section.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// Signs in and selects the shop during construction, so a test only has to call open() before it
// asks for a section.
struct SmsRefDemoUi : UiRig {
    explicit SmsRefDemoUi(QSize size = {1280, 800}) : UiRig("OWNER", u"OWNER"_s, 1, true, size) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    void shot(const QString& name) {
        host.clock.advance(10'000);  // the toasts of earlier steps are gone
        settle();
        // QVERIFY returns from this helper only. A picture that cannot be saved marks the test as
        // failed, but the calling test carries on with its next step.
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    template <class S>
    S* section(SettingsSection which) {
        // Opens a section by clicking its tile, as a user would. findChild searches only below the
        // view, so the cast covers the case where the view itself is the section. The result is
        // null when neither matches, so it has to be checked before use.
        QTest::mouseClick(page->tile(which), Qt::LeftButton);
        settle();
        return page->sectionView()->findChild<S*>() ? page->sectionView()->findChild<S*>()
                                                    : qobject_cast<S*>(page->sectionView());
    }
    // True means that the next button was there and was clicked, not that the page changed.
    // Callers confirm the move through the page number, the row count or the label. The pager is
    // read from the table on each call, so no pointer to it is kept across loads.
    bool next(SmsHistoryTable* table) {
        if (!table->pager() || !table->pager()->nextButton()) return false;
        QTest::mouseClick(table->pager()->nextButton(), Qt::LeftButton);
        settle();
        return true;
    }
};

}  // namespace

class SmsReferralDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void smsRoad() {
        SmsRefDemoUi ui;
        ui.open();
        auto* sms = ui.section<SmsHistorySection>(SettingsSection::smsHistory);
        QVERIFY(sms);
        // The demo account has 45 sent messages at 20 a page, so the walk sees 20, 20 and then 5
        // rows under a pager of three pages. Changing the demo data means changing these numbers
        // too.
        QCOMPARE(sms->sentModel()->rowCount(), 20);
        QCOMPARE(sms->sentTable()->pager()->pageLabel()->text(), u"1 / 3"_s);
        QVERIFY(ui.next(sms->sentTable()));
        QCOMPARE(sms->sentPage(), 2);
        QCOMPARE(sms->sentModel()->rowCount(), 20);
        QVERIFY(ui.next(sms->sentTable()));
        QCOMPARE(sms->sentModel()->rowCount(), 5);
        // On the last page the next button still exists but is disabled, unlike a single page,
        // which has no such button.
        QVERIFY(!sms->sentTable()->pager()->nextButton()->isEnabled());
        QStringList statuses;
        for (int i = 0; i < sms->sentModel()->rowCount(); ++i)
            statuses << sentStatusLook(sms->sentModel()->at(i).status).label;
        // `statuses` holds the labels of the last page's five rows only. At least one must be an
        // unrecognised status shown as its own text, or a failed one.
        QVERIFY(statuses.contains(u"queued"_s) || statuses.contains(u"Xatolik"_s));

        const QString month = sms->summaryNumber()->text();
        QTest::mouseClick(sms->periodChips()->chip(SummaryPeriod::allTime), Qt::LeftButton);
        ui.settle();
        // An ellipsis stands in while there is no number. Without this wait the comparison below
        // could pass merely because "…" differs from the month's figure.
        QVERIFY(ui.runUntil([&] { return sms->summaryNumber()->text() != u"…"_s; }));
        QVERIFY(sms->summaryNumber()->text() != month);

        // Setting the index emits currentChanged, so the purchases load as they would after a
        // user's click.
        sms->tabBar()->setCurrentIndex(1);
        ui.settle();
        QVERIFY(ui.runUntil([&] { return sms->boughtModel()->rowCount() > 0; }));
        QStringList sources;
        for (int i = 0; i < sms->boughtModel()->rowCount(); ++i) {
            sources << smsOrderSourceText(sms->boughtModel()->at(i));
            if (sms->boughtModel()->at(i).price == 0)
                QCOMPARE(smsOrderPriceText(sms->boughtModel()->at(i)), u"Bepul"_s);
        }
        // The demo purchases must cover all three kinds of source: free with a tariff, a separate
        // package, and bought together with a tariff.
        QVERIFY(sources.contains(u"Tarif bilan bepul · Biznes"_s));
        QVERIFY(sources.contains(u"SMS paket"_s));
        QVERIFY(sources.contains(u"Tarif bilan birga · Standart"_s));
    }

    void referralRoad() {
        SmsRefDemoUi ui;
        ui.open();
        auto* ref = ui.section<ReferralSection>(SettingsSection::referral);
        QVERIFY(ref);
        // The code field is null until the section has something to show, so it is awaited before
        // it is dereferenced.
        QVERIFY(ui.runUntil([&] { return ref->codeField() != nullptr; }));
        QLineEdit* code = ref->codeField()->edit();
        code->setFocus();
        // Typed in lower case, the code comes back as DOKON77 in both the toast and the label.
        QTest::keyClicks(code, u"dokon77"_s);
        QTest::keyClick(code, Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.toasts().contains(u"Referal kod yaratildi: DOKON77"_s));
        QVERIFY(ui.runUntil([&] { return ref->codeLabel() != nullptr; }));
        QCOMPARE(ref->codeLabel()->text(), u"DOKON77"_s);

        QLineEdit* phone = ref->phoneField()->edit();
        phone->setFocus();
        // Only the nine local digits are typed, without the country code.
        QTest::keyClicks(phone, u"901234567"_s);
        QTest::keyClick(phone, Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.toasts().contains(u"Taklif yuborildi"_s));

        // Taken before the reward is claimed, so that the wait below can notice the total changing
        // without knowing the starting sum.
        const QString before = ref->totalLabel()->text();
        AppButton* choose = nullptr;
        // Only some notices may carry the choose button, so the bars are searched by object name;
        // if several have one, the last is used.
        for (NoticeBar* bar : ref->notices())
            if (auto* b = bar->findChild<AppButton*>(u"rewardChoose"_s)) choose = b;
        QVERIFY(choose && choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        ui.settle();
        auto* dialog = qobject_cast<RewardChoiceDialog*>(ui.dialog()->content());
        QVERIFY(dialog);
        // Confirmed without touching the options, so the dialog's preselected choice is what gets
        // tested: the reward goes to the referral balance.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.toasts().contains(u"Referal hisobingizga 50 000 UZS tushdi"_s));
        QVERIFY(!ui.dialog());
        QVERIFY(ui.runUntil([&] { return ref->totalLabel()->text() != before; }));
        QVERIFY(ui.runUntil([&] { return ref->tabs()->rewardsModel()->rowCount() == 2; }));

        auto* history = ui.section<BalanceHistorySection>(SettingsSection::balanceHistory);
        QVERIFY(history);
        // The reward must also appear in another section. Its +50 000 UZS is in the fourth cell of
        // the last of three rows, and the total there includes it.
        QVERIFY(ui.runUntil([&] { return history->model()->rowCount() == 3; }));
        QCOMPARE(history->model()->at(2).cells[3].text, u"+50 000 UZS"_s);
        QCOMPARE(history->totalLabel()->text(), u"Referal hisob: 175 000 UZS"_s);
    }

    // Two sizes in two languages make four runs of five pictures each, twenty in all.
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::newRow("small uz") << QSize(1024, 640) << u"uz"_s;
        QTest::newRow("small ru") << QSize(1024, 640) << u"ru"_s;
        QTest::newRow("large uz") << QSize(1600, 900) << u"uz"_s;
        QTest::newRow("large ru") << QSize(1600, 900) << u"ru"_s;
    }
    void pictures() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before the interface is built, so that the widgets are created in the right
        // language.
        l10n::setLanguage(language);
        // Gives names such as smsref_sent_1024_uz. Only the width goes into the tag, so two sizes
        // of the same width would overwrite each other's pictures.
        const QString tag = u"_"_s + QString::number(size.width()) + u"_"_s + language;
        SmsRefDemoUi ui(size);
        ui.open();
        auto* sms = ui.section<SmsHistorySection>(SettingsSection::smsHistory);
        // Waits for a full page of rows, so that the picture shows the table and not the spinner.
        QVERIFY(ui.runUntil([&] { return sms->sentModel()->rowCount() == 20; }));
        ui.shot(u"smsref_sent"_s + tag);
        sms->tabBar()->setCurrentIndex(1);
        QVERIFY(ui.runUntil([&] { return sms->boughtModel()->rowCount() > 0; }));
        ui.shot(u"smsref_bought"_s + tag);

        auto* ref = ui.section<ReferralSection>(SettingsSection::referral);
        // Both conditions are needed for the picture: a notice with a pending reward, and the
        // field for a code that has not been created yet.
        QVERIFY(ui.runUntil([&] { return !ref->notices().isEmpty() && ref->codeField(); }));
        ui.shot(u"smsref_referral"_s + tag);
        AppButton* choose = nullptr;
        for (NoticeBar* bar : ref->notices())
            if (auto* b = bar->findChild<AppButton*>(u"rewardChoose"_s)) choose = b;
        QVERIFY(choose);
        QTest::mouseClick(choose, Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.dialog());
        ui.shot(u"smsref_reward_dialog"_s + tag);
        // Dismissed without confirming, so the reward is not claimed and the dialog does not cover
        // the next section.
        ui.dialog()->dismiss();
        ui.settle();

        auto* history = ui.section<BalanceHistorySection>(SettingsSection::balanceHistory);
        QVERIFY(ui.runUntil([&] { return history->model()->rowCount() > 0; }));
        ui.shot(u"smsref_balance"_s + tag);
    }
};

// As this .cpp declares a Q_OBJECT class, its generated moc code has to be included below.
BEXLORA_TEST(SmsReferralDemoTest)
#include "sms_referral_demo_test.moc"
