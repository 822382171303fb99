/*
 * Drives the page from a location to the requests its tabs send. openAt() goes through the real
 * route builder with a hand-made match, then the cases read the tab bar, the built tabs and the
 * queries that the rig's service recorded. The order matters: a tab sends nothing until it is
 * shown, and after a change of tab the rig has to settle before its requests can be read. The
 * access cases add the shop's permissions, which decide whether a tab's stack shows its feed or
 * the no-access view.
 */
#include "features/transactions_feed/presentation/transactions_feed_page.h"

#include "features/transactions_feed/presentation/feed_tab.h"
#include "features/transactions_feed/presentation/feed_view_test_support.h"
#include "router/route.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/page_tab_bar.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;
using namespace feed;
using feedviewtest::ViewRig;

namespace {
// The page the route builds for a location.
TransactionsFeedPage* openAt(ViewRig& rig, const QString& location) {
    // The match is filled by hand the way the router would, with the path without its query and
    // the query parsed apart. The cast holds as long as the first route of the list is the one
    // that builds this page.
    const QUrl url(location);
    RouteMatch match;
    match.pattern = QStringView(TransactionsFeedPaths::feed).toString();
    match.path = url.path();
    match.location = location;
    match.query = QUrlQuery(url);
    const QList<RouteDef> routes = transactionsFeedRoutes();
    return rig.place(static_cast<TransactionsFeedPage*>(routes.first().build(rig.container(), match)));
}

// The remaining items keep the order in which they were sent, so the expected strings below also
// fix the order of the parameters.
QString historyQuery(const ViewRig& rig, const QString& route) {
    // Without the page's parameters, which every case shares.
    QStringList items = rig.queryOf("GET", route);
    // page= and per_page= need their own tests, since neither is a prefix of the other.
    items.removeIf([](const QString& item) { return item.startsWith(u"page="_s) || item.startsWith(u"per_page="_s); });
    return items.join(u'&');
}
}  // namespace

class TransactionsFeedPageTest : public QObject {
    Q_OBJECT
private slots:
    // With no query the page falls back to the clients, currency 1, no direction parameter and all
    // time, which is sent as a range from 2000-01-01 up to 2024-03-05.
    void withoutAQueryTheClientsBothDirectionsAllTime() {
        ViewRig rig;
        TransactionsFeedPage* page = openAt(rig, u"/transactions-feed"_s);
        QCOMPARE(page->title()->text(), u"Kirim-chiqim"_s);
        QCOMPARE(page->tabBar()->count(), 3);
        QCOMPARE(page->tabBar()->tabText(1), u"Ta'minotchilar"_s);
        QCOMPARE(page->tabBar()->currentIndex(), 0);
        FeedTab* tab = page->currentTab();
        QCOMPARE(tab->source(), FeedSource::client);
        QCOMPARE(tab->viewKey(), u"feed-client-3"_s);
        QCOMPARE(historyQuery(rig, feedtest::clientHistoryRoute),
                 u"currency_id=1&start_date=2000-01-01&end_date=2024-03-05"_s);
        // Only the tab shown has asked anything.
        QVERIFY(!page->tab(FeedSource::supplier));
        // A null tab already means no view. The request count also proves that nothing was loaded
        // ahead for it.
        QCOMPARE(rig.requests(feedtest::supplierHistoryRoute), 0);
    }

    // The direction sets the period as well: kirim opens the suppliers from the first of the
    // month, 2024-03-01, while the clients' tab has no direction and starts at 2000-01-01. The
    // currency is not tied to a source, so 3 reaches each of the tabs.
    void aSupplierIncomeLocationOpensThisMonthThereAndAllTimeElsewhere() {
        ViewRig rig;
        TransactionsFeedPage* page = openAt(rig, u"/transactions-feed?source=supplier&direction=kirim&currency=3"_s);
        QCOMPARE(page->tabBar()->currentIndex(), 1);
        QCOMPARE(historyQuery(rig, feedtest::supplierHistoryRoute),
                 u"currency_id=3&direction=kirim&start_date=2024-03-01&end_date=2024-03-05"_s);
        // Changing the index builds the clients' tab. Its request is recorded once the rig has
        // settled.
        page->tabBar()->setCurrentIndex(0);
        rig.settle();
        QCOMPARE(historyQuery(rig, feedtest::clientHistoryRoute),
                 u"currency_id=3&start_date=2000-01-01&end_date=2024-03-05"_s);
        QCOMPARE(page->tab(FeedSource::employee), nullptr);
        page->tabBar()->setCurrentIndex(2);
        rig.settle();
        // The setup shows the same split without reading a query: no direction, all time, currency
        // 3.
        QCOMPARE(page->tab(FeedSource::employee)->setup(), (FeedTabSetup{std::nullopt, FeedPeriod::allTime, 3}));
        // Back to the suppliers: the same view, its feed kept.
        TransactionsFeedView* kept = page->tab(FeedSource::supplier)->view();
        // Comparing the view's pointer proves that the tab was kept and not built again with a
        // fresh feed.
        page->tabBar()->setCurrentIndex(1);
        rig.settle();
        QCOMPARE(page->tab(FeedSource::supplier)->view(), kept);
    }

