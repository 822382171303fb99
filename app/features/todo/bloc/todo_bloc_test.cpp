/*
 * Checks the to-do holder by the exact run of states it publishes over a fake service. Most tests
 * load a list through Loaded and only then attach Published, so the first load is not among the
 * recorded states. The load counts as the first GET, which makes the quiet reload after a write
 * the second. A reply scripted for a route keeps answering until another is scripted for it, so a
 * reload gives the old list unless the test replaces it.
 */
#include "features/todo/bloc/todo_bloc.h"

#include "features/todo/todo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using todotest::Published;
using todotest::Reply;
using todotest::Rig;
using todotest::todoJson;
using todotest::todosRoute;

namespace {

Json todoList(std::initializer_list<Json> items) {
    // Started as an array so that no items give {"data":[]}; a default Json would be null.
    Json data = Json::array();
    for (const Json& item : items) data.push_back(item);
    return Json{{"data", data}};
}

// One text for each task, with a plus after a completed one: "Sut" ticked reads as "Sut+".
QStringList todoShown(const todo::TodoState& s) {
    QStringList out;
    for (const todo::TodoItem& t : s.todos) out << t.title + (t.isCompleted ? u"+"_s : u""_s);
    return out;
}

// A holder over the fake service, loaded with the answer the service gives first.
struct Loaded {
    // The rig has to be signed in first. The constructor returns only when the list is loaded, so
    // a test can send its event right away.
    explicit Loaded(Rig& rig, Json first) : bloc(rig.repo(), 3) {
        rig.service.reply("GET", todosRoute, Reply::json(200, first));
        bloc.add(todo::LoadTodos{});
        rig.until([&] { return bloc.state().status == todo::TodoStatus::loaded; });
    }
    todo::TodoBloc bloc;
};

}  // namespace

class TodoBlocTest : public QObject {
    Q_OBJECT
private slots:
    void stateHelpers() {
        todo::TodoState s;
        s.todos = {todo::TodoItem{.id = 1, .title = u"a"_s, .isCompleted = true}, todo::TodoItem{.id = 2},
                   todo::TodoItem{.id = 3, .isCompleted = true}};
        s.errorMessage = u"x"_s;
        QCOMPARE(s.completedTodos().size(), 2);
        // The order of the list is kept: of the tasks 1, 2 and 3 the completed ones are 1 and 3,
        // so index 1 holds id 3.
        QCOMPARE(s.completedTodos()[1].id, 3);
        QCOMPARE(s.incompleteTodos().size(), 1);
        // The error text goes with any change that does not carry one.
        const todo::TodoState next = s.copyWith({.status = todo::TodoStatus::loaded});
        QVERIFY(!next.errorMessage);
        // The list was not named in the change and is carried over.
        QCOMPARE(next.todos, s.todos);
        QCOMPARE(s.copyWith({.errorMessage = u"y"_s}).errorMessage, std::optional<QString>(u"y"_s));
    }

    void loudAndSilentLoads() {
        Rig rig;
        rig.signIn();
        todo::TodoBloc bloc(rig.repo(), 3);
        Published published(bloc);
        rig.service.reply("GET", todosRoute, Reply::json(403, Json{{"message", "Baza ishlamayapti"}}));
        bloc.add(todo::LoadTodos{});
        rig.until([&] { return bloc.state().status == todo::TodoStatus::error; });
        // A loud load publishes twice: loading, then the error with the service's message.
        QCOMPARE(published.states.size(), 2);
        QCOMPARE(published.states[0].status, todo::TodoStatus::loading);
        QCOMPARE(published.last().errorMessage, u"Baza ishlamayapti"_s);

        rig.service.reply("GET", todosRoute, Reply::json(200, todoList({todoJson(1, "Non")})));
        bloc.add(todo::LoadTodos{.silent = true});
        rig.until([&] { return bloc.state().status == todo::TodoStatus::loaded; });
        // Just one more state, because the silent load skips loading and goes from error straight
        // to loaded.
        QCOMPARE(published.states.size(), 3);
        QVERIFY(!published.last().errorMessage);
        // The same list again is no new state.
        bloc.add(todo::LoadTodos{.silent = true});
        // The third GET: the refused one, the first good one and this repeat. The settling after
        // it gives an unwanted state time to appear before the count is checked.
        rig.until([&] { return rig.service.count("GET", todosRoute) == 3; });
        rig.settle();
        QCOMPARE(published.states.size(), 3);
    }

