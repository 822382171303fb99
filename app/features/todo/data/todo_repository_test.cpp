#include "features/todo/data/todo_repository.h"

#include "features/todo/todo_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using todotest::Reply;
using todotest::Rig;
using todotest::todosRoute;

namespace {

// Dereferences what rig.run answers without a check, so it suits calls that are sure to finish;
// requests() tests the optional first.
template <class T>
todo::TodoResult<T> todoRun(Rig& rig, QCoro::Task<todo::TodoResult<T>> task) {
    return *rig.run(std::move(task));
}

// The task is taken by value, so it lives in this coroutine's frame until it has been awaited.
template <class T>
QCoro::Task<bool> todoOk(QCoro::Task<todo::TodoResult<T>> task) {
    const todo::TodoResult<T> r = co_await std::move(task);
    co_return r.isSuccess();
}

// A reply read as a list; the failure's text when it cannot be read.
std::variant<QList<todo::TodoItem>, QString> readList(Rig& rig, const Json& answer) {
    rig.service.reply("GET", todosRoute, Reply::json(200, answer));
    todo::TodoResult<QList<todo::TodoItem>> r = todoRun(rig, rig.repo().getTodos(3));
    if (r.isSuccess()) return r.value();
    return todo::todoErrorText(r.failure());
}

}  // namespace

class TodoRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // A leading "!" in expected marks a failure text; readers() strips it before comparing.
    // Without it the row expects a readable list, and an empty string stands for a list with no
    // tasks.
    void readers_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");  // "ids:done" per task, or the failure text
        QTest::newRow("no data") << u"{}"_s << u""_s;
        QTest::newRow("data null") << u"{\"data\":null}"_s << u""_s;
        // The first task is readable, yet the text id of the second fails the reply as a whole:
        // there is no partial list.
        QTest::newRow("id as text") << u"{\"data\":[{\"id\":1},{\"id\":\"3\"}]}"_s << u"!\"id\" must be an integer"_s;
        QTest::newRow("position as text")
            << u"{\"data\":[{\"id\":1,\"position\":\"2\"}]}"_s << u"!\"position\" must be an integer"_s;
        // 2.5 is a JSON number but not an integer, so it is refused rather than rounded.
        QTest::newRow("creator as fraction")
            << u"{\"data\":[{\"id\":1,\"created_by_id\":2.5}]}"_s << u"!\"created_by_id\" must be an integer"_s;
        QTest::newRow("done: true, 1, \"true\"")
            << u"{\"data\":[{\"id\":1,\"is_completed\":true},{\"id\":2,\"is_completed\":1},"
               "{\"id\":3,\"is_completed\":\"true\"}]}"_s
            << u"1:1 2:1 3:1"_s;
        // The text "1" is not done although the number 1 is. Task 4 has no flag at all, which at()
        // turns into null and completed() into false.
        QTest::newRow("not done: \"1\", 0, false, absent")
            << u"{\"data\":[{\"id\":1,\"is_completed\":\"1\"},{\"id\":2,\"is_completed\":0},"
               "{\"id\":3,\"is_completed\":false},{\"id\":4}]}"_s
            << u"1:0 2:0 3:0 4:0"_s;
        // The missing id falls back to 0 and the missing flag to false, hence "0:0".
        QTest::newRow("absent id") << u"{\"data\":[{\"title\":\"x\"}]}"_s << u"0:0"_s;
    }
    void readers() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        Rig rig;
        rig.signIn();
        // Has to come before the read that logs the line. QtTest also fails the test if the
        // expected message never arrives, so these rows prove that an unreadable reply is logged.
        if (expected.startsWith(u'!')) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto read = readList(rig, Json::parse(reply.toStdString()));
        if (expected.startsWith(u'!')) {
            QVERIFY(std::holds_alternative<QString>(read));
            QCOMPARE(std::get<QString>(read), expected.mid(1));
            return;
        }
        QVERIFY(std::holds_alternative<QList<todo::TodoItem>>(read));
        QStringList got;
        // Joins the tasks in reply order, so a change of order fails the comparison as well.
        for (const todo::TodoItem& t : std::get<QList<todo::TodoItem>>(read))
            got << QString::number(t.id) + u':' + (t.isCompleted ? u'1' : u'0');
        QCOMPARE(got.join(u' '), expected);
    }

    void aTaskInFull() {
        // The number 12 as title comes out as the text "12", and the unreadable updated_at empties
        // its own field without failing the task.
        const todo::TodoItem t = todo::TodoItem::fromJson(Json{{"id", 7},
                                                               {"title", 12},
                                                               {"is_completed", false},
                                                               {"position", 2},
                                                               {"created_by_id", 9},
                                                               {"created_at", "2026-03-01T10:00:00Z"},
                                                               {"updated_at", "not a date"}});
        QCOMPARE(t.title, u"12"_s);
        QCOMPARE(t.position, 2);
        QCOMPARE(t.createdById, std::optional<qint64>(9));
        QCOMPARE(t.createdAt, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc())));
        QVERIFY(!t.updatedAt);
        // An empty object is a valid task: no key is required, and the creator and the dates stay
        // unset.
        const todo::TodoItem bare = todo::TodoItem::fromJson(Json::object());
        QCOMPARE(bare.title, QString());
        QVERIFY(!bare.createdById && !bare.createdAt);
    }

    // Each call: its method, path and body.
    void requests() {
        using R = todo::TodoRepository;
        // call is a function rather than a ready task, so that the request starts in the loop
        // below, after its reply has been registered.
        struct Call {
            const char* name;
            QByteArray method;
            QString path;
            QByteArray body;
            std::function<QCoro::Task<bool>(R&)> call;
        };
        // createTodo, updateTodo and toggleTodo need an object under "data" and getTodos a list,
        // so the two shapes are not interchangeable.
        const Json item{{"data", todotest::todoJson(5, "Non")}};
        const Json list{{"data", Json::array({todotest::todoJson(5, "Non")})}};
        const QList<Call> calls{
            {"getTodos", "GET", todosRoute, {}, [](R& r) { return todoOk(r.getTodos(3)); }},
            {"createTodo", "POST", todosRoute, R"({"title":"Non olish"})",
             [](R& r) { return todoOk(r.createTodo(3, u"Non olish"_s)); }},
            {"updateTodo", "PUT", todosRoute + u"/5"_s, R"({"title":"Non"})",
             [](R& r) { return todoOk(r.updateTodo(3, 5, u"Non"_s)); }},
            {"toggleTodo", "PATCH", todosRoute + u"/5/toggle"_s, {}, [](R& r) { return todoOk(r.toggleTodo(3, 5)); }},
            {"deleteTodo", "DELETE", todosRoute + u"/5"_s, {}, [](R& r) { return todoOk(r.deleteTodo(3, 5)); }},
        };
        Rig rig;
        rig.signIn();
        for (const Call& c : calls) {
            // Both are cleared for each row: an earlier reply cannot answer a later call, and the
            // request count below starts from zero.
            rig.service.clearRoutes();
            rig.service.clearRequests();
            // The delete's reply is not read: an empty object will do.
            rig.service.reply(c.method, c.path,
                              Reply::json(200, c.method == "DELETE" ? Json::object()
                                               : c.method == "GET"  ? list
                                                                    : item));
            const std::optional<bool> ok = rig.run(c.call(rig.repo()));
            // An empty ok fails the row just as a false one does; the name tells which call it
            // was.
            QVERIFY2(ok && *ok, c.name);
            const QList<devserver::Request> sent = rig.service.requests();
            QVERIFY2(sent.size() == 1, c.name);
            QVERIFY2(sent[0].method == c.method, c.name);
            QVERIFY2(sent[0].path == c.path, c.name);
            // Compared byte for byte, so the title has to go out as compact JSON with no other
            // key, and toggleTodo and deleteTodo have to send no body.
            QVERIFY2(sent[0].body == c.body, qPrintable(QString::fromLatin1(c.name) + u": "_s + sent[0].body));
        }
    }

    void itemReplies() {
        Rig rig;
        rig.signIn();
        // The reply carries the completed task, so the check below shows that the new state is
        // taken from it.
        rig.service.reply("PATCH", todosRoute + u"/5/toggle"_s,
                          Reply::json(200, Json{{"data", todotest::todoJson(5, "Non", true)}}));
        const auto toggled = todoRun(rig, rig.repo().toggleTodo(3, 5));
        QVERIFY(toggled.isSuccess() && toggled.value().isCompleted);
        // The status 201 is a success, but "data" is a list where dataObject wants an object, so
        // the result is a read failure with that reader's own words.
        rig.service.reply("POST", todosRoute, Reply::json(201, Json{{"data", Json::array()}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto created = todoRun(rig, rig.repo().createTodo(3, u"x"_s));
        QCOMPARE(todo::todoErrorText(created.failure()), u"\"data\" of the reply is not an object"_s);
    }

    void failureTexts() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", todosRoute,
                          Reply::json(422, Json{{"message", "Sarlavha juda uzun"}, {"errors", Json::object()}}));
        const auto refused = todoRun(rig, rig.repo().createTodo(3, u"x"_s));
        QCOMPARE(refused.failure().statusCode, 422);
        QCOMPARE(todo::todoErrorText(refused.failure()), u"Sarlavha juda uzun"_s);

        rig.service.reply("DELETE", todosRoute + u"/5"_s, Reply::text(500, "<html>oops</html>", "text/html"));
        QCOMPARE(todo::todoErrorText(todoRun(rig, rig.repo().deleteTodo(3, 5)).failure()),
                 u"Kechirasiz, noma'lum xatolik yuz berdi"_s);

        // A reply that never comes has no body: the fallback, whatever the language.
        l10n::setLanguage(u"ru");
        // The delay of 24 * 3600 * 1000 = 86,400,000 outlasts the client's wait, so the call ends
        // as a receive time-out.
        rig.service.reply("GET", todosRoute, Reply::json(200, Json::object()).after(24LL * 3600 * 1000));
        const auto late = todoRun(rig, rig.repo().getTodos(3));
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // the language changed for later tests.
        l10n::setLanguage(u"uz");
        QCOMPARE(late.failure().kind, RequestErrorKind::receiveTimeout);
        QCOMPARE(todo::todoErrorText(late.failure()), u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }
};

BEXLORA_TEST(TodoRepositoryTest)
#include "todo_repository_test.moc"
