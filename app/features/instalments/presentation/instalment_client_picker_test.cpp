/*
 * Tests the client picker in a real overlay window against a scripted service, its list model
 * alone, and its layout in screenshots. PickerFixture signs in, selects a shop, opens the dialog
 * and keeps its answer. Two clocks matter: rig.tc moves the picker's own time, such as the search
 * pause, while rig.serviceClock releases replies held back with after(). A test can therefore stop
 * between a request and its answer and look at the state in between, provided it settles after
 * each step.
 */
#include "features/instalments/presentation/instalment_client_picker.h"

#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/presentation/instalment_client_list_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

const QString pickerSearchRoute = u"api/mobile/clients/search"_s;

// Twenty clients a page, named by their page and place ("P2-3"), out of lastPage pages.
Json pickerPage(int page, int lastPage, const QString& prefix = u"P"_s, int count = 20) {
    // Ids are page * 100 + place, so place 3 on page 2 is 203 and ids stay distinct across pages
    // while a page has fewer than 100 rows.
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(Json{{"id", page * 100 + i},
                            {"name", (prefix + QString::number(page) + u'-' + QString::number(i)).toStdString()},
                            {"phone_number", "998901234567"},
                            {"balance", "-150000"}});
    return Json{{"data", rows}, {"pagination", {{"current_page", page}, {"last_page", lastPage}, {"total", 99}}}};
}

// Stores the awaited answer where a test can look at it. The outer optional stays empty until the
// dialog has ended; the inner one is empty when it ended without a choice. Both parameters are
// taken by value so that they live as long as the coroutine.
QCoro::Task<void> pickerKeep(QCoro::Task<std::optional<ClientOption>> task,
                             std::shared_ptr<std::optional<std::optional<ClientOption>>> out) {
    *out = co_await std::move(task);
}

// Shop 3 selected; the search answers page by page from five pages unless a test says.
struct PickerFixture {
    explicit PickerFixture(QSize window = {1280, 800}, bool withShop = true) : screen(window) {
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, withShop ? Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}
                                                    : Json{{"data", Json::array()}}));
        // Answers whatever page is asked for, so the tests can scroll on without scripting each
        // page.
        rig.service.handle("GET", pickerSearchRoute, [](const testkit::Request& r) {
            const int page = r.queryValue(u"page"_s).toInt();
            return Reply::json(200, pickerPage(page, 5));
        });
        if (withShop) rig.selectShop(3);
    }
    // The window goes first and pending events are run while the rig still exists, because the
    // picker holds a reference to the rig's container.
    ~PickerFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    InstalmentClientPicker* open() {
        // The dialog has to be open by the time spawn returns: the next line already takes the
        // picker from the top dialog.
        spawn(pickerKeep(showClientPickerDialog(screen.window.get(), rig.container()), answer));
        p = qobject_cast<InstalmentClientPicker*>(screen.host->topDialog()->content());
        settle();
        return p;
    }
    void settle() {
        // Replies held back by after() count as work in flight but cannot finish until the service
        // clock moves, so waiting for zero would hang. The wait ends when only those are left.
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    void scrollToEnd() {
        QScrollBar* bar = p->listView()->verticalScrollBar();
        // Setting a scroll bar to the value it already has emits nothing, so this triggers a check
        // only when the list is not at its end yet.
        bar->setValue(bar->maximum());
        settle();
    }
    int searches() const { return rig.service.count("GET", pickerSearchRoute); }
    QString lastQuery() const {
        const auto r = rig.service.lastRequest("GET", pickerSearchRoute);
        // Decoded so that tests compare plain text; empty when nothing has been asked.
        return r ? r->query.toString(QUrl::FullyDecoded) : QString();
    }
    QStringList names() const {
        QStringList out;
        for (const ClientOption& c : p->model()->rows()) out << c.name.value_or(QString());
        return out;
    }

    // Declared before the screen, and so destroyed after it.
    shoptest::Rig rig{shoptest::RigOptions{.realtime = false}};
    widgettest::HostFixture screen;
    InstalmentClientPicker* p = nullptr;
    std::shared_ptr<std::optional<std::optional<ClientOption>>> answer =
        std::make_shared<std::optional<std::optional<ClientOption>>>();
};

}  // namespace

class InstalmentClientPickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after a failed test too, so a test that switched to Russian cannot upset the texts
    // expected by the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Opening asks for page 1 of the shop without a search, the field focused; a burst of keys
    // asks once, 400 ms after the last key, and empties the old rows as it starts.
    void searchesAfterThePause() {
        PickerFixture f;
        InstalmentClientPicker* p = f.open();
        QVERIFY(p);
        QCOMPARE(QApplication::focusWidget(), p->searchEdit());
        QCOMPARE(p->titleLabel()->text(), u"Mijozni tanlang"_s);
        QCOMPARE(p->searchEdit()->placeholderText(), u"Ism, Telefon raqam"_s);
        QCOMPARE(f.searches(), 1);
        // An empty search leaves its parameter out instead of sending it blank.
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=1"_s);
        QCOMPARE(f.names().size(), 20);
        QCOMPARE(p->resultArea()->currentWidget(), p->listView());
        // From here on the tester checks that each insert, removal and reset the model announces
        // agrees with its row count.
        QAbstractItemModelTester tester(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        QTest::keyClicks(p->searchEdit(), u" Al"_s);
        f.rig.tc->advance(300);
        // Starts the pause again: 300 + 399 = 699 ms after the first keys there is still no second
        // search, and the single millisecond further down completes the 400.
        QTest::keyClicks(p->searchEdit(), u"i "_s);
        f.rig.tc->advance(399);
        QCOMPARE(f.searches(), 1);
        QVERIFY(p->isSearchPending());
        // The old rows stay through the pause; they go only when the new search starts.
        QCOMPARE(f.names().size(), 20);

        // The answer is held so that the emptied list shows while it is out.
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, pickerPage(1, 1, u"Ali"_s, 2)).after(50));
        f.rig.tc->advance(1);
        f.settle();
        QCOMPARE(f.searches(), 2);
        // The field holds " Ali " with blanks at both ends, and the search is sent trimmed.
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=1&search=Ali"_s);
        QVERIFY(p->model()->rows().isEmpty());
        QCOMPARE(p->resultArea()->currentWidget(), p->spinnerPage());
        // The picker's clock has no say in this delay; only the service clock lets the held answer
        // out.
        f.rig.serviceClock.advance(50);
        f.settle();
        QCOMPARE(f.names(), (QStringList{u"Ali1-1"_s, u"Ali1-2"_s}));
    }

    // The answer to an older search that arrives last changes nothing.
    void aLateAnswerNeverWins() {
        PickerFixture f;
        f.rig.service.handle("GET", pickerSearchRoute, [](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s);
            // Only "al" is slow. The later "ali" is answered at once, which puts the two answers
            // in reverse order.
            if (search == u"al") return Reply::json(200, pickerPage(1, 1, u"Old"_s, 3)).after(1000);
            return Reply::json(200, pickerPage(1, 1, search.isEmpty() ? u"All"_s : u"New"_s, 1));
        });
        InstalmentClientPicker* p = f.open();
        QTest::keyClicks(p->searchEdit(), u"al"_s);
        f.rig.tc->advance(InstalmentClientPicker::searchDebounceMs);
        f.settle();
        QTest::keyClicks(p->searchEdit(), u"i"_s);
        f.rig.tc->advance(InstalmentClientPicker::searchDebounceMs);
        f.settle();
        QCOMPARE(f.names(), QStringList{u"New1-1"_s});
        f.rig.serviceClock.advance(1000);
        f.settle();
        // The opening, "al" and "ali": the first slow search was really sent, so its answer was
        // dropped on arrival rather than never asked for.
        QCOMPARE(f.searches(), 3);
        QCOMPARE(f.names(), QStringList{u"New1-1"_s});
        // The late answer must leave the loading state alone as well as the rows.
        QVERIFY(!p->isLoading());
    }

    // Scrolling near the end asks for the next page once; a failed further page keeps the rows,
    // shows no error, and the next scroll asks for that same page again; the last page is final.
    void loadsFurtherPages() {
        PickerFixture f;
        InstalmentClientPicker* p = f.open();
        QAbstractItemModelTester tester(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // This answer also lowers the last page from 5 to 3, which the picker has to take over for
        // the end of the list to be found at page 3.
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, pickerPage(2, 3)).after(100));
        f.scrollToEnd();
        QCOMPARE(f.searches(), 2);
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=2"_s);
        QVERIFY(p->isLoading());
        // The trailing progress row, and no second request while the first runs.
        QCOMPARE(p->model()->rowCount(), 21);
        // Clients fill rows 0 to 19, so the progress row is row 20.
        QVERIFY(p->model()->index(20).data(InstalmentClientListModel::LoadingRole).toBool());
        // Asked both directly and by scrolling, since loadMore itself must refuse while a load
        // runs.
        p->loadMore();
        f.scrollToEnd();
        QCOMPARE(f.searches(), 2);
        f.rig.serviceClock.advance(100);
        f.settle();
        // Two pages of twenty; the progress row has gone with the end of the load.
        QCOMPARE(p->model()->rowCount(), 40);
        QCOMPARE(p->page(), 2);
        QCOMPARE(p->lastPage(), 3);

        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        f.scrollToEnd();
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=3"_s);
        // Page 3 was asked for but failed, so the count went to 3 and back to 2.
        QCOMPARE(p->page(), 2);
        QCOMPARE(p->error(), std::optional<QString>(u"Ruxsat yo'q"_s));
        QCOMPARE(p->resultArea()->currentWidget(), p->listView());
        QCOMPARE(p->model()->rowCount(), 40);

        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, pickerPage(3, 3)));
        QScrollBar* bar = p->listView()->verticalScrollBar();
        // The bar already stands at its end, where setting the maximum again would signal nothing.
        // Ten pixels back is a change and still within the 120 of loadMoreMargin.
        bar->setValue(bar->maximum() - 10);
        f.settle();
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=3"_s);
        QVERIFY(!p->error());
        QCOMPARE(p->model()->rowCount(), 60);
        // Page 3 of 3 is loaded now, so scrolling to the new end must leave this count as it is.
        const int asked = f.searches();
        f.scrollToEnd();
        QCOMPARE(f.searches(), asked);
    }

    // One page of one: however far the list goes, page 2 is never asked for.
    void aSinglePageIsFinal() {
        PickerFixture f;
        // Scripted before opening, because the first search goes out as the dialog shows.
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, pickerPage(1, 1)));
        InstalmentClientPicker* p = f.open();
        f.scrollToEnd();
        // Called directly too, as a list that is already at its end may send no scroll signal.
        p->loadMore();
        f.settle();
        QCOMPARE(f.searches(), 1);
        QCOMPARE(p->page(), 1);
    }

    // A failure without rows is the error panel with the message; its retry loads page 1 again.
    // Nothing found is "Mavjud emas" / "Нет в наличии".
    void failureAndNothingFound() {
        PickerFixture f;
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        InstalmentClientPicker* p = f.open();
        QCOMPARE(p->resultArea()->currentWidget(), p->errorView());
        QCOMPARE(p->errorView()->message(), u"Ruxsat yo'q"_s);
        // Replaces the failure before the retry is clicked; an answer without clients is a success
        // and so leads to the empty label, not back to the error panel.
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, Json{{"data", Json::array()}}));
        QTest::mouseClick(p->errorView()->retryButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.searches(), 2);
        QCOMPARE(f.lastQuery(), u"shop_id=3&page=1"_s);
        QCOMPARE(p->resultArea()->currentWidget(), p->emptyLabel());
        QCOMPARE(p->emptyLabel()->text(), u"Mavjud emas"_s);
        l10n::setLanguage(u"ru");
        // The open dialog takes the new language at once, without a reload or being opened again.
        QCOMPARE(p->emptyLabel()->text(), u"Нет в наличии"_s);
        QCOMPARE(p->cancelButton()->text(), u"Отменить"_s);
    }

    // Without a selected shop nothing is asked and nothing is found.
    void noShopAsksNothing() {
        PickerFixture f({1280, 800}, false);
        InstalmentClientPicker* p = f.open();
        // Time passes both before and after typing, so neither the opening nor the delayed search
        // may send a request without a shop.
        f.rig.tc->advance(InstalmentClientPicker::searchDebounceMs);
        QTest::keyClicks(p->searchEdit(), u"a"_s);
        f.rig.tc->advance(InstalmentClientPicker::searchDebounceMs);
        f.settle();
        QCOMPARE(f.searches(), 0);
        QCOMPARE(p->resultArea()->currentWidget(), p->emptyLabel());
    }

    // A click returns that row's client; the cancel button returns nothing.
    void choosesOrCancels() {
        {
            // Each half has a scope of its own, so the first window and its rig are gone before
            // the second opens.
            PickerFixture f;
            InstalmentClientPicker* p = f.open();
            const QRect r = p->listView()->visualRect(p->model()->index(1));
            QTest::mouseClick(p->listView()->viewport(), Qt::LeftButton, {}, r.center());
            f.settle();
            QVERIFY(f.answer->has_value());
            QVERIFY(f.answer->value().has_value());
            // The second row of page 1: 1 * 100 + 2.
            QCOMPARE(f.answer->value()->id, 102);
            QCOMPARE(f.answer->value()->name, std::optional<QString>(u"P1-2"_s));
        }
        {
            PickerFixture f;
            InstalmentClientPicker* p = f.open();
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
            f.settle();
            // The call has returned, but with no client inside; this sets a cancel apart from a
            // dialog still open.
            QVERIFY(f.answer->has_value());
            QVERIFY(!f.answer->value().has_value());
        }
    }

    // Closed while its request runs: nothing, and the answer lands nowhere.
    void closedWhileLoading() {
        PickerFixture f;
        f.rig.service.reply("GET", pickerSearchRoute, Reply::json(200, pickerPage(1, 1)).after(500));
        InstalmentClientPicker* p = f.open();
        // Closing may delete the picker, so the last check asks this pointer first.
        QPointer<InstalmentClientPicker> alive(p);
        QVERIFY(p->isLoading());
        overlaytest::clickOutside(f.screen.host->topDialog());
        f.settle();
        QVERIFY(f.answer->has_value());
        QVERIFY(!f.answer->value().has_value());
        // Only now does the answer arrive, after the dialog has gone; it must neither raise a
        // toast nor fill the model.
        f.rig.serviceClock.advance(500);
        f.settle();
        QVERIFY(overlaytest::visibleToasts(*f.screen.host).isEmpty());
        if (alive) QVERIFY(alive->model()->rows().isEmpty());
    }
};

