/*
 * Tests the sale correction dialog from open to answer: a receipt built from debt JSON is shown in
 * a window, its fields are typed into, and the PUT body, the toasts and the awaited answer are
 * compared. Tests that need the dialog each build a SaleEditFixture, which joins a fake service, a
 * window and a slot for the answer. A reply has to be set before the click that sends, and the
 * event loop has to turn before an answer or a closed dialog can be seen. The language is shared
 * by the whole process, so it is put back after each test.
 */
#include "features/sales/presentation/sale_edit_dialog.h"

#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/debtors/debtors_controller.h"
#include "features/sales/sales_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

using sales::SaleEditDialog;
using salestest::Reply;

// Shop 3 and sheet 9 are the ids saleEditReceipt writes into the receipt. Change one without the
// other and the reply and the counts here no longer match the request.
const QString saleEditPutPath = u"api/mobile/shops/3/sales-calc-lists/9/sale"_s;

// Expression, result and quantity are taken as given and not checked against each other, so a test
// can build a line like "0*7000" with quantity 0 and result 7000.
Json saleEditProductLine(const char* label, const char* expression, double result, qint64 productId, double quantity) {
    return Json{{"label", label},          {"expression", expression}, {"result", result},
                {"product_id", productId}, {"quantity", quantity},     {"currency_id", 1}};
}

// A sale of sheet 9 in shop 3 to client 42.
ReceiptData saleEditReceipt(const Json& items) {
    // The lines sit inside the debt's sales_calc_list. base_amount stays 36000 whatever items are
    // passed, so it is not their sum in most tests. Client 42 and currency 1 are also the key
    // under which the reload test listens to the balance.
    Json debt{{"id", 57},
              {"base_amount", 36000},
              {"currency_id", 1},
              {"currency", {{"code", "UZS"}}},
              {"shop", {{"id", 3}, {"name", "Baraka"}}},
              {"client", {{"id", 42}, {"name", "Aziz"}}},
              {"sales_calc_list_id", 9},
              {"sales_calc_list", {{"id", 9}, {"items", items}}}};
    return ReceiptData::fromDebtJson(Json{{"data", debt}});
}

// The sold expression has the price first, 12000*3, and opens as quantity 3 and price 12000. The
// dialog sends the quantity first, so an edit to 2 goes out as 2*12000.
ReceiptData saleEditOneLine() {
    return saleEditReceipt(Json::array({saleEditProductLine("Olma", "12000*3", 36000, 5, 3)}));
}

// The outer optional tells whether the dialog has answered at all, the inner one what it answered:
// true when saved, none when cancelled or dismissed. Both parameters are taken by value so that
// the task and the slot live in the coroutine's frame while it waits.
QCoro::Task<void> saleEditKeepAnswer(QCoro::Task<std::optional<bool>> task,
                                     std::shared_ptr<std::optional<std::optional<bool>>> out) {
    *out = co_await std::move(task);
}

// The dialog over a window whose layer runs on a clock of its own, as the checkout's tests do.
struct SaleEditFixture {
    // Saving succeeds by default. A test that wants a refusal sets another reply for the same path
    // before it clicks.
    explicit SaleEditFixture(QSize size = {1280, 800}) : screen(size) {
        rig.service.reply("PUT", saleEditPutPath, Reply::json(200, Json{{"message", "Saqlandi"}}));
    }
    // A dialog still open ends with the window; its waiter resumes on the next turn of the loop.
    ~SaleEditFixture() {
        // The window goes first, while the service and the answer slot still exist, because the
        // resumed waiter writes into that slot.
        screen.window.reset();
        QCoreApplication::processEvents();
    }
    // The dialog must already be on the host when spawn returns, since its content is read on the
    // next line. A fixture has one dialog pointer and one answer slot, so it serves one dialog.
    SaleEditDialog* open(ReceiptData receipt) {
        spawn(saleEditKeepAnswer(sales::showSaleEditDialog(rig.container(), screen.window.get(), std::move(receipt)),
                                 answer));
        dialog = qobject_cast<SaleEditDialog*>(screen.host->topDialog()->content());
        return dialog;
    }
    // Selecting first makes the keys replace the old text: 3 becomes 2, not 32. Key events also
    // pass the field's own filter. An empty text would leave the field as it was.
    void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Settling lets the request finish, so this suits tests that look at the outcome. Those that
    // look at the dialog while the request is out click the button themselves.
    void save() {
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
    }
    int puts() const { return rig.service.count("PUT", saleEditPutPath); }
    // Needs a PUT to have been made; check puts() first.
    Json sent() const { return rig.service.lastRequest("PUT", saleEditPutPath)->json(); }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }

    // Declared before the window so that it is destroyed after it: the dialog holds a reference to
    // the rig's container.
    salestest::Rig rig;
    widgettest::HostFixture screen;
    SaleEditDialog* dialog = nullptr;
    // Shared with the waiting coroutine, which keeps its own hold on the slot.
    std::shared_ptr<std::optional<std::optional<bool>>> answer = std::make_shared<std::optional<std::optional<bool>>>();
};

}  // namespace

class SaleEditDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Done here and not at the end of a test, because a failed QCOMPARE returns early and would
    // leave the next test in Russian.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What each kind of line opens with: its name, which fields, their texts and suffixes.
    void eachLineOpensAsSold() {
        SaleEditFixture f;
        Json items = Json::array();
        // The spaces around the label are there to be trimmed from the shown name.
        items.push_back(saleEditProductLine(" Olma ", "12000*3", 36000, 5, 3));
        // With no label the name comes from the expression, formatted as 2,500*2.00. With no
        // quantity the line is edited as one amount, its result 5000.
        items.push_back(Json{{"expression", "2500*2"}, {"result", 5000}, {"currency_code", "USD"}});
        // A quantity of 0 is still a quantity, so the line keeps both fields.
        items.push_back(saleEditProductLine("Un", "0*7000", 7000, 6, 0));
        items.push_back(saleEditProductLine("Guruch", "2.5*4000.4", 10001, 7, 2.5));
        // Neither label nor expression: the name falls back to the line's place counted from 1, so
        // index 4 reads #5.
        items.push_back(Json{{"result", 1.5e-7}});
        SaleEditDialog* d = f.open(saleEditReceipt(items));
        QVERIFY(d);
        QCOMPARE(d->lineCount(), 5);
        struct Expected {
            QString name;
            std::optional<QString> quantity;  // none: one amount field
            QString price;
            QString priceLabel;
        };
        const QList<Expected> expected{
            {u"Olma"_s, u"3"_s, u"12000"_s, u"Dona narxi"_s}, {u"2,500*2.00"_s, std::nullopt, u"5000"_s, u"Summa"_s},
            {u"Un"_s, u"0"_s, u"7000"_s, u"Dona narxi"_s},    {u"Guruch"_s, u"2.5"_s, u"4000.4"_s, u"Dona narxi"_s},
            {u"#5"_s, std::nullopt, u"1.5e-7"_s, u"Summa"_s},
        };
        for (int i = 0; i < d->lineCount(); ++i) {
            const Expected& e = expected.at(i);
            QCOMPARE(d->nameLabel(i)->text(), e.name);
            // A label is free text; QLabel's automatic format would render one that looks like
            // markup.
            QCOMPARE(d->nameLabel(i)->textFormat(), Qt::PlainText);
            QCOMPARE(bool(d->quantityField(i)), e.quantity.has_value());
            if (e.quantity) QCOMPARE(d->quantityField(i)->text(), *e.quantity);
            QCOMPARE(d->priceField(i)->text(), e.price);
            QVERIFY(d->priceTextField(i)->findChildren<QLabel*>().size() > 0);
            QStringList labels;
            // The caption and the currency are labels inside the text field, with no accessor of
            // their own, so they are looked for among its children.
            for (const QLabel* l : d->priceTextField(i)->findChildren<QLabel*>()) labels << l->text();
            QVERIFY2(labels.contains(e.priceLabel), qPrintable(labels.join(u'|')));
            // The line's own currency, else the receipt's.
            QVERIFY2(labels.contains(i == 1 ? u"USD"_s : u"UZS"_s), qPrintable(labels.join(u'|')));
        }
        QVERIFY(d->syncBox()->isChecked());
        QCOMPARE(d->syncBox()->text(), u"Mijoz qarzi/balansi ham yangilansin"_s);
        QCOMPARE(d->cancelButton()->text(), u"Bekor qilish"_s);
        QCOMPARE(d->saveButton()->text(), u"Saqlash"_s);
        QCOMPARE(f.screen.host->topDialog()->frame()->width(), 620);
        // Lines that fit the window need no scrolling.
        f.rig.settle();
        // The layout has to have run before the scroll bar's visibility means anything.
        QCoreApplication::processEvents();
        QVERIFY(!d->bodyArea()->verticalScrollBar()->isVisible());
        QVERIFY(!testkit::saveScreenshot(f.screen.window.get(), u"sale_edit_kinds_of_lines"_s).isEmpty());
        // Only what a number is typed with gets in.
        f.type(d->priceField(0), u"1a2-3e4"_s);
        QCOMPARE(d->priceField(0)->text(), u"1234"_s);
        // The open dialog has to change its texts in place; the wait allows for that happening on
        // a later turn of the loop.
        l10n::setLanguage(u"ru");
        QTRY_COMPARE(d->syncBox()->text(), u"Также обновить долг и баланс клиента"_s);
        QCOMPARE(d->saveButton()->text(), u"Сохранить"_s);
    }

    // The quantity changed from 3 to 2: the line goes as 2*12000, with the box as it was left.
    void aChangedQuantityIsSent_data() {
        QTest::addColumn<bool>("sync");
        QTest::newRow("with the client") << true;
        QTest::newRow("box cleared") << false;
    }
    void aChangedQuantityIsSent() {
        QFETCH(bool, sync);
        SaleEditFixture f;
        SaleEditDialog* d = f.open(saleEditOneLine());
        f.type(d->quantityField(0), u"2"_s);
        // On the box itself: the widget is wider than its text.
        if (!sync) QTest::mouseClick(d->syncBox(), Qt::LeftButton, {}, QPoint(8, d->syncBox()->height() / 2));
        QCOMPARE(d->syncBox()->isChecked(), sync);
        f.save();
        QCOMPARE(f.puts(), 1);
        // Compared as text, so the order of the fields is pinned as well as their values. Only the
        // expression, the result and the quantity follow the edit: 2 times 12000 gives 24000.
        // Label, product and currency come from the receipt.
        QCOMPARE(f.sent().dump(), std::string(R"({"sync_client_transaction":)") + (sync ? "true" : "false") +
                                      R"(,"items":[{"expression":"2*12000","label":"Olma","result":24000,)" +
                                      R"("position":0,"product_id":5,"quantity":2,"currency_id":1}]})");
        // The click has already sent the request, but the waiter may resume only on a later turn.
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(**f.answer, std::optional(true));
        QVERIFY(f.screen.host->dialogs().isEmpty());
    }

    // Every line goes, in the receipt's order and numbered from 0, as typed.
    void everyLineGoesInReceiptOrder() {
        SaleEditFixture f;
        Json items = Json::array();
        items.push_back(Json{{"label", "Yetkazish"}, {"expression", "15000"}, {"result", 15000}});
        items.push_back(saleEditProductLine("Olma", "12000*3", 36000, 5, 3));
        items.push_back(Json{{"expression", "2500*2"}, {"result", 5000}, {"currency_id", 2}});
        SaleEditDialog* d = f.open(saleEditReceipt(items));
        // An amount of 0 is accepted, unlike a quantity of 0.
        f.type(d->priceField(0), u"0"_s);
        // Grouping spaces and a decimal comma are read too: 12 000,5 is 12000.5, and times 3 gives
        // 36001.5.
        f.type(d->priceField(1), u"12 000,5"_s);
        f.save();
        QCOMPARE(f.puts(), 1);
        const Json lines = f.sent()["items"];
        QCOMPARE(lines.size(), std::size_t(3));
        // An amount line goes without product_id and quantity, and its expression is the amount
        // alone. The third line was not touched and still goes as 5000 instead of 2500*2. A
        // missing label is sent as null, a missing currency is left out.
        QCOMPARE(lines.dump(), std::string(R"([{"expression":"0","label":"Yetkazish","result":0,"position":0},)"
                                           R"({"expression":"3*12000.5","label":"Olma","result":36001.5,)"
                                           R"("position":1,"product_id":5,"quantity":3,"currency_id":1},)"
                                           R"({"expression":"5000","label":null,"result":5000,"position":2,)"
                                           R"("currency_id":2}])"));
    }

    // A field that does not read stops the save with the message: nothing goes, the dialog and
    // what was typed stay.
    void anUnreadableFieldSendsNothing_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("quantity 0") << 0 << true << u"0"_s;
        QTest::newRow("quantity empty") << 0 << true << QString();
        QTest::newRow("price empty") << 0 << false << QString();
        // One decimal more than the 6 allowed.
        QTest::newRow("seven decimals") << 0 << false << u"1.1234567"_s;
        QTest::newRow("two points") << 1 << false << u"1.2.3"_s;
        QTest::newRow("lone point") << 1 << false << u"."_s;
    }
    void anUnreadableFieldSendsNothing() {
        QFETCH(int, line);
        QFETCH(bool, quantity);
        QFETCH(QString, text);
        SaleEditFixture f;
        Json items = Json::array(
            {saleEditProductLine("Olma", "12000*3", 36000, 5, 3), Json{{"expression", "5000"}, {"result", 5000}}});
        SaleEditDialog* d = f.open(saleEditReceipt(items));
        QLineEdit* field = quantity ? d->quantityField(line) : d->priceField(line);
        // setText puts the text in whole, the empty one included, which typing through the fixture
        // could not do.
        field->setText(text);
        f.save();
        QCOMPARE(f.puts(), 0);
        // The whole list is compared, so a second toast would fail as well.
        QCOMPARE(f.toasts(), QStringList{u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)"_s});
        QVERIFY(!d->isSaving());
        QCOMPARE(field->text(), text);
        QCOMPARE(f.screen.host->topDialog()->content(), d);
    }

    // While the request is out nothing can be changed or sent twice; a refusal gives everything
    // back and tells why.
    void aRefusalLeavesTheDialogAsTyped() {
        SaleEditFixture f;
        f.rig.service.reply("PUT", saleEditPutPath, Reply::json(422, Json{{"message", "Sotuv yopilgan"}}));
        SaleEditDialog* d = f.open(saleEditOneLine());
        f.type(d->quantityField(0), u"4"_s);
        // Clicked without settling, so that the request is still out for the checks that follow.
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QVERIFY(d->isSaving());
        QVERIFY(d->saveButton()->isBusy());
        const QList<QWidget*> inputs{d->quantityField(0), d->priceField(0), d->syncBox(), d->cancelButton(),
                                     d->saveButton()};
        for (QWidget* w : inputs) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Called directly because the disabled button would swallow a click; save() itself has to
        // refuse while one is running, and the count below stays at 1.
        d->save();
        f.rig.settle();
        QCOMPARE(f.puts(), 1);
        QCOMPARE(f.toasts(), QStringList{u"Sotuv yopilgan"_s});
        QVERIFY(!d->isSaving());
        QVERIFY(!d->saveButton()->isBusy());
        for (QWidget* w : inputs) QVERIFY(w->isEnabled());
        QCOMPARE(d->quantityField(0)->text(), u"4"_s);
        // The slot is still empty: a refusal does not end the dialog, so whoever awaits it goes on
        // waiting.
        QVERIFY(!f.answer->has_value());
    }

    // A failure that brings no message of its own (the service's texts never come empty, so
    // this is checked on the text alone) is named by the dialog; a general one made in Uzbek is
    // shown in the language of the moment.
    void aFailureWithoutAMessageIsNamed() {
        QCOMPARE(sales::saleEditFailureText(ApiFailure{ApiFailureKind::server, QString(), 500, {}}),
                 u"Sotuvni saqlab bo‘lmadi"_s);
        // Spaces alone count as no message.
        QCOMPARE(sales::saleEditFailureText(ApiFailure{ApiFailureKind::server, u"  "_s, 500, {}}),
                 u"Sotuvni saqlab bo‘lmadi"_s);
        // Made before the language changes, so a text fixed at that moment would still come out in
        // Uzbek below.
        const ApiFailure offline = ApiFailure::networkFailure();
        l10n::setLanguage(u"ru");
        QCOMPARE(sales::saleEditFailureText(ApiFailure{ApiFailureKind::server, QString(), 500, {}}),
                 u"Не удалось сохранить продажу"_s);
        QCOMPARE(sales::saleEditFailureText(offline), u"Не удалось подключиться к интернету"_s);
    }

    void cancelAnswersNothing() {
        SaleEditFixture f;
        SaleEditDialog* d = f.open(saleEditOneLine());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(f.answer->has_value());
        // Answered, but with none: the outer optional is filled and the inner one is empty.
        QCOMPARE(**f.answer, std::optional<bool>());
        QCOMPARE(f.puts(), 0);
    }

    // Closed while its request is out: the late answer shows nothing and touches nothing gone.
    void closedWhileSavingShowsNoLateAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 422;
    }
    void closedWhileSavingShowsNoLateAnswer() {
        QFETCH(int, status);
        SaleEditFixture f;
        f.rig.service.reply("PUT", saleEditPutPath, Reply::json(status, Json{{"message", "Yopiq"}}));
        // The pointer turns null when the dialog is deleted, which is what the wait below watches
        // for.
        QPointer<SaleEditDialog> d = f.open(saleEditOneLine());
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // Dismissed through the host, since the cancel button is disabled while saving.
        f.screen.host->topDialog()->dismiss();
        QTRY_VERIFY(!d);
        // Only now is the late answer let through, with the dialog already gone.
        f.rig.settle();
        QCOMPARE(f.puts(), 1);
        QVERIFY(f.toasts().isEmpty());
        // The dismissal decides the answer: none, even in the row where the service replied 200.
        QCOMPARE(**f.answer, std::optional<bool>());
    }

    // A save reloads what shows the client's debt and the stock: the debtors, the client's
    // balance and the point of sale's products, each once.
    void aSaveReloadsTheClientAndTheProducts() {
        SaleEditFixture f;
        testkit::FakeService& service = f.rig.service;
        const QString clients = u"api/mobile/shops/3/shop-clients"_s;
        const QString summary = u"api/mobile/clients/42/summary"_s;
        const QString products = u"api/mobile/shops/3/inventory/products"_s;
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Shop"}}}}}));
        service.reply("GET", u"api/mobile/shops/3"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", clients, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", summary, Reply::json(200, Json{{"data", {{"left_balance", -100}}}}));
        service.reply("GET", products,
                      Reply::json(200, Json{{"data", Json::array()},
                                            {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}}));
        f.rig.selectShop(3);
        const auto loads = [&] {
            return QList<int>{service.count("GET", clients), service.count("GET", summary),
                              service.count("GET", products)};
        };
        ProviderContainer& c = f.rig.container();
        // The three subscriptions are held in named variables so that they last through the save
        // and its reloads.
        const Subscription debtors = c.listen(debtorsProvider, [] {});
        const Subscription balance = c.listen(clientSummaryProvider(ClientCurrencyKey{42, 1}), [] {});
        const Subscription list = c.listen(sales::posProductsProvider, [] {});
        // One load each before the dialog opens is the baseline; a count of 2 afterwards then
        // means exactly one reload.
        QVERIFY(f.rig.tc->runUntil([&] { return loads() == QList<int>{1, 1, 1}; }, 1000));
        f.open(saleEditOneLine());
        f.save();
        QTRY_VERIFY(f.answer->has_value());
        // The result is not checked here because the comparison at the end decides.
        f.rig.tc->runUntil([&] { return loads() == QList<int>{2, 2, 2}; }, 1000);
        // Time runs on after the counts are reached, so that a repeated reload would show as 3.
        f.rig.tc->advance(1000);
        QCOMPARE(loads(), (QList<int>{2, 2, 2}));
    }

    // A long sale at the smallest window and a wide one, in both languages: the lines scroll,
    // the box and the buttons stay in view, and no text is cut.
    void manyLinesScrollUnderTheButtons_data() { testkit::addWindowRows(); }
    void manyLinesScrollUnderTheButtons() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture so that the dialog is built in this language.
        l10n::setLanguage(language);
        SaleEditFixture f(window);
        Json items = Json::array();
        // Every third line, from index 2, is an amount line: 4 of them among 8 product lines, all
        // with long names to strain the width.
        for (int i = 0; i < 12; ++i)
            items.push_back(i % 3 == 2
                                ? Json{{"label", "Yetkazib berish xizmati, Chilonzor tumani " + std::to_string(i)},
                                       {"expression", "45000"},
                                       {"result", 45000}}
                                : saleEditProductLine("Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda",
                                                      "12*135000", 1620000, i + 1, 12));
        SaleEditDialog* d = f.open(saleEditReceipt(items));
        f.rig.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        for (QWidget* w : QList<QWidget*>{d->syncBox(), d->cancelButton(), d->saveButton()}) {
            QVERIFY(w->isVisible());
            // The box and the buttons are nested in the dialog, so their place is translated to
            // the window's coordinates before it is compared.
            const QRect shown(w->mapTo(f.screen.window.get(), QPoint(0, 0)), w->size());
            QVERIFY(f.screen.window->rect().contains(shown));
        }
        // A maximum above 0 means the lines are taller than their view; without it the checks on
        // the buttons would say nothing about scrolling.
        QVERIFY(d->bodyArea()->verticalScrollBar()->maximum() > 0);
        const QStringList problems = testkit::textFitProblems(frame) + testkit::widerThanTheirView(frame);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // Size and language are part of the name, so the rows do not overwrite each other's
        // picture: 1280 by 800 in ru would give sale_edit_1280x800_ru.
        QVERIFY(!testkit::saveScreenshot(f.screen.window.get(),
                                         u"sale_edit_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated .moc has to be included after
// it.
BEXLORA_TEST(SaleEditDialogTest)
#include "sale_edit_dialog_test.moc"
