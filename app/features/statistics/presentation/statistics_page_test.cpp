/*
 * Checks which tab the statistics page opens on, how long that choice lasts, and what each tab
 * shows for a given set of rights. A test scripts the service's answers on a StatsRig first, then
 * opens the page, since opening it starts the loading. Delayed answers arrive when the test moves
 * the service's clock, and settle() lets the page catch up. What is on screen is reduced by
 * shown() to a short string, so a whole page can be compared as a list of four.
 */
#include "features/statistics/presentation/statistics_page.h"

#include "core/permissions/capabilities.h"
#include "core/storage/local_storage.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_clients_tab.h"
#include "features/statistics/presentation/stats_employees_tab.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/presentation/stats_suppliers_tab.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/page_tab_bar.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::StatsRig;

namespace {
const QString permissionsRoute = u"api/mobile/shops/{shop}/permissions"_s;
// Made from the constant the page's key comes from, so the tests read and write the same entry.
const QString tabKey = QStringView(statisticsTabKey).toString();

// What a tab shows, in short: "lock" with its message, or the content's kind.
QString shown(QWidget* content) {
    // A lock can be the whole content, as here, or sit inside a tab that is there but shows
    // nothing else, as in the cases below. Both come out as "lock:" and the message.
    if (auto* lock = qobject_cast<StatsNoAccess*>(content)) return u"lock:"_s + lock->text()->text();
    if (auto* suppliers = qobject_cast<StatsSuppliersTab*>(content))
        return suppliers->showsContent() ? u"suppliers"_s : u"lock:"_s + suppliers->noAccess()->text()->text();
    if (auto* employees = qobject_cast<StatsEmployeesTab*>(content))
        return employees->showsNoAccess() ? u"lock:"_s + employees->noAccess()->text()->text() : u"employees"_s;
    // The clients tab has no lock of its own here: its parts come and go one by one. isHidden()
    // asks about the part's own state, whatever its parents' visibility.
    if (auto* clients = qobject_cast<StatsClientsTab*>(content)) {
        QStringList parts{u"clients"_s};
        if (!clients->kpis()->isHidden()) parts << u"kpis"_s;
        if (!clients->chartCard()->isHidden()) parts << u"chart"_s;
        if (!clients->listsCard()->isHidden()) parts << u"lists"_s;
        return parts.join(u'+');
    }
    if (auto* products = qobject_cast<StatsProductsTab*>(content))
        return products->showsContent() ? u"products"_s : u"lock:"_s + products->noAccess()->text()->text();
    // Also the result for a null content, as while the spinner shows, because each cast of null
    // gives null.
    return u"?"_s;
}

// Needs an opened page, and leaves it on the last tab. Each choice is settled before it is
// described, so the content belongs to the tab just chosen.
QStringList everyTab(StatsRig& rig) {
    QStringList out;
    for (int tab = 0; tab < 4; ++tab) {
        rig.statsPage->setCurrentTab(tab);
        rig.settle();
        out << shown(rig.statsPage->content());
    }
    return out;
}
}  // namespace

