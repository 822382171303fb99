/*
 * Drives a live Sidebar over a test container and checks which entries it draws, how badges and
 * texts read, which entry is selected and what the footer menu changes. Most tests build a Rig,
 * lay a Sidebar over its container, change state through provider notifiers or clicks, and read
 * the tiles back from the same Sidebar, so they also prove that it follows later changes. Values
 * that load or save asynchronously are awaited with runUntil before they are compared. The
 * interface language is shared by all tests and is set again before each one.
 */
#include "features/shell/sidebar.h"
#include "core/settings/app_settings.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/onboarding/device_prefs.h"
#include "features/shell/nav_items.h"
#include "features/shell/nav_prefs.h"
#include "features/shell/shell_test_support.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using shelltest::Rig;

namespace {

QStringList paths(const Sidebar& sidebar) {
    QStringList out;
    for (NavTile* t : sidebar.tiles()) out << t->path();
    return out;
}

// Raw bytes of the stored device settings, so that two snapshots can show whether a write took
// place. A file that cannot be opened reads as empty.
QByteArray deviceFile(const Rig& rig) {
    QFile f(rig.dir.path() + u"/bexlora_device.json"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name ending in "_data" and runs it once for each
// row; QFETCH reads the row's columns by name and type.
class SidebarTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The expected texts are Uzbek, and some tests switch
    // to Russian, so without this the results would depend on the order of the tests.
    void init() { l10n::setLanguage(u"uz"); }

    void theQuickActionFollowsTheRights_data() {
        QTest::addColumn<Capabilities>("caps");
        QTest::addColumn<bool>("shown");
        Capabilities owner;
        // Ownership alone is enough: no single permission is set in this row.
        owner.isOwner = true;
        QTest::newRow("owner") << owner << true;
        QTest::newRow("seller without either") << shelltest::seller({&SellerPermissions::viewEmployees}) << false;
        QTest::newRow("seller with add-debt") << shelltest::seller({&SellerPermissions::addDebt}) << true;
        QTest::newRow("seller with add-repayment") << shelltest::seller({&SellerPermissions::addRepayment}) << true;
    }
    void theQuickActionFollowsTheRights() {
        QFETCH(Capabilities, caps);
        QFETCH(bool, shown);
        Rig rig;
        rig.setCaps(caps);
        Sidebar sidebar(rig.container(), {});
        // tile() gives null for an entry that is not drawn, so the presence of the entry is a
        // pointer check.
        QCOMPARE(sidebar.tile(u"#quick-transaction"_s) != nullptr, shown);
        // The client list is a page of the shell but never an entry.
        QVERIFY(!sidebar.tile(u"/clients"_s));
        // An entry that stays in every row, so the absences above cannot pass merely because the
        // sidebar is empty.
        QVERIFY(sidebar.tile(u"/home"_s));
    }

    // A group whose entries are all forbidden or hidden is not drawn, title included.
    void emptyGroupsAreLeftOut() {
        Rig rig;
        // A seller with no permission at all: entries that need one must be missing, while the
        // sales history stays.
        rig.setCaps(shelltest::seller());
        Sidebar sidebar(rig.container(), {});
        QVERIFY(!sidebar.tile(u"/seller-activity"_s));
        QVERIFY(!sidebar.tile(u"/sklad"_s));
        QVERIFY(sidebar.tile(u"/sales-history"_s));
        QVERIFY(sidebar.groupTitles().contains(u"Hisobotlar"_s));
        HiddenNavItems& hidden = rig.container().notifier(hiddenNavItemsProvider);
        // These two are what this seller still sees under "Hisobotlar". Hiding both empties the
        // group, and its title must go from the Sidebar already built.
        rig.run(hidden.setVisible(u"/statistics"_s, false));
        rig.run(hidden.setVisible(u"/operation-reports"_s, false));
        QVERIFY(!sidebar.groupTitles().contains(u"Hisobotlar"_s));
        QVERIFY(!sidebar.tile(u"/statistics"_s));
        // The other groups keep their titles and their order.
        QCOMPARE(sidebar.groupTitles().first(), u"Savdo"_s);
        rig.run(hidden.showAll());
        QVERIFY(sidebar.groupTitles().contains(u"Hisobotlar"_s));
    }

    void countersReadAsTheBadgeSays_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The limit lies between 99 and 100: 99 is still written out, 100 and 250 both read "99+",
        // and 0 gives no text.
        QTest::newRow("100") << 100 << u"99+"_s;
        QTest::newRow("250") << 250 << u"99+"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        QTest::newRow("1") << 1 << u"1"_s;
        QTest::newRow("0") << 0 << QString();
    }
    void countersReadAsTheBadgeSays() {
        QFETCH(int, count);
        QFETCH(QString, text);
        Rig rig;
        Sidebar sidebar(rig.container(), {});
        // Set after the Sidebar is built, so the badge has to follow the provider and not just its
        // first value.
        rig.container().notifier(aiSupportUnreadProvider).set(count);
        QCOMPARE(sidebar.tile(u"/ai-support"_s)->badgeText(), text);
        sidebar.setMode(false, true);  // the rail: a dot for any count
        // Looked up again after the switch, so the test does not rely on the same tile object
        // outliving the change of mode.
        NavTile* railTile = sidebar.tile(u"/ai-support"_s);
        QVERIFY(railTile->isCompact());
        // The tile keeps the full number, 250 for instance, even though the rail writes no text
        // for it.
        QCOMPARE(railTile->badge(), count);
        QVERIFY(railTile->badgeText().isEmpty());
    }

    // The notifications badge is the service's unread count.
    void theNotificationBadgeIsTheUnreadCount() {
        Rig rig;
        Sidebar sidebar(rig.container(), {});
        // The count arrives asynchronously and nothing here sets it: the 2 comes from the rig's
        // service.
        QVERIFY(rig.tc->runUntil([&] { return sidebar.tile(u"/notifications"_s)->badge() == 2; }));
        QCOMPARE(sidebar.tile(u"/notifications"_s)->badgeText(), u"2"_s);
    }

    void theEntryOfTheLocationIsSelected_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected");
        QTest::newRow("exact") << u"/sales"_s << u"/sales"_s;
        QTest::newRow("child") << u"/sales/receipt/7"_s << u"/sales"_s;
        QTest::newRow("query") << u"/kassa?tab=income"_s << u"/kassa"_s;
        // "/sales-history" begins with "/sales" too, yet must not select it: a child matches only
        // after a whole path segment, as "/sales/receipt/7" does.
        QTest::newRow("longer name") << u"/sales-history"_s << u"/sales-history"_s;
        // An empty text means that no entry may be selected.
        QTest::newRow("client page") << u"/clients/5"_s << QString();
    }
    void theEntryOfTheLocationIsSelected() {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        Rig rig;
        Sidebar sidebar(rig.container(), {});
        sidebar.setLocation(location);
        // Collects every selected tile, so a second one selected by mistake fails the comparison
        // as well.
        QStringList on;
        for (NavTile* t : sidebar.tiles())
            if (t->isSelected()) on << t->path();
        QCOMPARE(on, selected.isEmpty() ? QStringList() : QStringList{selected});
    }

