/*
 * Drives the real page with mouse and keys against a scripted service. A PageRig holds the
 * container, the service's data, the navigator and the dialog host; a test fills the data, shows
 * the page, acts, and calls settle() before it looks at the result. Checks go both ways: what the
 * widgets show, and what reached the query, the requests or the navigator. Data, failing replies
 * and an initial client are set before the page is built, since showing it already loads.
 */
#include "features/instalments/presentation/instalments_page.h"

#include "features/instalments/presentation/add_instalment_dialog.h"
#include "features/instalments/presentation/instalment_client_picker.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "features/instalments/presentation/instalments_pages_test_support.h"
#include "features/instalments/presentation/shop_installment_clients_list_model.h"
#include "features/instalments/presentation/shop_installment_clients_view.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using instalmentspagetest::agreement;
using instalmentspagetest::PageRig;
using testkit::Reply;

namespace {
// A client as the service sends it. Only the fields that differ between tests are parameters; the
// amount, phone, number of agreements and due date are fixed.
Json pageClient(qint64 id, const char* name, qint64 currency, int overdue = 0) {
    return Json{{"client_id", id},
                {"name", name},
                {"phone_number", "998901234567"},
                {"remaining_amount", 900000},
                {"agreements_count", 2},
                {"overdue_count", overdue},
                {"next_due_date", "2030-01-10"},
                {"currency_id", currency}};
}
// A list view takes mouse events on its viewport, and visualRect() is in the viewport's
// coordinates, so the click goes there and not to the list itself.
void clickListRow(QListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}
}  // namespace

