/*
 * Drives the page by mouse and keyboard inside a PageRig, which brings a fake service, a clock
 * moved by hand and a navigator that records its calls. A test usually sets the rows to be
 * answered, shows the page, acts, lets the rig settle and then compares widgets, query and last
 * request. rig.list can be changed between two loads, but the page sees the change only with its
 * next request. rig.lists() counts the list requests, which shows when one was sent too many.
 * Checks made before settle() look at the state while an answer is still on its way.
 */
#include "features/suppliers/presentation/suppliers_page.h"

#include <QtCore/QPointer>
#include "core/permissions/capabilities.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using supplierspagetest::PageRig;
using supplierspagetest::supplierRow;

namespace {
// Reads the head anew on each call, since the page replaces that widget when the currencies
// change.
QStringList suppliersHeadLabels(SuppliersPage* page) {
    QStringList out;
    for (int i = 0; i < page->tableHead()->columnCount(); ++i) out << page->tableHead()->label(i)->text();
    return out;
}
// Looks for the wanted parts only, so other parameters and their order don't matter.
bool suppliersQueryHas(const QStringList& query, const QStringList& wanted) {
    for (const QString& item : wanted)
        if (!query.contains(item)) return false;
    return true;
}
}  // namespace

// QtTest runs each private slot as a test of its own, apart from cleanup().
class SuppliersPageTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each test, also after a failed one. The language is shared by the
    // process, and the tests that don't switch it expect Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The columns come from the page's rows, labelled in the language; the cells follow them.
    // A change of theme or language keeps the head: the style sheet walks every widget while
    // the change is delivered, and reads one deleted meanwhile after it was freed.
    void aThemeOrLanguageChangeKeepsTheHead() {
        PageRig rig({}, true, Json::object(), true);
        rig.showPage();
        QVERIFY(rig.page->model()->rowCount() > 0);
        // A QPointer turns null when its widget is deleted, so a replaced head shows up in the
        // check instead of being read after it was freed.
        const QPointer<TableHeaderRow> head = rig.page->tableHead();
        // Both theme changes come before the first check of the head, so a failure there can't
        // leave the dark theme to later tests.
        AppTheme::apply(Brightness::Dark);
        rig.settle();
        AppTheme::apply(Brightness::Light);
        rig.settle();
        QVERIFY(head);
        QCOMPARE(head.data(), rig.page->tableHead());
        l10n::setLanguage(u"ru");
        // Delivers whatever the language change has posted, so that the labels are read after it.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(head.data(), rig.page->tableHead());
        QCOMPARE(head->label(0)->text(), u"Поставщик"_s);
        // The count is worded by render(), so this shows that the language change went that far.
        QCOMPARE(rig.page->findChild<QLabel*>(u"suppliersCount"_s)->text(), u"Всего: 6"_s);
    }

    void theBalanceColumnsFollowThePage() {
        // The RUB balance is 0 and brings no column: the head expected below has UZS, USD and EUR
        // only.
        Json rub = supplierRow(1, "Anvar");
        rub["balances"] = Json::array(
            {Json{{"currency_code", "RUB"}, {"balance", 0}}, Json{{"currency_code", "USD"}, {"balance", 10}}});
        Json eur = supplierRow(2, "Bobur");
        // A code in lower case and an amount given as text still have to land in the EUR column,
        // as 5.
        eur["balances"] = Json::array({Json{{"currency_code", "eur"}, {"balance", "5"}}});
        Json single = supplierRow(3, "Ziyod");
        // Without a list of balances the row's own currency and total count. " usd" has to lose
        // its space and become USD, so 2500 shows there as "2 500".
        single.erase("balances");
        single["currency_code"] = " usd";
        single["total_amount"] = 2500;
        Json noTotal = single;
        noTotal["id"] = 4;
        // A missing total reads as 0 and is shown as "0", unlike a currency the row doesn't have,
        // which is a dash.
        noTotal.erase("total_amount");
        PageRig rig(std::vector<Json>{rub, eur, single, noTotal});
        SuppliersPage* page = rig.showPage();
        QCOMPARE(suppliersHeadLabels(page), (QStringList{u"Ta'minotchi"_s, u"Manzil"_s, u"Qo'shgan"_s, u"UZS balans"_s,
                                                         u"USD balans"_s, u"EUR balans"_s}));
        // Asks the model on each call, so the same helper serves after the reload, when the rows
        // have two cells instead of three.
        const auto cells = [&](int row) {
            return page->model()->data(page->model()->index(row), SuppliersListModel::BalancesRole).toStringList();
        };
        QCOMPARE(cells(0), (QStringList{u"—"_s, u"10"_s, u"—"_s}));  // its currency is UZS, its list lacks it
        QCOMPARE(cells(1), (QStringList{u"—"_s, u"—"_s, u"5"_s}));
        QCOMPARE(cells(2), (QStringList{u"—"_s, u"2 500"_s, u"—"_s}));
        QCOMPARE(cells(3), (QStringList{u"—"_s, u"0"_s, u"—"_s}));
        l10n::setLanguage(u"ru");
        // No settle() in between: the head takes its new labels while the language change is being
        // delivered.
        QCOMPARE(suppliersHeadLabels(page), (QStringList{u"Поставщик"_s, u"Адрес"_s, u"Добавил"_s, u"Баланс UZS"_s,
                                                         u"Баланс USD"_s, u"Баланс EUR"_s}));
        // The next page holds UZS only: back to the two fixed columns.
        rig.list->rows = {supplierRow(5, "Olim", 100)};
        // New rows in the rig reach the page only through a request, here the one from the refresh
        // button.
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        // Skips the three fixed labels. EUR is gone with its row, while USD stays although no
        // balance is in it.
        QCOMPARE(suppliersHeadLabels(page).mid(3), (QStringList{u"Баланс UZS"_s, u"Баланс USD"_s}));
        QCOMPARE(cells(0), (QStringList{u"100"_s, u"—"_s}));
    }

    // One request 400 ms after the last key, trimmed and from page 1.
    void aSearchGoesOncePerPause() {
        PageRig rig(supplierspagetest::manySuppliers(40));
        SuppliersPage* page = rig.showPage();
        // Starting from page 2 makes the return to page 1 visible in the request.
        QTest::mouseClick(page->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(suppliersQueryHas(rig.lastQuery(), {u"page=2"_s}));
        const int before = rig.lists();
        page->searchField()->setFocus();
        // The keys come at 0 and at 300 ms, and the second ones start the wait over: nothing may
        // go out at 699 ms, and one request at 700.
        QTest::keyClicks(page->searchField(), u"  al"_s);
        rig.tc->advance(300);
        QTest::keyClicks(page->searchField(), u"i "_s);
        QVERIFY(page->debouncer().isActive());
        rig.tc->advance(399);
        QCOMPARE(rig.lists(), before);
        rig.tc->advance(1);
        rig.settle();
        QCOMPARE(rig.lists(), before + 1);
        QVERIFY(suppliersQueryHas(rig.lastQuery(), {u"page=1"_s, u"search=ali"_s}));
        QCOMPARE(rig.container().read(suppliersQueryProvider).search, u"ali"_s);
        // Only the query is trimmed; the field keeps the spaces as the user typed them.
        QCOMPARE(page->searchField()->text(), u"  ali "_s);
        // Two more seconds would bring out a second request, had one been left waiting.
        rig.tc->advance(2000);
        QCOMPARE(rig.lists(), before + 1);
    }

    void aSearchTypedJustBeforeLeavingIsDropped() {
        PageRig rig(supplierspagetest::manySuppliers(3));
        SuppliersPage* page = rig.showPage();
        const int before = rig.lists();
        page->searchField()->setFocus();
        QTest::keyClicks(page->searchField(), u"ali"_s);
        // The page goes while its search still waits. The 1000 ms below run well past the 400 ms
        // at which it would have gone out.
        delete page;
        rig.tc->advance(1000);
        rig.settle();
        QCOMPARE(rig.lists(), before);
        QCOMPARE(rig.container().read(suppliersQueryProvider).search, QString());
    }

    // An answer far longer than a page asked for is shown whole, and goes with the page: its
    // model and the loaded list are gone once the page closed.
    void aLongAnswerGoesWithThePage() {
        // Far more than the 15 rows that per_page claims below, so a page cut to the claimed size
        // would fail the row count.
        constexpr int rows = 20'000;
        PageRig rig;
        Json data = Json::array();
        for (Json& row : supplierspagetest::manySuppliers(rows)) data.push_back(std::move(row));
        rig.service.reply(
            "GET", supplierspagetest::listRoute,
            supplierstest::Reply::json(
                200, Json{{"data", std::move(data)},
                          {"meta", {{"current_page", 1}, {"last_page", 1}, {"per_page", 15}, {"total", rows}}}}));
        SuppliersPage* page = rig.showPage();
        QCOMPARE(page->model()->rowCount(), rows);
        // Checked while the page is open, so that the opposite check at the end can't pass for a
        // provider that never existed.
        QVERIFY(rig.container().exists(suppliersListProvider));
        const QPointer<QObject> model = page->model();
        delete page;
        // The provider is let go only once the rig has settled, not within the delete.
        rig.settle();
        QVERIFY(model.isNull());
        QVERIFY(!rig.container().exists(suppliersListProvider));
    }

    // Another shop starts the query over and empties the field, unless the user is still typing.
    void aShopChangeClearsTheSearch() {
        PageRig rig(supplierspagetest::manySuppliers(3));
        SuppliersPage* page = rig.showPage();
        page->searchField()->setFocus();
        QTest::keyClicks(page->searchField(), u"ali"_s);
        // Lets the first search reach the query, so the shop change has something to reset.
        rig.tc->advance(400);
        QCOMPARE(rig.container().read(suppliersQueryProvider).search, u"ali"_s);
        // This key leaves a search waiting, which is how syncToolbar() tells that the user is
        // still typing and keeps the field.
        QTest::keyClicks(page->searchField(), u"m"_s);
        rig.selectShop(4);
        QCOMPARE(rig.container().read(suppliersQueryProvider), SuppliersQuery{});
        QCOMPARE(page->searchField()->text(), u"alim"_s);
        // The waiting search survives the change and goes out for the new shop with the whole
        // text.
        rig.tc->advance(400);
        QCOMPARE(rig.container().read(suppliersQueryProvider).search, u"alim"_s);

        // Nothing waits this time, so the same reset empties the field as well.
        rig.selectShop(3);
        QCOMPARE(page->searchField()->text(), QString());
        QCOMPARE(rig.container().read(suppliersQueryProvider), SuppliersQuery{});
        rig.settle();
        // The last request must be for the shop just chosen and carry no search, which the query
        // alone wouldn't show.
        QCOMPARE(rig.service.lastRequest("GET", supplierspagetest::listRoute)->params.value(u"shop"_s), u"3"_s);
        QVERIFY(!rig.lastQuery().join(u'&').contains(u"search"_s));
    }

    // Chosen with the keyboard: the sort goes out from page 1, and the box follows the query.
    void aSortStartsFromPageOne() {
        PageRig rig(supplierspagetest::manySuppliers(40));
        l10n::setLanguage(u"ru");
        SuppliersPage* page = rig.showPage();
        QCOMPARE(page->sortBox()->currentText(), u"По умолчанию"_s);
        QTest::mouseClick(page->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        page->sortBox()->setFocus();
        // From entry 0 the two keys pass the alphabetical order and reach entry 2, the largest
        // amounts first.
        QTest::keyClick(page->sortBox(), Qt::Key_Down);
        QTest::keyClick(page->sortBox(), Qt::Key_Down);
        rig.settle();
        QCOMPARE(page->sortBox()->currentText(), u"Сначала большие суммы"_s);
        QVERIFY(suppliersQueryHas(rig.lastQuery(), {u"page=1"_s, u"sort=total_amount_desc"_s}));
        // Set from outside the page; the box has to follow through the query listener at once,
        // before any answer.
        rig.container().notifier(suppliersQueryProvider).setSort(SupplierSort::alphabetical);
        QCOMPARE(page->sortBox()->currentText(), u"По алфавиту"_s);
        rig.settle();
        QVERIFY(suppliersQueryHas(rig.lastQuery(), {u"page=1"_s, u"sort=alphabetical"_s}));
    }

    // The count is the server's total; a pager only past one page, keeping search and sort.
    void theCountAndThePager() {
        // Ten suppliers fit on one page, so the total is shown but no pager.
        PageRig rig(supplierspagetest::manySuppliers(10));
        SuppliersPage* page = rig.showPage();
        QCOMPARE(page->countLabel()->text(), u"Jami: 10 ta"_s);
        QVERIFY(!page->pager()->isVisible());

        // This alone loads nothing; the new sort below causes the request that brings the 37
        // suppliers.
        rig.list->rows = supplierspagetest::manySuppliers(37);
        auto& query = rig.container().notifier(suppliersQueryProvider);
        query.setSort(SupplierSort::amountAsc);
        rig.settle();
        query.setSearch(u"sup"_s);
        rig.settle();
        // The rows are one page of 15, while the label beside them counts all 37, which makes
        // three pages.
        QCOMPARE(page->model()->rowCount(), 15);
        QCOMPARE(page->countLabel()->text(), u"Jami: 37 ta"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(page->countLabel()->text(), u"Всего: 37"_s);
        QVERIFY(page->pager()->isVisible());
        QCOMPARE(page->pager()->text(), u"1 / 3"_s);
        QTest::mouseClick(page->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        // Turning the page must change only the page number and carry search and sort along.
        QVERIFY(suppliersQueryHas(rig.lastQuery(), {u"page=2"_s, u"search=sup"_s, u"sort=total_amount_asc"_s}));
        // Page 1 held 15 suppliers, so page 2 starts with the sixteenth.
        QCOMPARE(page->model()->at(0).id, 16);
        QCOMPARE(page->pager()->text(), u"2 / 3"_s);
    }

    // A reload keeps the rows under the strip; a first load that fails shows the message and retries.
    void loadingReloadingAndFailing() {
        PageRig rig(supplierspagetest::manySuppliers(3));
        // Set before the page is shown, so the first load fails with no page held to fall back on.
        rig.list->fails = true;
        // Has to stand before the message is printed; QtTest also fails the test when the
        // announced message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        SuppliersPage* page = rig.showPage();
        // The client asks again before it gives up.
        QVERIFY(rig.tc->runUntil([&] { return page->body()->currentWidget() == page->errorView(); }, 60'000));
        QCOMPARE(page->errorView()->message(), u"Server ishlamayapti"_s);
        QVERIFY(!page->countLabel()->isVisible());
        QCOMPARE(page->errorView()->retryButton()->text(), u"Qayta urinish"_s);
        rig.list->fails = false;
        // A focused button is pressed by Space, so this covers the retry from the keyboard.
        page->errorView()->retryButton()->setFocus();
        QTest::keyClick(page->errorView()->retryButton(), Qt::Key_Space);
        rig.settle();
        QCOMPARE(page->body()->currentWidget(), page->list());
        QCOMPARE(page->model()->rowCount(), 3);
        QVERIFY(!page->progress()->isVisible());

        rig.list->rows = supplierspagetest::manySuppliers(4);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        // Checked before settle(), with the request still open: the strip is shown, and rows and
        // count are still those of the first answer although the service already has four.
        QVERIFY(page->progress()->isVisible());
        QCOMPARE(page->body()->currentWidget(), page->list());
        QCOMPARE(page->model()->rowCount(), 3);
        QCOMPARE(page->countLabel()->text(), u"Jami: 3 ta"_s);
        rig.settle();
        QVERIFY(!page->progress()->isVisible());
        QCOMPARE(page->model()->rowCount(), 4);

        // A failed reload keeps what was loaded.
        rig.list->fails = true;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        // Waits on the provider, because the page itself shows no sign of the failure: it keeps
        // its list.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(suppliersListProvider).hasError(); }, 60'000));
        QCOMPARE(page->body()->currentWidget(), page->list());
        QCOMPARE(page->model()->rowCount(), 4);
        QVERIFY(!page->progress()->isVisible());
        // The loader's own retry brings the list back.
        rig.list->fails = false;
        // No click follows; the fifth row can only come from a load that starts by itself.
        rig.list->rows = supplierspagetest::manySuppliers(5);
        QVERIFY(rig.tc->runUntil([&] { return page->model()->rowCount() == 5; }, 60'000));
    }

    void anEmptyList() {
        PageRig rig;
        SuppliersPage* page = rig.showPage();
        // The stacked page is a box that centres the empty state, so the view is looked up inside
        // it.
        QCOMPARE(page->body()->currentWidget()->findChild<EmptyState*>(), page->emptyState());
        QCOMPARE(page->emptyState()->title(), u"Ta'minotchilar yo'q"_s);
        QCOMPARE(page->emptyState()->message(), u"Birinchi ta'minotchingizni qo'shing"_s);
        // An empty answer is still an answer, so the count is shown with 0, unlike after a failed
        // first load.
        QCOMPARE(page->countLabel()->text(), u"Jami: 0 ta"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(page->emptyState()->title(), u"Поставщиков нет"_s);
        QCOMPARE(page->emptyState()->message(), u"Добавьте первого поставщика"_s);
    }

    // The quick transaction needs a right to record one; nearby and add are always there.
    void theHeaderActionsFollowTheRights() {
        struct Case {
            const char* name;
            bool owner;
            const char* permissions;
            bool quick;
        };
        // The right to edit a supplier is not enough; expense or income each is, and an owner
        // needs no listed right.
        const Case cases[] = {{"seller without rights", false, R"({"edit-supplier":true})", false},
                              {"seller with expense", false, R"({"add-supplier-expense":true})", true},
                              {"seller with income", false, R"({"add-supplier-income":true})", true},
                              {"owner", true, "{}", true}};
        for (const Case& c : cases) {
            // A new rig for each case, so rights of the case before can't carry over.
            PageRig rig({}, c.owner, Json::parse(c.permissions));
            SuppliersPage* page = rig.showPage();
            (void)rig.tc->waitForSettled(capabilitiesProvider);
            rig.settle();
            // The name is printed on failure and tells which of the cases it was.
            QVERIFY2(page->quickButton()->isVisible() == c.quick, c.name);
            QVERIFY(page->nearbyButton()->isVisible());
            QVERIFY(page->addButton()->isVisible());
            QCOMPARE(page->nearbyButton()->text(), u"Yaqin ta'minotchilar"_s);
            QCOMPARE(page->addButton()->text(), u"Ta'minotchi qo'shish"_s);
            if (c.quick) QCOMPARE(page->quickButton()->text(), u"Tezkor tranzaksiya"_s);
        }
    }

    void theHeaderActionsOpenTheirPlaces() {
        PageRig rig;
        SuppliersPage* page = rig.showPage();
        (void)rig.tc->waitForSettled(capabilitiesProvider);
        rig.settle();
        QTest::mouseClick(page->nearbyButton(), Qt::LeftButton);
        // The navigator only records the push, so the page stays and the next buttons can be
        // clicked.
        QCOMPARE(rig.nav.moves(), QStringList{u"push /suppliers/discover"_s});
        for (AppButton* b : {page->addButton(), page->quickButton()}) {
            QTest::mouseClick(b, Qt::LeftButton);
            rig.settle();
            // The button's object name in the message tells which dialog did not open.
            QVERIFY2(rig.host->topDialog(), qPrintable(b->objectName()));
            // The first dialog has to be gone before the next click, or it would make the second
            // check pass.
            rig.host->topDialog()->dismiss();
            rig.settle();
        }
    }

    // A click on a row, or Enter on the current one, opens that supplier with its name.
    void aRowOpensItsSupplier() {
        // The ids 7 and 9 differ from the row numbers 0 and 1, so opening by row number instead of
        // id would show.
        PageRig rig(std::vector<Json>{supplierRow(7, "Anvar"), supplierRow(9, "Bobur")});
        SuppliersPage* page = rig.showPage();
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, rig.rowRect(1).center());
        QCOMPARE(rig.nav.moves(), QStringList{u"push /suppliers/9"_s});
        QCOMPARE(rig.nav.calls.back().extra.toMap().value(u"name"_s).toString(), u"Bobur"_s);
        page->list()->setFocus();
        // The current row starts at 1; Up moves it to 0 and opens nothing, and Return then opens
        // supplier 7.
        page->list()->setCurrentIndex(page->model()->index(1));
        QTest::keyClick(page->list(), Qt::Key_Up);
        QTest::keyClick(page->list(), Qt::Key_Return);
        // The whole history is compared, so an extra push by the Up key would fail here.
        QCOMPARE(rig.nav.moves(), (QStringList{u"push /suppliers/9"_s, u"push /suppliers/7"_s}));
        QCOMPARE(rig.nav.calls.back().extra.toMap().value(u"name"_s).toString(), u"Anvar"_s);
    }
};

BEXLORA_TEST(SuppliersPageTest)
#include "suppliers_page_test.moc"