    // The assistant's entry opens and closes its panel and is selected while it is open.
    void theAssistantEntryTogglesItsPanel() {
        Rig rig;
        Sidebar sidebar(rig.container(), {});
        // Puts the location on another entry, so that the assistant's selection can come only from
        // its open panel.
        sidebar.setLocation(u"/home"_s);
        sidebar.tile(u"/ai-support"_s)->click();
        QVERIFY(rig.container().read(aiSupportPanelProvider));
        QVERIFY(sidebar.tile(u"/ai-support"_s)->isSelected());
        sidebar.tile(u"/ai-support"_s)->click();
        QVERIFY(!rig.container().read(aiSupportPanelProvider));
        QVERIFY(!sidebar.tile(u"/ai-support"_s)->isSelected());
    }

    // Every page entry leads to a page of the router's table.
    void everyPageEntryIsARoute() {
        Rig rig;
        Router& router = rig.container().read(routerProvider);
        QCOMPARE(NavItems::all().first().path, u"/home"_s);
        for (const NavItem& item : NavItems::all()) {
            // A path without a leading slash, in the manner of "#quick-transaction", is no page
            // address, so the router is not asked about it.
            if (!item.path.startsWith(u'/')) continue;
            QVERIFY2(router.match(item.path).has_value(), qPrintable(item.path));
        }
    }

