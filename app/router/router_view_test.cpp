// RouterView over a small table of real widgets: pages below the top stay alive with what was
// typed, pages that leave the stack go, and signed-in pages sit in the shell.
#include "router/router_view.h"

#include "core/storage/storage_test_support.h"
#include "router/placeholder_page.h"
#include "router/router_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/empty_state.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A page with a field to type into and a button that goes back.
class FormPage : public QWidget {
public:
    FormPage(Router& router, const RouteMatch& m) {
        setObjectName(m.path);
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        back = new QPushButton(u"back"_s, this);
        layout->addWidget(field);
        layout->addWidget(back);
        QObject::connect(back, &QPushButton::clicked, this, [r = &router] { r->pop(); });
    }
    QLineEdit* field;
    QPushButton* back;
};

struct ViewRig {
    ViewRig() {
        tc = std::make_unique<testkit::TestContainer>(routertest::overrides(dir.path()));
        QVERIFY(storagetest::finish(tc->container().read(localStorageProvider).init(), tc->clock()));
        routertest::session(tc->container()).signIn();
        auto form = [this](ProviderContainer&, const RouteMatch& m) -> QWidget* {
            ++built;
            return new FormPage(*router, m);
        };
        RouteTable table;
        table.topLevel = {{u"/sign-in"_s, form}, {u"/intro"_s, form}};
        table.shell = {{u"/home"_s, form}, {u"/clients"_s, form}, {u"/clients/:clientId"_s, form}};
        router = std::make_unique<Router>(tc->container(), std::move(table));
        view = std::make_unique<RouterView>(tc->container(), *router);
        router->start(u"/home"_s);
    }
    FormPage* page() const { return dynamic_cast<FormPage*>(view->currentPage()); }

    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;
    int built = 0;
};
}  // namespace

class RouterViewTest : public QObject {
    Q_OBJECT
private slots:
    void pushedPagesKeepThePageBelow() {
        ViewRig rig;
        FormPage* home = rig.page();
        QVERIFY(home);
        home->field->setText(u"typed"_s);
        rig.router->push(u"/clients"_s);
        QPointer<FormPage> clients = rig.page();
        QVERIFY(clients && clients != home);
        QVERIFY(!home->isVisibleTo(rig.view.get()));
        rig.router->push(u"/clients/5"_s);
        QPointer<FormPage> profile = rig.page();
        QCOMPARE(rig.view->shell()->currentPage(), profile.data());
        QCOMPARE(rig.view->shell()->location(), u"/clients/5"_s);

        // The page's own button goes back: it is deleted later, not under its own click.
        QTest::mouseClick(profile->back, Qt::LeftButton);
        QCOMPARE(rig.page(), clients.data());
        rig.router->backOrReplace(u"/clients"_s);
        QCOMPARE(rig.page(), home);
        QCOMPARE(home->field->text(), u"typed"_s);
        rig.tc->settle();
        QVERIFY(!profile);
        QVERIFY(!clients);
        QCOMPARE(rig.built, 3);

        // Nothing below: the fallback replaces the top page.
        QPointer<FormPage> before = home;
        rig.router->backOrReplace(u"/clients"_s);
        rig.tc->settle();
        QVERIFY(!before);
        QCOMPARE(rig.router->location(), u"/clients"_s);
    }

    void goingToTheSameLocationKeepsThePage() {
        ViewRig rig;
        FormPage* home = rig.page();
        home->field->setText(u"typed"_s);
        QPointer<FormPage> below = home;
        rig.router->push(u"/clients"_s);
        QPointer<FormPage> clients = rig.page();
        clients->field->setText(u"kept"_s);
        rig.router->go(u"/clients"_s);  // a stack of one: the top page stays, the one below goes
        rig.tc->settle();
        QVERIFY(!below);
        QCOMPARE(rig.page(), clients.data());
        QCOMPARE(clients->field->text(), u"kept"_s);
        rig.router->go(u"/clients?sort=name"_s);  // another location: another page
        QVERIFY(rig.page() != clients.data());
        QCOMPARE(rig.built, 3);
        // Going to a location further down the stack keeps that page; those above it go.
        QPointer<FormPage> sorted = rig.page();
        rig.router->push(u"/clients/5"_s);
        QPointer<FormPage> profile = rig.page();
        rig.router->go(u"/clients?sort=name"_s);
        rig.tc->settle();
        QCOMPARE(rig.page(), sorted.data());
        QVERIFY(!profile);
        QCOMPARE(rig.router->depth(), 1);
    }

