/*
 * Drives the details panel of one shopping list against a scripted service and checks what it
 * shows, sends and reports back. Each test builds a PanelUi, which scripts replies, shows a scope
 * and opens a panel for list 5 inside it. The test then clicks, presses keys or adds events, and
 * pumps with settle or runUntil until the outcome can be checked. A reply scripted with a delay is
 * held until the test advances the service clock, so the state before the answer can be checked
 * too. Expected interface texts are Russian because the language is switched once for the whole
 * class.
 */
#include "features/shopping_list/presentation/list_details_panel.h"

#include "core/state/container.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"
#include "features/shopping_list/presentation/shopping_items_model.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
// The list id 5 in both paths has to agree with the id openPanel gives the panel, or its requests
// would not meet these replies.
const QString listRoute = u"api/mobile/shops/3/shopping-lists/5"_s;
const QString quotesRoute = u"api/mobile/shops/3/shopping-lists/5/quotes"_s;

// The id also ends the name, so id 7 is named "Mahsulot 7". Tests that do not look at amounts can
// leave qty at 1.
Json itemJson(qint64 id, bool bought, double qty = 1) {
    return Json{{"id", id},
                {"name", "Mahsulot " + std::to_string(id)},
                {"quantity", qty},
                {"unit", {{"name", "Kilogramm"}, {"short_name", "kg"}}},
                {"is_purchased", bought}};
}

// The scope, its blocs and the holder widget stay for the whole test, while the panel inside the
// holder can be replaced by calling openPanel again. That is how a test tells what belongs to one
// pane from what outlives it.
struct PanelUi : UiRig {
    // Replies are scripted before anything is shown, because opening the panel loads the list and
    // openPanel waits for that load to succeed.
    explicit PanelUi(Json items, Json quotes = Json::array()) {
        rig.service.reply("GET", listsRoute, devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", u"api/mobile/shops/3/units"_s,
                          devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", listsRoute + u"/pending-shares/count"_s,
                          devserver::Reply::json(200, Json{{"count", 0}}));
        rig.service.reply(
            "GET", listRoute,
            devserver::Reply::json(200, Json{{"data", {{"id", 5}, {"name", "Bozor"}, {"items", items}}}}));
        rig.service.reply("GET", quotesRoute, devserver::Reply::json(200, Json{{"data", quotes}}));
        // This builder must have run by the time show returns: it fills blocs_ and holder_, and
        // openPanel uses both right after. The blocs are only borrowed by pointer here.
        scope = show(new sl::ShoppingListScope(container(), [this](QWidget* parent, sl::ShoppingListBlocs& blocs) {
            auto* holder = new QWidget(parent);
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            blocs_ = &blocs;
            holder_ = holder;
            return holder;
        }));
        openPanel();
    }
    // Replaces the current panel with a fresh one on the same blocs and returns after its list has
    // loaded. On the first call panel is null, and deleting null does nothing. A test that wants
    // other data in the new panel has to script the list reply before calling this.
    void openPanel() {
        delete panel;
        // The two callbacks only record: the name of a created list goes into created, and a
        // reported deletion raises deleted by one.
        panel = new sl::ShoppingListDetailsPanel(
            container(), *blocs_, sl::ShoppingListScope::of(holder_)->repository(), 5,
            [this](const sl::ShoppingList& l) { created << l.name; }, [this] { ++deleted; }, holder_);
        holder_->layout()->addWidget(panel);
        QVERIFY(runUntil([this] { return panel->details().state().status == sl::ListDetailStatus::loaded; }));
        settle();
    }
    // Looked up on each call rather than cached, since openPanel destroys the old panel together
    // with its list view.
    QListView* list() const { return panel->findChild<QListView*>(u"itemsList"_s); }
    // Reads the order from the panel's model, which may differ from the order of items in the
    // bloc's state.
    QList<qint64> shownIds() const {
        QList<qint64> ids;
        for (int r = 0; r < panel->itemsModel()->rowCount(); ++r) ids << panel->itemsModel()->item(r).id;
        return ids;
    }
    // Clicks 60 pixels in from the row's left edge at half its height, so a row starting at x 0 is
    // hit at x 60. The tests count on a click there toggling the bought tick. Rows are re-sorted
    // after a tick, so the same number can mean another item later.
    void clickRow(int row) {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
    }
    // Null both when no dialog is open and when the open dialog is a different one, so a missing
    // offer does not prove that the screen is free of dialogs.
    QWidget* offer() const {
        OverlayDialog* d = dialog();
        return d ? d->findChild<QWidget*>(u"completedOfferDialog"_s) : nullptr;
    }