    // Only texts are taken from the stored list, never "/home" or "/settings"; the set and the
    // pin flag stay with the device across a restart.
    void hiddenEntriesAndThePinStayWithTheDevice() {
        Rig rig;
        {
            DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
            // Written through the preferences and not through the notifier, so that entries the
            // notifier would refuse really are in storage when it loads.
            Json stored = Json::array({"/home", "/settings", 5, "/todo"});
            QVERIFY(rig.run(prefs.write(QString::fromLatin1(DevicePrefs::navHiddenKey), stored)));
        }
        // Stands for a restart of the program: what follows must come from what was stored. The
        // inner scope above keeps the old prefs reference from being used past this point.
        rig.start();
        HiddenNavItems& hidden = rig.container().notifier(hiddenNavItemsProvider);
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(hiddenNavItemsProvider).isEmpty(); }));
        QCOMPARE(rig.container().read(hiddenNavItemsProvider), QSet<QString>{u"/todo"_s});
        // No value means that the pin was never set, which is different from a stored false; the
        // end of the test checks that false comes back as false.
        QCOMPARE(rig.container().read(sidebarPinProvider), std::nullopt);

        // Hiding "/settings" must be refused before anything is written, so the file has to be the
        // same byte for byte.
        const QByteArray before = deviceFile(rig);
        rig.run(hidden.setVisible(u"/settings"_s, false));
        QCOMPARE(deviceFile(rig), before);
        rig.run(hidden.setVisible(u"/kassa"_s, false));
        rig.run(rig.container().notifier(sidebarPinProvider).set(false));

        rig.start();
        Sidebar sidebar(rig.container(), {});
        QVERIFY(rig.tc->runUntil([&] { return !sidebar.tile(u"/kassa"_s); }));
        QVERIFY(!sidebar.tile(u"/todo"_s));
        QVERIFY(sidebar.tile(u"/settings"_s));
        QCOMPARE(rig.container().read(sidebarPinProvider), std::optional<bool>(false));
    }

    void thePinButtonSaysWhatItDoes() {
        Rig rig;
        int toggled = 0;
        Sidebar sidebar(rig.container(), [&] { ++toggled; });
        // The first argument is the pinned state, the second the narrow rail. A click only calls
        // the callback; the mode changes when setMode is called.
        sidebar.setMode(true, false);
        QCOMPARE(sidebar.pinButton()->toolTip(), u"Panelni bo'shatish (yig'iladi)"_s);
        sidebar.pinButton()->click();
        QCOMPARE(toggled, 1);
        sidebar.setMode(false, false);
        QCOMPARE(sidebar.pinButton()->toolTip(), u"Panelni qadab qo'yish"_s);
        l10n::setLanguage(u"ru");
        // Delivers the queued events, so that the widgets have taken up the new language before
        // their texts are read.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(sidebar.pinButton()->toolTip(), u"Закрепить панель"_s);
        QVERIFY(sidebar.groupTitles().contains(u"Торговля"_s));
        // The rail has no pin button and no labels.
        sidebar.setMode(false, true);
        QVERIFY(!sidebar.pinButton());
        QVERIFY(sidebar.avatar());
    }

    // A development server is named under the entries; "system" offers dark.
    void theFooterMenu() {
        // The name starts with blanks on purpose: the label shows it as it came, while the avatar
        // skips them and gives "K".
        Rig rig(Session{.isLoggedIn = true, .id = 7, .name = u"  karim"_s, .phone = u"+998 90 123 45 67"_s});
        rig.run(rig.container().notifier(appSettingsProvider).setThemeMode(ThemeMode::system));
        Sidebar sidebar(rig.container(), {});
        QVERIFY(sidebar.serverLabel());
        QVERIFY(!sidebar.serverLabel()->text().contains(u"://"_s));
        // Only the host and the colon are compared; the port behind them is left open.
        QVERIFY(sidebar.serverLabel()->text().startsWith(u"127.0.0.1:"_s));
        UserFooter* footer = sidebar.footer();
        QCOMPARE(footer->nameLabel()->text(), u"  karim"_s);
        QCOMPARE(footer->phoneLabel()->text(), u"+998 90 123 45 67"_s);
        QCOMPARE(footer->findChild<Avatar*>()->initial(), u"K"_s);
        QCOMPARE(footer->menuButton()->toolTip(), u"Sozlamalar"_s);

        // The click returns with the menu open, so its actions can be read here and the menu
        // closed by hand.
        footer->menuButton()->click();
        QStringList texts;
        for (QAction* a : footer->menu()->actions())
            if (!a->isSeparator()) texts << a->text();
        QCOMPARE(texts,
                 (QStringList{u"O'zbekcha"_s, u"Русский"_s, u"Qorong'u"_s, u"Hisoblar"_s, u"Hisobdan chiqish"_s}));
        // The first action is Uzbek, the language set by init(), so it carries the check mark.
        QVERIFY(footer->menu()->actions().first()->isChecked());
        footer->menu()->close();

        // choose() takes an action's key directly, without the menu. Starting from system, the
        // first "theme" gives dark and the second light.
        footer->choose(u"theme"_s);
        QVERIFY(
            rig.tc->runUntil([&] { return rig.container().read(appSettingsProvider).themeMode == ThemeMode::dark; }));
        footer->choose(u"theme"_s);
        QVERIFY(
            rig.tc->runUntil([&] { return rig.container().read(appSettingsProvider).themeMode == ThemeMode::light; }));
        footer->choose(u"ru"_s);
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(appSettingsProvider).locale == u"ru"; }));
        // The language has to reach the store too, not only the settings held in memory.
        QCOMPARE(rig.store().getLang(), u"ru"_s);

        footer->choose(u"logout"_s);
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(sessionProvider).isLoggedIn; }));
        // After the logout the sidebar may have no avatar at all; if it has one, the name must be
        // gone from it.
        QVERIFY(!sidebar.avatar() || sidebar.avatar()->initial() == u"?");
    }

    // The theme entry names the mode it switches to, in the language chosen.
    void theThemeEntryNamesTheOtherMode_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("uz light") << u"uz"_s << ThemeMode::light << u"Qorong'u"_s;
        QTest::newRow("uz dark") << u"uz"_s << ThemeMode::dark << u"Yorqin"_s;
        QTest::newRow("ru system") << u"ru"_s << ThemeMode::system << u"Темная"_s;
        QTest::newRow("ru dark") << u"ru"_s << ThemeMode::dark << u"Светлая"_s;
    }
    void theThemeEntryNamesTheOtherMode() {
        QFETCH(QString, language);
        QFETCH(ThemeMode, mode);
        QFETCH(QString, text);
        // Replaces the language of init() before the Sidebar is built, so its first texts are
        // already in the row's language.
        l10n::setLanguage(language);
        Rig rig;
        rig.run(rig.container().notifier(appSettingsProvider).setThemeMode(mode));
        Sidebar sidebar(rig.container(), {});
        UserFooter* footer = sidebar.footer();
        footer->menuButton()->click();
        QString shown;
        // Finds the action by its key, since its text is the very thing being tested.
        for (QAction* a : footer->menu()->actions())
            if (a->data().toString() == u"theme") shown = a->text();
        footer->menu()->close();
        QCOMPARE(shown, text);
    }

    // A name of blanks counts as empty, and a small first letter is raised: "ali" gives "A".
    void anEmptyNameShowsAQuestionMark() {
        Avatar avatar;
        QCOMPARE(avatar.initial(), u"?"_s);
        avatar.setName(u"  "_s);
        QCOMPARE(avatar.initial(), u"?"_s);
        avatar.setName(u"ali"_s);
        QCOMPARE(avatar.initial(), u"A"_s);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated .moc has to be included at the
// end, after the declaration.
BEXLORA_TEST(SidebarTest)
#include "sidebar_test.moc"
