/*
 * Tests the pages on which a recipient sees shared lists and prices them, along with the two
 * models behind them. Each page test follows one path: script the service's answers, show the
 * page, wait until its rows or fields appear, act by mouse or keys, then check the requests sent,
 * the navigation calls and the texts shown. Answers must be scripted before the page is shown,
 * because loading starts from there. Interface texts are compared in Russian, so each class sets
 * that language first and puts Uzbek back at the end.
 */
#include "features/shopping_list/presentation/pending_share_row_delegate.h"
#include "features/shopping_list/presentation/pending_shares_model.h"
#include "features/shopping_list/presentation/price_items_model.h"
#include "features/shopping_list/presentation/shared_shopping_list_page.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/supplier_pending_shares_page.h"
#include "features/shopping_list/presentation/supplier_quote_create_page.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
// The 3 is the shop's id in the path; the other recipient routes are built on this one.
const QString recipientBase = u"api/mobile/shops/3/shopping-lists"_s;
const QString pendingRoute = recipientBase + u"/pending-shares"_s;
const QString countRoute = recipientBase + u"/pending-shares/count"_s;

// One share as the server sends it, always for list 5, which is why later routes contain /5/
// whatever the share's id. Item 102 has no unit, so that case is covered too, and the quantities
// 2, 3 and 1.5 feed the totals checked below.
Json shareJson(qint64 id, const char* name, Json extra = Json::object()) {
    Json j{{"id", id},
           {"uuid", "u" + std::to_string(id)},
           {"shopping_list", {{"id", 5}, {"name", name}}},
           {"shop_name", "Ulgurji"},
           {"items_count", 3},
           {"created_by", "Vali"},
           {"status", "active"},
           {"created_at", "2026-03-01T10:00:00Z"},
           {"items",
            {{{"id", 101}, {"item_name", "Olma"}, {"quantity", 2}, {"unit_name", "kg"}},
             {{"id", 102}, {"item_name", "Non"}, {"quantity", 3}},
             {{"id", 103}, {"item_name", "Sut"}, {"quantity", 1.5}, {"unit_name", "l"}}}}};
    // Extra keys are added at the top level and replace a default of the same name.
    for (auto& [k, v] : extra.items()) j[k] = v;
    return j;
}

// Both answers are empty lists, so nothing from them shows up among the rows under test.
void scriptRecipientScope(Rig& rig) {
    rig.service.reply("GET", recipientBase, Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", u"api/mobile/shops/3/units"_s, Reply::json(200, Json{{"data", Json::array()}}));
}

// Null when the page has no list of that name.
QListView* listOf(QWidget* page, const QString& name) { return page->findChild<QListView*>(name); }

// Item views take mouse events on their viewport, and visualRect() gives its coordinates there
// too; a click sent to the list itself would miss the row.
void clickAt(QListView* list, QPoint at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); }

// The height the style leaves a line edit for its text, its frame and padding taken off.
int textRoom(QLineEdit* edit) {
    // QLineEdit fills this option in a protected method, so the same values are set by hand. The
    // frame width matters: a frameless field must pass 0 or the style takes off a border that is
    // not drawn.
    QStyleOptionFrame o;
    o.initFrom(edit);
    o.rect = edit->contentsRect();
    o.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, edit) : 0;
    o.state |= QStyle::State_Sunken;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &o, edit).height();
}
}  // namespace

class PendingSharesPageTest : public QObject {
    Q_OBJECT
private slots:
    // The application must be ready before any widget is made, and the language set before a page
    // builds its texts.
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    // The language is shared by the whole process, so it must not stay Russian for the tests that
    // follow.
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // One share has an accepted quote and the other has none, so both branches of the date and of
    // canAnswer() are checked. The tester watches the model and fails the test if a reset breaks
    // the model's rules.
    void model() {
        sl::PendingSharesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sl::SupplierPendingShare a;
        a.id = 1;
        a.quoteId = 9;
        // The capital letter is deliberate: the row must count as accepted in any case.
        a.quoteStatus = u"Accepted"_s;
        // Differs from the creation time, so the check shows which of the two dates was used.
        a.quoteUpdatedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        a.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        sl::SupplierPendingShare b;
        b.id = 2;
        b.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        m.setShares({a, b});
        QCOMPARE(m.index(0).data(sl::PendingSharesModel::DateRole).toString(), u"02.03.2026 09:30"_s);
        QCOMPARE(m.index(1).data(sl::PendingSharesModel::DateRole).toString(), u"01.03.2026 08:00"_s);
        QCOMPARE(m.index(0).data(sl::PendingSharesModel::CanAnswerRole).toBool(), false);
        QCOMPARE(m.index(1).data(sl::PendingSharesModel::CanAnswerRole).toBool(), true);
        // A second, shorter list lets the tester see a reset that drops a row.
        m.setShares({b});
    }

