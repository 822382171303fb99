/*
 * Drives the clients page against scripted server replies and a test clock, and checks what the
 * user sees and which requests go out. Most cases script a reply first, then build the page
 * through PageUi::open, which lets pending work settle, and finally compare labels, buttons, the
 * last query or the navigation calls. The replies have to be set before the page opens, because
 * opening it already asks for the list. A few cases skip PageUi to start from another rig, and the
 * first one tests the model and the row delegate without a page.
 */
#include "features/clients/presentation/clients_page.h"

#include "features/clients/clients_test_support.h"
#include "features/clients/presentation/client_row_delegate.h"
#include "features/clients/presentation/clients_list_model.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {

const QString clientsPageSearch = u"api/mobile/clients/search"_s;

// Wraps rows in the shape of a search reply. The paginator is taken as given and not checked
// against the rows, so a test can claim five pages while sending one client.
Json clientsPageOf(Json rows, int current, int last, int total) {
    return Json{{"data", std::move(rows)},
                {"paginator", {{"current_page", current}, {"last_page", last}, {"per_page", 30}, {"total", total}}}};
}

// Adds the page and shortcuts for the pager and the last search request to the shared rig. The
// page pointer is null until open() has run, so pagerButton must not be called earlier.
struct PageUi : clientstest::UiRig<clientstest::Rig> {
    ClientsPage* open() {
        // The page is built inside the rig's host, as visibility checks need a parent that is on
        // screen.
        page = host.setContent(new ClientsPage(container()));
        settle();
        return page;
    }
    QToolButton* pagerButton(const QString& name) { return page->findChild<QToolButton*>(name); }
    QList<QPair<QString, QString>> lastQuery() { return rig.lastQuery(clientsPageSearch); }
    ClientsPage* page = nullptr;
};

}  // namespace

class ClientsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void rowsShowTheirNamePhoneAndBalance() {
        ClientsListModel model;
        // Stays attached to the model and reports a test failure if a change breaks the rules of
        // Qt's item models, including the reset to no rows at the end.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows cover a name with spaces around it, a blank name, a missing name and a Cyrillic
        // one. The first is trimmed to "ali" and gives the avatar "A", the blank one gives a dash
        // and "?", and the Cyrillic one shows that the capital letter isn't limited to Latin.
        model.setRows({ShopClient{1, u"  ali  "_s, u"998901234567"_s, u"-150000"_s},
                       ShopClient{2, u"   "_s, std::nullopt, u"0"_s}, ShopClient{3, std::nullopt, {}, u"2500.5"_s},
                       ShopClient{4, u"ёлка"_s, {}, {}}});
        const auto cell = [&](int row, int role) { return model.data(model.index(row), role).toString(); };
        QCOMPARE(cell(0, ClientsListModel::NameRole), u"ali"_s);
        QCOMPARE(cell(0, ClientsListModel::AvatarRole), u"A"_s);
        QCOMPARE(cell(0, ClientsListModel::PhoneRole), u"+998 90 123 45 67"_s);
        QCOMPARE(cell(1, ClientsListModel::NameRole), u"—"_s);
        QCOMPARE(cell(1, ClientsListModel::AvatarRole), u"?"_s);
        QCOMPARE(cell(1, ClientsListModel::PhoneRole), u"—"_s);
        QCOMPARE(cell(2, ClientsListModel::AvatarRole), u"?"_s);
        QCOMPARE(cell(3, ClientsListModel::AvatarRole), u"Ё"_s);

