/*
 * Runs the products tab against a scripted service: each test prepares replies, presses real
 * widgets or changes the shared query, lets the rig settle, and then reads the query, the requests
 * made or the texts shown. Replies have to be in place before the action that sends the request,
 * and results are read only after settling. The first class checks texts and rows without a tab,
 * the second the lock, the toolbar and the stock view, and the third the filter chips with their
 * search.
 */
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/presentation/stats_stock_view.h"

#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_blocks.h"
#include "features/statistics/presentation/stats_filter_search.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_period_button.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::StatsRig;

namespace {
// One answer for all the stock tests. The second supplier group has neither id nor name, and there
// is no block for losses or coverage; tests below depend on both gaps.
Json stockAnswer() {
    return Json{{"data",
                 {{"dead_days", 45},
                  {"stock_value", {{"cost", 1000}, {"selling", 1500}, {"margin", 500}, {"margin_percent", 12.345}}},
                  {"out_of_stock", {{"count", 1}, {"items", {{{"name", "Non"}, {"code", "N1"}, {"quantity", 0}}}}}},
                  {"low_stock",
                   {{"count", 2},
                    {"items",
                     {{{"name", "Olma"}, {"quantity", 2.5}, {"threshold", 5}},
                      {{"name", "Nok"}, {"quantity", 1}, {"threshold", 3}}}}}},
                  {"dead_stock",
                   {{"count", 1}, {"amount", 300}, {"items", {{{"name", "Tuz"}, {"quantity", 4}, {"value", 300}}}}}},
                  {"by_supplier",
                   {{{"supplier_id", 7}, {"supplier_name", "Ali"}, {"products", 3}, {"value", 900}},
                    {{"products", 1}, {"value", 100}}}}}}};
}

StatsProductsTab* mountTab(StatsRig& rig) { return rig.mount(new StatsProductsTab(rig.container(), rig.window.get())); }
// Changes the query from outside the tab, so a test can see whether the tab follows.
ProductStatsQueryController& query(StatsRig& rig) { return rig.container().notifier(productStatsQueryProvider); }
// The tab in the stock view, chosen once the shop's query has settled.
StatsProductsTab* mountStock(StatsRig& rig) {
    // Goes through the real button, and settles afterwards; a test must therefore set its reply
    // before calling this.
    StatsProductsTab* tab = mountTab(rig);
    tab->viewButton(ProductStatsView::stock)->click();
    rig.settle();
    return tab;
}

// Ids count from 1 while rows count from 0: for "Ali" and "Vali", row 1 is Vali with id 2.
Json optionsOf(QStringList names) {
    Json list = Json::array();
    for (int i = 0; i < names.size(); ++i) list.push_back(Json{{"id", i + 1}, {"name", names[i].toStdString()}});
    return Json{{"data", list}};
}

// Reads the tooltip because the chip's own text may be cut short. A checked chip gets " [x]" at
// the end, so one comparison covers both name and state.
QStringList chipTexts(StatsProductsTab* tab) {
    QStringList out;
    for (AppButton* chip : tab->chips()) out << chip->toolTip() + (chip->isChecked() ? u" [x]"_s : QString());
    return out;
}

// The index follows the order of the chips: 0 supplier, 1 product, 2 client. The press only starts
// the coroutine, so the dialog is looked up after settling.
FilterSearchDialog* openSearch(StatsRig& rig, StatsProductsTab* tab, int chip) {
    tab->chips()[chip]->click();
    rig.settle();
    return qobject_cast<FilterSearchDialog*>(rig.host->topDialog()->content());
}

QStringList shownOptions(FilterSearchDialog* dialog) {
    QStringList out;
    for (int i = 0; i < dialog->list()->count(); ++i) out << dialog->list()->item(i)->text();
    return out;
}

QString searchedFor(const StatsRig& rig) {
    // Skips the seven characters of "search=", so "search=olm" gives "olm" and an empty search
    // gives an empty string.
    for (const QString& item : rig.queryOf("GET", statstest::productFilterOptionsRoute))
        if (item.startsWith(u"search="_s)) return item.mid(7);
    // Tells a request without any search parameter from one with an empty search.
    return u"?"_s;
}

// Joins title, detail and value with bars. A missing detail leaves its place empty, as in
// "Non||0", so it cannot be mistaken for a missing value.
QStringList rowsOf(StatsSection* section) {
    QStringList out;
    auto* model = static_cast<ProductStatRowsModel*>(section->rowsView()->model());
    for (int i = 0; i < model->rowCount(); ++i) {
        const ProductStatRow* row = model->rowAt(i);
        out << row->shownTitle() + u'|' + row->detail.value_or(QString()) + u'|' + row->value;
    }
    return out;
}
}  // namespace

