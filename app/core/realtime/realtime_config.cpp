/*
 * Turns the service's JSON into connection settings and signs private channels over the same API
 * client. fromJson is the strict reader: absent or null texts and ports take defaults, while
 * wrongly typed ones throw, and loadRealtimeConfig passes it to the client as its parser.
 * authorizeChannel picks the endpoint through authEndpointFor before it sends anything.
 * decodeRealtimePayload stands apart and works on the data of single events.
 */
#include "core/realtime/realtime_config.h"

#include "core/network/api_client.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
QString textOr(const Json& data, const char* key, const QString& fallback) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw std::runtime_error(std::string("realtime config: ") + key + " is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// A fraction is cut off, so 6001.9 gives 6001. A number that does not convert is refused like one
// outside 0 to 65535, for example 70000.
int portOr(const Json& data, int fallback) {
    auto it = data.find("port");
    if (it == data.end() || it->is_null()) return fallback;
    if (!it->is_number()) throw std::runtime_error("realtime config: port is not a number");
    const std::optional<qint64> value = jsonread::numberToInt(*it);
    if (!value || *value < 0 || *value > 65535) throw std::runtime_error("realtime config: port out of range");
    return int(*value);
}
}  // namespace

// Joins the fields a connection depends on, as in "true|k|h|https|6001". userNotifications is left
// out, so a change of that flag alone does not force a new connection.
QString RealtimeConnectionConfig::connectionIdentity() const {
    return QStringList{enabled ? u"true"_s : u"false"_s, key, host, scheme, QString::number(port)}.join(u'|');
}

QString RealtimeConnectionConfig::socketScheme() const {
    return scheme == u"https"_s || scheme == u"wss"_s ? u"wss"_s : u"ws"_s;
}

RealtimeConnectionConfig RealtimeConnectionConfig::fromJson(const Json& body) {
    if (!body.is_object()) throw std::runtime_error("realtime config: the answer is not an object");
    auto dataIt = body.find("data");
    if (dataIt == body.end() || !dataIt->is_object()) throw std::runtime_error("realtime config: no data object");
    const Json& data = *dataIt;
    RealtimeConnectionConfig c;
    // Unlike the texts and the port, a flag of the wrong type does not throw: 1 or "true" simply
    // reads as false.
    auto flag = [&](const char* key) {
        auto it = data.find(key);
        return it != data.end() && it->is_boolean() && it->get<bool>();
    };
    c.enabled = flag("enabled");
    c.userNotifications = flag("user_notifications");
    c.key = textOr(data, "key", QString());
    c.host = textOr(data, "host", QString());
    c.scheme = textOr(data, "scheme", u"https"_s);
    c.port = portOr(data, 443);
    textOr(data, "server_time", QString());  // only its type is checked
    return c;
}

QCoro::Task<ApiResult<RealtimeConnectionConfig>> loadRealtimeConfig(ApiClient& api) {
    auto request = [](RequestClient& c) { return c.get(QString::fromLatin1(realtimeConfigPath)); };
    co_return co_await api.call(request, &RealtimeConnectionConfig::fromJson);
}

// The patterns are anchored at both ends, so "private-ai-support.user.5" is known and
// "private-ai-support.user.5.extra" is not. The table is static, which compiles the expressions
// once.
std::optional<QString> authEndpointFor(const QString& channel) {
    static const std::pair<QRegularExpression, QString> table[] = {
        {QRegularExpression(u"^private-ai-support\\.user\\.\\d+$"_s), u"api/mobile/ai-support/broadcasting/auth"_s},
        {QRegularExpression(u"^private-shop-chat\\.\\d+\\.shop\\.\\d+$"_s),
         u"api/mobile/shop-chats/broadcasting/auth"_s},
        {QRegularExpression(u"^private-shop-chat-user\\.\\d+$"_s), u"api/mobile/shop-chats/broadcasting/auth"_s},
        {QRegularExpression(u"^private-user-notifications\\.\\d+$"_s), u"api/mobile/notifications/broadcasting/auth"_s},
    };
    for (const auto& [pattern, endpoint] : table)
        if (pattern.match(channel).hasMatch()) return endpoint;
    return std::nullopt;
}

// The texts are taken by value because the coroutine outlives the call that starts it, and
// references to the caller's temporaries would dangle after the first suspension. The client is a
// reference and must outlive the task.
QCoro::Task<ApiResult<QString>> authorizeChannel(ApiClient& api, QString socketId, QString channel) {
    const std::optional<QString> endpoint = authEndpointFor(channel);
    if (!endpoint) co_return ApiFailure::unknownFailure(u"Unsupported private channel"_s);
    Json body = Json::object();
    body["socket_id"] = socketId.toStdString();
    body["channel_name"] = channel.toStdString();
    const QString path = *endpoint;
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    // A missing, empty or non-text "auth" gives an empty optional instead of throwing; it is then
    // folded with a failed request into the same message.
    auto parse = [](const Json& answer) -> std::optional<QString> {
        if (answer.is_object()) {
            auto it = answer.find("auth");
            if (it != answer.end() && it->is_string() && !it->get<std::string>().empty())
                return QString::fromStdString(it->get<std::string>());
        }
        return std::nullopt;
    };
    ApiResult<std::optional<QString>> answer = co_await api.call(request, parse);
    if (!answer.isSuccess() || !answer.data()) co_return ApiFailure::unknownFailure(u"Private authorization failed"_s);
    co_return QString(*answer.data());
}

Json decodeRealtimePayload(const Json& data) {
    if (!data.is_string()) return data;
    const std::string& text = data.get_ref<const std::string&>();
    // The trimmed copy only serves to look at the first character; the untrimmed text is what gets
    // parsed. The text "5" therefore stays a text, although it would be valid JSON, and so does
    // "{" followed by something broken.
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.startsWith(u'{') || trimmed.startsWith(u'[')) {
        if (std::optional<Json> parsed = parseJson(text)) return std::move(*parsed);
    }
    return data;
}