    // A reject is asked first: cancelled sends nothing, confirmed posts a null reason and the
    // badge follows the rows left.
    void rejectAsksFirst_data() {
        // The same test runs twice, once per input method, so keys and mouse must lead to the same
        // result.
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void rejectAsksFirst() {
        QFETCH(bool, byKeys);
        UiRig ui;
        scriptRecipientScope(ui.rig);
        // Both scripted lists still hold share 1, so neither of them can bring the view down to
        // one row after the reject.
        ui.rig.service.sequence("GET", pendingRoute,
                                {Reply::json(200, Json{{"data", {shareJson(1, "Bozor"), shareJson(2, "Ikkinchi")}}}),
                                 Reply::json(200, Json{{"data", {shareJson(1, "Bozor"), shareJson(2, "Ikkinchi")}}})});
        // The server's count is 2 throughout, while the last check expects 1: the badge has to
        // come from the remaining rows.
        ui.rig.service.reply("GET", countRoute, Reply::json(200, Json{{"count", 2}}));
        ui.rig.service.reply("POST", pendingRoute + u"/1/reject"_s, Reply::json(200, Json{{"success", true}}));
        auto* page = ui.show(new sl::SupplierPendingSharesPage(ui.container()));
        QListView* list = listOf(page, u"pendingList"_s);
        QVERIFY(ui.runUntil([&] { return list->model()->rowCount() == 2; }));
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_pending_shares"_s);
        const QRect row0 = list->visualRect(list->model()->index(0, 0));
        // Uses the delegate's own geometry with the list's font, so the click follows the button
        // if the layout changes.
        const QPoint reject = sl::PendingShareRowDelegate::rejectRect(row0, list->font()).center();
        // By keys: Right from the row to its reject button.
        if (byKeys) QVERIFY(widgettest::tabTo(list));
        const auto pressReject = [&] {
            if (byKeys) return widgettest::keyOnRow(list, 0, Qt::Key_Return, 1);
            clickAt(list, reject);
        };

        // First round: the dialog names the list, and cancelling must leave the reject route
        // without a single request.
        pressReject();
        ui.settle();
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"confirmMessage"_s)->text(), u"Вы хотите отклонить список Bozor?"_s);
        overlaytest::button(ui.dialog(), u"cancelButton"_s)->click();
        ui.settle();
        QCOMPARE(ui.rig.service.count("POST", pendingRoute + u"/1/reject"_s), 0);