        // The sign decides the colour: below zero the error colour, zero the normal text colour,
        // above zero green.
        QCOMPARE(ClientRowDelegate::balanceColor(u"-150000"_s), AppColors::errorColor());
        QCOMPARE(ClientRowDelegate::balanceColor(u"0"_s), AppTheme::colors().onSurface);
        QCOMPARE(ClientRowDelegate::balanceColor(u"2500.5"_s), QColor(0x17, 0xB2, 0x6A));
        // Checks just the grouping of the digits and leaves sign and currency open.
        QVERIFY(ClientRowDelegate::balanceText(u"-150000"_s, u"UZS"_s).contains(u"150 000"_s));
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The balance column names every currency the client has a balance in, never "0 UZS" for a
    // client who owes only dollars.
    void theBalanceColumnShowsEveryCurrency() {
        PageUi ui;
        // Amounts are strings, as in the "balance" field, so "-100.03" needs no detour through a
        // binary fraction.
        const auto balance = [](qint64 id, const char* code, const char* amount) {
            return Json{{"currency_id", id}, {"currency_code", code}, {"balance", amount}};
        };
        // Four clients for four cases: a debt in the second currency only, a debt in one beside a
        // credit in the other, zero in both, and no list of balances.
        ui.rig.service.reply(
            "GET", clientsPageSearch,
            Reply::json(
                200, clientsPageOf(
                         Json::array(
                             {Json{{"id", 1},
                                   {"name", "Dollar"},
                                   {"balance", "0"},
                                   {"balances", Json::array({balance(1, "UZS", "0"), balance(2, "USD", "-100.03")})}},
                              Json{{"id", 2},
                                   {"name", "Both"},
                                   {"balance", "-50000"},
                                   {"balances", Json::array({balance(1, "UZS", "-50000"), balance(2, "USD", "20")})}},
                              Json{{"id", 3},
                                   {"name", "Settled"},
                                   {"balance", "0"},
                                   {"balances", Json::array({balance(1, "UZS", "0"), balance(2, "USD", "0")})}},
                              Json{{"id", 4}, {"name", "Plain"}, {"balance", "2500.5"}}}),
                         1, 1, 4)));
        ui.open();
        QVERIFY(ui.runUntil([&] { return ui.page->model()->rowCount() == 4; }));
        const auto shown = [&](int row) {
            return ClientRowDelegate::shownBalance(ui.page->model()->rows()[row], u"UZS"_s);
        };
        // The zero in UZS is dropped because another currency has an amount to show.
        QCOMPARE(shown(0).text, u"-100.03 USD"_s);
        QCOMPARE(shown(0).color, AppColors::errorColor());
        // Both amounts appear with a dot between them. The text as a whole takes the error colour,
        // although the 20 USD is a credit, because there is a debt in it.
        QCOMPARE(shown(1).text, u"-50 000 UZS  \u00b7  20 USD"_s);
        QCOMPARE(shown(1).color, AppColors::errorColor());
        // Side by side where they fit; one a line in a narrow column, each in its own colour.
        QFont font;
        const QColor green(0x17, 0xB2, 0x6A);
        // At 400 pixels the joined text fits and stays one line in one colour. At 120 it doesn't,
        // so it splits in two, and there the credit turns green.
        QCOMPARE(ClientRowDelegate::balanceLines(shown(1), 400, &font),
                 (QList<std::pair<QString, QColor>>{{u"-50 000 UZS  \u00b7  20 USD"_s, AppColors::errorColor()}}));
        QCOMPARE(
            ClientRowDelegate::balanceLines(shown(1), 120, &font),
            (QList<std::pair<QString, QColor>>{{u"-50 000 UZS"_s, AppColors::errorColor()}, {u"20 USD"_s, green}}));
        // When every currency is at zero, a single zero in the shop's currency stands for them
        // all.
        QCOMPARE(shown(2).text, u"0 UZS"_s);
        QCOMPARE(shown(2).color, AppTheme::colors().onSurface);
        // No list in the answer: the balance in the shop's currency, as before.
        QCOMPARE(shown(3).text, u"2 500.5 UZS"_s);
        QCOMPARE(shown(3).color, QColor(0x17, 0xB2, 0x6A));
        QVERIFY(!testkit::saveScreenshot(ui.page, u"clients_page_currencies"_s).isEmpty());
    }

