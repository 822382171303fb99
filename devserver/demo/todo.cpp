#include "devserver/demo/todo.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct DemoTask {
    qint64 id = 0;
    QString title;
    bool done = false;
    qint64 position = 0;
    qint64 createdBy = demoUserId;
    qint64 createdAt = 0;  // seconds since the epoch
    qint64 updatedAt = 0;
};

struct DemoTodoBook {
    QHash<qint64, QList<DemoTask>> byShop;
    // One counter serves all the shops and starts above the seeded ids (1 to 5, 11 and 12), so a
    // created task can't take the id of a seeded one.
    qint64 nextId = 100;

    // Searches a single shop's list, so an id that belongs to another shop gives null. The pointer
    // leads into that list and must not be used after a task is added or removed.
    DemoTask* find(qint64 shopId, qint64 id) {
        for (DemoTask& t : byShop[shopId])
            if (t.id == id) return &t;
        return nullptr;
    }
};

// Seconds since the epoch for a day of March 2026 at a whole hour, five hours ahead of UTC: hour 9
// is 04:00 UTC.
qint64 todoSecs(int d, int h) {
    return QDateTime(QDate(2026, 3, d), QTime(h, 0), QTimeZone(5 * 3600)).toSecsSinceEpoch();
}

void todoSeed(DemoTodoBook& book) {
    const auto task = [](qint64 id, const char* title, bool done, qint64 position, int day) {
        return DemoTask{id, QString::fromUtf8(title), done, position, demoUserId, todoSecs(day, 9), todoSecs(day, 9)};
    };
    book.byShop[demoOwnedShopId] = {task(1, "Vitrinani artish", false, 1, 1), task(2, "Kassani sanash", true, 2, 1),
                                    task(3, "Yetkazib beruvchiga qo'ng'iroq qilish", false, 3, 2),
                                    task(4, "Narxlarni yangilash", true, 4, 2),
                                    task(5, "Omborni tekshirish", false, 5, 3)};
    book.byShop[demoServedShopId] = {task(11, "Ulgurji buyurtmalarni jo'natish", false, 1, 2),
                                     task(12, "Mijozlarga hisob-faktura", true, 2, 3)};
}

// The form the routes reply with. Its keys differ from the saved form's (is_completed against
// done), so the two can't stand in for each other.
Json todoJson(const DemoTask& t) {
    return Json{{"id", t.id},
                {"title", t.title.toStdString()},
                {"is_completed", t.done},
                {"position", t.position},
                {"created_by_id", t.createdBy},
                {"created_at", demoTime(t.createdAt)},
                {"updated_at", demoTime(t.updatedAt)}};
}

// The book as the world keeps it.
Json todoBookJson(const DemoTodoBook& book) {
    // Starting from an explicit object and explicit arrays keeps an empty book as {} and an
    // emptied list as [], not null.
    Json shops = Json::object();
    for (auto it = book.byShop.cbegin(); it != book.byShop.cend(); ++it) {
        Json tasks = Json::array();
        for (const DemoTask& t : it.value())
            tasks.push_back(Json{{"id", t.id},
                                 {"title", t.title.toStdString()},
                                 {"done", t.done},
                                 {"position", t.position},
                                 {"created_by", t.createdBy},
                                 {"created_at", t.createdAt},
                                 {"updated_at", t.updatedAt}});
        // JSON keys are text, so shop 7 is saved under "7" and turned back into a number on
        // loading.
        shops[std::to_string(it.key())] = tasks;
    }
    return Json{{"shops", shops}, {"next_id", book.nextId}};
}

// A missing key or a value of the wrong type throws. The result is built apart from the live book,
// which is assigned only once this returns, so a failed load leaves the old tasks in place.
DemoTodoBook todoBookFrom(const Json& j) {
    DemoTodoBook book;
    for (const auto& [shop, tasks] : j.at("shops").items()) {
        QList<DemoTask>& list = book.byShop[std::stoll(shop)];
        for (const Json& t : tasks)
            list.push_back(DemoTask{t.at("id").get<qint64>(), QString::fromStdString(t.at("title").get<std::string>()),
                                    t.at("done").get<bool>(), t.at("position").get<qint64>(),
                                    t.at("created_by").get<qint64>(), t.at("created_at").get<qint64>(),
                                    t.at("updated_at").get<qint64>()});
    }
    // Restored rather than worked out from the tasks, since the highest ids may belong to tasks
    // already deleted.
    book.nextId = j.at("next_id").get<qint64>();
    return book;
}

