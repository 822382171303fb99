/*
 * Drives the product search dialog end to end against a fake service and clocks that the tests
 * advance by hand. A fixture signs in, selects shop 3, opens the dialog through its awaitable
 * entry point and keeps what that call finally gives, so a test sees both what was asked and how
 * the dialog closed. Two clocks matter: rig.tc moves the typing wait, while rig.serviceClock moves
 * the replies registered with a delay. Replies for the product list have to be registered before
 * open(), because the first search goes out while it settles.
 */
#include "features/kirim/presentation/product_search_dialog.h"

#include "core/state/spawn.h"
#include "features/kirim/kirim_test_support.h"
#include "features/kirim/presentation/product_search_list_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirimtest::Reply;

namespace {

// The 3 in both paths is the shop the fixture selects; with another shop selected, the replies
// registered here would not be the ones asked for.
const QString searchProductsPath = u"api/mobile/shops/3/inventory/products"_s;
const QString searchLookupPath = u"api/mobile/shops/3/inventory/products/lookup"_s;

// The price is the same for each product because the tests built on this compare only names and
// ids.
Json searchProductJson(qint64 id, const char* name) { return Json{{"id", id}, {"name", name}, {"price", 1000}}; }

// The products of one search answer.
Json searchPage(std::initializer_list<Json> products) {
    // Starting from an explicit array keeps a page without products an empty list: searchPage({})
    // gives data as [], not null.
    Json list = Json::array();
    for (const Json& p : products) list.push_back(p);
    return Json{{"data", list}};
}

// Both parameters are taken by value, so the task and the shared slot live in this coroutine for
// as long as the dialog is open. The outer optional is filled once the dialog has closed; the
// inner one is empty when it closed without a product.
QCoro::Task<void> searchKeepAnswer(QCoro::Task<std::optional<KirimProduct>> task,
                                   std::shared_ptr<std::optional<std::optional<KirimProduct>>> out) {
    *out = co_await std::move(task);
}

// Shop 3 selected over the fake service, and a window to open the dialog over.
struct SearchFixture {
    // The size is that of the window the dialog opens over; only the layout test passes its own.
    explicit SearchFixture(QSize size = {1280, 800}) : screen(size) {
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        // By default no code is known, so Enter goes on to the fallback on the listed products. A
        // test that needs a known code registers its own lookup reply over this one.
        rig.service.reply("GET", searchLookupPath, Reply::json(404, Json{{"message", "Topilmadi"}}));
        rig.selectShop(3);
    }
    // Takes the window down first and then runs the events this leaves queued, while the rig and
    // the answer slot still exist. Members are destroyed only after this body, so late work still
    // finds its service and container.
    ~SearchFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // Opens the dialog and lets its first search go out and come back.
    KirimProductSearchDialog* open(std::optional<QString> initialQuery = std::nullopt) {
        // The coroutine has to run up to its wait on the dialog inside this call, because the next
        // line already reads the host's top dialog.
        spawn(searchKeepAnswer(
            showKirimProductSearchDialog(rig.container(), screen.window.get(), std::move(initialQuery)), answer));
        // Casting the content of the topmost dialog gives null if something else is on top, so a
        // test would fail at its first use of the pointer.
        dialog = qobject_cast<KirimProductSearchDialog*>(screen.host->topDialog()->content());
        rig.tc->settle();
        return dialog;
    }
    // Sends one key event per character, so "abc" changes the field three times, as real typing or
    // a scanner does. Selected text is replaced by the first character.
    void type(const QString& text) { QTest::keyClicks(dialog->queryEdit(), text); }
    // Settling afterwards lets a lookup answered without delay come back before the test goes on.
    void enter() {
        QTest::keyClick(dialog->queryEdit(), Qt::Key_Return);
        rig.tc->settle();
    }
    // The search texts asked for, in order ("" for none).
    QStringList searches() const {
        QStringList out;
        // A request with no search item at all gives an empty string here, so the opening search
        // compares equal to QString().
        for (const testkit::Request& r : rig.service.requests("GET", searchProductsPath))
            out << r.query.queryItemValue(u"search"_s, QUrl::FullyDecoded);
        return out;
    }
    QStringList listed() const {
        QStringList out;
        for (const KirimProduct& p : dialog->model()->rows()) out << p.displayName();
        return out;
    }
    // Looks at the outer optional only: it is true for a cancelled dialog as well as for a chosen
    // product.
    bool closed() const { return answer->has_value(); }
    // closed() is asked first because value() on an unfilled outer optional throws. The result is
    // empty both for an open dialog and for one closed without a product, so tests check closed()
    // beside it.
    std::optional<qint64> chosenId() const {
        return closed() && answer->value() ? std::optional<qint64>(answer->value()->id) : std::nullopt;
    }

