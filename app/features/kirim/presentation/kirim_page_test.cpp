/*
 * Drives the goods-receipt page against a scripted service and checks what it shows, requests and
 * opens. Each test has its own Fixture and may replace the service's replies before the load that
 * should see them. The page is then built through its route, directly, or in the fixture's window,
 * and is worked by clicks, keys or provider invalidation. Pending loads have to settle before
 * their results are compared. Outcomes are read from the widgets and models, from counts of
 * requests by method and path, and from the recorded navigation, dialogs and toasts.
 */
#include "features/kirim/presentation/kirim_page.h"

#include "devserver/demo/shops.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_draft_open_page.h"
#include "features/kirim/presentation/kirim_drafts_list_model.h"
#include "features/kirim/presentation/kirim_drafts_row_delegate.h"
#include "features/kirim/presentation/kirim_history_list_model.h"
#include "features/kirim/presentation/kirim_page_test_support.h"
#include "features/kirim/presentation/phone_kirim_drafts_banner.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimPage;
using kirimpagetest::Fixture;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The page a route of the table builds for a location, as the router matches it.
std::unique_ptr<QWidget> kptBuild(ProviderContainer& c, const QString& location) {
    // The router gets the same table that the loop below searches, so a pattern it matches can be
    // found again there by equality.
    Router router(c, RouteTable{{}, kirimRoutes()});
    // The match carries the values read from the location, and the route's builder takes them from
    // it. A location that matches no route gives null, which the caller's QVERIFY reports instead
    // of crashing.
    const std::optional<RouteMatch> m = router.match(location);
    if (!m) return nullptr;
    for (const RouteDef& def : kirimRoutes())
        if (def.pattern == m->pattern) return std::unique_ptr<QWidget>(def.build(c, *m));
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills a table first,
// and its namesake then runs once for each row, fetching the row's values by column name.
class KirimPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language belongs to the whole process, and some tests switch it to Russian. Without this
    // reset, the Uzbek texts expected by the tests that run after them would not match.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // "/kirim" opens the drafts for tab=drafts only, each tab a page of its own; a draft link
    // whose id is no number still opens its page (which leaves at once), and its shop is read
    // only when it is one.
    void theRoutesReadTheirLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<qint64>("draftId");
        QTest::addColumn<std::optional<qint64>>("shop");
        // Qt Test requires a value's type to be exactly its column's type. A bare std::nullopt or
        // a plain 0 would be refused, hence this typed constant and the qint64(0) in the rows.
        const std::optional<qint64> none;
        // For the rows that open the page itself, the draft id and shop are fillers: the test
        // compares them only when the route built a draft link page.
        QTest::newRow("drafts") << u"/kirim?tab=drafts"_s << u"kirim-tab-1"_s << 1 << qint64(0) << none;
        QTest::newRow("history") << u"/kirim?tab=history"_s << u"kirim-tab-0"_s << 0 << qint64(0) << none;
        QTest::newRow("no tab") << u"/kirim"_s << u"kirim-tab-0"_s << 0 << qint64(0) << none;
        QTest::newRow("a draft in a shop") << u"/kirim/drafts/15?shop=9"_s << u"/kirim/drafts/15?shop=9"_s << 1
                                           << qint64(15) << std::optional<qint64>(9);
        // An id that can't be read becomes 0, while the key keeps the location as it was written.
        // The page under the link is expected on the drafts tab, index 1.
        QTest::newRow("no number") << u"/kirim/drafts/abc"_s << u"/kirim/drafts/abc"_s << 1 << qint64(0) << none;
        QTest::newRow("a shop that is no number")
            << u"/kirim/drafts/15?shop=x"_s << u"/kirim/drafts/15?shop=x"_s << 1 << qint64(15) << none;
    }
    void theRoutesReadTheirLocations() {
        QFETCH(QString, location);
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(qint64, draftId);
        QFETCH(std::optional<qint64>, shop);
        Fixture f;
        const std::unique_ptr<QWidget> built = kptBuild(f.rig.container(), location);
        QVERIFY(built);
        QCOMPARE(built->objectName(), key);
        // The cast gives null when the route built a draft link page. The branch below then takes
        // the page that the link holds, so the tab checks after it serve both kinds of route.
        auto* page = qobject_cast<KirimPage*>(built.get());
        if (auto* link = qobject_cast<kirim::KirimDraftOpenPage*>(built.get())) {
            QCOMPARE(link->id(), draftId);
            QCOMPARE(link->shop(), shop);
            page = link->page();
        }
        QVERIFY(page);
        QCOMPARE(page->currentTab(), tab);
        // The tab bar is checked apart from currentTab(), since the page keeps a bar and a stack
        // that have to agree.
        QCOMPARE(page->tabBar()->currentIndex(), tab);
        // Lets the loads begun by the built page finish while the page and the fixture still
        // exist.
        f.settle();
    }

    void theInitialTabIsClamped() {
        Fixture f;
        // The valid tabs are 0 and 1, so 7 comes down to 1 and -3 goes up to 0. Each page is a
        // temporary that is destroyed at the end of its line.
        QCOMPARE(KirimPage(f.rig.container(), 7).currentTab(), 1);
        QCOMPARE(KirimPage(f.rig.container(), -3).currentTab(), 0);
    }

    // A seller without the AI-scan right sees the waybill and new-receipt buttons only; the
    // owner all three. A new receipt opens the empty form and reloads the lists whatever it
    // returned.
    void theHeaderOffersWhatTheUserMay() {
        Fixture f;
        f.open();
        QVERIFY(f.page->aiButton()->isVisible());
        QVERIFY(f.page->nakladnoyButton()->isVisible());
        QCOMPARE(f.page->aiButton()->text(), u"Nakladnoydan kirim (AI)"_s);
        QCOMPARE(f.page->nakladnoyButton()->text(), u"Bexlora nakladnoy"_s);
        QCOMPARE(f.page->newButton()->text(), u"Mahsulot kirim qilish"_s);

        // The pushed form comes back with an empty result, so the reloads counted below can't hang
        // on a value that it returned.
        f.rig.nav.autoResult = QVariant();
        // The counts are taken before the click because opening the page has already loaded both
        // lists. Exactly one more request for each is expected after it.
        const int historyLoads = f.requests("GET", kirimpagetest::invoicesPath);
        const int draftLoads = f.requests("GET", kirimpagetest::draftsPath);
        f.page->newButton()->click();
        f.settle();
        QCOMPARE(f.rig.nav.moves(), QStringList{u"push /kirim/new"_s});
        QCOMPARE(f.rig.nav.calls.back().extra.value<KirimFormArgs>(), KirimFormArgs{});
        QCOMPARE(f.requests("GET", kirimpagetest::invoicesPath), historyLoads + 1);
        QCOMPARE(f.requests("GET", kirimpagetest::draftsPath), draftLoads + 1);

        devserver::DemoShops* demo = devserver::DemoShops::of(f.rig.service);
        QVERIFY(demo);
        // The seller's present rights are read and one flag is changed, so the other two buttons
        // staying visible is down to rights that were left as they were.
        Json rights = demo->sellerPermissions(devserver::DemoShops::servedShopId);
        rights["ai-scan-invoice"] = false;
        demo->setSellerPermissions(devserver::DemoShops::servedShopId, rights);
        f.rig.selectShop(devserver::DemoShops::servedShopId);
        // The rights load asynchronously after the shop is selected. The button checks must wait
        // for them, or they would see the state from before the change.
        f.rig.tc->waitForSettled(capabilitiesProvider);
        f.settle();
        QVERIFY(!f.page->aiButton()->isVisible());
        QVERIFY(f.page->nakladnoyButton()->isVisible());
        QVERIFY(f.page->newButton()->isVisible());

        // The page is already open when the language changes, so these texts show that it
        // retranslates in place rather than only when it is built.
        l10n::setLanguage(u"ru");
        QCOMPARE(f.page->title()->text(), u"Приход"_s);
        QCOMPARE(f.page->nakladnoyButton()->text(), u"Накладная Bexlora"_s);
        QCOMPARE(f.page->newButton()->text(), u"Приёмка товаров"_s);
    }

    // A and C of delivery 7 are one row with two amounts, B its own; a failed history shows its
    // error in its own tab while the drafts tab works on, and its retry loads it.
    void aFailedListShowsItsErrorInItsTabOnly() {
        Fixture f;
        // Receipts 1 and 3 share delivery 7 although receipt 2 stands between them in the reply.
        // Grouping gives two rows: row 0 holds 1 and 3 with an amount line for each, and row 1
        // holds 2 alone.
        f.receipts(Json::array({kirimpagetest::receipt(1, 7), kirimpagetest::receipt(2, std::nullopt),
                                kirimpagetest::receipt(3, 7, true)}));
        f.drafts(Json::array({kirimpagetest::draft(21, "manual")}));
        f.open();
        kirim::KirimHistoryTab* history = f.page->historyTab();
        QCOMPARE(history->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(history->model()->rowCount(), 2);
        QCOMPARE(history->model()->index(0).data(kirim::KirimHistoryListModel::AmountLinesRole).toStringList(),
                 (QStringList{u"150 000 UZS"_s, u"150 000 UZS"_s}));
        QCOMPARE(history->model()->group(1).first().id, 2);
        QVERIFY(!history->progressLine()->isVisible());

        f.rig.service.handle("GET", kirimpagetest::invoicesPath, [](const testkit::Request&) {
            return testkit::Reply::json(500, Json{{"message", "Server xatosi"}});
        });
        // Invalidating starts a reload while the page still listens. The checks that follow run
        // before the reply is handled, which is the only moment to see the old rows and the
        // progress line together.
        f.rig.container().invalidate(kirimInvoicesProvider);
        // The rows stay while the list reloads, with the progress line under the header.
        QCOMPARE(history->body()->page(), AsyncStack::Page::Content);
        QVERIFY(history->progressLine()->isVisible());
        // Waits for the error itself, so that the checks after it are made once the reload has
        // failed and not while it is still running.
        QVERIFY(f.rig.tc->runUntil([&] { return f.rig.container().read(kirimInvoicesProvider).hasError(); }, 5000));
        // An earlier result stays on screen after a failed reload.
        QCOMPARE(history->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(history->model()->rowCount(), 2);

        // A page opened afresh has no earlier result: the error shows, in the history only.
        f.page->deleteLater();
        // deleteLater() takes effect only when events are processed. Settling here destroys the
        // old page before another one is opened.
        f.settle();
        f.open();
        // The earlier pointer went with the old page, so the tab has to be fetched again from the
        // new one.
        history = f.page->historyTab();
        QVERIFY(f.rig.tc->runUntil([&] { return history->body()->page() == AsyncStack::Page::Error; }, 5000));
        // The text comes from the "message" field of the service's 500 reply, so the user sees the
        // service's own words.
        QCOMPARE(history->body()->errorView()->message(), u"Server xatosi"_s);
        QCOMPARE(f.page->draftsTab()->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(f.page->draftsTab()->model()->rowCount(), 1);
        QCOMPARE(f.page->tabBar()->tabText(1), u"Tugallanmagan kirimlar (1)"_s);
        QVERIFY(f.page->newButton()->isEnabled());

        // The working reply has to replace the failing one before the retry is clicked. It holds
        // one receipt with another id, so a single row proves that the list was loaded anew.
        f.receipts(Json::array({kirimpagetest::receipt(4, std::nullopt)}));
        history->body()->errorView()->retryButton()->click();
        f.settle();
        QCOMPARE(history->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(history->model()->rowCount(), 1);
    }

    // A delivery cancelled as a whole does not open; any other opens its dialog.
    void onlyADeliveryNotAllCancelledOpens() {
        Fixture f;
        f.open(0);
        kirim::KirimHistoryTab* history = f.page->historyTab();
        int cancelled = -1;
        int open = -1;
        // The conditional picks which of the two variables is assigned, so each ends up with the
        // last row of its kind. With both kinds in the list neither stays at -1, and the check
        // after the loop makes sure of that.
        for (int row = 0; row < history->model()->rowCount(); ++row)
            (history->model()->index(row).data(kirim::KirimHistoryListModel::OpenableRole).toBool() ? open
                                                                                                    : cancelled) = row;
        QVERIFY(cancelled >= 0 && open >= 0);
        // The click is aimed at the row's place in the view, so the row has to be scrolled into
        // sight first.
        history->list()->scrollTo(history->model()->index(cancelled));
        kirimpagetest::clickRow(history->list(), cancelled);
        f.settle();
        QVERIFY(!f.window.host->topDialog());
        history->list()->scrollTo(history->model()->index(open));
        kirimpagetest::clickRow(history->list(), open);
        f.settle();
        QVERIFY(f.window.host->topDialog());
    }

    // With every draft confirmed the drafts tab is empty and its title has no count; the
    // history's empty state says there are no receipts.
    void emptyListsShowTheirEmptyStates() {
        Fixture f;
        f.receipts(Json::array());
        // The service does return two drafts, but both are confirmed. The tab has to leave them
        // out itself, and its title must count what is left, not the length of the reply.
        f.drafts(Json::array({kirimpagetest::draft(21, "ai_scan", true), kirimpagetest::draft(22, "manual", true)}));
        f.open(1);
        kirim::KirimDraftsTab* drafts = f.page->draftsTab();
        // An empty list is still a successful load. The stack therefore stands on its content
        // page, and the empty state is shown inside that.
        QCOMPARE(drafts->body()->page(), AsyncStack::Page::Content);
        QVERIFY(drafts->emptyState()->isVisible());
        QCOMPARE(drafts->emptyState()->title(), u"Tugallanmagan kirimlar yo'q"_s);
        QCOMPARE(f.page->tabBar()->tabText(1), u"Tugallanmagan kirimlar"_s);
        // isVisible() is false for a widget on a hidden tab, so the history has to be made current
        // before its empty state is checked.
        f.page->setCurrentTab(0);
        QVERIFY(f.page->historyTab()->emptyState()->isVisible());
        QCOMPARE(f.page->historyTab()->emptyState()->title(), u"Kirimlar topilmadi"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(f.page->tabBar()->tabText(0), u"История приходов"_s);
        QCOMPARE(f.page->tabBar()->tabText(1), u"Незавершённые приходы"_s);
        QCOMPARE(f.page->historyTab()->emptyState()->title(), u"Приходов нет"_s);
    }

    // The bin asks first; confirmed, the draft is deleted on the service and the list reloads
    // without it. Cancelled, nothing is sent; refused, the service's reason shows and the row
    // stays.
    void aDraftIsDeletedAfterTheQuestion_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void aDraftIsDeletedAfterTheQuestion() {
        QFETCH(bool, byKeys);
        Fixture f;
        f.open(1);
        kirim::KirimDraftsTab* drafts = f.page->draftsTab();
        QCOMPARE(drafts->model()->rowCount(), 2);  // the demo's open drafts, newest first
        const qint64 first = drafts->model()->draft(0).id;
        const QString path = kirimpagetest::draftsPath + u'/' + QString::number(first);
        // The rectangle is worked out once and used for the later presses too. After the deletion
        // the remaining draft moves up into row 0, so the same point hits its bin.
        const QRect row0 = drafts->list()->visualRect(drafts->model()->index(0));
        QCOMPARE(
            kirim::KirimDraftsRowDelegate::markToolTip(row0, kirim::KirimDraftsRowDelegate::binRect(row0).center()),
            u"O'chirish"_s);
        QCOMPARE(
            kirim::KirimDraftsRowDelegate::markToolTip(row0, kirim::KirimDraftsRowDelegate::playRect(row0).center()),
            u"Davom ettirish"_s);
        // The bin, clicked or reached with Right from the play mark.
        if (byKeys) QVERIFY(widgettest::tabTo(drafts->list()));
        // Works on row 0, whichever draft is there: the first one for the cancelled and confirmed
        // questions, the second for the refused deletion.
        const auto pressBin = [&] {
            if (byKeys) return widgettest::keyOnRow(drafts->list(), 0, Qt::Key_Return, 1);
            kirimpagetest::clickRow(drafts->list(), 0, kirim::KirimDraftsRowDelegate::binRect(row0).center());
        };

        pressBin();
        f.settle();
        OverlayDialog* question = f.window.host->topDialog();
        QVERIFY(question);
        QVERIFY(overlaytest::labelTexts(question).contains(u"Qoralamani o'chirish"_s));
        QCOMPARE(overlaytest::button(question, u"confirmButton"_s)->text(), u"O'chirish"_s);
        overlaytest::button(question, u"cancelButton"_s)->click();
        f.settle();
        // The path names this draft, so a count of zero shows that cancelling sent no deletion for
        // it.
        QCOMPARE(f.requests("DELETE", path), 0);

        const int loads = f.requests("GET", kirimpagetest::draftsPath);
        pressBin();
        f.settle();
        overlaytest::button(f.window.host->topDialog(), u"confirmButton"_s)->click();
        f.settle();
        // One deletion and one reload of the drafts. The row count below falls from 2 to 1, and
        // the different id shows that the right draft went.
        QCOMPARE(f.requests("DELETE", path), 1);
        QCOMPARE(f.requests("GET", kirimpagetest::draftsPath), loads + 1);
        QCOMPARE(drafts->model()->rowCount(), 1);
        const qint64 second = drafts->model()->draft(0).id;
        QVERIFY(second != first);
        QVERIFY(f.window.toasts().isEmpty());

        // The pattern covers any draft id, so the refusal applies to the draft that is now first.
        // It is set only here because the deletion before it had to succeed.
        f.rig.service.handle("DELETE", kirimpagetest::draftsPath + u"/{draftId}"_s, [](const testkit::Request&) {
            return testkit::Reply::json(409, Json{{"message", "Qoralama band"}});
        });
        pressBin();
        f.settle();
        overlaytest::button(f.window.host->topDialog(), u"confirmButton"_s)->click();
        f.settle();
        // The request does reach the service once. The refusal shows as a toast with the service's
        // message, and both the row and the count in the tab's title stay at 1.
        QCOMPARE(f.requests("DELETE", kirimpagetest::draftsPath + u'/' + QString::number(second)), 1);
        QCOMPARE(f.window.toasts(), QStringList{u"Qoralama band"_s});
        QCOMPARE(drafts->model()->rowCount(), 1);
        QCOMPARE(f.page->tabBar()->tabText(1), u"Tugallanmagan kirimlar (1)"_s);
    }

    // Both tabs at the smallest and a wide window, in both languages: nothing is cut.
    void everythingFits_data() { testkit::addWindowRows(); }
    void everythingFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        // The fixture takes the size that a page gets inside a window of the given size, not the
        // window's own size.
        Fixture f(testkit::pageSizeIn(window));
        f.open(0);
        for (int tab : {0, 1}) {
            f.page->setCurrentTab(tab);
            f.settle();
            // The picture is saved before the checks, so a layout that fails them can still be
            // looked at.
            testkit::saveScreenshot(
                f.window.window.get(),
                u"kirim_page_%1_%2x%3_%4"_s.arg(tab).arg(window.width()).arg(window.height()).arg(language));
            // The three checks each return a list of findings. Joined, they give one failure
            // message with a finding on each line instead of stopping at the first.
            const QStringList problems = testkit::textFitProblems(f.page) + testkit::squeezedButtons(f.page) +
                                         testkit::widerThanTheirView(f.page);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        }
        // The casts give the braced list one common type, which the loop needs because the buttons
        // and the tab bar are of different classes. Each rectangle is mapped into the page's
        // coordinates and has to lie wholly inside the page, which catches a widget pushed past an
        // edge.
        for (QWidget* w : {static_cast<QWidget*>(f.page->newButton()), static_cast<QWidget*>(f.page->aiButton()),
                           static_cast<QWidget*>(f.page->tabBar())})
            QVERIFY(f.page->rect().contains(QRect(w->mapTo(f.page, QPoint(0, 0)), w->size())));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it for the test to link.
BEXLORA_TEST(KirimPageTest)
#include "kirim_page_test.moc"
