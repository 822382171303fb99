// The road a new user walks on the demo service: the sales history over the last 14 days, a
// payment card as a filter and a sale's receipt; the operation reports' returns to suppliers and
// a document's details; the write-offs; then a seller who holds one report right. Both forms
// (light and dark), the details and the no-access view are saved as pictures
// (build/screenshots/operation_reports_*.png).
#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "devserver/demo/operation_reports.h"
#include "devserver/demo/world.h"
#include "features/operation_reports/operation_reports_routes.h"
#include "features/operation_reports/presentation/operation_report_page.h"
#include "features/operation_reports/presentation/report_details_dialog.h"
#include "features/operation_reports/presentation/report_pages_test_support.h"
#include "features/operation_reports/presentation/report_summary.h"
#include "features/sales/sales_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/page_tab_bar.h"
#include "testkit/painted_text.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreportstest;
using namespace opreports;

namespace {

// Each test, and each data row of the card test, builds its own rig on its stack. Theme and
// language live outside it, so cleanup() puts those back instead.
struct DemoUi : UiRig {
    explicit DemoUi(qint64 user = devserver::demoUserId, QString type = u"OWNER"_s, QSize size = {1280, 800})
        : UiRig("OWNER", type, true, size) {
        // Sends a click on a sale to the sales feature's own receipt, so the walk below can check
        // the receipt's real texts.
        container().addOverride(saleReceiptOpenerProvider.overrideWithValue(
            [](ProviderContainer& c, QWidget* context, qint64 id) { return showSaleReceipt(c, context, id); }));
        // User and shop are set here and opening a page is left to the test, so open() runs with
        // both in place.
        rig.signIn(user, type);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    // A failed QVERIFY returns from shot() alone: the test is marked failed, while the calling
    // test goes on to its next line.
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty()); }
    // The click goes to the viewport because visualRect() gives viewport coordinates. The row has
    // to be laid out and scrolled into view; the tests click row 0.
    void clickRow(ReportView* view, int row) {
        QListView* list = view->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(view->model()->index(row)).center());
        settle();
    }
    // Gives an empty list when the page has no tabs, so a comparison fails with a readable
    // difference.
    QStringList tabTexts() const {
        QStringList out;
        if (page->tabs())
            for (int i = 0; i < page->tabs()->tabBar()->count(); ++i) out << page->tabs()->tabBar()->tabText(i);
        return out;
    }
};

}  // namespace