class StockViewTextsTest : public QObject {
    Q_OBJECT
private slots:
    void theFiguresReadAsShown_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // A whole percentage has no decimals and any other is given one: 12.345 reads 12.3.
        QTest::newRow("whole margin") << marginPercentText(25) << u"25%"_s;
        QTest::newRow("fractional margin") << marginPercentText(12.345) << u"12.3%"_s;
        // Averages have two decimals, so 0.004 would read 0.00 and look like no sales at all; it
        // is shown as below 0.01, and 0.00 is kept for a true zero.
        QTest::newRow("tiny average") << coverageAverageText(0.004) << u"<0.01"_s;
        QTest::newRow("no average") << coverageAverageText(0) << u"0.00"_s;
        QTest::newRow("large average, no groups") << coverageAverageText(1234.5) << u"1234.50"_s;
        // Days are rounded up, so 12.1 reads 13, while a whole 3 stays 3.
        QTest::newRow("days rounded up") << coverageDaysText(12.1) << u"≈ 13 kun"_s;
        QTest::newRow("whole days") << coverageDaysText(3) << u"≈ 3 kun"_s;
        QTest::newRow("no days") << coverageDaysText(0) << u"≈ 0 kun"_s;
        // Anything below zero is held at 0.
        QTest::newRow("negative days") << coverageDaysText(-2) << u"≈ 0 kun"_s;
    }
    void theFiguresReadAsShown() {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    void theRowsOfEachBlock() {
        ProductStatistics stats = ProductStatistics::fromJson(stockAnswer());
        const QList<ProductStatRow> low = stockFilterRows(stats, StockFilter::lowStock, u"UZS"_s);
        QCOMPARE(low.size(), 2);
        // A whole quantity is written without decimals and a fractional one with two, hence 2.5
        // against 5 reads "2.50 / 5".
        QCOMPARE(low[0].value, u"2.50 / 5"_s);
        QCOMPARE(low[1].value, u"1 / 3"_s);
        const QList<ProductStatRow> dead = stockFilterRows(stats, StockFilter::deadStock, u"UZS"_s);
        // For dead stock the quantity moves to the detail, and the value is the money with the
        // currency passed in.
        QCOMPARE(dead[0].detail, u"4"_s);
        QCOMPARE(dead[0].value, u"300 UZS"_s);
        QVERIFY(!dead[0].valueColor);

        const QList<ProductStatRow> groups = supplierGroupRows(stats.bySupplier, u"UZS"_s);
        QCOMPARE(groups[0].title, u"Ali"_s);
        QVERIFY(groups[0].tappable);
        // Neither name nor id: "Boshqa", and nothing to open.
        QCOMPARE(groups[1].title, u"Boshqa"_s);
        QVERIFY(!groups[1].tappable);

        ProductBlock loss;
        loss.items << ProductStatItem{u"Qand"_s, u"Q"_s, 1, 90, 100, 0, 10};
        const QList<ProductStatRow> losing = negativeMarginRows(loss, u"UZS"_s);
        // The detail sets 90 against 100 and the value is their difference with its minus sign, so
        // a loss reads as a negative amount.
        QCOMPARE(losing[0].detail, u"90 UZS / 100 UZS"_s);
        QCOMPARE(losing[0].value, u"-10 UZS"_s);
    }
};

class StatsProductsTabTest : public QObject {
    Q_OBJECT
private slots:
    // Whichever view was chosen before, the lock is all there is and nothing is asked.
    void aSellerWithoutTheRightSeesOnlyTheLock() {
        // The seller holds the general statistics right but not the one for products, so this also
        // shows that the general right is not enough here.
        StatsRig rig(u"SELLER"_s, Json{{"view-statistics", true}});
        // Set before the tab exists, since the query does not belong to the tab and may already
        // name any view.
        query(rig).setView(ProductStatsView::stock);
        StatsProductsTab* tab = mountTab(rig);
        QVERIFY(!tab->showsContent());
        QCOMPARE(tab->noAccess()->text()->text(), StatsStrings::productNoAccess());
        // No request at all means that neither a view nor its loader was made, because build()
        // runs only with the right.
        QCOMPARE(rig.requests(statstest::productStatisticsRoute), 0);
    }

