// The feed page: the clients' tab with a deleted client, a sale's profit and a long comment, the
// suppliers' incomes filtered, the period picker open, the lock of a seller, Russian and the
// dark theme (build/screenshots/transactions_feed_*.png); no text is cut off.
#include "features/transactions_feed/presentation/feed_period_selector.h"
#include "features/transactions_feed/presentation/feed_tab.h"
#include "features/transactions_feed/presentation/feed_view_test_support.h"
#include "features/transactions_feed/presentation/transactions_feed_page.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;
using feedviewtest::ViewRig;

namespace {
// Fourteen rows that vary by index and not by chance, so that each run draws the same picture. For
// suppliers each row is an income and no client is deleted.
Json shotRows(bool suppliers) {
    Json rows = Json::array();
    const char* names[] = {"Dilnoza Karimova", "Jasur Abdullayev", "Malika Tursunova",  "Sardor Rahimov",
                           "Nodira Xolmatova", "Otabek Yusupov",   "Gulnora Ismoilova", "Bekzod Nazarov"};
    for (int i = 0; i < 14; ++i) {
        // For clients the rows 0, 3, 6, 9 and 12 become expenses and the other nine incomes.
        const bool income = suppliers || i % 3 != 0;
        // Row 13 shows the sums: the amount is 85000 * 4 + 162500 = 502500, and the date is
        // thirteen days before 5 March, so 2024-02-21 13:21:00. Hours stay within 10 to 19 and
        // minutes within 20 to 25, so each time is valid.
        Json row{{"id", 4100 + i},
                 {"amount", 85000 * (i % 5 + 1) + 12500 * i},
                 {"date", QDate(2024, 3, 5).addDays(-i).toString(u"yyyy-MM-dd"_s).toStdString() + " 1" +
                              std::to_string(i % 10) + ":2" + std::to_string(i % 6) + ":00"},
                 {"client", {{"id", 30 + i}, {"name", names[i % 8]}, {"deleted", !suppliers && i == 2}}},
                 {"created_by", {{"name", i % 4 == 0 ? "Aziz Sotuvchi" : "Demo Do'kon"}}},
                 {"direction", income ? "kirim" : "chiqim"}};
        // Rows 1, 4, 7, 10 and 13 get the long comment. None of them is a client's expense, so a
        // long comment and a profit do not meet in one row.
        if (i % 3 == 1)
            row["description"] = "Oylik to'lov, naqd pul bilan, keyingi oy uchun qo'shimcha kelishuv asosida";
        // The profit takes both signs: row 0 gives -9000, row 3 gives 63000 and row 12 is back at
        // -9000.
        if (!income && !suppliers) row["profit"] = 24000 * (i % 4) - 9000;
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

class TransactionsFeedScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // The name is more than a label: it picks the set-up in shots() and ends the file name, so
    // renaming suppliers_kirim, picker or lock changes what is drawn.
    void shots_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("clients") << u"clients"_s << u"uz"_s << false;
        QTest::newRow("suppliers filtered") << u"suppliers_kirim"_s << u"uz"_s << false;
        QTest::newRow("picker") << u"picker"_s << u"ru"_s << false;
        QTest::newRow("lock") << u"lock"_s << u"uz"_s << false;
        QTest::newRow("russian") << u"clients_ru"_s << u"ru"_s << false;
        QTest::newRow("dark") << u"dark"_s << u"uz"_s << true;
    }
    void shots() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Language and theme outlive the test, and a failed check returns early, so a scope guard
        // restores them. It is declared before the rig and therefore runs after the rig and its
        // widgets are gone.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        const bool lock = name == u"lock";
        // The lock needs a seller who lacks view-statistics, since the page opens on the clients'
        // tab. For the other shots the role is the owner and the rights do not matter.
        ViewRig rig(lock ? "SELLER" : "OWNER", Json{{"view-employees", true}});
        // After the sign-in, which takes the stored language.
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        // Both replies are in place before the page is built, because building it starts the first
        // request.
        rig.service.reply("GET", feedtest::clientHistoryRoute,
                          feedtest::Reply::json(200, Json{{"data", shotRows(false)}}));
        rig.service.reply("GET", feedtest::supplierHistoryRoute,
                          feedtest::Reply::json(200, Json{{"data", shotRows(true)}}));
        // A fixed size keeps the pictures comparable and gives the text checks below a known
        // width.
        rig.window->setFixedSize(1280, 800);
        const QString location = name == u"suppliers_kirim" ? u"/transactions-feed?source=supplier&direction=kirim"_s
                                                            : u"/transactions-feed"_s;
        auto* page = rig.place(static_cast<TransactionsFeedPage*>(transactionsFeedRoutes().first().build(
            rig.container(),
            RouteMatch{.path = u"/transactions-feed"_s, .location = location, .query = QUrlQuery(QUrl(location))})));
        rig.settle();
        if (name == u"picker") {
            FeedPeriodSelector* chips = page->currentTab()->view()->periodSelector();
            // The custom chip does not apply a period at once but opens the range dialog, which
            // has to be there before the picture is taken.
            chips->chip(FeedPeriod::custom)->click();
            rig.settle();
            QVERIFY(overlaytest::topDialog(*rig.host));
        }
        rig.settle();
        // The fit checks walk the page, while the picker lies in the overlay host above it, so
        // that shot is saved without them.
        if (name != u"picker") {
            const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        }
        // An empty result means that no picture was saved, and fails the case.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"transactions_feed_"_s + name).isEmpty());
    }
};

BEXLORA_TEST(TransactionsFeedScreenshotTest)
#include "transactions_feed_screenshot_test.moc"
