/*
 * Checks the sales view at two levels. SalesViewRowsTest feeds parsed JSON straight into the row
 * builders and compares the resulting texts. SalesViewTest mounts the products tab on a StatsRig
 * with canned service replies, lets it settle, and inspects the cards, the requests sent and the
 * navigation. Replies and expected log messages have to be set before the step that triggers the
 * request. The view replaces its cards when it renders, so the tests fetch a card again through
 * the view after each change.
 */
#include "features/statistics/presentation/stats_sales_view.h"

#include "features/sales/sales_routes.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/statistics_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::StatsRig;

namespace {
// One constant serves for setting the reply, counting requests and reading the sent query, so the
// three cannot drift apart.
const QString feedRoute = u"api/mobile/monitoring/{shop}/transactions/history"_s;

// Wraps items and totals in the data envelope. The same shape serves as a service reply and as
// direct input to DailyProductSales::fromJson.
Json dailyAnswer(Json items, Json totals) { return Json{{"data", {{"items", items}, {"totals", totals}}}}; }

// A page of the clients' feed, every row a sale (it carries its profit).
Json feedPage(int rows) {
    // Ids start at 100 so that a sale id cannot be mistaken for a row number: row 1 has id 101.
    // Amounts are negative, as -1000 for the first row, so the expected 1 000 UZS also proves that
    // the sign is dropped.
    Json list = Json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back(Json{{"id", 100 + i},
                            {"amount", -1000 * (i + 1)},
                            {"date", "2024-03-15T08:30:00Z"},
                            {"client", {{"id", i + 1}, {"name", "Mijoz " + std::to_string(i + 1)}}},
                            {"profit", 100 * (i + 1)}});
    return Json{{"data", list}};
}

// Flattens a row to title|detail|value, with |profit added when profitLine gives one. A row
// without profit thus has three parts, not an empty fourth. The item code is not included and has
// to be checked through subline().
QString salesRow(const ProductStatRow& r) {
    const std::optional<ProfitLine> profit = profitLine(r.profit, r.currencyCode);
    return r.shownTitle() + u'|' + r.detail.value_or(QString()) + u'|' + r.value +
           (profit ? u'|' + profit->text : QString());
}

QStringList salesRowsOf(ProductStatRowsModel* model) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i) out << salesRow(*model->rowAt(i));
    return out;
}

// Goes through the whole tab instead of building SalesView directly, so the tab's choice of view
// is covered too. Settling before the cast lets the first replies reach the cards.
SalesView* mountSales(StatsRig& rig) {
    auto* tab = rig.mount(new StatsProductsTab(rig.container(), rig.window.get()));
    rig.settle();
    auto* view = qobject_cast<SalesView*>(tab->view());
    Q_ASSERT(view);
    return view;
}
}  // namespace

