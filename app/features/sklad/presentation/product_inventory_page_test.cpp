/*
 * Runs the product inventory page and the price history dialog against a scripted service and
 * checks what they ask for, hold and paint. MovementsFixture signs in, picks shop 1, opens a
 * window and fetches product 1; a test then installs its replies before it opens the page or
 * dialog, since loading starts from there. First pages answer at once, while later ones wait 500
 * on the service clock, so a test can look at the state during a load and then advance that clock
 * to let the page in. The text test needs no fixture and calls the formatting functions directly.
 */
#include "features/sklad/presentation/product_inventory_page.h"

#include "core/state/spawn.h"
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/presentation/detail/price_history_dialog.h"
#include "features/sklad/presentation/detail/price_history_list_model.h"
#include "features/sklad/presentation/sklad_paged_list.h"
#include "features/sklad/presentation/stock_movement_row_delegate.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "shared/models/json_io.h"
#include "shared/widgets/error_view.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The ids in both paths have to match the fixture, which selects shop 1 and reads product 1; with
// other ids the handlers would not be reached.
const QString movementsPath = u"api/mobile/shops/1/products/1/stock-movements"_s;
const QString historyPath = u"api/mobile/shops/products/1/price-history"_s;

// Ids count up from firstId, so movementEntries(3, 200) gives 200, 201 and 202.
Json movementEntries(int count, int firstId) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(Json{{"id", firstId + i}, {"quantity", 2}, {"created_at", "2026-03-01T09:30:00Z"}});
    return items;
}

