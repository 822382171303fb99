/*
 * Tests the pages where supplier quotes for a shopping list are listed, read and accepted, along
 * with their two row models and the routes leading to them. A page test scripts the service by
 * path, shows the page in a UiRig and waits with runUntil. Request counts, toasts and recorded
 * navigation calls then tell what happened. The owner and the recipient read the same quote
 * through different paths, so the path asked is itself part of the check. Tests that show a page
 * call scriptScope first, so that the general shopping list requests have replies.
 */
#include "features/shopping_list/presentation/quote_items_model.h"
#include "features/shopping_list/presentation/quotes_list_model.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_list_quote_detail_page.h"
#include "features/shopping_list/presentation/shopping_list_quotes_page.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
const QString base3 = u"api/mobile/shops/3/shopping-lists"_s;
// Quote 9 of list 5 has two addresses, this one for the owner and the one through share 3 for the
// recipient. The 3 after "shares" is the share id and only happens to equal the shop id.
const QString ownerQuote = base3 + u"/5/quotes/9"_s;
const QString shareQuote = base3 + u"/5/shares/3/quotes/9"_s;

// Builds quote 9 with sums that agree: 2 x 15000 = 30000 and 3 x 5000 = 15000 make the total of
// 45000. Keep them in step when changing a line.
Json quoteJson(const char* status, Json extra = Json::object()) {
    Json j{{"id", 9},
           {"share_id", 3},
           {"supplier_name", "Ulgurji baza"},
           {"supplier_phone", "+998901112233"},
           {"total_amount", 45000},
           {"currency", "UZS"},
           {"status", status},
           {"note", "Ertaga yetkazamiz"},
           {"created_at", "2026-03-01T10:00:00Z"},
           {"items",
            {{{"id", 1},
              {"share_item_id", 101},
              {"item_name", "Olma"},
              {"original_quantity", 2},
              {"price", 15000},
              {"total", 30000}},
             {{"id", 2},
              {"share_item_id", 102},
              {"item_name", "Non"},
              {"original_quantity", 3},
              {"price", 5000},
              {"total", 15000}}}}};
    // Fields in extra replace defaults of the same name or are added. This works on the top level
    // only, so passing "items" replaces both lines at once.
    for (auto& [k, v] : extra.items()) j[k] = v;
    return j;
}

// Gives the lists, units and pending count empty but successful answers, so that these requests
// cannot add error toasts or states to a test about quotes.
void scriptScope(Rig& rig) {
    rig.service.reply("GET", base3, Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", u"api/mobile/shops/3/units"_s, Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", base3 + u"/pending-shares/count"_s, Reply::json(200, Json{{"count", 0}}));
}

// False for a widget that is missing as well as for one that is hidden, so a negated check accepts
// either. isVisible also needs every parent to be visible, so the page has to be on screen.
bool shown(QWidget* page, const char* name) {
    auto* b = page->findChild<QWidget*>(QLatin1StringView(name));
    return b && b->isVisible();
}
}  // namespace

class QuoteDetailPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // The buttons stand only for the exact "pending"; the badge ignores letter case.
    void buttonsOnlyForExactPending_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<QString>("badge");
        QTest::newRow("pending") << u"pending"_s << true << u"В ожидании"_s;
        QTest::newRow("Pending") << u"Pending"_s << false << u"В ожидании"_s;
        QTest::newRow("accepted") << u"accepted"_s << false << u"Принято"_s;
        // A status without a translation of its own is shown just as the service sent it.
        QTest::newRow("other") << u"active"_s << false << u"active"_s;
    }
    void buttonsOnlyForExactPending() {
        QFETCH(QString, status);
        QFETCH(bool, buttons);
        QFETCH(QString, badge);
        UiRig ui;
        scriptScope(ui.rig);
        ui.rig.service.reply("GET", ownerQuote,
                             Reply::json(200, Json{{"data", quoteJson(status.toUtf8().constData())}}));
        // No share id and false give the owner's view, while recipientView passes 3 and true.
        auto* page = ui.show(new sl::ShoppingListQuoteDetailPage(ui.container(), 5, 9, std::nullopt, false));
        // The supplier card stands for a loaded quote. Checking earlier could find the buttons
        // missing merely because nothing had arrived yet.
        QVERIFY(ui.runUntil([&] { return shown(page, "quoteSupplierCard"); }));
        QCOMPARE(shown(page, "acceptButton"), buttons);
        QCOMPARE(shown(page, "rejectButton"), buttons);
        QCOMPARE(page->findChild<sl::QuoteStatusBadge*>(u"statusBadge"_s)->text(), badge);
        if (buttons) testkit::saveScreenshot(ui.host.window.get(), u"shopping_quote_detail"_s);
    }

    // The recipient's view reads through the share's path, its retry too, and never offers
    // the owner's buttons.
    void recipientView() {
        UiRig ui;
        scriptScope(ui.rig);
        // Three failures come before the good answer, so the error view is still reached if a load
        // makes more than one attempt. For the same reason the count is later compared with its
        // value before the click and not with a fixed number.
        ui.rig.service.sequence(
            "GET", shareQuote,
            {Reply::json(500, Json{{"message", "Xato"}}), Reply::json(500, Json{{"message", "Xato"}}),
             Reply::json(500, Json{{"message", "Xato"}}), Reply::json(200, Json{{"data", quoteJson("pending")}})});
        auto* page = ui.show(new sl::ShoppingListQuoteDetailPage(ui.container(), 5, 9, 3, true));
        QVERIFY(ui.runUntil([&] { return overlaytest::button(page, u"Попробовать снова"_s) != nullptr; }));
        const int before = ui.rig.service.count("GET", shareQuote);
        overlaytest::button(page, u"Попробовать снова"_s)->click();
        QVERIFY(ui.runUntil([&] { return shown(page, "quoteSupplierCard"); }));
        QVERIFY(ui.rig.service.count("GET", shareQuote) > before);
        QCOMPARE(ui.rig.service.count("GET", ownerQuote), 0);
        // The quote is exactly "pending", the status that gives the owner both buttons, so here it
        // is the recipient's view that keeps them away.
        QVERIFY(!shown(page, "acceptButton") && !shown(page, "rejectButton"));
    }

    // Accepting closes with its toast; a failed accept keeps the page with its buttons usable.
    void acceptOutcomes() {
        UiRig ui;
        scriptScope(ui.rig);
        ui.rig.service.reply("GET", ownerQuote, Reply::json(200, Json{{"data", quoteJson("pending")}}));
        // The first accept is refused with 409 and the second succeeds, both on the same page.
        ui.rig.service.sequence("POST", ownerQuote + u"/accept"_s,
                                {Reply::json(409, Json{{"message", "Allaqachon qabul qilingan"}}),
                                 Reply::json(200, Json{{"data", quoteJson("accepted")}})});
        auto* page = ui.show(new sl::ShoppingListQuoteDetailPage(ui.container(), 5, 9, std::nullopt, false));
        QVERIFY(ui.runUntil([&] { return shown(page, "acceptButton"); }));
        // The same pointer is clicked again after the refusal, so the page must keep this button
        // and not rebuild it.
        QAbstractButton* accept = overlaytest::button(page, u"acceptButton"_s);
        accept->click();
        QVERIFY(ui.runUntil([&] { return ui.toasts().contains(u"Allaqachon qabul qilingan"_s); }));
        // A refused accept must not navigate. The success below makes exactly one move, the pop
        // that closes the page.
        QVERIFY(ui.nav.calls.empty());
        QVERIFY(accept->isVisible() && accept->isEnabled());
        QVERIFY(overlaytest::button(page, u"rejectButton"_s)->isEnabled());
        accept->click();
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        QCOMPARE(ui.nav.moves(), QStringList{u"<pop>"_s});
        QVERIFY(ui.toasts().contains(u"Ценовое предложение принято!"_s));
    }

    void itemsModel() {
        sl::QuoteItemsModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sl::QuoteItem line;
        line.itemName = u"Olma"_s;
        line.originalQuantity = 2.0;
        line.price = 15000;
        line.total = 30000;
        m.setItems({line});
        // The whole number 2.0 is shown without decimals, and the total 30000 is grouped by
        // thousands.
        QCOMPARE(m.index(0).data(sl::QuoteItemsModel::QuantityRole).toString(), u"2"_s);
        QCOMPARE(m.index(0).data(sl::QuoteItemsModel::TotalRole).toString(), u"30 000"_s);
    }
};

class QuotesPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // A row opens its quote without a query; the table loads again when that page closes.
    void opensAndReloads() {
        UiRig ui;
        scriptScope(ui.rig);
        const QString quotesRoute = base3 + u"/5/quotes"_s;
        ui.rig.service.reply("GET", quotesRoute, Reply::json(200, Json{{"data", {quoteJson("pending")}}}));
        auto* page = ui.show(new sl::ShoppingListQuotesPage(ui.container(), 5));
        QListView* list = page->findChild<QListView*>(u"quotesList"_s);
        QVERIFY(ui.runUntil([&] { return list->model()->rowCount() == 1; }));
        // The click point comes from the row's own rectangle, which is why the row must have
        // loaded first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ui.settle();
        QCOMPARE(ui.nav.moves(), QStringList{u"push /shopping-list/lists/5/quotes/9"_s});
        // Completing the pushed call's result stands for the quote page closing. The value is
        // empty, so the reload does not depend on the page returning anything. The count of 2 is
        // the first load plus this one.
        ui.nav.calls.back().result->complete(QVariant());
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", quotesRoute) == 2; }));
    }

    void model() {
        sl::QuotesListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sl::Quote q;
        q.id = 9;
        q.supplierName = u"Baza"_s;
        q.totalAmount = 5000;
        m.setQuotes({q});
        // Without a currency the text ends with the number, with no blank left after it.
        QCOMPARE(m.index(0).data(sl::QuotesListModel::TotalRole).toString(), u"5 000"_s);  // no currency code
        q.currencyCode = u"UZS"_s;
        // The same quote given twice makes two rows, so equal ids are not merged, and the second
        // call replaces the first contents.
        m.setQuotes({q, q});
        QCOMPARE(m.index(1).data(sl::QuotesListModel::TotalRole).toString(), u"5 000 UZS"_s);
    }
};

// Path ids that are not integers: the list is not found and nothing is asked for.
class ShoppingListRouteIdsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // Each row names one route and the one parameter to spoil, so a route with two ids can have a
    // valid list id beside a bad quote id.
    void notIntegerIdsShowNotFound_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("param");
        QTest::newRow("quote form") << u"/shopping-list/pending-shares/:shareId/quote"_s << u"shareId"_s;
        QTest::newRow("quotes") << u"/shopping-list/lists/:listId/quotes"_s << u"listId"_s;
        QTest::newRow("quote") << u"/shopping-list/lists/:listId/quotes/:quoteId"_s << u"quoteId"_s;
    }
    void notIntegerIdsShowNotFound() {
        QFETCH(QString, pattern);
        QFETCH(QString, param);
        UiRig ui;
        scriptScope(ui.rig);
        const QList<RouteDef> routes = sl::shoppingListRoutes();
        // Matches the pattern text exactly, so changing a route's path or parameter name means
        // changing the rows above too.
        const auto route =
            std::find_if(routes.begin(), routes.end(), [&](const RouteDef& r) { return r.pattern == pattern; });
        QVERIFY(route != routes.end());
        RouteMatch m;
        m.pattern = pattern;
        // All ids start out valid and only the tested one is overwritten. For the "quote" row
        // listId stays 5 while quoteId becomes "x1".
        m.params = {{u"shareId"_s, u"4"_s}, {u"listId"_s, u"5"_s}, {u"quoteId"_s, u"9"_s}};
        m.params[param] = u"x1"_s;
        const int before = int(ui.rig.service.requests().size());
        QWidget* page = ui.show(route->build(ui.container(), m));
        QCOMPARE(ui.visibleTexts(page), QStringList{u"Список покупок не найден"_s});
        // Looks only at requests made after the count was taken. The general list requests are
        // allowed, but none may have "quote" in its path.
        for (const auto& r : ui.rig.service.requests().mid(before))
            QVERIFY2(!r.path.contains(u"quote"_s), qPrintable(r.path));
    }
};

BEXLORA_TEST(ShoppingListRouteIdsTest)
BEXLORA_TEST(QuoteDetailPageTest)
BEXLORA_TEST(QuotesPageTest)
#include "owner_quotes_pages_test.moc"
