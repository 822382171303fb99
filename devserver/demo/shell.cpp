/*
 * Registers the signed-in route for notification counts, which answers every user with the same
 * fixed figures: 2 read and 3 unread make 5.
 */
#include "devserver/demo/shell.h"

#include "devserver/demo/kit.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

void installDemoShell(DemoKit& kit) {
    kit.signedIn("GET", u"api/mobile/notifications/get-all-count"_s, [](DemoWorld&, const Request&, qint64) {
        return Reply::json(200, Json{{"data", {{"all", 5}, {"read", 2}, {"unread", 3}}}});
    });
}

}  // namespace devserver