// Whether some pixel of the rectangle is close to the colour (text is antialiased).
bool inventoryPaints(const QImage& image, const QRect& rect, const QColor& colour) {
    // QRect::right() and bottom() are the last pixel inside the rectangle, hence <=. An empty
    // rectangle has no pixels to visit and gives false.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed: 20 + 20 + 19 = 59 still counts as close,
            // 60 does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

// Ids start at page * 100, so 30 rows give 100 to 129 on page 1 and 200 to 229 on page 2. They
// stay distinct across pages as long as count is at most 100.
testkit::Reply movementPage(int page, int last, int count, qint64 delayMs = 0) {
    Json body{{"data", movementEntries(count, page * 100)},
              {"meta", {{"current_page", page}, {"last_page", last}, {"current_stock", 40}}}};
    return testkit::Reply::json(200, body).after(delayMs);
}

// The flag turns true when the dialog's task has finished, so false means the dialog is still
// open. It is a shared pointer taken by value, so the coroutine keeps it alive even if it outlasts
// the test's own copy.
QCoro::Task<> inventoryOpenHistory(ProviderContainer& container, QWidget* context, std::shared_ptr<bool> done) {
    co_await showPriceHistoryDialog(container, context, 1, u"Coca-Cola"_s, false);
    *done = true;
}

struct MovementsFixture {
    MovementsFixture() : rig(true) {
        // The session, the shop and the capabilities are in place before the window is made and
        // the product is read, so neither starts from a half-signed-in state.
        rig.signIn();
        rig.selectShop(1);
        rig.tc->waitForSettled(capabilitiesProvider);
        window = std::make_unique<skladtest::Window>(rig);
        product = rig.run(rig.container().read(skladRepositoryProvider).getProduct(1, 1))->data();
    }
    // The rig is settled on both sides of the container, so that work set off by the container's
    // round gets a round of its own.
    void settle() {
        rig.settle();
        rig.tc->settle();
        rig.settle();
    }
    // Scrolls a tab's list to its end.
    static void toEnd(QWidget* tab) {
        // Setting a scroll bar to the value it already has emits nothing, so a second call in a
        // row is no new scroll; a test that wants another one has to move the bar away first.
        QScrollBar* bar = tab->findChild<SkladPagedList*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    // Counts over both tabs, because the type in the query is not looked at.
    int pagesAsked(int page) const {
        int n = 0;
        for (const devserver::Request& r : rig.service.requests("GET", movementsPath))
            if (r.queryValue(u"page"_s) == QString::number(page)) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the window goes before the rig it was built on.
    // Keep the rig first.
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    SkladProduct product;
};

}  // namespace

class ProductInventoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // An empty expected text stands for "no such line". The loss of -1500 reads without its minus
    // sign, as the word already says it, and a cancelled movement has no profit line even though
    // its profit is set.
    void profitAndEditTexts_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("edit");
        QTest::newRow("loss") << QByteArray(R"({"id":1,"quantity":-3,"profit":-1500})") << u"Zarar: 1 500"_s
                              << QString();
        QTest::newRow("gain") << QByteArray(R"({"id":1,"quantity":-3,"profit":2500})") << u"Foyda: 2 500"_s
                              << QString();
        QTest::newRow("cancelled") << QByteArray(R"({"id":1,"quantity":-3,"profit":-1500,"is_cancelled":true})")
                                   << QString() << QString();
        // A value that reads as a number is grouped, 12000 becoming "12 000", while "abc" passes
        // through unchanged; in the next row a null value becomes a dash.
        QTest::newRow("cost edit")
            << QByteArray(R"({"id":1,"quantity":3,"edits":[{"field":"cost","old_value":"12000","new_value":"abc"}]})")
            << QString() << u"Tahrirlangan : tan narx 12 000 → abc"_s;
        QTest::newRow("quantity edit")
            << QByteArray(R"({"id":1,"quantity":3,"edits":[{"field":"quantity","old_value":"2","new_value":null}]})")
            << QString() << u"Tahrirlangan : miqdor 2 → —"_s;
    }
    void profitAndEditTexts() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, profit);
        QFETCH(QString, edit);
        SkladProduct product;
        product.currencyCode = u"UZS"_s;
        const StockMovementItem item = StockMovementItem::fromJson(Json::parse(entry.toStdString()));
        // value_or() folds a missing text into an empty one, so the table can state both as
        // QString().
        QCOMPARE(stockMovementProfitText(item, product).value_or(QString()), profit);
        QCOMPARE(item.edits.isEmpty() ? QString() : stockMovementEditLine(item.edits.first(), product), edit);
    }

    // With a last page of 3 the end of the list asks for page 2, and page 3 only once page 2
    // is in; a further page is inserted after the rows shown, so the view keeps its place; at
    // page 3 the spinner row goes. A loss reads in the error colour.
    void furtherPagesLoadOneAtATime() {
        MovementsFixture f;
        // Both tabs ask the same path, so the handler tells them apart by type. Sales get two rows
        // and no "meta"; other types get three pages of 30 rows, with pages 2 and 3 delayed.
        f.rig.service.handle("GET", movementsPath, [](const devserver::Request& r) {
            const int page = r.queryValue(u"page"_s).toInt();
            if (r.queryValue(u"type"_s) == u"sale")
                return testkit::Reply::json(
                    200, Json{{"data", Json::array({{{"id", 9}, {"quantity", -2}, {"profit", -1500}},
                                                    {{"id", 10}, {"quantity", -1}, {"profit", 700}}})}});
            return movementPage(page, 3, 30, page > 1 ? 500 : 0);
        });
        auto* page = f.window->setContent(new ProductInventoryPage(f.rig.container(), 1, f.product));
        StockMovementsTab* purchases = page->tab(0);
        // Checks the model's signals and indexes on each change from here on and fails the test on
        // a breach, which covers the later inserts and the removal of the spinner row.
        QAbstractItemModelTester tester(purchases->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.rig.tc->runUntil([purchases] { return purchases->items().size() == 30; }, 10'000));
        f.rig.tc->settle();
        QCOMPARE(purchases->lastPage(), 3);
        QVERIFY(purchases->list()->moreSpinner());

        // Near the end, not at it: the rows at the top stay where they are when page 2 lands.
        SkladPagedList* list = purchases->list();
        QScrollBar* bar = list->verticalScrollBar();
        // The list must scroll further than the near-end zone, or the bar would stand inside that
        // zone from the start and the moves below would show nothing.
        QVERIFY(bar->maximum() > SkladPagedList::nearEndPx);
        // Three moves inside the near-end zone while page 2 is held back: near the end, at the
        // end, near it again. They must add up to one request for page 2 and none for page 3.
        bar->setValue(bar->maximum() - SkladPagedList::nearEndPx / 2);
        MovementsFixture::toEnd(purchases);
        bar->setValue(bar->maximum() - SkladPagedList::nearEndPx / 2);
        f.rig.tc->settle();
        QVERIFY(purchases->isLoadingMore());
        QCOMPARE(f.pagesAsked(2), 1);
        QCOMPARE(f.pagesAsked(3), 0);
        // The offset, the top row and its text are taken while page 2 is still under way, to be
        // compared once it has landed.
        const int offset = bar->value();
        const QModelIndex top = list->indexAt(QPoint(4, 4));
        const QString topText = top.data().toString();
        QSignalSpy resets(purchases->model(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy inserts(purchases->model(), &QAbstractItemModel::rowsInserted);
        // Releases the delayed page 2. The 30 new rows must come as a single insert and without a
        // reset, since a reset would lose the scroll position.
        f.rig.serviceClock.advance(500);
        QVERIFY(f.rig.tc->runUntil([&] { return purchases->items().size() == 60; }, 10'000));
        f.settle();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(bar->value(), offset);
        QCOMPARE(list->indexAt(QPoint(4, 4)).row(), top.row());
        QCOMPARE(list->indexAt(QPoint(4, 4)).data().toString(), topText);

        MovementsFixture::toEnd(purchases);
        f.rig.tc->settle();
        QCOMPARE(f.pagesAsked(3), 1);
        f.rig.serviceClock.advance(500);
        QVERIFY(f.rig.tc->runUntil([&] { return purchases->items().size() == 90; }, 10'000));
        f.settle();
        QVERIFY(!purchases->model()->hasMoreRow());
        // Three pages of 30 rows. The count equals the items, so no extra row is left for the
        // spinner.
        QCOMPARE(purchases->model()->rowCount(), 90);
        QCOMPARE(purchases->currentStock(), 40.0);
        testkit::saveScreenshot(f.window->window.get(), u"card_inventory"_s);

        // The sales tab: a reply without "meta" ends the paging at page 1.
        StockMovementsTab* sales = page->tab(1);
        QCOMPARE(sales->lastPage(), 1);
        QVERIFY(!sales->model()->hasMoreRow());
        page->tabBar()->setCurrentIndex(1);
        f.settle();
        // The optional is dereferenced just below, so the sales rows must have arrived by now; the
        // settling above sees to that.
        const std::optional<StockMovementRowView> loss = sales->model()->rowView(0);
        QCOMPARE(loss->profit, u"Zarar: 1 500"_s);
        QCOMPARE(loss->quantity, u"-2 dona"_s);
        // The loss is painted in the error colour, the gain in green, each where its line goes.
        const QImage shot = sales->list()->viewport()->grab().toImage();
        // parts() is the delegate's own layout, so the test looks where the line belongs and
        // follows any change of the layout.
        const QRect lossRect =
            StockMovementRowDelegate::parts(sales->list()->visualRect(sales->model()->index(0)), *loss).profit;
        const std::optional<StockMovementRowView> gain = sales->model()->rowView(1);
        const QRect gainRect =
            StockMovementRowDelegate::parts(sales->list()->visualRect(sales->model()->index(1)), *gain).profit;
        QVERIFY(inventoryPaints(shot, lossRect, AppColors::errorColor()));
        // Means something only together with the check before it, which proves that the loss line
        // was painted in this rectangle at all.
        QVERIFY(!inventoryPaints(shot, lossRect, QColor(0xFF17B26A)));
        QVERIFY(inventoryPaints(shot, gainRect, QColor(0xFF17B26A)));
        // Scrolling the sales to their end must ask for nothing more, so the one request is that
        // of the first load.
        MovementsFixture::toEnd(sales);
        f.settle();
        int salesAsked = 0;
        for (const devserver::Request& r : f.rig.service.requests("GET", movementsPath))
            if (r.queryValue(u"type"_s) == u"sale") ++salesAsked;
        QCOMPARE(salesAsked, 1);
    }

    // Price history: facets fill the filters, a filter reloads from page 1, and a further page
    // is asked once while it loads.
    // A row that cannot be read (a text where a number stands) fails the page with the REST
    // client's own text for an unreadable answer, in the movements and in the price history.
    void anUnreadableRowSaysSo() {
        MovementsFixture f;
        f.rig.service.reply("GET", movementsPath,
                            testkit::Reply::json(200, Json{{"data", Json::array({{{"id", "x"}, {"quantity", 2}}})}}));
        f.rig.service.reply("GET", historyPath,
                            testkit::Reply::json(200, Json{{"data", Json::array({{{"id", "x"}}})}}));
        auto* page = f.window->setContent(new ProductInventoryPage(f.rig.container(), 1, f.product));
        f.settle();
        const QString unreadable = u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
        auto* shown = page->tab(0)->findChild<ErrorView*>();
        // isVisible() is true only if the ancestors are shown too, so this also proves that the
        // tab has switched to its error view.
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->message(), unreadable);

        auto done = std::make_shared<bool>(false);
        // Spawned and not awaited: the task ends when the dialog closes, and the test has to look
        // into the open dialog.
        spawn(inventoryOpenHistory(f.rig.container(), f.window->page, done), f.window->page);
        f.settle();
        OverlayDialog* dialog = f.window->host->topDialog();
        QVERIFY(dialog);
        QStringList texts;
        // Hidden labels are left out, so a text that is set but not shown does not pass. On
        // failure the texts that were found are printed.
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisible()) texts << l->text();
        QVERIFY2(texts.contains(unreadable), qPrintable(texts.join(u" | "_s)));
    }

    void priceHistoryPagesAndFilters() {
        MovementsFixture f;
        f.rig.service.handle("GET", historyPath, [](const devserver::Request& r) {
            const int page = r.queryValue(u"page"_s).toInt();
            Json items = Json::array();
            // Even rows are sales and odd rows costs, which is why row 1 is expected to read "Tan
            // narx" below. No row carries a unit, hence the expected line about a missing unit.
            for (int i = 0; i < 30; ++i)
                items.push_back(Json{{"id", page * 100 + i},
                                     {"price_type", i % 2 ? "cost" : "sale"},
                                     {"new_price", "15000.00"},
                                     {"new_price_exact", "15000.00"},
                                     {"currency_code", "UZS"}});
            if (page == 1) items[0]["old_price"] = nullptr;
            // The bare 7 among the currencies is no object and must be skipped: the filter ends up
            // with three entries, one ahead of UZS and USD, which puts USD at index 2.
            Json facets{{"currencies", Json::array({{{"id", 1}, {"name", "UZS"}}, {{"id", 2}, {"name", "USD"}}, 7})},
                        {"units", Json::array({{{"id", 1}, {"name", "dona"}}})}};
            return testkit::Reply::json(200, Json{{"data", items}, {"meta", {{"last_page", 2}}}, {"facets", facets}})
                .after(page > 1 ? 500 : 0);
        });
        auto done = std::make_shared<bool>(false);
        spawn(inventoryOpenHistory(f.rig.container(), f.window->page, done), f.window->page);
        f.settle();
        OverlayDialog* dialog = f.window->host->topDialog();
        QVERIFY(dialog);
        auto* list = dialog->findChild<SkladPagedList*>();
        auto* model = qobject_cast<PriceHistoryListModel*>(list->model());
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* currency = dialog->findChild<QComboBox*>(u"currencyFilter"_s);
        QCOMPARE(currency->count(), 3);
        QCOMPARE(currency->itemText(2), u"USD"_s);
        QCOMPARE(dialog->findChild<QComboBox*>(u"typeFilter"_s)->count(), 3);
        const std::optional<PriceHistoryRowView> first = model->rowView(0);
        QCOMPARE(first->newValue, u"15 000 UZS"_s);
        QCOMPARE(first->oldValue, u"—"_s);
        QCOMPARE(first->unitLine, u"Birlik: eski yozuvda ko‘rsatilmagan"_s);
        QCOMPARE(model->rowView(1)->type, u"Tan narx"_s);
        QVERIFY(model->hasMoreRow());
        testkit::saveScreenshot(f.window->window.get(), u"card_price_history"_s);
        QScrollBar* bar = list->verticalScrollBar();
        // Stops 50 short of the end, notes the place, then moves the bar about and back to it.
        // Page 2 is held back meanwhile, so the moves must not ask for it again.
        bar->setValue(bar->maximum() - 50);
        const int offset = bar->value();
        const int topRow = list->indexAt(QPoint(4, 4)).row();
        bar->setValue(bar->maximum());
        bar->setValue(bar->maximum() - 1);
        bar->setValue(offset);
        f.rig.tc->settle();
        // Page 1 on opening and page 2 once.
        QCOMPARE(f.rig.service.count("GET", historyPath), 2);
        QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(model->items().size(), 60);
        QVERIFY(!model->hasMoreRow());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(bar->value(), offset);
        QCOMPARE(list->indexAt(QPoint(4, 4)).row(), topRow);

        currency->setCurrentIndex(2);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // test emits it itself.
        emit currency->activated(2);
        f.settle();
        const devserver::Request last = *f.rig.service.lastRequest("GET", historyPath);
        // The query carries the id that the facets give for USD, and the page starts over at 1.
        QCOMPARE(last.queryValue(u"currency_id"_s), u"2"_s);
        QCOMPARE(last.queryValue(u"page"_s), u"1"_s);
        // The first page for the new filter replaces the 60 rows held before; it is not added to
        // them.
        QCOMPARE(model->items().size(), 30);
        QVERIFY(!*done);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a source file;
// without it the class has no meta-object code to link.
BEXLORA_TEST(ProductInventoryTest)
#include "product_inventory_page_test.moc"
