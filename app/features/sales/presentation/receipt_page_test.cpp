#include "features/sales/presentation/receipt_page.h"

#include "core/printer/printer_settings.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/state/spawn.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

using sales::SalesReceiptPage;

const QString receiptPath = u"api/mobile/debts/{id}"_s;

// A sale of two lines to a known client, paid in part.
Json receiptFixture() {
    return Json::parse(R"({"data":{
        "id": 57, "base_amount": 21000, "currency_id": 1, "currency": {"code": "UZS"},
        "created_at": "2024-05-02T09:30:00+05:00", "paid_amount": 15000, "payment_type": "cash",
        "client_balance_after": 6000,
        "shop": {"id": 1, "name": "Baraka savdo", "phone_number": "+998901112233"},
        "client": {"id": 5, "name": "Aziz Karimov", "phone_number": "+998907654321"},
        "created_by": {"id": 1, "name": "Ali"},
        "sales_calc_list_id": 9,
        "sales_calc_list": {"id": 9, "items": [
            {"label": "Cola 1L", "expression": "2*9000", "result": 18000, "product_id": 2, "quantity": 2},
            {"label": "Tea", "expression": "1*3000", "result": 3000, "product_id": 4, "quantity": 1}]}}})");
}

// The flag is shared: a dialog still open when the fixture goes ends after it.
QCoro::Task<> receiptWatch(ProviderContainer& container, QWidget* context, qint64 debtId,
                           std::shared_ptr<bool> closed) {
    co_await sales::showSaleReceiptDialog(container, context, debtId);
    *closed = true;
}

struct ReceiptFixture {
    // The demo account owns shop 1 and sells in shop 2.
    explicit ReceiptFixture(QSize size = {1400, 860}, qint64 shopId = 1) {
        rig.signIn();
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig, size);
    }
    SalesReceiptPage* open(qint64 debtId = 57) {
        spawn(receiptWatch(rig.container(), window->page, debtId, closed), window->page);
        return window->host->topDialog() ? window->host->topDialog()->findChild<SalesReceiptPage*>() : nullptr;
    }
    // The receipt route's page, outside any dialog.
    SalesReceiptPage* openPage(qint64 debtId = 57) {
        return window->setContent(new SalesReceiptPage(rig.container(), debtId, false));
    }
    void settle() {
        rig.settle();
        rig.tc->settle();
    }

    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
};

}  // namespace

class ReceiptPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The receipt of a long sale as the seller sees it at the smallest window and a wide one,
    // in both languages: long shop, client and seller names, a dozen lines with long labels.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        ReceiptFixture f(window);
        Json fixture = receiptFixture();
        fixture["data"]["shop"]["name"] = "Baraka savdo — oziq-ovqat va xo'jalik mollari do'koni (Chilonzor 9-kvartal)";
        fixture["data"]["client"]["name"] = "Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)";
        fixture["data"]["created_by"]["name"] = "Sobirova Dilnoza Karimovna";
        Json items = Json::array();
        for (int i = 0; i < 12; ++i)
            items.push_back({{"label", "Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda " + std::to_string(i)},
                             {"expression", "12*135000"},
                             {"result", 1620000},
                             {"product_id", i + 1},
                             {"quantity", 12}});
        fixture["data"]["sales_calc_list"]["items"] = items;
        fixture["data"]["base_amount"] = 19440000;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        // In its dialog over the point of sale, then as a page of its own.
        SalesReceiptPage* inDialog = f.open();
        QVERIFY(inDialog);
        f.settle();
        std::unique_ptr<SalesReceiptPage> asPage(new SalesReceiptPage(f.rig.container(), 57, false));
        asPage->resize(testkit::pageSizeIn(window));
        asPage->show();
        f.settle();
        const QString size = u"%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language);
        for (const auto& [page, shown, name] :
             {std::tuple<SalesReceiptPage*, QWidget*, QString>{inDialog, f.window->host->topDialog()->frame(),
                                                               u"receipt_dialog_"_s},
              {asPage.get(), asPage.get(), u"receipt_page_"_s}}) {
            QVERIFY(page->preview() && page->preview()->isVisible());
            QVERIFY(page->printButton()->isVisible());
            const QStringList problems = testkit::textFitProblems(shown);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(shown->window(), name + size).isEmpty());
        }
    }

    void theDialogHeightFollowsTheWindow_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("height");
        QTest::newRow("700") << 700 << 636;
        QTest::newRow("1100") << 1100 << 980;
        QTest::newRow("tiny") << 300 << 400;
    }
    void theDialogHeightFollowsTheWindow() {
        QFETCH(int, window);
        QFETCH(int, height);
        QCOMPARE(sales::saleReceiptDialogHeight(window), height);
    }

    void aFailedLoadOffersARetryThenTheReceiptShows() {
        ReceiptFixture f;
        f.rig.service.sequence("GET", receiptPath,
                               {testkit::Reply::json(404, Json{{"message", "Qarz topilmadi"}}),
                                testkit::Reply::json(200, receiptFixture())});
        SalesReceiptPage* page = f.open();
        QVERIFY(page);
        QVERIFY(page->isLoading());
        QVERIFY(page->printButton()->isHidden());
        f.settle();
        // The dialog is 760 wide and keeps 32 from the window's edges.
        QCOMPARE(f.window->host->topDialog()->findChild<DialogFrame*>()->size(), QSize(760, 860 - 64));
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Qarz topilmadi"_s);
        QVERIFY(page->printButton()->isHidden());

        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!page->errorView()->isVisible());
        QVERIFY(page->preview() && page->preview()->isVisible());
        QVERIFY(page->printButton()->isVisible());
        QCOMPARE(f.rig.service.lastRequest("GET", receiptPath)->path, u"api/mobile/debts/57"_s);
        const QStringList texts = page->preview()->texts();
        QCOMPARE(texts,
                 (QStringList{u"Baraka savdo"_s, u"+998901112233"_s, u"No: #57 | 02.05.2024 09:30"_s,
                              u"Mijoz: Aziz Karimov  +998907654321"_s, u"# Nomi | Narx"_s, u"1. Cola 1L | 18 000"_s,
                              u"2*9 000"_s, u"2. Tea | 3 000"_s, u"1*3 000"_s, u"Jami | 21 000 UZS"_s,
                              u"To'langan (Naqd) | 15 000"_s, u"Yangi balans | -6 000"_s, u"Sotuvchi: Ali"_s}));
        testkit::saveScreenshot(f.window->window.get(), u"receipt_dialog"_s);

        QVERIFY(!*f.closed);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(*f.closed);
        QVERIFY(!f.window->host->topDialog());
    }

    // Megabyte names of the shop, the client, a line and the seller reach the labels cut.
    void hugeNamesReachTheLabelsCut() {
        ReceiptFixture f;
        // Under the answer's cap of 32 MB in all.
        const std::string huge = "Baraka " + std::string(10'000'000, 'x');
        const std::string long_ = "Baraka " + std::string(4'000'000, 'x');
        Json fixture = receiptFixture();
        fixture["data"]["shop"]["name"] = huge;
        fixture["data"]["client"]["name"] = long_;
        fixture["data"]["created_by"]["name"] = long_;
        fixture["data"]["sales_calc_list"]["items"][0]["label"] = long_;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.open();
        QVERIFY(page);
        f.settle();
        QVERIFY(page->preview());
        const QStringList texts = page->preview()->texts();
        QCOMPARE(texts.size(), 13);
        for (const QString& text : texts)
            QVERIFY2(text.size() < format::displayTextLimit + 40, qPrintable(text.left(60)));
        for (const QLabel* label : page->preview()->findChildren<QLabel*>())
            QVERIFY(label->text().size() < format::displayTextLimit + 40);
        QCOMPARE(texts.first(), format::displayText(QString::fromStdString(huge)));
    }

    // The calculator opens from the receipt page only, for those who may use it, on the sheet
    // the sale was made from. A seller's rights arrive after the page opened.
    void theCalculatorButtonFollowsTheRightsAndTheSheet_data() {
        QTest::addColumn<qint64>("shop");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner") << qint64(1) << QStringList() << false << true << true;
        QTest::newRow("owner, in the sale's dialog") << qint64(1) << QStringList() << true << true << false;
        QTest::newRow("owner, a sale without a sheet") << qint64(1) << QStringList() << false << false << false;
        QTest::newRow("seller with use-sales-calc")
            << qint64(2) << QStringList{u"use-sales-calc"_s} << false << true << true;
        QTest::newRow("seller without it")
            << qint64(2) << QStringList{u"edit-debt"_s, u"sell-from-stock"_s} << false << true << false;
    }
    void theCalculatorButtonFollowsTheRightsAndTheSheet() {
        QFETCH(qint64, shop);
        QFETCH(QStringList, granted);
        QFETCH(bool, inDialog);
        QFETCH(bool, sheet);
        QFETCH(bool, shown);
        ReceiptFixture f({1400, 860}, shop);
        Json rights = Json::object();
        for (const QString& key : granted) rights[key.toStdString()] = true;
        f.rig.service.reply("GET", u"api/mobile/shops/{shopId}/permissions"_s,
                            testkit::Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        Json fixture = receiptFixture();
        if (!sheet) fixture["data"].erase("sales_calc_list_id");
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = inDialog ? f.open() : f.openPage();
        QVERIFY(page);
        f.settle();
        QVERIFY(page->receipt());
        QCOMPARE(page->calculatorButton()->isVisible(), shown);
        if (shown) QCOMPARE(page->calculatorButton()->text(), u"Sotuv kalkulyatoriga o'tish"_s);
    }

    // The calculator opens on the sale's sheet and, when the sale had one, for its client.
    void theCalculatorOpensOnTheSalesSheet() {
        ReceiptFixture f;
        Json noClient = receiptFixture();
        noClient["data"]["id"] = 58;
        noClient["data"].erase("client");
        f.rig.service.handle("GET", receiptPath, [noClient](const testkit::Request& r) {
            return testkit::Reply::json(200, r.path.endsWith(u"/58") ? noClient : receiptFixture());
        });
        for (const auto& [debtId, location] :
             {std::pair<qint64, QString>{57, u"/sales/calculator?clientId=5&clientName=Aziz+Karimov&listId=9"_s},
              {58, u"/sales/calculator?listId=9"_s}}) {
            SalesReceiptPage* page = f.openPage(debtId);
            f.settle();
            f.rig.nav.calls.clear();
            QTest::mouseClick(page->calculatorButton(), Qt::LeftButton);
            QCOMPARE(f.rig.nav.moves(), QStringList{u"push "_s + location});
            delete page;
        }
    }

    void printingSendsTheReceiptToANetworkPrinter() {
        ReceiptFixture f;
        printertest::PrinterSink sink;
        const PrinterSettings settings = PrinterSettings{}.copyWith(
            {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = sink.port(), .rasterReceipt = false});
        f.rig.run(f.rig.store().setPrinterSettings(settings.toJson()));
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, receiptFixture()));
        SalesReceiptPage* page = f.open();
        f.settle();
        QVERIFY(page->receipt());

        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return sink.closed == 1; }));
        const QByteArray expected =
            ReceiptEscposBuilder::build(ReceiptData::fromDebtJson(receiptFixture()), 58, receiptPrintTexts()).bytes;
        QCOMPARE(sink.received, expected);
        QVERIFY(expected.contains("Baraka savdo") && expected.startsWith("\x1b\x40"));
        f.settle();
        QVERIFY(f.window->toasts().contains(u"Chek chop etildi"_s));

        // Ctrl+P prints the same receipt again.
        QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(testkit::waitFor([&] { return sink.closed == 2; }));
        QCOMPARE(sink.received, expected + expected);

        // The close button ends the dialog as well.
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(*f.closed);
    }
};

BEXLORA_TEST(ReceiptPageTest)
#include "receipt_page_test.moc"
