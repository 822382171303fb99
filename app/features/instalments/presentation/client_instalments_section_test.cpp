/*
 * Runs the client's instalment section against a scripted service and checks its tiles, currency
 * filter, pager, error panel and reloads. A test first scripts the balances and agreements of
 * client 50, because rig.show builds the section and the asserts right after it already expect the
 * first answers. Later input goes through real mouse clicks followed by rig.settle(), and the
 * result is read both from the widgets and from the last request the service saw, so a filter that
 * only looks right on screen would still fail.
 */
#include "features/instalments/presentation/client_instalments_section.h"

#include "features/instalments/presentation/add_instalment_dialog.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "features/instalments/presentation/instalments_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using instalmentspagetest::agreement;
using instalmentspagetest::PageRig;
using testkit::Reply;

namespace {
// Amounts are the same for both currencies (1 200 000 total less 300 000 paid leaves 900 000), so
// tiles differ only by code and overdue count.
Json sectionBalance(qint64 currency, const char* code, int overdue) {
    return Json{{"currency_id", currency},  {"currency_code", code},        {"total_amount", 1200000},
                {"paid_amount", 300000},    {"remaining_amount", 900000},   {"active_count", 2},
                {"overdue_count", overdue}, {"next_due_date", "2030-01-10"}};
}
// The client's agreements: three in UZS, one in USD; two a page.
void scriptSectionClient(PageRig& rig) {
    // Two a page gives the filters different page counts: three UZS agreements take two pages, the
    // single USD one takes one, and all four together take two.
    rig.data->perPage = 2;
    rig.data->agreements = {agreement(1), agreement(2), agreement(3), agreement(4, "Aziz Karimov", 50, 2)};
    rig.data->balances[50] =
        Reply::json(200, Json{{"data", {{"currencies", {sectionBalance(1, "UZS", 1), sectionBalance(2, "USD", 0)}}}}});
}
// The filter as the service last received it. The section leaves currency_id out of the body to
// ask for every currency, which reads here as "none". A list request must already have been made,
// since the last one is dereferenced.
QString sectionListCurrency(PageRig& rig) {
    const Json body = rig.service.lastRequest("POST", instalmentspagetest::listRoute)->json();
    return body.contains("currency_id") ? QString::number(body["currency_id"].get<qint64>()) : u"none"_s;
}
}  // namespace