    // Each case lands on the clients' tab, so one query check serves them. Source names match by
    // exact case, so "Supplier" is unknown, and "all" is no direction and leaves the period at all
    // time.
    void fallbacks_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::newRow("unknown source") << u"/transactions-feed?source=Supplier&direction=all"_s << 0
                                        << u"currency_id=1&start_date=2000-01-01&end_date=2024-03-05"_s;
        QTest::newRow("currency no number") << u"/transactions-feed?source=client&currency=x"_s << 0
                                            << u"currency_id=1&start_date=2000-01-01&end_date=2024-03-05"_s;
        // The contrast to the two rows above: chiqim is a known direction, so it is sent and the
        // period shrinks to the month, from 2024-03-01.
        QTest::newRow("chiqim of clients")
            << u"/transactions-feed?source=client&direction=chiqim&currency=2"_s << 0
            << u"currency_id=2&direction=chiqim&start_date=2024-03-01&end_date=2024-03-05"_s;
    }
    void fallbacks() {
        QFETCH(QString, location);
        QFETCH(int, tab);
        QFETCH(QString, query);
        ViewRig rig;
        TransactionsFeedPage* page = openAt(rig, location);
        QCOMPARE(page->tabBar()->currentIndex(), tab);
        QCOMPARE(historyQuery(rig, feedtest::clientHistoryRoute), query);
    }

    // A seller sees what the shop's permissions open; the owner of the shop everything.
    void access_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("rights");  // "fail": the permissions fail to load
        QTest::addColumn<QList<bool>>("open");   // clients, suppliers, employees
        // The owner's rights are empty on purpose: the three tabs open because of the role.
        QTest::newRow("owner") << u"OWNER"_s << QByteArray("{}") << QList<bool>{true, true, true};
        QTest::newRow("seller without statistics")
            << u"SELLER"_s << QByteArray(R"({"view-employees":true})") << QList<bool>{false, false, true};
        // A right has to be the boolean true. Here view-employees is the number 1, so the
        // employees stay closed, while view-statistics opens both the clients and the suppliers.
        QTest::newRow("seller with statistics")
            << u"SELLER"_s << QByteArray(R"({"view-statistics":true,"view-employees":1})")
            << QList<bool>{true, true, false};
        QTest::newRow("failed") << u"SELLER"_s << QByteArray("fail") << QList<bool>{false, false, false};
    }
    void access() {
        QFETCH(QString, role);
        QFETCH(QByteArray, rights);
        QFETCH(QList<bool>, open);
        const bool fail = rights == "fail";
        // The word "fail" is not JSON and parsing it would throw, so the failing case starts from
        // an empty object and gets its 500 reply below, before the page is opened.
        ViewRig rig(role.toLatin1().constData(), fail ? Json::object() : Json::parse(rights.toStdString()));
        if (fail) {
            rig.service.reply("GET", feedtest::permissionsRoute, feedtest::Reply::json(500, Json::object()));
        }
        TransactionsFeedPage* page = openAt(rig, u"/transactions-feed"_s);
        // The service's own retries of a failed read run out first.
        if (fail) rig.tc->advance(120'000);
        // The enum's values double as tab indexes and as positions in the expected list. Showing
        // the tab first is what makes tab(source) non-null.
        for (FeedSource source : allFeedSources) {
            page->tabBar()->setCurrentIndex(int(source));
            rig.settle();
            FeedTab* tab = page->tab(source);
            const bool shown = open[int(source)];
            // The cast gives both branches of the conditional a common type, as the feed view and
            // the no-access view are different widget classes.
            QVERIFY2(tab->stack()->currentWidget() == (shown ? static_cast<QWidget*>(tab->view()) : tab->noAccess()),
                     qPrintable(feedSourceName(source)));
            if (!shown) {
                // The title is shared, but the text names the right to ask the owner for: the
                // employees have their own, the other two sources share the statistics one.
                QCOMPARE(tab->noAccess()->notice()->title()->text(), u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s);
                QCOMPARE(tab->noAccess()->notice()->text()->text(),
                         source == FeedSource::employee
                             ? u"Iltimos, biznes egasidan Xodimlarni ko'rish ruxsatini so'rang."_s
                             : u"Iltimos, biznes egasidan Statistikani ko'rish ruxsatini so'rang."_s);
            }
        }
        // For an owner the permissions are not even requested.
        if (role == u"OWNER") QCOMPARE(rig.service.count("GET", feedtest::permissionsRoute), 0);
        // A closed source asks nothing of its feed.
        if (!open[0]) QCOMPARE(rig.requests(feedtest::clientHistoryRoute), 0);
    }

    void aSellerWaitsForThePermissions() {
        ViewRig rig("SELLER", Json{{"view-statistics", true}});
        const QUrlQuery none;
        // Built directly and not with openAt(), because that also places the page and by then the
        // answer is in. The gap between construction and place() is what this case looks at.
        auto* page = new TransactionsFeedPage(rig.container(), feedPageArgs(none), rig.window.get());
        // Built before any answer came back: the rights are not known yet.
        QCOMPARE(page->currentTab()->stack()->currentIndex(), 0);
        // The feed view does not exist until the rights are known, so nothing can be asked for a
        // tab that may turn out to be closed.
        QCOMPARE(page->currentTab()->view(), nullptr);
        rig.place(page);
        QCOMPARE(page->currentTab()->stack()->currentWidget(), page->currentTab()->view());
        QCOMPARE(rig.requests(feedtest::clientHistoryRoute), 1);
    }
};

BEXLORA_TEST(TransactionsFeedPageTest)
#include "transactions_feed_page_test.moc"
