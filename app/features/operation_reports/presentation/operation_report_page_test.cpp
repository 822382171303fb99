/*
 * Runs the reports page over the fake service and checks what the user sees and which requests
 * were sent. A test registers replies, opens the page, acts through keys, clicks or signals, lets
 * the work settle and then compares widgets with the last request or the number of requests.
 * Counting requests shows that tabs, paging, language and a cancelled dialog don't load
 * needlessly. The dates rest on the rig's clock, which stands on 5 March 2024, and the texts on
 * Uzbek being the language.
 */
#include "features/operation_reports/presentation/operation_report_page.h"

#include "core/state/container.h"
#include "features/operation_reports/operation_reports_routes.h"
#include "features/operation_reports/presentation/report_details_dialog.h"
#include "features/operation_reports/presentation/report_pages_test_support.h"
#include "features/operation_reports/presentation/report_summary.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreportstest;
using namespace opreports;

namespace {

// The page as opened without a link: sales first, tabs by rights, this month.
const OperationReportPageArgs reportsPage{OperationReportTab::sales, false, std::nullopt, FeedPeriod::thisMonth};

// Empty when the page has no tabs, as behind the lock or in the sales history.
QStringList tabTexts(const OperationReportPage* page) {
    QStringList out;
    if (!page->tabs()) return out;
    for (int i = 0; i < page->tabs()->tabBar()->count(); ++i) out << page->tabs()->tabBar()->tabText(i);
    return out;
}

// Returns need two answers, the list and the summary; both are given here with no documents in
// them.
void answerEmptyReturns(Rig& rig) {
    rig.service.reply("GET", returnsRoute, devserver::Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", summaryRoute, devserver::Reply::json(200, Json{{"currency_id", 1}}));
}

// Joins the texts of the labels that aren't empty, so a test can look for a message without
// knowing which label holds it.
QString errorText(const ErrorView* view) {
    QStringList texts;
    for (const QLabel* l : view->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
    return texts.join(u'|');
}

}  // namespace

class OperationReportPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Tabs and the return direction by the seller's rights and the link opened.
    void tabsByRights_data() {
        QTest::addColumn<QByteArray>("permissions");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("type");  // of the current view
        QTest::addColumn<bool>("segment");
        // The link asks for sales, which this seller may not see, so the first tab left,
        // write-offs, opens at index 0.
        QTest::newRow("only write-offs") << R"({"manage-write-offs":true})"_ba << u"tab=sales"_s
                                         << QStringList{u"Spisaniyelar"_s} << 0 << int(OperationReportType::writeOff)
                                         << false;
        // The link's tab is granted but not its return type: index 1 opens with supplier returns,
        // and one return right means no segment.
        QTest::newRow("only supplier returns on the customer link")
            << R"({"manage-supplier-returns":true,"view-product-statistics":true})"_ba
            << u"tab=returns&type=customer_return"_s << QStringList{u"Sotuvlar"_s, u"Qaytarishlar"_s} << 1
            << int(OperationReportType::supplierReturn) << false;
        // Both return rights share one tab with the segment. Without the type in the link the plan
        // would prefer customer returns, so supplier returns here show that the link was followed.
        QTest::newRow("type alone opens supplier returns")
            << R"({"manage-supplier-returns":true,"manage-customer-returns":true})"_ba << u"type=supplier_return"_s
            << QStringList{u"Qaytarishlar"_s} << 0 << int(OperationReportType::supplierReturn) << true;
        // The sales right is the number 1 and not true, so there is no sales tab, and the link to
        // sales opens returns instead.
        QTest::newRow("numbers grant nothing")
            << R"({"view-product-statistics":1,"manage-write-offs":true,"manage-customer-returns":true})"_ba
            << u"tab=sales"_s << QStringList{u"Qaytarishlar"_s, u"Spisaniyelar"_s} << 0
            << int(OperationReportType::customerReturn) << false;
    }
    void tabsByRights() {
        QFETCH(QByteArray, permissions);
        QFETCH(QString, query);
        QFETCH(QStringList, tabs);
        QFETCH(int, current);
        QFETCH(int, type);
        QFETCH(bool, segment);
        // The replies are registered before open(), since the rights and the first report are
        // asked for as the page opens.
        UiRig ui("SELLER", u"seller"_s);
        ui.rig.grant(Json::parse(permissions.toStdString()));
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(0)));
        answerEmptyReturns(ui.rig);
        ui.open(operationReportArgs(QUrlQuery(query)));
        QCOMPARE(tabTexts(ui.page), tabs);
        QCOMPARE(ui.page->tabs()->tabBar()->currentIndex(), current);
        QCOMPARE(int(ui.view()->state().type), type);
        // The toolbar has no segment button at all when the segment isn't offered, so a null
        // pointer is the sign.
        QCOMPARE(ui.view()->toolbar()->segment(OperationReportType::customerReturn) != nullptr, segment);
        // A tab not asked for reads this month.
        QCOMPARE(ui.view()->key().period, FeedPeriod::thisMonth);
    }

    void noAccess() {
        UiRig ui("SELLER", u"seller"_s);
        // A right to another report is not enough for the sales history, although it would open
        // the page with tabs.
        ui.rig.grant(Json{{"manage-write-offs", true}});
        ui.open(salesHistoryArgs());
        QCOMPARE(ui.page->title()->text(), u"Sotuv tarixi"_s);
        QCOMPARE(ui.page->shopName()->text(), u"Bir"_s);
        QVERIFY(ui.page->noAccess()->isVisible());
        QCOMPARE(ui.page->noAccess()->title()->text(),
                 u"Bu hisobotlarni ko‘rish uchun ruxsat yo‘q. Do‘kon egasiga murojaat qiling."_s);
        // The lock is chosen before a report view is built, so no sales were asked for.
        QCOMPARE(ui.rig.service.count("GET", salesRoute), 0);

        UiRig none("SELLER", u"seller"_s);
        // An empty set of rights locks the form with tabs as well.
        none.rig.grant(Json::object());
        none.open(reportsPage);
        QVERIFY(none.page->noAccess()->isVisible());
    }

    void rightsFailureRetries() {
        UiRig ui("SELLER", u"seller"_s);
        ui.rig.service.reply("GET", permissionsRoute, devserver::Reply::json(500, Json{{"message", "Xato yuz berdi"}}));
        ui.open(reportsPage);
        // The client's own retries of a failed GET run first.
        QVERIFY(ui.runUntil([&] { return ui.page->errorView()->isVisible(); }));
        QVERIFY(errorText(ui.page->errorView()).contains(u"Xato yuz berdi"_s));
        // The good answers replace the failing one before the retry is pressed.
        ui.rig.grant(Json{{"view-product-statistics", true}});
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(1)));
        AppButton* retry = ui.page->errorView()->findChild<AppButton*>();
        QVERIFY(retry);
        // Pressed by keyboard, which also shows that the button takes the focus.
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Space);
        // The view exists once the rights have arrived and render() has built the tabs; its rows
        // come after settle().
        QVERIFY(ui.runUntil([&] { return ui.view() != nullptr; }));
        ui.settle();
        QCOMPARE(ui.view()->model()->rows().size(), 1);
    }

    // 403 shows the lock's text, another failure the load error with the message; the toolbar
    // stays usable.
    void loadFailures() {
        UiRig ui;
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(403, Json{{"message", "Taqiqlangan"}}));
        ui.open(reportsPage);
        // The rights loaded, so the view exists; the failure is the view's own and not the page's.
        ReportView* view = ui.view();
        QCOMPARE(view->body()->currentWidget(), view->errorView());
        QVERIFY(errorText(view->errorView())
                    .contains(u"Bu hisobotlarni ko‘rish uchun ruxsat yo‘q. Do‘kon egasiga murojaat qiling."_s));

        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        // Choosing another period loads the report again, now into a failure of the other kind.
        AppButton* today = view->toolbar()->chip(FeedPeriod::today);
        today->setFocus();
        QTest::keyClick(today, Qt::Key_Space);
        QVERIFY(ui.runUntil(
            [&] { return errorText(view->errorView()).contains(u"Hisobotni yuklab bo‘lmadi\nServer xatosi"_s); }));
        // Today is 5 March 2024 on the rig's clock, and the failed request already asked for it.
        QVERIFY(ui.rig.queryOf("GET", salesRoute).contains(u"start_date=2024-03-05"_s));
        QVERIFY(view->toolbar()->refreshButton()->isEnabled());
        QVERIFY(view->toolbar()->chip(FeedPeriod::today)->isChecked());

        // A successful answer without rows must replace the error with the empty text.
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(0)));
        QTest::mouseClick(view->toolbar()->refreshButton(), Qt::LeftButton);
        ui.settle();
        QCOMPARE(view->body()->currentWidget(), view->emptyLabel());
        QCOMPARE(view->emptyLabel()->text(), u"Bu davrda ma’lumot yo‘q"_s);
    }

    // A card sets the filter, the same card or the chip's delete clears it, another replaces it.
    void paymentFilter() {
        UiRig ui;
        Json page = salesPage(2);
        // The breakdown is replaced so that two methods have sums: 1000 in cash and 2000 by card
        // make 3000. Credit is 0 and other is left out.
        page["data"]["payment_breakdown"] = Json{{"total", 3000}, {"cash", 1000}, {"card", 2000}, {"credit", 0}};
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, page));
        ui.open(reportsPage);
        ReportView* view = ui.view();
        QCOMPARE(view->summaries().size(), 1);
        ReportSummary* summary = view->summaries().first();
        QVERIFY(summary->card(u"credit"));  // credit always
        QVERIFY(!summary->card(u"other"));  // other only above 0
        QCOMPARE(summary->card(u"card")->value(), u"2 000 UZS"_s);
        // The card with the null key is the total; its subtitle comes from sales_count, here 2.
        QCOMPARE(summary->card(QString())->subtitle(), u"2 sotuvlar"_s);

        // Looks the card up anew at each press, so no pointer is kept across the reload that the
        // press starts.
        const auto click = [&](QStringView key) {
            ReportKpiCard* card = view->summaries().first()->card(key);
            card->setFocus();
            QTest::keyClick(card, Qt::Key_Space);
            ui.settle();
        };
        // The filter goes to the service as payment_method, and the chip repeats the card's title.
        click(u"card");
        QCOMPARE(view->state().paymentMethod, u"card"_s);
        QVERIFY(ui.rig.queryOf("GET", salesRoute).contains(u"payment_method=card"_s));
        QVERIFY(view->filterChip()->isVisible());
        QCOMPARE(view->filterChip()->text(), u"Karta"_s);
        QVERIFY(view->summaries().first()->card(u"card")->isSelected());
        // A second press on the selected card clears the filter and hides the chip.
        click(u"card");
        QCOMPARE(view->state().paymentMethod, std::nullopt);
        QVERIFY(!view->filterChip()->isVisible());
        // Two different cards in a row leave the second as the filter; they don't add up.
        click(u"cash");
        click(u"credit");
        QCOMPARE(view->state().paymentMethod, u"credit"_s);
        QTest::mouseClick(view->filterClear(), Qt::LeftButton);
        ui.settle();
        QCOMPARE(view->state().paymentMethod, std::nullopt);
    }

    // Scrolled to the end while a further page loads, no second request starts.
    void scrollPaging() {
        UiRig ui;
        // Page 1 has ids 100 to 119, page 2 has 200 to 219, so pages don't share ids. Pages after
        // the first wait 1000 ms, which leaves time to scroll while one is loading.
        ui.rig.service.handle("GET", salesRoute, [](const devserver::Request& r) {
            const int page = r.queryValue(u"page"_s).toInt();
            devserver::Reply reply = devserver::Reply::json(200, salesPage(20, page * 100, page, 3));
            return page > 1 ? reply.after(1000) : reply;
        });
        ui.open(reportsPage);
        ReportView* view = ui.view();
        QCOMPARE(view->model()->rowCount(), 21);  // with the footer
        QScrollBar* bar = view->list()->verticalScrollBar();
        // The list must be longer than the load-ahead zone, or the next step could not stop
        // outside it.
        QVERIFY(bar->maximum() > ReportView::loadAheadPx);
        // Stops 50 pixels before the zone, so the count below stays at 1.
        bar->setValue(bar->maximum() - ReportView::loadAheadPx - 50);
        ui.rig.tc->settle();
        QCOMPARE(ui.rig.service.count("GET", salesRoute), 1);
        bar->setValue(bar->maximum());
        ui.rig.tc->settle();
        QCOMPARE(ui.rig.service.count("GET", salesRoute), 2);
        QVERIFY(view->state().loadingMore);
        // The bar already stands at its maximum, and setting the same value again emits nothing.
        // One pixel back and forth makes it report the end a second time.
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
        ui.rig.tc->settle();
        QCOMPARE(ui.rig.service.count("GET", salesRoute), 2);
        // 1500 ms is past the 1000 ms that page 2 waits.
        testkit::advance(ui.rig.serviceClock, 1500);
        QVERIFY(ui.runUntil([&] { return !view->state().loadingMore; }));
        // rows() leaves out the footer that rowCount() includes: two pages of 20 make 40.
        QCOMPARE(view->model()->rows().size(), 40);
        QCOMPARE(view->state().page, 2);
    }

    // A document opens its details; a sale its receipt through the hook.
    void rowsOpen() {
        UiRig ui;
        QList<qint64> receipts;
        // Takes the place of the real opener and notes the id, so the test sees which sale was
        // opened without showing a receipt. It is set before the page opens.
        ui.container().addOverride(saleReceiptOpenerProvider.overrideWithValue(
            [&receipts](ProviderContainer&, QWidget*, qint64 id) -> QCoro::Task<> {
                receipts << id;
                co_return;
            }));
        // The two sales get ids 41 and 42, so row 1 is sale 42.
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(2, 41)));
        rig_returns(ui);
        ui.open({OperationReportTab::sales, false, std::nullopt, FeedPeriod::thisMonth});
        QListView* list = ui.view()->list();
        list->setFocus();
        list->setCurrentIndex(ui.view()->model()->index(1));
        QTest::keyClick(list, Qt::Key_Return);
        ui.settle();
        QCOMPARE(receipts, QList<qint64>{42});

        // The first visit to the returns tab, which builds its view and loads its list.
        ui.page->tabs()->tabBar()->setCurrentIndex(1);
        ui.settle();
        ReportView* returns = ui.page->tabs()->currentView();
        // One document and no footer row, unlike the sales list.
        QCOMPARE(returns->model()->rowCount(), 1);
        returns->list()->setFocus();
        returns->list()->setCurrentIndex(returns->model()->index(0));
        QTest::keyClick(returns->list(), Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.dialog());
        auto* details = qobject_cast<ReportDetailsDialog*>(ui.dialog()->content());
        QVERIFY(details);
        // Built from the line's base_quantity 3 and amount 12000; currency_id 1 gives the code.
        QCOMPARE(details->lines().last().second, u"3 birlik \u00b7 12 000 UZS"_s);
        // Back on sales: the view kept its rows without a new request.
        const int asked = ui.rig.service.count("GET", salesRoute);
        details->closeButton()->click();
        ui.page->tabs()->tabBar()->setCurrentIndex(0);
        ui.settle();
        QCOMPARE(ui.rig.service.count("GET", salesRoute), asked);
        QCOMPARE(ui.page->tabs()->currentView()->model()->rows().size(), 2);
    }

    // With two or more catalogue currencies a selector; the sales options take its place.
    void currencySelector() {
        UiRig ui;
        // The catalogue has its own request, so the selector may appear after the report; hence
        // the wait below.
        ui.rig.service.reply(
            "GET", u"api/mobile/currencies"_s,
            devserver::Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(1)));
        ui.open(reportsPage);
        ReportToolbar* toolbar = ui.view()->toolbar();
        QVERIFY(ui.runUntil([&] { return toolbar->currencyBox()->isVisible(); }));
        QCOMPARE(toolbar->currencyChoice()->currentText(), u"UZS"_s);
        // Registered before the choice, so the reload it starts brings options: "uzs" covers
        // currency 1, "mixed" covers 1 and 2.
        ui.rig.service.reply(
            "GET", salesRoute,
            devserver::Reply::json(
                200,
                Json{{"data",
                      {{"currency_options",
                        {{{"key", "uzs"}, {"label", "So'm"}, {"currency_ids", {1}}},
                         {{"key", "mixed"}, {"currency_ids", {1, 2}}}}},
                       {"currency_summaries",
                        {{{"currency_code", "UZS"}, {"sales_count", 1}, {"payment_breakdown", {{"total", 10}}}},
                         {{"currency_code", "USD"}, {"sales_count", 2}, {"payment_breakdown", {{"total", 5}}}}}}}}}));
        // Emits the signal of a user's choice; entry 1 is still USD from the catalogue.
        toolbar->currencyChoice()->activated(1);
        ui.settle();
        QVERIFY(toolbar->listsOptions());
        // An option shows its label, and its key where it has no label, as "mixed" does.
        QCOMPARE(toolbar->currencyChoice()->itemText(0), u"So'm"_s);
        QCOMPARE(toolbar->currencyChoice()->itemText(1), u"mixed"_s);
        QCOMPARE(toolbar->currencyChoice()->currentIndex(), -1);  // USD is no option of one currency
        // Entry 1 is now the option "mixed", and the request names the option by its key.
        toolbar->currencyChoice()->activated(1);
        ui.settle();
        QVERIFY(ui.rig.queryOf("GET", salesRoute).contains(u"currency_option=mixed"_s));
        QCOMPARE(toolbar->currencyChoice()->currentText(), u"mixed"_s);
        // One summary per currency, each in its own code.
        QCOMPARE(ui.view()->summaries().size(), 2);
        QCOMPARE(ui.view()->summaries()[1]->card(QString())->value(), u"5 USD"_s);
    }

    // The picker offers 1 January 2000 to today; a picked range ending later opens moved to today.
    void customPeriod() {
        UiRig ui;
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(1)));
        ui.open(reportsPage);
        ReportToolbar* toolbar = ui.view()->toolbar();
        // This month runs from the 1st to the clock's today, not to the end of March.
        QCOMPARE(toolbar->rangeLabel()->text(), u"01.03.2024 \u2014 05.03.2024"_s);
        const int before = ui.rig.service.count("GET", salesRoute);
        // The chip already chosen reads its days again.
        ui.click(toolbar->chip(FeedPeriod::thisMonth));
        QCOMPARE(ui.rig.service.count("GET", salesRoute), before + 1);

        // The custom chip opens the picker, and nothing is loaded until a range is confirmed.
        ui.click(toolbar->chip(FeedPeriod::custom));
        OverlayDialog* dialog = ui.dialog();
        QVERIFY(dialog);
        auto* first = dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s);
        auto* last = dialog->findChild<QCalendarWidget*>(u"rangeLastDay"_s);
        QCOMPARE(first->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(last->maximumDate(), QDate(2024, 3, 5));
        // The picker starts from the days now shown.
        QCOMPARE(first->selectedDate(), QDate(2024, 3, 1));
        first->setSelectedDate(QDate(2024, 1, 10));
        last->setSelectedDate(QDate(2024, 2, 20));
        ui.click(overlaytest::button(dialog, u"dateRangeOk"_s));
        QVERIFY(ui.rig.queryOf("GET", salesRoute).contains(u"start_date=2024-01-10"_s));
        // After a choice the chip shows the days in place of its usual text.
        QCOMPARE(toolbar->chip(FeedPeriod::custom)->text(), u"10.01.2024 \u2014 20.02.2024"_s);
        QVERIFY(toolbar->chip(FeedPeriod::custom)->isChecked());

        // A range that ends after today (the clock went back) opens ending today.
        ui.rig.run(
            ui.view()->controller().setPeriod(FeedPeriod::custom, FeedDateRange{QDate(2024, 2, 1), QDate(2024, 4, 9)}));
        // The range ending on 9 April was set through the controller, since the picker itself
        // stops at today.
        ui.click(toolbar->chip(FeedPeriod::custom));
        dialog = ui.dialog();
        QCOMPARE(dialog->findChild<QCalendarWidget*>(u"rangeLastDay"_s)->selectedDate(), QDate(2024, 3, 5));
        const int requests = ui.rig.service.count("GET", salesRoute);
        // Escape leaves the picker without a choice, so the count of requests must stay as it was.
        QTest::keyClick(dialog, Qt::Key_Escape);
        ui.settle();
        QCOMPARE(ui.rig.service.count("GET", salesRoute), requests);
    }

    // The texts follow the language without the report loading again.
    void languageChange() {
        UiRig ui;
        Json page = salesPage(1);
        page["data"]["items"][0]["status"] = "cancelled";
        ui.rig.service.reply("GET", salesRoute, devserver::Reply::json(200, page));
        ui.open(reportsPage);
        // Counted before the switch, so the comparison at the end shows that no sales were asked
        // for again.
        const int asked = ui.rig.service.count("GET", salesRoute);
        l10n::setLanguage(u"ru");
        testkit::settle();
        ui.settle();
        QCOMPARE(ui.page->title()->text(), u"Отчёты по операциям"_s);
        QCOMPARE(tabTexts(ui.page), (QStringList{u"Продажи"_s, u"Возвраты"_s, u"Списания"_s}));
        ReportView* view = ui.view();
        // Label 2 is the header of the payment column.
        QCOMPARE(view->header()->label(2)->text(), u"Оплата"_s);
        QCOMPARE(view->toolbar()->chip(FeedPeriod::last14d)->text(), u"Последние 14 дней"_s);
        QCOMPARE(view->summaries().first()->card(u"credit")->title(), u"В долг"_s);
        QCOMPARE(view->model()->rows().size(), 1);
        QCOMPARE(ui.rig.service.count("GET", salesRoute), asked);
        // The language is shared by the whole process, and the other tests compare Uzbek texts.
        l10n::setLanguage(u"uz");
        testkit::settle();
    }

private:
    // One customer's document with a single line: 3 units for 12000 in currency 1. rowsOpen()
    // relies on these numbers, and the summary counts the same one document.
    static void rig_returns(UiRig& ui) {
        ui.rig.service.reply(
            "GET", returnsRoute,
            devserver::Reply::json(
                200,
                Json{{"data",
                      {{{"id", 7},
                        {"created_at", "2024-03-04T12:00:00"},
                        {"items",
                         {{{"product_name", "Un"}, {"currency_id", 1}, {"base_quantity", 3}, {"amount", 12000}}}}}}}}));
        ui.rig.service.reply("GET", summaryRoute,
                             devserver::Reply::json(200, Json{{"currency_id", 1}, {"documents_count", 1}}));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc file has to be included after it.
BEXLORA_TEST(OperationReportPageTest)
#include "operation_report_page_test.moc"
