#include "features/todo/data/todo_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/network/request_client.h"
#include "shared/models/json_read.h"

#include <exception>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace todo {
namespace {

// A missing key answers a shared static null, so callers treat absent and null alike. For a found
// key the reference points into o and must not outlive it.
const Json& at(const Json& o, const char* key) {
    static const Json none;
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}

// A JSON integer or nothing for absence (null counts as absent); any other type fails the reply.
std::optional<qint64> strictInteger(const Json& o, const char* key) {
    const Json& v = at(o, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number_integer()) throw ParseError(std::string("\"") + key + "\" must be an integer");
    const std::optional<qint64> n = jsonread::numberToInt(v);
    if (!n) throw ParseError(std::string("\"") + key + "\" is out of range");
    return n;
}

// The value's text form: a text as it is, a number as sent, a flag as "true"/"false", a map or
// a list as JSON; nothing for null.
std::optional<QString> textForm(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string() || v.is_number() || v.is_boolean()) return jsonread::toText(v);
    return QString::fromStdString(v.dump());
}

// Done only for true, the number 1 or the text "true": the text "1" is not.
bool completed(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    // Compared as a double, so 1 and 1.0 both count as done and 2 does not.
    if (v.is_number()) return v.get<double>() == 1;
    return v.is_string() && v.get<std::string>() == "true";
}

std::optional<QDateTime> date(const Json& o, const char* key) {
    const std::optional<QString> text = textForm(at(o, key));
    // Unlike the integers, a text that is no date, such as "not a date", leaves the field empty
    // instead of failing the reply.
    return text ? parseDate(QStringView(*text)) : std::nullopt;
}

QString base(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/todos"_s; }
QString one(qint64 shopId, qint64 todoId) { return base(shopId) + u'/' + QString::number(todoId); }

Json titleBody(const QString& title) {
    Json body = Json::object();
    body["title"] = title.toStdString();
    return body;
}

const Json& dataObject(const Json& body) {
    if (!body.is_object()) throw ParseError("the reply is not an object");
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) throw ParseError("\"data\" of the reply is not an object");
    return *data;
}

QList<TodoItem> dataList(const Json& body) {
    if (!body.is_object()) throw ParseError("the reply is not an object");
    QList<TodoItem> out;
    const auto data = body.find("data");
    // A missing or null "data" is an empty list here, whereas dataObject throws for the same
    // reply, as a single task has no empty form.
    if (data == body.end() || data->is_null()) return out;
    if (!data->is_array()) throw ParseError("\"data\" of the reply is not a list");
    for (const Json& e : *data) {
        if (!e.is_object()) throw ParseError("an element of \"data\" is not an object");
        out.push_back(TodoItem::fromJson(e));
    }
    return out;
}

// read turns the decoded body into T and may throw. The try also covers response.json(), so a body
// that fails to decode ends as a read failure too.
template <class T, class Read>
TodoResult<T> resultOf(const HttpResponse& response, Read read) {
    if (!response.isSuccess()) return TodoFailure{response.error, response.status, response.body, response.errorText};
    std::string what;
    try {
        return TodoResult<T>(read(response.json()));
    } catch (const std::exception& e) {
        // Copied out because e does not live beyond the handler, and the text is needed twice
        // below.
        what = e.what();
    }
    (void)apidetail::parseFailure(what.c_str());  // the debug line
    return TodoFailure::readFailure(QString::fromStdString(what));
}

TodoResult<TodoItem> itemOf(const HttpResponse& response) {
    return resultOf<TodoItem>(response, [](const Json& b) { return TodoItem::fromJson(dataObject(b)); });
}

// The reply is not read: any success will do.
TodoResult<TodoDone> doneOf(const HttpResponse& response) {
    if (!response.isSuccess()) return TodoFailure{response.error, response.status, response.body, response.errorText};
    return TodoResult<TodoDone>(TodoDone{});
}

}  // namespace

TodoItem TodoItem::fromJson(const Json& j) {
    if (!j.is_object()) throw ParseError("a task is not an object");
    TodoItem t;
    // An absent or null id becomes 0, but a present one of another type, such as "3", throws.
    t.id = strictInteger(j, "id").value_or(0);
    t.title = textForm(at(j, "title")).value_or(QString());
    t.isCompleted = completed(at(j, "is_completed"));
    t.position = strictInteger(j, "position").value_or(0);
    // Kept optional, so that an unknown creator differs from a creator 0.
    t.createdById = strictInteger(j, "created_by_id");
    t.createdAt = date(j, "created_at");
    t.updatedAt = date(j, "updated_at");
    return t;
}

TodoItem TodoItem::withCompleted(bool done) const {
    TodoItem copy = *this;
    copy.isCompleted = done;
    return copy;
}

QString todoErrorText(const TodoFailure& failure) {
    if (failure.isReadFailure()) return failure.description;
    // Without a body a null Json is passed, which gives the client's fallback text.
    return ApiClient::errorMessage(failure.body ? *failure.body : Json());
}

// After its await a call touches only its locals: the repository may be gone by then.

QCoro::Task<TodoResult<QList<TodoItem>>> TodoRepository::getTodos(qint64 shopId) {
    // client_ is used before the co_await, and the task it gives is a local, so resuming needs
    // nothing of this object.
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<QList<TodoItem>>(response, &dataList);
}

QCoro::Task<TodoResult<TodoItem>> TodoRepository::createTodo(qint64 shopId, QString title) {
    QCoro::Task<HttpResponse> sending = client_.post(base(shopId), titleBody(title));
    co_return itemOf(co_await std::move(sending));
}

QCoro::Task<TodoResult<TodoItem>> TodoRepository::updateTodo(qint64 shopId, qint64 todoId, QString title) {
    QCoro::Task<HttpResponse> sending = client_.put(one(shopId, todoId), titleBody(title));
    co_return itemOf(co_await std::move(sending));
}

QCoro::Task<TodoResult<TodoItem>> TodoRepository::toggleTodo(qint64 shopId, qint64 todoId) {
    // No wanted state is sent: the new one is read from the task in the reply.
    QCoro::Task<HttpResponse> sending = client_.patch(one(shopId, todoId) + u"/toggle"_s);
    co_return itemOf(co_await std::move(sending));
}

QCoro::Task<TodoResult<TodoDone>> TodoRepository::deleteTodo(qint64 shopId, qint64 todoId) {
    QCoro::Task<HttpResponse> sending = client_.del(one(shopId, todoId));
    co_return doneOf(co_await std::move(sending));
}

}  // namespace todo