// What a row shows of a client: the initial, the name, the phone and the balance, with their
// stand-ins when the service sent none.
class InstalmentClientListModelTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover a name with blanks around it, a name of blanks only and none at all, an empty
    // phone beside a missing one, and a balance sent as text, as a number or not at all. A missing
    // balance gives an empty string, unlike name and phone, which show a dash.
    void rowsShowTheirClient_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("balance");
        QTest::newRow("full") << QByteArray(
                                     "{\"id\":1,\"name\":\"  vali aka \",\"phone_number\":\"998901112233\","
                                     "\"balance\":\"1250000.5\"}")
                              << u"V"_s << u"vali aka"_s << u"998901112233"_s << u"1 250 000.5"_s;
        QTest::newRow("blank name, no phone, numeric balance")
            << QByteArray("{\"id\":2,\"name\":\"   \",\"balance\":-3000}") << u"?"_s << u"—"_s << u"—"_s << u"-3 000"_s;
        QTest::newRow("no name, no balance")
            << QByteArray("{\"id\":3,\"phone_number\":\"\"}") << u"?"_s << u"—"_s << u"—"_s << QString();
    }
    void rowsShowTheirClient() {
        QFETCH(QByteArray, json);
        InstalmentClientListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Goes through fromJson instead of building the client by hand, so a numeric balance is
        // read the way the service sends it.
        model.append({ClientOption::fromJson(Json::parse(json.toStdString()))});
        const QModelIndex i = model.index(0);
        QTEST(i.data(InstalmentClientListModel::InitialRole).toString(), "initial");
        QTEST(i.data(InstalmentClientListModel::NameRole).toString(), "name");
        QTEST(i.data(InstalmentClientListModel::PhoneRole).toString(), "phone");
        QTEST(i.data(InstalmentClientListModel::BalanceRole).toString(), "balance");
    }

    // The progress row follows the rows: only beside them, always last.
    void theProgressRowStaysLast() {
        InstalmentClientListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLoadingMore(true);
        // The flag is on but there is no client to stand beside, so nothing is shown yet.
        QCOMPARE(model.rowCount(), 0);
        model.append({ClientOption{1, u"A"_s, {}, {}}});
        // The client and the progress row, which appears now because the flag was remembered.
        QCOMPARE(model.rowCount(), 2);
        model.append({ClientOption{2, u"B"_s, {}, {}}});
        QCOMPARE(model.rowCount(), 3);
        // After the second append the progress row has moved from row 1 to row 2, and the new
        // client sits before it.
        QVERIFY(model.index(2).data(InstalmentClientListModel::LoadingRole).toBool());
        QCOMPARE(model.index(1).data(InstalmentClientListModel::NameRole).toString(), u"B"_s);
        model.setLoadingMore(false);
        QCOMPARE(model.rowCount(), 2);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// The picker at both window sizes in both languages (build/screenshots/instalment_picker_*.png).
class InstalmentClientPickerScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void fits_data() { testkit::addWindowRows(); }
    void fits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        PickerFixture f(window);
        Json rows = Json::array();
        rows.push_back(
            Json{{"id", 1}, {"name", "Abdulla Qodiriy"}, {"phone_number", "998901234567"}, {"balance", "-1250000"}});
        rows.push_back(Json{{"id", 2}, {"name", ""}, {"balance", 300000}});
        rows.push_back(
            Json{{"id", 3}, {"name", "Oybek Toshmatov Rustamovich Xolmirzayev"}, {"phone_number", "998971112233"}});
        f.rig.service.reply(
            "GET", pickerSearchRoute,
            Reply::json(200, Json{{"data", rows}, {"pagination", {{"current_page", 1}, {"last_page", 2}}}}));
        InstalmentClientPicker* p = f.open();
        QWidget* frame = f.screen.host->topDialog()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        // Collected here but checked only after the screenshot is saved, so a text that does not
        // fit still leaves a picture to look at.
        const QStringList problems = testkit::textFitProblems(frame);
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"instalment_picker_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(p->model()->rowCount(), 3);
    }
};

// Each class is registered on its own; the moc include at the end serves all three, as they are
// defined in this source file.
BEXLORA_TEST(InstalmentClientPickerTest)
BEXLORA_TEST(InstalmentClientListModelTest)
BEXLORA_TEST(InstalmentClientPickerScreenshotTest)
#include "instalment_client_picker_test.moc"