class StatisticsPageTest : public QObject {
    Q_OBJECT
private slots:
    void theStoredTabOpens_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tab");
        // An invalid value writes nothing, so the store has no entry. Numbers out of range go to
        // the nearest tab, 9 to 3 and -1 to 0, while a text is not read as a number: "2" opens tab
        // 0, not tab 2.
        QTest::newRow("none") << QVariant() << 0;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("9") << QVariant(9) << 3;
        QTest::newRow("-1") << QVariant(-1) << 0;
        QTest::newRow("text") << QVariant(u"2"_s) << 0;
    }
    void theStoredTabOpens() {
        QFETCH(QVariant, stored);
        QFETCH(int, tab);
        StatsRig rig;
        // The variant's type chooses how the value is written, since the kind of the stored entry
        // is part of what is tested.
        if (stored.typeId() == QMetaType::Int) rig.run(rig.store().write<int>(tabKey, stored.toInt()));
        if (stored.typeId() == QMetaType::QString) rig.run(rig.store().write<QString>(tabKey, stored.toString()));
        QCOMPARE(rig.openPage()->currentTab(), tab);
        QCOMPARE(rig.statsPage->tabBar()->count(), 4);
        QCOMPARE(rig.statsPage->tabBar()->tabText(1), u"Ta'minotchilar"_s);
    }

    // The choice is written once made, read by the next page, and gone with the session.
    void theChosenTabOutlivesARestartButNotALogout() {
        StatsRig rig;
        rig.openPage()->setCurrentTab(StatisticsPage::products);
        rig.settle();
        QCOMPARE(rig.store().read<int>(tabKey), std::optional<int>(2));
        // The pointer dangles from here on, so the pages below are locals and statsPage is not
        // used again.
        delete rig.statsPage;
        rig.start();
        {
            // Neither mounted nor settled: the constructor alone must have read the stored tab.
            // The block destroys this page before the logout.
            StatisticsPage again(rig.container());
            QCOMPARE(again.currentTab(), 2);
        }
        rig.run(rig.store().logout());
        StatisticsPage afterLogout(rig.container());
        QCOMPARE(afterLogout.currentTab(), 0);
    }

    // Only the header and a spinner until the rights first arrive; a reload keeps the tab.
    void aSpinnerOnlyWhileTheRightsFirstLoad() {
        StatsRig rig(u"SELLER"_s);
        // Held for 1000 ms on the service's clock, so the state before the rights arrive can be
        // looked at for as long as the test needs.
        rig.service.reply(
            "GET", permissionsRoute,
            devserver::Reply::json(200, Json{{"data", {{"permissions", {{"view-statistics", true}}}}}}).after(1000));
        rig.openPage();
        QVERIFY(rig.statsPage->showsSpinner());
        QVERIFY(!rig.statsPage->content());
        QVERIFY(rig.statsPage->tabBar()->isVisible());
        rig.serviceClock.advance(1000);
        rig.settle();
        QVERIFY(!rig.statsPage->showsSpinner());
        // Kept to compare by address: after the reload the page must hold this same widget, not a
        // new one that looks alike.
        QWidget* content = rig.statsPage->content();
        QCOMPARE(shown(content), u"clients+kpis+lists"_s);

        // Starts a second load, which the same delayed answer holds for another 1000 ms. The old
        // rights stay in force meanwhile, so neither the spinner nor a rebuilt tab may appear.
        rig.container().invalidate(capabilitiesProvider);
        rig.settle();
        QVERIFY(!rig.statsPage->showsSpinner());
        QCOMPARE(rig.statsPage->content(), content);
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(rig.statsPage->content(), content);
    }

    // Each tab tests its own right.
    void whatEachTabShowsByRights_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("tabs");
        const QString products = u"lock:"_s + StatsStrings::productNoAccess();
        const QString employees = u"lock:"_s + StatsStrings::employeeNoAccess();
        // The owner gets everything with an empty set of rights: here the user type decides.
        QTest::newRow("owner") << u"OWNER"_s << u"{}"_s
                               << QStringList{u"clients+kpis+chart+lists"_s, u"suppliers"_s, u"products"_s,
                                              u"employees"_s};
        QTest::newRow("statistics alone") << u"SELLER"_s << uR"({"view-statistics":true})"_s
                                          << QStringList{u"clients+kpis+lists"_s, u"suppliers"_s, products, employees};
        // "lock:" with nothing after it expects the suppliers' lock to have no message. The right
        // to charts adds the chart to the clients tab but opens none of the other tabs.
        QTest::newRow("charts alone") << u"SELLER"_s << uR"({"view-charts":true})"_s
                                      << QStringList{u"clients+chart+lists"_s, u"lock:"_s, products, employees};
        // This right alone opens nothing: the suppliers tab goes by view-statistics, as the rows
        // above show. The clients' lists stay in every row.
        QTest::newRow("supplier statistics alone") << u"SELLER"_s << uR"({"view-supplier-statistics":true})"_s
                                                   << QStringList{u"clients+lists"_s, u"lock:"_s, products, employees};
        QTest::newRow("products and employees")
            << u"SELLER"_s << uR"({"view-product-statistics":true,"view-employees":true})"_s
            << QStringList{u"clients+lists"_s, u"lock:"_s, u"products"_s, u"employees"_s};
    }
    void whatEachTabShowsByRights() {
        QFETCH(QString, userType);
        QFETCH(QString, rights);
        QFETCH(QStringList, tabs);
        StatsRig rig(userType, Json::parse(rights.toStdString()));
        rig.openPage();
        QCOMPARE(everyTab(rig), tabs);
    }

    // Rights that failed to load deny everything: the tabs show their locks.
    void aFailedLoadOfTheRightsShowsTheLocks() {
        StatsRig rig(u"SELLER"_s);
        rig.service.reply("GET", permissionsRoute, devserver::Reply::json(403, Json{{"message", "no"}}));
        // Has to be announced before the page opens and the request fails. It also makes the test
        // fail if the message is not logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*permissions"_s));
        rig.openPage();
        QVERIFY(!rig.statsPage->showsSpinner());
        // The outer parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(everyTab(rig),
                 (QStringList{u"clients+lists"_s, u"lock:"_s, u"lock:"_s + StatsStrings::productNoAccess(),
                              u"lock:"_s + StatsStrings::employeeNoAccess()}));
    }

    // Only the chosen tab exists; another choice replaces it.
    void onlyTheChosenTabIsBuilt() {
        StatsRig rig;
        rig.openPage();
        QCOMPARE(rig.statsPage->findChildren<StatsClientsTab*>().size(), 1);
        rig.statsPage->setCurrentTab(StatisticsPage::suppliers);
        rig.settle();
        // Looked up through the whole tree under the page, so an old tab that was merely hidden
        // would be found too.
        QVERIFY(rig.statsPage->findChildren<StatsClientsTab*>().isEmpty());
        QCOMPARE(rig.statsPage->findChildren<StatsSuppliersTab*>().size(), 1);
    }
};

BEXLORA_TEST(StatisticsPageTest)
#include "statistics_page_test.moc"