    // Declared before the screen so that it is destroyed after it: the widgets hold a reference to
    // the rig's container.
    kirimtest::Rig rig;
    widgettest::HostFixture screen;
    KirimProductSearchDialog* dialog = nullptr;
    // Shared with the coroutine that waits for the dialog, so its write has a valid target even if
    // it finishes after the fixture is gone.
    std::shared_ptr<std::optional<std::optional<KirimProduct>>> answer =
        std::make_shared<std::optional<std::optional<KirimProduct>>>();
};

}  // namespace

// Each private slot is a test of its own with a fresh fixture, and a slot with the suffix _data
// supplies the rows for the test of the same name. The language is the state they share, which is
// why cleanup() puts it back.
class KirimProductSearchDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test, also after one that a failed check left early, so a switch to Russian
    // cannot leak into the Uzbek texts the next test expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Opened without a query, the dialog lists the shop's first 30 products, asking with no
    // search; each row shows the product's code and stock, and its last purchase price or else
    // its price, in its currency.
    void opensWithTheShopsFirstProducts() {
        SearchFixture f;
        // Has both prices: the last purchase price of 7000 is above 0 and therefore wins over the
        // price of 9000.
        Json cola{{"id", 1},
                  {"name", "Cola"},
                  {"code", "478"},
                  {"quantity", 12.5},
                  {"unit", {{"name", "dona"}}},
                  {"price", 9000},
                  {"currency", {{"code", "UZS"}}},
                  {"last_purchase_price", 7000}};
        // Covers the fallbacks: a title of blanks gives way to the name, and a last purchase price
        // of 0 gives way to the price, 2.5. With neither code nor quantity, its subtitle is empty.
        Json tea{{"id", 2},
                 {"name", "Choy"},
                 {"title", "  "},
                 {"price", 2.5},
                 {"currency", {{"code", "USD"}}},
                 {"last_purchase_price", 0}};
        // Has no price and no currency, so its amount reads as a bare "0".
        Json salt{{"id", 3}, {"name", "Tuz"}};
        f.rig.service.reply("GET", searchProductsPath, Reply::json(200, searchPage({cola, tea, salt})));
        KirimProductSearchDialog* d = f.open();
        QVERIFY(d->queryEdit()->hasFocus());
        // The whole query is compared, so this also proves that an empty field sends no search
        // item rather than an empty one.
        QCOMPARE(f.rig.queryOf("GET", searchProductsPath), (QStringList{u"per_page=30"_s, u"page=1"_s}));
        QCOMPARE(f.listed(), (QStringList{u"Cola"_s, u"Choy"_s, u"Tuz"_s}));
        const auto cell = [d](int row, int role) { return d->model()->index(row).data(role).toString(); };
        QCOMPARE(cell(0, KirimProductSearchModel::SubtitleRole), u"478 · Qoldiq: 12.5 dona"_s);
        QCOMPARE(cell(0, KirimProductSearchModel::AmountRole), u"7 000 UZS"_s);
        QCOMPARE(cell(1, KirimProductSearchModel::SubtitleRole), QString());
        QCOMPARE(cell(1, KirimProductSearchModel::AmountRole), u"2.5 USD"_s);
        QCOMPARE(cell(2, KirimProductSearchModel::AmountRole), u"0"_s);
        // The model builds its texts each time they are read, so the same row turns Russian with
        // no new search and no new rows.
        l10n::setLanguage(u"ru");
        QCOMPARE(cell(0, KirimProductSearchModel::SubtitleRole), u"478 · Остаток: 12.5 dona"_s);
        QVERIFY(!f.closed());
    }

    // Typing restarts the 350 ms wait: "abc" then "abcd" within it asks once, for "abcd".
    void typingFastSearchesOnceForTheLastText() {
        SearchFixture f;
        f.rig.service.reply("GET", searchProductsPath, Reply::json(200, searchPage({searchProductJson(1, "Cola")})));
        f.open();
        QCOMPARE(f.searches(), QStringList{QString()});
        f.type(u"abc"_s);
        // The "d" comes 200 ms into the wait for "abc". If typing did not restart the wait, "abc"
        // would be asked for 150 ms later, within the 349 ms that follow.
        f.rig.tc->advance(200);
        f.type(u"d"_s);
        f.rig.tc->advance(349);
        QCOMPARE(f.searches().size(), 1);
        // The 350th millisecond after the last key: the search goes out now and not one earlier.
        f.rig.tc->advance(1);
        QCOMPARE(f.searches(), (QStringList{QString(), u"abcd"_s}));
        // A long idle time shows that the wait fires once and does not repeat.
        f.rig.tc->advance(2000);
        QCOMPARE(f.searches().size(), 2);
    }

    // An answer for a search a newer one superseded is dropped whenever it comes: the list
    // shows the newest answer, and the spinner stays on until that one is in.
    void aSupersededAnswerIsDropped() {
        SearchFixture f;
        // The delays make the answers come out of order: "a" needs 1000 ms of service time, "ab"
        // only 10 and "abc" 2000. The opening search has no text and gets an empty page at once.
        f.rig.service.handle("GET", searchProductsPath, [](const testkit::Request& r) {
            const QString search = r.query.queryItemValue(u"search"_s, QUrl::FullyDecoded);
            if (search == u"a") return Reply::json(200, searchPage({searchProductJson(1, "Old")})).after(1000);
            if (search == u"ab") return Reply::json(200, searchPage({searchProductJson(2, "New")})).after(10);
            if (search == u"abc") return Reply::json(200, searchPage({searchProductJson(3, "Newest")})).after(2000);
            return Reply::json(200, searchPage({}));
        });
        KirimProductSearchDialog* d = f.open();
        // Results that are present but empty tell a search that found nothing from one that has
        // not come back.
        QVERIFY(d->results() && d->results()->isEmpty());
        f.type(u"a"_s);
        f.rig.tc->advance(350);
        f.type(u"b"_s);
        f.rig.tc->advance(350);
        QCOMPARE(f.searches(), (QStringList{QString(), u"a"_s, u"ab"_s}));
        QVERIFY(d->isLoading());
        QVERIFY(d->fieldSpinner()->isVisible());
        // Brings the service clock to 10, when the answer for "ab" is due, while the older one for
        // "a" is due only at 1000.
        f.rig.serviceClock.advance(10);
        QTRY_COMPARE(f.listed(), QStringList{u"New"_s});
        QVERIFY(!d->fieldSpinner()->isVisible());

        // The answer for "a" comes while the one for "abc" is awaited: dropped, still loading.
        f.type(u"c"_s);
        f.rig.tc->advance(350);
        // The service clock goes from 10 to 1000, so "a" is answered now. "abc" was asked at 10
        // and is due at 2010.
        f.rig.serviceClock.advance(990);
        // One reply left pending proves that the answer for "a" really was delivered, so the
        // unchanged list below means it was dropped and not merely late.
        QTRY_COMPARE(f.rig.service.pendingReplies(), 1);
        f.rig.tc->settle();
        QCOMPARE(f.listed(), QStringList{u"New"_s});
        QVERIFY(d->isLoading());
        QVERIFY(d->fieldSpinner()->isVisible());
        // From 1000 to 2010, exactly when "abc" is due.
        f.rig.serviceClock.advance(1010);
        QTRY_COMPARE(f.listed(), QStringList{u"Newest"_s});
        QVERIFY(!d->isLoading());
        QCOMPARE(d->resultsQuery(), u"abc"_s);
    }

    // What the area under the field shows: a spinner until a first answer, the empty state for
    // no products, and a failure's message in place of the list until the next search.
    void theAreaShowsWhatTheLastSearchGave() {
        SearchFixture f;
        // The replies are used in order, one per search: a delayed empty page, a refusal, then a
        // page with one product.
        f.rig.service.sequence(
            "GET", searchProductsPath,
            {Reply::json(200, searchPage({})).after(100), Reply::json(403, Json{{"message", "Ruxsat yo'q"}}),
             Reply::json(200, searchPage({searchProductJson(1, "Cola")}))});
        KirimProductSearchDialog* d = f.open();
        // The list spinner sits inside a page of its own, and that page's parent is the stack,
        // hence two steps up.
        auto* body = qobject_cast<QStackedWidget*>(d->listSpinner()->parentWidget()->parentWidget());
        QVERIFY(body);
        QCOMPARE(body->currentWidget(), d->listSpinner()->parentWidget());
        f.rig.serviceClock.advance(100);
        QTRY_COMPARE(body->currentWidget(), d->emptyState());
        QCOMPARE(d->emptyState()->title(), u"Mahsulot topilmadi"_s);

        f.type(u"c"_s);
        f.rig.tc->advance(350);
        // The refusal has no delay, so it is in as soon as the typing wait has ended. The message
        // shown is the service's own.
        QCOMPARE(body->currentWidget(), d->errorLabel());
        QCOMPARE(d->errorLabel()->text(), u"Ruxsat yo'q"_s);
        f.type(u"o"_s);
        f.rig.tc->advance(350);
        QCOMPARE(body->currentWidget(), d->resultList());
        QCOMPARE(f.listed(), QStringList{u"Cola"_s});
        // A search that succeeds has to clear the earlier failure, or the message would go on
        // hiding the list.
        QCOMPARE(d->errorText(), QString());
    }

    // Enter looks up the exact code: a known code closes the dialog with its product; a blank
    // field asks nothing.
    void enterClosesWithTheProductOfTheCode() {
        SearchFixture f;
        f.rig.service.reply("GET", searchProductsPath, Reply::json(200, searchPage({})));
        // Takes the place of the fixture's 404, so any code looked up here is known as product 9.
        f.rig.service.reply("GET", searchLookupPath, Reply::json(200, Json{{"data", searchProductJson(9, "Cola")}}));
        // Two spaces count as blank because the text is trimmed before it is used; Enter must
        // neither ask nor close.
        f.open(u"  "_s);
        f.enter();
        QCOMPARE(f.rig.service.count("GET", searchLookupPath), 0);
        QVERIFY(!f.closed());
        // A scanner types the code, then Enter, faster than the search waits.
        f.type(u"4780001"_s);
        // No time has passed since the last key, so the typing wait is still running: the lookup
        // must not depend on it.
        f.enter();
        QCOMPARE(f.rig.queryOf("GET", searchLookupPath), QStringList{u"code=4780001"_s});
        QTRY_VERIFY(f.closed());
        QCOMPARE(f.chosenId(), 9);
    }

    // A code the lookup does not know takes the one listed product, but only while the list
    // answers that code; two listed products, or a list found for an earlier text (a scan into
    // a dialog opened with the line's name), leave the dialog open.
    void anUnknownCodeFallsBackOnlyToTheListOfThatCode_data() {
        // The columns are the query the dialog opens with, how many products a search other than
        // "Cola" lists, whether the typing wait ends before Enter, and the id expected, empty when
        // the dialog must stay open.
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("listedForCode");
        QTest::addColumn<bool>("waitForSearch");
        QTest::addColumn<std::optional<qint64>>("chosen");
        QTest::newRow("one product for the code") << QString() << 1 << true << std::optional<qint64>(1);
        QTest::newRow("two products for the code") << QString() << 2 << true << std::optional<qint64>();
        // Enter comes before the wait ends, so the list still holds product 7, found for "Cola".
        // It is the only row, yet taking it would put the wrong product on the line.
        QTest::newRow("one product for the line's name") << u"Cola"_s << 1 << false << std::optional<qint64>();
    }
    void anUnknownCodeFallsBackOnlyToTheListOfThatCode() {
        QFETCH(QString, opened);
        QFETCH(int, listedForCode);
        QFETCH(bool, waitForSearch);
        QFETCH(std::optional<qint64>, chosen);
        SearchFixture f;
        // "Cola" gives product 7 alone; any other text, the empty opening search included, gives
        // one or two products as the row asks.
        f.rig.service.handle("GET", searchProductsPath, [listedForCode](const testkit::Request& r) {
            const QString search = r.query.queryItemValue(u"search"_s, QUrl::FullyDecoded);
            if (search == u"Cola") return Reply::json(200, searchPage({searchProductJson(7, "Cola 1.5")}));
            if (listedForCode == 1) return Reply::json(200, searchPage({searchProductJson(1, "Cola 0.5")}));
            return Reply::json(200, searchPage({searchProductJson(1, "Cola 0.5"), searchProductJson(2, "Cola 1")}));
        });
        KirimProductSearchDialog* d = f.open(opened.isEmpty() ? std::nullopt : std::optional<QString>(opened));
        QVERIFY(d->results() && !d->results()->isEmpty());
        // With everything selected, the typed code replaces the opening text instead of being
        // added to it.
        d->queryEdit()->selectAll();
        f.type(u"4780002"_s);
        // Letting the wait end makes the list answer the code itself, which is what the fallback
        // requires.
        if (waitForSearch) f.rig.tc->advance(350);
        f.enter();
        // The lookup is asked in each of the rows, so falling back on the list comes after the
        // code was found unknown, not instead of asking.
        QCOMPARE(f.rig.service.count("GET", searchLookupPath), 1);
        QCOMPARE(f.closed(), chosen.has_value());
        QCOMPARE(f.chosenId(), chosen);
        if (!chosen) QCOMPARE(f.screen.host->topDialog()->content(), d);
    }

    // A click on a row closes the dialog with its product; "Bekor qilish", Esc and a click
    // outside close it with none.
    void closingGivesTheChoiceOrNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<qint64>>("chosen");
        // Both ways of choosing expect id 2, the second product, so a dialog that simply took the
        // first row would fail.
        QTest::newRow("row") << u"row"_s << std::optional<qint64>(2);
        QTest::newRow("down, down, up, down and enter") << u"keys"_s << std::optional<qint64>(2);
        QTest::newRow("cancel") << u"cancel"_s << std::optional<qint64>();
        QTest::newRow("escape") << u"escape"_s << std::optional<qint64>();
        QTest::newRow("outside") << u"outside"_s << std::optional<qint64>();
    }
    void closingGivesTheChoiceOrNothing() {
        QFETCH(QString, how);
        QFETCH(std::optional<qint64>, chosen);
        SearchFixture f;
        f.rig.service.reply("GET", searchProductsPath,
                            Reply::json(200, searchPage({searchProductJson(1, "Cola"), searchProductJson(2, "Choy")})));
        KirimProductSearchDialog* d = f.open();
        QCOMPARE(d->cancelButton()->text(), u"Bekor qilish"_s);
        if (how == u"row") {
            QListView* list = d->resultList();
            // Item views take their mouse events on the viewport, and visualRect() is in its
            // coordinates, so the click goes there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(d->model()->index(1)).center());
        } else if (how == u"keys") {
            // One step up among the steps down shows that the keys move both ways; the last one
            // ends on row 1, the product with id 2.
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
                QTest::keyClick(d->queryEdit(), key);
            QCOMPARE(d->resultList()->currentIndex().row(), 1);
            // The arrows are pressed in the field and must leave the focus there, so that the user
            // can go on typing.
            QCOMPARE(QApplication::focusWidget(), d->queryEdit());
            // The field is empty, so there is no code to look up: Enter has to take the
            // highlighted row.
            QTest::keyClick(d->queryEdit(), Qt::Key_Return);
        } else if (how == u"cancel") {
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(d->queryEdit(), Qt::Key_Escape);
        } else {
            OverlayDialog* dialog = f.screen.host->topDialog();
            // The point lies near the corner of the overlay, outside the dialog's frame.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTRY_VERIFY(f.closed());
        QCOMPARE(f.chosenId(), chosen);
    }

    // Typed after closing, nothing more is asked and nothing breaks.
    void aClosedDialogAsksNothingMore() {
        SearchFixture f;
        // The delay keeps the opening search unanswered when the dialog closes, so the test covers
        // a late answer as well as a typing wait still running.
        f.rig.service.reply("GET", searchProductsPath,
                            Reply::json(200, searchPage({searchProductJson(1, "Cola")})).after(100));
        KirimProductSearchDialog* d = f.open();
        f.type(u"co"_s);
        QTest::keyClick(d->queryEdit(), Qt::Key_Escape);
        QTRY_VERIFY(f.closed());
        // Runs well past the 350 ms wait for "co" and then past the 100 ms reply. Neither may
        // start a search: the opening one stays the only one asked.
        f.rig.tc->advance(1000);
        f.rig.serviceClock.advance(200);
        f.rig.tc->settle();
        QCOMPARE(f.searches(), QStringList{QString()});
        QCOMPARE(f.chosenId(), std::nullopt);
    }

    // In the smallest window, in both languages, the dialog and its rows fit.
    void fitsTheSmallestWindow_data() { testkit::addWindowRows(); }
    // Runs once for each window size and language the shared rows give.
    void fitsTheSmallestWindow() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture is built, so the dialog's texts are laid out in this language
        // from the start.
        l10n::setLanguage(language);
        SearchFixture f(window);
        // Built by hand because searchPage() takes a fixed initializer list and these rows come
        // from a loop.
        Json products = Json::array();
        for (int i = 1; i <= 12; ++i)
            products.push_back(Json{{"id", i},
                                    {"name", "Coca-Cola 1.5 l, plastik shisha, 6 dona qadoqda " + std::to_string(i)},
                                    {"code", "47800012345" + std::to_string(i)},
                                    {"quantity", 1250.5},
                                    {"unit", {{"short_name", "dona"}}},
                                    {"last_purchase_price", 1234567.5},
                                    {"currency", {{"code", "UZS"}}}});
        f.rig.service.reply("GET", searchProductsPath, Reply::json(200, Json{{"data", products}}));
        KirimProductSearchDialog* d = f.open();
        QCOMPARE(d->model()->rowCount(), 12);
        OverlayDialog* dialog = f.screen.host->topDialog();
        QVERIFY(f.screen.window->rect().contains(dialog->frame()->geometry()));
        // Checks the corner of the button after mapping it into the overlay's coordinates, the
        // same ones the frame's geometry uses; a list too tall would push the button out of the
        // frame.
        QVERIFY(dialog->frame()->geometry().contains(d->cancelButton()->mapTo(dialog, QPoint(0, 0))));
        QVERIFY2(testkit::textFitProblems(dialog->frame()).isEmpty(),
                 qPrintable(testkit::textFitProblems(dialog->frame()).join(u'\n')));
        QVERIFY(testkit::squeezedButtons(dialog->frame()).isEmpty());
        // The name carries size and language, so the rows do not overwrite each other's picture.
        testkit::saveScreenshot(
            f.screen.window.get(),
            u"kirim_product_search_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included after
// it.
BEXLORA_TEST(KirimProductSearchDialogTest)
#include "product_search_dialog_test.moc"