    void theToolbarFollowsTheView() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productStatisticsRoute, devserver::Reply::json(200, stockAnswer()));
        StatsProductsTab* tab = mountTab(rig);
        QVERIFY(tab->showsContent());
        QVERIFY(tab->viewButton(ProductStatsView::sales)->isChecked());
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents, which is what render() sets.
        QVERIFY(!tab->periodButton()->isHidden());
        QCOMPARE(tab->periodButton()->label(), u"Bugun"_s);
        QVERIFY(!qobject_cast<StockView*>(tab->view()));

        tab->viewButton(ProductStatsView::stock)->click();
        rig.settle();
        QCOMPARE(rig.container().read(productStatsQueryProvider).view, ProductStatsView::stock);
        QVERIFY(tab->viewButton(ProductStatsView::stock)->isChecked());
        QVERIFY(tab->periodButton()->isHidden());
        QVERIFY(qobject_cast<StockView*>(tab->view()));

        // A period chosen elsewhere is read back by the button.
        tab->viewButton(ProductStatsView::kirim)->click();
        // The label expected below is "yesterday", so the rig's day is 15 March 2024.
        query(rig).setRange(QDate(2024, 3, 14), std::nullopt);
        rig.settle();
        QVERIFY(!tab->periodButton()->isHidden());
        QCOMPARE(tab->periodButton()->label(), u"Kecha"_s);
        QVERIFY(!qobject_cast<StockView*>(tab->view()));
    }

    void theStockViewShowsTheChosenTile() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productStatisticsRoute, devserver::Reply::json(200, stockAnswer()));
        StatsProductsTab* tab = mountStock(rig);
        auto* view = qobject_cast<StockView*>(tab->view());
        QVERIFY(view);
        rig.settle();
        QVERIFY(!view->showsSpinner());
        QCOMPARE(view->tile(StockFilter::outOfStock)->countText(), u"1"_s);
        QCOMPARE(view->tile(StockFilter::lowStock)->countText(), u"2"_s);
        QCOMPARE(view->tile(StockFilter::deadStock)->subtitleText(), u"300 UZS"_s);
        QVERIFY(view->tile(StockFilter::outOfStock)->isSelected());
        // The item also has the code N1, but its detail stays empty in this list.
        QCOMPARE(rowsOf(view->selectedSection()), QStringList{u"Non||0"_s});

        // A real mouse press on the tile moves the selection and swaps the heading, the hint and
        // the rows of the one section below.
        QTest::mouseClick(view->tile(StockFilter::deadStock), Qt::LeftButton);
        QVERIFY(view->tile(StockFilter::deadStock)->isSelected());
        QVERIFY(!view->tile(StockFilter::outOfStock)->isSelected());
        QCOMPARE(view->selectedSection()->titleLabel()->text(), StatsStrings::deadStock());
        // The 45 comes from dead_days in the answer.
        QCOMPARE(view->selectedSection()->subtitleLabel()->text(), StatsStrings::deadStockHint(45));
        QCOMPARE(rowsOf(view->selectedSection()), QStringList{u"Tuz|4|300 UZS"_s});

        // No loss, no coverage: the right column holds the suppliers alone.
        QVERIFY(!view->negativeMarginSection());
        QVERIFY(!view->coverageSection());
        QCOMPARE(rowsOf(view->supplierSection()),
                 (QStringList{u"Ali|3 ta mahsulot|900 UZS"_s, u"Boshqa|1 ta mahsulot|100 UZS"_s}));
        // The group without an id goes first, because the check is that nothing has been opened
        // yet. The next row has supplier_id 7 and opens that supplier.
        emit view->supplierSection()->rowActivated(1);
        QVERIFY(rig.nav.calls.empty());
        emit view->supplierSection()->rowActivated(0);
        QCOMPARE(rig.nav.lastLocation(), u"/suppliers/7"_s);

        // Leaving and coming back starts again at out of stock.
        tab->viewButton(ProductStatsView::sales)->click();
        tab->viewButton(ProductStatsView::stock)->click();
        rig.settle();
        // Fetched again because the tab deleted the earlier StockView when the view changed; the
        // old pointer is no longer valid. The new object is also why the selected tile is back at
        // its start.
        view = qobject_cast<StockView*>(tab->view());
        QCOMPARE(view->selected(), StockFilter::outOfStock);
    }

    void aFailedLoadOffersARetry() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productStatisticsRoute,
                          devserver::Reply::json(422, Json{{"message", "Xato"}}));
        // Must stand before the load that logs the message. Qt Test also fails the test if the
        // message never comes, so this checks the logging too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*product-statistics"_s));
        StatsProductsTab* tab = mountStock(rig);
        auto* view = qobject_cast<StockView*>(tab->view());
        rig.settle();
        QVERIFY(!view->errorView()->isHidden());
        QVERIFY(!view->showsSpinner());
        // The good reply is put in place before the retry is pressed, so only the second attempt
        // can succeed.
        rig.service.reply("GET", statstest::productStatisticsRoute, devserver::Reply::json(200, stockAnswer()));
        // Counted from here, since mounting has already sent requests of its own; the check is
        // that one press asks exactly once more.
        const int asked = rig.requests(statstest::productStatisticsRoute);
        view->errorView()->retryButton()->click();
        rig.settle();
        QCOMPARE(rig.requests(statstest::productStatisticsRoute), asked + 1);
        QVERIFY(view->errorView()->isHidden());
        QVERIFY(view->columns());
    }

    // With only the suppliers on the right at 900 wide, the left column keeps its half.
    void theLeftColumnKeepsItsHalf() {
        StatsRig rig;
        Json answer = stockAnswer();
        // Without by_supplier the answer has nothing left for the right column, the case in which
        // the left column must still not spread over the full width.
        answer["data"].erase("by_supplier");
        rig.service.reply("GET", statstest::productStatisticsRoute, devserver::Reply::json(200, answer));
        StatsProductsTab* tab = mountStock(rig);
        auto* view = qobject_cast<StockView*>(tab->view());
        rig.settle();
        QVERIFY(!view->supplierSection());
        view->columns()->resize(900, 1200);
        QVERIFY(view->columns()->sideBySide());
        // The columns are 16 apart, so each gets (900 - 16) / 2 = 442.
        QCOMPARE(view->stockValueCard()->width(), (900 - 16) / 2);
        // At 600 the columns stack, and the card takes the whole width.
        view->columns()->resize(600, 1600);
        QVERIFY(!view->columns()->sideBySide());
        QCOMPARE(view->stockValueCard()->width(), 600);
    }
};

