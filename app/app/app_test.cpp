// The program's start-up and its root view, on a manual clock with a store in a temporary
// folder and a service address nobody needs to answer.
#include "app/app_main.h"
#include "app/bexlora_app.h"
#include "app/main_window.h"
#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/desktop/background_mode.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/desktop_test_support.h"
#include "core/desktop/main_window_state.h"
#include "core/realtime/realtime_provider.h"
#include "core/settings/app_settings.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/storage_test_support.h"
#include "features/auth/auth_controller.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/kirim_routes.h"
#include "features/linked_accounts/account_switcher.h"
#include "features/returns/returns_routes.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"
#include "router/placeholder_page.h"
#include "router/router.h"
#include "router/router_test_support.h"
#include "router/router_view.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_host.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using storagetest::finish;

// One screen at the origin, so the geometry checks below have a known desktop: the default
// 1280x800 window can be centred on it, and the saved 1400x900 window at (100, 60) ends at 1500
// and 960, well inside.
BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

Q_DECLARE_METATYPE(ThemeMode)
Q_DECLARE_METATYPE(Brightness)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The session and the onboarding flags are the test's to set. Signed in, so that the first page
// is one of the router's own and sends no requests.
std::vector<Override> overridesFor(const QString& storeDir) {
    // The folder goes in by path, so the caller has to keep the temporary directory alive for as
    // long as a container uses the store.
    return routertest::overrides(storeDir, routertest::signedIn());
}

// Lays down the store's file as an earlier run would have left it. It has to be written before
// start-up, because start() opens the store and reads the language, the theme and the window's
// place from it.
void writeStore(const QString& dir, const QByteArray& json) {
    QFile f(dir + u"/bexlora.json"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
}

QPalette::ColorRole windowRole() { return QPalette::Window; }
// The expected colour comes from the theme's own palette rather than from a literal, so a change
// of the theme's colours does not break the tests. What they check is that the palette reached the
// application and the page.
QColor themeWindowColor(Brightness b) { return AppTheme::of(b).palette.color(QPalette::Active, windowRole()); }
}  // namespace

