/*
 * Drives ConfirmationsPage against a scripted service and checks the buttons on offer, the
 * requests sent, the closing toasts and the card layout. Each case builds a PageRig, which sets
 * the pending reply before it creates the page and then lets the first load finish. The batch
 * cases start a run on the page, settle until the question is up, confirm it, and then count
 * requests and read toasts. Replies can be swapped in mid-case, so the order of setting a reply
 * and acting on the page matters. Texts are expected in Uzbek unless a case switches to Russian
 * after building its rig.
 */
#include "features/transaction_confirmation/presentation/confirmations_page.h"

#include "features/transaction_confirmation/presentation/confirmation_item_card.h"
#include "features/transaction_confirmation/presentation/confirmation_widgets.h"
#include "features/transaction_confirmation/transaction_confirmation_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/lost_answer.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using confirmationtest::pageOf;
using confirmationtest::pendingItem;
using confirmationtest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The answer body of one clear-all call. The page adds up rejected across calls for its toast, and
// a remaining of 0 ends the run: (3, 2, 0) followed by (2, 0, 0) reports 5.
Json rejectBatch(int rejected, int remaining, int skipped) {
    return Json{{"data", {{"rejected", rejected}, {"remaining", remaining}, {"skipped", skipped}}}};
}

// A rig with the page already loaded. The Json constructor wraps its items in a 200 answer and
// delegates; the Reply constructor is for a first load that has to fail.
struct PageRig : confirmationtest::Rig {
    explicit PageRig(const Json& pending, bool mayDecide = true, QSize window = {1280, 800})
        : PageRig(Reply::json(200, pageOf(pending)), mayDecide, window) {}
    PageRig(Reply pending, bool mayDecide, QSize window = {1280, 800}) : confirmationtest::Rig(mayDecide, window) {
        // Must come before the page is created, as the first load is answered from this reply.
        service.reply("GET", confirmationtest::pendingRoute, pending);
        page = screen.setContent(new ConfirmationsPage(container()));
        settle();
    }
    // Asks whether the widget would show if the page did, so the result depends on what the page
    // hides and not on the state of the window around it.
    bool shown(QWidget* w) const { return w->isVisibleTo(page); }

    ConfirmationsPage* page = nullptr;
};

// Three pending, one of them for the selected shop 3.
Json threePending() { return Json::array({pendingItem(1, 3), pendingItem(2, 4), pendingItem(3, 4, "repayment")}); }

}  // namespace

class ConfirmationsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each data row, also when a check has ended it early, so a case that
    // switched to Russian cannot change the texts the next one sees.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Accept all counts the whole list, clear all only the selected shop's; neither without
    // the right, or with fewer than two.
    void theBatchButtonsOnOffer_data() {
        QTest::addColumn<int>("forShop");  // of three pending, those for shop 3
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("mayDecide");
        QTest::addColumn<bool>("acceptAll");
        QTest::addColumn<bool>("clearAll");
        // One item belongs to the shop and is also the whole list, so both counts stay under two.
        QTest::newRow("one pending") << 1 << 1 << true << false << false;
        QTest::newRow("three, one for the shop") << 1 << 3 << true << true << false;
        QTest::newRow("three, two for the shop") << 2 << 3 << true << true << true;
        // All three are for the shop, so the counts alone would offer both buttons; only the
        // missing right hides them.
        QTest::newRow("no right") << 3 << 3 << false << false << false;
    }
    void theBatchButtonsOnOffer() {
        QFETCH(int, forShop);
        QFETCH(int, total);
        QFETCH(bool, mayDecide);
        QFETCH(bool, acceptAll);
        QFETCH(bool, clearAll);
        Json items = Json::array();
        // The first forShop items go to shop 3 and the rest to shop 4: with forShop 2 and total 3
        // the shops are 3, 3, 4. Ids start at 1 and stay distinct.
        for (int i = 0; i < total; ++i) items.push_back(pendingItem(i + 1, i < forShop ? 3 : 4));
        PageRig rig(items, mayDecide);
        QCOMPARE(rig.shown(rig.page->acceptAllButton()), acceptAll);
        QCOMPARE(rig.shown(rig.page->clearAllButton()), clearAll);
        // Refreshing needs neither the right nor a minimum count.
        QVERIFY(rig.shown(rig.page->refreshButton()));
        // The label carries the shop's count, 2, although 3 are pending in all.
        if (clearAll) QCOMPARE(rig.page->clearAllButton()->text(), u"Hammasini tozalash (2)"_s);
        // The chip counts the list across shops, as the grid does.
        QCOMPARE(rig.page->chip(u"pending"_s)->text(), u"Yangi ("_s + QString::number(total) + u")"_s);
        QCOMPARE(rig.page->grid()->cards().size(), total);
    }

    // Every id is tried in turn; the failures are counted in the closing toast and all reloads.
    void acceptAllGoesOverTheWholeList() {
        PageRig rig(threePending());
        // Id 2, the middle one, is refused, so three requests in the end show that a failure does
        // not stop the run.
        rig.service.handle("POST", confirmationtest::acceptRoute, [](const devserver::Request& r) {
            return r.params.value(u"id"_s) == u"2" ? Reply::json(422, Json{{"message", "no"}})
                                                   : Reply::json(200, Json::object());
        });
        // The loads made so far, taken as a baseline so that the reload after the batch can be
        // told from them.
        const int listed = rig.service.count("GET", confirmationtest::pendingRoute);
        l10n::setLanguage(u"ru");
        rig.page->acceptAll();
        rig.settle();
        QCOMPARE(overlaytest::labelTexts(rig.top()->content()).value(0), u"Принять 3 транзакций?"_s);
        rig.confirmTop();
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 3);
        // Three tried less the one refused leaves 2 accepted.
        QCOMPARE(rig.toasts(), QStringList{u"Принято: 2, не удалось принять: 1. Откройте их по отдельности."_s});
        QVERIFY(rig.service.count("GET", confirmationtest::pendingRoute) > listed);
        QVERIFY(!rig.page->isBusy());
    }

    // The first accept of the batch loses its answer: it is read back in its own shop as the
    // dialog's accept is, a recorded one counts as accepted, nothing is sent twice, and one that
    // cannot be told is said so rather than called a failure.
    void aLostAcceptInTheBatchIsReadBack_data() { testkit::addLostAnswerRows(); }
    void aLostAcceptInTheBatchIsReadBack() {
        QFETCH(int, fault);
        QFETCH(bool, checkFails);
        QFETCH(int, settled);
        PageRig rig(threePending());
        // Held by shared pointer because two handlers use it: the accept handler writes the ids it
        // recorded and the details handler reads them.
        auto recorded = std::make_shared<QSet<QString>>();
        auto first = std::make_shared<bool>(true);
        // The same number as the 10 * 60 * 1000 limit given to runUntil below.
        constexpr qint64 late = 600'000;
        rig.service.handle("POST", confirmationtest::acceptRoute,
                           [recorded, first, fault](const devserver::Request& r) {
                               // The exchange yields true once and leaves false behind, so only
                               // the first request is treated as lost; the other two are recorded
                               // and answered normally.
                               const bool lost = std::exchange(*first, false);
                               // This fault and the next return before the id is recorded, so a
                               // later read still finds the confirmation pending.
                               if (lost && fault == testkit::noAnswerInTime) return Reply::empty(200).after(late);
                               if (lost && fault == testkit::resetBeforeRecord) return Reply::disconnect();
                               // Also reached by the first request under the faults set on the
                               // service below: there the accept is recorded and only its answer
                               // is spoiled.
                               recorded->insert(r.params.value(u"id"_s));
                               return Reply::json(200, Json::object());
                           });
        // The handler above already plays noAnswerInTime and resetBeforeRecord, so those need
        // nothing here and fall to the default.
        switch (fault) {
        case testkit::cutAfterRecord: rig.service.loseAnswers("POST", confirmationtest::acceptRoute); break;
        case testkit::heldAfterRecord: rig.service.holdAnswers("POST", confirmationtest::acceptRoute, late); break;
        case testkit::halfThenReset:
            rig.service.halveAnswers("POST", confirmationtest::acceptRoute, testkit::FakeService::Half::thenReset);
            break;
        case testkit::halfAsWhole:
            rig.service.halveAnswers("POST", confirmationtest::acceptRoute, testkit::FakeService::Half::asWhole);
            break;
        default: break;
        }
        rig.service.handle("GET", confirmationtest::detailsRoute, [recorded, checkFails](const devserver::Request& r) {
            // With the read back failing too, the outcome of the lost accept cannot be known.
            if (checkFails) return Reply::json(500, Json{{"message", "Xato"}});
            const QString id = r.params.value(u"id"_s);
            // Built from the id and shop in the request, so the answer matches whatever was asked;
            // the status changes only for a recorded id.
            Json item = pendingItem(id.toInt(), r.params.value(u"shop"_s).toInt());
            if (recorded->contains(id)) item["status"] = "accepted";
            return Reply::json(200, Json{{"data", {{"transaction_confirmation", item}}}});
        });
        l10n::setLanguage(u"ru");
        rig.page->acceptAll();
        rig.settle();
        rig.confirmTop();
        (void)rig.tc->runUntil([&] { return !rig.page->isBusy(); }, 10 * 60 * 1000);
        rig.settle();
        // The result of runUntil is dropped, so this is the check that catches a run still going
        // at the limit.
        QVERIFY(!rig.page->isBusy());
        // One request per id; sending the lost one again would make four.
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 3);
        // Read back where it waits: the first is shop 3's.
        const auto asked = rig.service.lastRequest("GET", confirmationtest::detailsRoute);
        QVERIFY(asked && asked->path.endsWith(u"shop/3/transaction-confirmations/1"));
        // The toast must add up to three in each state: 3 accepted when the read finds it, 2 and 1
        // failed when it was not made, 2 and 1 unconfirmed with 0 failed when it stays unknown.
        switch (WriteState(settled)) {
        case WriteState::found: QCOMPARE(rig.toasts(), QStringList{u"Принято транзакций: 3"_s}); break;
        case WriteState::notMade:
            QCOMPARE(rig.toasts(), QStringList{u"Принято: 2, не удалось принять: 1. Откройте их по отдельности."_s});
            break;
        case WriteState::unsettled:
            QCOMPARE(rig.toasts(), QStringList{u"Принято: 2, не удалось принять: 0, результат не подтверждён: 1. "
                                               u"Откройте их по отдельности."_s});
            break;
        default: QFAIL("no such row");
        }
    }

    // Clear all repeats the batch call until nothing remains, nothing moved, a failure, or 20 calls.
    void clearAllRepeatsTheBatch_data() {
        QTest::addColumn<QList<Reply>>("answers");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("toast");
        QTest::newRow("two batches") << QList<Reply>{Reply::json(200, rejectBatch(3, 2, 0)),
                                                     Reply::json(200, rejectBatch(2, 0, 0))}
                                     << 2 << u"Очищено транзакций: 5"_s;
        // Nothing was cleared before the failure, so the general error is shown instead of a
        // count.
        QTest::newRow("first fails") << QList<Reply>{Reply::json(500, Json::object())} << 1 << u"Что-то пошло не так"_s;
        // A failure after some progress reports the 5 already cleared, not the error.
        QTest::newRow("second fails") << QList<Reply>{Reply::json(200, rejectBatch(5, 3, 0)),
                                                      Reply::json(500, Json::object())}
                                      << 2 << u"Очищено транзакций: 5"_s;
        // Four remain, but a call that rejects none ends the run, which would otherwise repeat
        // without progress.
        QTest::newRow("nothing moved") << QList<Reply>{Reply::json(200, rejectBatch(0, 4, 0))} << 1
                                       << u"Очищено транзакций: 0"_s;
        // The single answer serves all the calls, always with one remaining, so only the cap ends
        // the run: 20 calls of 1 each give 20.
        QTest::newRow("never done") << QList<Reply>{Reply::json(200, rejectBatch(1, 1, 0))} << 20
                                    << u"Очищено транзакций: 20"_s;
    }
    void clearAllRepeatsTheBatch() {
        QFETCH(QList<Reply>, answers);
        QFETCH(int, calls);
        QFETCH(QString, toast);
        // Two for shop 3, the fewest for which clearing is offered; threePending has only one.
        PageRig rig(Json::array({pendingItem(1, 3), pendingItem(2, 3)}));
        rig.service.sequence("POST", confirmationtest::rejectAllRoute, answers);
        l10n::setLanguage(u"ru");
        rig.page->clearAll();
        rig.settle();
        rig.confirmTop();
        QCOMPARE(rig.service.count("POST", confirmationtest::rejectAllRoute), calls);
        // The body names the shop and nothing else; no ids are sent.
        QCOMPARE(
            QString::fromStdString(rig.service.lastRequest("POST", confirmationtest::rejectAllRoute)->json().dump()),
            uR"({"client_shop_id":3})"_s);
        QCOMPARE(rig.toasts(), QStringList{toast});
    }

    // Busy for the whole run; a batch left behind runs to its end and shows nothing.
    void aBatchOutlivesItsPageQuietly() {
        PageRig rig(threePending());
        // The delay keeps the first accept unanswered while the busy state is checked and the page
        // is deleted.
        rig.service.reply("POST", confirmationtest::acceptRoute, Reply::json(200, Json::object()).after(100));
        rig.page->acceptAll();
        rig.settle();
        rig.confirmTop();
        QVERIFY(rig.page->isBusy());
        QVERIFY(!rig.page->acceptAllButton()->isEnabled());
        QVERIFY(rig.page->refreshButton()->isEnabled());
        delete rig.page;
        // Cleared so that the rig holds no pointer to the deleted page.
        rig.page = nullptr;
        // Accepts go out one after another, so each release lets one answer in and the next
        // request out; three are needed for three items.
        for (int i = 0; i < 3; ++i) rig.release(100);
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 3);
        QVERIFY(rig.toasts().isEmpty());
    }

    // A history page as asked; a pager only for more than one page; a tab goes back to page 1.
    void theHistoryIsPaged() {
        PageRig rig(threePending());
        // Replaces the rig's fixed reply. One route serves both lists: without a status it is the
        // pending list, with one it is the history.
        rig.service.handle("GET", confirmationtest::pendingRoute, [](const devserver::Request& r) {
            const QString status = r.queryValue(u"status"_s);
            if (status.isEmpty()) return Reply::json(200, pageOf(threePending()));
            // The id encodes the page asked for, page 2 giving 20, so a card shows which page its
            // request named.
            Json item = pendingItem(r.queryValue(u"page"_s).toInt() * 10, 3);
            // The "all" filter is not a status an item can have, so its item is given a real one.
            item["status"] = status == u"all" ? "rejected" : status.toStdString();
            Json body = pageOf(Json::array({item}));
            // Only the accepted tab gets three pages, which lets the pager be seen to appear there
            // and go away on the rejected tab.
            if (status == u"accepted") body["meta"] = {{"last_page", 3}};
            return Reply::json(200, body);
        });
        rig.click(rig.page, u"confirmationsTab_accepted"_s);
        QCOMPARE(rig.service.lastRequest("GET", confirmationtest::pendingRoute)->queryValue(u"status"_s),
                 u"accepted"_s);
        QVERIFY(rig.shown(rig.page->pager()));
        QVERIFY(!rig.shown(rig.page->acceptAllButton()));
        QCOMPARE(rig.page->grid()->cards().value(0)->statusPill()->text(), u"Qabul qilingan"_s);
        QTest::mouseClick(rig.page->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.page->historyPage(), 2);
        QCOMPARE(rig.page->grid()->cards().value(0)->confirmation().id, std::optional<qint64>(20));
        rig.click(rig.page, u"confirmationsTab_rejected"_s);
        QCOMPARE(rig.page->historyPage(), 1);
        QVERIFY(!rig.shown(rig.page->pager()));
        // Id 10 shows that page 1 was really requested, not just that the page number was reset.
        QCOMPARE(rig.page->grid()->cards().value(0)->confirmation().id, std::optional<qint64>(10));
    }

    // The empty texts of each tab.
    void emptyTabsSaySo() {
        PageRig rig(Json::array());
        QCOMPARE(rig.page->stack()->currentWidget(), rig.page->emptyState());
        QCOMPARE(rig.page->emptyState()->title(), u"Tasdiq kutayotgan tranzaksiyalar yo'q"_s);
        // With nothing pending the chip drops the count altogether rather than showing a zero.
        QCOMPARE(rig.page->chip(u"pending"_s)->text(), u"Yangi"_s);
        rig.click(rig.page, u"confirmationsTab_rejected"_s);
        QCOMPARE(rig.page->emptyState()->title(), u"Rad etilgan tranzaksiyalar yo'q"_s);
    }

    // A failed first load offers a retry; a failed reload keeps the list.
    void aFailedListOffersARetry() {
        PageRig rig(threePending());
        // Set after the rig has loaded its three items, so there is a list to keep when later
        // requests fail.
        rig.service.reply("GET", confirmationtest::pendingRoute, Reply::json(422, Json{{"message", "Xato"}}));
        rig.click(rig.page, u"confirmationsTab_pending"_s);
        QCOMPARE(rig.page->stack()->currentWidget(), rig.page->content());
        QCOMPARE(rig.page->grid()->cards().size(), 3);

        // Here the very first load fails, so there is no earlier list and the error view appears
        // with the service's own message.
        PageRig fresh(Reply::json(422, Json{{"message", "Xato"}}), true);
        ConfirmationsPage* page = fresh.page;
        QCOMPARE(page->stack()->currentWidget(), page->errorView());
        QCOMPARE(page->errorView()->message(), u"Xato"_s);
        // Must be set before the retry is clicked, or the retry would meet the 422 again.
        fresh.service.reply("GET", confirmationtest::pendingRoute, Reply::json(200, pageOf(threePending())));
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        fresh.settle();
        QCOMPARE(page->grid()->cards().size(), 3);
    }

    // 3 columns over 1100 px, 2 over 700, else 1; a card stays while its confirmation does.
    void theGridFollowsTheWidth() {
        QCOMPARE(ConfirmationGrid::columnsFor(1101), 3);
        QCOMPARE(ConfirmationGrid::columnsFor(1100), 2);
        QCOMPARE(ConfirmationGrid::columnsFor(701), 2);
        QCOMPARE(ConfirmationGrid::columnsFor(700), 1);
        PageRig rig(threePending(), true, {1600, 900});
        QCOMPARE(rig.page->grid()->columns(), 3);
        testkit::saveScreenshot(rig.screen.window.get(), u"confirmations_page_1600_uz"_s);
        // Kept as pointers, to compare the card objects themselves at the end.
        const QList<ConfirmationItemCard*> before = rig.page->grid()->cards();
        // The gap between neighbours: a card at 0 that is 500 wide puts the next one at 512.
        QCOMPARE(before[1]->x() - before[0]->x() - before[0]->width(), 12);
        // Widths may differ by a pixel when the space does not divide evenly: 1201 less two gaps
        // of 12 is 1177, or 392.33 for each of three columns.
        QVERIFY(qAbs(before[0]->width() - before[1]->width()) <= 1);
        // One column is expected although columnsFor(720) gives 2, because the grid gets less
        // width than the window.
        rig.screen.window->resize(720, 640);
        rig.settle();
        QCOMPARE(rig.page->grid()->columns(), 1);
        l10n::setLanguage(u"ru");
        rig.settle();
        testkit::saveScreenshot(rig.screen.window.get(), u"confirmations_page_720_ru"_s);
        // Makes the list load again with the same content, the case in which cards have to be
        // kept.
        rig.container().invalidate(pendingConfirmationsProvider);
        rig.settle();
        // Compares pointers in order, so it holds only if the same cards survived the resize, the
        // language change and the reload.
        QCOMPARE(rig.page->grid()->cards(), before);
    }
};

BEXLORA_TEST(ConfirmationsPageTest)
#include "confirmations_page_test.moc"
