/*
 * Runs the shopping list page in a test window against a scripted service, and checks the link
 * parsing and the status labels and colors on their own. A page test first builds PageUi, which
 * registers the service's answers, then calls open(), then lets the answers arrive with settle()
 * or runUntil() and looks widgets up by object name. Answers that differ from the defaults have to
 * be registered before the request they are meant for. The language is shared by the whole suite,
 * which runs in Russian, so statusChip() switches to Uzbek and back.
 */
#include "features/shopping_list/presentation/shopping_list_page.h"

#include "core/state/container.h"
#include "features/shopping_list/presentation/list_details_panel.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_list_row_delegate.h"
#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
// Builds one list the way the service sends it. Keys in extra are written last, so they add to the
// base fields or replace them: an extra of items_count 5 for id 1 gives "Ro'yxat 1" with that
// count.
Json listJson(qint64 id, const char* created, Json extra = Json::object()) {
    Json j{{"id", id}, {"name", "Ro'yxat " + std::to_string(id)}, {"created_at", created}};
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j;
}

// UiRig has already signed in and chosen shop 3 when this constructor body runs, which is why the
// units route names shop 3. The answers are in place before open() builds a page that asks for
// them.
struct PageUi : UiRig {
    explicit PageUi(Json lists, qint64 pending = 0) {
        rig.service.reply("GET", listsRoute, devserver::Reply::json(200, Json{{"data", lists}}));
        rig.service.reply("GET", u"api/mobile/shops/3/units"_s,
                          devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", listsRoute + u"/pending-shares/count"_s,
                          devserver::Reply::json(200, Json{{"count", pending}}));
        // The details answer carries id 1 whichever list is asked for, so a panel name such as
        // sl-3 cannot come from this body.
        rig.service.reply(
            "GET", listsRoute + u"/{id}"_s,
            devserver::Reply::json(200, Json{{"data", {{"id", 1}, {"name", "L"}, {"items", Json::array()}}}}));
        rig.service.reply("GET", listsRoute + u"/{id}/quotes"_s,
                          devserver::Reply::json(200, Json{{"data", Json::array()}}));
    }
    // show() settles before it returns, so answers without a delay have had their chance to
    // arrive. Calling open() again puts a new page in the window on the same container.
    sl::ShoppingListPage* open(std::optional<qint64> initial = std::nullopt) {
        page = show(new sl::ShoppingListPage(container(), initial));
        return page;
    }
    // Empty both when there is no panel and when it is hidden, so a test can wait for a non-empty
    // name. Visibility is taken relative to the page and does not depend on the window being on
    // screen.
    QString shownPanel() const {
        auto* p = page->findChild<sl::ShoppingListDetailsPanel*>();
        return p && p->isVisibleTo(page) ? p->objectName() : QString();
    }
    // A widget that does not exist counts as not visible, the same as a hidden one.
    bool visible(const char* name) const {
        QWidget* w = page->findChild<QWidget*>(QLatin1StringView(name));
        return w && w->isVisibleTo(page);
    }
    QPointer<sl::ShoppingListPage> page;
};

// The order is deliberately not by date: the newest list, id 3, stands in the middle. Taking the
// first or the last entry would give 1 or 2, so only a comparison of created_at leads to sl-3.
const Json threeLists =
    Json{listJson(1, "2026-03-01T10:00:00Z"), listJson(3, "2026-03-03T10:00:00Z"), listJson(2, "2026-03-02T10:00:00Z")};
}  // namespace

class ShoppingListPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    // Leaves Uzbek set, because the Russian chosen in initTestCase() outlives the test object.
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // The second column is the route built from the result, empty when there is no result. The
    // segment after "s" wins; when "s" itself is last, or there is no "s", the last segment is
    // taken.
    void extractUuid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pushed");
        QTest::newRow("spaces") << u"   "_s << QString();
        QTest::newRow("bare id") << u" abc123 "_s << u"/shopping-list/shared/abc123"_s;
        QTest::newRow("after s") << u"https://h/s/abc"_s << u"/shopping-list/shared/abc"_s;
        QTest::newRow("last segment") << u"https://h/x/y/abc"_s << u"/shopping-list/shared/abc"_s;
        QTest::newRow("s is last") << u"https://h/a/s"_s << u"/shopping-list/shared/s"_s;
        // With a single segment after the host the whole link serves as the id, and it reaches the
        // path percent-encoded: ":" becomes %3A and "/" becomes %2F.
        QTest::newRow("one segment") << u"https://h/abc"_s << u"/shopping-list/shared/https%3A%2F%2Fh%2Fabc"_s;
    }
    void extractUuid() {
        QFETCH(QString, text);
        QFETCH(QString, pushed);
        const std::optional<QString> uuid = sl::extractUuid(text);
        QCOMPARE(uuid ? sl::ShoppingListRoutes::shared(*uuid) : QString(), pushed);
    }

    // Enter in the field opens what it holds; only spaces open nothing.
    void openByLinkDialog() {
        PageUi ui(threeLists);
        ui.open();
        // Both texts are typed on the same page, spaces first, so a push wrongly caused by the
        // spaces would show up as an extra entry in moves() at the end.
        for (const QString& typed : {u"   "_s, u"https://h/s/abc"_s}) {
            overlaytest::button(ui.page, u"openByLinkButton"_s)->click();
            ui.settle();
            auto* field = ui.dialog()->findChild<QLineEdit*>(u"linkField"_s);
            // keyClicks() sends the keys straight to the field, focused or not, so the focus needs
            // its own check.
            QVERIFY(field->hasFocus());
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            ui.settle();
            QVERIFY(!ui.dialog());
        }
        QCOMPARE(ui.nav.moves(), QStringList{u"push /shopping-list/shared/abc"_s});
    }

    // The first visit waits for the load; a later one shows the held lists at once.
    void firstAndLaterVisit() {
        PageUi ui(threeLists);
        // Replaces the immediate answer from PageUi with one held back until the service clock has
        // moved by 2000.
        ui.rig.service.reply("GET", listsRoute, devserver::Reply::json(200, Json{{"data", threeLists}}).after(2000));
        ui.open();
        QVERIFY(ui.visible("progressCard"));
        // The request must have reached the service before the clock moves, since the delay is
        // counted for a request already made.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", listsRoute) >= 1; }));
        ui.settle();
        // Everything else has settled but the clock stands still, so the page must still be
        // waiting.
        QVERIFY(ui.visible("progressCard"));
        ui.rig.serviceClock.advance(2000);
        QVERIFY(ui.runUntil([&] { return ui.visible("listsCard"); }));
        QCOMPARE(ui.shownPanel(), u"sl-3"_s);  // the newest
        // Takes the page out of the window while the rig and its container live on, which is what
        // lets the second visit find the lists.
        ui.host.setContent(new QWidget);
        ui.settle();
        ui.open();
        // No waiting and no clock movement here: the delayed answer cannot have come, so these
        // lists are the held ones.
        QVERIFY(ui.visible("listsCard"));
        // the quiet reload of the later visit answers before the rig goes
        ui.rig.serviceClock.advance(2000);
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", listsRoute) >= 2; }));
        ui.settle();
    }

    // An initial of 0 stands for no wish at all, and 99 is an id missing from threeLists; both
    // fall back to the newest list.
    void chosenList_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QString>("panel");
        QTest::newRow("none") << 0 << u"sl-3"_s;
        QTest::newRow("listed") << 2 << u"sl-2"_s;
        QTest::newRow("unknown") << 99 << u"sl-3"_s;
    }
    void chosenList() {
        QFETCH(int, initial);
        QFETCH(QString, panel);
        PageUi ui(threeLists);
        ui.open(initial ? std::optional<qint64>(initial) : std::nullopt);
        QVERIFY(ui.runUntil([&] { return !ui.shownPanel().isEmpty(); }));
        ui.settle();
        QCOMPARE(ui.shownPanel(), panel);
        // Only the row without an initial list saves a picture, so the other rows do not write to
        // the same name.
        if (initial == 0) testkit::saveScreenshot(ui.host.window.get(), u"shopping_list_page"_s);
    }

    // Deleting the shown list shows the newest one left.
    void deletedListGivesWayToTheNewest() {
        PageUi ui(threeLists);
        ui.open(2);
        QVERIFY(ui.runUntil([&] { return ui.shownPanel() == u"sl-2"_s; }));
        ui.rig.service.reply("DELETE", listsRoute + u"/2"_s, devserver::Reply::json(200, Json{{"success", true}}));
        // The list answer changes only after the page has loaded all three. Indexes 0 and 1 are
        // ids 1 and 3, so the reload lacks list 2 and the newest left is 3.
        ui.rig.service.reply("GET", listsRoute,
                             devserver::Reply::json(200, Json{{"data", {threeLists[0], threeLists[1]}}}));
        auto* panel = ui.page->findChild<sl::ShoppingListDetailsPanel*>();
        panel->findChild<QAction*>(u"deleteList"_s)->trigger();
        // The confirm dialog has to be open before its button can be looked up.
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return ui.shownPanel() == u"sl-3"_s; }));
        auto* lists = ui.page->findChild<QListView*>(u"listsList"_s);
        // The panel and the rows are waited for separately, so it does not matter which of them
        // changes first.
        QVERIFY(ui.runUntil([&] { return lists->model()->rowCount() == 2; }));
    }

    // List 1 has only items_count and shows 5. List 2 says 9 but also brings its items, and the
    // one item there wins over the stated count. List 1 is an hour newer, so it is row 0 and also
    // the chosen one.
    void itemCountInRow() {
        PageUi ui(Json{
            listJson(1, "2026-03-01T10:00:00Z", Json{{"items_count", 5}}),
            listJson(2, "2026-03-01T09:00:00Z", Json{{"items_count", 9}, {"items", {{{"id", 1}, {"name", "a"}}}}})});
        ui.open();
        auto* lists = ui.page->findChild<QListView*>(u"listsList"_s);
        QVERIFY(ui.runUntil([&] { return lists->model()->rowCount() == 2; }));
        // The tester checks the model's consistency from here on and reports a breach as a failure
        // of this test.
        QAbstractItemModelTester tester(lists->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(lists->model()->index(0, 0).data(sl::ShoppingListsModel::CountRole).toLongLong(), 5);
        QCOMPARE(lists->model()->index(1, 0).data(sl::ShoppingListsModel::CountRole).toLongLong(), 1);
        QVERIFY(lists->model()->index(0, 0).data(sl::ShoppingListsModel::ChosenRole).toBool());
    }

    void pendingBadge_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("zero") << 0;
        QTest::newRow("three") << 3;
    }
    void pendingBadge() {
        QFETCH(int, count);
        PageUi ui(threeLists, count);
        ui.open();
        // A badge hidden for zero looks the same as one whose answer is still to come, so the
        // check waits until the count has been asked for and settled.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", listsRoute + u"/pending-shares/count"_s) >= 1; }));
        ui.settle();
        QCOMPARE(ui.visible("pendingBadge"), count > 0);
        if (count) QCOMPARE(ui.page->findChild<QLabel*>(u"pendingBadge"_s)->text(), u"3"_s);
    }

    void emptyAndError_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << 200 << u"emptyState"_s;
        QTest::newRow("error") << 500 << u"errorView"_s;
    }
    void emptyAndError() {
        QFETCH(int, status);
        QFETCH(QString, shown);
        PageUi ui(Json::array());
        // Registered over the empty list from PageUi, before open() sends the request.
        if (status != 200)
            ui.rig.service.reply("GET", listsRoute, devserver::Reply::json(status, Json{{"message", "x"}}));
        ui.open();
        QVERIFY(ui.runUntil([&] { return !ui.visible("progressCard"); }));
        ui.settle();
        // The value of shown picks the branch. For the failed answer the test asks that neither
        // the empty state nor the lists card is visible.
        if (shown == u"emptyState"_s) {
            QVERIFY(ui.visible("emptyState"));
        } else {
            QVERIFY(!ui.visible("emptyState") && !ui.visible("listsCard"));
        }
    }

    // Letter case does not matter for the known statuses. An unknown one such as "queued" is its
    // own label and shares the gray of a draft.
    void statusChip_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("completed, upper case") << u"COMPLETED"_s << u"Yakunlangan"_s << QColor(0xFF2F80EDu);
        QTest::newRow("active") << u"Active"_s << u"Faol"_s << QColor(0xFF17B26Au);
        QTest::newRow("draft") << u"draft"_s << u"Qoralama"_s << QColor(0xFF868686u);
        QTest::newRow("other") << u"queued"_s << u"queued"_s << QColor(0xFF868686u);
    }
    void statusChip() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        // The expected labels are Uzbek, while the rest of the suite runs in Russian.
        l10n::setLanguage(u"uz");
        QCOMPARE(sl::listStatusLabel(status), label);
        QCOMPARE(sl::listStatusColor(status), color);
        l10n::setLanguage(u"ru");
    }
};

BEXLORA_TEST(ShoppingListPageTest)
#include "shopping_list_page_test.moc"