    // Signing out leaves the shell: its pages and the shell host go, sign-in shows alone.
    void aRedirectClearsTheShell() {
        ViewRig rig;
        rig.router->push(u"/clients/5"_s);
        QPointer<FormPage> profile = rig.page();
        QPointer<ShellHost> shell = rig.view->shell();
        QVERIFY(shell);
        routertest::session(rig.tc->container()).signOut();
        rig.router->bumpRefresh();
        QCOMPARE(rig.router->location(), u"/sign-in"_s);
        QVERIFY(rig.page());
        QCOMPARE(rig.page()->objectName(), u"/sign-in"_s);
        QVERIFY(!rig.view->shell());
        rig.tc->settle();
        QVERIFY(!profile);
        QVERIFY(!shell);
        // A top-level page pushed over the shell comes back to the shell page below.
        routertest::session(rig.tc->container()).signIn();
        rig.router->go(u"/clients"_s);
        QPointer<FormPage> clients = rig.page();
        rig.router->push(u"/intro"_s);
        QCOMPARE(rig.page()->objectName(), u"/intro"_s);
        rig.router->pop();
        QCOMPARE(rig.page(), clients.data());
    }

    // The page's title from the navigation, never a class name or a path.
    void thePlaceholderShowsThePagesTitle_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::newRow("an item") << u"/home"_s << u"Asosiy"_s << u"Главная"_s;
        QTest::newRow("query ignored") << u"/kassa?tab=<b>x</b>"_s << u"Kassa"_s << u"Касса"_s;
        QTest::newRow("under an item") << u"/clients/5/rentals/new"_s << u"Mijozlar"_s << u"Клиенты"_s;
        QTest::newRow("the longest item wins") << u"/sales-history"_s << u"Sotuv tarixi"_s << u"История продаж"_s;
        QTest::newRow("another item's tab")
            << u"/social-tasks/3"_s << u"Vazifalar va mukofotlar"_s << u"Задания и награды"_s;
        QTest::newRow("no item") << u"/kirim/new"_s << u"Kirim"_s << u"Приход"_s;
        QTest::newRow("not a segment") << u"/homework"_s << u"Sahifa topilmadi"_s << u"Страница не найдена"_s;
    }
    void thePlaceholderShowsThePagesTitle() {
        QFETCH(QString, location);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        l10n::setLanguage(u"uz"_s);
        RouteMatch m;
        m.location = location;
        m.path = location.section(u'?', 0, 0);
        std::unique_ptr<QWidget> page(makePlaceholderPage(u"CashRegisterPage"_s, m));
        auto* placeholder = qobject_cast<PlaceholderPage*>(page.get());
        QVERIFY(placeholder);
        page->resize(900, 600);
        page->show();
        QCOMPARE(placeholder->state()->title(), uz);
        QCOMPARE(placeholder->state()->message(), u"Bu sahifa tez orada qo'shiladi"_s);
        // A language change while it is open.
        l10n::setLanguage(u"ru"_s);
        QCOMPARE(placeholder->state()->title(), ru);
        QCOMPARE(placeholder->state()->message(), u"Эта страница скоро появится"_s);
        if (QByteArray(QTest::currentDataTag()) == "an item")
            QVERIFY(!testkit::saveScreenshot(page.get(), u"placeholder_ru"_s).isEmpty());
        l10n::setLanguage(u"uz"_s);
    }
};

BEXLORA_TEST(RouterViewTest)
#include "router_view_test.moc"
