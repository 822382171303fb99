/*
 * Checks the devices section from its text helpers up to whole-page runs against a scripted
 * sessions service. The helper tests are table-driven and need no page. The page tests script a
 * reply, open the settings page, click real buttons and then compare tiles, toasts and request
 * counts. Replies are set before the click that triggers the request, because a new reply replaces
 * the route's earlier one. The interface language is shared between tests, so those that compare
 * Russian text set it first and the cleanup puts Uzbek back.
 */
#include "features/settings/presentation/devices_section.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// The pattern with {id} is used both to script and to count single-session requests; the path
// really sent is read separately in endingOneSession.
const QString devicesRoute = u"api/mobile/sessions"_s;
const QString deviceRoute = u"api/mobile/sessions/{id}"_s;

// The device name and the address line both end in the id, so an expected title or subtitle shows
// which session landed in a tile.
Json deviceJson(qint64 id, const char* platform, bool current = false) {
    return Json{{"id", id},
                {"name", "Bexlora"},
                {"device_name", "Qurilma " + std::to_string(id)},
                {"platform", platform},
                {"ip_address", "10.0.0." + std::to_string(id)},
                {"is_current", current}};
}

// Starting from Json::array() makes an empty argument come out as an empty array under "data",
// which anEmptyList depends on.
Json devicesList(std::initializer_list<Json> sessions) {
    Json list = Json::array();
    for (const Json& s : sessions) list.push_back(s);
    return Json{{"data", list}};
}

// The section open on a scripted list.
struct DevicesFixture {
    // The reply is scripted before the page opens because opening starts the first load. The wait
    // for the content page means a list that fails to load fails here, so loadsReloadsAndAccounts
    // does its own setup.
    explicit DevicesFixture(const Json& list) {
        ui.rig.service.reply("GET", devicesRoute, devserver::Reply::json(200, list));
        ui.open(SettingsSection::devices);
        section = ui.page->findChild<DevicesSection*>();
        QVERIFY(section);
        QVERIFY(ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Content; }));
        ui.settle();
    }
    // Tiles are looked up by their place on screen, not by session id or by the order sent. The
    // index must be below tiles().size(), as QList::at does no recovery from a bad one.
    QString title(int i) const { return section->tiles().at(i)->findChild<QLabel*>(u"deviceTitle"_s)->text(); }
    QString subtitle(int i) const { return section->tiles().at(i)->findChild<QLabel*>(u"deviceSubtitle"_s)->text(); }
    // Gives null when the tile has no such button; tests use that to check that the current
    // session cannot be ended.
    QToolButton* deleteOf(int i) const { return section->tiles().at(i)->findChild<QToolButton*>(u"deviceDelete"_s); }
    // Answers the confirmation that a tap opened.
    void answer(bool yes) {
        // The dialog need not be there when the click returns, so it is waited for before a button
        // is looked up in it.
        QVERIFY(testkit::waitFor([&] { return ui.dialog() != nullptr; }));
        QTest::mouseClick(overlaytest::button(ui.dialog(), yes ? u"confirmButton"_s : u"cancelButton"_s),
                          Qt::LeftButton);
        // Gives the request, toast or reload set off by the answer time to finish, so callers can
        // compare counts straight away.
        ui.settle();
    }
    // Counts the first load too: 1 after opening, 2 after one reload.
    int loads() const { return ui.rig.service.count("GET", devicesRoute); }

    UiRig ui;
    DevicesSection* section = nullptr;
};

}  // namespace

