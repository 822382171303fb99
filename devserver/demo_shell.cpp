/*
 * Answers the notification counter with fixed numbers, 5 made up of 2 read and 3 unread, or with
 * 401 when the Authorization header is absent.
 */
#include "devserver/demo_shell.h"

#include "devserver/fake_server.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

void installDemoShell(FakeServer& server) {
    server.handle("GET", u"api/mobile/notifications/get-all-count"_s, [](const Request& r) {
        if (!r.hasHeader("Authorization")) return Reply::json(401, Json{{"message", "Unauthenticated."}});
        return Reply::json(200, Json{{"data", {{"all", 5}, {"read", 2}, {"unread", 3}}}});
    });
}

}  // namespace devserver
