// The road a new user walks on the demo service: every settings section by the menu and by its
// path, the owner's account calls, a log-out and signing in again, and the seller's menu in the
// shop the demo account serves. The owner's and the seller's menus are saved as pictures
// (build/screenshots/settings_*.png).
#include "core/session/session.h"
#include "core/state/container.h"
#include "devserver/demo/settings.h"
#include "devserver/demo/world.h"
#include "features/app_lock/app_lock_feature.h"
#include "features/app_lock/presentation/app_lock_settings_section.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// A rig whose page opens as the demo account in the shop it owns. Both the sign-in and the shop
// choice happen in the constructor, before a page exists, so the first menu is already the
// owner's. A test that logs out has to repeat both, as theRoad does.
struct DemoUi : UiRig {
    DemoUi() : UiRig("OWNER", u"OWNER"_s, 1, true) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    // Goes through the first extra route's own build function instead of constructing the page, so
    // the step from path segment to section is tested too. The match is filled by hand: for
    // "sms-history" the path is "/settings/sms-history" and the parameter "section" holds
    // "sms-history". This relies on the section route standing first in that list.
    SettingsPage* byPath(const QString& segment) {
        const RouteDef route = settingsExtraRoutes().front();
        RouteMatch match;
        match.pattern = route.pattern;
        match.path = match.location = u"/settings/"_s + segment;
        match.params.insert(u"section"_s, segment);
        return show(qobject_cast<SettingsPage*>(route.build(container(), match)));
    }
    void shot(const QString& name) {
        host.clock.advance(10'000);  // the toasts of earlier steps are gone
        settle();
        // A failed QVERIFY returns from this helper, not from the test that called it; the test is
        // marked as failed and runs on.
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    // Every tile of the menu in turn, by a click: each shows its own section.
    void walkTheMenu() {
        for (int i = 0; i < settingsSectionCount; ++i) {
            MenuTile* t = page->tile(SettingsSection(i));
            // tile() is null for a section the menu leaves out, so the same walk serves the
            // owner's menu and the seller's shorter one.
            if (!t) continue;
            QTest::mouseClick(t, Qt::LeftButton);
            settle();
            QCOMPARE(page->shownSection(), SettingsSection(i));
            // shownSection() is worked out from the page's state; the view's object name shows
            // that the widget on the right was exchanged as well.
            QCOMPARE(page->sectionView()->objectName(), u"section_"_s + slug(SettingsSection(i)));
        }
    }
};

}  // namespace

class SettingsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test function, a failed one included. Without it a test that stopped while
    // Russian was set would pass that language on to the next one.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        DemoUi ui;
        ui.open();
        QCOMPARE(ui.page->shownSection(), SettingsSection::profile);
        // Account, referrals, preferences and support; the seller's menu further down has three,
        // as the referrals group is left out.
        QCOMPARE(ui.page->groupTitles().size(), 4);
        ui.shot(u"settings_owner_menu"_s);
        ui.walkTheMenu();
        // The stand-ins of the sections built later, and the cards already there.
        ui.page->openSection(SettingsSection::keyboard);
        QVERIFY(ui.page->sectionView()->findChild<VirtualKeyboardSettingsPanel*>());
        ui.page->openSection(SettingsSection::security);
        QVERIFY(ui.page->sectionView()->findChild<AppLockSettingsSection*>());
        ui.shot(u"settings_owner_security"_s);
        // The page stays open across the switch, so the menu in the next picture was relabelled in
        // place and not built in Russian from the start.
        l10n::setLanguage(u"ru");
        ui.settle();
        ui.page->openSection(SettingsSection::referral);
        ui.shot(u"settings_owner_referral_ru"_s);
        l10n::setLanguage(u"uz");
        ui.settle();

