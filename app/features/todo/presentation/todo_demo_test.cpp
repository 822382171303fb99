// The road a new user walks on the demo service: "Vazifalar" opened from its route, three tasks
// added with Enter, one ticked, one renamed, one deleted, an over-long title refused with the
// service's words, and the other shop's own list. The page with both groups and the rename
// dialog are saved as pictures (build/screenshots/todo_*.png).
#include "core/state/container.h"
#include "devserver/demo/todo.h"
#include "devserver/demo/world.h"
#include "features/todo/presentation/todo_list_model.h"
#include "features/todo/presentation/todo_page.h"
#include "features/todo/presentation/todo_pages_test_support.h"
#include "features/todo/presentation/todo_progress_ring.h"
#include "features/todo/presentation/todo_row_delegate.h"
#include "features/todo/todo_routes.h"
#include "router/route.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace todotest;
using todo::TodoPage;

namespace {

// Drives the page as a user would, with key and mouse events. The constructor signs in and selects
// the shop, so both are in place when the page is built. page stays null until open() has run, so
// that call comes before the other helpers.
struct DemoUi : UiRig {
    DemoUi() : UiRig(true) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    TodoPage* open() {
        const QList<RouteDef> routes = todo::todoRoutes();
        QWidget* built = routes.value(0).build(container(), RouteMatch{});
        page = host.setContent(qobject_cast<TodoPage*>(built));
        settle();
        return page;
    }
    // Lists the model's rows in order, the heading of the completed group included. A completed
    // task gets a "+", so a ticked "Non olish" reads "Non olish+".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const QModelIndex i = page->model()->index(r);
            out << i.data().toString() + (i.data(todo::TodoListModel::CompletedRole).toBool() ? u"+"_s : u""_s);
        }
        return out;
    }
    void type(const QString& text) {
        QTest::keyClicks(page->input(), text);
        QTest::keyClick(page->input(), Qt::Key_Return);
        settle();
    }
    // part maps a row's rectangle to the spot to press: the tick, edit or delete area of the
    // delegate. title is matched against the whole text from rows(), so a completed task would
    // need its "+". A missing title records a failure but returns from this helper alone, not from
    // the test.
    void click(const QString& title, QRect (*part)(const QRect&)) {
        const int row = rows().indexOf(title);
        QVERIFY2(row >= 0, qPrintable(title));
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        const QRect rect = page->list()->visualRect(page->model()->index(row));
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, part(rect).center());
        settle();
    }
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty()); }

    TodoPage* page = nullptr;
};

}  // namespace

class TodoDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after a failed test too, so a road that stops in the dark theme does not pass it on.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        DemoUi ui;
        QVERIFY(ui.open());
        QCOMPARE(ui.page->findChild<QLabel*>(u"todoTitle"_s)->text(), u"Vazifalar"_s);
        // The ring reads completed/total. From 2/5, three additions give 2/8, the tick 3/8 and the
        // deletion 3/7.
        QCOMPARE(ui.page->ring()->text(), u"2/5"_s);

        // Three tasks, one after another with Enter.
        for (const QString& t : {u"Non olish"_s, u"Sut olish"_s, u"Tuz olish"_s}) ui.type(t);
        QCOMPARE(ui.page->input()->text(), QString());
        QCOMPARE(ui.page->ring()->text(), u"2/8"_s);
        QVERIFY(ui.rows().contains(u"Tuz olish"_s));

        // One ticked: it moves under the heading.
        ui.click(u"Non olish"_s, &todo::TodoRowDelegate::tickRect);
        // Waits for the "+" of rows(), as the bare title would be found before the tick as well.
        QVERIFY(ui.runUntil([&] { return ui.rows().contains(u"Non olish+"_s); }));
        QCOMPARE(ui.page->ring()->text(), u"3/8"_s);
        QVERIFY(ui.rows().contains(u"Bajarilgan (3)"_s));

        // One renamed.
        ui.click(u"Sut olish"_s, &todo::TodoRowDelegate::editRect);
        QVERIFY(ui.dialog());
        auto* field = ui.dialog()->findChild<QLineEdit*>(u"todoEditField"_s);
        // The field opens with the old title, so without the selection the new text would be typed
        // into it.
        field->selectAll();
        QTest::keyClicks(field, u"Qatiq olish"_s);
        ui.shot(u"todo_rename_dialog"_s);
        QTest::keyClick(field, Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.runUntil([&] { return ui.rows().contains(u"Qatiq olish"_s); }));
        // The old title has to be gone, which tells a rename from an added task.
        QVERIFY(!ui.rows().contains(u"Sut olish"_s));

        // One deleted, after the question.
        ui.click(u"Tuz olish"_s, &todo::TodoRowDelegate::deleteRect);
        QVERIFY(ui.dialog());
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        ui.settle();
        QVERIFY(ui.runUntil([&] { return !ui.rows().contains(u"Tuz olish"_s); }));
        QCOMPARE(ui.page->ring()->text(), u"3/7"_s);
        // No step so far has raised a toast, so the one compared below can come from the refusal
        // alone.
        QVERIFY(ui.toasts().isEmpty());
        ui.shot(u"todo_page_light"_s);
        AppTheme::apply(Brightness::Dark);
        ui.settle();
        ui.shot(u"todo_page_dark"_s);
        AppTheme::apply(Brightness::Light);

        // An over-long title: the service's refusal, and the list as it was.
        ui.type(QString(devserver::demoTodoTitleMax + 1, u'a'));
        QCOMPARE(ui.toasts(), QStringList{u"Vazifa nomi 255 belgidan oshmasligi kerak"_s});
        QCOMPARE(ui.page->ring()->text(), u"3/7"_s);

        // The other shop keeps its own list.
        ui.rig.selectShop(devserver::demoServedShopId);
        // Both conditions are needed: the key shows that the page has changed shop, the ring that
        // the other list has arrived.
        QVERIFY(ui.runUntil([&] { return ui.page->blocKey() == u"todo-2"_s && ui.page->ring()->text() == u"1/2"_s; }));
        QVERIFY(!ui.rows().contains(u"Qatiq olish"_s));
        // Two tasks, one of them completed, and the heading above the completed one make three
        // rows.
        QCOMPARE(ui.rows().size(), 3);
    }
};

BEXLORA_TEST(TodoDemoTest)
#include "todo_demo_test.moc"
