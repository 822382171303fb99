/*
 * Exercises the to-do routes through requests, starting from the seeded lists of two shops. The
 * cases cover the life of one task from creation to deletion, the hand-over of the book to a
 * second rig, and the limits on titles. Most checks compare a compact list of titles, in which a
 * trailing plus marks a finished task. The expected counts and ids depend on the seed, so changing
 * the seed means changing them too.
 */
#include "devserver/demo/todo.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
struct TodoDemoRig : LedgerRig {
    TodoDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoTodo(kit);
    }
    static QString todos(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/todos"_s; }
    QStringList titles(qint64 shop) {
        QStringList out;
        // Held in a named variable so that the body outlives the loop; iterating over a member of
        // a temporary answer could leave the loop with a dangling reference.
        const demotest::DemoAnswer answer = get(todos(shop));
        for (const Json& t : answer.body["data"])
            out << QString::fromStdString(t["title"].get<std::string>()) +
                       (t["is_completed"].get<bool>() ? u"+"_s : u""_s);
        return out;
    }
};
}  // namespace

class TodoDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void eachShopKeepsItsTasks() {
        TodoDemoRig rig;
        const QString own = TodoDemoRig::todos(devserver::demoOwnedShopId);
        QCOMPARE(rig.titles(devserver::demoOwnedShopId).size(), 5);
        // Tasks 2 and 4 of the seed are the finished ones.
        QCOMPARE(rig.titles(devserver::demoOwnedShopId).filter(u"+"_s).size(), 2);

        const auto created = rig.send("POST", own, Json{{"title", "  Non olish "}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.body["data"]["id"].get<qint64>();
        const QString one = own + u'/' + QString::number(id);
        QCOMPARE(rig.send("PUT", one, Json{{"title", "Issiq non"}}).status, 200);
        QCOMPARE(rig.send("PATCH", one + u"/toggle"_s).body["data"]["is_completed"].get<bool>(), true);
        // New tasks go to the end of the list, and this one line confirms both the rename and the
        // tick.
        QCOMPARE(rig.titles(devserver::demoOwnedShopId).last(), u"Issiq non+"_s);
        QCOMPARE(rig.send("DELETE", one).status, 200);
        // The second deletion finds nothing, which shows that the first really removed the task.
        QCOMPARE(rig.send("DELETE", one).status, 404);
        QCOMPARE(rig.titles(devserver::demoOwnedShopId).size(), 5);
        // Another shop's task is not found through this one.
        QCOMPARE(rig.send("PATCH", own + u"/11/toggle"_s).status, 404);
        // The other shop's list keeps its two seeded tasks after the failed toggle.
        QCOMPARE(rig.titles(devserver::demoServedShopId).size(), 2);
    }

    // A restart of the demo finds the tasks as they were left, and numbers the next one on.
    void theTasksOutliveARestart() {
        TodoDemoRig rig;
        const QString own = TodoDemoRig::todos(devserver::demoOwnedShopId);
        const auto created = rig.send("POST", own, Json{{"title", "Non olish"}});
        const qint64 id = created.body["data"]["id"].get<qint64>();
        QCOMPARE(rig.send("PATCH", own + u'/' + QString::number(id) + u"/toggle"_s).status, 200);
        // Deleting a seeded task matters here: the second rig seeds its own task 1, and the
        // restore has to replace that list rather than add to it.
        QCOMPARE(rig.send("DELETE", own + u"/1"_s).status, 200);

        TodoDemoRig again;
        again.restoreFrom(rig);
        QCOMPARE(again.titles(devserver::demoOwnedShopId), rig.titles(devserver::demoOwnedShopId));
        QCOMPARE(again.titles(devserver::demoOwnedShopId).last(), u"Non olish+"_s);
        const auto next = again.send("POST", own, Json{{"title", "Sut"}});
        // The first created task gets 100 and this one 101. Were the counter not restored, the
        // second rig would hand out 100 again.
        QCOMPARE(next.body["data"]["id"].get<qint64>(), id + 1);
    }

    void titlesAreChecked() {
        TodoDemoRig rig;
        const QString own = TodoDemoRig::todos(devserver::demoOwnedShopId);
        // One character over the limit; the 255 accepted below fix the boundary from the other
        // side.
        const auto tooLong = rig.send("POST", own, Json{{"title", std::string(256, 'a')}});
        QCOMPARE(tooLong.status, 422);
        QCOMPARE(tooLong.body["errors"]["title"][0].get<std::string>(), "Vazifa nomi 255 belgidan oshmasligi kerak");
        QCOMPARE(rig.send("POST", own, Json{{"title", std::string(255, 'a')}}).status, 201);
        // Task 1 exists, so the refusal comes from the title, which is empty once trimmed.
        QCOMPARE(rig.send("PUT", own + u"/1"_s, Json{{"title", "   "}}).status, 422);
    }
};

BEXLORA_TEST(TodoDemoServiceTest)
#include "todo_test.moc"