        // As the owner, no section falls back to the profile, so the section shown must equal the
        // one named by the path.
        for (int i = 0; i < settingsSectionCount; ++i) {
            const SettingsSection s = SettingsSection(i);
            ui.byPath(slug(s));
            QCOMPARE(ui.page->shownSection(), s);
        }
        // Neither the menu clicks nor the pages built by path may have asked the navigator to go
        // anywhere.
        QVERIFY(ui.nav.calls.empty());

        // Log out, then sign in again: the menu is the owner's once more.
        ui.open();
        // The click starts a coroutine that waits at the confirmation dialog; settling lets the
        // dialog appear before its button is looked up.
        ui.page->logoutTile()->click();
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        // The log-out goes on after the button's click has returned, so the session is polled
        // until it reports the change. The toast is shown before the session's logout, hence it
        // can be compared right after this wait.
        QVERIFY(ui.runUntil([&] { return !ui.container().read(sessionProvider).isLoggedIn; }));
        QCOMPARE(ui.toasts(), QStringList{u"Dasturdan chiqish tugallandi"_s});
        ui.rig.signIn(devserver::demoUserId);
        // The provider last held the logged-out state. Invalidating it after signIn makes the next
        // read pick up the new sign-in.
        ui.container().invalidate(sessionProvider);
        ui.rig.selectShop(devserver::demoOwnedShopId);
        ui.open();
        QVERIFY(ui.container().read(sessionProvider).isLoggedIn);
        QVERIFY(ui.page->tile(SettingsSection::wallet));