    void typingSearchesOnceAfterAPause() {
        PageUi ui;
        ui.open();
        // Opening the page has already sent requests, so the test compares with this count rather
        // than with zero.
        const int before = ui.rig.count(clientsPageSearch);
        QTest::keyClicks(ui.page->searchField(), u"ali"_s);
        ui.tc().advance(200);
        QTest::keyClicks(ui.page->searchField(), u"j"_s);
        // The "j" at 200 ms restarted the wait, so 399 ms later the clock stands at 599 and
        // nothing may have been sent. One more millisecond completes the 400 and sends one request
        // for the full "alij".
        ui.tc().advance(399);
        QCOMPARE(ui.rig.count(clientsPageSearch), before);
        ui.tc().advance(1);
        ui.settle();
        QCOMPARE(ui.rig.count(clientsPageSearch), before + 1);
        // Compares the whole list, order included, so an extra or missing parameter fails as well.
        QCOMPARE(ui.lastQuery(), (QList<QPair<QString, QString>>{{u"shop_id"_s, u"3"_s},
                                                                 {u"page"_s, u"1"_s},
                                                                 {u"search"_s, u"alij"_s},
                                                                 {u"include_balances"_s, u"true"_s}}));

        // Emptying the field goes through the same pause, and the search parameter is then left
        // out instead of being sent empty.
        ui.page->searchField()->clear();
        ui.tc().advance(400);
        ui.settle();
        QCOMPARE(ui.lastQuery(), (QList<QPair<QString, QString>>{
                                     {u"shop_id"_s, u"3"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
    }

    void anotherShopEmptiesTheSearch() {
        PageUi ui;
        ui.open();
        QTest::keyClicks(ui.page->searchField(), u"ali"_s);
        // The pause has to run out before the shop changes: while the timer is active the page
        // takes the text for unsent typing and keeps it.
        ui.tc().advance(400);
        ui.settle();
        // Selecting another shop resets the query; the field must follow, and the request for shop
        // 7 must carry no search.
        ui.rig.selectShop(7);
        ui.settle();
        QCOMPARE(ui.page->searchField()->text(), QString());
        QCOMPARE(ui.lastQuery(), (QList<QPair<QString, QString>>{
                                     {u"shop_id"_s, u"7"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
    }

    // The rows cover both ends and the middle of the range. "back" stands for first and previous,
    // "forward" for next and last, since each pair is switched together.
    void thePagerFollowsThePaginator_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("one page") << 1 << 1 << false << false << false;
        QTest::newRow("first of five") << 1 << 5 << true << false << true;
        QTest::newRow("third of five") << 3 << 5 << true << true << true;
        QTest::newRow("last of five") << 5 << 5 << true << true << false;
    }
    void thePagerFollowsThePaginator() {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(bool, shown);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        PageUi ui;
        // The total is 140 in each case, which at 30 a page makes 5 pages. The "one page" row
        // keeps that total on purpose or not at no cost, since the pager goes by last_page alone.
        ui.rig.service.reply(
            "GET", clientsPageSearch,
            Reply::json(200, clientsPageOf(Json::array({clientstest::clientRow(1, "Ali")}), current, last, 140)));
        ui.open();
        QCOMPARE(ui.page->pager()->isVisible(), shown);
        QCOMPARE(ui.page->countLabel()->text(), u"Jami: 140 ta"_s);
        // With the pager hidden there are no button states worth checking.
        if (!shown) return;
        QCOMPARE(ui.pagerButton(u"clientsFirstPage"_s)->isEnabled(), back);
        QCOMPARE(ui.pagerButton(u"clientsPreviousPage"_s)->isEnabled(), back);
        QCOMPARE(ui.pagerButton(u"clientsNextPage"_s)->isEnabled(), forward);
        QCOMPARE(ui.pagerButton(u"clientsLastPage"_s)->isEnabled(), forward);
        QCOMPARE(ui.page->findChild<QLabel*>(u"clientsPageText"_s)->text(),
                 QString::number(current) + u" / "_s + QString::number(last));
        if (forward) {
            ui.pagerButton(u"clientsLastPage"_s)->click();
            ui.settle();
            // The page is the second parameter of the query, after shop_id. value(1) returns an
            // empty pair if the list is too short, so the comparison fails instead of crashing.
            QCOMPARE(ui.lastQuery().value(1), (QPair<QString, QString>(u"page"_s, QString::number(last))));
        }
    }

    void anAnswerWithoutPagesStillCounts() {
        PageUi ui;
        // The reply has rows but no paginator. The row still shows, the total falls back to 0, and
        // the pager stays hidden because no second page is known.
        ui.rig.service.reply("GET", clientsPageSearch,
                             Reply::json(200, Json{{"data", Json::array({clientstest::clientRow(1, "Ali")})}}));
        ui.open();
        QCOMPARE(ui.page->countLabel()->text(), u"Jami: 0 ta"_s);
        QVERIFY(!ui.page->pager()->isVisible());
        QCOMPARE(ui.page->model()->rowCount(), 1);
    }

    void aBrokenRowFailsThePageWithTheParseMessage() {
        PageUi ui;
        // One unreadable row is enough to fail the whole reply: no partial list is shown, and the
        // count is hidden because no page was loaded.
        ui.rig.service.reply("GET", clientsPageSearch, Reply::json(200, Json{{"data", {{{"id", "4"}}}}}));
        ui.open();
        QVERIFY(ui.runUntil([&] { return ui.page->errorView()->isVisible(); }));
        // The user gets the general message, not the details of what failed to parse.
        QCOMPARE(ui.page->errorView()->message(), ApiFailure::genericMessage());
        QVERIFY(!ui.page->countLabel()->isVisible());
        // The retry asks again, and a good answer replaces the panel.
        ui.rig.service.reply("GET", clientsPageSearch, Reply::json(200, clientsPageOf(Json::array(), 1, 1, 0)));
        ui.page->errorView()->retryButton()->click();
        QVERIFY(ui.runUntil([&] { return ui.page->emptyLabel()->isVisible(); }));
        QCOMPARE(ui.page->emptyLabel()->text(), u"Mijozlar topilmadi"_s);
    }

    void aRowOpensTheClientsPageWithItsNameAndPhone() {
        PageUi ui;
        ui.rig.service.reply(
            "GET", clientsPageSearch,
            Reply::json(200,
                        clientsPageOf(Json::array({Json{{"id", 41}, {"name", "Ali"}, {"balance", "0"}}}), 1, 1, 1)));
        ui.open();
        QListView* list = ui.page->list();
        // Item views receive the mouse on their viewport, so the click goes there, to the middle
        // of the first row. It thereby tests the whole way from the event to the navigation.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(ui.page->model()->index(0)).center());
        QCOMPARE(ui.nav.moves(), QStringList{u"push /clients/41"_s});
        const QVariantMap extra = ui.nav.calls.back().extra.toMap();
        QCOMPARE(extra.value(u"name"_s), QVariant(u"Ali"_s));
        // The reply has no phone number. The key must still be handed over, with a null value.
        QVERIFY(extra.contains(u"phone"_s) && extra.value(u"phone"_s).isNull());
    }

    // Both cases type the same data and end on the same profile; they differ in the answer to the
    // phone check and in the message shown.
    void addingAKnownPhoneOpensThatClient_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("toast");
        QTest::newRow("known phone") << true << u"Mijoz allaqachon mavjud"_s;
        QTest::newRow("new client") << false << u"Ali Mijoz muvaffaqiyatli qo'shildi"_s;
    }
    void addingAKnownPhoneOpensThatClient() {
        QFETCH(bool, known);
        QFETCH(QString, toast);
        PageUi ui;
        const Json client = {{"data", {{"id", 12}, {"name", "Ali"}, {"phone", "+998901234567"}}}};
        // For a known phone the check returns the client, so nothing is created. Otherwise it
        // returns null data, and the dialog goes on to create the client with the POST scripted
        // next.
        ui.rig.service.reply("POST", u"api/mobile/clients/check"_s,
                             Reply::json(200, known ? client : Json{{"data", nullptr}}));
        ui.rig.service.reply("POST", u"api/mobile/clients"_s, Reply::json(201, client));
        ui.open();
        ui.page->addButton()->click();
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QVERIFY(d);
        QTest::keyClicks(d->findChild<QLineEdit*>(u"clientName"_s), u"Ali Valiyev"_s);
        QTest::keyClicks(d->findChild<QLineEdit*>(u"clientPhone"_s), u"901234567"_s);
        overlaytest::button(d, u"submitButton"_s)->click();
        // Navigation is the last step of adding, after the message has been shown, so waiting for
        // it covers both.
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{toast});
        QCOMPARE(ui.nav.moves(), QStringList{u"push /clients/12"_s});
        const QVariantMap extra = ui.nav.calls.back().extra.toMap();
        // The typed name was "Ali Valiyev": the profile gets the name from the server's reply, not
        // the one in the field.
        QCOMPARE(extra.value(u"name"_s), QVariant(u"Ali"_s));
        QCOMPARE(extra.value(u"phone"_s), QVariant(u"+998901234567"_s));
        // A known client must cause no create request at all; a new one causes exactly one.
        QCOMPARE(ui.rig.service.requests("POST", u"api/mobile/clients"_s).size(), known ? 0 : 1);
    }

    void withoutAShopNothingIsAskedAndNothingCanBeAdded() {
        // Uses the bare rig, because the sign-in has to be arranged before any page is built.
        clientstest::UiRig<clientstest::Rig> ui;
        ui.rig.store();
        ui.rig.service.clearRequests();
        // A fresh sign-in with no shops: nothing to select.
        ui.rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        ui.rig.start();
        ui.rig.signInAgain();
        ui.rig.selectShop();
        auto* page = ui.host.setContent(new ClientsPage(ui.container()));
        ui.settle();
        // No shop means no request, yet the page isn't left loading: it shows a count of 0 and the
        // empty text, with both buttons disabled.
        QCOMPARE(ui.rig.count(clientsPageSearch), 0);
        QVERIFY(!page->addButton()->isEnabled());
        QVERIFY(!page->importButton()->isEnabled());
        QCOMPARE(page->countLabel()->text(), u"Jami: 0 ta"_s);
        QVERIFY(page->emptyLabel()->isVisible());
    }

    void theDemoShopsClientsPage() {
        clientstest::UiRig<clientstest::DemoRig> ui;
        auto* page = ui.host.setContent(new ClientsPage(ui.container()));
        // The demo data arrives on its own, so the test waits for the first rows instead of
        // scripting a reply.
        QVERIFY(ui.runUntil([&] { return page->model()->rowCount() > 0; }));
        QVERIFY(page->pager()->isVisible());
        // Only the start of the number is compared, so "Jami: 48 ta" and "Jami: 481 ta" would both
        // pass.
        QVERIFY(page->countLabel()->text().startsWith(u"Jami: 48"_s));
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"clients_page"_s).isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// and its generated code has to be compiled together with it.
BEXLORA_TEST(ClientsPageTest)
#include "clients_page_test.moc"