class StatsProductFiltersTest : public QObject {
    Q_OBJECT
private slots:
    void theChipsFollowTheQuery() {
        StatsRig rig;
        StatsProductsTab* tab = mountTab(rig);
        // The query starts in the sales view with no filter, which gives all three chips with
        // their "all" texts.
        QCOMPARE(chipTexts(tab), (QStringList{u"Yetkazuvchi: Barcha yetkazib beruvchilar"_s,
                                              u"Mahsulot: Barcha mahsulotlar"_s, u"Mijoz: Barchasi"_s}));
        query(rig).setSupplier(ProductFilterOption{7, u"Ali"_s});
        query(rig).setProduct(ProductFilterOption{8, u"Olma"_s});
        rig.settle();
        QCOMPARE(chipTexts(tab),
                 (QStringList{u"Yetkazuvchi: Ali [x]"_s, u"Mahsulot: Olma [x]"_s, u"Mijoz: Barchasi"_s}));
        QVERIFY(!tab->chipClears()[0]->isHidden());
        // A clear mark shows only beside a filter that is set; the client has none.
        QVERIFY(tab->chipClears()[2]->isHidden());

        // Clearing the supplier takes its product with it.
        tab->chipClears()[0]->click();
        rig.settle();
        // Every change of the query makes new chips, so they are read from the tab again and never
        // kept across a settle.
        QCOMPARE(chipTexts(tab)[0], u"Yetkazuvchi: Barcha yetkazib beruvchilar"_s);
        QCOMPARE(chipTexts(tab)[1], u"Mahsulot: Barcha mahsulotlar"_s);

        // The client chip belongs to the sales view alone.
        tab->viewButton(ProductStatsView::kirim)->click();
        rig.settle();
        QCOMPARE(tab->chips().size(), 2);
    }

