#include "features/shell/app_shell.h"
#include "app/main_window.h"
#include "core/settings/app_settings.h"
#include "core/shop/shop_providers.h"
#include "core/update/update_test_support.h"
#include "features/ai_support/ai_support_overlay.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/shell/nav_prefs.h"
#include "features/shell/shell_test_support.h"
#include "features/shell/sidebar.h"
#include "router/back_request.h"
#include "router/router.h"
#include "router/router_view.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using devserver::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 2560, 1440}})

namespace {

// The program's frame as the router builds it, in a window with the in-window layer.
// A page with typed input at stake: it counts the back requests it was handed.
class ShellAskingPage : public QWidget, public BackRequestHandler {
public:
    void handleBackRequest() override { ++asked; }
    int asked = 0;
};

struct ShellRig : shelltest::Rig {
    explicit ShellRig(Session s = routertest::signedIn()) : Rig(std::move(s)) {}

    // Before show: the stored pin flag.
    void storePin(bool pinned) {
        run(container().notifier(sidebarPinProvider).set(pinned));
        Rig::start();
    }

    void show(int width, int height = 800) {
        container().addOverride(shellFactoryProvider.overrideWithValue(AppShell::factory()));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(container(), container().read(routerProvider), window.get());
        layout->addWidget(view);
        host = new OverlayHost(window.get(), tc->clock());
        window->resize(width, height);
        QCursor::setPos(width - 5, height - 5);  // away from the sidebar: no hover at show
        window->show();
        tc->settle();
    }

    // The program's own window at its smallest size and up, as the program starts it.
    void showInMainWindow(QSize size) {
        container().addOverride(shellFactoryProvider.overrideWithValue(AppShell::factory()));
        auto* main = new MainWindow(tc->clock());
        window.reset(main);
        view = new RouterView(container(), container().read(routerProvider));
        main->setRoot(view);
        host = main->overlayHost();
        main->applyStartGeometry();
        main->resize(size);
        QCursor::setPos(main->mapToGlobal(QPoint(size.width() - 5, size.height() - 5)));
        main->show();
        tc->settle();
    }

    void resize(int width) {
        window->resize(width, window->height());
        tc->settle();
    }

    // The pointer moves to a point of the window, the system cursor with it.
    void pointAt(QPoint at) {
        QWindow* in = window->windowHandle();
        QCursor::setPos(in->mapToGlobal(at));
        QTest::mouseMove(in, at);
    }

    AppShell* shell() const { return qobject_cast<AppShell*>(view->shell()); }
    ShellScaffold* scaffold() const { return shell()->scaffold(); }
    Router& router() { return container().read(routerProvider); }

    ~ShellRig() { window.reset(); }

    std::unique_ptr<QWidget> window;
    RouterView* view = nullptr;
    OverlayHost* host = nullptr;
};

}  // namespace

class AppShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::loadFonts(); }
    void init() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    // Without a stored flag a body of 1400 pins the sidebar; 1399 floats the rail.
    void pinsFromFourteenHundred() {
        ShellRig rig;
        rig.show(1400);
        QVERIFY(rig.shell());
        QCOMPARE(rig.scaffold()->width(), 1400);
        QVERIFY(rig.scaffold()->isPinned());
        QCOMPARE(rig.scaffold()->sidebarBox()->width(), sidebarWidth);
        QVERIFY(!rig.scaffold()->sidebar()->isCompact());
        QCOMPARE(rig.scaffold()->contentColumn()->x(), sidebarWidth + 1);
        rig.resize(1399);
        QVERIFY(!rig.scaffold()->isPinned());
        QCOMPARE(rig.scaffold()->sidebarBox()->width(), railWidth);
        QVERIFY(rig.scaffold()->sidebar()->isCompact());
        QCOMPARE(rig.scaffold()->contentColumn()->x(), railWidth + 1);
        rig.resize(1600);
        QVERIFY(rig.scaffold()->isPinned());
        QCOMPARE(rig.container().read(sidebarPinProvider), std::nullopt);
    }

    // A stored false wins on a wide window; hovering widens the rail; the pin button pins.
    void aStoredFlagDecides() {
        ShellRig rig;
        rig.storePin(false);
        rig.show(1920);
        ShellScaffold* scaffold = rig.scaffold();
        QVERIFY(!scaffold->isPinned());
        QVERIFY(scaffold->sidebar()->isCompact());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(scaffold->sidebarBox(), &enter);
        QVERIFY(scaffold->isHovered());
        QVERIFY(!scaffold->sidebar()->isCompact());
        QCOMPARE(scaffold->sidebar()->width(), sidebarWidth);  // at its full width at once
        QVERIFY(testkit::waitFor([&] { return scaffold->sidebarBox()->width() == sidebarWidth; }));
        QCOMPARE(scaffold->contentColumn()->x(), railWidth + 1);  // the pages do not move
        QToolButton* pin = scaffold->sidebar()->pinButton();
        QCOMPARE(pin->toolTip(), u"Panelni qadab qo'yish"_s);
        pin->click();
        QVERIFY(rig.tc->runUntil([&] { return scaffold->isPinned(); }));
        QCOMPARE(rig.container().read(sidebarPinProvider), std::optional<bool>(true));
        QCOMPARE(scaffold->contentColumn()->x(), sidebarWidth + 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(scaffold->sidebarBox(), &leave);
        QVERIFY(!scaffold->sidebar()->isCompact());  // a pinned sidebar ignores the mouse
    }

    // Automatically pinned, the button unpins for good: the rail at once.
    void unpinningAnAutomaticPin() {
        ShellRig rig;
        rig.show(1920);
        ShellScaffold* scaffold = rig.scaffold();
        QVERIFY(scaffold->isPinned());
        QCOMPARE(scaffold->sidebar()->pinButton()->toolTip(), u"Panelni bo'shatish (yig'iladi)"_s);
        scaffold->sidebar()->pinButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return !scaffold->isPinned(); }));
        QCOMPARE(rig.container().read(sidebarPinProvider), std::optional<bool>(false));
        QCOMPARE(scaffold->sidebarBox()->width(), railWidth);
        rig.resize(2400);
        QVERIFY(!scaffold->isPinned());
    }

    void theBackButton() {
        ShellRig rig;
        rig.show(1500);
        TopBar* bar = rig.scaffold()->topBar();
        rig.router().go(u"/sales"_s);
        QVERIFY(!bar->backButton()->isVisible());
        rig.router().go(u"/sales/receipt/7"_s);
        QVERIFY(bar->backButton()->isVisible());
        QCOMPARE(bar->backButton()->toolTip(), u"Orqaga"_s);
        bar->backButton()->click();
        QCOMPARE(rig.router().location(), u"/sales"_s);
        // With something below, back pops to it.
        rig.router().go(u"/clients"_s);
        rig.router().push(u"/clients/5"_s);
        QVERIFY(rig.scaffold()->topBar()->backButton()->isVisible());
        rig.scaffold()->topBar()->backButton()->click();
        QCOMPARE(rig.router().location(), u"/clients"_s);
        QCOMPARE(rig.router().depth(), 1);
        // A page that asks before it is left gets the request, and the stack stays.
        rig.router().push(u"/clients/5"_s);
        auto* asking = new ShellAskingPage();
        rig.shell()->addPage(asking);
        rig.shell()->showPage(asking, u"/clients/5"_s);
        rig.scaffold()->topBar()->backButton()->click();
        QCOMPARE(asking->asked, 1);
        QCOMPARE(rig.router().depth(), 2);
        QVERIFY(TopBar::isNested(u"/clients/12"));
        QVERIFY(!TopBar::isNested(u"/clients"));
        QVERIFY(!TopBar::isNested(u"/"));
        QVERIFY(!TopBar::isNested(u"/kassa?tab=a/b"));
    }

    // The shop area: the picker with the list and the selected shop; choosing selects.
    void theShopPicker() {
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, shelltest::shopsBody({{1, "Markaz"}, {2, nullptr}})));
        rig.show(1500);
        TopBar* bar = rig.scaffold()->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"picker"; }));
        ShopPicker* picker = bar->picker();
        QCOMPARE(picker->buttonText(), u"Markaz"_s);
        picker->button()->click();
        const QList<QAction*> entries = picker->menu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0]->text(), u"Markaz"_s);
        QCOMPARE(entries[1]->text(), u"#2"_s);
        picker->menu()->close();
        picker->chooseShop(2);
        QVERIFY(rig.tc->runUntil([&] { return rig.store().getSelectedShopId() == 2; }));
        QCOMPARE(rig.container().read(selectedShopProvider)->id, 2);
        QCOMPARE(picker->buttonText(), u"Do'konni tanlang"_s);
        // The refresh button asks for the list again.
        const int before = rig.service.count("GET", u"api/mobile/shops/user-shops"_s);
        bar->refreshButton()->click();
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.count("GET", u"api/mobile/shops/user-shops"_s) == before + 1; }));
        QCOMPARE(bar->refreshButton()->toolTip(), u"Qayta urinish"_s);
    }

    // A megabyte shop or user name is shown cut: on the picker, in its menu and in the sidebar.
    void longNamesAreShownCut_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("huge") << u"Markaz "_s + QString(1'000'000, u'x');
        // The pair's high half is the last unit the cut keeps.
        QTest::newRow("pair at the cut") << QString(format::displayTextLimit - 2, u'a') + u"\U0001F600 tail"_s;
    }
    void longNamesAreShownCut() {
        QFETCH(QString, name);
        ShellRig rig(Session{.isLoggedIn = true, .id = 7, .name = name, .phone = u"+998 90 123 45 67"_s});
        Json shops = shelltest::shopsBody({{1, "Markaz"}});
        shops["data"][0]["name"] = name.toStdString();
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, shops));
        rig.show(1500);
        TopBar* bar = rig.scaffold()->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"picker"; }));
        const QString shown = format::displayText(name);
        QCOMPARE(bar->picker()->buttonText(), shown);
        bar->picker()->button()->click();
        QCOMPARE(bar->picker()->menu()->actions().front()->text(), shown);
        bar->picker()->menu()->close();
        QVERIFY(rig.scaffold()->sidebar()->footer());
        QCOMPARE(rig.scaffold()->sidebar()->footer()->nameLabel()->text(), shown);
        // Nor does a long name widen the shell past the smallest window.
        QVERIFY2(rig.scaffold()->minimumSizeHint().width() <= 1024,
                 qPrintable(QString::number(rig.scaffold()->minimumSizeHint().width())));
        QVERIFY(bar->picker()->button()->width() <= bar->width());
    }

    // The list loaded before the shell was built (the questionnaire came first): the picker
    // shows at once, without waiting for a change of the list.
    void aListLoadedBeforeTheShellShowsAtOnce() {
        ShellRig rig;
        auto keep = rig.container().listen(userShopsProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(userShopsProvider).hasValue(); }));
        rig.show(1500);
        QCOMPARE(rig.scaffold()->topBar()->shopAreaState(), u"picker"_s);
    }

    void noShopsAndAFailedList() {
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.show(1500);
        TopBar* bar = rig.scaffold()->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"empty"; }));
        QCOMPARE(bar->noShopsLabel()->text(), u"Sizda hali do'kon yo'q"_s);
        QCOMPARE(bar->createShopButton()->text(), u"Mening bizneslarim"_s);
        QVERIFY(!bar->picker()->isVisible());
        l10n::setLanguage(u"ru");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bar->noShopsLabel()->text(), u"У вас пока нет магазинов"_s);
        QCOMPARE(bar->createShopButton()->text(), u"Мои бизнесы"_s);
        QCOMPARE(bar->refreshButton()->toolTip(), u"Попробовать снова"_s);
        l10n::setLanguage(u"uz");
        QCoreApplication::sendPostedEvents();
        const QString before = rig.router().location();
        bar->createShopButton()->click();
        rig.tc->settle();
        QCOMPARE(rig.host->dialogs().size(), 1);
        QCOMPARE(rig.router().location(), before);
        rig.host->dialogs().first()->dismiss();
        rig.tc->settle();

        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(422, Json{{"message", "Do'konlar topilmadi"}}));
        bar->retryButton()->click();  // hidden, but the refresh does the same
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"error"; }));
        QCOMPARE(bar->errorLabel()->text(), u"Do'konlar topilmadi"_s);
        QCOMPARE(bar->retryButton()->text(), u"Qayta urinish"_s);
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, shelltest::shopsBody({{4, "Yangi"}})));
        bar->retryButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"picker"; }));
        QCOMPARE(bar->picker()->buttonText(), u"Yangi"_s);
    }

    // The service stopped: a refresh keeps the shops in the picker and tells of the failure in a
    // toast, in the language of the interface.
    void aFailedReloadKeepsTheShops() {
        ShellRig rig;
        rig.show(1500);
        TopBar* bar = rig.scaffold()->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"picker"; }));
        l10n::setLanguage(u"ru");
        QCoreApplication::sendPostedEvents();
        rig.service.close();
        bar->refreshButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return !overlaytest::toastTexts(*rig.host).isEmpty(); }));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Не удалось подключиться к интернету"_s});
        QCOMPARE(bar->shopAreaState(), u"picker"_s);
        bar->picker()->button()->click();
        const QList<QAction*> entries = bar->picker()->menu()->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0]->text(), u"Markaz"_s);
        bar->picker()->menu()->close();
    }

    // A page entry replaces the location; an action entry runs its action instead.
    void tappingEntries() {
        ShellRig rig;
        rig.show(1500);
        Sidebar* sidebar = rig.scaffold()->sidebar();
        rig.router().push(u"/clients/5"_s);
        sidebar->tile(u"/kassa"_s)->click();
        rig.tc->settle();
        QCOMPARE(rig.router().location(), u"/kassa"_s);
        QCOMPARE(rig.router().depth(), 1);
        QVERIFY(rig.scaffold()->sidebar()->tile(u"/kassa"_s)->isSelected());
        rig.scaffold()->sidebar()->tile(u"#calculator"_s)->click();
        QCOMPARE(rig.host->dialogs().size(), 1);
        QCOMPARE(rig.router().location(), u"/kassa"_s);
        rig.host->dialogs().first()->dismiss();
        rig.tc->settle();

        // The quick action opens its dialog over the page, which stays where it was.
        rig.scaffold()->sidebar()->tile(u"#quick-transaction"_s)->click();
        rig.tc->settle();
        QCOMPARE(rig.host->dialogs().size(), 1);
        QVERIFY(rig.host->dialogs().first()->findChild<QWidget*>(u"quickTransaction"_s));
        QCOMPARE(rig.router().location(), u"/kassa"_s);
        rig.host->dialogs().first()->findChild<QPushButton*>(u"quickClose"_s)->click();
        rig.tc->settle();
        QVERIFY(rig.host->dialogs().isEmpty());

        // The assistant's entry opens its panel over the page, above the sidebar's layer too.
        AiSupportOverlay* ai = rig.scaffold()->aiOverlay();
        QVERIFY(ai->button()->isVisible());
        QVERIFY(!ai->panel());
        rig.scaffold()->sidebar()->tile(u"/ai-support"_s)->click();
        rig.tc->settle();
        QVERIFY(ai->panel() && ai->panel()->isVisible());
        QCOMPARE(rig.router().location(), u"/kassa"_s);
        rig.resize(1300);
        const QWidgetList layers = rig.scaffold()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(layers.indexOf(ai) > layers.indexOf(rig.scaffold()->sidebarBox()));
    }

    void theTermsGate_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("asks");
        QTest::newRow("absent") << QByteArray(R"({"data":{"id":7}})") << false;
        QTest::newRow("true") << QByteArray(R"({"data":{"accepted_policy":true}})") << false;
        QTest::newRow("1") << QByteArray(R"({"data":{"accepted_policy":1}})") << false;
        QTest::newRow("no data object") << QByteArray(R"({"data":[{"accepted_policy":false}]})") << false;
        QTest::newRow("false") << QByteArray(R"({"data":{"accepted_policy":false}})") << true;
        QTest::newRow("0") << QByteArray(R"({"data":{"accepted_policy":0}})") << true;
        QTest::newRow("null") << QByteArray(R"({"data":{"accepted_policy":null}})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"data":{"accepted_policy":"1"}})") << true;
    }
    void theTermsGate() {
        QFETCH(QByteArray, body);
        QFETCH(bool, asks);
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/users/info"_s, Reply::json(200, Json::parse(body.toStdString())));
        rig.show(1500);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", u"api/mobile/users/info"_s) == 1; }));
        rig.tc->advance(1000);
        QCOMPARE(rig.host->dialogs().size(), asks ? 1 : 0);
        // Once per shell: other pages do not ask again.
        rig.router().go(u"/kassa"_s);
        rig.tc->advance(1000);
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/info"_s), 1);
    }

    // The question to accept the service's terms over the program's window, smallest and wide,
    // in both languages: whole, its buttons reachable.
    void theTermsQuestionShowsWhole_data() { testkit::addWindowRows(); }
    void theTermsQuestionShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/users/info"_s,
                          Reply::json(200, Json{{"data", {{"accepted_policy", false}}}}));
        rig.showInMainWindow(window);
        QVERIFY(rig.tc->runUntil([&] { return !rig.host->dialogs().isEmpty(); }));
        rig.tc->settle();
        testkit::settle(50);
        OverlayDialog* dialog = overlaytest::topDialog(*rig.host);
        const QStringList problems = testkit::textFitProblems(dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"shell_%1_%2_terms"_s.arg(window.width()).arg(language))
                     .isEmpty());
    }

    void aFailedPolicyCheckAsksNothing() {
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/users/info"_s, Reply::empty(500));
        rig.show(1500);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", u"api/mobile/users/info"_s) >= 1; }));
        rig.tc->advance(5000);
        QVERIFY(rig.host->dialogs().isEmpty());
    }

    // The count reloads 120 s after the shell first shows, then every 120 s, and stops with it.
    void theNotificationCountIsPolled() {
        ShellRig rig;
        rig.show(1500);
        const auto count = [&] { return rig.service.count("GET", u"api/mobile/notifications/get-all-count"_s); };
        QVERIFY(rig.tc->runUntil([&] { return count() == 1; }));
        rig.tc->advance(119'000);
        QCOMPARE(count(), 1);
        rig.tc->advance(1'000);
        QVERIFY(rig.tc->runUntil([&] { return count() == 2; }, 100));
        rig.tc->advance(120'000);
        QCOMPARE(count(), 3);
        routertest::session(rig.container()).signOut();
        rig.tc->settle();
        QVERIFY(!rig.view->shell());
        rig.tc->advance(240'000);
        QCOMPARE(count(), 3);
    }

    // A press at a rail icon's centre, the pointer arriving there first as a real one does,
    // opens that icon's page: entries after the group titles too, and after the widened list
    // was scrolled by the wheel. Leaving folds the rail up again.
    // A tap (a touch screen's, or a press with no move before it) reaches the icon in the same
    // event that widens the rail.
    void aRailIconOpensItsOwnPage_data() {
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("tapped");
        QTest::newRow("top") << false << false;
        QTest::newRow("scrolled") << true << false;
        QTest::newRow("tapped") << false << true;
    }
    void aRailIconOpensItsOwnPage() {
        QFETCH(bool, scrolled);
        QFETCH(bool, tapped);
        ShellRig rig;
        rig.storePin(false);
        rig.show(1200, 860);
        ShellScaffold* scaffold = rig.scaffold();
        Sidebar* sidebar = scaffold->sidebar();
        QWindow* window = rig.window->windowHandle();
        const QPoint away(700, 400);
        auto moveAway = [&] {
            rig.pointAt(away);
            QVERIFY(!scaffold->isHovered());
            QVERIFY(sidebar->isCompact());
        };
        rig.pointAt(away);
        QCOMPARE(sidebar->width(), railWidth);
        // The list as the sidebar has it now.
        auto list = [&] { return sidebar->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly).last(); };
        QVERIFY(list()->verticalScrollBar()->maximum() > 0);  // the case of the scrolled list
        if (scrolled) {
            const QPoint over(36, 300);
            rig.pointAt(over);
            QVERIFY(scaffold->isHovered());
            QWidget* viewport = list()->viewport();
            const QPoint at = viewport->mapFrom(rig.window.get(), over);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QVERIFY(list()->verticalScrollBar()->value() > 0);
            moveAway();
        }
        // What the rail shows where, read before the pointer comes.
        QList<std::pair<QString, QPoint>> icons;
        const QRect shown(list()->viewport()->mapTo(rig.window.get(), QPoint()), list()->viewport()->size());
        for (NavTile* t : sidebar->tiles()) {
            const QPoint centre = t->mapTo(rig.window.get(), t->rect().center());
            if (t->path().startsWith(u'/') && t->path() != u"/ai-support" && shown.contains(centre))
                icons.append({t->path(), centre});
        }
        QStringList paths;
        for (const auto& [path, centre] : icons) paths << path;
        QVERIFY(paths.contains(u"/sales-history"_s));      // below the first group title
        QVERIFY(paths.contains(u"/operation-reports"_s));  // below the second
        if (scrolled) QVERIFY(!paths.contains(u"/home"_s));
        for (const auto& [path, centre] : icons) {
            rig.router().go(u"/clients"_s);
            if (tapped)
                QCursor::setPos(window->mapToGlobal(centre));
            else
                rig.pointAt(centre);
            QTest::mouseClick(window, Qt::LeftButton, {}, centre);
            QVERIFY2(rig.tc->runUntil([&] { return rig.router().location().section(u'?', 0, 0) == path; }),
                     qPrintable(path + u" opened "_s + rig.router().location()));
            moveAway();
        }
    }

    // The widened rail folds up when the pointer leaves, whatever was remade under it.
    void leavingFoldsTheRail_data() {
        QTest::addColumn<QPoint>("over");
        QTest::addColumn<QString>("change");
        QTest::newRow("over an entry") << QPoint(36, 200) << QString();
        QTest::newRow("over the logo") << QPoint(36, 30) << QString();
        QTest::newRow("over the avatar") << QPoint(36, 830) << QString();
        QTest::newRow("entry hidden") << QPoint(36, 200) << u"hide"_s;
        QTest::newRow("language") << QPoint(36, 200) << u"language"_s;
    }
    void leavingFoldsTheRail() {
        QFETCH(QPoint, over);
        QFETCH(QString, change);
        ShellRig rig;
        rig.storePin(false);
        rig.show(1200, 860);
        ShellScaffold* scaffold = rig.scaffold();
        rig.pointAt(QPoint(700, 400));
        rig.pointAt(over);
        QVERIFY(scaffold->isHovered());
        if (change == u"hide") {
            rig.run(rig.container().notifier(hiddenNavItemsProvider).setVisible(u"/suppliers"_s, false));
            QVERIFY(!scaffold->sidebar()->tile(u"/suppliers"_s));
        } else if (change == u"language") {
            l10n::setLanguage(u"ru");
        }
        rig.tc->settle();
        QVERIFY(scaffold->isHovered());
        rig.pointAt(over + QPoint(0, 5));
        rig.pointAt(QPoint(700, 400));
        QVERIFY(!scaffold->isHovered());
        QVERIFY(scaffold->sidebar()->isCompact());
    }

    // The user menu opens and runs its entries on the pinned sidebar and on the rail widened by
    // the mouse; the popup taking the mouse does not collapse the rail under it.
    void theUserMenuWorksPinnedAndOnTheHoveredRail_data() {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("pinned") << true;
        QTest::newRow("hovered rail") << false;
    }
    void theUserMenuWorksPinnedAndOnTheHoveredRail() {
        QFETCH(bool, pinned);
        ShellRig rig;
        rig.storePin(pinned);
        rig.show(1920);
        ShellScaffold* scaffold = rig.scaffold();
        QCOMPARE(scaffold->isPinned(), pinned);
        if (!pinned) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(scaffold->sidebarBox(), &enter);
        }
        QPointer<UserFooter> footer = scaffold->sidebar()->footer();
        QVERIFY(footer);
        footer->menuButton()->click();
        QPointer<QMenu> menu = footer->menu();
        QVERIFY(menu->isVisible());
        // What the open popup does to the widget under the mouse.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(scaffold->sidebarBox(), &leave);
        rig.tc->settle();
        QVERIFY(footer);
        QVERIFY(menu && menu->isVisible());
        QVERIFY(!scaffold->sidebar()->isCompact());
        QAction* russian = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toString() == u"ru") russian = a;
        QVERIFY(russian);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(russian).center());
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(appSettingsProvider).locale == u"ru"; }));
        QVERIFY(!menu || !menu->isVisible());
        // Closed with the mouse away from the sidebar, the rail folds up again.
        QCOMPARE(scaffold->sidebar()->isCompact(), !pinned);
        l10n::setLanguage(u"uz");
    }

    // The program's window at its smallest size and a wide one, in both languages, with a long
    // user name and long shop names: on the rail, the rail widened under the mouse and the pinned
    // sidebar nothing is cut, every item of the top bar and the sidebar is reachable, and the
    // account menu and the shop menu fit the window.
    void theWindowShowsWhole_data() { testkit::addWindowRows(); }
    void theWindowShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        ShellRig rig(Session{.isLoggedIn = true,
                             .id = 7,
                             .name = u"Abdurashidxo'jayev Nurmuhammad Saidakbar o'g'li"_s,
                             .phone = u"+998 90 123 45 67"_s});
        rig.service.reply(
            "GET", u"api/mobile/shops/user-shops"_s,
            Reply::json(200, shelltest::shopsBody({{1, "Abdurashid aka qurilish mollari do'koni (Chilonzor)"},
                                                   {2, "Markaz"},
                                                   {3, "Yunusobod 19-kvartal ulgurji savdo markazi"}})));
        for (Override& o : updatetest::Rig::scripted()) rig.container().addOverride(std::move(o));
        rig.showInMainWindow(window);
        QCOMPARE(rig.window->size(), window);
        rig.router().go(u"/sales-history"_s);
        ShellScaffold* scaffold = rig.scaffold();
        TopBar* bar = scaffold->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"picker"; }));
        QVERIFY(rig.tc->runUntil([&] { return scaffold->sidebar()->tile(u"/notifications"_s)->badge() == 2; }));
        const bool wide = window.width() >= pinFromWidth;
        QCOMPARE(scaffold->isPinned(), wide);
        const QString tag = u"shell_%1_%2"_s.arg(window.width()).arg(language);
        const QRect inWindow = rig.window->rect();
        const auto check = [&](const QString& name) {
            testkit::settle(50);
            QStringList problems = testkit::textFitProblems(rig.window.get());
            // The user's name is elided on purpose ("…", the whole name in its tooltip).
            problems.removeIf(
                [](const QString& p) { return p.startsWith(u"QLabel#userName: ") && p.contains(u" px wide"); });
            // The shop's name is drawn elided on a narrow bar; its menu shows it whole.
            problems.removeIf([](const QString& p) {
                return p.startsWith(u"QAbstractButton#shopPickerButton ") && p.contains(u" px wide");
            });
            if (UserFooter* footer = scaffold->sidebar()->footer())
                QCOMPARE(footer->nameLabel()->toolTip(), footer->nameLabel()->text());
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            // The top bar's items lie inside the window, the last one included.
            for (QWidget* w : bar->findChildren<QWidget*>())
                if (w->isVisibleTo(bar) && w->parentWidget() == bar)
                    QVERIFY2(inWindow.contains(QRect(w->mapTo(rig.window.get(), QPoint()), w->size())),
                             qPrintable(name + u": "_s + QString::fromLatin1(w->metaObject()->className())));
            // The sidebar's list scrolls: its end is reachable inside the window.
            auto* list = scaffold->sidebar()->findChild<QScrollArea*>();
            QVERIFY(list && list->isVisible());
            QVERIFY(inWindow.contains(QRect(list->mapTo(rig.window.get(), QPoint()), list->size())));
            // Scrolled to its end, the last entry shows whole in the list.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            testkit::settle(20);
            NavTile* last = scaffold->sidebar()->tiles().back();
            QVERIFY2(list->viewport()->rect().contains(QRect(last->mapTo(list->viewport(), QPoint()), last->size())),
                     qPrintable(name + u": "_s + last->path()));
            list->verticalScrollBar()->setValue(0);
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), tag + u'_' + name).isEmpty());
        };
        check(wide ? u"pinned"_s : u"rail"_s);
        // A page under another (the back button shows) with an update waiting to be installed, or
        // to be installed by hand, crowds the top bar most.
        rig.router().go(u"/kassa/balance-chart"_s);
        QVERIFY(bar->backButton()->isVisible());
        auto& updates =
            static_cast<updatetest::ScriptedUpdateService&>(rig.container().notifier(updateServiceProvider));
        UpdateState update;
        update.manifest = UpdateManifest{.version = u"1.12.104"_s};
        update.progress = 0.42;
        for (const auto& [phase, shot] : {std::pair{UpdatePhase::downloading, u"update_downloading"_s},
                                          std::pair{UpdatePhase::ready, u"update_ready"_s},
                                          std::pair{UpdatePhase::available, u"update_by_hand"_s}}) {
            update.phase = phase;
            updates.set(update);
            check(shot);
        }
        updates.set(UpdateState{});
        if (!wide) {
            scaffold->setHovered(true);
            QVERIFY(testkit::waitFor([&] { return scaffold->sidebarBox()->width() == sidebarWidth; }));
            check(u"hovered"_s);
            // Pinned by hand on the smallest window, the top bar has the least room of all.
            scaffold->togglePin();
            QVERIFY(rig.tc->runUntil([&] { return scaffold->isPinned(); }));
            update.phase = UpdatePhase::ready;
            updates.set(update);
            check(u"pinned_update_ready"_s);
            updates.set(UpdateState{});
        }
        // The menus are windows of their own: each fits the program's window.
        const QRect windowOnScreen(rig.window->mapToGlobal(QPoint()), rig.window->size());
        const auto checkMenu = [&](QMenu* menu, const QString& name) {
            QVERIFY(testkit::waitFor([&] { return menu->isVisible(); }));
            QVERIFY2(windowOnScreen.contains(menu->geometry()), qPrintable(name));
            QVERIFY2(menu->width() >= menu->sizeHint().width(), qPrintable(name));
            QVERIFY(!testkit::saveScreenshot(menu, tag + u'_' + name).isEmpty());
            menu->close();
            rig.tc->settle();
        };
        UserFooter* footer = scaffold->sidebar()->footer();
        QVERIFY(footer);
        footer->menuButton()->click();
        checkMenu(footer->menu(), u"account_menu"_s);
        bar->picker()->button()->click();
        checkMenu(bar->picker()->menu(), u"shop_menu"_s);
    }

    // Without shops the top bar offers to create one, and a failed list offers a retry: both,
    // and the create dialog, fit the smallest and a wide window in both languages.
    void theShopAreaWithoutShopsShowsWhole_data() { testkit::addWindowRows(); }
    void theShopAreaWithoutShopsShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        ShellRig rig;
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.showInMainWindow(window);
        TopBar* bar = rig.scaffold()->topBar();
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"empty"; }));
        const QString tag = u"shell_%1_%2_"_s.arg(window.width()).arg(language);
        const auto expectWhole = [&](QWidget* root, const QString& name) {
            rig.tc->settle();
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(root);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), tag + name).isEmpty());
        };
        expectWhole(rig.window.get(), u"no_shops"_s);
        bar->createShopButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return overlaytest::topDialog(*rig.host) != nullptr; }));
        expectWhole(overlaytest::topDialog(*rig.host), u"create_shop"_s);
        overlaytest::topDialog(*rig.host)->dismiss();
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(422, Json{{"message",
                                                 "Do'konlar ro'yxatini yuklab bo'lmadi: server vaqtincha "
                                                 "ishlamayapti, birozdan keyin qayta urinib ko'ring"}}));
        rig.container().invalidate(userShopsProvider);
        QVERIFY(rig.tc->runUntil([&] { return bar->shopAreaState() == u"error"; }));
        expectWhole(rig.window.get(), u"shops_failed"_s);
    }

    void screenshots_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("pinned-light") << false << 1440 << false << false;
        QTest::newRow("pinned-light-end") << false << 1440 << false << true;
        QTest::newRow("pinned-dark") << true << 1440 << false << false;
        QTest::newRow("rail-light") << false << 1200 << false << false;
        QTest::newRow("rail-dark-end") << true << 1200 << false << true;
        QTest::newRow("rail-dark") << true << 1200 << false << false;
        QTest::newRow("rail-hovered-light") << false << 1200 << true << false;
    }
    void screenshots() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(bool, hover);
        QFETCH(bool, scrolled);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        ShellRig rig(Session{.isLoggedIn = true, .id = 7, .name = u"Karim Aliyev"_s, .phone = u"+998 90 123 45 67"_s});
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, shelltest::shopsBody({{1, "Markaz do'koni"}, {2, "Chilonzor"}})));
        rig.show(width, 860);
        rig.container().notifier(aiSupportUnreadProvider).set(120);
        rig.router().go(u"/sales-history"_s);
        QVERIFY(rig.tc->runUntil([&] { return rig.scaffold()->topBar()->shopAreaState() == u"picker"; }));
        QVERIFY(rig.tc->runUntil([&] { return rig.scaffold()->sidebar()->tile(u"/notifications"_s)->badge() == 2; }));
        if (hover) {
            rig.scaffold()->setHovered(true);
            QVERIFY(testkit::waitFor([&] { return rig.scaffold()->sidebarBox()->width() == sidebarWidth; }));
        }
        if (scrolled) {
            QScrollBar* bar = rig.scaffold()->sidebar()->findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        testkit::settle(50);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"shell-"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isEmpty());
    }
};

BEXLORA_TEST(AppShellTest)
#include "app_shell_test.moc"