// Qt Test runs private slots as tests in the order declared, apart from initTestCase(), cleanup()
// and the _data slot that feeds its namesake. A helper added as a private slot would run as a test
// too, hence the lambdas inside the tests.
class OperationReportsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test and data row, even a failed one, so neither the dark theme nor a
    // Russian row reaches the next test, whose expected texts are Uzbek.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    // One rig serves the whole walk and the steps lean on each other: the receipt is opened from
    // the list already narrowed to 14 days and one payment card.
    void ownerWalksTheReports() {
        AppTheme::apply(Brightness::Light);
        DemoUi ui;
        ui.open(salesHistoryArgs());
        QCOMPARE(ui.page->title()->text(), u"Sotuv tarixi"_s);
        ReportView* sales = ui.view();
        QVERIFY(sales);
        QVERIFY(!sales->model()->rows().isEmpty());
        QVERIFY(!sales->summaries().isEmpty());

        ui.click(sales->toolbar()->chip(FeedPeriod::last14d));
        QCOMPARE(sales->state().period, FeedPeriod::last14d);
        QVERIFY(!sales->model()->rows().isEmpty());
        ui.shot(u"operation_reports_sales_light"_s);

        // The card of a way someone paid sets the filter.
        ReportKpiCard* card = nullptr;
        // Takes the first card with money on it and ignores the rest: if cash shows "0 UZS" and
        // card does not, card is chosen and credit is passed over. A key without a card gives null
        // and is skipped.
        for (const QString key : {u"cash"_s, u"card"_s, u"credit"_s})
            if (ReportKpiCard* c = sales->summaries().first()->card(key); !card && c && c->value() != u"0 UZS")
                card = c;
        QVERIFY(card);
        ui.click(card);
        // Which payment method was clicked depends on the loop above, so only the presence of a
        // filter is checked, not its value.
        QVERIFY(sales->state().paymentMethod.has_value());
        QVERIFY(sales->filterChip()->isVisible());
        QVERIFY(!sales->model()->rows().isEmpty());
        ui.shot(u"operation_reports_sales_filtered"_s);

        // A sale opens its receipt.
        ui.clickRow(sales, 0);
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        ui.settle();
        // The receipt itself, with its buyer, not an error in its place.
        QVERIFY(overlaytest::labelTexts(ui.dialog()).contains(u"Nakladnoy"_s));
        QVERIFY(overlaytest::labelTexts(ui.dialog()).contains(u"Mijoz"_s));
        ui.shot(u"operation_reports_receipt"_s);
        // The dialog has to be gone before the walk goes on, since the later details check reads
        // ui.dialog() again.
        ui.dialog()->dismiss();
        ui.settle();

        // These arguments open the page under its other title and with tabs. The sales pointer
        // belongs to the page opened before and is not used from here on.
        ui.open({OperationReportTab::sales, false, std::nullopt, FeedPeriod::thisMonth});
        QCOMPARE(ui.page->title()->text(), u"Operatsiya hisobotlari"_s);
        QCOMPARE(ui.tabTexts(), (QStringList{u"Sotuvlar"_s, u"Qaytarishlar"_s, u"Spisaniyelar"_s}));
        // The tab numbers rest on the order just compared: 1 is returns and, further down, 2 is
        // write-offs.
        ui.page->tabs()->tabBar()->setCurrentIndex(1);
        ui.settle();
        ReportView* returns = ui.page->tabs()->currentView();
        ui.click(returns->toolbar()->segment(OperationReportType::supplierReturn));
        QCOMPARE(returns->state().type, OperationReportType::supplierReturn);
        QVERIFY(!returns->model()->rows().isEmpty());
        QVERIFY(returns->summaries().first()->card(u"")->value() != u"0 UZS");
        ui.shot(u"operation_reports_returns_light"_s);
        ui.clickRow(returns, 0);
        QVERIFY(ui.dialog());
        // The receipt comes through ui.dialog() as well, so the cast proves that a return opened
        // the document's details.
        QVERIFY(qobject_cast<ReportDetailsDialog*>(ui.dialog()->content()));
        ui.shot(u"operation_reports_details"_s);
        ui.dialog()->dismiss();
        ui.settle();

        ui.page->tabs()->tabBar()->setCurrentIndex(2);
        ui.settle();
        ReportView* writeOffs = ui.page->tabs()->currentView();
        QCOMPARE(writeOffs->state().type, OperationReportType::writeOff);
        QVERIFY(!writeOffs->model()->rows().isEmpty());

        // The theme changes while the write-offs are on screen, so this picture shows live widgets
        // restyled; the sales history after it is opened in the dark from the start.
        AppTheme::apply(Brightness::Dark);
        ui.settle();
        ui.shot(u"operation_reports_writeoffs_dark"_s);
        ui.open(salesHistoryArgs());
        ui.shot(u"operation_reports_sales_dark"_s);
    }

    // Every currency at once, and the service failing by its switch with the toolbar still there.
    // Every summary card of the sales history stands whole with its amount, one currency or
    // each in its own, at the smallest window and a common laptop's, in both languages: the rows
    // of cards never give way to the table.
    void theSummaryCardsStandWhole_data() {
        // Two currency modes, two windows and two languages make eight rows, with names such as
        // "mixed 1024x640 ru".
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("mixed");
        for (const bool mixed : {false, true})
            for (const QSize window : {QSize(1024, 640), QSize(1280, 800)})
                for (const QString& language : {u"uz"_s, u"ru"_s})
                    QTest::newRow(qPrintable(u"%1 %2x%3 %4"_s.arg(mixed ? u"mixed"_s : u"one"_s)
                                                 .arg(window.width())
                                                 .arg(window.height())
                                                 .arg(language)))
                        << window << language << mixed;
    }
    void theSummaryCardsStandWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(bool, mixed);
        // Set before the rig exists, so the page is built and measured with this language's text
        // lengths.
        l10n::setLanguage(language);
        DemoUi ui(devserver::demoUserId, u"OWNER"_s, testkit::pageSizeIn(window));
        ui.open(salesHistoryArgs());
        ReportView* sales = ui.view();
        QVERIFY(sales);
        if (mixed) {
            ui.click(sales->toolbar()->chip(FeedPeriod::allTime));
            QComboBox* currency = sales->toolbar()->currencyChoice();
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so
            // the signal is sent by hand to stand for the pick.
            emit currency->activated(currency->findData(u"mixed"_s));
            ui.settle();
            QVERIFY(sales->summaries().size() >= 2);
        }
        QVERIFY(!sales->summaries().isEmpty());
        // Width alone tells the two windows apart in the picture's name, so a new window size
        // needs a width of its own.
        ui.shot(u"operation_reports_summary_%1_%2_%3"_s.arg(mixed ? u"mixed"_s : u"one"_s)
                    .arg(window.width())
                    .arg(language));
        for (ReportSummary* summary : sales->summaries())
            for (ReportKpiCard* card : summary->cards()) {
                QVERIFY2(card->isVisibleTo(sales), qPrintable(card->title()));
                QVERIFY2(summary->rect().contains(card->geometry()), qPrintable(card->title() + u" is cut"_s));
                QStringList painted;
                for (const testkit::PaintedText& t : testkit::paintedTexts(card)) painted << t.text;
                // The amount must match one painted string exactly, so an amount shortened with an
                // ellipsis fails even though its card is visible and inside the summary.
                QVERIFY2(painted.contains(card->value()),
                         qPrintable(card->value() + u" in "_s + painted.join(u" | "_s)));
            }
        // Within the page as the shell gives it, the table keeps some room below.
        QCOMPARE(ui.host.window->size(), testkit::pageSizeIn(window));
        QVERIFY(sales->list()->isVisibleTo(sales));
        QVERIFY2(sales->list()->height() >= 100, qPrintable(QString::number(sales->list()->height())));
    }

    void mixedAndFailing() {
        DemoUi ui;
        ui.open(salesHistoryArgs());
        ReportView* sales = ui.view();
        ui.click(sales->toolbar()->chip(FeedPeriod::allTime));
        ReportToolbar* toolbar = sales->toolbar();
        QVERIFY(toolbar->listsOptions());
        const int mixed = toolbar->currencyChoice()->findData(u"mixed"_s);
        // findData() gives -1 when the entry is absent, and the test stops here before sending
        // that as a choice.
        QVERIFY(mixed >= 0);
        emit toolbar->currencyChoice()->activated(mixed);
        ui.settle();
        QVERIFY(sales->summaries().size() >= 2);
        QVERIFY(!sales->model()->rows().isEmpty());

        // Posts the status the demo service should answer reports with; 0 ends the failures. The
        // switch itself must still answer while failing, as 500 is posted with 403 in force. The
        // reply's body is dropped because only success counts.
        const auto flip = [&](int status) {
            const QString path = devserver::demoOperationReportsSwitchRoute;
            auto call = [path, status](RequestClient& c) { return c.post(path, Json{{"fails", status}}); };
            auto ignore = [](const Json&) { return Unit{}; };
            QVERIFY(ui.rig.run(ui.container().read(apiClientProvider).call(call, ignore))->isSuccess());
        };
        // Joins the error view's labels with a bar, so a search text holding a line break has to
        // sit inside a single label.
        const auto shownError = [&] {
            QStringList texts;
            for (const QLabel* l : sales->errorView()->findChildren<QLabel*>()) texts << l->text();
            return texts.join(u'|');
        };
        // The switch changes only the service; the page learns of it at its next load, here
        // through the refresh button.
        flip(403);
        ui.click(toolbar->refreshButton());
        QVERIFY(ui.runUntil([&] { return sales->body()->currentWidget() == sales->errorView(); }));
        QVERIFY(shownError().contains(u"Bu hisobotlarni ko‘rish uchun ruxsat yo‘q"_s));
        flip(500);
        ui.click(toolbar->chip(FeedPeriod::today));
        // The error view is already showing from the 403, so waiting for the widget would end at
        // once. The wait is for the new text.
        QVERIFY(ui.runUntil(
            [&] { return shownError().contains(u"Hisobotni yuklab bo‘lmadi\nXizmat vaqtincha ishlamayapti"_s); }));
        flip(0);
        ui.click(toolbar->chip(FeedPeriod::allTime));
        QVERIFY(ui.runUntil([&] { return !sales->model()->rows().isEmpty(); }));
        ui.shot(u"operation_reports_mixed"_s);
    }

    // The sales history is refused outright, while the reports page asked for its sales tab shows
    // the one tab this seller may see, already filled with rows.
    void sellerWithOneRight() {
        DemoUi ui(devserver::demoWriteOffSellerId, u"SELLER"_s);
        ui.open(salesHistoryArgs());
        QVERIFY(ui.page->noAccess()->isVisible());
        ui.shot(u"operation_reports_no_access"_s);
        ui.open({OperationReportTab::sales, false, std::nullopt, FeedPeriod::thisMonth});
        QCOMPARE(ui.tabTexts(), QStringList{u"Spisaniyelar"_s});
        QVERIFY(!ui.view()->model()->rows().isEmpty());
    }
};

BEXLORA_TEST(OperationReportsDemoTest)
#include "operation_reports_demo_test.moc"
