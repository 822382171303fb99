#include "features/sales/presentation/sales_calc_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/sales_calc_fields.h"
#include "features/sales/presentation/sales_calc_line_table.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_test_support.h"
#include "features/sales/sales_texts.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/toast.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

using sales::SalesCalcPage;
using sales::SalesCalcView;

// The names in braces match whatever id a request carries. The same templates script replies and
// count requests, so a count by one of them covers the requests for each shop and sheet.
const QString pageListsPath = u"api/mobile/shops/{shopId}/sales-calc-lists"_s;
const QString pageListPath = u"api/mobile/shops/{shopId}/sales-calc-lists/{listId}"_s;
const QString pageBatchPath = u"api/mobile/shops/{shopId}/sales-calc-lists/{listId}/items/batch"_s;

// The checkout as the calculator sees it: what it was handed, open until the test answers.
struct CalcPageCheckout {
    // Tells a checkout that was never reached (0) from a second one started by a repeated key
    // press (2).
    int opened = 0;
    sales::SalesCalcSaveDebtArgs args;
    // The test's answer to the sale in progress: a debt id means it was saved, no value means the
    // checkout was left without a sale.
    testkit::Gate<std::optional<qint64>> answer;

    // Writes down what the calculator handed over and then suspends, so that the calling sale
    // stays in progress until the test opens the gate.
    QCoro::Task<std::optional<qint64>> open(sales::SalesCalcSaveDebtArgs a) {
        ++opened;
        args = std::move(a);
        // Each opening gets a new gate, so that the test's next answer belongs to this sale and
        // not to an earlier one.
        answer = {};
        // The coroutine waits on its own copy, since a later opening replaces the member. The copy
        // shares its state with the member, which is how the test's answer reaches it.
        const testkit::Gate<std::optional<qint64>> gate = answer;
        const std::optional<qint64> debtId = co_await gate.wait();
        co_return debtId;
    }
    // The launcher captures this struct by pointer, so the struct must stay where it is for as
    // long as the launcher can be called. The container, the parent widget and the options it is
    // given are ignored.
    Override override() {
        return sales::saleCheckoutLauncherProvider.overrideWithValue(
            sales::SaleCheckoutLauncher([this](ProviderContainer&, QWidget*, sales::SalesCalcSaveDebtArgs a,
                                               sales::SaleCheckoutOptions) { return open(std::move(a)); }));
    }
};

// The demo shop's calculator in a window, every toast written down. The demo's sheets of the
// last 30 days: "Ulgurji" (a line in so'm and one in dollars) and a fresh one without a name.
struct CalcPageFixture {
    // The order of the steps matters: the script's replies go in before the sign-in, so that the
    // first requests already meet them, and the window comes after the shop is selected. With
    // settleRights false the rights are not waited for, which lets a test look at the page while
    // they are still loading.
    explicit CalcPageFixture(qint64 shopId = 1, std::function<void(skladtest::Rig&)> script = {},
                             QSize size = {1400, 860}, bool settleRights = true)
        : rig(true, {}, {checkout.override()}) {
        if (script) script(rig);
        rig.signIn();
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig, size);
        // The signal may also come when there is no toast or a hidden one; the check keeps those
        // out of the list, so that the tests can compare the number of toasts.
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << t->text();
        });
        if (settleRights) rig.tc->waitForSettled(capabilitiesProvider);
        rig.tc->waitForSettled(currentShopInfoProvider);
        // Totals are written with currency codes, as in "36 000 UZS", so the codes have to be in
        // before a page is opened and its totals compared.
        rig.tc->runUntil([this] { return !sales::currencyCodesOf(rig.container()).isEmpty(); }, 5000);
        // The sheets' ids are looked up by whether a sheet has a name, so the tests need no fixed
        // numbers. If the listing fails or has no such sheet, the id stays 0.
        const auto listing = rig.run(rig.container().read(sales::salesCalcRepositoryProvider).getLists(shopId, 30));
        if (listing && listing->isSuccess())
            for (const sales::SalesCalcList& list : listing->data()) (list.name ? named : unnamed) = list.id;
        // The listing just made would otherwise count as the page's own: the test of a refused
        // right expects no GET of the sheets at all.
        rig.service.clearRequests();
    }

    // The page closes its state machine, which saves the sheet: that ends while the service is up.
    ~CalcPageFixture() {
        // Member order alone would also destroy the window before the rig, but with no settling in
        // between, and the save started by the closing page would not get to its end.
        window.reset();
        settle();
    }

    // Anything the page reads at its start, such as stored marks, settings or scripted lines, has
    // to be in place before this call. It returns after the first load has ended.
    SalesCalcPage* open(SalesCalcRouteArgs args = {}) {
        page = window->setContent(new SalesCalcPage(rig.container(), std::move(args)));
        loaded();
        return page;
    }
    // The sheets and the active sheet's lines are in.
    void loaded() {
        // A locked or empty page has no state machine and nothing to wait for. Otherwise the
        // status must have left both initial and loading, whatever the outcome, and no real work
        // may be in flight.
        rig.tc->runUntil([this] {
            if (!page->cubit()) return true;
            return page->cubit()->state().status != sales::SalesCalcStatus::loading &&
                   page->cubit()->state().status != sales::SalesCalcStatus::initial &&
                   rig.tc->clock().realWorkInFlight() == 0;
        });
        settle();
    }
    // Settling the rig can leave new work for its test container and the other way round, so the
    // two are settled in turn, twice.
    void settle() {
        rig.settle();
        rig.tc->settle();
        rig.settle();
        rig.tc->settle();
    }
    SalesCalcView* view() const { return page->view(); }
    // Needs a page with a state machine; on the lock or the empty page there is none to read.
    const sales::SalesCalcState& state() const { return page->cubit()->state(); }
    // Settles after the key, so the next line sees its full effect. A test that has to look at the
    // middle of an operation calls QTest::keyClick directly instead.
    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    // Sends the key where a real keyboard would, so a shortcut also tests that the page holds the
    // focus. Some widget has to have the focus when this is called.
    void keyOnFocus(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        key(QApplication::focusWidget(), k, modifiers);
    }
    // The order of the entries counts, the last being the newest. Tests call this before the page
    // opens, so that it starts with these marks.
    void storeMarks(const QList<std::pair<qint64, sales::SalesCalcSoldMark>>& entries) {
        rig.run(sales::SalesCalcPrefs::setSoldMarks(rig.store(), sales::SalesCalcSoldMarks{entries}));
    }
    // Keeps the stored order, oldest first, so that a test can check a mark's place as well as its
    // presence.
    QList<qint64> storedMarkIds() {
        QList<qint64> ids;
        for (const auto& [id, mark] : sales::SalesCalcPrefs::soldMarks(rig.store()).entries) ids << id;
        return ids;
    }
    // Null while no dialog is open, which is how the tests check that nothing was asked.
    OverlayDialog* top() const { return window->host->topDialog(); }
    // Chooses a menu entry as a click does: the menu closes, then the entry runs.
    void choose(QMenu* menu, const QString& entry) {
        // The entry is found by its object name, so the choice does not depend on the language of
        // the menu.
        QAction* action = menu->findChild<QAction*>(entry);
        QVERIFY(action);
        menu->close();
        // The offscreen platform gives the window back no activation when a popup closes.
        QWidget* w = window->window.get();
        w->activateWindow();
        // QApplication::focusWidget() is null while no window is active, so an entry that opens a
        // dialog, such as renaming, could not be seen to focus its field.
        QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }));
        action->trigger();
        settle();
    }

    CalcPageCheckout checkout;  // before the rig, whose container holds its launcher
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    // Null until a page is set. The test that deletes its page early clears this pointer itself.
    SalesCalcPage* page = nullptr;
    QStringList toasts;
    qint64 named = 0;    // "Ulgurji"
    qint64 unnamed = 0;  // the fresh sheet
};