// Builds the root view straight on a container, without AppMain: no tray, no start-up order, just
// the router, the theme and the language. Each test changes a setting or the location and looks at
// what the same root shows afterwards.
class RootViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after the folder, so it is destroyed before it. Each test's root view is a local of
    // that test and is gone by the time cleanup() drops the container, which matters because the
    // root view holds a reference to it.
    std::unique_ptr<testkit::TestContainer> tc_;

    // The store opens asynchronously, so finish() drives the manual clock until init() is done.
    // The settings that the tests change are kept in this store, so it has to be open before the
    // first of them is set.
    void startContainer() {
        tc_ = std::make_unique<testkit::TestContainer>(overridesFor(dir_->path()));
        QVERIFY(finish(tc_->container().read(localStorageProvider).init(), tc_->clock()));
    }
    AppSettingsController& settings() { return tc_->container().notifier(appSettingsProvider); }
    // Null when the routed page is not a placeholder, as on "/home", so tests go to a placeholder
    // route before they use the result.
    PlaceholderPage* placeholderOf(BexloraApp& root) { return qobject_cast<PlaceholderPage*>(root.page()); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        startContainer();
    }
    // Closes the container while its folder still exists; the next init() replaces the folder.
    void cleanup() { tc_.reset(); }

    // The routed page fills the root; navigation changes it, signing out leaves the shell.
    void theRouterIsHosted() {
        // The signed-in session makes "/home" the first location, and its page is drawn inside the
        // shell.
        BexloraApp root(*tc_);
        QCOMPARE(root.page()->objectName(), u"homeTabsPage"_s);
        QVERIFY(root.routerView()->shell());
        Router& router = tc_->container().read(routerProvider);
        router.push(u"/shop/tracking?from=home"_s);
        QCOMPARE(root.page()->objectName(), u"placeholder:SellerTrackingPage"_s);
        QCOMPARE(placeholderOf(root)->location(), u"/shop/tracking?from=home"_s);
        // Nothing navigates here. The change of the session makes the router run its redirect
        // again, and "/shop/tracking" is not open to a signed-out user, so the location becomes
        // "/sign-in". That is a top-level route, which is why the shell has to be gone too.
        routertest::session(*tc_).signOut();
        QCOMPARE(router.location(), u"/sign-in"_s);
        QVERIFY(root.page());
        QVERIFY(!root.routerView()->shell());
        // The sign-in page asks the service for its countries: let that answer arrive here.
        tc_->settle();
    }

    // The second row sets the chosen theme against the desktop's and the choice wins; the last two
    // rows show that the desktop decides when the mode is system.
    void theThemeFollowsTheSettings_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<Brightness>("platform");
        QTest::addColumn<Brightness>("expected");
        QTest::newRow("dark") << ThemeMode::dark << Brightness::Light << Brightness::Dark;
        QTest::newRow("light on a dark desktop") << ThemeMode::light << Brightness::Dark << Brightness::Light;
        QTest::newRow("system on a dark desktop") << ThemeMode::system << Brightness::Dark << Brightness::Dark;
        QTest::newRow("system on a light desktop") << ThemeMode::system << Brightness::Light << Brightness::Light;
    }
    void theThemeFollowsTheSettings() {
        QFETCH(ThemeMode, mode);
        QFETCH(Brightness, platform);
        QFETCH(Brightness, expected);
        const Brightness other = expected == Brightness::Dark ? Brightness::Light : Brightness::Dark;
        // Start in the other theme, so that the switch has something to change.
        QVERIFY(finish(settings().setThemeMode(other == Brightness::Dark ? ThemeMode::dark : ThemeMode::light),
                       tc_->clock()));
        // The hook answers in place of the real desktop, so the rows give the same result whatever
        // scheme the machine running the test has. For "system on a dark desktop" the root starts
        // light, then the mode becomes system, the hook says Dark, and Dark is what everything
        // below must show.
        BexloraApp root(*tc_, {.systemBrightness = [platform] { return platform; }});
        root.resize(1280, 800);
        // Kept across the switch: comparing this pointer at the end shows whether the page
        // survived.
        QWidget* page = root.page();
        QVERIFY(page);
        QCOMPARE(AppTheme::brightness(), other);
        QCOMPARE(page->palette().color(windowRole()), themeWindowColor(other));

        QVERIFY(finish(settings().setThemeMode(mode), tc_->clock()));
        // The theme is held in several places: the root's own answer, the two static theme
        // classes, the application's palette and the palette of a page already built. Each is
        // checked, since one left behind would show as a page of mixed colours.
        QCOMPARE(root.effectiveBrightness(), expected);
        QCOMPARE(AppTheme::brightness(), expected);
        QCOMPARE(AppColors::brightness(), expected);
        QCOMPARE(QApplication::palette().color(windowRole()), themeWindowColor(expected));
        QCOMPARE(page->palette().color(windowRole()), themeWindowColor(expected));
        QCOMPARE(root.page(), page);  // restyled in place, not rebuilt
    }

    // Besides the two plain codes, the rows cover how a code is resolved: "ru-RU" counts as
    // Russian, while "en" falls back to Uzbek. The note and the section are the texts a
    // placeholder page must then show.
    void theLanguageChangesWithoutARestart_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("section");
        QTest::newRow("ru") << u"ru"_s << u"Эта страница скоро появится"_s << u"Мои бизнесы"_s;
        QTest::newRow("uz") << u"uz"_s << u"Bu sahifa tez orada qo'shiladi"_s << u"Mening bizneslarim"_s;
        QTest::newRow("a region of Russian") << u"ru-RU"_s << u"Эта страница скоро появится"_s << u"Мои бизнесы"_s;
        QTest::newRow("another language is Uzbek")
            << u"en"_s << u"Bu sahifa tez orada qo'shiladi"_s << u"Mening bizneslarim"_s;
    }
    void theLanguageChangesWithoutARestart() {
        QFETCH(QString, code);
        QFETCH(QString, note);
        QFETCH(QString, section);
        const bool russian = l10n::resolveLanguage(code) == u"ru"_s;
        // Starts in the language the row does not expect. For "en" russian is false, so the page
        // is first built in Russian and the switch has to bring it to Uzbek.
        QVERIFY(finish(settings().setLocale(russian ? u"uz"_s : u"ru"_s), tc_->clock()));
        BexloraApp root(*tc_);
        // "/home" is a page of its own now: a placeholder goes below the top instead.
        tc_->container().read(routerProvider).push(u"/shop/tracking?from=home"_s);
        PlaceholderPage* page = placeholderOf(root);
        QVERIFY(page);
        // Guards the test itself: if the text were right already, the checks after the switch
        // would prove nothing.
        QVERIFY(!page->state()->message().startsWith(note));
        // A page below the top follows the language too.
        tc_->container().read(routerProvider).push(u"/shop/tracking"_s);
        // A second placeholder over the first, so one page is visible and one is covered when the
        // language changes.
        PlaceholderPage* top = placeholderOf(root);
        QVERIFY(top);

        QVERIFY(finish(settings().setLocale(code), tc_->clock()));
        QCOMPARE(top->state()->message(), note);
        QCOMPARE(top->state()->title(), section);
        tc_->container().read(routerProvider).pop();
        // The same widget comes back after the pop, already in the new language. It was translated
        // while it was covered, not built again on its return.
        QCOMPARE(placeholderOf(root), page);
        QCOMPARE(page->state()->message(), note);
    }

    void screenshots_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("code");
        QTest::newRow("light") << ThemeMode::light << u"uz"_s;
        QTest::newRow("dark") << ThemeMode::dark << u"ru"_s;
    }
    void screenshots() {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, code);
        QVERIFY(finish(settings().setThemeMode(mode), tc_->clock()));
        QVERIFY(finish(settings().setLocale(code), tc_->clock()));
        // The window takes the root view as its child and is a local, so both are gone before
        // cleanup() drops the container they read from.
        MainWindow window(tc_->clock());
        window.setRoot(new BexloraApp(*tc_));
        window.resize(MainWindow::initialSize);
        window.show();
        // Lets pending layout and paint events run, so the picture is not taken of a half-laid-out
        // window.
        testkit::settle();
        QVERIFY(
            !testkit::saveScreenshot(&window, u"root_view_"_s + QString::fromUtf8(QTest::currentDataTag())).isEmpty());
    }
};

