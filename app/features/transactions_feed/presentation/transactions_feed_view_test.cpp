/*
 * Tests the feed view against a scripted service: each case opens a view with the rig, acts
 * through its real widgets and compares what was sent with what is shown. Requests are mostly
 * counted as a difference, because opening the view already sends some. After each action the rig
 * has to settle so that the reply reaches the state and is rendered, and animations move just when
 * the test clock is advanced. Cases that need other data replace the service's replies, before
 * opening or before the reload that is to meet them.
 */
#include "features/transactions_feed/presentation/transactions_feed_view.h"

#include "features/transactions_feed/presentation/feed_period_selector.h"
#include "features/transactions_feed/presentation/feed_row_delegate.h"
#include "features/transactions_feed/presentation/feed_summary_cards.h"
#include "features/transactions_feed/presentation/feed_table_list.h"
#include "features/transactions_feed/presentation/feed_table_model.h"
#include "features/transactions_feed/presentation/feed_view_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace feed;
using feedviewtest::press;
using feedviewtest::ViewRig;

namespace {
// "-" stands for a request without a direction, and for no request at all, and is the same mark
// that the data rows use for both directions.
QString sentDirection(const ViewRig& rig) {
    const auto r = rig.service.lastRequest("GET", feedtest::clientHistoryRoute);
    return r && r->query.hasQueryItem(u"direction"_s) ? r->queryValue(u"direction"_s) : u"-"_s;
}

// visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to the
// list. The row has to be scrolled into view, or the point lies outside.
void clickRow(QListView* list, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}
}  // namespace

class TransactionsFeedViewTest : public QObject {
    Q_OBJECT
private slots:
    // The incomes card by keyboard and pointer: from kirim back to both, from chiqim straight to
    // kirim; each tap reloads, and the other card fades to 55 %.
    void incomesCardFilters_data() {
        QTest::addColumn<QString>("opened");  // "-": both
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<QString>("after");  // "-": both
        QTest::newRow("kirim again, keyboard") << u"kirim"_s << false << u"-"_s;
        QTest::newRow("kirim again, pointer") << u"kirim"_s << true << u"-"_s;
        QTest::newRow("from chiqim") << u"chiqim"_s << true << u"kirim"_s;
        QTest::newRow("from both") << u"-"_s << false << u"kirim"_s;
    }
    void incomesCardFilters() {
        QFETCH(QString, opened);
        QFETCH(bool, byMouse);
        QFETCH(QString, after);
        ViewRig rig;
        TransactionsFeedView* view =
            rig.openView(FeedSource::client, opened == u"-" ? std::nullopt : std::optional(opened));
        // The direction given at opening is already in the first request, before any card is
        // touched.
        QCOMPARE(sentDirection(rig), opened);
        FeedSummaryCards* cards = view->summaryCards();
        QCOMPARE(cards->incomes()->value(), u"1 250 000 UZS"_s);
        QCOMPARE(cards->expenses()->value(), u"480 000.5 UZS"_s);
        QCOMPARE(cards->incomes()->isSelected(), opened == u"kirim");
        QCOMPARE(cards->expenses()->isDimmed(), opened == u"kirim");
        // The summary is counted to prove that a tap reloads the totals as well as the rows, and
        // does so once.
        const int before = rig.requests(feedtest::clientSummaryRoute);

        if (byMouse)
            QTest::mouseClick(cards->incomes(), Qt::LeftButton);
        else
            press(cards->incomes());
        rig.settle();
        QCOMPARE(sentDirection(rig), after);
        QCOMPARE(rig.requests(feedtest::clientSummaryRoute), before + 1);
        QCOMPARE(view->state().direction.value_or(u"-"_s), after);
        QCOMPARE(cards->incomes()->isSelected(), after == u"kirim");
        // The selected card stays at full strength and the other one dims. With both directions
        // shown, neither does.
        QCOMPARE(cards->expenses()->isDimmed(), after == u"kirim");
        QCOMPARE(cards->incomes()->isDimmed(), false);
        // isDimmed() changes at once but the opacity is animated, so the clock has to pass the
        // whole fade before the final value can be compared.
        rig.tc->advance(FeedSummaryCard::fadeMs);
        QCOMPARE(cards->expenses()->opacity(), after == u"kirim" ? FeedSummaryCard::dimmedOpacity : 1.0);
    }

    // After 90 ms the value lies strictly between full and dimmed, which rules out a jump. Another
    // 90 ms brings it exactly to the dimmed value.
    void fadeRunsOverItsTime() {
        ViewRig rig;
        TransactionsFeedView* view = rig.openView();
        FeedSummaryCard* expenses = view->summaryCards()->expenses();
        press(view->summaryCards()->incomes());
        rig.tc->advance(90);
        QVERIFY(expenses->opacity() < 1.0 && expenses->opacity() > FeedSummaryCard::dimmedOpacity);
        rig.tc->advance(90);
        QCOMPARE(expenses->opacity(), FeedSummaryCard::dimmedOpacity);
    }