    sl::ShoppingListScope* scope = nullptr;
    sl::ShoppingListBlocs* blocs_ = nullptr;
    QWidget* holder_ = nullptr;
    // QPointer turns null by itself when the panel is destroyed, whether by openPanel or along
    // with its parent holder.
    QPointer<sl::ShoppingListDetailsPanel> panel;
    QStringList created;
    int deleted = 0;
};
}  // namespace

class ListDetailsPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    void quantityText_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("withUnit");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << true << u"2 kg"_s;
        QTest::newRow("fraction") << 1.5 << true << u"1.5 kg"_s;
        // Zero and negative quantities give an empty text, with the unit dropped as well.
        QTest::newRow("zero") << 0.0 << true << QString();
        QTest::newRow("below zero") << -1.0 << true << QString();
        // The blank after the number stays when there is no unit, so the expected text really ends
        // in a space.
        QTest::newRow("no unit") << 3.0 << false << u"3 "_s;
    }
    void quantityText() {
        QFETCH(double, quantity);
        QFETCH(bool, withUnit);
        QFETCH(QString, text);
        sl::ShoppingListItem item;
        item.quantity = quantity;
        if (withUnit) item.unit = u"kg"_s;
        QCOMPARE(sl::itemQuantityText(item), text);
    }

    // Not bought first, each group by id descending; the holder's own order is left alone.
    void itemsOrderAndProgress() {
        // The service sends 7 (bought), 9, 8. The two unbought items come first as 9, 8 and the
        // bought 7 goes last. One of three is bought, hence "1 / 3" with 2 left.
        PanelUi ui(Json{itemJson(7, true, 2), itemJson(9, false, 1.5), itemJson(8, false, 0)});
        // Watches the model for broken row or signal contracts while the test runs and reports
        // them as test failures.
        QAbstractItemModelTester tester(ui.panel->itemsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ui.shownIds(), (QList<qint64>{9, 8, 7}));
        QCOMPARE(ui.panel->details().state().items.front().id, 7);
        const auto qty = [&](int row) {
            return ui.panel->itemsModel()->index(row).data(sl::ShoppingItemsModel::QuantityRole).toString();
        };
        QCOMPARE(qty(0), u"1.5 kg"_s);
        // Row 1 is item 8, whose quantity 0 shows as empty text rather than "0 kg".
        QCOMPARE(qty(1), QString());
        QCOMPARE(qty(2), u"2 kg"_s);
        QCOMPARE(ui.panel->findChild<QLabel*>(u"progressText"_s)->text(), u"1 / 3"_s);
        QCOMPARE(ui.panel->findChild<QLabel*>(u"leftCount"_s)->text(), u"2"_s);
        QCOMPARE(ui.panel->findChild<QLabel*>(u"totalCount"_s)->text(), u"3"_s);
        QVERIFY(ui.panel->findChild<QAbstractButton*>(u"shareButton"_s)->isEnabled());
        QVERIFY(!ui.offer());
    }

    // An empty list has nothing left to buy either, yet it must not count as completed, so no
    // offer may appear.
    void noItemsNoShareNoOffer() {
        PanelUi ui(Json::array());
        QVERIFY(!ui.panel->findChild<QAbstractButton*>(u"shareButton"_s)->isEnabled());
        // isVisibleTo asks whether the label would show if the panel did, so the answer does not
        // depend on the window's own state.
        QVERIFY(!ui.panel->findChild<QWidget*>(u"progressText"_s)->isVisibleTo(ui.panel));
        QVERIFY(!ui.offer());
    }

    void pendingBadge_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("badge");
        // Only "pending" is counted: two of these three quotes match, so the badge reads 2. With a
        // count of 0 the badge is hidden and its text is not checked.
        QTest::newRow("two pending, one accepted") << QStringList{u"pending"_s, u"accepted"_s, u"pending"_s} << 2;
        QTest::newRow("none pending") << QStringList{u"accepted"_s} << 0;
    }
    void pendingBadge() {
        QFETCH(QStringList, statuses);
        QFETCH(int, badge);
        Json quotes = Json::array();
        for (int i = 0; i < statuses.size(); ++i)
            quotes.push_back(Json{{"id", i + 1}, {"status", statuses[i].toStdString()}, {"items", Json::array()}});
        PanelUi ui(Json{itemJson(1, false)}, quotes);
        // openPanel waits for the list only. The quotes arrive through the share bloc, so without
        // this wait the badge could be read too early.
        QVERIFY(ui.runUntil([&] { return ui.panel->share().state().quotes.size() == statuses.size(); }));
        ui.settle();
        auto* label = ui.panel->findChild<QLabel*>(u"quotesBadge"_s);
        QCOMPARE(label->isVisibleTo(ui.panel), badge > 0);
        if (badge > 0) QCOMPARE(label->text(), QString::number(badge));
    }

    // The tick that completes the list offers at once, before the service answered; a declined
    // offer is not made again in this pane, but a new pane for the list makes it again.
    void lastTickOffersOnce() {
        // Item 2 is the only one not bought, which puts it in row 0, and ticking it completes the
        // list.
        PanelUi ui(Json{itemJson(1, true), itemJson(2, false)});
        // The answer is held for 5000 ms of service time, which keeps the request open while the
        // offer is checked.
        ui.rig.service.reply("PATCH", listRoute + u"/items/{id}/purchased"_s,
                             devserver::Reply::json(200, Json{{"data", itemJson(2, true)}}).after(5000));
        ui.clickRow(0);
        ui.settle();
        QVERIFY(ui.offer());
        QVERIFY(ui.panel->details().state().isMarkingPurchased);  // the service has not answered yet
        const auto* title = ui.offer()->findChild<QLabel*>(u"offerTitle"_s);
        QCOMPARE(title->text(), u"Покупки завершены!"_s);
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_all_bought_offer"_s);
        overlaytest::button(ui.dialog(), u"noButton"_s)->click();
        ui.settle();
        QVERIFY(!ui.offer());
        ui.rig.serviceClock.advance(5000);
        ui.settle();
        ui.clickRow(0);  // untick
        ui.rig.serviceClock.advance(5000);
        ui.settle();
        ui.clickRow(1);  // tick again: every item bought once more
        ui.rig.serviceClock.advance(5000);
        ui.settle();
        QVERIFY(!ui.offer());

        // Reopening loads the list again, so the new reply has both items bought. The offer then
        // comes from the load itself, without any tick in the new pane.
        ui.rig.service.reply(
            "GET", listRoute,
            devserver::Reply::json(
                200,
                Json{{"data", {{"id", 5}, {"name", "Bozor"}, {"items", {itemJson(1, true), itemJson(2, true)}}}}}));
        ui.openPanel();
        ui.settle();
        QVERIFY(ui.offer());
    }

    // Keys reach a row's tick, edit and delete buttons, each doing what its click does.
    void keysTickEditAndDeleteAnItem() {
        PanelUi ui(Json{itemJson(1, false), itemJson(2, false)});
        ui.rig.service.reply("PATCH", listRoute + u"/items/{id}/purchased"_s,
                             devserver::Reply::json(200, Json{{"data", itemJson(1, true)}}));
        QListView* list = ui.list();
        // Taken from the model because ids sort in descending order: with items 1 and 2 unbought,
        // row 0 holds item 2.
        const qint64 first = ui.panel->itemsModel()->item(0).id;
        QVERIFY(widgettest::tabTo(list));
        // With 1 as the last argument Return opens a dialog that has no confirmTitle, while 2
        // further down opens the delete confirmation. The missing title is what tells the two
        // apart.
        widgettest::keyOnRow(list, 0, Qt::Key_Return, 1);
        ui.settle();
        QVERIFY(ui.dialog());
        QVERIFY(!ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s));
        ui.dialog()->dismiss();
        // The dismissed dialog has to be gone before the next key, or the next lookup could still
        // find the old one.
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        widgettest::keyOnRow(list, 0, Qt::Key_Return, 2);
        ui.settle();
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Удалить товар"_s);
        overlaytest::button(ui.dialog(), u"cancelButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        // Still zero here proves that neither Return press ticked the row. Space then has to send
        // exactly one request, for the id that stood in row 0.
        QCOMPARE(ui.rig.service.count("PATCH", listRoute + u"/items/{id}/purchased"_s), 0);
        widgettest::keyOnRow(list, 0, Qt::Key_Space);
        ui.settle();
        QCOMPARE(ui.rig.service.count("PATCH", listRoute + u"/items/{id}/purchased"_s), 1);
        QCOMPARE(ui.rig.service.lastRequest("PATCH", listRoute + u"/items/{id}/purchased"_s)->params.value(u"id"_s),
                 QString::number(first));
    }

    // The lists card counts as the lists were loaded: an item the service took reloads them, a
    // tick does not.
    void addedItemRecountsTheLists() {
        PanelUi ui(Json{itemJson(1, false)});
        // Scripted after the panel has opened, so the list bloc still holds the earlier empty
        // answer, and a count of 2 can only come from a reload.
        ui.rig.service.reply(
            "GET", listsRoute,
            devserver::Reply::json(200, Json{{"data", {{{"id", 5}, {"name", "Bozor"}, {"items_count", 2}}}}}));
        ui.rig.service.reply("POST", listRoute + u"/items"_s,
                             devserver::Reply::json(201, Json{{"data", itemJson(2, false)}}));
        ui.rig.service.reply("PATCH", listRoute + u"/items/{id}/purchased"_s,
                             devserver::Reply::json(200, Json{{"data", itemJson(1, true)}}));
        // Loads made while opening are left out by comparing with this number instead of a fixed
        // one.
        const int loadsBefore = ui.rig.service.count("GET", listsRoute);
        ui.clickRow(0);
        ui.settle();
        QCOMPARE(ui.rig.service.count("GET", listsRoute), loadsBefore);
        // Ticking the only item completes the list and can raise the offer, so it is declined
        // before the test goes on.
        if (ui.offer()) overlaytest::button(ui.dialog(), u"noButton"_s)->click();
        // The event goes straight to the panel's details bloc, without the add form, since only
        // the reload that follows matters here.
        ui.panel->details().add(sl::AddItem{.listId = 5, .name = u"Non"_s});
        QVERIFY(ui.runUntil([&] { return ui.panel->details().state().items.size() == 2; }));
        ui.settle();
        QCOMPARE(ui.rig.service.count("GET", listsRoute), loadsBefore + 1);
        const QList<sl::ShoppingList>& lists = ui.blocs_->listBloc.state().lists;
        QCOMPARE(lists.size(), 1);
        QCOMPARE(sl::listItemsCount(lists.front()), 2);
    }

    void yesMakesListOfToday() {
        PanelUi ui(Json{itemJson(1, false)});
        // The new list is named after the app clock's date, so the clock is set to 5 March 2025
        // and the expected name is "05.03.2025".
        ui.rig.tc->clock().setNowMs(QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toMSecsSinceEpoch());
        // The first attempt is refused with 422 and the second succeeds, so one test covers both
        // outcomes of the same button.
        ui.rig.service.sequence("POST", listsRoute,
                                {devserver::Reply::json(422, Json{{"message", "Nom band"}}),
                                 devserver::Reply::json(201, Json{{"data", {{"id", 6}, {"name", "05.03.2025"}}}})});
        ui.rig.service.reply("PATCH", listRoute + u"/items/{id}/purchased"_s,
                             devserver::Reply::json(200, Json{{"data", itemJson(1, true)}}));
        ui.clickRow(0);
        QVERIFY(ui.runUntil([&] { return ui.offer() != nullptr; }));
        overlaytest::button(ui.dialog(), u"yesButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Nom band"_s});
        // After a refusal the offer stays open and nothing is reported as created, which is what
        // allows Yes to be pressed again.
        QVERIFY(ui.offer());
        QVERIFY(ui.created.isEmpty());
        overlaytest::button(ui.dialog(), u"yesButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.created.isEmpty(); }));
        QVERIFY(ui.rig.service.lastRequest("POST", listsRoute)->json()["name"] == Json("05.03.2025"));
        QCOMPARE(ui.created, QStringList{u"05.03.2025"_s});
        QVERIFY(!ui.offer());
        QVERIFY(ui.toasts().contains(u"Новый список покупок создан! ✅"_s));
    }

    // The list is reported deleted only once the service agreed.
    void deleteWaitsForTheService_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("deleted");
        // A refusal shows the service's own message and leaves the count at 0. Success shows the
        // app's text and raises it to 1.
        QTest::newRow("refused") << 403 << u"Ruxsat yo'q"_s << 0;
        QTest::newRow("done") << 200 << u"Список покупок удалён"_s << 1;
    }
    void deleteWaitsForTheService() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(int, deleted);
        PanelUi ui(Json{itemJson(1, false)});
        // Both cases send the same message in the body, so the "done" case also proves that a
        // success does not show that message.
        ui.rig.service.reply("DELETE", listRoute,
                             devserver::Reply::json(status, Json{{"message", "Ruxsat yo'q"}}).after(1000));
        ui.panel->findChild<QAction*>(u"deleteList"_s)->trigger();
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        ui.settle();
        // The request is out but its answer is held for 1000 ms, so neither the toast nor the
        // callback may have come yet.
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("DELETE", listRoute) == 1; }));
        QVERIFY(!ui.toasts().contains(u"Список покупок удалён"_s));  // not before the answer
        QCOMPARE(ui.deleted, 0);
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        // Compares the whole list, so a second toast beside the expected one would fail too.
        QCOMPARE(ui.toasts(), QStringList{toast});
        QCOMPARE(ui.deleted, deleted);
    }
};

BEXLORA_TEST(ListDetailsPanelTest)
#include "list_details_panel_test.moc"