// Runs the whole of AppMain on a manual clock and a temporary store. A test writes the store if it
// needs one, makes a program, runs its start-up to the end and then looks at the window, the tray
// or the router through the program's container.
class StartUpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // AppMain takes the clock by reference, so this one has to outlive the program. Each test's
    // program is a local, destroyed before the next init() replaces the clock.
    std::unique_ptr<ManualClock> clock_;

    // A desktop with a tray unless told otherwise (the offscreen platform has none).
    std::unique_ptr<AppMain> program(QStringList arguments, bool tray = true) {
        // Shared by the factory and each tray it makes, so the state stays alive for as long as
        // any of them does.
        auto state = std::make_shared<desktoptest::FakeTray::State>();
        if (!tray) state->failWith = u"no system tray is available"_s;
        std::vector<Override> overrides = overridesFor(dir_->path());
        // Passed as an extra override, which programOverrides() appends after the program's own
        // bindings, so this tray is the one start-up gets.
        overrides.push_back(trayIconFactoryProvider.overrideWith([state](Ref) {
            return std::make_unique<TrayIconFactory>(TrayIconFactory{
                [state]() -> std::unique_ptr<TrayIcon> { return std::make_unique<desktoptest::FakeTray>(state); }});
        }));
        return std::make_unique<AppMain>(std::move(arguments), *clock_, std::move(overrides));
    }
    // start() is a coroutine waiting on the store and the address, so it is spawned and the clock
    // is run until isStarted(). That flag is set at the very end of start(), after the root view
    // is built. False means start-up did not get that far.
    bool runStart(AppMain& p) {
        spawn(p.start(), &p);
        return testkit::runUntil(*clock_, [&] { return p.isStarted(); });
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        clock_ = std::make_unique<ManualClock>();
    }

    // The argument is looked up as a whole list element: "--minimized" hides the window wherever
    // it stands, while "--minimized=1" is a different string and leaves the window shown.
    void theWindowIsSetUp_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no arguments") << QStringList() << true;
        QTest::newRow("--minimized") << QStringList{u"--minimized"_s} << false;
        QTest::newRow("--minimized among others") << QStringList{u"-v"_s, u"--minimized"_s} << false;
        QTest::newRow("only whole arguments count") << QStringList{u"--minimized=1"_s} << true;
    }
    void theWindowIsSetUp() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shown);
        auto p = program(arguments);
        // Checked before start-up, since the constructor already asks for the native window.
        QVERIFY(p->windowCreated());
        QVERIFY(runStart(*p));
        MainWindow* w = p->window();
        QCOMPARE(w->isVisible(), shown);
        QCOMPARE(w->size(), QSize(1280, 800));
        QCOMPARE(w->minimumSize(), QSize(1024, 640));
        const QRect area = w->screen()->availableGeometry();
        // Centred means the two centres are at most 2 pixels apart, horizontal and vertical
        // distance added. That leaves room for the rounding of odd sizes and frame widths.
        QVERIFY2((w->frameGeometry().center() - area.center()).manhattanLength() <= 2,
                 qPrintable(u"frame %1,%2"_s.arg(w->frameGeometry().x()).arg(w->frameGeometry().y())));
        QCOMPARE(w->windowTitle(), u"Bexlora 1.4.23 · 127.0.0.1"_s);
        QVERIFY(p->container().read(localStorageProvider).isInitialized());
        QVERIFY(p->root());
        // Dialogs and toasts look up their host from a widget they are given. From the root view
        // and from the toast context the search must end at the window's one host, or a message
        // would land somewhere else.
        QCOMPARE(OverlayHost::of(p->root()), w->overlayHost());
        QCOMPARE(w->overlayHost()->target(), w->centralArea());
        // What lives outside the window reaches it, and the desktop notifications, through the
        // container.
        const MainWindowState& state = p->container().read(mainWindowStateProvider);
        QCOMPARE(OverlayHost::of(state.toastContext()), w->overlayHost());
        QCOMPARE(state.isVisible(), shown);
        QCOMPARE(p->container().read(desktopNotifierProvider).notifications(), p->notifications());
        // The program's own mark, not the toolkit's generic icon: the tile in the primary
        // colour with the white stem of the "B", transparent round the corners.
        const QImage mark = w->windowIcon().pixmap(64).toImage();
        QCOMPARE(mark.size(), QSize(64, 64));
        QCOMPARE(mark.pixelColor(12, 32).rgb(), QColor(0x6938EF).rgb());
        QCOMPARE(mark.pixelColor(24, 32).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(mark.pixelColor(1, 1).alpha(), 0);
        QVERIFY(QCoreApplication::instance()->findChild<QObject*>(u"bexloraWheelGuard"_s));
    }

    // Without a tray nothing could bring a hidden window back: a hidden start shows it, and
    // the close button ends the program.
    void withoutATrayTheWindowIsTheWayIn() {
        // Has to be registered before start-up prints the message. QtTest also fails the test if
        // the message does not come, so this line checks that the tray's failure is logged.
        QTest::ignoreMessage(QtDebugMsg, "Tray init failed: no system tray is available");
        auto p = program({u"--minimized"_s}, false);
        QVERIFY(runStart(*p));
        QVERIFY(!p->backgroundMode()->hasTray());
        // Shown in spite of "--minimized": start() finds no tray, clears the flag and brings the
        // window to the front.
        QVERIFY(p->window()->isVisible());
        int quits = 0;
        // Counts the request in place of the real quit, so the test can go on after it.
        p->backgroundMode()->setQuitHandler([&quits] { ++quits; });
        // close() returns false because the close event is refused even here. The program's end
        // comes afterwards through the quit handler, which is why the clock has to run before the
        // count reaches 1.
        QVERIFY(!p->window()->close());
        QVERIFY(testkit::runUntil(*clock_, [&] { return quits == 1; }));
        QVERIFY(p->backgroundMode()->isQuitting());
    }

    void theStoredChoicesApplyAtStart() {
        writeStore(dir_->path(), R"({"lang":"ru","theme":"dark"})");
        auto p = program({});
        QVERIFY(runStart(*p));
        QCOMPARE(l10n::language(), u"ru"_s);
        QCOMPARE(AppTheme::brightness(), Brightness::Dark);
    }

    // Run both ways because the hidden start takes another path: the place has to be applied to a
    // window that is not shown.
    void theSavedWindowStateWinsOverTheDefaults_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("shown") << QStringList();
        QTest::newRow("minimised") << QStringList{u"--minimized"_s};
    }
    void theSavedWindowStateWinsOverTheDefaults() {
        QFETCH(QStringList, arguments);
        writeStore(dir_->path(), R"({"window.state":{"x":100,"y":60,"w":1400,"h":900}})");
        auto p = program(arguments);
        QVERIFY(runStart(*p));
        // Both the position and the size differ from the centred 1280x800 default, so a start that
        // ignored the store would fail here. This is the geometry without the frame.
        QCOMPARE(p->window()->geometry(), QRect(100, 60, 1400, 900));
        QCOMPARE(p->window()->isVisible(), arguments.isEmpty());
        QVERIFY(p->backgroundMode());
        QVERIFY(p->notifications());
    }

    void theTrayMenuFollowsTheLanguage() {
        writeStore(dir_->path(), R"({"lang":"uz"})");
        auto p = program({u"--minimized"_s});
        QVERIFY(runStart(*p));
        // Reads the menu afresh on each call, so the second comparison sees the menu after the
        // switch. Entries without a label are left out.
        auto labels = [&] {
            QStringList out;
            for (const TrayMenuEntry& e : p->backgroundMode()->trayMenu())
                if (!e.label.isEmpty()) out << e.label;
            return out;
        };
        QCOMPARE(labels(), (QStringList{u"Bexlora'ni ochish"_s, u"Chiqish"_s}));
        // The setting reaches the tray through the root view: its languageChanged hook calls
        // updateTrayMenu(). The window is hidden all along, so this does not depend on it being
        // visible.
        QVERIFY(finish(p->container().notifier(appSettingsProvider).setLocale(u"ru"_s), *clock_));
        QCOMPARE(labels(), (QStringList{u"Открыть Bexlora"_s, u"Выход"_s}));
    }

    void aRequestForTheWindowShowsIt_data() {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("after start-up") << false;
        QTest::newRow("while starting") << true;
    }
    void aRequestForTheWindowShowsIt() {
        QFETCH(bool, beforeStart);
        auto p = program({u"--minimized"_s});
        // Too early to show anything, since windowReady_ is still false. The request is kept as
        // activationPending_, and when start() reaches showWindowIfWanted() it outweighs
        // "--minimized", so the window comes up without a second request.
        if (beforeStart) p->activate();
        QVERIFY(!p->window()->isVisible());
        QVERIFY(runStart(*p));
        if (!beforeStart) {
            QVERIFY(!p->window()->isVisible());
            // A harder case than a hidden window: the request has to undo the minimised state as
            // well, which the last check looks at.
            p->window()->showMinimized();
            p->activate();
        }
        QVERIFY(p->window()->isVisible());
        QVERIFY(!p->window()->isMinimized());
    }

    // The depth tells replacing from stacking. Pushing the starting page makes the stack 2 deep;
    // go() then leaves 1 entry, while a draft opened over a receipt or another draft is added on
    // top and makes 3. The receipt list "/kirim" holds no receipt in progress, so a draft opened
    // from there replaces the stack like any other location.
    void aNotificationClickOpensItsLocation_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("depth");
        const QString client = u"/clients/5"_s;
        const QString form = u"/kirim/new"_s;
        const QString draft = u"/kirim/drafts/5"_s;
        QTest::newRow("no payload") << client << std::optional<QString>() << u"/notifications"_s << 1;
        QTest::newRow("empty payload") << client << std::optional<QString>(u""_s) << u"/notifications"_s << 1;
        QTest::newRow("a location") << client << std::optional<QString>(u"/kassa?tab=income"_s)
                                    << u"/kassa?tab=income"_s << 1;
        // A location that no route matches ends on the home page rather than on an empty one.
        QTest::newRow("not a route") << client << std::optional<QString>(u"/nowhere"_s) << u"/home"_s << 1;
        QTest::newRow("a draft over the receipt form") << form << std::optional<QString>(draft) << draft << 3;
        QTest::newRow("a draft over another draft")
            << u"/kirim/drafts/4?shop=2"_s << std::optional<QString>(draft) << draft << 3;
        QTest::newRow("a draft from elsewhere") << client << std::optional<QString>(draft) << draft << 1;
        QTest::newRow("a draft from the receipt list") << u"/kirim"_s << std::optional<QString>(draft) << draft << 1;
    }
    void aNotificationClickOpensItsLocation() {
        QFETCH(QString, from);
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, expected);
        QFETCH(int, depth);
        auto p = program({});
        QVERIFY(runStart(*p));
        Router& router = p->container().read(routerProvider);
        router.push(from);
        QCOMPARE(router.location(), from);
        p->openNotification(payload);
        QCOMPARE(router.location(), expected);
        QCOMPARE(router.depth(), depth);
    }

    // Start-up fills every warehouse hook; each opens its page with what it was handed.
    void theWarehouseHooksAreFilledAtStart_data() {
        // Each row names a hook, the path it must open, the query items in order, and the object
        // handed over beside the location. An invalid QVariant means that no object may be passed.
        // The product's name holds "&", "#", "+"-encoded spaces and "%41" on purpose: a name put
        // into the query without proper encoding would be cut short or come back as something
        // else.
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QVariant>("extra");
        const auto line = [](qint64 productId, QString name, QString unit, QString quantity, QString cost) {
            KirimProduct product;
            product.id = productId;
            return KirimLine(KirimLineFields{.product = product,
                                             .name = std::move(name),
                                             .quantity = std::move(quantity),
                                             .cost = std::move(cost),
                                             .unitLabel = std::move(unit)});
        };
        const KirimLine cola = line(5, u"Cola & Co #1 %41"_s, u"dona"_s, u"1"_s, u"12500.50"_s);
        // The same product as picked in the cart: quantity 3, and the typed price "12 500,50"
        // expected as "12500.50", without the group space and with a point for the comma.
        KirimLine colaPicked = cola;
        colaPicked.quantity = u"3"_s;
        // Its quantity 1.5 stays a fraction, and "7 000" typed with a no-break space becomes
        // "7000".
        const KirimLine juicePicked = line(6, u"Sok"_s, u"l"_s, u"1.5"_s, u"7000"_s);
        const auto args = [](QList<KirimLine> lines) { return QVariant::fromValue(KirimFormArgs{.lines = lines}); };
        QTest::newRow("the receipt list") << u"openKirimList"_s << u"/kirim"_s << QStringList() << QVariant();
        QTest::newRow("a receipt of a selection")
            << u"kirimFromSelection"_s << u"/kirim/new"_s << QStringList() << args({colaPicked, juicePicked});
        KirimLine colaCosted = cola;
        // Comes from the number 12500.5, not from typed text, so it has one decimal where the
        // cart's price keeps two. The quantity stays at the 1 that cola starts with.
        colaCosted.cost = u"12500.5"_s;  // the product's last purchase price
        QTest::newRow("a receipt of one product")
            << u"kirimForProduct"_s << u"/kirim/new"_s << QStringList() << args({colaCosted});
        // The returns page reads its query as a form encodes it ("+" a space).
        QTest::newRow("a return of one product")
            << u"returnForProduct"_s << u"/returns"_s
            << QStringList{u"productId=5"_s, u"productName=Cola & Co #1 %41"_s, u"unit=dona"_s} << QVariant();
        QTest::newRow("a return without name or unit")
            << u"returnForBareProduct"_s << u"/returns"_s << QStringList{u"productId=9"_s} << QVariant();
        const QVariant writeOff = QVariant::fromValue(ReturnFormArgs{5, u"Cola & Co #1 %41"_s, u"dona"_s});
        QTest::newRow("a posted write-off")
            << u"writeOffForProduct"_s << u"/returns/new/write_off"_s << QStringList() << writeOff;
        QTest::newRow("a write-off left unposted")
            << u"writeOffLeft"_s << u"/returns/new/write_off"_s << QStringList() << writeOff;
    }
    void theWarehouseHooksAreFilledAtStart() {
        QFETCH(QString, hook);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QVariant, extra);
        auto p = program({u"--minimized"_s});
        QVERIFY(runStart(*p));
        const SkladHooks hooks = p->container().read(skladHooksProvider);
        // An unfilled hook would make the calls below fail in a less obvious way, so all of them
        // are checked first.
        QVERIFY(hooks.allFilled());
        QWidget host;
        QVERIFY(hooks.kirimDraftsBannerHook(p->container(), &host));

        SkladProduct cola;
        cola.id = 5;
        cola.name = u"Cola & Co #1 %41"_s;
        cola.unitShortName = u"dona"_s;
        cola.lastPurchasePrice = 12500.5;
        SkladProduct juice;
        juice.id = 6;
        juice.name = u"Sok"_s;
        // Has a unitName but no short one, and the expected line still carries "l" as its unit;
        // cola above is given the short name instead.
        juice.unitName = u"l"_s;
        SkladProduct bare;
        bare.id = 9;
        // A blank name, not an empty one. The expected query holds just "productId=9", so a name
        // of spaces has to be dropped like a missing one.
        bare.name = u" "_s;
        const QList<SkladKirimItem> cart{{cola, 3, u"12 500,50"_s}, {juice, 1.5, u"7\u00a0000"_s}};
        ProviderContainer& c = p->container();
        Router& router = c.read(routerProvider);
        const QString before = router.location();
        // The form's hooks wait for the form: it is popped below, as a posted receipt pops it.
        std::optional<QCoro::Task<std::optional<bool>>> cartTask;
        std::optional<QCoro::Task<>> formTask;
        // The returns hooks wait for the page they open too.
        std::optional<QCoro::Task<>> returnsTask;
        // Held as optionals because a row starts at most one of these tasks, and it must stay
        // alive while its page is open. Which one is filled also picks the checks further down.
        // The receipt list has none: its hook is waited for on the spot.
        std::optional<QCoro::Task<std::optional<bool>>> writeOffTask;
        if (hook == u"openKirimList")
            QCoro::waitFor(hooks.openKirimHook(c, &host));
        else if (hook == u"kirimFromSelection")
            cartTask.emplace(hooks.kirimFromCartHook(c, &host, cart));
        else if (hook == u"kirimForProduct")
            formTask.emplace(hooks.kirimProductHook(c, &host, cola));
        else if (hook == u"returnForProduct")
            returnsTask.emplace(hooks.returnProductHook(c, &host, cola));
        else if (hook == u"returnForBareProduct")
            returnsTask.emplace(hooks.returnProductHook(c, &host, bare));
        else if (hook == u"writeOffForProduct" || hook == u"writeOffLeft")
            writeOffTask.emplace(hooks.writeOffProductHook(c, &host, cola));
        else
            QFAIL("unknown hook");

        // Exactly one page was added, and the page the user came from is still below it to return
        // to.
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.entries().first().match.location, before);
        const RouteMatch& top = router.current();
        QCOMPARE(top.path, path);
        // Kept as a list so that the order of the items is compared too. For the returns page each
        // value is read by the page's own formValue(), which checks the encoding from the reader's
        // side.
        QStringList items;
        for (const auto& [key, value] : top.query.queryItems(QUrl::FullyDecoded))
            items << key + u'=' + (returnsTask ? ReturnsRoutes::formValue(top, key).value_or(QString()) : value);
        QCOMPARE(items, query);
        if (writeOffTask) {
            QVERIFY(top.extra.canConvert<ReturnFormArgs>());
            QCOMPARE(top.extra.value<ReturnFormArgs>(), extra.value<ReturnFormArgs>());
        } else if (extra.isValid()) {
            QVERIFY(top.extra.canConvert<KirimFormArgs>());
            const KirimFormArgs got = top.extra.value<KirimFormArgs>();
            QCOMPARE(got.source, u"manual"_s);
            // Each line has a key of its own; what the hook was handed is compared.
            const auto handed = [](const KirimFormArgs& a) {
                // Joins product id, name, unit, quantity and cost with "|", as in
                // "6|Sok|l|1.5|7000", so a failed comparison prints the line that differs. A line
                // without a product gives 0.
                QStringList out;
                for (const KirimLine& l : a.lines)
                    out << QString::number(l.product ? l.product->id : 0) + u'|' + l.name + u'|' +
                               l.unitLabel.value_or(QString()) + u'|' + l.quantity + u'|' + l.cost;
                return out;
            };
            QCOMPARE(handed(got), handed(extra.value<KirimFormArgs>()));
        } else {
            QVERIFY(!top.extra.isValid());
        }
        if (cartTask || formTask) {
            // Closes the form with a result. The cart's hook has to pass that true on to its
            // caller; the one-product hook returns nothing and just has to finish.
            router.popWith(true);
            if (cartTask) QCOMPARE(QCoro::waitFor(std::move(*cartTask)), std::optional<bool>(true));
            if (formTask) QCoro::waitFor(std::move(*formTask));
            QCOMPARE(router.location(), before);
        }
        if (returnsTask) {
            // Still waiting while the page is open. A hook that returned at once would let its
            // caller go on before the user is done.
            QVERIFY(!returnsTask->isReady());
            router.pop();
            QCoro::waitFor(std::move(*returnsTask));
            QCOMPARE(router.location(), before);
        }
        if (writeOffTask) {
            QVERIFY(!writeOffTask->isReady());
            // Both write-off rows open the same page and differ in how it is left: popWith(true)
            // must reach the caller as true, a plain pop as no value, so the caller can tell a
            // posted write-off from an abandoned one.
            const bool posted = hook == u"writeOffForProduct";
            if (posted)
                router.popWith(true);
            else
                router.pop();
            QCOMPARE(QCoro::waitFor(std::move(*writeOffTask)), posted ? std::optional<bool>(true) : std::nullopt);
            QCOMPARE(router.location(), before);
        }
    }

    // A token without a user id is what a crash mid sign-in left in older versions.
    void aTornSessionIsSignedOutAtStart() {
        writeStore(dir_->path(), R"({"lang":"ru","token":"t","token_server":"https:\/\/x\/"})");
        auto p = program({u"--minimized"_s});
        QVERIFY(runStart(*p));
        LocalStorage& store = p->container().read(localStorageProvider);
        QCOMPARE(store.token(), u""_s);
        // The keys themselves are gone, not just emptied. The language beside them stays, so
        // dropping the torn session does not reset the user's other choices.
        QVERIFY(!store.contains(u"token"_s) && !store.contains(u"token_server"_s));
        QCOMPARE(store.getLang(), u"ru"_s);
    }

    // Somebody else signing in finds the device's saved accounts removed.
    void theAccountGuardWatchesEverySignIn() {
        // Start-up is not run: the guard is bound while AppMain is constructed, so it is there
        // before any sign-in can happen.
        auto p = program({u"--minimized"_s});
        const SignInGuard guard = p->container().read(signInGuardProvider);
        using Guard = QCoro::Task<void> (*)(ProviderContainer&, qint64);
        // target() gives the stored function if its type is exactly this one and null otherwise,
        // so a lambda wrapped round forgetOthersOnSignIn would fail the check. Comparing the
        // address tests the binding without having to remove any accounts.
        const Guard* bound = guard.target<Guard>();
        QVERIFY(bound && *bound == &forgetOthersOnSignIn);
    }

    void realtimeFollowsTheSession() {
        auto p = program({u"--minimized"_s});
        QVERIFY(runStart(*p));
        ProviderContainer& c = p->container();
        // 7 is the user of the signed-in test session that the overrides set up.
        QCOMPARE(c.read(realtimeUserProvider), std::optional<qint64>(7));
        routertest::session(c).signIn(42);
        QCOMPARE(c.read(realtimeUserProvider), std::optional<qint64>(42));
        // From 42 straight to 43 with no sign-out between. The provider yields the user's id
        // rather than a signed-in flag, so this counts as a change as well; after the sign-out it
        // holds no value.
        routertest::session(c).signIn(43);
        QCOMPARE(c.read(realtimeUserProvider), std::optional<qint64>(43));
        routertest::session(c).signOut();
        QCOMPARE(c.read(realtimeUserProvider), std::nullopt);
    }
};

// The classes run separately and share no state: each makes its own folder and clock or container
// for every test.
BEXLORA_TEST(RootViewTest)
BEXLORA_TEST(StartUpTest)
#include "app_test.moc"