    // A 404 for the totals is not an error of the feed: both cards show a dash, while the history
    // is its own request and fills the table.
    void noSummaryShowsDashes() {
        ViewRig rig;
        rig.service.reply("GET", feedtest::clientSummaryRoute, feedtest::Reply::json(404, Json::object()));
        TransactionsFeedView* view = rig.openView();
        QCOMPARE(view->summaryCards()->incomes()->value(), u"\u2014"_s);
        QCOMPARE(view->summaryCards()->expenses()->value(), u"\u2014"_s);
        // The rows still load.
        QCOMPARE(view->table()->model()->items().size(), 3);
    }

    // A single currency is still put into the hidden box, which is why UZS is its text. Currency 7
    // is not among the two offered, so the box is visible with nothing selected and its text is
    // empty. The third currency is labelled by its name, the fallback for a missing code.
    void currencyChoice_data() {
        QTest::addColumn<int>("currencies");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("selected");  // "": nothing preselected
        QTest::newRow("one currency") << 1 << 1 << false << u"UZS"_s;
        QTest::newRow("two") << 2 << 2 << true << u"USD"_s;
        QTest::newRow("not in the list") << 2 << 7 << true << QString();
        QTest::newRow("label by name") << 3 << 3 << true << u"Euro"_s;
    }
    void currencyChoice() {
        QFETCH(int, currencies);
        QFETCH(int, opened);
        QFETCH(bool, shown);
        QFETCH(QString, selected);
        ViewRig rig("OWNER", Json::object(), currencies);
        TransactionsFeedView* view = rig.openView(FeedSource::client, std::nullopt, FeedPeriod::allTime, opened);
        QCOMPARE(view->currencyBox()->isVisible(), shown);
        QCOMPARE(view->currencyChoice()->currentText(), selected);
    }

    // A choice of the currency in use must not reach the service, and a different one must reload
    // once.
    void choosingACurrencyReloadsOnlyWhenItDiffers() {
        ViewRig rig;
        TransactionsFeedView* view = rig.openView();
        QComboBox* box = view->currencyChoice();
        const int before = rig.requests(feedtest::clientHistoryRoute);
        // Calling the signal stands in for the user's pick, since setCurrentIndex() does not emit
        // activated. That is also why the second choice below needs both calls.
        box->activated(0);  // the same currency
        rig.settle();
        QCOMPARE(rig.requests(feedtest::clientHistoryRoute), before);
        box->setCurrentIndex(1);
        box->activated(1);
        rig.settle();
        QCOMPARE(rig.requests(feedtest::clientHistoryRoute), before + 1);
        QVERIFY(rig.query(feedtest::clientSummaryRoute).startsWith(u"currency_id=2&"_s));
        QCOMPARE(box->currentText(), u"USD"_s);
    }

    void clientRowsOpenTheirReceiptOnly() {
        ViewRig rig;
        // The three rows have the ids 7, 8 and 9. The first is an income, the second an expense
        // and the third has no direction, so it takes that of the feed it is in.
        rig.service.handle("GET", feedtest::clientHistoryRoute, [](const devserver::Request&) {
            Json rows = feedviewtest::namedRows(3, 7);
            rows[0]["direction"] = "kirim";
            rows[1]["direction"] = "chiqim";
            rows[2].erase("direction");
            return devserver::Reply::json(200, Json{{"data", rows}});
        });
        TransactionsFeedView* view = rig.openView(FeedSource::client, u"chiqim"_s);
        QListView* list = view->table()->view();
        QCOMPARE(list->model()->rowCount(), 3);
        const QList<FeedItem>& items = view->table()->model()->items();
        // The expense flag comes from the model, the same source that the table uses, so this asks
        // what the table would ask.
        QVERIFY(!view->rowTappable(items[0], view->table()->model()->isExpense(0)));
        clickRow(list, 0);
        QVERIFY(rig.nav.calls.empty());
        clickRow(list, 1);
        // The receipt's number is the row's own id: row 1 has id 8.
        QCOMPARE(rig.nav.moves(), QStringList({u"push /sales/receipt/8"_s}));
        // No direction of its own in a chiqim feed: an expense, negative, red and tappable.
        QVERIFY(view->table()->model()->isExpense(2));
        QCOMPARE(FeedRowDelegate::texts(items[2], true)[4], u"-127 000"_s);
        // Return acts on the current row, so the row is made current first. The receipt opens as
        // it does for a click.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rig.nav.lastLocation(), u"/sales/receipt/9"_s);
    }