class SalesViewRowsTest : public QObject {
    Q_OBJECT
private slots:
    void aSaleShowsItsAbsoluteAmountAndSignedProfit_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("loss in red")
            << R"({"id":1,"amount":-25000,"date":"2024-03-15T08:30:00Z","client":{"name":"Ali"},"profit":-1200})"
            << u"Ali|15.03.2024 13:30|25 000 UZS|−1 200 UZS"_s;
        // Zero is the boundary case: it gets a plus sign and the positive tone, not the look of a
        // missing profit.
        QTest::newRow("zero profit is a gain")
            << R"({"id":2,"amount":500,"date":"2024-03-15T08:30:00Z","client":{"name":"Vali"},"profit":0})"
            << u"Vali|15.03.2024 13:30|500 UZS|+0 UZS"_s;
        // An empty client name and an unparsable date both become dashes. With no profit in the
        // JSON, the text ends after the amount.
        QTest::newRow("no client, no date")
            << R"({"id":3,"amount":10,"date":"kecha","client":{"name":""}})" << u"—|—|10 UZS"_s;
    }
    void aSaleShowsItsAbsoluteAmountAndSignedProfit() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // Fixes the local zone so that the result does not depend on the machine: 08:30 UTC plus
        // five hours is 13:30.
        statstest::Zone zone("Asia/Tashkent");
        const feed::FeedItem item = feed::FeedItem::fromJson(Json::parse(json.toStdString()));
        const QList<ProductStatRow> rows = salesHistoryRows({item}, u"UZS"_s);
        QCOMPARE(salesRow(rows[0]), expected);
        QVERIFY(rows[0].tappable);
        const std::optional<ProfitLine> profit = profitLine(rows[0].profit, rows[0].currencyCode);
        // The guard also protects the dereference, since the row without profit has no profit line
        // to take a tone from.
        if (item.profit) QCOMPARE(profit->tone, *item.profit < 0 ? StatsTone::error : StatsTone::positive);
    }

    void theDailyTotalCountsProductsAndUnits() {
        // The totals say 3 products while just one item is listed, so the total row can pass only
        // by using the totals and not by counting rows. The item has no profit, which keeps its
        // expected text at three parts.
        const DailyProductSales sales = DailyProductSales::fromJson(
            dailyAnswer(Json::array({{{"name", "Olma"}, {"code", "A1"}, {"qty", 1500}, {"revenue", 30000}}}),
                        {{"products", 3}, {"qty", 2500}, {"revenue", 45000}, {"profit", 5000}}));
        const QList<ProductStatRow> rows = dailySaleRows(sales, u"UZS"_s);
        QCOMPARE(salesRow(rows[0]), u"Olma|1 500 dona sotilgan|30 000 UZS"_s);
        // The code is joined to the units in the subline alone, which is why salesRow above does
        // not show it.
        QCOMPARE(rows[0].subline(), u"A1 • 1 500 dona sotilgan"_s);
        QCOMPARE(salesRow(dailySalesTotalRow(sales.totals, u"UZS"_s)),
                 u"Jami|3 ta mahsulot • 2 500 dona sotilgan|45 000 UZS|+5 000 UZS"_s);
    }
};

