/*
 * Drives the settings page and its helper widgets and functions, then compares what they show or
 * return. The page tests build a fresh UiRig, open a page by route or by section, act on its tiles
 * or dialogs, let pending work settle and read the widgets back. The rig writes down navigations,
 * toasts and links handed to the system, so a test can also state that none happened. The language
 * is shared by the whole run: a test that expects Russian text sets it itself, and cleanup() puts
 * Uzbek back.
 */
#include "features/settings/presentation/settings_page.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/data/profile_models.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// Feeds the first settings route a hand-made match, so the route's own builder turns the segment
// into a page and no router is needed. For "sms" both path and location become "/settings/sms",
// and the segment is also passed as the "section" parameter.
QWidget* buildAt(ProviderContainer& c, const QString& segment) {
    const RouteDef route = settingsExtraRoutes().front();
    RouteMatch match;
    match.pattern = route.pattern;
    match.path = match.location = u"/settings/"_s + segment;
    match.params.insert(u"section"_s, segment);
    return route.build(c, match);
}

// Names come in the order of the object tree, which menuByRole() compares exactly. Tiles without
// an object name are passed over, so a tile has to be named to count in that comparison.
QStringList tileNames(QWidget* page) {
    QStringList out;
    for (MenuTile* t : page->findChildren<MenuTile*>())
        if (!t->objectName().isEmpty()) out << t->objectName();
    return out;
}

}  // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after each test function and after each data row. Without it Russian
    // would leak into tests such as languageChangeRetitles(), which expects "Qurilmalar" without
    // choosing a language first.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void pathsOpenTheirSections_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sms") << u"sms"_s << u"sms"_s;
        QTest::newRow("sms-history") << u"sms-history"_s << u"sms-history"_s;
        QTest::newRow("referral-history") << u"referral-history"_s << u"referral-history"_s;
        QTest::newRow("devices") << u"devices"_s << u"devices"_s;
        QTest::newRow("keyboard") << u"keyboard"_s << u"keyboard"_s;
        // From here on the segments are no slugs and must fall back to the profile. "smsTariff" is
        // the enumerator whose slug is "sms", so an enumerator's name does not open its section,
        // and "SMS" shows that case counts.
        QTest::newRow("a member's name") << u"smsTariff"_s << u"profile"_s;
        QTest::newRow("another member's name") << u"balanceHistory"_s << u"profile"_s;
        QTest::newRow("wrong case") << u"SMS"_s << u"profile"_s;
        QTest::newRow("unknown") << u"nothing"_s << u"profile"_s;
    }
    void pathsOpenTheirSections() {
        QFETCH(QString, segment);
        QFETCH(QString, shown);
        UiRig ui;
        SettingsPage* page = ui.show(qobject_cast<SettingsPage*>(buildAt(ui.container(), segment)));
        QVERIFY(page);
        // The key keeps the segment as it was asked for even when the section falls back:
        // "nothing" gives "settings-nothing" while the profile is shown.
        QCOMPARE(page->pageKey(), u"settings-"_s + segment);
        QCOMPARE(slug(page->shownSection()), shown);
        QCOMPARE(page->sectionView()->objectName(), u"section_"_s + shown);
        QVERIFY(page->tile(page->shownSection())->isSelected());
        // Counting over all the tiles catches a second one left selected, which the check of the
        // shown section's tile would miss.
        int selected = 0;
        for (MenuTile* t : page->findChildren<MenuTile*>()) selected += t->isSelected() ? 1 : 0;
        QCOMPARE(selected, 1);
    }

    void slugsRoundTrip() {
        // The sections are reached by casting 0 up to the count, so the enumerators must run from
        // zero without gaps. Two sections sharing a slug would fail here, since fromSlug() can
        // give back just one of them.
        for (int i = 0; i < settingsSectionCount; ++i) QCOMPARE(fromSlug(slug(SettingsSection(i))), SettingsSection(i));
        const QList<SettingsSection> owners{SettingsSection::wallet, SettingsSection::referral,
                                            SettingsSection::smsTariff, SettingsSection::smsHistory,
                                            SettingsSection::balanceHistory};
        // Every section is compared, not just the listed ones, so a section wrongly kept for
        // owners fails as surely as one that lost the mark.
        for (int i = 0; i < settingsSectionCount; ++i)
            QCOMPARE(ownerOnly(SettingsSection(i)), owners.contains(SettingsSection(i)));
    }

    // "role" is the user's role in the shop and "account" the session's own type. Either one being
    // a seller, in upper or lower case, gives the seller's menu, but leaving the shop depends on
    // the role in it: the last row is a seller session with the OWNER role, so it has the seller's
    // menu without the leave entry.
    void menuByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("seller");
        QTest::addColumn<bool>("leaves");  // offered to leave the selected shop
        QTest::newRow("owner") << u"OWNER"_s << u"OWNER"_s << false << false;
        QTest::newRow("seller of the shop") << u"SELLER"_s << u"OWNER"_s << true << true;
        QTest::newRow("seller of the shop in lower case") << u"seller"_s << u"OWNER"_s << true << true;
        QTest::newRow("seller session, owner's shop") << u"OWNER"_s << u"seller"_s << true << false;
    }
    void menuByRole() {
        QFETCH(QString, role);
        QFETCH(QString, account);
        QFETCH(bool, seller);
        QFETCH(bool, leaves);
        l10n::setLanguage(u"ru");
        // The bytes behind the role live only until the end of this statement, so the rig may use
        // the pointer while it is being built but must not keep it. The 2 is the number of shops.
        UiRig ui(role.toUtf8().constData(), account, 2);
        ui.open(SettingsSection::wallet);
        QCOMPARE(ui.page->countsAsSeller(), seller);
        const QStringList all{u"АККАУНТ"_s, u"РЕФЕРАЛЫ И SMS"_s, u"НАСТРОЙКИ"_s, u"ПОДДЕРЖКА И О ПРИЛОЖЕНИИ"_s};
        // The second group is missing as a whole for sellers, because its four entries, referral,
        // referral-history, sms and sms-history, are all the owner's.
        const QStringList sellersGroups{all[0], all[2], all[3]};
        QCOMPARE(ui.page->groupTitles(), seller ? sellersGroups : all);
        const QStringList owner{
            u"settingsTile_profile"_s, u"settingsTile_wallet"_s,      u"settingsTile_security"_s,
            u"settingsTile_devices"_s, u"settingsTile_referral"_s,    u"settingsTile_referral-history"_s,
            u"settingsTile_sms"_s,     u"settingsTile_sms-history"_s, u"settingsTile_appearance"_s,
            u"settingsTile_sidebar"_s, u"settingsTile_keyboard"_s,    u"settingsTile_notifications"_s,
            u"settingsTile_printer"_s, u"settingsTile_support"_s,     u"settingsDeleteAccount"_s,
            u"settingsLogout"_s};
        // The seller's list is worked out from the owner's 16 names, so the order stays the same.
        // Taking out the five owner entries leaves 11; a seller of the shop also gets the leave
        // entry just before account deletion, which makes 12.
        QStringList sellers = owner;
        if (leaves) sellers.insert(sellers.indexOf(u"settingsDeleteAccount"_s), u"settingsLeaveBusiness"_s);
        for (const QString& ownersOnly :
             {u"wallet"_s, u"referral"_s, u"referral-history"_s, u"sms"_s, u"sms-history"_s})
            sellers.removeAll(u"settingsTile_"_s + ownersOnly);
        QCOMPARE(tileNames(ui.page), seller ? sellers : owner);
        // A seller asking for the wallet sees the profile; the page still keeps the wallet.
        QCOMPARE(ui.page->section(), SettingsSection::wallet);
        // section() is what was asked for and shownSection() what the role permits, so the two
        // differ here for a seller.
        QCOMPARE(ui.page->shownSection(), seller ? SettingsSection::profile : SettingsSection::wallet);
        QCOMPARE(ui.page->findChild<MenuTile*>(u"settingsTile_devices"_s)->label(), u"Устройства"_s);
        QCOMPARE(ui.page->logoutTile()->label(), u"Выйти из аккаунта"_s);
    }

    // Choosing a section by the keyboard shows it and leaves the location alone.
    void choosingKeepsTheLocation() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        SettingsPage* page = ui.show(qobject_cast<SettingsPage*>(buildAt(ui.container(), u"sms"_s)));
        QCOMPARE(page->shownSection(), SettingsSection::smsTariff);
        MenuTile* devices = page->tile(SettingsSection::devices);
        QCOMPARE(devices->label(), u"Устройства"_s);
        devices->setFocus(Qt::TabFocusReason);
        QTest::keyClick(devices, Qt::Key_Space);
        ui.settle();
        QCOMPARE(page->shownSection(), SettingsSection::devices);
        QCOMPARE(page->sectionView()->objectName(), u"section_devices"_s);
        QVERIFY(page->tile(SettingsSection::devices)->isSelected());
        QVERIFY(!page->tile(SettingsSection::smsTariff)->isSelected());
        // The navigator records its calls, so an empty list shows that the section changed inside
        // the page and no route was pushed or replaced.
        QVERIFY(ui.nav.calls.empty());
        // A new section for the same page follows; an absent one keeps what is shown.
        page->setSection(std::nullopt);
        QCOMPARE(page->shownSection(), SettingsSection::devices);
        page->setSection(SettingsSection::keyboard);
        QCOMPARE(page->shownSection(), SettingsSection::keyboard);
    }

    void languageChangeRetitles() {
        UiRig ui;
        ui.open(SettingsSection::devices);
        // The section keeps its frame inside its own view.
        auto* scaffold = ui.page->sectionView()->findChild<SectionScaffold*>();
        QVERIFY(scaffold);
        QCOMPARE(scaffold->titleLabel()->text(), u"Qurilmalar"_s);
        l10n::setLanguage(u"ru");
        ui.settle();
        QCOMPARE(scaffold->titleLabel()->text(), u"Устройства"_s);
        QCOMPARE(ui.page->tile(SettingsSection::devices)->label(), u"Устройства"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"settingsHeading"_s)->text(), u"Настройки"_s);
    }

    // The dialog is gone through twice: cancelling must leave the session logged in, and only
    // confirming may end it. The second pass starts from the state the first one left.
    void logOutAsksThenSignsOut() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        ui.open();
        ui.page->logoutTile()->click();
        ui.settle();
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Ты действительно хочешь выйти?"_s);
        overlaytest::button(ui.dialog(), u"cancelButton"_s)->click();
        ui.settle();
        QVERIFY(ui.container().read(sessionProvider).isLoggedIn);

        ui.page->logoutTile()->click();
        ui.settle();
        QCOMPARE(overlaytest::button(ui.dialog(), u"confirmButton"_s)->text(), u"Да, выйду"_s);
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        // Signing out goes on after the click, so the test waits for the session itself to change.
        // The toast is read after that, and a list of exactly one also shows that the cancelled
        // attempt left none.
        QVERIFY(ui.runUntil([&] { return !ui.container().read(sessionProvider).isLoggedIn; }));
        QCOMPARE(ui.toasts(), QStringList{u"Выход завершен"_s});
    }

    // The callback gets the page to go to, not a step. From page 1 of 3 "next" asks for 2, and
    // from page 3 of 3 "previous" asks for 2, hence {2, 2} at the end. At either end the button
    // leading out of the range is there but disabled.
    void pagerBar() {
        QList<int> asked;
        auto onPage = [&asked](int p) { asked << p; };
        PagerBar one(1, 1, onPage);
        QVERIFY(!one.previousButton() && !one.nextButton() && !one.pageLabel());
        // With a single page nothing is built at all, so the accessors give null and callers must
        // check them before use.
        QVERIFY(one.findChildren<QWidget*>().isEmpty());
        PagerBar first(1, 3, onPage);
        QCOMPARE(first.pageLabel()->text(), u"1 / 3"_s);
        QVERIFY(!first.previousButton()->isEnabled());
        QVERIFY(first.nextButton()->isEnabled());
        first.nextButton()->click();
        PagerBar last(3, 3, onPage);
        QVERIFY(last.previousButton()->isEnabled());
        QVERIFY(!last.nextButton()->isEnabled());
        last.previousButton()->click();
        QCOMPARE(asked, (QList<int>{2, 2}));
    }

    void periodChipsCallBackEveryTap() {
        l10n::setLanguage(u"ru");
        QList<SummaryPeriod> asked;
        PeriodChips chips(SummaryPeriod::thisYear, [&asked](SummaryPeriod p) { asked << p; });
        QCOMPARE(chips.chip(SummaryPeriod::currentMonth)->text(), u"Текущий месяц"_s);
        QVERIFY(chips.chip(SummaryPeriod::thisYear)->isChecked());
        // The chip tapped here is already the chosen one. It must stay checked and still call
        // back, which is why thisYear comes first in the list compared below, followed by allTime.
        chips.chip(SummaryPeriod::thisYear)->click();
        QVERIFY(chips.chip(SummaryPeriod::thisYear)->isChecked());
        chips.chip(SummaryPeriod::allTime)->click();
        QCOMPARE(asked, (QList<SummaryPeriod>{SummaryPeriod::thisYear, SummaryPeriod::allTime}));
        // The wire value does not follow the language: it stays "previous_month" although Russian
        // is set, while the chip's text is translated.
        QCOMPARE(wireValue(SummaryPeriod::previousMonth), u"previous_month"_s);
    }

    // "handed" tells whether the link reaches the system opener. The accepted rows use https,
    // http, tg and tel; other schemes are refused, and so are a web link without a host and a text
    // without a scheme, such as "t.me bot".
    void launchExternalOpensOnlyItsSchemes_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("handed");
        QTest::newRow("https") << u"https://t.me/bot?start=1"_s << true;
        QTest::newRow("http") << u"http://example.uz/"_s << true;
        QTest::newRow("bot app link") << u"tg://resolve?domain=bot"_s << true;
        QTest::newRow("phone") << u"tel:+998901234567"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("another program") << u"steam://run/1"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("web without host") << u"https://"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a link") << u"t.me bot"_s << false;
    }
    void launchExternalOpensOnlyItsSchemes() {
        QFETCH(QString, link);
        QFETCH(bool, handed);
        UiRig ui;
        QCOMPARE(launchExternal(ui.container(), link), handed);
        QCOMPARE(ui.opened.size(), handed ? 1 : 0);
        // The opener now turns everything down, so even an accepted scheme must return false: the
        // result is the opener's answer and not just the scheme check. The count is taken before
        // this, because the rig records a link before asking accepts and a second try would add to
        // it.
        ui.accepts = [](const QUrl&) { return false; };
        QVERIFY(!launchExternal(ui.container(), link));
    }

    void botTokenFailureWithoutMessage() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        ui.open();
        // Stands in for the token request and fails with no message, which makes the opening fall
        // back on its own text for the toast. It captures nothing, so the coroutine does not
        // depend on how long the lambda lives.
        LinkTokenFetch fails = []() -> QCoro::Task<ApiResult<TelegramLinkToken>> {
            co_return ApiFailure{ApiFailureKind::unknown, QString(), std::nullopt, nullptr};
        };
        QCoro::Task<bool> opening = openBexloraBot(ui.page, ui.container(), true, fails);
        // Empty means the task is still running, which a plain bool could not tell apart from a
        // result of false. The callback writes to this local by reference, so the wait below has
        // to see the task finish before the test returns.
        std::optional<bool> opened;
        spawn(std::move(opening), ui.page, [&opened](bool r) { opened = r; });
        QVERIFY(ui.runUntil([&] { return opened.has_value(); }));
        QCOMPARE(*opened, false);
        QCOMPARE(ui.toasts(), QStringList{u"Не удалось подключиться к боту. Попробуйте ещё раз."_s});
        // A failed token request ends the attempt: the configured bot is not tried as a
        // substitute.
        QVERIFY(ui.opened.isEmpty());
    }

    void botTokenFailureShowsTheService() {
        UiRig ui;
        ui.open();
        // No fetch is passed to openBexloraBot() in this test, so the request goes to the rig's
        // service, and its reply has to be in place before the task starts. The 403 carries a
        // message, and the toast shows that message as it came.
        ui.rig.service.reply("POST", u"api/mobile/owner/telegram-link-token"_s,
                             devserver::Reply::json(403, Json{{"message", "Faqat egasi uchun"}}));
        std::optional<bool> opened;
        spawn(openBexloraBot(ui.page, ui.container(), true), ui.page, [&opened](bool r) { opened = r; });
        QVERIFY(ui.runUntil([&] { return opened.has_value(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Faqat egasi uchun"_s});
    }

    // A token's app link of another scheme is not opened: the web link is.
    void botFileLinkIsNotOpened() {
        UiRig ui;
        ui.open();
        ui.rig.service.reply("POST", u"api/mobile/owner/telegram-link-token"_s,
                             devserver::Reply::json(200, Json{{"bot_username", "own_bot"},
                                                              {"deeplink", "file:///home/user/.bashrc"},
                                                              {"web_deeplink", "https://t.me/own_bot?start=abc"}}));
        std::optional<bool> opened;
        spawn(openBexloraBot(ui.page, ui.container(), true), ui.page, [&opened](bool r) { opened = r; });
        QVERIFY(ui.runUntil([&] { return opened.has_value(); }));
        QCOMPARE(*opened, true);
        // The opener writes down even the links it turns down, so a single entry shows that the
        // file link was never handed to it.
        QCOMPARE(ui.opened, QStringList{u"https://t.me/own_bot?start=abc"_s});
        QVERIFY(ui.toasts().isEmpty());
    }

    // Without Telegram the web address of the configured bot is tried; when nothing opens, the
    // error names it.
    void botWithoutToken() {
        UiRig ui;
        ui.open();
        // The opener turns down tg links and takes https, which forces the second attempt. Both
        // links are recorded in the order tried, the app link first.
        ui.accepts = [](const QUrl& url) { return url.scheme() == u"https"; };
        std::optional<bool> opened;
        spawn(openBexloraBot(ui.page, ui.container(), false), ui.page, [&opened](bool r) { opened = r; });
        QVERIFY(ui.runUntil([&] { return opened.has_value(); }));
        QCOMPARE(*opened, true);
        QCOMPARE(ui.opened, (QStringList{u"tg://resolve?domain="_s + testBot, u"https://t.me/"_s + testBot}));
        // With false as the third argument no link token is asked for, so the links are made from
        // the configured bot's name alone.
        QCOMPARE(ui.rig.service.count("POST", u"api/mobile/owner/telegram-link-token"_s), 0);

        ui.accepts = [](const QUrl&) { return false; };
        // Without the reset the wait below would end at once on the first run's true, before the
        // second attempt had finished.
        opened.reset();
        spawn(openBexloraBot(ui.page, ui.container(), false), ui.page, [&opened](bool r) { opened = r; });
        QVERIFY(ui.runUntil([&] { return opened.has_value(); }));
        QCOMPARE(*opened, false);
        // The one toast comes from the second run, so the first, which opened the web link, was
        // silent. The text is Uzbek because this test sets no language.
        QCOMPARE(ui.toasts(), QStringList{u"Telegramni ochib bo'lmadi: https://t.me/"_s + testBot});
    }

    void smallViews() {
        l10n::setLanguage(u"ru");
        EmptyHint hint(u"Пусто"_s);
        QCOMPARE(hint.text(), u"Пусто"_s);
        // The last list names the columns aligned to the right: column 1 is in it, and column 0
        // keeps the left side.
        TableHeaderRow* head = makeTableHeaderRow({u"Дата"_s, u"Сумма"_s}, {2, 1}, {1});
        QVERIFY(head->label(1)->alignment() & Qt::AlignRight);
        QVERIFY(head->label(0)->alignment() & Qt::AlignLeft);
        // The header row is never given to a parent or layout here, so the test deletes it.
        delete head;
        StatusPill pill(u"Ожидает"_s, Qt::red);
        // The hint must be wider than the bare text, which means that the pill keeps room around
        // it.
        QVERIFY(pill.sizeHint().width() > QFontMetrics(pill.font()).horizontalAdvance(u"Ожидает"_s));
        auto* body = new QLabel(u"x"_s);
        // Left at their defaults, the remaining arguments give a scroll area and limit the body's
        // width to maxBodyWidth.
        SectionScaffold scrolled(u"T"_s, body);
        QVERIFY(scrolled.scrollArea());
        QCOMPARE(body->maximumWidth(), SectionScaffold::maxBodyWidth);
        auto* fill = new QLabel(u"y"_s);
        // With false as the last argument there is no scroll area and the body sits directly in
        // the scaffold, which as its parent also deletes it.
        SectionScaffold filled(u"T"_s, fill, {new QToolButton}, false);
        QVERIFY(!filled.scrollArea());
        QCOMPARE(fill->parentWidget(), &filled);
    }
};

// The include after this line has to stay: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there, and Qt Test finds the test slots through it.
BEXLORA_TEST(SettingsPageTest)
#include "settings_page_test.moc"
