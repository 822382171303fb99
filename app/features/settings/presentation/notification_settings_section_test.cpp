/*
 * Drives the notification settings section through real mouse clicks and checks both what it shows
 * and what it sends. A fixture scripts the service's replies by method and route, opens the
 * settings page and waits for loaded content; the tests then script a PATCH reply, click, let the
 * interface settle and compare widgets, toasts and request bodies. The order matters: a reply has
 * to be in place before the click that asks for it. Each test function builds its own rig, so
 * scripted replies and sent requests do not carry over from one to the next.
 */
#include "features/settings/presentation/notification_settings_section.h"

#include "core/state/container.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/switch_row.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// These strings key the scripted replies, the request counts and the body lookups alike, so a
// reply and the check on its request must use the same constant.
const QString settingsRoute = u"api/mobile/user-settings"_s;
const QString groupRoute = u"api/mobile/shops/{shop}/seller-activity/telegram-group"_s;
const QString pushRoute = u"api/mobile/user-settings/notification-enabled"_s;
const QString eveningRoute = u"api/mobile/user-settings/daily-reminder-time"_s;
const QString morningRoute = u"api/mobile/user-settings/morning-greeting-time"_s;
const QString kassaRoute = u"api/mobile/user-settings/show-kassa-tab"_s;

// Builds a load reply: five defaults, overwritten key by key from changes, then wrapped under
// "data". A key outside the defaults is added, which is how the owner test supplies
// seller_activity_push_enabled; an empty argument leaves the defaults alone.
Json settingsWith(Json changes) {
    Json s{{"notification_enabled", true},
           {"daily_reminder_time", "20:00"},
           {"morning_greeting_time", "08:00"},
           {"show_kassa_tab", true},
           {"show_mahsulot_tab", true}};
    for (auto it = changes.begin(); it != changes.end(); ++it) s[it.key()] = it.value();
    return Json{{"data", s}};
}

// The section open over the fake service with the settings given.
struct Fixture {
    // Both GET replies are set before the page opens, because opening it starts the load. The
    // constructor returns only after the Content page is up, so tests can look parts up at once; a
    // load meant to fail can't go through here.
    explicit Fixture(Json settings, const char* role = "OWNER", QString account = u"OWNER"_s)
        : ui(role, std::move(account)) {
        ui.rig.service.reply("GET", settingsRoute, devserver::Reply::json(200, settings));
        ui.rig.service.reply("GET", groupRoute, devserver::Reply::json(404, Json::object()));
        ui.open(SettingsSection::notifications);
        section = ui.page->findChild<NotificationSettingsSection*>();
        ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Content; });
        ui.settle();
    }
    // Looks a part up by its object name on each call, so it finds the current widget even if a
    // reload has rebuilt it. The result is null when there is no such part.
    template <class W = QWidget>
    W* part(const QString& name) const {
        return section->findChild<W*>(name);
    }
    // Takes the row's prefix, "evening" or "morning", and appends the suffix: "evening" reads the
    // label "eveningTime", and rowEnabled() likewise asks "eveningRow".
    QString time(const char* which) const { return part<QLabel>(QString::fromLatin1(which) + u"Time"_s)->text(); }
    bool rowEnabled(const char* which) const { return part(QString::fromLatin1(which) + u"Row"_s)->isEnabled(); }
    // Taps a time row and answers its picker: a time, or a cancel.
    void pick(const char* which, std::optional<QTime> answer) {
        QTest::mouseClick(part<QAbstractButton>(QString::fromLatin1(which) + u"Row"_s), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return ui.dialog() != nullptr; }));
        OverlayDialog* d = ui.dialog();
        if (answer) {
            d->findChild<QTimeEdit*>(u"timePickerEdit"_s)->setTime(*answer);
            QTest::mouseClick(d->findChild<QAbstractButton*>(u"timePickerOk"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(d->findChild<QAbstractButton*>(u"timePickerCancel"_s), Qt::LeftButton);
        }
        // Waits only for the picker to close, not for the save to finish, so callers can inspect a
        // row while its request is still under way.
        QVERIFY(testkit::waitFor([&] { return ui.dialog() == nullptr; }));
    }
    std::string sent(const QString& route) const { return ui.rig.bodyOf("PATCH", route); }

    UiRig ui;
    NotificationSettingsSection* section = nullptr;
};

}  // namespace

class NotificationSettingsSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after every test function and data row. The language is global, so without
    // the reset the Russian set by one test would leak into the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Off: both time rows disabled; the switch moves only once the service took the change.
    void theSwitchAndTheTimeRows() {
        l10n::setLanguage(u"ru");
        Fixture f(settingsWith({{"notification_enabled", false}, {"daily_reminder_time", "7:5"}}));
        QCOMPARE(f.time("evening"), u"07:05"_s);
        QCOMPARE(f.time("morning"), u"08:00"_s);
        QVERIFY(!f.rowEnabled("evening") && !f.rowEnabled("morning"));
        // The click lands on a disabled row; settling first gives a picker the chance to appear
        // before its absence is checked.
        QTest::mouseClick(f.part<QAbstractButton>(u"eveningRow"_s), Qt::LeftButton);
        f.ui.settle();
        QVERIFY(!f.ui.dialog());

        auto* push = f.part<SwitchRow>(u"pushSwitch"_s);
        f.ui.rig.service.reply("PATCH", pushRoute, devserver::Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        QTest::mouseClick(push, Qt::LeftButton);
        // Checked before settling, while the answer is still outstanding: the switch is busy but
        // keeps its old value. The tab switches behave differently and move at once.
        QVERIFY(push->isBusy());
        QVERIFY(!push->value());
        f.ui.settle();
        QVERIFY(!push->isBusy());
        QVERIFY(!push->value());
        QCOMPARE(f.ui.toasts(), QStringList{u"Ruxsat yo'q"_s});
        // The body carries the value asked for, true, although the switch still shows false after
        // the refusal.
        QCOMPARE(f.sent(pushRoute), R"({"notification_enabled":true})");

        f.ui.rig.service.reply("PATCH", pushRoute, devserver::Reply::json(200, Json::object()));
        QTest::mouseClick(push, Qt::LeftButton);
        f.ui.settle();
        QVERIFY(push->value());
        QVERIFY(f.rowEnabled("evening") && f.rowEnabled("morning"));
    }

    void pickingTimes() {
        Fixture f(settingsWith({}));
        f.ui.rig.service.reply("PATCH", eveningRoute, devserver::Reply::json(200, Json::object()));
        // Cancelling must send nothing: the request count stays 0 and the row keeps 20:00.
        f.pick("evening", std::nullopt);
        f.ui.settle();
        QCOMPARE(f.ui.rig.service.count("PATCH", eveningRoute), 0);
        QCOMPARE(f.time("evening"), u"20:00"_s);

        f.pick("evening", QTime(21, 30));
        f.ui.settle();
        QCOMPARE(f.sent(eveningRoute), R"({"daily_reminder_time":"21:30"})");
        QCOMPARE(f.time("evening"), u"21:30"_s);

        // The picker opens at the row's time; a refusal puts the old time back.
        f.ui.rig.service.reply("PATCH", morningRoute, devserver::Reply::json(422, Json{{"message", "Noto'g'ri vaqt"}}));
        // Opened by hand instead of through pick(), because the picker has to be examined while it
        // is still open.
        QTest::mouseClick(f.part<QAbstractButton>(u"morningRow"_s), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return f.ui.dialog() != nullptr; }));
        QCOMPARE(f.ui.dialog()->findChild<QTimeEdit*>(u"timePickerEdit"_s)->time(), QTime(8, 0));
        QCOMPARE(f.ui.dialog()->findChild<QTimeEdit*>(u"timePickerEdit"_s)->displayFormat(), u"HH:mm"_s);
        QTest::mouseClick(f.ui.dialog()->findChild<QAbstractButton*>(u"timePickerCancel"_s), Qt::LeftButton);
        f.ui.settle();
        f.pick("morning", QTime(6, 15));
        f.ui.settle();
        QCOMPARE(f.sent(morningRoute), R"({"morning_greeting_time":"06:15"})");
        // The refused 06:15 is gone, the loaded 08:00 is back and the row can be tapped again.
        QCOMPARE(f.time("morning"), u"08:00"_s);
        QVERIFY(f.rowEnabled("morning"));
        QCOMPARE(f.ui.toasts(), QStringList{u"Noto'g'ri vaqt"_s});
    }

    // One row's answer leaves the other row's saving mark alone.
    void eachRowKeepsItsOwnSavingMark() {
        Fixture f(settingsWith({}));
        // The refusal is held until the service clock has moved on by 5000, which keeps the
        // morning save open while the evening one starts and finishes.
        f.ui.rig.service.reply("PATCH", morningRoute,
                               devserver::Reply::json(500, Json{{"message", "Xato"}}).after(5000));
        f.ui.rig.service.reply("PATCH", eveningRoute, devserver::Reply::json(200, Json::object()));
        f.pick("morning", QTime(6, 0));
        // Makes sure the morning request is really in flight before the evening row is touched;
        // otherwise the two saves might not overlap.
        QVERIFY(testkit::waitFor([&] { return f.ui.rig.service.pendingReplies() == 1; }));
        f.pick("evening", QTime(22, 0));
        QVERIFY(testkit::waitFor([&] { return f.ui.rig.service.count("PATCH", eveningRoute) == 1; }));
        QVERIFY(testkit::waitFor([&] { return f.rowEnabled("evening") && f.time("evening") == u"22:00"; }));
        // A picked time shows straight away, before the service answers, and the row stays
        // disabled until it does. The click below confirms that a saving row opens no picker.
        QCOMPARE(f.time("morning"), u"06:00"_s);
        QVERIFY(!f.rowEnabled("morning"));
        QTest::mouseClick(f.part<QAbstractButton>(u"morningRow"_s), Qt::LeftButton);
        QVERIFY(!f.ui.dialog());

        // Releases the held refusal. Only the morning row goes back, from 06:00 to 08:00; the
        // evening row keeps its saved 22:00 and does not return to the loaded 20:00.
        f.ui.rig.serviceClock.advance(5000);
        QVERIFY(testkit::waitFor([&] { return f.rowEnabled("morning"); }));
        QCOMPARE(f.time("morning"), u"08:00"_s);
        QCOMPARE(f.time("evening"), u"22:00"_s);
    }

    // The tab switch turns back on a refusal; a reload leaves the tabs as they are shown, while
    // the push card takes the new values.
    void tabsAndAReload() {
        Fixture f(settingsWith({}));
        auto* kassa = f.part<SwitchRow>(u"kassaTabSwitch"_s);
        f.ui.rig.service.reply("PATCH", kassaRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        QTest::mouseClick(kassa, Qt::LeftButton);
        // Read before settling: a tab switch shows the new value at once and is turned back only
        // if the service refuses.
        QVERIFY(!kassa->value());
        f.ui.settle();
        QVERIFY(kassa->value());
        QCOMPARE(f.ui.toasts(), QStringList{u"Xato"_s});
        QCOMPARE(f.sent(kassaRoute), R"({"show_kassa_tab":false})");

        f.ui.rig.service.reply("PATCH", kassaRoute, devserver::Reply::json(200, Json::object()));
        QTest::mouseClick(kassa, Qt::LeftButton);
        f.ui.settle();
        QVERIFY(!kassa->value());

        // Each value here differs from what is on screen, so the checks can tell which parts took
        // the reload: the evening time goes from 20:00 to 21:45 and push from on to off, while
        // kassa stays off and mahsulot stays on.
        f.ui.rig.service.reply("GET", settingsRoute,
                               devserver::Reply::json(200, settingsWith({{"notification_enabled", false},
                                                                         {"daily_reminder_time", "21:45"},
                                                                         {"show_kassa_tab", true},
                                                                         {"show_mahsulot_tab", false}})));
        QTest::mouseClick(f.section->refreshButton(), Qt::LeftButton);
        f.ui.settle();
        // Two loads: the one on opening and the one from the refresh button.
        QCOMPARE(f.ui.rig.service.count("GET", settingsRoute), 2);
        QCOMPARE(f.time("evening"), u"21:45"_s);
        QVERIFY(!f.part<SwitchRow>(u"pushSwitch"_s)->value());
        // kassa was looked up before the reload, so this check also relies on the tab rows being
        // kept and not rebuilt.
        QVERIFY(!kassa->value());
        QVERIFY(f.part<SwitchRow>(u"mahsulotTabSwitch"_s)->value());
    }

    // Uses the rig directly because Fixture waits for content, which a 500 never brings. The good
    // reply must replace the failing one before retry is clicked, or the second load would fail
    // too.
    void aFailedLoadAndItsRetry() {
        UiRig ui;
        ui.rig.service.reply("GET", settingsRoute, devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        ui.open(SettingsSection::notifications);
        auto* section = ui.page->findChild<NotificationSettingsSection*>();
        ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Error; });
        QCOMPARE(section->stack()->errorView()->message(), u"Server xatosi"_s);
        ui.rig.service.reply("GET", settingsRoute, devserver::Reply::json(200, settingsWith({})));
        QTest::mouseClick(section->stack()->errorView()->retryButton(), Qt::LeftButton);
        ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Content; });
        QVERIFY(section->findChild<QWidget*>(u"pushCard"_s));
    }

    // Who sees the seller-activity cards and the owners' links.
    void ownersAndSellers_data() {
        // The columns are filled by position and fetched by name, so their order must match the
        // values in each row and their names the QFETCH lines.
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<bool>("pushValue");
        QTest::addColumn<bool>("pushCard");
        QTest::addColumn<bool>("groupCard");
        QTest::addColumn<int>("links");
        QTest::newRow("owner with the push value") << QByteArray("OWNER") << true << true << true << 4;
        QTest::newRow("owner without it") << QByteArray("OWNER") << false << false << true << 4;
        QTest::newRow("seller") << QByteArray("SELLER") << true << false << false << 2;
    }
    void ownersAndSellers() {
        QFETCH(QByteArray, role);
        QFETCH(bool, pushValue);
        QFETCH(bool, pushCard);
        QFETCH(bool, groupCard);
        QFETCH(int, links);
        // The key is sent as false on purpose: the owner's push card depends on the value being
        // present, not on its being true. The seller row sends it as well, to show that the role
        // alone hides the card.
        Json settings = pushValue ? settingsWith({{"seller_activity_push_enabled", false}}) : settingsWith({});
        Fixture f(settings, role.constData(), role == "SELLER" ? u"seller"_s : u"OWNER"_s);
        auto shown = [&](const QString& name) {
            QWidget* w = f.part(name);
            // Counts a part as shown only if it exists and neither it nor a parent below the
            // section is hidden, so a missing card and a hidden one give the same answer.
            return w && w->isVisibleTo(f.section);
        };
        QCOMPARE(shown(u"sellerActivityPushCard"_s), pushCard);
        QCOMPARE(shown(u"sellerActivityGroupCard"_s), groupCard);
        QStringList paths;
        // Stops at the first missing index, so the links must be numbered from 0 without gaps; a
        // gap would cut the list short and fail the comparison.
        for (int i = 0;; ++i) {
            QWidget* link = f.part(u"relatedLink_"_s + QString::number(i));
            if (!link) break;
            paths << link->property("path").toString();
        }
        const QStringList all{u"/notifications"_s, u"/notifications/news"_s, u"/shop"_s, u"/voice-mailings/settings"_s};
        // Links for everyone come first and the owners' links last: 4 compares the whole list, 2
        // only the two notification pages.
        QCOMPARE(paths, all.first(links));
        // Link 1 exists for both roles, so one check covers every data row. Following it must
        // replace the current location.
        QTest::mouseClick(f.part<QAbstractButton>(u"relatedLink_1"_s), Qt::LeftButton);
        QCOMPARE(f.ui.nav.calls.back().kind, u"replace"_s);
        QCOMPARE(f.ui.nav.calls.back().location, u"/notifications/news"_s);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it; without that include its meta-object code would be missing.
BEXLORA_TEST(NotificationSettingsSectionTest)
#include "notification_settings_section_test.moc"
