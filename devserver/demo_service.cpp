/*
 * Builds the whole demo service on one server by running the installers of its parts, and answers
 * the two legal documents itself. The order matters: the base address is read before the documents
 * that contain it are built, and the shared DemoAuth exists before the onboarding and account sets
 * that take it.
 */
#include "devserver/demo_service.h"

#include "devserver/demo_accounts.h"
#include "devserver/demo_auth.h"
#include "devserver/demo_onboarding.h"
#include "devserver/demo_shell.h"
#include "devserver/demo_shops.h"
#include "devserver/demo_update.h"
#include "devserver/fake_server.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

void DemoService::install(FakeServer& server) {
    baseUrl_ = server.baseUrl();
    installDocuments(server);
    const std::shared_ptr<DemoAuth> auth = installDemoAuth(server);
    installDemoOnboarding(server, auth);
    // Has to follow installDemoAuth: both register POST login, and the later route wins.
    installDemoAccounts(server, auth);
    installDemoUpdate(server);
    installDemoShops(server);
    installDemoShell(server);
}

// The legal documents. "api/get-policy" (the rewritten form) is also the start-up probe of the
// production host.
void DemoService::installDocuments(FakeServer& server) {
    // baseUrl_ is joined directly to docs/, so it has to end in a slash.
    const auto document = [this](int id, const char* title, const char* type, const char* file) {
        return Json{{"data",
                     {{"id", id},
                      {"title", title},
                      {"type", type},
                      {"file_type", "pdf"},
                      {"file_path", (baseUrl_ + u"docs/"_s + QString::fromLatin1(file)).toStdString()},
                      {"uploaded_at", "2024-01-15T09:30:00.000000Z"}}}};
    };
    const Json policy = document(1, "Maxfiylik siyosati", "policy", "policy.pdf");
    const Json offer = document(2, "Ommaviy oferta", "oferta", "oferta.pdf");
    server.reply("GET", u"api/mobile/get-policy"_s, Reply::json(200, policy));
    server.reply("GET", u"api/mobile/get-oferta"_s, Reply::json(200, offer));
}

}  // namespace devserver