class SalesViewTest : public QObject {
    Q_OBJECT
private slots:
    // Sends no items and an empty totals object, then changes the period and the language around
    // that same empty answer.
    void noSalesReadsByTheLengthOfThePeriod() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productDailyRoute,
                          devserver::Reply::json(200, dailyAnswer(Json::array(), Json::object())));
        SalesView* view = mountSales(rig);
        QVERIFY(view->dailyCard());
        QCOMPARE(view->dailyCard()->emptyLabel()->text(), u"Bu kunda savdo bo'lmagan"_s);
        // Without items the card returns before building the headline, so the accessor stays null.
        QVERIFY(!view->dailyCard()->headline());

        // Setting an end date turns the query from a single day into a period, and the empty text
        // has to change with it.
        rig.container().notifier(productStatsQueryProvider).setRange(QDate(2024, 3, 1), QDate(2024, 3, 15));
        rig.settle();
        QCOMPARE(view->dailyCard()->emptyLabel()->text(), u"Bu davrda savdo bo'lmagan"_s);

        // Made again in another language.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Nothing settles after this call, so the card must have been rebuilt by the time it
        // returns. The language is global, and the scope guard puts it back even when a failed
        // comparison leaves the test early.
        l10n::setLanguage(u"ru");
        QCOMPARE(view->dailyCard()->emptyLabel()->text(), u"За этот период продаж не было"_s);
        QCOMPARE(view->dailyCard()->titleLabel()->text(), u"Продажи"_s);
    }

    // The totals leave out profit and cost, and the second item leaves out its profit. The
    // headline must then show two dashes, while the row for that item simply drops its profit
    // part.
    void theDailyCardShowsTotalsItemsAndDashes() {
        StatsRig rig;
        rig.service.reply(
            "GET", statstest::productDailyRoute,
            devserver::Reply::json(
                200, dailyAnswer(Json::array({{{"name", "Olma"}, {"qty", 2}, {"revenue", 3000}, {"profit", -100}},
                                              {{"name", "Nok"}, {"qty", 1}, {"revenue", 1000}}}),
                                 {{"products", 2}, {"qty", 3}, {"revenue", 4000}})));
        SalesView* view = mountSales(rig);
        DailySalesCard* card = view->dailyCard();
        QVERIFY(card->headline());
        QCOMPARE(card->headline()->valueText(), u"4 000 UZS"_s);
        // Counts dashes among the labels instead of checking positions, so the test does not
        // depend on the order of the profit and cost lines.
        QStringList figures;
        for (QLabel* label : card->headline()->rowLabels()) figures << label->text();
        QVERIFY2(figures.count(u"—"_s) == 2, qPrintable(figures.join(u',')));
        QCOMPARE(salesRowsOf(card->itemRows()),
                 (QStringList{u"Olma|2 dona sotilgan|3 000 UZS|−100 UZS"_s, u"Nok|1 dona sotilgan|1 000 UZS"_s}));
        QCOMPARE(salesRow(*card->totalRow()), u"Jami|2 ta mahsulot • 3 dona sotilgan|4 000 UZS"_s);
        // The value has arrived, so no spinner may remain beside the title.
        QVERIFY(!card->titleSpinnerShown());
    }

    // A failed day keeps the history and the best sellers; the retry asks again.
    void aFailedDayShowsTheCompactError() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productDailyRoute, devserver::Reply::json(422, Json{{"message", "Xato"}}));
        rig.service.reply("GET", feedRoute, devserver::Reply::json(200, feedPage(2)));
        rig.service.reply("GET", statstest::productStatisticsRoute,
                          devserver::Reply::json(200, Json{{"data", Json::object()}}));
        // Registered before mounting, because the message is logged while the first request fails.
        // Qt Test also fails a test whose expected message does not appear, so this line checks
        // the logging as well.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*daily"_s));
        SalesView* view = mountSales(rig);
        QVERIFY(view->dailyCard()->errorView());
        QVERIFY(view->dailyCard()->errorView()->compactLabel());
        QCOMPARE(view->dailyCard()->errorView()->text(), u"Xato"_s);
        QCOMPARE(view->historyCard()->rows()->rowCount(), 2);
        QVERIFY(view->topSellingSection());

        // The good answer must be in place before the click, or the retry would meet the same
        // failure again.
        rig.service.reply("GET", statstest::productDailyRoute,
                          devserver::Reply::json(200, dailyAnswer(Json::array(), Json::object())));
        // Taken just before the click, so the requests made while mounting do not count as the
        // retry.
        const int asked = rig.requests(statstest::productDailyRoute);
        view->dailyCard()->errorView()->retryButton()->click();
        rig.settle();
        QVERIFY(rig.requests(statstest::productDailyRoute) > asked);
        // Asks the view for its card again, since the retry led to a new card, this time without
        // an error view.
        QVERIFY(!view->dailyCard()->errorView());
    }

    // Twenty sales on the feed's first page, five in the preview; a tap opens the sale's receipt.
    void theHistoryPreviewsFiveSales() {
        StatsRig rig;
        rig.service.reply("GET", feedRoute, devserver::Reply::json(200, feedPage(20)));
        SalesView* view = mountSales(rig);
        SalesHistoryCard* history = view->historyCard();
        QVERIFY(history);
        QCOMPARE(history->rows()->rowCount(), 5);
        QCOMPARE(history->rows()->rowAt(0)->value, u"1 000 UZS"_s);
        // A single chosen day goes out as both the start and the end of the range.
        const QStringList sent = rig.queryOf("GET", feedRoute);
        QVERIFY(sent.contains(u"direction=chiqim"_s));
        QVERIFY(sent.contains(u"start_date=2024-03-15"_s));
        QVERIFY(sent.contains(u"end_date=2024-03-15"_s));

        // Emits the section's signal directly, which stands in for a tap. Row 1 must lead to the
        // receipt of sale 101, which proves that the card maps rows to ids.
        emit history->rowActivated(1);
        QCOMPARE(rig.nav.lastLocation(), SalesRoutes::receipt(101));
        history->viewAllButton()->click();
        QCOMPARE(rig.nav.lastLocation(), u"/operation-reports?tab=sales"_s);
    }

    // The history card has no error state, so a failed first load has to end in an empty list with
    // its text visible.
    void aFailedPreviewReadsAsNoSales() {
        StatsRig rig;
        rig.service.reply("GET", feedRoute, devserver::Reply::json(422, Json{{"message", "Xato"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*history"_s));
        SalesView* view = mountSales(rig);
        QCOMPARE(view->historyCard()->rows()->rowCount(), 0);
        // isHidden() tells whether the label itself was hidden, while isVisible() would also
        // depend on its parent windows being shown.
        QVERIFY(!view->historyCard()->emptyLabel()->isHidden());
        QCOMPARE(view->historyCard()->emptyLabel()->text(), u"Bu davrda sotuv yo'q"_s);
    }

    void aClientFilterHidesTheHistoryAndAsksNoFeed() {
        StatsRig rig;
        rig.service.reply("GET", feedRoute, devserver::Reply::json(200, feedPage(3)));
        SalesView* view = mountSales(rig);
        QVERIFY(view->historyCard());
        // The count before filtering is the baseline: it must stay the same while the client
        // filter is set and rise by exactly one once the filter is cleared.
        const int asked = rig.requests(feedRoute);
        rig.container().notifier(productStatsQueryProvider).setClient(ProductFilterOption{5, u"Ali"_s});
        rig.settle();
        QVERIFY(!view->historyCard());
        QVERIFY(view->scopedNote());
        QCOMPARE(view->scopedNote()->text(), StatsStrings::scopedHistoryHidden());
        QCOMPARE(rig.requests(feedRoute), asked);

        rig.container().notifier(productStatsQueryProvider).setClient(std::nullopt);
        rig.settle();
        QVERIFY(view->historyCard());
        QCOMPARE(rig.requests(feedRoute), asked + 1);
    }

    // Takes the section through three answers in turn: a list, an answer without sellers, and a
    // failure. The section has to survive all three.
    void theBestSellersFollowTheirLoader() {
        StatsRig rig;
        rig.service.reply(
            "GET", statstest::productStatisticsRoute,
            devserver::Reply::json(
                200, Json{{"data",
                           {{"top_selling",
                             {{{"name", "Olma"}, {"units_sold", 12}, {"revenue", 60000}, {"profit", 0}}}}}}}));
        SalesView* view = mountSales(rig);
        StatsSection* top = view->topSellingSection();
        QVERIFY(top);
        QCOMPARE(top->titleLabel()->text(), u"Eng ko'p sotilgan"_s);
        auto* model = static_cast<ProductStatRowsModel*>(top->rowsView()->model());
        QCOMPARE(salesRowsOf(model), QStringList{u"Olma|12 dona sotilgan|60 000 UZS|+0 UZS"_s});
        // Best-seller rows are not marked tappable and must not be selectable. They also carry no
        // value colour, unlike the daily rows.
        QVERIFY(!(model->flags(model->index(0)) & Qt::ItemIsSelectable));
        QVERIFY(!model->rowAt(0)->valueColor);

        // An empty data object is still a value, so the section stays and shows its empty text
        // instead of an error or a spinner.
        rig.service.reply("GET", statstest::productStatisticsRoute,
                          devserver::Reply::json(200, Json{{"data", Json::object()}}));
        rig.container().invalidate(productStatisticsProvider);
        rig.settle();
        QCOMPARE(view->topSellingSection()->emptyLabel()->text(), u"Bu vaqt mobaynida statistika mavjud emas"_s);

        rig.service.reply("GET", statstest::productStatisticsRoute,
                          devserver::Reply::json(422, Json{{"message", "Xato"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*product-statistics"_s));
        // A failure after a value keeps the value.
        rig.container().invalidate(productStatisticsProvider);
        rig.settle();
        // The value kept here is the empty one from the step before, which shows that having a
        // value matters and not having rows.
        QVERIFY(view->topSellingSection());
    }

    // Differs from the failure above in that no value was loaded before, so the error view takes
    // the section's place. It must be the full form, and the daily card must still be there.
    void aFirstFailureOfTheBestSellersShowsTheFullError() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productStatisticsRoute,
                          devserver::Reply::json(422, Json{{"message", "Xato"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*product-statistics"_s));
        SalesView* view = mountSales(rig);
        QVERIFY(!view->topSellingSection());
        QVERIFY(view->topSellingError());
        QVERIFY(!view->topSellingError()->compactLabel());
        QVERIFY(view->dailyCard());
    }
};

// The test classes are declared in this source file, so the moc output for their Q_OBJECT macros
// has to be included here, after both definitions.
BEXLORA_TEST(SalesViewRowsTest)
BEXLORA_TEST(SalesViewTest)
#include "stats_sales_view_test.moc"