    // The flipped task at once, the error text once, then the service's flag.
    void aFailedToggle() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({todoJson(1, "Non"), todoJson(2, "Sut")}));
        Published published(l.bloc);
        // Only the toggle is refused; the GET reply from Loaded stays and serves the reload with
        // the task still unticked.
        rig.service.reply("PATCH", todosRoute + u"/2/toggle"_s, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        l.bloc.add(todo::ToggleTodo{2});
        rig.until([&] { return rig.service.count("GET", todosRoute) == 2; });
        rig.settle();
        QCOMPARE(published.states.size(), 3);
        QCOMPARE(todoShown(published.states[0]), (QStringList{u"Non"_s, u"Sut+"_s}));
        QVERIFY(!published.states[0].errorMessage);
        // The refusal alone does not undo the tick; this state differs from the one before only by
        // its text.
        QCOMPARE(todoShown(published.states[1]), (QStringList{u"Non"_s, u"Sut+"_s}));
        QCOMPARE(published.states[1].errorMessage, u"Ruxsat yo'q"_s);
        // The reload takes the tick back and, carrying no error text, clears the message.
        QCOMPARE(todoShown(published.states[2]), (QStringList{u"Non"_s, u"Sut"_s}));
        QVERIFY(!published.states[2].errorMessage);
    }

    // A tick that the service agrees with: the reload gives the same state, published once.
    void aToggleConfirmed() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({todoJson(1, "Non")}));
        Published published(l.bloc);
        rig.service.reply("PATCH", todosRoute + u"/1/toggle"_s,
                          Reply::json(200, Json{{"data", todoJson(1, "Non", true)}}));
        // Scripted after Loaded has used its own list, so the reload sees the task as completed.
        rig.service.reply("GET", todosRoute, Reply::json(200, todoList({todoJson(1, "Non", true)})));
        l.bloc.add(todo::ToggleTodo{1});
        rig.until([&] { return rig.service.count("GET", todosRoute) == 2; });
        rig.settle();
        // The tick is the one state. The reloaded list equals it, and an equal state is not
        // published.
        QCOMPARE(published.states.size(), 1);
        QCOMPARE(todoShown(l.bloc.state()), QStringList{u"Non+"_s});
    }

    void toggleOfAnUnknownTaskSendsNothing() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({todoJson(1, "Non")}));
        Published published(l.bloc);
        l.bloc.add(todo::ToggleTodo{9});
        rig.settle();
        QVERIFY(published.states.isEmpty());
        // The single request is the load made by Loaded.
        QCOMPARE(rig.service.requests().size(), 1);
    }

    void aRefusedDeleteBringsTheTaskBack() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({todoJson(1, "Non"), todoJson(2, "Sut")}));
        Published published(l.bloc);
        // The list reply is left alone, so the reload still has both tasks.
        rig.service.reply("DELETE", todosRoute + u"/1"_s, Reply::json(404, Json{{"message", "Topilmadi"}}));
        l.bloc.add(todo::DeleteTodo{1});
        rig.until([&] { return rig.service.count("GET", todosRoute) == 2; });
        rig.settle();
        QCOMPARE(published.states.size(), 3);
        // The task is gone before the service has answered.
        QCOMPARE(todoShown(published.states[0]), QStringList{u"Sut"_s});
        QCOMPARE(published.states[1].errorMessage, u"Topilmadi"_s);
        // The same two tasks in their old order, since the list is the service's and not the shown
        // one patched.
        QCOMPARE(todoShown(published.states[2]), (QStringList{u"Non"_s, u"Sut"_s}));
    }

    // Nothing new until the service answered and the quiet reload returned.
    void aCreatedTaskAppearsAfterTheReload() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({}));
        Published published(l.bloc);
        // Both answers are held back by 500 on the service clock, which lets the test stop between
        // the POST and its reload and look at each.
        rig.service.reply("POST", todosRoute, Reply::json(201, Json{{"data", todoJson(4, "Tuz")}}).after(500));
        rig.service.reply("GET", todosRoute, Reply::json(200, todoList({todoJson(4, "Tuz")})).after(500));
        l.bloc.add(todo::CreateTodo{u"Tuz"_s});
        rig.until([&] { return rig.service.count("POST", todosRoute) == 1; });
        rig.settle();
        // The request is out but unanswered, and nothing has been published.
        QVERIFY(published.states.isEmpty());
        // The body holds the title alone; the shop is not in it.
        QCOMPARE(rig.service.lastRequest("POST", todosRoute)->json().dump(), R"({"title":"Tuz"})");
        // Lets the POST answer through, and only that makes the holder ask for the list again.
        rig.serviceClock.advance(500);
        rig.until([&] { return rig.service.count("GET", todosRoute) == 2; });
        rig.settle();
        // The created task is known by now but still not shown, as the reload is waiting for its
        // own 500.
        QVERIFY(published.states.isEmpty());
        rig.serviceClock.advance(500);
        rig.until([&] { return !published.states.isEmpty(); });
        // The new task and the loaded status come in a single state.
        QCOMPARE(published.states.size(), 1);
        QCOMPARE(todoShown(published.last()), QStringList{u"Tuz"_s});
        QCOMPARE(published.last().status, todo::TodoStatus::loaded);
    }

    void aRefusedRenameKeepsTheListAndTellsWhy() {
        Rig rig;
        rig.signIn();
        Loaded l(rig, todoList({todoJson(1, "Non")}));
        // Kept to show below that the refusal changes nothing but the text.
        const todo::TodoState before = l.bloc.state();
        Published published(l.bloc);
        // There is no "message" in this answer, so the text shown has to come from the errors of
        // the title field.
        rig.service.reply("PUT", todosRoute + u"/1"_s,
                          Reply::json(422, Json{{"errors", {{"title", {"Sarlavha juda uzun"}}}}}));
        l.bloc.add(todo::UpdateTodo{1, u"Non!"_s});
        rig.until([&] { return !published.states.isEmpty(); });
        rig.settle();
        QCOMPARE(published.states.size(), 1);
        todo::TodoState expected = before;
        expected.errorMessage = u"Sarlavha juda uzun"_s;
        QVERIFY(published.last() == expected);
        // Still the first load only: a refused rename does not reload.
        QCOMPARE(rig.service.count("GET", todosRoute), 1);
        QCOMPARE(rig.service.lastRequest("PUT", todosRoute + u"/1"_s)->json().dump(), R"({"title":"Non!"})");
    }
};

// The .moc included below has to come after the class, because Q_OBJECT is used in a source file.
BEXLORA_TEST(TodoBlocTest)
#include "todo_bloc_test.moc"