    void supplierRowsOpenTheDetailAndReloadWhenChanged_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << true;
        QTest::newRow("closed") << false;
    }
    void supplierRowsOpenTheDetailAndReloadWhenChanged() {
        QFETCH(bool, changed);
        ViewRig rig;
        rig.service.reply(
            "GET", feedtest::supplierHistoryRoute,
            feedtest::Reply::json(200, Json{{"data", {{{"id", 55}, {"amount", 900}, {"direction", "kirim"}}}}}));
        // Stands for what the record reports on closing: true when it was changed, false when it
        // was just closed.
        rig.opener->answer = changed;
        TransactionsFeedView* view = rig.openView(FeedSource::supplier);
        const int before = rig.requests(feedtest::supplierSummaryRoute);
        clickRow(view->table()->view(), 0);
        rig.settle();
        // The opened pair is supplier and transaction. The reply names no supplier, so that id is
        // 0, and the tap still goes through with transaction 55.
        QCOMPARE(rig.opener->opened, (QList<QPair<qint64, qint64>>{{0, 55}}));
        // The reload shows in the totals too: one more summary request after a change, none after
        // a plain close.
        QCOMPARE(rig.requests(feedtest::supplierSummaryRoute), before + (changed ? 1 : 0));
    }

    // Walks one view through empty, error and table. The order matters: the error page can be
    // reached because the feed holds no rows before the failing load.
    void bodyByState() {
        ViewRig rig;
        rig.pages(feedtest::clientHistoryRoute, {0});
        TransactionsFeedView* view = rig.openView();
        QCOMPARE(view->body()->currentWidget(), view->emptyLabel());
        QCOMPARE(view->emptyLabel()->text(), u"Bu davrda kirim-chiqim yo'q"_s);
        // The empty text names the direction that is filtered, so it changes although there are no
        // rows before or after.
        press(view->summaryCards()->expenses());
        rig.settle();
        QCOMPARE(view->emptyLabel()->text(), u"Bu davrda chiqim yo'q"_s);
        QVERIFY(overlaytest::toastTexts(*rig.host).isEmpty());

        // A row that breaks the page: the error with a retry, and a toast each time it fails.
        rig.service.reply("GET", feedtest::clientHistoryRoute,
                          feedtest::Reply::json(200, Json{{"data", {{{"id", 1}, {"amount", "100"}}}}}));
        // The reply is a 200, but its amount is the string "100" and not a number, so it is
        // reading the row that fails and not the request. The message is therefore the general
        // one.
        press(view->refreshButton());
        rig.settle();
        const QString unknown = u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
        QCOMPARE(view->body()->currentWidget(), view->errorView());
        QCOMPARE(view->errorView()->message(), unknown);
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList({unknown}));
        // The first toast is removed, or the check after the retry would be met by the old one and
        // prove nothing.
        rig.host->hideToast();
        press(view->errorView()->retryButton());
        rig.settle();
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList({unknown}));

        // Two good rows are enough to leave the error: the retry button loads again and the table
        // takes its place.
        rig.pages(feedtest::clientHistoryRoute, {2});
        press(view->errorView()->retryButton());
        rig.settle();
        QCOMPARE(view->body()->currentWidget(), view->table());
        QVERIFY(view->refreshButton()->isEnabled());
    }

    // A list shorter than its view asks for pages until the data ends; a longer one when
    // scrolled near its end.
    void pagesByPaintAndScroll() {
        ViewRig rig;
        rig.window->resize(1280, 1600);
        // Four full pages and a short one make 85 rows. The short page is what ends the paging.
        rig.pages(feedtest::clientHistoryRoute, {20, 20, 20, 20, 5});
        TransactionsFeedView* view = rig.openView();
        // Two pages fill the tall view; the third comes only when scrolled.
        QCOMPARE(view->state().page, 2);
        QScrollBar* bar = view->table()->view()->verticalScrollBar();
        // The range has to be longer than the look-ahead distance, otherwise the positions below
        // would be cut to 0 and already lie near the end.
        QVERIFY(bar->maximum() > FeedTableList::loadAheadPx);
        // Ten pixels before the limit nothing is asked, and exactly on it the next page is, so the
        // limit itself counts as near.
        bar->setValue(bar->maximum() - FeedTableList::loadAheadPx - 10);
        rig.settle();
        QCOMPARE(view->state().page, 2);
        bar->setValue(bar->maximum() - FeedTableList::loadAheadPx);
        rig.settle();
        // At least 3 and not exactly 3, because settling may let more than one page arrive.
        QVERIFY(view->state().page >= 3);
        // Each round scrolls to the new end, which has moved down with the rows just added.
        while (view->state().hasMore) {
            bar->setValue(bar->maximum());
            rig.settle();
        }
        QCOMPARE(view->table()->model()->rowCount(), 85);
        // Five requests for five pages: no page was asked twice, however often the list was
        // painted or scrolled.
        QCOMPARE(rig.requests(feedtest::clientHistoryRoute), 5);
        QVERIFY(rig.query(feedtest::clientHistoryRoute).endsWith(u"page=5&per_page=20"_s));
    }

    // Goes from a fixed period to a custom one and back into the picker, checking the chips
    // against the range that is sent.
    void periodChipsAndThePicker() {
        ViewRig rig;
        TransactionsFeedView* view = rig.openView();
        FeedPeriodSelector* chips = view->periodSelector();
        QVERIFY(chips->chip(FeedPeriod::allTime)->isChecked());
        press(chips->chip(FeedPeriod::last14d));
        rig.settle();
        // Fourteen days counting both ends: 21 to 29 February are nine, 1 to 5 March are five.
        QVERIFY(rig.query(feedtest::clientSummaryRoute).endsWith(u"start_date=2024-02-21&end_date=2024-03-05"_s));
        QVERIFY(chips->chip(FeedPeriod::last14d)->isChecked());
        QVERIFY(!chips->chip(FeedPeriod::allTime)->isChecked());
        const int before = rig.requests(feedtest::clientSummaryRoute);
        // A press on the active chip neither loads again nor unchecks it, though a plain checkable
        // button would switch off.
        press(chips->chip(FeedPeriod::last14d));
        rig.settle();
        QCOMPARE(rig.requests(feedtest::clientSummaryRoute), before);
        QVERIFY(chips->chip(FeedPeriod::last14d)->isChecked());

        press(chips->chip(FeedPeriod::custom));
        rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*rig.host);
        QVERIFY(dialog);
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Davrni tanlash"_s));
        auto* first = dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s);
        auto* last = dialog->findChild<QCalendarWidget*>(u"rangeLastDay"_s);
        // The first day cannot lie before 1 January 2021 and the last not after 5 March 2024, the
        // end date of the other periods here.
        QCOMPARE(first->minimumDate(), QDate(2021, 1, 1));
        QCOMPARE(last->maximumDate(), QDate(2024, 3, 5));
        // Opening the picker is not yet a choice, so the custom chip stays unchecked until the
        // dialog is confirmed.
        QVERIFY(!chips->chip(FeedPeriod::custom)->isChecked());
        first->setSelectedDate(QDate(2024, 1, 10));
        last->setSelectedDate(QDate(2024, 2, 20));
        press(overlaytest::button(dialog, u"dateRangeOk"_s));
        rig.settle();
        QVERIFY(rig.query(feedtest::clientSummaryRoute).endsWith(u"start_date=2024-01-10&end_date=2024-02-20"_s));
        // Once confirmed, the chip shows the range itself in place of its name.
        QCOMPARE(chips->chip(FeedPeriod::custom)->text(), u"10.01.2024 \u2014 20.02.2024"_s);
        QVERIFY(chips->chip(FeedPeriod::custom)->isChecked());

        // Open again: the range is preselected; cancelling changes nothing.
        press(chips->chip(FeedPeriod::custom));
        rig.settle();
        dialog = overlaytest::topDialog(*rig.host);
        QCOMPARE(dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s)->selectedDate(), QDate(2024, 1, 10));
        // Escape has to leave both the request count and the range in the state as they were.
        const int requests = rig.requests(feedtest::clientSummaryRoute);
        QTest::keyClick(dialog, Qt::Key_Escape);
        rig.settle();
        QCOMPARE(rig.requests(feedtest::clientSummaryRoute), requests);
        QCOMPARE(view->state().range, (FeedDateRange{QDate(2024, 1, 10), QDate(2024, 2, 20)}));
    }

    void theModelUnderTheTester() {
        ViewRig rig;
        rig.pages(feedtest::clientHistoryRoute, {20, 20, 3});
        TransactionsFeedView* view = rig.openView();
        // The tester listens to the model from here on and turns a broken row signal or index into
        // a test failure, so the paging and the filter below run under its eye.
        QAbstractItemModelTester tester(view->table()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QScrollBar* bar = view->table()->view()->verticalScrollBar();
        while (view->state().hasMore) {
            bar->setValue(bar->maximum());
            rig.settle();
        }
        // Pages of 20, 20 and 3 are appended to 43 rows.
        QCOMPARE(view->table()->model()->rowCount(), 43);
        // A filter replaces the rows and does not append: the model shrinks from 43 to the first
        // page of 20, the step in which a wrong reset would show.
        press(view->summaryCards()->incomes());
        rig.settle();
        QCOMPARE(view->table()->model()->rowCount(), 20);
    }
};

BEXLORA_TEST(TransactionsFeedViewTest)
#include "transactions_feed_view_test.moc"
