/*
 * Checks the page against a scripted service: which part of the body is visible, which entry is
 * selected, what the search changes and which requests are sent. Most tests follow one path: sign
 * in, script the replies, put a page in a host window, settle the rig, then read the widgets
 * through the page's accessors. Replies must be scripted before the page or a button asks for
 * them. A later reply for the same route takes over from the earlier one, which is how one test
 * leads a page through failure, emptiness and success.
 */
#include "features/faq/presentation/faq_page.h"

#include "core/state/container.h"
#include "features/faq/faq_routes.h"
#include "features/faq/faq_test_support.h"
#include "features/faq/presentation/faq_list_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace faqtest;
using namespace faq;

namespace {

// Reads the rows from the model in order, so it sees what the filter leaves, whether or not a row
// is scrolled into view.
QStringList shownQuestions(FaqPage* page) {
    QStringList out;
    for (int row = 0; row < page->model()->rowCount(); ++row) out << page->model()->index(row).data().toString();
    return out;
}

// The ids skip 3, which gives the tests an entry that can be opened but is not listed. Only the
// second question contains "where".
Json threeEntries() { return Json{faqJson(1, "How to pay?"), faqJson(2, "Where is my shop?"), faqJson(4, "Pay back")}; }

}  // namespace

class FaqPageTest : public QObject {
    Q_OBJECT
private slots:
    // The expected interface texts below are Russian. The language is process-wide, so cleanup()
    // sets it back for the tests that follow.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void routeIds() {
        QCOMPARE(faqIdOf(u"3"_s), 3);
        // The whole text must be a positive number: a sign, a leading space or a trailing letter
        // gives no id, not a partly read one.
        for (const QString& bad : {u"x"_s, u""_s, u"-3"_s, u"3a"_s, u" 3"_s}) QVERIFY(!faqIdOf(bad));
    }

    void theReaderIsStrict() {
        // The unchanged entry must parse first; each case below then spoils one field, so the
        // exception can only come from that field.
        QCOMPARE(FaqItem::fromJson(faqJson(1, "q")).id, 1);
        for (const auto& [key, value] :
             {std::pair{"id", Json(1.5)}, std::pair{"id", Json("1")}, std::pair{"mobile_view_count", Json(2.0)},
              std::pair{"question", Json(3)}, std::pair{"order", Json("1")}, std::pair{"language", Json(1)}}) {
            Json bad = faqJson(1, "q");
            // Types must match exactly: 2.0 is refused as a view count although its value is
            // whole, and "1" is not taken as a number.
            bad[key] = value;
            QVERIFY_THROWS_EXCEPTION(std::exception, FaqItem::fromJson(bad));
        }
    }

    // A row is as wide as the list: questions long enough to wrap never push the list sideways,
    // and a short page (folded) still shows eight whole rows of them.
    void theRowsKeepWithinTheList_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("rows");
        QTest::newRow("short: folded") << QSize(1000, 560) << 8;
        QTest::newRow("tall") << QSize(1280, 800) << 8;
    }
    void theRowsKeepWithinTheList() {
        QFETCH(QSize, window);
        QFETCH(int, rows);
        Rig rig;
        rig.signIn();
        Json items = Json::array();
        // Twenty long questions are more than the eight whole rows asked for, so the row count
        // does not limit the result.
        for (int i = 1; i <= 20; ++i)
            items.push_back(faqJson(i, "Как добавить нового клиента и записать его первый долг в тетрадь?"));
        rig.scriptList(items);
        rig.scriptDetails();
        widgettest::HostFixture host(window);
        auto* page = host.setContent(new FaqPage(rig.container(), std::nullopt));
        rig.settle();
        QListView* list = page->list();
        QVERIFY(list->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways. The loop below also checks
        // each row's own width.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < page->model()->rowCount(); ++row)
            QVERIFY2(list->visualRect(page->model()->index(row)).width() <= list->viewport()->width(),
                     qPrintable(QString::number(row)));
        QVERIFY2(testkit::wholeRowsShown(list) >= rows, qPrintable(QString::number(testkit::wholeRowsShown(list))));
    }

    // What the body shows: the list beside the detail, the empty card, the error with its retry;
    // a failed reload keeps the list and shows no error.
    void theBodyFollowsTheList() {
        Rig rig;
        rig.signIn();
        // A 404 reaches the page after a plain settle, and its message is shown as the service
        // sent it.
        rig.service.reply("GET", listRoute, testkit::Reply::json(404, Json{{"message", "Сервер недоступен"}}));
        rig.scriptDetails();
        widgettest::HostFixture host;
        auto* page = host.setContent(new FaqPage(rig.container(), std::nullopt));
        rig.settle();
        QVERIFY(page->errorView()->isVisible());
        QVERIFY(!page->list()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Сервер недоступен"_s);

        // The client asks again after a server error before the failure reaches the page.
        rig.service.reply("GET", listRoute, testkit::Reply::json(500, Json::object()));
        page->errorView()->retryButton()->click();
        // The request may be repeated before it fails, so the wait is for the provider to leave
        // its loading state.
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(faqsProvider).isLoading(); }, 60'000));
        QVERIFY(page->errorView()->isVisible());
        // The reply body carried no message, so the page has to show a text from elsewhere and not
        // a blank error.
        QVERIFY(!page->errorView()->message().isEmpty());

        // A null "data" counts as an empty list, not as an error, so the empty card appears.
        rig.service.reply("GET", listRoute, testkit::Reply::json(200, Json{{"data", nullptr}}));
        page->errorView()->retryButton()->click();
        rig.settle();
        QVERIFY(page->emptyText()->isVisible());
        QCOMPARE(page->emptyText()->text(), u"Часто задаваемые вопросы отсутствуют"_s);

        rig.scriptList(threeEntries());
        page->refreshButton()->click();
        rig.settle();
        QVERIFY(page->list()->isVisible());
        QCOMPARE(shownQuestions(page), (QStringList{u"How to pay?"_s, u"Where is my shop?"_s, u"Pay back"_s}));
        // Being in the model is not enough: the third row must also have been given a height in
        // the view.
        QVERIFY(page->list()->visualRect(page->model()->index(2)).height() > 0);
        QVERIFY(page->detail()->isVisible());
        QCOMPARE(page->detail()->answer()->text(), u"Answer"_s);

        // This failure comes after a success, so the three rows loaded before must stay and "down"
        // must not be shown.
        rig.service.reply("GET", listRoute, testkit::Reply::json(500, Json{{"message", "down"}}));
        page->refreshButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(faqsProvider).isLoading(); }, 60'000));
        QVERIFY(page->list()->isVisible());
        QVERIFY(!page->errorView()->isVisible());
        QCOMPARE(page->model()->rowCount(), 3);
    }

    void aGivenIdIsSelectedEvenWhenNotListed() {
        Rig rig;
        rig.signIn();
        // The language must be stored before the page is built, because the list request below
        // carries it as language=ru.
        nettest::finish(rig.store().setLang(u"ru"_s), rig.tc->clock());
        rig.scriptList(threeEntries());
        rig.scriptDetails();
        widgettest::HostFixture host;
        auto* page = host.setContent(new FaqPage(rig.container(), faqIdOf(u"3"_s)));
        rig.settle();
        QCOMPARE(rig.service.lastRequest("GET", listRoute)->query.toString(), u"language=ru&active_only=true"_s);
        // Entry 3 is not among 1, 2 and 4, so its question can only come from the detail request.
        QCOMPARE(page->selectedId(), 3);
        QCOMPARE(page->detail()->question()->text(), u"Question 3"_s);
        QCOMPARE(rig.service.count("POST", viewRoute), 1);
        // The view is reported once, with an empty JSON object as the body.
        QCOMPARE(rig.service.lastRequest("POST", viewRoute)->json().dump(), "{}");
    }

    void theSearchFiltersOnlyTheList() {
        Rig rig;
        rig.signIn();
        rig.scriptList(threeEntries());
        rig.scriptDetails();
        widgettest::HostFixture host;
        // "x" is not a valid id, so the page gets none and falls back to the first entry.
        auto* page = host.setContent(new FaqPage(rig.container(), faqIdOf(u"x"_s)));
        rig.settle();
        // The tester checks the model's signals and indexes on each change; from here on it covers
        // the filtering.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->selectedId(), 1);
        QCOMPARE(page->detail()->question()->text(), u"Question 1"_s);
        // The spaces around the word and its case are ignored: "  WHERE " matches "Where is my
        // shop?".
        QTest::keyClicks(page->search(), u"  WHERE "_s);
        QCOMPARE(shownQuestions(page), QStringList{u"Where is my shop?"_s});
        QCOMPARE(page->detail()->question()->text(), u"Question 1"_s);
        page->search()->setText(u"nothing"_s);
        // With no row left the open entry stays in place, since the search does not touch the
        // selection.
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(page->detail()->isVisible());
        page->search()->clear();
        // With the search cleared, row 2 is the third entry again, whose id is 4.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          page->list()->visualRect(page->model()->index(2)).center());
        rig.settle();
        QCOMPARE(page->selectedId(), 4);
        QCOMPARE(page->detail()->question()->text(), u"Question 4"_s);
    }

    void anEntryWithoutIdShowsThePlaceholder() {
        Rig rig;
        rig.signIn();
        // The first entry has no id and cannot be opened. The page does not move on to entry 2 but
        // asks the reader to choose.
        rig.scriptList(Json{faqJson(std::nullopt, "No id"), faqJson(2, "Two")});
        widgettest::HostFixture host;
        auto* page = host.setContent(new FaqPage(rig.container(), std::nullopt));
        rig.settle();
        QVERIFY(page->placeholder()->isVisible());
        QCOMPARE(page->placeholder()->text(), u"Выберите вопрос"_s);
    }

    void aViewCountsOncePerContainer() {
        Rig rig;
        rig.signIn();
        rig.scriptList(threeEntries());
        rig.scriptDetails();
        {
            // The inner scope destroys the first page while the container lives on, so the next
            // page meets the views already counted.
            widgettest::HostFixture host;
            auto* page = host.setContent(new FaqPage(rig.container(), std::nullopt));
            rig.settle();
            QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                              page->list()->visualRect(page->model()->index(1)).center());
            rig.settle();
            QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                              page->list()->visualRect(page->model()->index(0)).center());
            rig.settle();
            // Entries 1, 2 and 1 again: coming back to an entry loads its detail anew.
            QCOMPARE(rig.service.count("GET", detailRoute), 3);
        }
        {
            widgettest::HostFixture host;
            host.setContent(new FaqPage(rig.container(), std::nullopt));
            rig.settle();
        }
        // The second page opens entry 1 by default, a fourth load but no new view.
        QCOMPARE(rig.service.count("GET", detailRoute), 4);
        QCOMPARE(rig.service.count("POST", viewRoute), 2);  // entries 1 and 2
        rig.start();                                        // a new run of the program
        rig.scriptList(threeEntries());
        widgettest::HostFixture host;
        host.setContent(new FaqPage(rig.container(), std::nullopt));
        rig.settle();
        // The service keeps its counts across the new start, and entry 1 is counted afresh: 2 + 1
        // = 3.
        QCOMPARE(rig.service.count("POST", viewRoute), 3);
    }
};

BEXLORA_TEST(FaqPageTest)
#include "faq_page_test.moc"