    // Typing "o", "ol", "olm" within the pause asks once, for "olm"; the option chosen is the filter.
    void theSearchWaitsForAPauseAndPicks() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productFilterOptionsRoute,
                          devserver::Reply::json(200, optionsOf({u"Ali"_s, u"Vali"_s})));
        StatsProductsTab* tab = mountTab(rig);
        // Set so that the product search has a supplier to narrow it, checked below as
        // supplier_id=7.
        query(rig).setSupplier(ProductFilterOption{7, u"Ali"_s});
        rig.settle();
        FilterSearchDialog* dialog = openSearch(rig, tab, 1);
        QVERIFY(dialog);
        // Opening the dialog searches at once, with an empty text, so there is a list before
        // anything is typed.
        QCOMPARE(rig.requests(statstest::productFilterOptionsRoute), 1);
        QCOMPARE(searchedFor(rig), QString());
        QVERIFY(rig.queryOf("GET", statstest::productFilterOptionsRoute).contains(u"supplier_id=7"_s));
        QCOMPARE(shownOptions(dialog), (QStringList{u"Ali"_s, u"Vali"_s}));

        // The keys come 100 ms apart and each one starts the pause again, so the 300 ms spent
        // typing send nothing.
        for (const char* typed : {"o", "l", "m"}) {
            QTest::keyClicks(dialog->field(), QString::fromLatin1(typed));
            rig.tc->clock().advance(100);
        }
        QCOMPARE(rig.requests(statstest::productFilterOptionsRoute), 1);
        // A full pause after the last key lets the one search go out.
        rig.tc->clock().advance(FilterSearchDialog::debounceMs);
        rig.settle();
        QCOMPARE(rig.requests(statstest::productFilterOptionsRoute), 2);
        QCOMPARE(searchedFor(rig), u"olm"_s);

        dialog->choose(1);
        rig.settle();
        QCOMPARE(rig.container().read(productStatsQueryProvider).product, (ProductFilterOption{2, u"Vali"_s}));
        // Choosing a product leaves the supplier in place, whereas clearing the supplier takes the
        // product away.
        QCOMPARE(rig.container().read(productStatsQueryProvider).supplier, (ProductFilterOption{7, u"Ali"_s}));
    }

    void anOlderAnswerArrivingLastIsDropped() {
        StatsRig rig;
        // This first answer is held back for 1000 ms on the service's own clock, so the dialog's
        // clock can move on while it is still under way.
        rig.service.reply("GET", statstest::productFilterOptionsRoute,
                          devserver::Reply::json(200, optionsOf({u"Eski"_s})).after(1000));
        StatsProductsTab* tab = mountTab(rig);
        FilterSearchDialog* dialog = openSearch(rig, tab, 0);
        QVERIFY(dialog->loading());
        // Meant for the second request alone; the first keeps the slow answer it was given.
        rig.service.reply("GET", statstest::productFilterOptionsRoute,
                          devserver::Reply::json(200, optionsOf({u"Yangi"_s})));
        QTest::keyClicks(dialog->field(), u"a"_s);
        rig.tc->clock().advance(FilterSearchDialog::debounceMs);
        rig.settle();
        QCOMPARE(shownOptions(dialog), QStringList{u"Yangi"_s});
        // Lets the slow answer arrive after the newer one is shown. The list must not go back to
        // it, and the dialog must not be left loading.
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(shownOptions(dialog), QStringList{u"Yangi"_s});
        QVERIFY(!dialog->loading());
    }

    void aFailingSearchFindsNothing() {
        StatsRig rig;
        rig.service.reply("GET", statstest::productFilterOptionsRoute,
                          devserver::Reply::json(422, Json{{"message", "Xato"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*filter-options"_s));
        StatsProductsTab* tab = mountTab(rig);
        FilterSearchDialog* dialog = openSearch(rig, tab, 2);
        QVERIFY(!dialog->loading());
        // A failed search looks the same as an empty one: the dialog shows the "nothing found"
        // text and stops loading.
        QVERIFY(!dialog->emptyLabel()->isHidden());
        QCOMPARE(dialog->emptyLabel()->text(), u"Hech narsa topilmadi"_s);
        // Closing without a choice changes nothing.
        dialog->cancelButton()->click();
        rig.settle();
        // An empty optional here means that pickFilter() left without calling applyFilter().
        QVERIFY(!rig.container().read(productStatsQueryProvider).client);
    }
};

// As these Q_OBJECT classes live in a .cpp, the moc output has to be included at the end.
BEXLORA_TEST(StockViewTextsTest)
BEXLORA_TEST(StatsProductFiltersTest)
BEXLORA_TEST(StatsProductsTabTest)
#include "stats_products_tab_test.moc"