Reply todoNotFound(const Request& r) { return demoMessage(r, 404, "Задача не найдена", "Vazifa topilmadi"); }

// The title of a create or a rename, trimmed; the refusal when it is empty or too long.
std::optional<Reply> todoTitleRefusal(const Request& r, const QString& title) {
    // Callers trim first, so a title of spaces arrives here empty and is refused too.
    if (title.isEmpty()) return demoInvalid(r, "title", "Введите название задачи", "Vazifa nomini kiriting");
    // The size counts UTF-16 units: 255 pass and 256 are refused, and a character outside the
    // basic plane, such as most emoji, counts as two.
    if (title.size() > demoTodoTitleMax)
        return demoInvalid(r, "title", "Название не должно превышать 255 символов",
                           "Vazifa nomi 255 belgidan oshmasligi kerak");
    return std::nullopt;
}

}  // namespace

void installDemoTodo(DemoKit& kit) {
    // The handlers outlive this function, so they share ownership of the book instead of referring
    // to a local one.
    auto book = std::make_shared<DemoTodoBook>();
    todoSeed(*book);
    kit.world().keepPart(
        u"todos"_s, [book] { return todoBookJson(*book); }, [book](const Json& j) { *book = todoBookFrom(j); });
    // The handlers keep this raw pointer, so the server's clock must live as long as they can be
    // called.
    Clock* clock = &kit.server().clock();
    const auto now = [clock] { return clock->nowMs() / 1000; };
    const QString base = u"api/mobile/shops/{shopId}/todos"_s;
    const QString one = base + u"/{todoId}"_s;
    // Gives null both for an id that can't be read and for one the shop doesn't have, so the
    // callers answer 404 in either case.
    const auto taskOf = [book](const DemoShop& shop, const Request& r) -> DemoTask* {
        const std::optional<qint64> id = demoId(r.params.value(u"todoId"_s));
        return id ? book->find(shop.id, *id) : nullptr;
    };

    kit.inShop("GET", base, [book](DemoWorld&, DemoShop& shop, const Request&, qint64) {
        Json data = Json::array();
        // value() gives an empty list for a shop without tasks and, unlike the [] operator, adds
        // no entry to the book.
        for (const DemoTask& t : book->byShop.value(shop.id)) data.push_back(todoJson(t));
        return Reply::json(200, Json{{"data", data}});
    });
    kit.inShop("POST", base, [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64 userId) {
        const QString title = demoField(r.json(), "title").trimmed();
        // Checked before the counter moves, so a refused title uses up no id.
        if (const auto refused = todoTitleRefusal(r, title)) return *refused;
        QList<DemoTask>& tasks = book->byShop[shop.id];
        // The position follows the current length: with five tasks in the list the new one gets 6.
        DemoTask t{book->nextId++, title, false, qint64(tasks.size()) + 1, userId, now(), now()};
        tasks.push_back(t);
        return Reply::json(201, Json{{"data", todoJson(t)}});
    });
    kit.inShop("PUT", one, [taskOf, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoTask* t = taskOf(shop, r);
        // The task is looked up before the title is checked, so an unknown id answers 404 even
        // when the title is bad as well.
        if (!t) return todoNotFound(r);
        const QString title = demoField(r.json(), "title").trimmed();
        if (const auto refused = todoTitleRefusal(r, title)) return *refused;
        t->title = title;
        t->updatedAt = now();
        return Reply::json(200, Json{{"data", todoJson(*t)}});
    });
    kit.inShop("PATCH", one + u"/toggle"_s, [taskOf, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoTask* t = taskOf(shop, r);
        if (!t) return todoNotFound(r);
        // Flips the stored value instead of taking one from the request, so sending the same
        // request twice puts the task back.
        t->done = !t->done;
        t->updatedAt = now();
        return Reply::json(200, Json{{"data", todoJson(*t)}});
    });
    kit.inShop("DELETE", one, [book, taskOf](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const DemoTask* t = taskOf(shop, r);
        if (!t) return todoNotFound(r);
        // Copied out because t points into the list that removeIf is about to rearrange.
        const qint64 id = t->id;
        book->byShop[shop.id].removeIf([id](const DemoTask& x) { return x.id == id; });
        return demoMessage(r, 200, "Задача удалена", "Vazifa o'chirildi");
    });
}

}  // namespace devserver