        // In the shop the demo account serves, the owners' entries go; their paths show the profile.
        ui.rig.selectShop(devserver::demoServedShopId);
        // The page is not opened again here: its listener on the selected shop has to rebuild the
        // menu by itself.
        ui.settle();
        QVERIFY(ui.page->countsAsSeller());
        // The wallet sits in the account group, which a seller keeps, so the count of groups alone
        // would not show that this tile is gone.
        QVERIFY(!ui.page->tile(SettingsSection::wallet));
        QCOMPARE(ui.page->groupTitles().size(), 3);
        ui.walkTheMenu();
        ui.page->openSection(SettingsSection::profile);
        ui.shot(u"settings_seller_menu"_s);
        ui.byPath(u"sms-history"_s);
        QCOMPARE(ui.page->shownSection(), SettingsSection::profile);
    }

    // The owner's calls as the demo service answers them: settings kept, a device ended, a wrong
    // old password refused, the referral programme and the bot's link.
    void theAccountCalls() {
        DemoUi ui;
        ProfileRepository& repo = ui.rig.repo();
        const UserInfo info = ui.rig.run(repo.getUserInfo())->data();
        QCOMPARE(info.id, devserver::demoUserId);
        QVERIFY(info.isOwner());
        QVERIFY(info.inviter);

        QVERIFY(ui.rig.run(repo.updateNotificationEnabled(false))->isSuccess());
        QVERIFY(ui.rig.run(repo.updateDailyReminderTime(u"21:30"_s))->isSuccess());
        QVERIFY(ui.rig.run(repo.updateMorningGreetingTime(u"07:15"_s))->isSuccess());
        QVERIFY(ui.rig.run(repo.updateShowKassaTab(false))->isSuccess());
        QVERIFY(ui.rig.run(repo.updateShowMahsulotTab(false))->isSuccess());
        // Read back in one go after the five updates, so an update that undid an earlier one would
        // show here.
        const UserSettings s = ui.rig.run(repo.getUserSettings())->data();
        QCOMPARE(s.notificationEnabled, false);
        QCOMPARE(s.dailyReminderTime, u"21:30"_s);
        QCOMPARE(s.morningGreetingTime, u"07:15"_s);
        QVERIFY(!s.showKassaTab && !s.showMahsulotTab);
        // There is no hour 25, so the service has to refuse the value.
        QVERIFY(ui.rig.run(repo.updateDailyReminderTime(u"25:00"_s))->isFailure());

        QList<DeviceSession> sessions = ui.rig.run(repo.getSessions())->data();
        QCOMPARE(sessions.size(), 3);
        QVERIFY(ui.rig.run(repo.deleteSession(*sessions.at(1).id))->isSuccess());
        // The session in use cannot be ended singly. Of three sessions one was deleted and this
        // refusal removes none, which leaves two.
        QVERIFY(ui.rig.run(repo.deleteSession(devserver::demoCurrentSessionId))->isFailure());
        QCOMPARE(ui.rig.run(repo.getSessions())->data().size(), 2);
        QVERIFY(ui.rig.run(repo.deleteAllSessions())->isSuccess());
        sessions = ui.rig.run(repo.getSessions())->data();
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions.front().isCurrent);

        const auto wrong =
            ui.rig.run(repo.changePassword(u"not it"_s, u"yangi123"_s, u"yangi123"_s, devserver::demoUserId));
        QCOMPARE(wrong->failure().statusCode, 422);
        QCOMPARE(wrong->failure().message, u"Eski parol noto'g'ri"_s);

        QCOMPARE(ui.rig.run(repo.getAppVersion())->data().backVersion, std::optional<QString>(u"2.3"_s));
        QVERIFY(!ui.rig.run(repo.getAppVersion())->data().updateNeeded);

        QVERIFY(ui.rig.run(repo.sendInviteLink(u"901234567"_s))->data());
        QVERIFY(ui.rig.run(repo.sendInviteLink(u"12"_s))->isFailure());
        QCOMPARE(ui.rig.run(repo.getInvitedUsers())->data().users.size(), 3);
        QCOMPARE(ui.rig.run(repo.getPaidUsers())->data().users.size(), 2);
        // Taken before the reward is chosen, because the total checked below is this one plus the
        // reward's 50000.
        const BalanceHistory before = ui.rig.run(repo.getBalanceHistory())->data();
        QCOMPARE(before.entries.at(0).value(), 100000.0);
        const ReferralRewards rewards = ui.rig.run(repo.getReferralRewards())->data();
        QCOMPARE(rewards.pending.size(), 1);
        QCOMPARE(rewards.pending.front().options->balanceAmount, 50000);
        QVERIFY(ui.rig.run(repo.chooseReferralReward(u"balance"_s, rewards.pending.front().id))->isSuccess());
        QCOMPARE(ui.rig.run(repo.getReferralTotal())->data(), before.total + 50000);
        // The single pending reward was used up by the choice above.
        QVERIFY(ui.rig.run(repo.getReferralRewards())->data().pending.isEmpty());

        const TelegramLinkToken token = ui.rig.run(repo.getTelegramLinkToken())->data();
        QCOMPARE(token.botUsername, QString::fromLatin1(devserver::demoOwnerBot));
        QVERIFY(token.webDeeplink->startsWith(u"https://t.me/bexlora_demo_bot?start="_s));
    }

    // The owner's password changed in the demo: the old one then no longer works.
    void passwordChange() {
        DemoUi ui;
        ProfileRepository& repo = ui.rig.repo();
        // This call asks for no old password, yet still refuses "12" as the new one.
        QVERIFY(ui.rig.run(repo.changePasswordSeller(u"12"_s, devserver::demoUserId))->isFailure());
        QVERIFY(ui.rig.run(repo.changePasswordSeller(u"yangi123"_s, devserver::demoUserId))->isSuccess());
        // The password set by the call above now serves as the old one, so these calls depend on
        // their order.
        QVERIFY(ui.rig.run(repo.changePassword(u"yangi123"_s, u"boshqa12"_s, u"boshqa12"_s, devserver::demoUserId))
                    ->isSuccess());
        // Repeats the old password accepted a moment ago; it was replaced by that very call, so
        // now it must fail.
        QVERIFY(ui.rig.run(repo.changePassword(u"yangi123"_s, u"uchinchi1"_s, u"uchinchi1"_s, devserver::demoUserId))
                    ->isFailure());
    }
};

// The moc include after this is needed because a Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(SettingsDemoTest)
#include "settings_demo_test.moc"
