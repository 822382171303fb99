/*
 * Drives the whole returns page through its widgets against a scripted service. PageRig supplies
 * the service, its book of documents and requests, a navigator that records pushes and the store
 * of the pending record. A test usually scripts the answers, opens the page at a location, clicks,
 * lets the rig settle, then compares widgets, row ids and request counts. Scripting comes before
 * the action that sends the request, and settling before the look at its result. Pages the user
 * would open are not built: the recorded push is completed by hand, which is what makes the
 * returns page load again.
 */
#include "features/returns/presentation/returns_page.h"

#include "core/permissions/capabilities.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/presentation/returns_page_test_support.h"
#include "features/returns/returns_routes.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using returnspagetest::PageRig;
using testkit::Reply;

namespace {

// The cards are asked in a fixed order, so the result compares with a literal list. isVisible is
// also false when a parent is hidden, so cards on a tab that is not shown count as absent.
QStringList returnsPageShownKinds(ReturnsPage* page) {
    QStringList kinds;
    for (const QString& k : {u"customer_return"_s, u"supplier_return"_s, u"write_off"_s})
        if (page->kindCard(k)->isVisible()) kinds << k;
    return kinds;
}

// Keeps the order of reportButtons() but skips hidden buttons, so a position in this list need not
// be the button's index on the page.
QStringList returnsPageShownReports(ReturnsPage* page) {
    QStringList out;
    for (AppButton* b : page->reportButtons())
        if (b->isVisible()) out << b->text();
    return out;
}

// visualRect is in viewport coordinates, hence the click on the viewport and not on the list. The
// row must be laid out and in view, so callers select the tab and settle first.
void returnsPageClickRow(QListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// The last push of the recording navigator, completed as the page it opened would close.
void returnsPageClose(testkit::RecordingNavigator& nav, QVariant result = {}) {
    // Needs a recorded push that still has its result. A failing QVERIFY leaves this helper alone;
    // the calling test runs on, already marked as failed.
    QVERIFY(!nav.calls.empty() && nav.calls.back().result);
    // Completing the result stands for the opened page closing. The reload it causes runs later,
    // so callers settle before counting requests.
    nav.calls.back().result->complete(std::move(result));
}

}  // namespace


class ReturnsPageTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, failed ones included, so a
    // switch to Russian cannot leak into the next test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The location's query picks the flavour: write-off mode only for writeoff=1, a product
    // filter only for a decimal id.
    void theLocationPicksTheFlavour_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("kinds");
        const QStringList all{u"customer_return"_s, u"supplier_return"_s, u"write_off"_s};
        // Write-off mode narrows the history by kind, drops the requests tab and with it the
        // request for linked rows.
        QTest::newRow("write-off mode") << u"/returns?writeoff=1"_s << u"Hisobdan chiqarish"_s << true << 2
                                        << QStringList{u"kind=write_off"_s, u"page=1"_s, u"per_page=20"_s} << false
                                        << QStringList{u"write_off"_s};
        QTest::newRow("writeoff=true is the general page")
            << u"/returns?writeoff=true"_s << u"Qaytarish va hisobdan chiqarish"_s << false << 3
            << QStringList{u"page=1"_s, u"per_page=20"_s} << true << all;
        QTest::newRow("a product") << u"/returns?productId=5&productName=Olma+qizil&unit=kg"_s << u"Olma qizil"_s
                                   << true << 3 << QStringList{u"product_id=5"_s, u"page=1"_s, u"per_page=20"_s} << true
                                   << all;
        // The name and the id are judged apart: the name still becomes the title, while the bad id
        // gives neither a product filter nor a back button.
        QTest::newRow("an id that is no integer") << u"/returns?productId=abc&productName=Olma"_s << u"Olma"_s << false
                                                  << 3 << QStringList{u"page=1"_s, u"per_page=20"_s} << true << all;
        QTest::newRow("a fraction is no integer")
            << u"/returns?productId=5.5"_s << u"Qaytarish va hisobdan chiqarish"_s << false << 3
            << QStringList{u"page=1"_s, u"per_page=20"_s} << true << all;
    }
    void theLocationPicksTheFlavour() {
        QFETCH(QString, location);
        QFETCH(QString, title);
        QFETCH(bool, back);
        QFETCH(int, tabs);
        QFETCH(QStringList, asked);
        QFETCH(bool, linked);
        QFETCH(QStringList, kinds);
        PageRig rig;
        ReturnsPage* page = rig.open(location);
        QCOMPARE(page->header()->titleLabel()->text(), title);
        QCOMPARE(page->header()->backButton()->isVisible(), back);
        QCOMPARE(page->tabBar()->count(), tabs);
        // The note is missing in write-off mode alone. The text writeoff=true does not contain
        // writeoff=1, so that row expects the note.
        QCOMPARE(page->note()->isVisible(), !location.contains(u"writeoff=1"_s));
        QCOMPARE(rig.queryOf(returnspagetest::listRoute), asked);
        QCOMPARE(rig.service.count("GET", returnspagetest::linkedRoute) > 0, linked);
        // The requests are asked for without the product filter even on a product's page; that
        // filter narrows the history alone.
        if (linked) QCOMPARE(rig.queryOf(returnspagetest::linkedRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));
        QCOMPARE(returnsPageShownKinds(page), kinds);
        // Each flavour gets the same three ids because the scripted book does not filter; what the
        // filter does shows in the query compared above.
        QCOMPARE(rig.historyIds(), (QList<qint64>{300, 301, 302}));
        QVERIFY(!page->isBusy());
        QVERIFY(!page->progress()->isVisible());
        if (back) {
            QTest::mouseClick(page->header()->backButton(), Qt::LeftButton);
            // value(0) yields an empty string when nothing moved, so a dead back button fails the
            // comparison and does not read past the list.
            QCOMPARE(rig.nav.moves().value(0), u"<pop>"_s);
        }
    }

    // What each right shows: tabs, cards and reports.
    void theRightsShapeThePage_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("reports");
        const QStringList three{u"Amallar"_s, u"So‘rovlar"_s, u"Qaytarish tarixi"_s};
        QTest::newRow("the owner") << true << QString() << u"/returns"_s << three
                                   << QStringList{u"customer_return"_s, u"supplier_return"_s, u"write_off"_s}
                                   << QStringList{u"Sotuvlar tarixi"_s, u"Qaytarishlar hisoboti"_s,
                                                  u"Spisaniyelar hisoboti"_s};
        // Refunds give no card, yet they open the page with its requests and history, so tabs and
        // cards follow different sets of rights.
        QTest::newRow("refunds only") << false << u"manage-return-refunds"_s << u"/returns"_s << three << QStringList()
                                      << QStringList{u"Sotuvlar tarixi"_s};
        QTest::newRow("supplier returns")
            << false << u"manage-supplier-returns"_s << u"/returns"_s << three << QStringList{u"supplier_return"_s}
            << QStringList{u"Sotuvlar tarixi"_s, u"Qaytarishlar hisoboti"_s};
        // Write-offs concern no other business here: this right brings no requests tab, and the
        // history becomes the second of two.
        QTest::newRow("write-offs only") << false << u"manage-write-offs"_s << u"/returns"_s
                                         << QStringList{u"Amallar"_s, u"Qaytarish tarixi"_s}
                                         << QStringList{u"write_off"_s}
                                         << QStringList{u"Sotuvlar tarixi"_s, u"Spisaniyelar hisoboti"_s};
        QTest::newRow("the owner in write-off mode")
            << true << QString() << u"/returns?writeoff=1"_s << QStringList{u"Amallar"_s, u"Qaytarish tarixi"_s}
            << QStringList{u"write_off"_s} << QStringList{u"Sotuvlar tarixi"_s, u"Spisaniyelar hisoboti"_s};
        // A right from another area counts as none: the message replaces the content, which the
        // empty tab list stands for.
        QTest::newRow("no right") << false << u"manage-sales"_s << u"/returns"_s << QStringList() << QStringList()
                                  << QStringList();
        // The mode leaves write-offs as the one possible kind, so a right to customer returns
        // opens nothing there, though it has a card on the general page.
        QTest::newRow("customer returns in write-off mode")
            << false << u"manage-customer-returns"_s << u"/returns?writeoff=1"_s << QStringList() << QStringList()
            << QStringList();
    }
    void theRightsShapeThePage() {
        QFETCH(bool, owner);
        QFETCH(QString, permission);
        QFETCH(QString, location);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, reports);
        Json rights = Json::object();
        // An empty permission marks the owner's rows, where the owner flag alone has to be enough
        // and the rights object stays empty.
        if (!permission.isEmpty()) rights[permission.toStdString()] = true;
        PageRig rig(owner, rights);
        ReturnsPage* page = rig.open(location);
        QCOMPARE(page->noPermissionLabel()->isVisible(), tabs.isEmpty());
        QCOMPARE(page->content()->isVisible(), !tabs.isEmpty());
        if (tabs.isEmpty()) {
            QCOMPARE(page->noPermissionLabel()->text(), u"Bu amal uchun ruxsat yo‘q"_s);
            // Without content there are no tabs, cards or reports to compare, so the row ends
            // here.
            return;
        }
        QCOMPARE(rig.tabTexts(), tabs);
        QCOMPARE(returnsPageShownKinds(page), kinds);
        QCOMPARE(returnsPageShownReports(page), reports);
        // The returns report names the first kind the user may do.
        if (reports.contains(u"Qaytarishlar hisoboti"_s)) {
            // Index 1 counts hidden buttons too. Among these rows the owner and the
            // supplier-returns user see this report, hence the choice between two locations.
            QTest::mouseClick(page->reportButtons()[1], Qt::LeftButton);
            QCOMPARE(rig.nav.lastLocation(), owner ? u"/operation-reports?tab=returns&type=customer_return"_s
                                                   : u"/operation-reports?tab=returns&type=supplier_return"_s);
        }
        // The sales report is the first button and is shown in each row that gets this far, so no
        // check for it is needed.
        QTest::mouseClick(page->reportButtons()[0], Qt::LeftButton);
        QCOMPARE(rig.nav.lastLocation(), u"/operation-reports?tab=sales&period=today"_s);
    }

    // Without a shop there is no service: the page waits, its refresh off, and asks nothing.
    void withoutAShopThePageWaits() {
        // The last argument starts the rig without a shop; the page has to open all the same.
        PageRig rig(true, Json::object(), false);
        // Counted before the page opens, so the comparison below covers what the page itself asked
        // for.
        const int asked = rig.service.count("GET", returnspagetest::listRoute);
        ReturnsPage* page = rig.open();
        QVERIFY(page->noPermissionLabel()->isVisible());
        // Busy and the missing-permission message hold together here: the rights are not known
        // yet, and the wait ends once a shop arrives.
        QVERIFY(page->isBusy());
        QVERIFY(!page->refreshButton()->isEnabled());
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), asked);

        // The shop comes, and with it the rights: the first load.
        rig.scriptShops(true, Json::object());
        rig.container().invalidate(userShopsProvider);
        rig.settle();
        QVERIFY(rig.container().read(returnsServiceProvider));
        QVERIFY(page->content()->isVisible());
        QVERIFY(!page->isBusy());
        QCOMPARE(rig.historyIds(), (QList<qint64>{300, 301, 302}));
    }

    // Three documents a page, three pages: "Yana yuklash" appends pages 2 and 3, then goes.
    void theHistoryGrowsPageByPage() {
        PageRig rig;
        // Set before opening, since the first load already decides whether there is more to fetch.
        rig.book->historyPages = 3;
        ReturnsPage* page = rig.open();
        QAbstractItemModelTester tester(page->historyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies start after the first load, so they see the next pages alone: two insertions
        // expected and no reset.
        QSignalSpy resets(page->historyModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(page->historyModel(), &QAbstractItemModel::rowsInserted);
        page->selectTab(ReturnsPage::Tab::history);
        rig.settle();
        for (int page2 = 2; page2 <= 3; ++page2) {
            QVERIFY(page->historyMore()->isVisible());
            QCOMPARE(page->historyMore()->text(), u"Yana yuklash"_s);
            QTest::mouseClick(page->historyMore(), Qt::LeftButton);
            rig.settle();
            // The general page sends no kind or product along with the page number, for later
            // pages just as for the first.
            QCOMPARE(rig.queryOf(returnspagetest::listRoute),
                     (QStringList{u"page="_s + QString::number(page2), u"per_page=20"_s}));
            QCOMPARE(page->historyPage(), page2);
        }
        QVERIFY(!page->historyMore()->isVisible());
        // An id tells where a row came from: the shop, the page less one, then the row. So 311 is
        // shop 3, page 2, second row, and a page loaded twice or out of order would show.
        QCOMPARE(rig.historyIds(), (QList<qint64>{300, 301, 302, 310, 311, 312, 320, 321, 322}));
        // A reset would cost the list its current row and its scroll position each time more is
        // loaded.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 2);
        // The linked requests came with the first load only.
        QCOMPARE(rig.service.count("GET", returnspagetest::linkedRoute), 1);
        // A row: the kind's label and the id, the date, and the status.
        QCOMPARE(page->historyModel()->data(page->historyModel()->index(1)).toString(),
                 u"Ta’minotchiga qaytarish #301"_s);
        QCOMPARE(returnspage::historyStatus(page->historyModel()->at(1)), u"Bekor qilingan"_s);
        QCOMPARE(returnspage::historyStatus(page->historyModel()->at(0)), u"Tasdiqlangan"_s);
        // A full load starts over at page 1.
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.historyIds(), (QList<qint64>{300, 301, 302}));
        // Back at page 1 of 3 the button has to return, although it had gone after the last page.
        QVERIFY(page->historyMore()->isVisible());
    }

    void anEmptyHistorySaysSo() {
        PageRig rig;
        // Scripted over the book's answer before opening: no documents, and a last page of 1, so
        // there is nothing more to offer.
        rig.service.reply("GET", returnspagetest::listRoute,
                          Reply::json(200, Json{{"data", Json::array()}, {"meta", {{"last_page", 1}}}}));
        ReturnsPage* page = rig.open();
        page->selectTab(ReturnsPage::Tab::history);
        rig.settle();
        QVERIFY(page->historyEmpty()->isVisible());
        QCOMPARE(page->historyEmpty()->text(), u"Hujjatlar topilmadi"_s);
        QVERIFY(!page->historyMore()->isVisible());
        page->selectTab(ReturnsPage::Tab::requests);
        rig.settle();
        // The rig's book holds no requests unless a test sets linkedRows, so this tab shows its
        // own empty text.
        QVERIFY(page->linkedEmpty()->isVisible());
    }

    // The requests' tab counts what is loaded; their next page is appended.
    void theRequestsTabCountsItsRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << u"So‘rovlar"_s;
        QTest::newRow("four") << 4 << u"So‘rovlar (4)"_s;
    }
    void theRequestsTabCountsItsRows() {
        QFETCH(int, rows);
        QFETCH(QString, label);
        PageRig rig;
        rig.book->linkedRows = rows;
        // With rows there is a second page to fetch; with none a single page, so the button has no
        // reason to show.
        rig.book->linkedPages = rows ? 2 : 1;
        ReturnsPage* page = rig.open();
        // Read before the tab is selected: the requests arrive with the first load, whichever tab
        // is open.
        QCOMPARE(rig.tabTexts().value(1), label);
        page->selectTab(ReturnsPage::Tab::requests);
        rig.settle();
        QCOMPARE(page->linkedMore()->isVisible(), rows > 0);
        if (!rows) return;
        QAbstractItemModelTester tester(page->linkedModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This request's operation is not one with a title of its own, so the general returns
        // title is used with the id.
        QCOMPARE(returnspage::linkedTitle(page->linkedModel()->at(0)), u"Qaytarish va hisobdan chiqarish #300"_s);
        QCOMPARE(returnspage::linkedSubtitle(page->linkedModel()->at(0)),
                 u"Chilonzor savdo → Yunusobod ulgurji\nTasdiqlash kutilmoqda"_s);
        QTest::mouseClick(page->linkedMore(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.queryOf(returnspagetest::linkedRoute), (QStringList{u"page=2"_s, u"per_page=20"_s}));
        QCOMPARE(rig.linkedIds(), (QList<qint64>{300, 301, 302, 303, 310, 311}));
        // The label follows the rows in the model, not a total from the service: 4 loaded at
        // first, 2 appended, 6 shown.
        QCOMPARE(rig.tabTexts().value(1), u"So‘rovlar (6)"_s);
        QVERIFY(!page->linkedMore()->isVisible());
    }

    // A load that fails shows the error box over what was shown; its retry loads again.
    void aFailedLoadKeepsWhatWasShown() {
        PageRig rig;
        ReturnsPage* page = rig.open();
        // Scripted after the page has opened, so the first load succeeds and there are rows to
        // keep when the refresh fails.
        rig.service.reply("GET", returnspagetest::listRoute, Reply::json(422, Json{{"message", "Sana noto‘g‘ri"}}));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->errorBox()->isVisible());
        QCOMPARE(page->errorBox()->message(), u"Sana noto‘g‘ri"_s);
        // The failed load must not clear the model; the same three documents stay under the error
        // box.
        QCOMPARE(rig.historyIds(), (QList<qint64>{300, 301, 302}));
        // Puts the book's answers back over the failing one, otherwise the retry would meet the
        // same refusal.
        rig.scriptBook();
        QTest::mouseClick(page->errorBox()->retryButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!page->errorBox()->isVisible());
    }

    // Starting a kind opens its form with the page's product; the page reloads when the form
    // closes. Rows open their document or request the same way.
    void whatThePageOpens() {
        PageRig rig;
        rig.book->linkedRows = 2;
        ReturnsPage* page = rig.open(u"/returns?productId=5&productName=Olma+qizil&unit=kg"_s);
        // A running count: each ++loads below expects exactly one more history request for each
        // page that closes.
        int loads = rig.service.count("GET", returnspagetest::listRoute);
        QTest::mouseClick(page->kindCard(u"customer_return"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.lastLocation(), u"/returns/new/customer_return"_s);
        QVERIFY(rig.nav.calls.back().extra.canConvert<ReturnFormArgs>());
        // The form gets the product as a typed value beside the location, with the plus sign of
        // the query already read as a space.
        QCOMPARE(rig.nav.calls.back().extra.value<ReturnFormArgs>(), (ReturnFormArgs{5, u"Olma qizil"_s, u"kg"_s}));
        // Opening the form alone must not reload; the request is due when the form closes.
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), loads);
        returnsPageClose(rig.nav);
        rig.settle();
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), ++loads);

        page->selectTab(ReturnsPage::Tab::history);
        rig.settle();
        // Rows count from 0, so row 2 of 300, 301, 302 opens document 302.
        returnsPageClickRow(page->historyList(), 2);
        rig.settle();
        QCOMPARE(rig.nav.lastLocation(), u"/returns/doc/302"_s);
        returnsPageClose(rig.nav);
        rig.settle();
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), ++loads);

        page->selectTab(ReturnsPage::Tab::requests);
        rig.settle();
        returnsPageClickRow(page->linkedList(), 1);
        rig.settle();
        QCOMPARE(rig.nav.lastLocation(), u"/returns/linked/301"_s);
        // Closing with a value reloads just as closing with none did above.
        returnsPageClose(rig.nav, true);
        rig.settle();
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), ++loads);
        QCOMPARE(int(rig.nav.calls.size()), 3);

        // From the keyboard: Enter on the current row.
        page->linkedList()->setFocus();
        // Making a row current opens nothing by itself, but Enter needs a current row to act on.
        page->linkedList()->setCurrentIndex(page->linkedModel()->index(0));
        QTest::keyClick(page->linkedList(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.nav.lastLocation(), u"/returns/linked/300"_s);
        // Nothing opens while the page loads.
        returnsPageClose(rig.nav);
        rig.settle();
        // The reload after closing has settled by now; this one is left running so that the page
        // is busy for the calls below.
        page->reload();
        QVERIFY(page->isBusy());
        // Called directly, not clicked, so it is the methods' own guard that is tested and not a
        // disabled widget. The count stays at the four pushes made so far.
        page->openHistoryRow(0);
        page->startKind(u"write_off"_s);
        QCOMPARE(int(rig.nav.calls.size()), 4);
        // Lets the running load finish before the rig goes away.
        rig.settle();
    }

    // New rights rebuild the tabs from the first one, and load again.
    void newRightsRebuildTheTabs() {
        PageRig rig(false, Json{{"manage-write-offs", true}});
        ReturnsPage* page = rig.open();
        QCOMPARE(rig.tabTexts(), (QStringList{u"Amallar"_s, u"Qaytarish tarixi"_s}));
        // With no requests tab the page does not ask for the requests at all.
        QCOMPARE(rig.service.count("GET", returnspagetest::linkedRoute), 0);
        // Leaves the first tab, so that the return to index 0 can be told from having stayed
        // there.
        page->selectTab(ReturnsPage::Tab::history);
        const int loads = rig.service.count("GET", returnspagetest::listRoute);
        rig.service.reply(
            "GET", u"api/mobile/shops/{shop}/permissions"_s,
            Reply::json(
                200,
                Json{{"data", {{"permissions", {{"manage-write-offs", true}, {"manage-customer-returns", true}}}}}}));
        // The new rights are scripted above, before this makes the provider ask for them again.
        rig.container().invalidate(capabilitiesProvider);
        rig.settle();
        QCOMPARE(rig.tabTexts(), (QStringList{u"Amallar"_s, u"So‘rovlar"_s, u"Qaytarish tarixi"_s}));
        // Keeping the old index 1 would land on the requests, which now stand where the history
        // was; hence the start from the first tab.
        QCOMPARE(page->tabBar()->currentIndex(), 0);
        // The history has to be loaded again, but how often is left open; the requests, new with
        // these rights, must be fetched exactly once.
        QVERIFY(rig.service.count("GET", returnspagetest::listRoute) > loads);
        QCOMPARE(rig.service.count("GET", returnspagetest::linkedRoute), 1);
        QCOMPARE(returnsPageShownKinds(page), (QStringList{u"customer_return"_s, u"write_off"_s}));
    }

    // A record kept from an earlier run replaces the cards on every visit, after a restart too,
    // and no form opens while it waits.
    void aStoredRecordWaitsForItsCheck() {
        PageRig rig;
        // Left before the page opens, as an earlier run would have done.
        rig.leaveRecord();
        ReturnsPage* page = rig.open();
        QVERIFY(page->pendingCard()->isVisible());
        QCOMPARE(page->checkButton()->text(), u"Amal holatini tekshirish"_s);
        QVERIFY(returnsPageShownKinds(page).isEmpty());
        // Forgetting is not offered at once: a readable record first has to be refused by the
        // service.
        QVERIFY(!page->forgetButton()->isVisible());
        // The cards are hidden, so the method is called directly; it has to refuse on its own
        // while a record waits.
        page->startKind(u"write_off"_s);
        rig.settle();
        QVERIFY(rig.nav.calls.empty());

        rig.restart();
        // The record is not left a second time: the page opened after the restart has to find it
        // in what was stored.
        page = rig.open();
        QVERIFY(page->pendingCard()->isVisible());
        QVERIFY(!page->kindCard(u"write_off"_s)->isVisible());
    }

    // What the status check answers.
    void theStatusCheck_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("settled");
        QTest::newRow("completed") << Reply::json(200, Json{{"data", {{"status", "completed"}}}})
                                   << u"Amal bajarilgan. Tarix yangilandi."_s << true;
        // Completed and abandoned both settle the record and reload the history; they differ in
        // what the user is told.
        QTest::newRow("abandoned") << Reply::json(200, Json{{"data", {{"status", "abandoned"}}}})
                                   << u"Amal bajarilmagan. Qaytadan urinishingiz mumkin."_s << true;
        QTest::newRow("no answer") << Reply::json(503, Json::object()) << QString() << false;
        // A 403 is treated like no answer, unlike 404 and 422: rights may change, so the record
        // stays and the check can be repeated.
        QTest::newRow("forbidden") << Reply::json(403, Json{{"message", "no"}}) << QString() << false;
    }
    void theStatusCheck() {
        QFETCH(Reply, reply);
        QFETCH(QString, toast);
        QFETCH(bool, settled);
        PageRig rig;
        rig.leaveRecord();
        rig.service.reply("POST", returnspagetest::reconcileRoute, reply);
        ReturnsPage* page = rig.open();
        // Counted after the first load, so the comparison at the end sees the reload the check
        // causes.
        const int loads = rig.service.count("GET", returnspagetest::listRoute);
        QTest::mouseClick(page->checkButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("POST", returnspagetest::reconcileRoute), 1);
        QCOMPARE(rig.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The card and the three kinds replace each other: a settled record gives 3 kinds and no
        // card, an unsettled one the card and 0 kinds.
        QCOMPARE(page->pendingCard()->isVisible(), !settled);
        QCOMPARE(returnsPageShownKinds(page).size(), settled ? 3 : 0);
        QCOMPARE(page->errorBox()->isVisible(), !settled);
        // The store is asked as well as the widgets, since a record left in it would bring the
        // card back on the next visit.
        QCOMPARE(rig.pendingStore().read().has_value(), !settled);
        QCOMPARE(rig.service.count("GET", returnspagetest::listRoute), loads + (settled ? 1 : 0));
        // Only a refusal no later check can turn leads to forgetting.
        QVERIFY(!page->forgetButton()->isVisible());
        QVERIFY(!page->isBusy());
    }

    // A check the service refuses for good, or a record that cannot be read, leaves only
    // forgetting it: after a destructive confirmation the record goes and the cards come back.
    void aRecordThatCannotBeSettledCanBeForgotten_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        const QString general = u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
        QTest::newRow("422") << u"refused"_s << 422 << u"Kalit topilmadi"_s;
        // The answer carries the same message as the 422, but for a 404 the page shows its general
        // text instead.
        QTest::newRow("404") << u"refused"_s << 404 << general;
        // Status 0 marks a case without any check: a record that cannot be read offers forgetting
        // as soon as the page opens.
        QTest::newRow("unreadable") << u"unreadable"_s << 0 << general;
    }
    void aRecordThatCannotBeSettledCanBeForgotten() {
        QFETCH(QString, record);
        QFETCH(int, status);
        QFETCH(QString, failure);
        PageRig rig;
        if (record == u"unreadable"_s) {
            rig.leaveUnreadableRecord();
        } else {
            rig.leaveRecord();
            rig.service.reply("POST", returnspagetest::reconcileRoute,
                              Reply::json(status, Json{{"message", "Kalit topilmadi"}}));
        }
        ReturnsPage* page = rig.open();
        QVERIFY(page->pendingCard()->isVisible());
        if (status) {
            // The same button is hidden before the check and shown after it, so it is the refusal
            // that brings it out.
            QVERIFY(!page->forgetButton()->isVisible());
            QTest::mouseClick(page->checkButton(), Qt::LeftButton);
            rig.settle();
        }
        QVERIFY(page->forgetButton()->isVisible());
        QCOMPARE(page->forgetButton()->text(), u"Amalni unutish"_s);
        QCOMPARE(page->pendingFailure()->text(), failure);
        QVERIFY(page->pendingFailure()->isVisible());

        // Cancelling keeps it.
        QTest::mouseClick(page->forgetButton(), Qt::LeftButton);
        rig.settle();
        // The question is a dialog on the rig's overlay host, not a child to be looked up in the
        // page.
        OverlayDialog* question = rig.host->topDialog();
        QVERIFY(question);
        QVERIFY(overlaytest::labelTexts(question).contains(u"Xizmat amalni rad etdi; u yozilmagan bo‘lishi mumkin."_s));
        QTest::mouseClick(overlaytest::button(question, u"Bekor qilish"_s), Qt::LeftButton);
        rig.settle();
        // Holds for the unreadable record too: the store reports that something is there even when
        // its content is of no use.
        QVERIFY(rig.pendingStore().read());
        QVERIFY(page->pendingCard()->isVisible());

        // Asked a second time, which also shows that cancelling left the button working.
        QTest::mouseClick(page->forgetButton(), Qt::LeftButton);
        rig.settle();
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"Amalni unutish"_s), Qt::LeftButton);
        rig.settle();
        // The record must be gone from the store and the card from the page; either one alone
        // would leave them at odds.
        QVERIFY(!rig.pendingStore().read());
        QVERIFY(!page->pendingCard()->isVisible());
        QCOMPARE(returnsPageShownKinds(page).size(), 3);
        QVERIFY(!page->isBusy());
    }

    // A next page of the old shop that lands after a shop switch never joins the new list.
    void anOldShopsNextPageIsDropped_data() {
        QTest::addColumn<bool>("requests");
        QTest::newRow("history") << false;
        QTest::newRow("requests") << true;
    }
    void anOldShopsNextPageIsDropped() {
        QFETCH(bool, requests);
        PageRig rig;
        rig.book->historyPages = 2;
        rig.book->linkedRows = 2;
        rig.book->linkedPages = 2;
        // The pair is the shop and the page whose answer is held back: page 2 of shop 3. The first
        // page arrives at once, so the list is filled before the click.
        if (requests)
            rig.book->lateLinked = std::make_pair(3, 2);
        else
            rig.book->lateHistory = std::make_pair(3, 2);
        ReturnsPage* page = rig.open();
        page->selectTab(requests ? ReturnsPage::Tab::requests : ReturnsPage::Tab::history);
        rig.settle();
        QTest::mouseClick(requests ? page->linkedMore() : page->historyMore(), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->isBusy());
        // Makes sure the answer is still on its way; had it landed already, the switch below would
        // prove nothing.
        QVERIFY(rig.service.pendingReplies() > 0);

        rig.selectShop(4);
        rig.settle();
        // The new shop's rows are there before the late answer is let go, so whatever it changed
        // would show against them.
        QCOMPARE(rig.historyIds(), (QList<qint64>{400, 401, 402}));
        // Moving the service's clock releases the held answer. The wait is for its delivery, the
        // settle after it for whatever the page does with it.
        rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 0; }));
        rig.settle();
        // Had the old page joined, ids such as 310 would follow 402.
        QCOMPARE(rig.historyIds(), (QList<qint64>{400, 401, 402}));
        QCOMPARE(rig.linkedIds(), (QList<qint64>{400, 401}));
        // The page counters belong to the new list as well: still at 1, so its next request is for
        // page 2.
        QCOMPARE(page->historyPage(), 1);
        QCOMPARE(page->linkedPage(), 1);
        QVERIFY(!page->isBusy());
    }

    // A page closed while its check runs neither crashes nor toasts.
    void aClosedPageStaysQuiet() {
        PageRig rig;
        rig.leaveRecord();
        rig.service.reply("POST", returnspagetest::reconcileRoute,
                          Reply::json(200, Json{{"data", {{"status", "completed"}}}}).after(1000));
        ReturnsPage* page = rig.open();
        QTest::mouseClick(page->checkButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(page->isBusy());
        QVERIFY(!page->header()->backButton()->isVisible());
        delete page;
        // The rig keeps its own pointer to the page, which would dangle after the delete.
        rig.page = nullptr;
        rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 0; }));
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        // The answer still settles the record although the page is gone: clearing the store does
        // not depend on the page being alive, while the toast does.
        QVERIFY(!rig.pendingStore().read());
    }

    // The demo's book reads as the page expects: its posted write-off and the two requests the
    // served shop sent; a request opens its page.
    void theDemoBook() {
        PageRig rig(PageRig::Demo{});
        ReturnsPage* page = rig.open();
        QVERIFY(!page->errorBox()->isVisible());
        // The demo book may hold other documents, so the test looks for document 1 and does not
        // compare the whole list.
        QVERIFY(rig.historyIds().contains(1));
        QCOMPARE(rig.tabTexts().value(1), u"So‘rovlar (2)"_s);
        QCOMPARE(rig.linkedIds().size(), 2);
        // historyIds follows the order of the rows, so a place in it serves as the model's row;
        // the check above rules out -1.
        const qsizetype first = rig.historyIds().indexOf(1);
        QCOMPARE(returnspage::historyTitle(page->historyModel()->at(int(first))), u"Hisobdan chiqarish #1"_s);
        page->selectTab(ReturnsPage::Tab::requests);
        rig.settle();
        QVERIFY(returnspage::linkedSubtitle(page->linkedModel()->at(0)).contains(u" → "_s));
        QVERIFY(!testkit::saveScreenshot(page, u"returns_page_demo_requests"_s).isEmpty());
        returnsPageClickRow(page->linkedList(), 0);
        rig.settle();
        // The id depends on the demo's data, so just the start of the location is compared.
        QVERIFY(rig.nav.lastLocation().startsWith(u"/returns/linked/"_s));
    }

    // Russian throughout, including the texts of the forget step.
    void inRussian() {
        PageRig rig;
        // Set before the page is opened, so its texts are Russian from the start; cleanup puts
        // Uzbek back.
        l10n::setLanguage(u"ru");
        // An unreadable record brings out the forget button without a check, so no answer has to
        // be scripted.
        rig.leaveUnreadableRecord();
        ReturnsPage* page = rig.open();
        QCOMPARE(page->header()->titleLabel()->text(), u"Возвраты и списания"_s);
        QCOMPARE(rig.tabTexts(), (QStringList{u"Действия"_s, u"Запросы"_s, u"История возвратов"_s}));
        QCOMPARE(page->checkButton()->text(), u"Проверить статус операции"_s);
        QCOMPARE(page->forgetButton()->text(), u"Забыть операцию"_s);
        QTest::mouseClick(page->forgetButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(overlaytest::labelTexts(rig.host->topDialog())
                    .contains(u"Сервис отклонил операцию; возможно, она не записана."_s));
        // Dismissing the question counts as cancelling: the record has to stay.
        rig.host->topDialog()->dismiss();
        rig.settle();
        QVERIFY(rig.pendingStore().read());
    }
};

// The moc include after this line has to stay below the class, because the generated code needs
// its full definition.
BEXLORA_TEST(ReturnsPageTest)
#include "returns_page_test.moc"