        // Second round, from the same row: a cancelled dialog must not block the next one.
        pressReject();
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return list->model()->rowCount() == 1; }));
        const Json body = ui.rig.service.lastRequest("POST", pendingRoute + u"/1/reject"_s)->json();
        // The whole body is compared, so a left-out reason or any additional key fails, not just a
        // wrong value. The body is printed on failure.
        QVERIFY2(body == (Json{{"reason", nullptr}}), body.dump().c_str());
        // The scope is found from a widget inside the page, which gives the same state the page
        // works with.
        sl::ShoppingListBlocs* set = sl::ShoppingListScope::of(list)->blocs();
        QCOMPARE(set->pendingSharesBloc.state().count, 1);
        // Rejecting stays on this page, so no navigation may have been recorded.
        QVERIFY(ui.nav.calls.empty());
    }

    // An accepted quote (any letter case) offers no buttons: a click there opens the quote in
    // the recipient's view, and the list reloads when that page closes.
    void acceptedOpensRecipientView_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void acceptedOpensRecipientView() {
        QFETCH(bool, byKeys);
        UiRig ui;
        scriptRecipientScope(ui.rig);
        // The status is in capitals here and mixed case in the model test; both must be taken as
        // accepted.
        ui.rig.service.reply(
            "GET", pendingRoute,
            Reply::json(200, Json{{"data", {shareJson(4, "Bozor", {{"quote_id", 9}, {"quote_status", "ACCEPTED"}})}}}));
        ui.rig.service.reply("GET", countRoute, Reply::json(200, Json{{"count", 1}}));
        auto* page = ui.show(new sl::SupplierPendingSharesPage(ui.container()));
        QListView* list = listOf(page, u"pendingList"_s);
        QVERIFY(ui.runUntil([&] { return list->model()->rowCount() == 1; }));
        const QRect row0 = list->visualRect(list->model()->index(0, 0));
        if (byKeys) {
            QVERIFY(widgettest::tabTo(list));
            // No step to a button is asked for, unlike the reject test: Space acts on the row
            // itself.
            widgettest::keyOnRow(list, 0, Qt::Key_Space);
        } else {
            // Clicks the place where the quote button would be on an open request. With no button
            // drawn there, the click must count as one on the row.
            clickAt(list, sl::PendingShareRowDelegate::quoteRect(row0, list->font()).center());
        }
        ui.settle();
        QVERIFY(!ui.dialog());
        // The path is made of list 5 and quote 9, and the query carries share 4. A single entry
        // also shows that one click opens one page.
        QCOMPARE(ui.nav.moves(), QStringList{u"push /shopping-list/lists/5/quotes/9?shareId=4&supplier=1"_s});
        // Must be read before the opened page is closed, or the reload could already be included.
        const int loads = ui.rig.service.count("GET", pendingRoute);
        // Completing the recorded call's result is how the test closes the opened page; the list
        // is expected to load exactly once more.
        ui.nav.calls.back().result->complete(QVariant());
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", pendingRoute) == loads + 1; }));
    }

    // With no rows to fall back on, the server's message must appear twice: as a toast and in the
    // page itself.
    void failureWithoutRows() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        ui.rig.service.reply("GET", pendingRoute, Reply::json(500, Json{{"message", "Server xato"}}));
        auto* page = ui.show(new sl::SupplierPendingSharesPage(ui.container()));
        QVERIFY(ui.runUntil([&] { return ui.toasts().contains(u"Server xato"_s); }));
        QVERIFY(ui.visibleTexts(page).contains(u"Server xato"_s));
    }
};

class SupplierQuoteCreatePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // Whole prices have no decimals, others have two, and 0 gives empty text so that the field
    // shows its hint.
    void priceText() {
        QCOMPARE(sl::priceFieldText(1500), u"1500"_s);
        QCOMPARE(sl::priceFieldText(12.5), u"12.50"_s);
        QCOMPARE(sl::priceFieldText(0), QString());
    }

    // Nothing priced still sends every item at 0 under the session's name; the page closes true.
    void sendsEveryItem() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        ui.rig.service.reply("GET", pendingRoute + u"/4"_s, Reply::json(200, Json{{"data", shareJson(4, "Bozor")}}));
        const QString submitRoute = recipientBase + u"/5/shares/4/quotes"_s;
        ui.rig.service.reply("POST", submitRoute, Reply::json(201, Json{{"data", {{"id", 9}}}}));
        auto* page = ui.show(new sl::SupplierQuoteCreatePage(ui.container(), 4));
        // Item 103 is the last one in the share, so once its field exists the earlier ones are
        // expected to as well.
        QVERIFY(ui.runUntil([&] { return page->findChild<QLineEdit*>(u"price_103"_s) != nullptr; }));
        QLineEdit* olma = page->findChild<QLineEdit*>(u"price_101"_s);
        olma->setFocus();
        // Typed key by key, so the pattern is applied as the text grows; the last 5 would be a
        // third decimal and is dropped.
        QTest::keyClicks(olma, u"12.345"_s);
        QCOMPARE(olma->text(), u"12.34"_s);
        ui.settle();
        // 12.34 times the quantity 2 is 24.68; the two items without a price add nothing.
        QCOMPARE(page->findChild<QLabel*>(u"totalLabel"_s)->text(), u"24.68 сум"_s);
        // Empties the only price, so the form is sent with nothing filled in.
        olma->clear();
        ui.settle();
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_quote_form"_s);
        overlaytest::button(page, u"sendButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        const Json body = ui.rig.service.lastRequest("POST", submitRoute)->json();
        QCOMPARE(body["items"].size(), 3u);
        // Blank fields are sent as the number 0, not left out. The shared link's page does the
        // opposite and sends only priced items.
        for (const Json& line : body["items"]) QCOMPARE(line["price"].get<double>(), 0.0);
        QCOMPARE(ui.nav.calls.back().kind, u"pop"_s);
        // The page hands true back to whoever opened it, as the sign that a quote was sent.
        QCOMPARE(ui.nav.calls.back().extra.toBool(), true);
        QVERIFY(ui.toasts().contains(u"Ваше предложение успешно отправлено!"_s));
    }

    // A share that already carries a quote id makes the page fetch that quote and fill its fields,
    // matching prices to items by share_item_id. 1500 and 12.5 return in the field's format, and a
    // stored 0 returns as an empty field.
    void reopensEarlierPrices() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        ui.rig.service.reply("GET", pendingRoute + u"/4"_s,
                             Reply::json(200, Json{{"data", shareJson(4, "Bozor", {{"quote_id", 9}})}}));
        ui.rig.service.reply("GET", recipientBase + u"/5/shares/4/quotes/9"_s,
                             Reply::json(200, Json{{"data",
                                                    {{"id", 9},
                                                     {"items",
                                                      {{{"share_item_id", 101}, {"price", 1500}},
                                                       {{"share_item_id", 102}, {"price", 12.5}},
                                                       {{"share_item_id", 103}, {"price", 0}}}}}}}));
        auto* page = ui.show(new sl::SupplierQuoteCreatePage(ui.container(), 4));
        QVERIFY(ui.runUntil([&] { return page->findChild<QLineEdit*>(u"price_103"_s) != nullptr; }));
        QCOMPARE(page->findChild<QLineEdit*>(u"price_101"_s)->text(), u"1500"_s);
        QCOMPARE(page->findChild<QLineEdit*>(u"price_102"_s)->text(), u"12.50"_s);
        QCOMPARE(page->findChild<QLineEdit*>(u"price_103"_s)->text(), QString());
    }

    // Checks that a typed price belongs to an item and not to a row number.
    void priceModel() {
        sl::PriceItemsModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setRows({{1, u"Olma"_s, 2, u"kg"_s, {}}, {2, u"Non"_s, 1.5, {}, {}}});
        QVERIFY(m.setData(m.index(0), u"5"_s, sl::PriceItemsModel::PriceTextRole));
        // The new rows come in swapped order and without price text, so the "5" typed at row 0
        // must turn up at row 1 with id 1.
        m.setRows({{2, u"Non"_s, 1.5, {}, {}}, {1, u"Olma"_s, 2, u"kg"_s, {}}});
        QCOMPARE(m.index(1).data(sl::PriceItemsModel::PriceTextRole).toString(), u"5"_s);  // kept by id
        // The item has no unit, so the text ends with the separating space.
        QCOMPARE(m.index(0).data(sl::PriceItemsModel::QuantityLineRole).toString(), u"1.5 "_s);
    }
};

class SharedShoppingListPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // Only priced items are sent; clearing the last price disables sending.
    void onlyPricedItems() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        // The shared page is reached by a token in the path, not by shop or share id.
        const QString route = u"api/mobile/shares/abc"_s;
        ui.rig.service.reply("GET", route,
                             Reply::json(200, Json{{"data",
                                                    {{"id", 5},
                                                     {"name", "Bozor"},
                                                     {"items",
                                                      {{{"id", 1}, {"name", "Olma"}, {"quantity", 2}},
                                                       {{"id", 2}, {"name", "Non"}, {"quantity", 3}}}}}}}));
        ui.rig.service.reply("POST", route + u"/submit-quote"_s, Reply::json(200, Json{{"success", true}}));
        auto* page = ui.show(new sl::SharedShoppingListPage(ui.container(), u"abc"_s));
        QVERIFY(ui.runUntil([&] { return page->findChild<QLineEdit*>(u"price_2"_s) != nullptr; }));
        QAbstractButton* send = overlaytest::button(page, u"sendButton"_s);
        // Nothing is priced yet, so there is nothing to send.
        QVERIFY(!send->isEnabled());
        QLineEdit* olma = page->findChild<QLineEdit*>(u"price_1"_s);
        QLineEdit* non = page->findChild<QLineEdit*>(u"price_2"_s);
        QTest::keyClicks(olma, u"10"_s);
        QTest::keyClicks(non, u"5"_s);
        // 10 × 2 + 5 × 3 = 35.
        QCOMPARE(page->findChild<QLabel*>(u"totalLabel"_s)->text(), u"Общая сумма: 35"_s);
        non->clear();
        // One price is still there, so sending stays possible; only clearing the other one turns
        // it off.
        QVERIFY(send->isEnabled());
        olma->clear();
        QVERIFY(!send->isEnabled());
        // A new price after clearing everything must enable the button again, or the click below
        // does nothing.
        QTest::keyClicks(olma, u"7"_s);
        send->click();
        QVERIFY(ui.runUntil([&] { return page->findChild<QWidget*>(u"thankYouPanel"_s)->isVisible(); }));
        const Json body = ui.rig.service.lastRequest("POST", route + u"/submit-quote"_s)->json();
        // Item 2 was cleared, so it must be absent from the body altogether, not present with 0.
        QVERIFY2(body["items"] == (Json::array({{{"item_id", 1}, {"price", 7}}})), body.dump().c_str());
    }

    // Each price field has room for a whole line of its text, focused or not.
    void priceFieldsShowTheirText() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        ui.rig.service.reply(
            "GET", u"api/mobile/shares/abc"_s,
            Reply::json(
                200,
                Json{{"data",
                      {{"id", 5}, {"name", "Bozor"}, {"items", {{{"id", 1}, {"name", "Olma"}, {"quantity", 2}}}}}}}));
        auto* page = ui.show(new sl::SharedShoppingListPage(ui.container(), u"abc"_s));
        QVERIFY(ui.runUntil([&] { return page->findChild<QLineEdit*>(u"price_1"_s) != nullptr; }));
        QLineEdit* price = page->findChild<QLineEdit*>(u"price_1"_s);
        QVERIFY(price->isVisible());
        // The text room inside frame and padding must hold one full line of the field's font. The
        // measured room is printed on failure.
        QVERIFY2(textRoom(price) >= price->fontMetrics().height(), qPrintable(QString::number(textRoom(price))));
        // Measured again with focus, since a style may draw a focused field with another frame or
        // padding.
        price->setFocus();
        ui.settle();
        QVERIFY(price->hasFocus());
        QVERIFY2(textRoom(price) >= price->fontMetrics().height(), qPrintable(QString::number(textRoom(price))));
    }

    // An unknown token is an expected answer, not a failure: the 404 leads to the not-found panel
    // in the page's own words, and the server's message must not pop up as a toast.
    void unknownLink() {
        UiRig ui;
        scriptRecipientScope(ui.rig);
        ui.rig.service.reply("GET", u"api/mobile/shares/zzz"_s, Reply::json(404, Json{{"message", "Not found"}}));
        auto* page = ui.show(new sl::SharedShoppingListPage(ui.container(), u"zzz"_s));
        QVERIFY(ui.runUntil([&] { return page->findChild<QWidget*>(u"notFoundPanel"_s)->isVisible(); }));
        QVERIFY(ui.visibleTexts(page).contains(u"Список покупок не найден"_s));
        QVERIFY(ui.toasts().isEmpty());
    }
};

BEXLORA_TEST(PendingSharesPageTest)
BEXLORA_TEST(SupplierQuoteCreatePageTest)
BEXLORA_TEST(SharedShoppingListPageTest)
#include "recipient_pages_test.moc"