// Every test builds its own PageRig, so filter, page and request counts start afresh each time.
class ClientInstalmentsSectionTest : public QObject {
    Q_OBJECT
private slots:
    void theTiles() {
        PageRig rig;
        scriptSectionClient(rig);
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 1));
        QCOMPARE(section->tiles().size(), 2);
        QCOMPARE(section->tiles()[0]->lines(),
                 (QStringList{u"Qolgan miqdor (UZS)"_s, u"900 000 UZS"_s, u"To'langan: 300 000 / 1 200 000"_s,
                              u"2 ta faol · 1 ta kechikkan · Keyingi to'lov: 10.01.2030"_s}));
        // With no overdue agreements that part of the line is left out altogether, not shown as
        // zero.
        QCOMPARE(section->tiles()[1]->lines().at(3), u"2 ta faol · Keyingi to'lov: 10.01.2030"_s);
        QVERIFY(section->tiles()[0]->isSelected());
        QVERIFY(!section->tiles()[1]->isSelected());
    }

    // The selected tile clicked again shows every currency, from page 1; another tile filters.
    void aTileTogglesTheFilter() {
        PageRig rig;
        scriptSectionClient(rig);
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 1));
        QCOMPARE(sectionListCurrency(rig), u"1"_s);
        PaginationBar* pager = section->table().pager;
        // Three UZS agreements at two a page make two pages, enough for the pager to appear but
        // not for its button to the first page.
        QVERIFY(pager->isVisible());
        QVERIFY(!pager->firstButton()->isVisible());
        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(section->page(), 2);
        QCOMPARE(pager->text(), u"2 / 2"_s);
        QVERIFY(!pager->nextButton()->isEnabled());
        QVERIFY(pager->previousButton()->isEnabled());
        // Page 2 holds what is left of the three: one agreement.
        QCOMPARE(section->model()->rowCount(), 1);

        // Clicked while on page 2, so the return to page 1 below is a real change and not just the
        // starting value.
        QTest::mouseClick(section->tiles()[0], Qt::LeftButton);
        rig.settle();
        QCOMPARE(section->currencyFilter(), std::nullopt);
        QCOMPARE(section->page(), 1);
        QCOMPARE(sectionListCurrency(rig), u"none"_s);
        // The page travels in the query while the currency travels in the body, hence the two ways
        // of reading the request.
        QCOMPARE(rig.service.lastRequest("POST", instalmentspagetest::listRoute)->queryValue(u"page"_s), u"1"_s);
        QVERIFY(!section->tiles()[0]->isSelected());
        QVERIFY(!section->tiles()[1]->isSelected());

        QTest::mouseClick(section->tiles()[1], Qt::LeftButton);
        rig.settle();
        QCOMPARE(section->currencyFilter(), 2);
        QCOMPARE(sectionListCurrency(rig), u"2"_s);
        QVERIFY(section->tiles()[1]->isSelected());
        QCOMPARE(section->model()->rowCount(), 1);
        // One USD agreement fits on a single page, so the pager goes away again.
        QVERIFY(!pager->isVisible());
    }

    // The client page's currency without a tile filters the list, and no tile is selected.
    void aCurrencyWithoutATile() {
        PageRig rig;
        scriptSectionClient(rig);
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 3));
        // Currency 3 has neither a balance nor an agreement, yet it is sent as given: the filter
        // is not checked against the tiles.
        QCOMPARE(sectionListCurrency(rig), u"3"_s);
        QCOMPARE(section->tiles().size(), 2);
        for (InstalmentBalanceTile* tile : section->tiles()) QVERIFY(!tile->isSelected());
        QCOMPARE(section->table().empty->text(), u"Bo'lib to'lovlar mavjud emas"_s);
        QVERIFY(section->table().empty->isVisible());
    }

    // Balances answered 404 (or failing) show no tiles; the agreements still list.
    void noBalances_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("403") << 403;
    }
    void noBalances() {
        QFETCH(int, status);
        PageRig rig;
        scriptSectionClient(rig);
        // Replaces the balances scripted just above; it has to happen before the section is shown
        // and asks for them.
        rig.data->balances[50] = Reply::json(status, Json{{"message", "Yo'q"}});
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 1));
        QVERIFY(section->tiles().isEmpty());
        QCOMPARE(section->table().body->page(), AsyncStack::Page::Content);
        // The first page of the three UZS agreements, so the currency filter holds even though no
        // tile stands for it.
        QCOMPARE(section->model()->rowCount(), 2);
    }

    void aFailedListRetriesItsOwnKey() {
        PageRig rig;
        scriptSectionClient(rig);
        // Only the list route fails; the balances keep their scripted answer, which is why both
        // tiles are still expected below.
        rig.service.reply("POST", instalmentspagetest::listRoute, Reply::json(500, Json{{"message", "Xato"}}));
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 1));
        QCOMPARE(section->table().body->page(), AsyncStack::Page::Error);
        QCOMPARE(section->table().body->errorView()->message(), u"Xato"_s);
        QCOMPARE(section->tiles().size(), 2);
        // Puts the working list answer back before the retry, or the click would meet the same 500
        // again.
        rig.scriptInstalments();
        QTest::mouseClick(section->table().body->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(section->model()->rowCount(), 2);
        // Row 1 is the second agreement, whose id is 2, and that id ends up in the pushed route.
        clickListRowOf(section, 1);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /instalments/2"_s});
    }

    // The refresh button, and the add dialog however it closes, reload the tiles and the list.
    void reloads_data() {
        QTest::addColumn<bool>("viaDialog");
        QTest::newRow("refresh") << false;
        QTest::newRow("add dialog cancelled") << true;
    }
    void reloads() {
        QFETCH(bool, viaDialog);
        PageRig rig;
        scriptSectionClient(rig);
        auto* section = rig.show(new ClientInstalmentsSection(rig.container(), 50, u"Aziz"_s, 1));
        // Opening the section has already asked for both, so the test compares against these
        // counts instead of fixed numbers.
        const int lists = rig.service.count("POST", instalmentspagetest::listRoute);
        const int balances = rig.service.count("GET", instalmentspagetest::balancesRoute);
        if (viaDialog) {
            QTest::mouseClick(section->addButton(), Qt::LeftButton);
            rig.settle();
            auto* dialog = qobject_cast<AddInstalmentDialog*>(rig.host->topDialog()->content());
            QVERIFY(dialog);
            // Opening the dialog reloads nothing by itself; the reload belongs to its closing.
            QCOMPARE(rig.service.count("POST", instalmentspagetest::listRoute), lists);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        }
        rig.settle();
        // Exactly one more request each: a reload that fired twice would fail here too.
        QCOMPARE(rig.service.count("POST", instalmentspagetest::listRoute), lists + 1);
        QCOMPARE(rig.service.count("GET", instalmentspagetest::balancesRoute), balances + 1);
    }

private:
    // Kept out of the slots section so that Qt Test does not run it as a test. The click goes to
    // the viewport because visualRect answers in viewport coordinates.
    static void clickListRowOf(ClientInstalmentsSection* section, int row) {
        QListView* list = section->table().list;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
BEXLORA_TEST(ClientInstalmentsSectionTest)
#include "client_instalments_section_test.moc"