// Fills the two fields the tests rely on: the debt id, which decides between two marks, and the
// reference, which the sold chip shows after "№".
sales::SalesCalcSoldMark pageMark(qint64 debtId, const QString& reference) {
    sales::SalesCalcSoldMark mark;
    mark.debtId = debtId;
    mark.reference = reference;
    return mark;
}

// A body, when given, must be valid JSON and becomes the failure's raw answer. A null body leaves
// raw unset, as for a request that got no answer.
ApiFailure pageFailure(ApiFailureKind kind, std::optional<int> status, const char* body) {
    ApiFailure f;
    f.kind = kind;
    f.statusCode = status;
    if (body) f.raw = std::make_shared<const Json>(Json::parse(body));
    return f;
}

}  // namespace

// Each test that needs a page builds its own rig, so sheets, marks and toasts do not carry over
// between tests or data rows.
class SalesCalcPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global to the process. Resetting it here, and not at the end of a test, also
    // covers one that stopped at a failed check, since cleanup() runs after each test function and
    // data row.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void failureTexts_data() {
        QTest::addColumn<std::optional<ApiFailure>>("failure");
        QTest::addColumn<QString>("text");
        const QString offline = u"Internet yo‘q — saqlanmadi. Ulanishni tekshirib, qayta urinib ko‘ring."_s;
        QTest::newRow("none") << std::optional<ApiFailure>() << u"Saqlanmadi. Qayta urinib ko‘ring."_s;
        QTest::newRow("no connection") << std::optional(pageFailure(ApiFailureKind::network, {}, nullptr)) << offline;
        QTest::newRow("time-out") << std::optional(pageFailure(ApiFailureKind::timeout, {}, nullptr)) << offline;
        // This 422 is recognised by the field its error names, sales_calc_list_id, and gets a text
        // of its own in place of the numbered one.
        QTest::newRow("sold already")
            << std::optional(pageFailure(ApiFailureKind::validation, 422,
                                         R"({"message":"x","errors":{"sales_calc_list_id":["sold"]}})"))
            << u"Bu varaq allaqachon sotuv sifatida saqlangan. Yangi sotuv uchun yangi varaq oching."_s;
        // The text takes the last part of the first field's path: "items.0.expression" gives
        // "expression". The second field, "name", is left out.
        QTest::newRow("another 422 names its field")
            << std::optional(pageFailure(ApiFailureKind::validation, 422,
                                         R"({"errors":{"items.0.expression":["bad"],"name":["x"]}})"))
            << u"Saqlanmadi (xato 422 · expression). Qayta urinib ko‘ring."_s;
        // With no errors in the body the brackets hold the status alone; the service's message
        // "down" is not shown to the seller.
        QTest::newRow("a status alone") << std::optional(
                                               pageFailure(ApiFailureKind::server, 503, R"({"message":"down"})"))
                                        << u"Saqlanmadi (xato 503). Qayta urinib ko‘ring."_s;
        // The body here is a bare JSON string and not an object, so looking for errors in it must
        // find none and fall back to the plain text.
        QTest::newRow("no status") << std::optional(pageFailure(ApiFailureKind::unknown, {}, R"("boom")"))
                                   << u"Saqlanmadi. Qayta urinib ko‘ring."_s;
    }
    void failureTexts() {
        QFETCH(std::optional<ApiFailure>, failure);
        QFETCH(QString, text);
        QCOMPARE(sales::salesCalcFailureText(failure), text);
    }

    void theSheetsMarkIsTheLaterSale_data() {
        QTest::addColumn<std::optional<qint64>>("local");
        QTest::addColumn<std::optional<qint64>>("server");
        QTest::addColumn<QString>("winner");
        QTest::newRow("none") << std::optional<qint64>() << std::optional<qint64>() << QString();
        QTest::newRow("local only") << std::optional<qint64>(5) << std::optional<qint64>() << u"local"_s;
        QTest::newRow("server only") << std::optional<qint64>() << std::optional<qint64>(5) << u"server"_s;
        QTest::newRow("server later") << std::optional<qint64>(5) << std::optional<qint64>(6) << u"server"_s;
        QTest::newRow("local later") << std::optional<qint64>(7) << std::optional<qint64>(6) << u"local"_s;
        QTest::newRow("a tie") << std::optional<qint64>(6) << std::optional<qint64>(6) << u"local"_s;
    }
    // The reference serves as a label for where a mark came from, so the winner can be told even
    // on the tie, where both debt ids are 6.
    void theSheetsMarkIsTheLaterSale() {
        QFETCH(std::optional<qint64>, local);
        QFETCH(std::optional<qint64>, server);
        QFETCH(QString, winner);
        sales::SalesCalcState state;
        sales::SalesCalcList list;
        list.id = 4;
        if (server) list.lastSale = pageMark(*server, u"server"_s);
        state.lists = {list};
        state.activeListId = 4;
        sales::SalesCalcSoldMarks marks;
        // A mark of sheet 9 with the largest debt id of the test, 100. It must not win, because
        // only marks of the active sheet 4 are compared.
        marks.put(9, pageMark(100, u"other sheet"_s));
        if (local) marks.put(4, pageMark(*local, u"local"_s));
        const std::optional<sales::SalesCalcSoldMark> mark = sales::salesCalcActiveSoldMark(state, marks);
        QCOMPARE(mark ? mark->reference : QString(), winner);
        // Sheet 4 and its marks are still there, but with no active sheet there is nothing to show
        // a mark for.
        state.activeListId.reset();
        QVERIFY(!sales::salesCalcActiveSoldMark(state, marks));
    }

    // A seller sees the calculator with the right, or while the rights cannot be read; without
    // it, only the lock, and nothing is asked of the sheets.
    void theRightToUseTheCalculator_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("locked");
        QTest::newRow("refused") << 200 << false << true;
        QTest::newRow("granted") << 200 << true << false;
        // The service's refusal to tell counts as no right, as everywhere.
        QTest::newRow("rights refused to tell") << 500 << true << true;
    }
    void theRightToUseTheCalculator() {
        QFETCH(int, status);
        QFETCH(bool, granted);
        QFETCH(bool, locked);
        // A 200 carries the value of the right, any other status just a message. In the 500 row
        // the granted value is therefore never sent, and the page locks on the status alone.
        CalcPageFixture f(2, [&](skladtest::Rig& rig) {
            rig.service.reply(
                "GET", u"api/mobile/shops/{shopId}/permissions"_s,
                testkit::Reply::json(status, status == 200
                                                 ? Json{{"data", {{"permissions", {{"use-sales-calc", granted}}}}}}
                                                 : Json{{"message", "down"}}));
        });
        f.open();
        f.settle();
        QCOMPARE(f.page->cubit() != nullptr, !locked);
        QCOMPARE(f.page->view() != nullptr, !locked);
        QCOMPARE(f.rig.service.count("GET", pageListsPath) > 0, !locked);
        if (!locked) return;
        QCOMPARE(f.page->content()->currentWidget(), f.page->lockView());
        QVERIFY(overlaytest::labelTexts(f.page->lockView()).contains(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s));
        QCOMPARE(f.rig.service.count("POST", pageListsPath), 0);
    }

    // The refusal is held back by 1000 on the service's clock, which opens a stretch where the
    // rights are unknown. In it the calculator shows and reads its sheets; once the refusal
    // arrives the page has to drop both the state machine and the view and show the lock.
    void whileTheRightsLoadTheCalculatorShows() {
        CalcPageFixture f(
            2,
            [](skladtest::Rig& rig) {
                rig.service.reply(
                    "GET", u"api/mobile/shops/{shopId}/permissions"_s,
                    testkit::Reply::json(200, Json{{"data", {{"permissions", {{"use-sales-calc", false}}}}}})
                        .after(1000));
            },
            {1400, 860}, false);
        // Set directly instead of through open(), which would wait and settle before the test
        // could look.
        f.page = f.window->setContent(new SalesCalcPage(f.rig.container(), {}));
        QVERIFY(testkit::waitFor([&] { return f.page->cubit() && f.rig.service.count("GET", pageListsPath) > 0; }));
        QCOMPARE(f.page->content()->currentWidget(), f.page->view());
        // Moving the clock delivers the refusal only if its reply is already waiting there, so the
        // test makes sure of that first.
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() > 0; }));
        f.rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&] { return !f.page->cubit(); }));
        QCOMPARE(f.page->content()->currentWidget(), f.page->lockView());
        QVERIFY(!f.page->view());
        f.settle();
    }

    // One state machine per shop: another shop brings a fresh one, and the one left behind
    // still saves its sheet; without a shop the page is empty.
    void aShopChangeBringsAFreshCalculator() {
        // Declared before the rig, whose container is given a reference to it, so that it is
        // destroyed after the rig.
        testkit::RecordingNavigator nav;
        salestest::Rig rig;
        rig.extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        rig.start();
        rig.signIn();
        // Scripts a shop with a single sheet: the listing, the sheet's lines and the answer to its
        // batch save.
        const auto sheets = [&rig](int shop, int sheet, Json items) {
            const QString lists = u"api/mobile/shops/%1/sales-calc-lists"_s.arg(shop);
            rig.service.reply(
                "GET", lists,
                testkit::Reply::json(200, Json{{"data", {{{"id", sheet}, {"items_count", items.size()}}}}}));
            rig.service.reply("GET", lists + u"/%1/items"_s.arg(sheet),
                              testkit::Reply::json(200, Json{{"data", items}}));
            rig.service.reply("PUT", lists + u"/%1/items/batch"_s.arg(sheet),
                              testkit::Reply::json(200, Json{{"data", {{"id", sheet}}}}));
        };
        // The page starts on shop 3, whose sheet has one line; shop 4 has an empty sheet. The
        // sheet ids 11 and 21 differ, so a save sent for the wrong shop or sheet would miss the
        // path checked below.
        sheets(3, 11, Json::array({{{"id", 1}, {"expression", "2*5"}, {"result", 10}, {"position", 0}}}));
        sheets(4, 21, Json::array());
        rig.service.reply("GET", u"api/mobile/shops/{shopId}/products"_s,
                          testkit::Reply::json(200, Json{{"data", Json::array()}}));
        widgettest::HostFixture screen;
        auto* page = screen.setContent(new SalesCalcPage(rig.container(), {}));
        // The line has to be in before the edit, which addresses it by its id, 1.
        QVERIFY(rig.tc->runUntil([&] { return page->cubit() && page->cubit()->state().items.size() == 1; }));
        page->cubit()->updateExpression(1, u"2*6"_s);
        // The shop changes right after the edit, with no settling in between, so the new
        // expression is still unsaved and saving it falls to the state machine being left.
        rig.container().notifier(salestest::testShopProvider).set(4);
        // The old machine may still be in place for a moment, so the shop id is checked along with
        // the status; a loaded status alone could be that of shop 3.
        QVERIFY(rig.tc->runUntil([&] {
            return page->cubit() && page->cubit()->shopId() == 4 &&
                   page->cubit()->state().status == sales::SalesCalcStatus::loaded;
        }));
        rig.settle();
        QCOMPARE(page->content()->currentWidget(), page->view());
        const QList<devserver::Request> saved =
            rig.service.requests("PUT", u"api/mobile/shops/3/sales-calc-lists/11/items/batch"_s);
        // Exactly one save, carrying the edited "2*6" and not the "2*5" that was loaded.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().json()["items"][0].value("expression", std::string()), std::string("2*6"));
        // A sheet without lines still has one total line, a plain 0 with no currency code.
        QCOMPARE(page->view()->totalLines(), QStringList{u"0"_s});

        // Shop 0 is how this rig says that no shop is selected.
        rig.container().notifier(salestest::testShopProvider).set(0);
        rig.settle();
        QVERIFY(!page->cubit());
        QVERIFY(!page->view());
        QVERIFY(page->content()->currentWidget());
        QCOMPARE(page->content()->currentWidget()->objectName(), u"calcEmpty"_s);
    }

    // The arguments ask for two things at once, and the sheet id wins over startNew: the named
    // sheet is opened and no request creates another.
    void aNewSheetAskedWithASheetIdOpensThatSheet() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.startNew = true;
        args.listId = f.named;
        f.open(args);
        QCOMPARE(f.state().activeListId, std::optional<qint64>(f.named));
        QCOMPARE(f.state().items.size(), 2);
        QCOMPARE(f.rig.service.count("POST", pageListsPath), 0);
        // The chip of the open sheet is the selected one.
        QStringList checked;
        for (AppButton* chip : f.view()->sheetChips())
            if (chip->isChecked()) checked << chip->text();
        QCOMPARE(checked, QStringList{u"Ulgurji"_s});
    }

    void enterAddsTheTypedLine_data() {
        QTest::addColumn<bool>("labels");
        QTest::newRow("with names") << true;
        QTest::newRow("without names") << false;
    }
    void enterAddsTheTypedLine() {
        QFETCH(bool, labels);
        CalcPageFixture f;
        // Written before the page opens, which takes the setting over at its start.
        f.rig.run(f.rig.store().write(sales::SalesCalcPrefs::showLabelsKey, labels));
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        SalesCalcView* view = f.view();
        // The focus starts in the first visible field of the new line: the name, or the expression
        // when names are switched off.
        QCOMPARE(QApplication::focusWidget(), labels ? static_cast<QWidget*>(view->newName()) : view->newExpression());
        QCOMPARE(view->newName()->isVisible(), labels);
        QCOMPARE(view->nameHeader()->isVisible(), labels);
        if (labels) QTest::keyClicks(view->newName(), u"Olma"_s);
        view->newExpression()->setFocus();
        // Letters never reach the expression.
        QTest::keyClicks(view->newExpression(), u"12 0a00 × 3x"_s);
        // The "a" and the "x" are dropped, while the blank and the × stay. The blank only groups
        // digits, so the result is 12000 × 3 = 36 000.00.
        QCOMPARE(view->newExpression()->text(), u"12 000 × 3"_s);
        QCOMPARE(view->newResult()->text(), u"36 000.00"_s);
        // What is typed in the new line is not part of the sheet yet, so there is still nothing to
        // sell.
        QVERIFY(!view->sellButton()->isEnabled());

        f.key(view->newExpression(), Qt::Key_Return);
        QCOMPARE(f.state().items.size(), 1);
        const sales::SalesCalcItem line = f.state().items.first();
        QCOMPARE(line.result, 36000.0);
        QCOMPARE(line.expression, u"12 000 × 3"_s);
        // Without the name column the line gets no label at all, which is not the same as an empty
        // one.
        QCOMPARE(line.label, labels ? std::optional<QString>(u"Olma"_s) : std::nullopt);
        QVERIFY(view->newExpression()->text().isEmpty());
        QVERIFY(view->newName()->text().isEmpty());
        QVERIFY(view->newResult()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), labels ? static_cast<QWidget*>(view->newName()) : view->newExpression());
        // A whole total is written without decimals, unlike the result beside the expression,
        // which reads "36 000.00".
        QCOMPARE(view->totalLines(), QStringList{u"36 000 UZS"_s});
        QVERIFY(view->sellButton()->isEnabled());

        // A blank expression adds nothing.
        view->newExpression()->setText(u"   "_s);
        view->submitNewLine();
        QCOMPARE(f.state().items.size(), 1);

        // Ctrl+N: a fresh sheet, the focus back in the new line.
        const int created = f.rig.service.count("POST", pageListsPath);
        f.keyOnFocus(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.rig.service.count("POST", pageListsPath), created + 1);
        QVERIFY(f.state().activeListId != std::optional<qint64>(f.unnamed));
        QVERIFY(f.state().items.isEmpty());
        QCOMPARE(QApplication::focusWidget(), labels ? static_cast<QWidget*>(view->newName()) : view->newExpression());
    }

    void aPickedProductFillsTheExpression_data() {
        QTest::addColumn<std::optional<QString>>("last");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<QString>("expression");
        // The price 9000 is not a factor of "15000*2", so it gives no reason to change the order
        // and the last expression is taken as it stands.
        QTest::newRow("its last line") << std::optional<QString>(u"15000*2"_s) << std::optional<double>(9000)
                                       << u"15000*2"_s;
        // The price 11200 matches only the second factor of "3 * 11200", so the factors are
        // swapped and the blanks go: "11200*3".
        QTest::newRow("a point-of-sale line turned price first")
            << std::optional<QString>(u"3 * 11200"_s) << std::optional<double>(11200) << u"11200*3"_s;
        // Both factors equal the price, so it cannot tell which one is the quantity, and the
        // expression stays as it was.
        QTest::newRow("its price on both sides")
            << std::optional<QString>(u"9000*9000"_s) << std::optional<double>(9000) << u"9000*9000"_s;
        QTest::newRow("a whole price") << std::optional<QString>() << std::optional<double>(15000) << u"15000*"_s;
        // A last expression of blanks counts as none, so the price is used, and its fraction is
        // kept: "12.5*".
        QTest::newRow("a fraction") << std::optional<QString>(u"  "_s) << std::optional<double>(12.5) << u"12.5*"_s;
        // A price of 0 leaves the field empty rather than starting it with "0*".
        QTest::newRow("no price") << std::optional<QString>() << std::optional<double>(0) << QString();
    }
    void aPickedProductFillsTheExpression() {
        QFETCH(std::optional<QString>, last);
        QFETCH(std::optional<double>, price);
        QFETCH(QString, expression);
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        SalesCalcView* view = f.view();
        sales::ShopProduct product;
        product.id = 41;
        product.name = u"Shakar 1 kg"_s;
        product.price = price;
        product.lastExpression = last;
        // Emitted by hand in place of a pick from the suggestions, so the test depends neither on
        // typing nor on the service's products.
        emit view->newName()->productSelected(product);
        QCOMPARE(view->newExpression()->text(), expression);
        // The cursor stands behind the text, so that after "15000*" the seller can type the
        // quantity straight away.
        QCOMPARE(view->newExpression()->cursorPosition(), int(expression.size()));
        QCOMPARE(QApplication::focusWidget(), view->newExpression());
        QCOMPARE(view->newName()->text(), u"Shakar 1 kg"_s);
        // Changing the expression keeps the link to the product: the added line still carries id
        // 41.
        view->newExpression()->setText(u"15000*3"_s);
        f.key(view->newExpression(), Qt::Key_Return);
        QCOMPARE(f.state().items.last().productId, std::optional<qint64>(41));
    }

    void typingANameAfterAPickForgetsTheProduct() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        SalesCalcView* view = f.view();
        sales::ShopProduct product;
        product.id = 41;
        product.name = u"Shakar"_s;
        product.price = 15000;
        emit view->newName()->productSelected(product);
        view->newName()->setFocus();
        // With the cursor at the end the typed " oq" extends the picked name to "Shakar oq"
        // instead of landing inside it.
        view->newName()->setCursorPosition(int(view->newName()->text().size()));
        QTest::keyClicks(view->newName(), u" oq"_s);
        f.settle();
        view->newExpression()->setFocus();
        // The pick has already put "15000*" into the field, so this one digit completes it to
        // "15000*2".
        QTest::keyClicks(view->newExpression(), u"2"_s);
        f.key(view->newExpression(), Qt::Key_Return);
        // The product link is gone, but the name as typed stays on the line as its label.
        QCOMPARE(f.state().items.last().productId, std::optional<qint64>());
        QCOMPARE(f.state().items.last().label, std::optional<QString>(u"Shakar oq"_s));
    }

    // What is done in the table's rows reaches the sheet.
    void rowEditsReachTheSheet() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        sales::SalesCalcLineTable* table = f.view()->lineTable();
        // The ids are taken before the edits, because the table's signals name a row by its line
        // id and not by its position.
        const qint64 first = f.state().items.at(0).id;
        const qint64 second = f.state().items.at(1).id;
        sales::ShopProduct product;
        product.id = 41;
        product.name = u"Shakar"_s;
        // The table's signals are emitted directly, so this test covers the way from the table to
        // the sheet's state and not the row widgets themselves. A pick sets the product and its
        // name together.
        emit table->productPicked(first, product);
        QCOMPARE(f.state().items.at(0).productId, std::optional<qint64>(41));
        QCOMPARE(f.state().items.at(0).label, std::optional<QString>(u"Shakar"_s));
        // A name typed by hand unlinks the product.
        emit table->labelEdited(first, u"Shakar oq"_s);
        QCOMPARE(f.state().items.at(0).productId, std::optional<qint64>());
        QCOMPARE(f.state().items.at(0).label, std::optional<QString>(u"Shakar oq"_s));
        emit table->expressionEdited(first, u"2*15000"_s);
        QCOMPARE(f.state().items.at(0).result, 30000.0);
        // Only the first total is compared, since the dollar line still adds a second one. After
        // that line is deleted the whole list is compared.
        QCOMPARE(f.view()->totalLines().value(0), u"30 000 UZS"_s);
        emit table->deleteRequested(second);
        QCOMPARE(f.state().items.size(), 1);
        QCOMPARE(f.view()->totalLines(), QStringList{u"30 000 UZS"_s});
    }

    void aSheetWithoutLinesCannotBeSold() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        QVERIFY(!f.view()->sellButton()->isEnabled());
        // F9 and Ctrl+Enter both start a sale. On a sheet without lines neither may save it, open
        // the checkout or ask a question.
        f.keyOnFocus(Qt::Key_F9);
        f.keyOnFocus(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.checkout.opened, 0);
        QCOMPARE(f.rig.service.count("PUT", pageBatchPath), 0);
        QVERIFY(!f.top());
    }

    void twoCurrenciesShowTwoTotalsAndSellForZero() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        args.clientId = 5;
        args.clientName = u"Aziz"_s;
        f.open(args);
        SalesCalcView* view = f.view();
        // Each currency keeps a total of its own; the amounts are not converted or added together.
        QCOMPARE(view->totalLines(), (QStringList{u"45 000 UZS"_s, u"150.50 USD"_s}));
        QCOMPARE(view->clientChip()->text(), u"Aziz"_s);
        f.keyOnFocus(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.checkout.opened, 1);
        // Two currencies have no common sum, so the checkout is given 0 as the total, while both
        // lines are still handed over.
        QCOMPARE(f.checkout.args.total, 0.0);
        QCOMPARE(f.checkout.args.items.size(), 2);
        QCOMPARE(f.checkout.args.listId, std::optional<qint64>(f.named));
        QCOMPARE(f.checkout.args.clientId, std::optional<qint64>(5));
        // The sheet was sent before the checkout (stock is deducted: always).
        QCOMPARE(f.rig.service.count("PUT", pageBatchPath), 1);
        // The sale counts as running for as long as the checkout is open, not just during the save
        // before it.
        QVERIFY(view->isSaving());
        QVERIFY(!view->sellButton()->isEnabled());
        // A second press while the sale runs does nothing.
        f.keyOnFocus(Qt::Key_F9);
        QCOMPARE(f.checkout.opened, 1);
        // Leaving the checkout without a debt ends the sale quietly: no receipt opens and the
        // sheet gets no sold mark.
        f.checkout.answer.open(std::nullopt);
        f.settle();
        QVERIFY(!view->isSaving());
        QVERIFY(view->sellButton()->isEnabled());
        QVERIFY(f.rig.nav.calls.empty());
        QVERIFY(f.view()->soldChip()->isHidden());

        // The client's mark clears the client: the next sale goes without one.
        view->clientClear()->click();
        QCOMPARE(view->clientChip()->text(), u"Mijozni tanlash"_s);
        f.keyOnFocus(Qt::Key_F9);
        QCOMPARE(f.checkout.opened, 2);
        QCOMPARE(f.checkout.args.clientId, std::optional<qint64>());
        QCOMPARE(f.checkout.args.clientName, std::optional<QString>());
        f.checkout.answer.open(std::nullopt);
        f.settle();
    }

    void anUnnamedSheetsSaleIsMarkedWithItsDebt() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        SalesCalcView* view = f.view();
        view->newExpression()->setText(u"2500*2"_s);
        view->submitNewLine();
        f.settle();
        view->sellButton()->click();
        f.settle();
        QCOMPARE(f.checkout.opened, 1);
        // With a single currency the real sum is handed over: 2500 × 2 = 5000.
        QCOMPARE(f.checkout.args.total, 5000.0);
        // The returned debt id goes three ways: into the receipt's path, into the stored mark and,
        // because this sheet has no name, into the mark's reference as "#777".
        f.checkout.answer.open(qint64(777));
        f.settle();
        QVERIFY(view->soldChip()->isVisible());
        QCOMPARE(view->soldChip()->text(), u"Sotuv saqlandi · №#777"_s);
        QCOMPARE(f.rig.nav.moves(), QStringList{u"push /sales/receipt/777"_s});
        QCOMPARE(f.storedMarkIds(), QList<qint64>{f.unnamed});
        QCOMPARE(sales::SalesCalcPrefs::soldMarks(f.rig.store()).find(f.unnamed)->reference, u"#777"_s);
        view->soldChip()->click();
        QCOMPARE(f.rig.nav.lastLocation(), u"/sales/receipt/777"_s);
    }

    // Back from the receipt the focus may be left on the shell: the page takes it again, so that
    // its shortcuts sell once more.
    void aPageShownAgainTakesTheFocusBack() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.unnamed;
        f.open(args);
        SalesCalcView* view = f.view();
        view->newExpression()->setText(u"2500*2"_s);
        view->submitNewLine();
        f.settle();
        // A field outside the page takes the focus while the page is hidden, so the page has to
        // win the focus back when it is shown and cannot merely have kept it.
        auto* outside = new QLineEdit(f.page->window());
        outside->show();
        f.page->hide();
        outside->setFocus();
        // Retried for a while, because a change of focus may need the event loop to run before it
        // shows.
        QTRY_VERIFY(outside->hasFocus());
        f.page->show();
        f.settle();
        QVERIFY(f.page->isAncestorOf(QApplication::focusWidget()));
        f.keyOnFocus(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.checkout.opened, 1);
        // The checkout is answered so that the waiting sale ends before the fixture is taken down.
        f.checkout.answer.open(std::optional<qint64>());
        f.settle();
    }

    void aSoldSheetAsksBeforeItIsSoldAgain() {
        CalcPageFixture f;
        // The named sheet's mark is put first, as the older one, so that its move to the end after
        // a new sale can be seen. The mark of sheet 12345, which this test never opens, has to
        // survive that.
        f.storeMarks({{f.named, pageMark(900, u"Ulgurji"_s)}, {12345, pageMark(901, u"Boshqa"_s)}});
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        SalesCalcView* view = f.view();
        QCOMPARE(view->soldChip()->text(), u"Sotuv saqlandi · №Ulgurji"_s);
        const qint64 lists = f.rig.service.count("POST", pageListsPath);

        // "Yangi varaq": a fresh sheet, nothing sold.
        f.keyOnFocus(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(f.top());
        QVERIFY(overlaytest::labelTexts(f.top()).contains(u"Bu varaq sotilgan"_s));
        overlaytest::button(f.top(), u"calcSoldAgainNew"_s)->click();
        f.settle();
        QVERIFY(!f.top());
        QCOMPARE(f.checkout.opened, 0);
        QCOMPARE(f.rig.service.count("POST", pageListsPath), lists + 1);
        QVERIFY(f.state().activeListId != std::optional<qint64>(f.named));
        QVERIFY(f.state().items.isEmpty());

        // Back on the sold sheet, "Yana sotish" sells it and its mark moves to the newest place.
        spawn(f.page->cubit()->selectList(f.named));
        f.settle();
        f.keyOnFocus(Qt::Key_F9);
        QVERIFY(f.top());
        overlaytest::button(f.top(), u"calcSoldAgainSell"_s)->click();
        f.settle();
        QCOMPARE(f.checkout.opened, 1);
        f.checkout.answer.open(qint64(950));
        f.settle();
        // Selling again does not add a second mark for the sheet: its old one is replaced, debt
        // 900 giving way to 950, and now stands last.
        QCOMPARE(f.storedMarkIds(), (QList<qint64>{12345, f.named}));
        QCOMPARE(sales::SalesCalcPrefs::soldMarks(f.rig.store()).find(f.named)->debtId, qint64(950));
        QCOMPARE(f.rig.nav.lastLocation(), u"/sales/receipt/950"_s);

        // Dismissed: nothing.
        f.keyOnFocus(Qt::Key_F9);
        QVERIFY(f.top());
        overlaytest::button(f.top(), u"cancelButton"_s)->click();
        f.settle();
        QCOMPARE(f.checkout.opened, 1);
        QVERIFY(!view->isSaving());
    }

    void aSaleThatCannotBeSavedSaysWhy_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("service gone") << u"closed"_s;
        QTest::newRow("connection broken") << u"disconnect"_s;
    }
    void aSaleThatCannotBeSavedSaysWhy() {
        QFETCH(QString, how);
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        // A closed service cannot be reached at all, while the scripted disconnect breaks only the
        // batch save. Both have to end in the same text about the connection, before any checkout
        // opens.
        if (how == u"closed"_s)
            f.rig.service.close();
        else
            f.rig.service.reply("PUT", pageBatchPath, testkit::Reply::disconnect());
        f.view()->sellButton()->click();
        f.settle();
        // value() gives an empty string when there are no toasts, so a missing toast fails the
        // comparison instead of reading outside the list.
        QCOMPARE(f.toasts.value(f.toasts.size() - 1),
                 u"Internet yo‘q — saqlanmadi. Ulanishni tekshirib, qayta urinib ko‘ring."_s);
        QCOMPARE(f.checkout.opened, 0);
        QVERIFY(!f.view()->isSaving());
        QVERIFY(f.view()->sellButton()->isEnabled());
    }

    void aFailureIsToldOnceUntilItChanges() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        sales::SalesCalcCubit* cubit = f.page->cubit();
        // A refused rename is shown in the service's own words, unlike a failed save, whose text
        // is worked out from the status and the field.
        f.rig.service.reply("PUT", pageListPath, testkit::Reply::json(422, Json{{"message", "Nomi band"}}));
        spawn(cubit->renameList(f.named, u"A"_s));
        f.settle();
        // The second rename fails in the same way as the first, so the failure does not change and
        // no second toast appears.
        spawn(cubit->renameList(f.named, u"B"_s));
        f.settle();
        QCOMPARE(f.toasts, QStringList{u"Nomi band"_s});

        // A save that failed is worded from its error.
        f.rig.service.reply(
            "PUT", pageBatchPath,
            testkit::Reply::json(500, Json{{"message", "x"}, {"errors", {{"items.0.expression", {"bad"}}}}}));
        // Gives the sheet an unsaved change for Ctrl+S to send.
        cubit->updateExpression(f.state().items.first().id, u"3*15001"_s);
        f.keyOnFocus(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.toasts.value(f.toasts.size() - 1), u"Saqlanmadi (xato 500 · expression). Qayta urinib ko‘ring."_s);
        QCOMPARE(f.toasts.size(), 2);
        QVERIFY(f.view()->syncButton()->isEnabled());
    }

    // While the user's save runs the sync button rests and the strip runs; a page closed while
    // its sale waits for the save goes no further and shows nothing.
    void whileTheSheetIsBeingSaved() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        SalesCalcView* view = f.view();
        QVERIFY(!view->progress()->isVisible());
        // The delay holds the save open until the test moves the service's clock. The reply stays
        // scripted, so the saves of the sale and of the closing page below are delayed and fail as
        // well.
        f.rig.service.reply("PUT", pageBatchPath, testkit::Reply::json(500, Json{{"message", "x"}}).after(1000));
        f.page->cubit()->updateExpression(f.state().items.first().id, u"3*15001"_s);
        // Sent directly and not through the fixture's key helper, which would settle; the checks
        // below need the save still running.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() == 1; }));
        QVERIFY(f.state().syncing);
        QVERIFY(!view->syncButton()->isEnabled());
        QVERIFY(view->progress()->isVisible());
        f.rig.serviceClock.advance(1000);
        f.settle();
        QVERIFY(!f.state().syncing);
        QVERIFY(view->syncButton()->isEnabled());
        QVERIFY(!view->progress()->isVisible());
        QCOMPARE(f.toasts, QStringList{u"Saqlanmadi (xato 500). Qayta urinib ko‘ring."_s});

        // The sale first saves the sheet, and this save hangs on the same delay, so the sale is
        // stopped before its checkout.
        view->sellButton()->click();
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() == 1; }));
        QVERIFY(view->isSaving());
        // The page goes away while the sale is suspended inside its save. When the save ends, the
        // sale must notice this and touch neither the view nor the checkout.
        delete f.page;
        f.page = nullptr;
        // The save of the sale, then the one of the closing state machine.
        f.rig.serviceClock.advance(1000);
        // Three saves in all: the one by Ctrl+S, the one of the sale and the one of the closing
        // state machine. The last has its own delay, so the clock has to be moved a second time.
        QVERIFY(testkit::waitFor(
            [&] { return f.rig.service.count("PUT", pageBatchPath) == 3 && f.rig.service.pendingReplies() == 1; }));
        f.rig.serviceClock.advance(1000);
        f.settle();
        QCOMPARE(f.checkout.opened, 0);
        // The one toast is from Ctrl+S. The two saves that failed after the page was gone add
        // none.
        QCOMPARE(f.toasts.size(), 1);
    }

    void theSettingsMenu() {
        CalcPageFixture f;
        f.open();
        SalesCalcView* view = f.view();
        QCOMPARE(view->syncButton()->toolTip(), u"Sinxronlash (Ctrl+S)"_s);
        QCOMPARE(view->sellButton()->text(), u"Sotuv  (Ctrl+Enter)"_s);
        // The texts follow a change of language on the open page.
        l10n::setLanguage(u"ru");
        QCOMPARE(view->syncButton()->toolTip(), u"Синхронизировать (Ctrl+S)"_s);
        QCOMPARE(view->sellButton()->text(), u"Продажа  (Ctrl+Enter)"_s);
        QCOMPARE(view->newSheetButton()->text(), u"Новый лист (Ctrl+N)"_s);
        QCOMPARE(view->shortcutHint()->text(),
                 u"Enter — добавить строку · Ctrl+Enter — продать · Ctrl+N — новый лист"_s);
        l10n::setLanguage(u"uz");
        view->settingsButton()->click();
        QMenu* menu = view->settingsMenu();
        QVERIFY(menu);
        QStringList checked;
        for (QAction* a : menu->actions())
            if (a->isChecked()) checked << a->objectName();
        // The settings of a store nobody has changed: names shown, stock deducted and the sheets
        // of the last 30 days.
        QCOMPARE(checked, (QStringList{u"labels"_s, u"stock"_s, u"days:30"_s}));
        const int listings = f.rig.service.count("GET", pageListsPath);
        f.choose(menu, u"days:0"_s);
        // 0 stands for no limit of days. It is stored as 0, but the new listing is asked without
        // the days parameter instead of with days=0.
        QCOMPARE(sales::SalesCalcPrefs::listDays(f.rig.store()), 0);
        const QList<devserver::Request> asked = f.rig.service.requests("GET", pageListsPath);
        QCOMPARE(asked.size(), listings + 1);
        QCOMPARE(asked.first().queryValue(u"days"_s), u"30"_s);
        QVERIFY(!asked.last().query.hasQueryItem(u"days"_s));

        // The menu is built anew on each opening, so it has to be opened and fetched again for the
        // second choice.
        view->settingsButton()->click();
        f.choose(view->settingsMenu(), u"labels"_s);
        QVERIFY(!f.state().showLabels);
        QVERIFY(!view->newName()->isVisible());
    }

    void stockDeductionStaysOnWhileUnitLinesAreOnTheSheet() {
        CalcPageFixture f;
        // The line has a product_unit_id and a quantity, which makes it a unit line. It can be
        // scripted after the fixture is built, because the page reads the lines only when it
        // opens.
        f.rig.service.reply("GET", pageListPath + u"/items"_s,
                            testkit::Reply::json(200, Json{{"data",
                                                            {{{"id", 7},
                                                              {"expression", "2*25000"},
                                                              {"label", "Un"},
                                                              {"result", 50000},
                                                              {"position", 0},
                                                              {"product_id", 3},
                                                              {"product_unit_id", 5},
                                                              {"quantity", "2"},
                                                              {"unit_price", "25000"},
                                                              {"currency_id", 1}}}}}));
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        f.view()->settingsButton()->click();
        // Deduction is on by default, so choosing the entry asks to switch it off; the unit line
        // on the sheet prevents that and a toast gives the reason.
        f.choose(f.view()->settingsMenu(), u"stock"_s);
        QCOMPARE(f.toasts, QStringList{u"O‘chirish uchun avval birlikli satrlarni olib tashlang."_s});
        QVERIFY(f.state().deductStock);
    }

    void aSheetIsRenamedAndDeletedFromItsMenu() {
        CalcPageFixture f;
        SalesCalcRouteArgs args;
        args.listId = f.named;
        f.open(args);
        SalesCalcView* view = f.view();
        // A chip's object name carries the id of its sheet, so the chip is found even though this
        // sheet has no name.
        AppButton* chip = view->findChild<AppButton*>(u"calcSheet_"_s + QString::number(f.unnamed));
        QVERIFY(chip);
        // The click is on a chip that is not the open sheet's, so the rename below also shows that
        // the menu acts on the chip it was opened from.
        QTest::mouseClick(chip, Qt::RightButton);
        QVERIFY(view->sheetMenu());
        f.choose(view->sheetMenu(), u"rename"_s);
        QVERIFY(f.top());
        auto* field = f.top()->findChild<QLineEdit*>(u"calcRenameField"_s);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(field->text().isEmpty());
        // The blanks around the name are there to be trimmed: the request must carry "Kechki"
        // alone.
        QTest::keyClicks(field, u"  Kechki  "_s);
        f.key(field, Qt::Key_Return);
        QVERIFY(!f.top());
        const QList<devserver::Request> renames = f.rig.service.requests("PUT", pageListPath);
        QCOMPARE(renames.size(), 1);
        QCOMPARE(renames.last().json().value("name", std::string()), std::string("Kechki"));
        // Looked up again instead of using the earlier pointer, since the chips may have been
        // rebuilt with the new name.
        QVERIFY(view->findChild<AppButton*>(u"calcSheet_"_s + QString::number(f.unnamed)));

        // The menu opened from this button belongs to the active sheet, so it is the named one
        // that gets deleted.
        view->sheetMenuButton()->click();
        f.choose(view->sheetMenu(), u"delete"_s);
        QVERIFY(f.top());
        overlaytest::button(f.top(), u"confirmButton"_s)->click();
        f.settle();
        QCOMPARE(f.rig.service.count("DELETE", pageListPath), 1);
        // The deleted sheet was the open one, so the page has to leave it as well as take it off
        // the list.
        QVERIFY(f.state().activeListId != std::optional<qint64>(f.named));
        for (const sales::SalesCalcList& list : f.state().lists) QVERIFY(list.id != f.named);
    }

    // The page as the seller sees it at the smallest window and a wide one, in both languages:
    // a sheet in two currencies with a sale on it, the suggestions open, and the question.
    void nothingIsCutOff_data() { testkit::addWindowRows(); }
    void nothingIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the page exists, so that its widgets are built and laid out in the row's
        // language from the start.
        l10n::setLanguage(language);
        CalcPageFixture f(1, {}, testkit::pageSizeIn(window));
        // Much longer than a usual name. It goes into the chip and, through the stored mark, into
        // the sold chip, where a text would be cut off first.
        const QString name = u"Ulgurji savdo — Chilonzor bozori, 9-kvartal, 2-do'kon (kechki smena)"_s;
        (void)f.rig.run(f.rig.container().read(sales::salesCalcRepositoryProvider).renameList(1, f.named, name));
        f.storeMarks({{f.named, pageMark(900, name)}});
        SalesCalcRouteArgs args;
        args.listId = f.named;
        args.clientId = 5;
        args.clientName = u"Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)"_s;
        f.open(args);
        SalesCalcView* view = f.view();
        // Adds six lines to the two of the demo sheet, so that the rows outgrow the view at the
        // smallest window and the list has to scroll.
        for (int i = 0; i < 6; ++i) {
            view->newExpression()->setText(u"12000*"_s + QString::number(i + 1));
            view->submitNewLine();
        }
        f.settle();
        const QString size = u"%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language);
        // The whole window is examined and not just the page, so that what opens over the page is
        // checked too.
        QWidget* shown = f.window->window.get();
        // Collects cut texts and squeezed buttons in one list, so that a failure names them
        // together, and then takes a picture under a name made of the state, the window size and
        // the language.
        const auto check = [&](const QString& name) {
            const QStringList problems = testkit::textFitProblems(shown) + testkit::squeezedButtons(shown);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(shown, name + size).isEmpty());
        };
        // The new line stays in sight under the last row as the sheet grows past the view.
        QWidget* lines = view->lineScroll()->viewport();
        // The part of the row inside the viewport has to equal the row itself, so a new line that
        // is only partly in sight fails too.
        QVERIFY(
            QRect(view->newLineRow()->mapTo(lines, QPoint()), view->newLineRow()->size()).intersected(lines->rect()) ==
            QRect(view->newLineRow()->mapTo(lines, QPoint()), view->newLineRow()->size()));
        QVERIFY(view->soldChip()->isVisible());
        QVERIFY(view->sellButton()->isVisible());
        // Taken in window coordinates: the sell button has to lie within the window itself,
        // however long the sheet gets.
        const QRect sell(view->sellButton()->mapTo(shown, QPoint()), view->sellButton()->size());
        QVERIFY(shown->rect().contains(sell));
        check(u"sales_calc_"_s);

        view->newName()->setFocus();
        QTest::keyClicks(view->newName(), u"a"_s);
        // The suggestions come in after the typing and not with it, so the picture has to wait
        // until they are open.
        f.rig.tc->runUntil([&] { return view->newName()->suggestionsOpen(); }, 5000);
        f.settle();
        QVERIFY(view->newName()->suggestionsOpen());
        check(u"sales_calc_suggestions_"_s);
        QTest::keyClick(view->newName(), Qt::Key_Escape);
        // The typed letter is removed again, so that the last picture shows the question over a
        // page with an empty new line.
        view->newName()->clear();
        f.settle();

        // The stored mark makes this a sold sheet, so the sale stops at the question, and that
        // dialog is what the last check looks at.
        view->saveAsDebt();
        f.settle();
        QVERIFY(f.top());
        check(u"sales_calc_sold_again_"_s);
    }
};

BEXLORA_TEST(SalesCalcPageTest)
#include "sales_calc_page_test.moc"
