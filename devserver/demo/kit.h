#pragma once
// What every demo endpoint uses: its routes on the shared world, the signed-in user from the
// bearer token (the only place a token is checked), validation errors and texts in the
// request's language.
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace devserver {

class DemoWorld;

class DemoKit {
public:
    using OpenHandler = std::function<Reply(DemoWorld&, const Request&)>;
    using UserHandler = std::function<Reply(DemoWorld&, const Request&, qint64 userId)>;

    DemoKit(FakeServer& server, std::shared_ptr<DemoWorld> world);

    FakeServer& server() const { return server_; }
    DemoWorld& world() const { return *world_; }
    std::shared_ptr<DemoWorld> shared() const { return world_; }

    // A route anyone may call.
    void open(QByteArray method, const QString& pattern, OpenHandler handler);
    // A route for a signed-in user: 401 unless the request carries a live bearer token.
    void signedIn(QByteArray method, const QString& pattern, UserHandler handler);

    // The user whose bearer token the request carries; none for a missing or unknown token.
    static std::optional<qint64> userOf(const DemoWorld& world, const Request& request);
    static QString bearerToken(const Request& request);

private:
    FakeServer& server_;
    std::shared_ptr<DemoWorld> world_;
};

// "ru" when the request asks for Russian; Uzbek otherwise, as the service does.
QString demoLanguage(const Request& request);
// The Russian or the Uzbek text, by the request's language (Russian first, as in the program).
std::string demoText(const Request& request, const char* ru, const char* uz);
std::string demoText(const QString& language, const char* ru, const char* uz);

Reply demoMessage(const Request& request, int status, const char* ru, const char* uz);
// 422 with the message under "errors.<field>", as the service's validation answers.
Reply demoInvalid(const Request& request, const char* field, const char* ru, const char* uz);
Reply demoUnauthenticated();

// A string field of a JSON body; empty when absent or not a string.
QString demoField(const Json& body, const char* key);

}  // namespace devserver
