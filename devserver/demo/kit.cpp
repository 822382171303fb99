#include "devserver/demo/kit.h"

#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

DemoKit::DemoKit(FakeServer& server, std::shared_ptr<DemoWorld> world) : server_(server), world_(std::move(world)) {}

void DemoKit::open(QByteArray method, const QString& pattern, OpenHandler handler) {
    server_.handle(std::move(method), pattern, [world = world_, handler = std::move(handler)](const Request& r) {
        Reply reply = handler(*world, r);
        world->commit();
        return reply;
    });
}

void DemoKit::signedIn(QByteArray method, const QString& pattern, UserHandler handler) {
    server_.handle(std::move(method), pattern, [world = world_, handler = std::move(handler)](const Request& r) {
        const std::optional<qint64> user = userOf(*world, r);
        if (!user) return demoUnauthenticated();
        // What the service sends on its own later (realtime notices) speaks this language.
        world->languages.insert(*user, demoLanguage(r));
        Reply reply = handler(*world, r, *user);
        world->commit();
        return reply;
    });
}

QString DemoKit::bearerToken(const Request& request) {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    return QString::fromLatin1(header.mid(7).trimmed());
}

std::optional<qint64> DemoKit::userOf(const DemoWorld& world, const Request& request) {
    const QString token = bearerToken(request);
    if (token.isEmpty()) return std::nullopt;
    const auto it = world.tokens.constFind(token);
    if (it == world.tokens.constEnd()) return std::nullopt;
    return *it;
}

QString demoLanguage(const Request& request) {
    // "ru", "ru-RU" or a weighted list led by Russian.
    const QByteArray first = request.header("Accept-Language").split(',').first().split(';').first().trimmed();
    const QByteArray primary = first.split('-').first().toLower();
    return primary == "ru" ? u"ru"_s : u"uz"_s;
}

std::string demoText(const QString& language, const char* ru, const char* uz) {
    return language == u"ru"_s ? std::string(ru) : std::string(uz);
}

std::string demoText(const Request& request, const char* ru, const char* uz) {
    return demoText(demoLanguage(request), ru, uz);
}

Reply demoMessage(const Request& request, int status, const char* ru, const char* uz) {
    return Reply::json(status, Json{{"message", demoText(request, ru, uz)}});
}

Reply demoInvalid(const Request& request, const char* field, const char* ru, const char* uz) {
    const std::string message = demoText(request, ru, uz);
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

Reply demoUnauthenticated() { return Reply::json(401, Json{{"message", "Unauthenticated."}}); }

QString demoField(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace devserver
