/*
 * Drives the real page against a scripted service and checks what a user would see and what was
 * sent. Each test makes a PageUi, sets the replies, opens the page, acts by mouse or keyboard,
 * lets the answers settle and then compares rows, toasts and request counts. The replies for the
 * first load must be set before open(), because the page starts loading in its constructor. Tests
 * that need a request still under way hold its reply back and move the service clock by hand.
 */
#include "features/todo/presentation/todo_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/todo/presentation/todo_edit_dialog.h"
#include "features/todo/presentation/todo_list_model.h"
#include "features/todo/presentation/todo_pages_test_support.h"
#include "features/todo/presentation/todo_progress_ring.h"
#include "features/todo/presentation/todo_row_delegate.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace todotest;
using todo::TodoPage;

namespace {

// Hidden labels are left out, so a text found here is really on screen.
QStringList todoLabels(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible()) out << l->text();
    return out;
}

// Wraps the tasks as the list answer does, {"data": [...]}. Without items data stays an empty
// array, which is how a shop with no tasks is set up.
Json todoPageList(std::initializer_list<Json> items) {
    Json data = Json::array();
    for (const Json& item : items) data.push_back(item);
    return Json{{"data", data}};
}

// Shop 3 is selected unless told otherwise; std::nullopt gives a user without shops. The helpers
// that look at the page need open() to have run, since page is null until then.
struct PageUi : UiRig {
    explicit PageUi(std::optional<qint64> select = 3) : UiRig(false, select) {}
    TodoPage* open() {
        page = host.setContent(new TodoPage(container()));
        settle();
        return page;
    }
    // Gives null both for a widget that does not exist and for one that is hidden, so a negative
    // check covers either case.
    QWidget* shown(const QString& name) const {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisible() ? w : nullptr;
    }
    // What the card lists, row by row: titles ("+" once done) and the heading.
    QStringList rows() const {
        QStringList out;
        const todo::TodoListModel* m = page->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r);
            // The heading has no CompletedRole value; the invalid variant reads as false, so it
            // gets no "+".
            out << i.data().toString() + (i.data(todo::TodoListModel::CompletedRole).toBool() ? u"+"_s : u""_s);
        }
        return out;
    }
    // part picks the spot inside the row, such as the delegate's tickRect; with null the click
    // lands in the middle of the row.
    void clickRow(int row, QRect (*part)(const QRect&)) {
        QListView* list = page->list();
        const QRect rect = list->visualRect(page->model()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, part ? part(rect).center() : rect.center());
        settle();
    }
    int sent(QByteArrayView method, const QString& path) const { return rig.service.count(method, path); }

    TodoPage* page = nullptr;
};

}  // namespace

class TodoPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language outlives a test, and threeTasksOneDone switches it. Setting it back here keeps
    // the Uzbek texts that other tests expect.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // With no shop the page makes no holder, so the title and the line stay hidden and no list is
    // requested.
    void withoutAShopOnlyASpinner() {
        PageUi ui(std::nullopt);
        ui.open();
        QVERIFY(ui.shown(u"todoNoShopSpinner"_s));
        QVERIFY(!ui.shown(u"todoTitle"_s));
        QVERIFY(!ui.shown(u"todoInput"_s));
        QVERIFY(!ui.page->bloc());
        QCOMPARE(ui.sent("GET", todosRoute), 0);
    }

    void threeTasksOneDone() {
        PageUi ui;
        // 23:30 at UTC+5 is 18:30 UTC, so the date label must read 9 March; in a zone from
        // UTC+5:30 on it would already be the 10th.
        ui.rig.tc->clock().setNowMs(
            QDateTime(QDate(2026, 3, 9), QTime(23, 30), QTimeZone(5 * 3600)).toMSecsSinceEpoch());
        ui.rig.service.reply(
            "GET", todosRoute,
            Reply::json(200, todoPageList({todoJson(1, "Non"), todoJson(2, "Sut", true), todoJson(3, "Tuz")})));
        l10n::setLanguage(u"ru");
        ui.open();
        // Checks the model against Qt's rules for item models and reports a breach as a failure of
        // this test.
        QAbstractItemModelTester tester(ui.page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ui.page->blocKey(), u"todo-3"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"todoTitle"_s)->text(), u"Задачи"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"todoDate"_s)->text(), u"09.03.2026"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"todoDoneLabel"_s)->text(), u"Выполнено: "_s);
        QCOMPARE(ui.page->ring()->text(), u"1/3"_s);
        QCOMPARE(ui.page->ring()->fraction(), 1.0 / 3);
        QCOMPARE(ui.page->ring()->size(), QSize(52, 52));
        // Sut comes second in the answer but last here: undone tasks come first in their own
        // order, then the heading with the number of done tasks, then the done ones.
        QCOMPARE(ui.rows(), (QStringList{u"Non"_s, u"Tuz"_s, u"Выполненные (1)"_s, u"Sut+"_s}));
        QVERIFY(ui.shown(u"todoList"_s));
        QCOMPARE(QApplication::focusWidget(), ui.page->input());
        // The language changes in place.
        l10n::setLanguage(u"uz");
        ui.settle();
        // Row 2 is the heading, after the two undone tasks. Its text follows the language although
        // the tasks did not change.
        QCOMPARE(ui.rows().at(2), u"Bajarilgan (1)"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"todoDoneLabel"_s)->text(), u"Bajarildi: "_s);
    }

    void addingByKeyboard() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        ui.rig.service.reply("POST", todosRoute, Reply::json(201, Json{{"data", todoJson(2, "Sut")}}));
        ui.open();
        QLineEdit* input = ui.page->input();
        // Spaces trim to an empty title, so Return sends nothing. The line keeps them, which is
        // why it is cleared by hand below.
        QTest::keyClicks(input, u"   "_s);
        QTest::keyClick(input, Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.sent("POST", todosRoute), 0);

        input->clear();
        QTest::keyClicks(input, u"  Sut olish "_s);
        // Replaced before Return is pressed, so that a list fetched after the add already holds
        // the new task.
        ui.rig.service.reply("GET", todosRoute,
                             Reply::json(200, todoPageList({todoJson(1, "Non"), todoJson(2, "Sut olish")})));
        QTest::keyClick(input, Qt::Key_Return);
        ui.settle();
        // The spaces around the typed title are gone from the body.
        QCOMPARE(ui.rig.service.lastRequest("POST", todosRoute)->json().dump(), R"({"title":"Sut olish"})");
        QCOMPARE(input->text(), QString());
        QCOMPARE(QApplication::focusWidget(), input);
        QCOMPARE(ui.rows(), (QStringList{u"Non"_s, u"Sut olish"_s}));
        // The button sends as Enter does.
        QTest::keyClicks(input, u"Tuz"_s);
        qobject_cast<QAbstractButton*>(ui.page->findChild<QWidget*>(u"todoAdd"_s))->click();
        ui.settle();
        // One request from Return and one from the button; the blank title added none.
        QCOMPARE(ui.sent("POST", todosRoute), 2);
    }

    // The mend: without tasks a refused first task is told as a toast, not lost in silence.
    void aRefusedFirstTaskIsTold() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({})));
        ui.rig.service.reply("POST", todosRoute,
                             Reply::json(422, Json{{"errors", {{"title", {"Vazifa nomi juda uzun"}}}}}));
        ui.open();
        QVERIFY(ui.shown(u"todoEmpty"_s));
        QVERIFY(!ui.shown(u"todoProgress"_s));
        QTest::keyClicks(ui.page->input(), u"Uzun"_s);
        QTest::keyClick(ui.page->input(), Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{u"Vazifa nomi juda uzun"_s});
        // The empty card staying up shows that the refusal did not put the state into error
        // status; render() would then have chosen the error card and shown no toast.
        QVERIFY(ui.shown(u"todoEmpty"_s));
    }

    void aFailedFirstLoadShowsTheErrorViewAndRetries() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(403, Json{{"message", "Baza ishlamayapti"}}));
        ui.open();
        QVERIFY(ui.shown(u"todoError"_s));
        auto* error = ui.page->findChild<ErrorView*>(u"todoError"_s);
        QCOMPARE(error->message(), u"Baza ishlamayapti"_s);
        // The card already carries the message, so render() must not repeat it as a toast.
        QVERIFY(ui.toasts().isEmpty());
        // The new answer has to be in place before the retry button sends the request again.
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        error->retryButton()->click();
        ui.settle();
        QCOMPARE(ui.rows(), QStringList{u"Non"_s});
    }

    // With tasks on screen a failure is a toast once, and the list stays.
    void aFailedToggleWithTasksIsAToast() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        ui.rig.service.reply("PATCH", todosRoute + u"/1/toggle"_s, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        ui.open();
        ui.clickRow(0, &todo::TodoRowDelegate::tickRect);
        // Exactly one toast, although render() may run more than once around the failure.
        QCOMPARE(ui.toasts(), QStringList{u"Ruxsat yo'q"_s});
        QCOMPARE(ui.rows(), QStringList{u"Non"_s});
        QCOMPARE(ui.sent("PATCH", todosRoute + u"/1/toggle"_s), 1);
        // Space on the current row ticks it too.
        ui.page->list()->setFocus();
        // The key acts on the list's current row, so one is set explicitly. The second request
        // brings the count from 1 to 2.
        ui.page->list()->setCurrentIndex(ui.page->model()->index(0));
        QTest::keyClick(ui.page->list(), Qt::Key_Space);
        ui.settle();
        QCOMPARE(ui.sent("PATCH", todosRoute + u"/1/toggle"_s), 2);
    }

    void renaming_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: nothing
        QTest::newRow("same title") << u"Non"_s << u"Non"_s << QString();
        QTest::newRow("spaces only") << u"Non"_s << u"   "_s << QString();
        // The typed text is trimmed but compared with the stored title as it is: "Non" differs
        // from " Non", so it is sent.
        QTest::newRow("stored with a space, saved without") << u" Non"_s << u"Non"_s << u"Non"_s;
        QTest::newRow("new words trimmed") << u"Non"_s << u" Issiq non "_s << u"Issiq non"_s;
    }
    // Runs once for each row of renaming_data(), with a new page and a new service each time.
    void renaming() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        PageUi ui;
        Json task = todoJson(1, "");
        task["title"] = stored.toStdString();
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({task})));
        // Answers with the old task on purpose simple: only the request is checked here, not the
        // rows afterwards.
        ui.rig.service.reply("PUT", todosRoute + u"/1"_s, Reply::json(200, Json{{"data", task}}));
        ui.open();
        ui.clickRow(0, &todo::TodoRowDelegate::editRect);
        QVERIFY(ui.dialog());
        auto* field = ui.dialog()->findChild<QLineEdit*>(u"todoEditField"_s);
        QCOMPARE(field->text(), stored);
        QCOMPARE(field->width(), todo::todoEditFieldWidth);
        // The field has the focus as soon as the dialog is open, so the Return below goes where a
        // user's would.
        QCOMPARE(QApplication::focusWidget(), field);
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        ui.settle();
        QVERIFY(!ui.dialog());
        if (sent.isEmpty()) {
            QCOMPARE(ui.sent("PUT", todosRoute + u"/1"_s), 0);
        } else {
            // The whole body is compared, so a field sent besides the title would fail the test
            // too.
            QCOMPARE(ui.rig.service.lastRequest("PUT", todosRoute + u"/1"_s)->json().dump(),
                     Json({{"title", sent.toStdString()}}).dump());
        }
    }

    void renameCancelledSendsNothing() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        ui.open();
        ui.clickRow(0, &todo::TodoRowDelegate::editRect);
        // The text is changed before cancelling; with the old title nothing would be sent in
        // either case and the test would prove nothing.
        ui.dialog()->findChild<QLineEdit*>(u"todoEditField"_s)->setText(u"Sut"_s);
        overlaytest::button(ui.dialog(), u"todoEditCancel"_s)->click();
        ui.settle();
        QVERIFY(!ui.dialog());
        QCOMPARE(ui.sent("PUT", todosRoute + u"/1"_s), 0);
    }

    void deletingAsksFirst() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute,
                             Reply::json(200, todoPageList({todoJson(1, "Non"), todoJson(2, "Sut")})));
        ui.rig.service.reply("DELETE", todosRoute + u"/1"_s, Reply::json(200, Json::object()));
        ui.open();
        ui.clickRow(0, &todo::TodoRowDelegate::deleteRect);
        QVERIFY(ui.dialog());
        QVERIFY(todoLabels(ui.dialog()).contains(u"Vazifani o'chirishni tasdiqlaysizmi?"_s));
        // First pass: closing the question without an answer must count as no.
        ui.dialog()->dismiss();
        ui.settle();
        QCOMPARE(ui.sent("DELETE", todosRoute + u"/1"_s), 0);

        // Second pass, now by keyboard. The list answer changes only here, so that a reload after
        // the delete finds just Sut.
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(2, "Sut")})));
        ui.page->list()->setFocus();
        ui.page->list()->setCurrentIndex(ui.page->model()->index(0));
        QTest::keyClick(ui.page->list(), Qt::Key_Delete);
        ui.settle();
        QVERIFY(ui.dialog());
        // Answers yes: remove() goes on only when the dialog returns true. The count of 1 below
        // also shows that the dismissed question sent nothing.
        ui.dialog()->done(true);
        ui.settle();
        QCOMPARE(ui.sent("DELETE", todosRoute + u"/1"_s), 1);
        QCOMPARE(ui.rows(), QStringList{u"Sut"_s});
    }

    void refreshShowsTheSpinnerThenTheList() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        ui.open();
        // Held back by 300 on the service clock, which leaves time to see the loading state before
        // the answer lands.
        ui.rig.service.reply("GET", todosRoute,
                             Reply::json(200, todoPageList({todoJson(1, "Non"), todoJson(2, "Sut")})).after(300));
        qobject_cast<QToolButton*>(ui.page->findChild<QWidget*>(u"todoRefresh"_s))->click();
        QVERIFY(ui.runUntil([&] { return ui.shown(u"todoSpinner"_s) != nullptr; }));
        // The task is already known, yet a refresh by the button is not silent, so the spinner
        // takes the place of the list.
        QVERIFY(!ui.shown(u"todoList"_s));
        ui.rig.serviceClock.advance(300);
        QVERIFY(ui.runUntil([&] { return ui.shown(u"todoList"_s) != nullptr; }));
        QCOMPARE(ui.rows(), (QStringList{u"Non"_s, u"Sut"_s}));
    }

    // Closed while its load and a tick are on the wire: nothing lands afterwards.
    void closedWhileWaiting() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        ui.open();
        ui.rig.service.reply("PATCH", todosRoute + u"/1/toggle"_s,
                             Reply::json(403, Json{{"message", "Ruxsat yo'q"}}).after(300));
        ui.page->list()->setFocus();
        ui.page->list()->setCurrentIndex(ui.page->model()->index(0));
        QTest::keyClick(ui.page->list(), Qt::Key_Space);
        // Waits until the request has gone out but not been answered, so that the page is deleted
        // in between.
        QVERIFY(ui.runUntil([&] { return ui.sent("PATCH", todosRoute + u"/1/toggle"_s) == 1; }));
        // The destructor closes the holder. From here on ui.page dangles, so only the rig and the
        // toasts may be used.
        delete ui.page;
        ui.rig.serviceClock.advance(300);
        ui.settle();
        // The late refusal has been delivered, so the missing toast is not just a matter of
        // checking too early.
        QCOMPARE(ui.rig.service.pendingReplies(), 0);
        QVERIFY(ui.toasts().isEmpty());
        // The one load from opening the page; the refusal started no other.
        QCOMPARE(ui.sent("GET", todosRoute), 1);
    }

    void anotherShopShowsItsOwnTasks() {
        PageUi ui;
        ui.rig.service.reply("GET", todosRoute, Reply::json(200, todoPageList({todoJson(1, "Non")})));
        // Shop 4 answers late, so the moment between the two shops can be looked at.
        ui.rig.service.reply("GET", todosRoute4, Reply::json(200, todoPageList({todoJson(7, "Un")})).after(300));
        ui.open();
        ui.rig.selectShop(4);
        // The key and the spinner change with the selection itself, before any answer; the tasks
        // of shop 3 are already out of sight.
        QCOMPARE(ui.page->blocKey(), u"todo-4"_s);
        QVERIFY(ui.shown(u"todoSpinner"_s));
        ui.rig.serviceClock.advance(300);
        QVERIFY(ui.runUntil([&] { return ui.shown(u"todoList"_s) != nullptr; }));
        QCOMPARE(ui.rows(), QStringList{u"Un"_s});
    }
};

// The test class is declared in a source file, so its moc output has to be included at the end of
// that file.
BEXLORA_TEST(TodoPageTest)
#include "todo_page_test.moc"