class InstalmentsPageTest : public QObject {
    Q_OBJECT
private slots:
    // A client of the table shown in USD opens that client's agreements in USD at page 1; the
    // chip's delete button goes back to the table as it was left.
    void aClientOfTheTableOpensItsAgreements() {
        PageRig rig;
        // One entry for each currency chip; the chip's text is made of the total, the code and the
        // number of clients.
        rig.data->shopCurrencies = {
            Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"total_remaining", 1500000}, {"clients_count", 2}},
            Json{{"currency_id", 2}, {"currency_code", "USD"}, {"total_remaining", 300}, {"clients_count", 1}}};
        rig.data->shopClients = {pageClient(50, "Aziz Karimov", 1), pageClient(51, "Vali", 1, 1),
                                 pageClient(52, "Sardor", 2)};
        // Both agreements belong to client 52 but in different currencies, so the single row found
        // later shows that the currency was applied.
        rig.data->agreements = {agreement(7, "Sardor", 52, 2), agreement(8, "Sardor", 52, 1)};
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        ShopInstallmentClientsView* view = page->byClientView();
        QVERIFY(view->isVisible());
        QVERIFY(page->byClientSegment()->isChecked());
        QVERIFY(!page->countLabel()->isVisible());
        // Until a chip is chosen the request has no currency and the page's own is selected.
        QVERIFY(!rig.queryOf("GET", instalmentspagetest::shopClientsRoute).join(u'&').contains(u"currency_id"_s));
        QCOMPARE(view->currencyChips().size(), 2);
        QCOMPARE(view->currencyChips()[0]->text(), u"1 500 000 UZS · 2"_s);
        QVERIFY(view->currencyChips()[0]->isChecked());
        // From here on the currency is an explicit choice and has to appear in the request.
        QTest::mouseClick(view->currencyChips()[1], Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.queryOf("GET", instalmentspagetest::shopClientsRoute),
                 (QStringList{u"currency_id=2"_s, u"page=1"_s, u"per_page=20"_s}));
        QVERIFY(view->currencyChips()[1]->isChecked());
        QVERIFY(!view->currencyChips()[0]->isChecked());
        // Sardor is the only client in currency 2, so row 0 below is his.
        QCOMPARE(view->model()->rowCount(), 1);

        clickListRow(view->table().list, 0);
        rig.settle();
        // The fields are the page, the client's id, the client's name and the currency.
        QCOMPARE(rig.query(), (InstalmentsQuery{1, 52, u"Sardor"_s, 2}));
        QVERIFY(page->showsAgreements());
        QVERIFY(page->agreementsSegment()->isChecked());
        // The client and the currency travel in the body of a POST.
        QCOMPARE(rig.lastListBody(), std::string(R"({"shop_id":3,"client_id":52,"currency_id":2})"));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(page->clientChip()->text(), u"Sardor"_s);
        QCOMPARE(page->countLabel()->text(), u"Jami: 1 ta"_s);
        // The menu follows the query: currency 2 is the second entry, at index 1.
        QCOMPARE(page->currencyBox()->currentText(), page->currencyBox()->itemText(1));

        QTest::mouseClick(page->clearClientButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!page->showsAgreements());
        QVERIFY(view->isVisible());
        // Clearing the client leaves the currency in the query, and the client table keeps its
        // chip.
        QCOMPARE(rig.query().currencyId, 2);
        QVERIFY(view->currencyChips()[1]->isChecked());
    }

    // "Shartnomalar" asks for a client: cancelled, the by-client view stays; chosen, that
    // client's agreements show.
    void theAgreementsSegmentPicksAClient() {
        PageRig rig;
        rig.data->agreements = {agreement(8, "Nodira", 60)};
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        QTest::mouseClick(page->agreementsSegment(), Qt::LeftButton);
        rig.settle();
        auto* picker = qobject_cast<InstalmentClientPicker*>(rig.host->topDialog()->content());
        QVERIFY(picker);
        // The click alone must not check the segment: while the picker is open the query still has
        // no client.
        QVERIFY(page->byClientSegment()->isChecked());
        QVERIFY(!page->agreementsSegment()->isChecked());
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QVERIFY(!page->showsAgreements());
        QVERIFY(page->byClientSegment()->isChecked());
        QVERIFY(!page->agreementsSegment()->isChecked());

        // That a second picker opens at all shows the page dropped its picking flag after the
        // cancel.
        QTest::mouseClick(page->agreementsSegment(), Qt::LeftButton);
        rig.settle();
        picker = qobject_cast<InstalmentClientPicker*>(rig.host->topDialog()->content());
        QVERIFY(picker);
        picker->choose(0);
        rig.settle();
        // Nothing in this test has chosen a currency up to here, yet the query has currency 1.
        QCOMPARE(rig.query(), (InstalmentsQuery{1, 60, u"Nodira"_s, 1}));
        QVERIFY(page->agreementsSegment()->isChecked());
        QCOMPARE(page->model()->rowCount(), 1);

        // The currency menu sets the query's currency.
        QComboBox* currency = page->currencyBox();
        QVERIFY(currency->isVisible());
        QCOMPARE(currency->count(), 2);
        QCOMPARE(currency->currentIndex(), 0);
        // A key press counts as the user's choice and emits activated; calling setCurrentIndex()
        // from the test would not, and the query would stay as it was.
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_Down);
        rig.settle();
        QCOMPARE(rig.query().currencyId, 2);
        QCOMPARE(rig.lastListBody(), std::string(R"({"shop_id":3,"client_id":60,"currency_id":2})"));
    }

    // Looks at the type of the dialog's content, so another dialog opening would fail the test.
    void theNewButtonOpensTheAddDialog() {
        PageRig rig;
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->topDialog());
        QVERIFY(qobject_cast<AddInstalmentDialog*>(rig.host->topDialog()->content()));
    }

    void theAgreementRows() {
        PageRig rig;
        // A completed agreement with an empty client name and no number of instalments: the row
        // must load all the same.
        Json done = agreement(9, "", 50);
        done["is_completed"] = 1;
        done["installment_count"] = nullptr;
        rig.data->agreements = {agreement(8, "Aziz Karimov", 50), done};
        // Set before the page is built, so the page opens straight on the agreements view. The
        // name is left out on purpose for the chip's check below.
        rig.container().notifier(instalmentsQueryProvider).setClient(50, std::nullopt);
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        // A client without a name shows as its id.
        QCOMPARE(page->clientChip()->text(), u"#50"_s);
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->statusAt(1), InstalmentStatus::completed);
        // Both rows fit on one page, so there is nothing to turn.
        QVERIFY(!page->table().pager->isVisible());
        // Row 1 is the agreement with id 9; the route carries the id, not the row.
        clickListRow(page->table().list, 1);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /instalments/9"_s});
        // Enter acts on the current row, so the list needs both the focus and a current index
        // before the key is sent.
        page->table().list->setFocus();
        page->table().list->setCurrentIndex(page->model()->index(0, 0));
        QTest::keyClick(page->table().list, Qt::Key_Return);
        QCOMPARE(rig.nav.lastLocation(), u"/instalments/8"_s);
    }

    // One agreement a page: the buttons of the pager follow the loaded page.
    void thePager_data() {
        // Each row gives the page to start on and whether the buttons towards the first and the
        // last page should be enabled; Qt Test pairs this function with thePager() by its name.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("1 of 5") << 1 << false << true;
        QTest::newRow("3 of 5") << 3 << true << true;
        QTest::newRow("5 of 5") << 5 << true << false;
    }
    void thePager() {
        QFETCH(int, page);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        PageRig rig;
        // One agreement a page makes five agreements into five pages.
        rig.data->perPage = 1;
        for (int i = 1; i <= 5; ++i) rig.data->agreements.push_back(agreement(i));
        rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz"_s);
        // The query is on this page before the widget exists, so the pager must show it without a
        // click.
        rig.container().notifier(instalmentsQueryProvider).setPage(page);
        auto* p = rig.show(new InstalmentsPage(rig.container()));
        PaginationBar* pager = p->table().pager;
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->text(), QString::number(page) + u" / 5"_s);
        QCOMPARE(pager->firstButton()->isEnabled(), back);
        QCOMPARE(pager->previousButton()->isEnabled(), back);
        QCOMPARE(pager->nextButton()->isEnabled(), forward);
        QCOMPARE(pager->lastButton()->isEnabled(), forward);
        if (forward) {
            QTest::mouseClick(pager->lastButton(), Qt::LeftButton);
            rig.settle();
            // The page number travels in the address's query, unlike the client and the currency,
            // which are in the body.
            QCOMPARE(rig.service.lastRequest("POST", instalmentspagetest::listRoute)->queryValue(u"page"_s), u"5"_s);
        }
        if (back) {
            QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
            rig.settle();
            // Starting on 3, the step above has already gone to 5, so back leads to 4; starting on
            // 5 there was no such step, and back leads to 4 as well.
            QCOMPARE(rig.query().page, (forward ? 5 : page) - 1);
        }
    }

    // A failed list shows its message with a retry; a reload that fails keeps the rows.
    void aFailedList() {
        PageRig rig;
        rig.data->agreements = {agreement(8)};
        // Replaces the rig's usual reply, so the very first load fails.
        rig.service.reply("POST", instalmentspagetest::listRoute, Reply::json(500, Json{{"message", "Server xatosi"}}));
        rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz"_s);
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        QCOMPARE(page->table().body->page(), AsyncStack::Page::Error);
        QCOMPARE(page->table().body->errorView()->message(), u"Server xatosi"_s);
        // The toolbar stands outside the card that shows the error, so another client can still be
        // chosen.
        QVERIFY(page->clientChip()->isVisible());
        // Puts the working reply back before the retry is clicked.
        rig.scriptInstalments();
        QTest::mouseClick(page->table().body->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->table().body->page(), AsyncStack::Page::Content);
        QCOMPARE(page->model()->rowCount(), 1);

        // The delay holds the failure back on the service clock, so the state during the reload
        // can be seen first.
        rig.service.reply("POST", instalmentspagetest::listRoute,
                          Reply::json(500, Json{{"message", "Server xatosi"}}).after(1000));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.tc->settle();
        // While the reload is under way the progress line shows above the rows already loaded.
        QVERIFY(page->table().progress->isVisible());
        QCOMPARE(page->model()->rowCount(), 1);
        // Now the failure arrives: the content stays in place and only the progress line goes
        // away.
        rig.serviceClock.advance(1000);
        rig.settle();
        QCOMPARE(page->table().body->page(), AsyncStack::Page::Content);
        QCOMPARE(page->model()->rowCount(), 1);
        QVERIFY(!page->table().progress->isVisible());
    }

    // Without a shop both views are empty, and nothing is asked.
    void noShop() {
        PageRig rig(false, false);
        // The user has no shops at all, which must read as an empty list and not as an error.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        const InstalmentsTableCard& clients = page->byClientView()->table();
        QCOMPARE(clients.body->page(), AsyncStack::Page::Content);
        QVERIFY(clients.empty->isVisible());
        QCOMPARE(clients.empty->text(), u"Bo'lib to'lovlar mavjud emas"_s);
        // Even a chosen client must not cause a request while there is no shop to ask for.
        rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz"_s);
        rig.settle();
        QVERIFY(page->table().empty->isVisible());
        QCOMPARE(rig.service.count("POST", instalmentspagetest::listRoute), 0);
        QCOMPARE(rig.service.count("GET", instalmentspagetest::shopClientsRoute), 0);
    }

    // A change of language while shown: the titles, the head and the rows' texts follow.
    void aChangeOfLanguage() {
        PageRig rig;
        rig.data->agreements = {agreement(8)};
        rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz"_s);
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        // The language is global and would leak into the tests after this one; the guard puts it
        // back even when a failed check returns early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        l10n::setLanguage(u"ru");
        QCOMPARE(page->agreementsSegment()->text(), u"Договоры"_s);
        // The count is composed by render(), so this shows that a change of language redraws the
        // page and does not only replace the fixed titles.
        QCOMPARE(page->countLabel()->text(), u"Всего: 1"_s);
        QCOMPARE(page->newButton()->text(), u"Новая рассрочка"_s);
        auto* head = page->findChild<TableHeaderRow*>(u"instalmentTableHeader"_s);
        QVERIFY(head);
        // Column 6 is the last of the table's seven, the next payment.
        QCOMPARE(head->label(6)->text(), u"Следующая оплата"_s);
        QCOMPARE(page->refreshButton()->toolTip(), u"Попробовать снова"_s);
    }

    void closedWhileItLoads() {
        PageRig rig;
        rig.data->agreements = {agreement(8)};
        // The reply is held back so that the page can be deleted between the request and its
        // answer.
        rig.service.reply("POST", instalmentspagetest::listRoute,
                          Reply::json(200, Json{{"data", Json::array()}}).after(500));
        rig.container().notifier(instalmentsQueryProvider).setClient(50, u"Aziz"_s);
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        QCOMPARE(page->table().body->page(), AsyncStack::Page::Loading);
        // Deleted directly, not through the event loop, so the page is gone before the clock moves
        // on.
        delete page;
        rig.serviceClock.advance(500);
        rig.settle();
        // The late answer must pass without touching the deleted page and without a message to the
        // user.
        QVERIFY(rig.toasts().isEmpty());
    }
};

// As the test class is declared in a source file, the moc output for its Q_OBJECT is included
// after it.
BEXLORA_TEST(InstalmentsPageTest)
#include "instalments_page_test.moc"