// Each page test builds its own rig, so replies and counts do not carry over. Slots ending in
// _data are not tests; Qt Test runs them to fill the table for the slot of the same name.
class DevicesSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after each test function and after each data row, so a row that ended in
    // Russian cannot affect the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // An empty secondsAgo stands for a session with no last use, and a negative one for a last use
    // ahead of the clock.
    void timeSinceLastUse_data() {
        QTest::addColumn<std::optional<qint64>>("secondsAgo");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("uz");
        // 5400 seconds is one and a half hours; the result is cut to 1 hour, not rounded to 2.
        QTest::newRow("90 minutes") << std::optional<qint64>(5400) << u"1 ч. назад"_s << u"1 soat oldin"_s;
        QTest::newRow("30 seconds") << std::optional<qint64>(30) << u"Сейчас"_s << u"Hozir"_s;
        // 26 hours is one day and two hours; only the largest whole unit is shown.
        QTest::newRow("26 hours") << std::optional<qint64>(26 * 3600) << u"1 дн. назад"_s << u"1 kun oldin"_s;
        // 59 * 60 + 59 is 3599 seconds, one short of an hour, so the answer must still be in
        // minutes.
        QTest::newRow("59 minutes") << std::optional<qint64>(59 * 60 + 59) << u"59 мин. назад"_s
                                    << u"59 daqiqa oldin"_s;
        // The smallest age that no longer reads as "now".
        QTest::newRow("one minute") << std::optional<qint64>(60) << u"1 мин. назад"_s << u"1 daqiqa oldin"_s;
        // Subtracting a negative age puts the last use three days ahead; it must not come out as
        // three days ago.
        QTest::newRow("in the future") << std::optional<qint64>(-3 * 86400) << u"Сейчас"_s << u"Hozir"_s;
        QTest::newRow("never") << std::optional<qint64>() << u"Не использовалось"_s << u"Foydalanilmagan"_s;
    }
    void timeSinceLastUse() {
        QFETCH(std::optional<qint64>, secondsAgo);
        QFETCH(QString, ru);
        QFETCH(QString, uz);
        ManualClock clock;
        // Taken once and passed to both calls, so an edge such as 3599 seconds cannot slip into
        // the next unit while the test runs.
        const QDateTime now = clock.now();
        std::optional<QDateTime> last;
        if (secondsAgo) last = now.addSecs(-*secondsAgo);
        l10n::setLanguage(u"ru");
        QCOMPARE(agoText(last, now), ru);
        l10n::setLanguage(u"uz");
        QCOMPARE(agoText(last, now), uz);
    }

    // The mixed spellings "IOS", "android" and "Web" check that case is ignored for known
    // platforms, while "Linux" checks that an unknown one is passed through.
    void platforms_data() {
        QTest::addColumn<std::optional<QString>>("platform");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("computer");
        QTest::newRow("IOS") << std::optional<QString>(u"IOS"_s) << u"iOS"_s << false;
        QTest::newRow("android") << std::optional<QString>(u"android"_s) << u"Android"_s << false;
        QTest::newRow("Web") << std::optional<QString>(u"Web"_s) << u"Web"_s << false;
        QTest::newRow("Windows") << std::optional<QString>(u"Windows"_s) << u"Windows"_s << true;
        QTest::newRow("desktop") << std::optional<QString>(u"desktop"_s) << u"Windows"_s << true;
        QTest::newRow("another") << std::optional<QString>(u"Linux"_s) << u"Linux"_s << true;
        QTest::newRow("absent") << std::optional<QString>() << u"Unknown"_s << true;
    }
    void platforms() {
        QFETCH(std::optional<QString>, platform);
        QFETCH(QString, label);
        QFETCH(bool, computer);
        QCOMPARE(platformLabel(platform), label);
        // The glyph for no platform serves as the reference, so no code point is written here:
        // computers and unknown platforms must share it, phones and the web must differ from it.
        QCOMPARE(platformGlyph(platform) == platformGlyph(std::nullopt), computer);
    }

    // The current session first though listed last: its pill and no delete; the others' lines.
    void theListAgainstTheService() {
        l10n::setLanguage(u"ru");
        // With no name, platform, address or dates, this session brings out the fallback texts
        // checked for the last tile.
        Json plain{{"id", 9}, {"is_current", false}};
        Json current = deviceJson(5, "desktop", true);
        current["created_at"] = "2026-01-10T08:00:00Z";
        // This first load only makes the page's clock available. The last-use time has to be
        // computed from that clock, so the real list is scripted afterwards and fetched with a
        // refresh.
        DevicesFixture f(devicesList({deviceJson(2, "IOS"), plain, current}));
        // The last use is read against the program's clock.
        const QDateTime now = f.ui.container().clock().now();
        Json used = deviceJson(2, "IOS");
        // The UTC text form keeps the reading independent of the machine's time zone. ISODate
        // drops milliseconds, which adds less than a second to the age, far from the two-hour
        // edge.
        used["last_used_at"] = now.addSecs(-5400).toUTC().toString(Qt::ISODate).toStdString();
        // Sent as 2, 9, 5 and expected on screen as 5, 2, 9: the current one moves up and the rest
        // keep their order.
        f.ui.rig.service.reply("GET", devicesRoute, devserver::Reply::json(200, devicesList({used, plain, current})));
        QTest::mouseClick(f.section->refreshButton(), Qt::LeftButton);
        f.ui.settle();
        QCOMPARE(f.loads(), 2);

        QCOMPARE(f.section->tiles().size(), 3);
        QCOMPARE(f.title(0), u"Qurilma 5"_s);
        QVERIFY(f.section->tiles().at(0)->findChild<QWidget*>(u"deviceCurrentPill"_s));
        QVERIFY(!f.deleteOf(0));
        // The creation date is a fourth part, present only when the service sent one. 08:00 UTC is
        // the same calendar day from eight hours behind UTC to fifteen ahead, so the zone does not
        // shift it there.
        QCOMPARE(f.subtitle(0), u"Windows • 10.0.0.5 • Не использовалось • 10.01.2026"_s);
        QCOMPARE(f.title(1), u"Qurilma 2"_s);
        QCOMPARE(f.subtitle(1), u"iOS • 10.0.0.2 • 1 ч. назад"_s);
        QVERIFY(!f.section->tiles().at(1)->findChild<QWidget*>(u"deviceCurrentPill"_s));
        QVERIFY(f.deleteOf(1));
        QCOMPARE(f.title(2), u"Unknown Device"_s);
        QCOMPARE(f.subtitle(2), u"Unknown • N/A • Не использовалось"_s);
        // isVisibleTo asks whether the button would show along with the section, so the result
        // does not depend on the window being on screen.
        QVERIFY(f.section->logoutAllButton()->isVisibleTo(f.section));
    }

    // With no other session there is nothing to end, so both the tile's delete button and the
    // button for all are absent from view.
    void onlyTheCurrentSession() {
        DevicesFixture f(devicesList({deviceJson(5, "web", true)}));
        QCOMPARE(f.section->tiles().size(), 1);
        QVERIFY(!f.deleteOf(0));
        QVERIFY(!f.section->logoutAllButton()->isVisibleTo(f.section));
    }

    void anEmptyList() {
        l10n::setLanguage(u"ru");
        DevicesFixture f(devicesList({}));
        QVERIFY(f.section->tiles().isEmpty());
        auto* hint = f.section->findChild<EmptyHint*>();
        // The hint has to be shown, not merely exist in the widget tree.
        QVERIFY(hint && hint->isVisibleTo(f.section));
        QCOMPARE(hint->text(), u"Устройства не найдены"_s);
    }

    // A refused end keeps the list and shows the service's text; a cancel sends nothing; a
    // confirmed one sends the id, confirms and reloads.
    void endingOneSession() {
        l10n::setLanguage(u"ru");
        // The current session is sent second but shown first, so tile 1 is session 2 in the steps
        // below.
        DevicesFixture f(devicesList({deviceJson(2, "android"), deviceJson(5, "desktop", true)}));
        QTest::mouseClick(f.deleteOf(1), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return f.ui.dialog() != nullptr; }));
        QCOMPARE(f.ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Удалить устройство"_s);
        f.answer(false);
        QCOMPARE(f.ui.rig.service.count("DELETE", deviceRoute), 0);

        f.ui.rig.service.reply("DELETE", deviceRoute,
                               devserver::Reply::json(404, Json{{"message", "Seans topilmadi"}}));
        QTest::mouseClick(f.deleteOf(1), Qt::LeftButton);
        f.answer(true);
        // The path carries the session's id, 2, and not the tile's index, 1.
        QCOMPARE(f.ui.rig.pathOf("DELETE", deviceRoute), u"api/mobile/sessions/2"_s);
        QCOMPARE(f.ui.toasts(), QStringList{u"Seans topilmadi"_s});
        // Still the first load only: a refused request must not trigger a reload.
        QCOMPARE(f.loads(), 1);
        QCOMPARE(f.section->tiles().size(), 2);

        f.ui.rig.service.reply("DELETE", deviceRoute, devserver::Reply::json(200, Json{{"success", true}}));
        // Scripted together with the successful delete because the reload follows it without
        // another click. The shorter list then proves that the tiles came from that reload.
        f.ui.rig.service.reply("GET", devicesRoute,
                               devserver::Reply::json(200, devicesList({deviceJson(5, "desktop", true)})));
        QTest::mouseClick(f.deleteOf(1), Qt::LeftButton);
        f.answer(true);
        // One refused and one accepted request; the cancelled dialog added none.
        QCOMPARE(f.ui.rig.service.count("DELETE", deviceRoute), 2);
        QCOMPARE(f.ui.toasts(), QStringList{u"Запрос выполнен успешно."_s});
        QCOMPARE(f.loads(), 2);
        QCOMPARE(f.section->tiles().size(), 1);
        QVERIFY(!f.section->logoutAllButton()->isVisibleTo(f.section));
    }

    // Asked, but nothing can be sent for a session the service gave no id.
    void aSessionWithoutAnId() {
        // A session with no is_current counts as another session, so it is shown after session 5
        // and has a delete button at index 1.
        DevicesFixture f(devicesList({Json{{"device_name", "Eski"}}, deviceJson(5, "desktop", true)}));
        QTest::mouseClick(f.deleteOf(1), Qt::LeftButton);
        f.answer(true);
        QCOMPARE(f.ui.rig.service.count("DELETE", deviceRoute), 0);
        QVERIFY(f.ui.toasts().isEmpty());
        QCOMPARE(f.loads(), 1);
    }

    void endingAllOtherSessions() {
        l10n::setLanguage(u"ru");
        DevicesFixture f(devicesList({deviceJson(5, "desktop", true), deviceJson(2, "android"), deviceJson(3, "ios")}));
        // Ending all the others is a DELETE on the list route itself, not one request per session.
        f.ui.rig.service.reply("DELETE", devicesRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        QTest::mouseClick(f.section->logoutAllButton(), Qt::LeftButton);
        // Waited for here as well because the title is read before answer() does its own wait.
        QVERIFY(testkit::waitFor([&] { return f.ui.dialog() != nullptr; }));
        QCOMPARE(f.ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Удалить все устройства"_s);
        f.answer(true);
        QCOMPARE(f.ui.toasts(), QStringList{u"Xato"_s});
        // The refusal leaves all three tiles in place.
        QCOMPARE(f.section->tiles().size(), 3);

        f.ui.rig.service.reply("DELETE", devicesRoute, devserver::Reply::json(200, Json{{"success", true}}));
        f.ui.rig.service.reply("GET", devicesRoute,
                               devserver::Reply::json(200, devicesList({deviceJson(5, "desktop", true)})));
        QTest::mouseClick(f.section->logoutAllButton(), Qt::LeftButton);
        f.answer(true);
        QCOMPARE(f.ui.rig.service.count("DELETE", devicesRoute), 2);
        QCOMPARE(f.ui.toasts(), QStringList{u"Запрос выполнен успешно."_s});
        QCOMPARE(f.section->tiles().size(), 1);
    }

    // A failed first load offers a retry; a failed reload keeps the list; another account
    // loads its own list.
    void loadsReloadsAndAccounts() {
        // Set up without DevicesFixture, whose constructor waits for content, while here the first
        // load has to fail.
        UiRig ui;
        ui.rig.service.reply("GET", devicesRoute, devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        ui.open(SettingsSection::devices);
        auto* section = ui.page->findChild<DevicesSection*>();
        QVERIFY(ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Error; }));
        QCOMPARE(section->stack()->errorView()->message(), u"Server xatosi"_s);
        // Until a list has loaded it is not known whether other sessions exist, so the button
        // stays hidden.
        QVERIFY(!section->logoutAllButton()->isVisibleTo(section));

        ui.rig.service.reply(
            "GET", devicesRoute,
            devserver::Reply::json(200, devicesList({deviceJson(5, "desktop", true), deviceJson(2, "web")})));
        QTest::mouseClick(section->stack()->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Content; }));
        QCOMPARE(section->tiles().size(), 2);

        ui.rig.service.reply("GET", devicesRoute, devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        ui.settle();
        // Once a list has been shown, a failed reload must not replace it with the error page.
        QCOMPARE(section->stack()->page(), AsyncStack::Page::Content);
        QCOMPARE(section->tiles().size(), 2);

        // Compared with "greater than" below, since a change of account may cause more than one
        // load.
        const int before = ui.rig.service.count("GET", devicesRoute);
        ui.rig.service.reply("GET", devicesRoute,
                             devserver::Reply::json(200, devicesList({deviceJson(7, "web", true)})));
        // The new account id has to be stored before the session is invalidated, or the session
        // would be read back with the old one.
        nettest::finish(ui.rig.store().setID(2), ui.rig.tc->clock());
        ui.container().invalidate(sessionProvider);
        ui.settle();
        QVERIFY(ui.rig.service.count("GET", devicesRoute) > before);
        // The same section object is used as before, so the new account's list must arrive without
        // the page being opened again.
        QVERIFY(ui.runUntil([&] { return section->tiles().size() == 1; }));
        QCOMPARE(section->tiles().at(0)->findChild<QLabel*>(u"deviceTitle"_s)->text(), u"Qurilma 7"_s);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
BEXLORA_TEST(DevicesSectionTest)
#include "devices_section_test.moc"
