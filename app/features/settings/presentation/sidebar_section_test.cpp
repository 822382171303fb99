/*
 * Runs the sidebar section on its own and checks its rows, switches and headings as the hidden
 * set, the rights and the language change. SidebarFixture makes the capabilities provider watch
 * sidebarCapsProvider, so a test sets the rights there and the section follows through its own
 * listener. Each step makes a change, settles and then reads the section again, because updates
 * arrive through the container.
 */
#include "features/settings/presentation/sidebar_section.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/settings_test_support.h"
#include "features/shell/nav_prefs.h"
#include "features/shell/sidebar.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

// The rights, set by the test.
class SidebarCaps : public Notifier<Capabilities> {
public:
    void set(Capabilities c) { setState(std::move(c)); }

protected:
    // The run starts with an owner's rights, so entries kept for owners are listed until a test
    // calls set().
    Capabilities build(Ref) override {
        Capabilities c;
        c.isOwner = true;
        c.permissions = SellerPermissions::owner();
        return c;
    }
};

const NotifierProvider<SidebarCaps> sidebarCapsProvider;

// Default-made rights, without isOwner. In theRightsDecide() they leave out "/seller-activity" and
// "/sklad" but still list "/sales-history".
Capabilities sidebarSeller() { return Capabilities{}; }

// The section on its own, over a signed-in run whose rights the test sets.
struct SidebarFixture {
    // The override is added before the run starts, and the section is opened last, so its first
    // render already reads the test's rights in a signed-in run.
    explicit SidebarFixture(std::optional<QList<NavGroup>> table = std::nullopt) : rig(false, false) {
        rig.extraOverrides.push_back(
            currentCapabilitiesProvider.overrideWith([](Ref ref) { return ref.watch(sidebarCapsProvider); }));
        rig.start();
        rig.signIn();
        open(std::move(table));
    }
    // Without a table the section takes the program's own groups. The earlier section is deleted
    // first; on the first call the pointer is null and the delete does nothing.
    void open(std::optional<QList<NavGroup>> table = std::nullopt) {
        delete section;
        section = host.setContent(table ? new SidebarSection(container(), *table) : new SidebarSection(container()));
        settle();
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settle(); }
    QSet<QString> hidden() { return container().read(hiddenNavItemsProvider); }
    void tap(const QString& path) {
        SwitchRow* row = section->row(path);
        // QVERIFY returns from this helper only. The failure is recorded, but the calling test
        // goes on with its next step.
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
    }
    // Asks whether the button would show if the section did, so the answer does not depend on the
    // window being on screen.
    bool showAllShown() const { return section->showAllButton()->isVisibleTo(section); }
    // One value for each listed path, in the order of paths(), so tests can count the switches
    // that are off.
    QList<bool> switches() const {
        QList<bool> out;
        for (const QString& p : section->paths()) out << section->row(p)->value();
        return out;
    }

    // Declared before the host so that it is destroyed after it: the section in the host's window
    // refers to the rig's container.
    settingstest::Rig rig;
    widgettest::HostFixture host;
    SidebarSection* section = nullptr;
};

// The label is the path without its slash in both languages, so "/home" reads "home". With no rule
// given the entry is open to everyone.
NavItem sidebarEntry(const char* path, std::function<bool(const Capabilities&)> rule = {}, bool inSidebar = true) {
    NavItem item;
    item.path = QString::fromLatin1(path);
    item.ru = item.uz = item.path.mid(1);
    item.icon = 0xe88a;
    item.visibleFor = std::move(rule);
    item.inSidebar = inSidebar;
    return item;
}

}  // namespace

class SidebarSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Hiding entries brings "show all", which turns every switch on again; the sidebar follows.
    void hidingAndShowingAll() {
        l10n::setLanguage(u"ru");
        SidebarFixture f;
        // A sidebar over the same container shows that a tap reaches the shell through the shared
        // hidden set: its tile goes and returns although the section never touches it.
        Sidebar sidebar(f.container(), {});
        QCOMPARE(f.section->scaffold()->titleLabel()->text(), u"Боковая панель"_s);
        QVERIFY(!f.showAllShown());
        QVERIFY(!f.switches().contains(false));
        QCOMPARE(f.section->headings().first(), u"ОСНОВНОЕ"_s);
        QVERIFY(f.section->headings().contains(u"ИНСТРУМЕНТЫ"_s));
        QVERIFY(!f.section->row(u"/clients"_s));
        QVERIFY(sidebar.tile(u"/todo"_s));

        f.tap(u"/todo"_s);
        QCOMPARE(f.hidden(), QSet<QString>{u"/todo"_s});
        QVERIFY(!f.section->row(u"/todo"_s)->value());
        QVERIFY(f.showAllShown());
        QCOMPARE(f.section->showAllButton()->text(), u"Показать все"_s);
        QVERIFY(!sidebar.tile(u"/todo"_s));
        f.tap(u"/sms-mailings"_s);
        QCOMPARE(f.hidden(), (QSet<QString>{u"/todo"_s, u"/sms-mailings"_s}));
        // Counting the switches that are off also shows that no row besides the two tapped has
        // changed.
        QCOMPARE(f.switches().count(false), 2);
        // On again by its own switch.
        f.tap(u"/sms-mailings"_s);
        QCOMPARE(f.hidden(), QSet<QString>{u"/todo"_s});

        QTest::mouseClick(f.section->showAllButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.hidden().isEmpty());
        QVERIFY(!f.switches().contains(false));
        QVERIFY(!f.showAllShown());
        QVERIFY(sidebar.tile(u"/todo"_s));
    }

    void theAlwaysShownRows_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("home") << u"/home"_s;
        QTest::newRow("settings") << u"/settings"_s;
    }
    void theAlwaysShownRows() {
        QFETCH(QString, path);
        l10n::setLanguage(u"ru");
        SidebarFixture f;
        SwitchRow* row = f.section->row(path);
        QVERIFY(row);
        QVERIFY(row->value());
        QCOMPARE(row->subtitleLabel()->text(), u"Всегда видно"_s);
        QVERIFY(!row->toggle()->isEnabled());
        // The tap lands on a row without a callback, so the hidden set must stay empty and the
        // switch on.
        f.tap(path);
        QVERIFY(f.hidden().isEmpty());
        QVERIFY(row->value());
        QVERIFY(f.section->row(u"/todo"_s)->subtitleLabel()->text().isEmpty());
    }

    // An sidebarEntry the rights keep from the user is left out though stored as hidden, and comes
    // back when the rights change.
    void theRightsDecide() {
        SidebarFixture f;
        // Stored while the rights are still the owner's, and waited for, so that the path is
        // already in the hidden set when the rights are taken away.
        f.rig.run(f.container().notifier(hiddenNavItemsProvider).setVisible(u"/seller-activity"_s, false));
        f.container().notifier(sidebarCapsProvider).set(sidebarSeller());
        f.settle();
        QVERIFY(!f.section->row(u"/seller-activity"_s));
        QVERIFY(!f.section->row(u"/sklad"_s));
        QVERIFY(f.section->row(u"/sales-history"_s));
        // The only hidden path has no row now, so no listed switch may be off.
        QVERIFY(!f.switches().contains(false));
        // Granting one right brings back just the entry that depends on it: "/sklad" returns and
        // "/seller-activity" does not.
        Capabilities stock;
        stock.permissions.viewInventory = true;
        f.container().notifier(sidebarCapsProvider).set(stock);
        f.settle();
        QVERIFY(f.section->row(u"/sklad"_s));
        QVERIFY(!f.section->row(u"/seller-activity"_s));
        f.container().notifier(sidebarCapsProvider).set(Capabilities{.isOwner = true});
        f.settle();
        QVERIFY(f.section->row(u"/seller-activity"_s));
        // The entry returns switched off, so losing the rights did not erase the user's choice.
        QVERIFY(!f.section->row(u"/seller-activity"_s)->value());
    }

    // A group of unlisted entries has neither heading nor card; the untitled one is "Asosiy".
    void groupsWithoutListedEntries() {
        auto ownersOnly = [](const Capabilities& c) { return c.isOwner; };
        // Each group tests one case: the first loses an entry but keeps "/home", the second can be
        // left with nothing, and the third does not depend on the rights. "/clients" is not for
        // the sidebar, so it gets no row even for an owner.
        const QList<NavGroup> table{
            {{}, {}, {sidebarEntry("/home"), sidebarEntry("/a", ownersOnly)}},
            {u"Скрытые"_s, u"Yashirin"_s, {sidebarEntry("/clients", {}, false), sidebarEntry("/b", ownersOnly)}},
            {u"Прочее"_s, u"Boshqa"_s, {sidebarEntry("/c")}},
        };
        SidebarFixture f(table);
        f.container().notifier(sidebarCapsProvider).set(sidebarSeller());
        f.settle();
        QCOMPARE(f.section->headings(), (QStringList{u"ASOSIY"_s, u"BOSHQA"_s}));
        QCOMPARE(f.section->paths(), (QStringList{u"/home"_s, u"/c"_s}));
        // As owner "/b" becomes listed and brings its group's heading back between the other two,
        // in the order of the table and not at the end.
        f.container().notifier(sidebarCapsProvider).set(Capabilities{.isOwner = true});
        f.settle();
        QCOMPARE(f.section->headings(), (QStringList{u"ASOSIY"_s, u"YASHIRIN"_s, u"BOSHQA"_s}));
        QCOMPARE(f.section->paths(), (QStringList{u"/home"_s, u"/a"_s, u"/b"_s, u"/c"_s}));
        // The paths stay the same here, so the new headings show that a language change alone
        // forces a rebuild.
        l10n::setLanguage(u"ru");
        f.settle();
        QCOMPARE(f.section->headings(), (QStringList{u"ОСНОВНОЕ"_s, u"СКРЫТЫЕ"_s, u"ПРОЧЕЕ"_s}));
    }
};

BEXLORA_TEST(SidebarSectionTest)
#include "sidebar_section_test.moc"
