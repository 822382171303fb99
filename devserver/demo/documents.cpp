/*
 * Answers the policy and offer routes with a description of a PDF, its title in the language of
 * the request. Both are registered through kit.open and share one builder, which differs only in
 * id, titles, type and file name.
 */
#include "devserver/demo/documents.h"

#include "devserver/demo/kit.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

void installDemoDocuments(DemoKit& kit) {
    // The handlers keep the server's address and not the kit's, and ask for the base URL at each
    // request, so the link follows where the server listens.
    FakeServer* server = &kit.server();
    const auto document = [server](const Request& r, int id, const char* ru, const char* uz, const char* type,
                                   const char* file) {
        return Json{{"data",
                     {{"id", id},
                      {"title", demoText(r, ru, uz)},
                      {"type", type},
                      {"file_type", "pdf"},
                      {"file_path", (server->baseUrl() + u"docs/"_s + QString::fromLatin1(file)).toStdString()},
                      {"uploaded_at", "2024-01-15T09:30:00.000000Z"}}}};
    };
    kit.open("GET", u"api/mobile/get-policy"_s, [document](DemoWorld&, const Request& r) {
        return Reply::json(200,
                           document(r, 1, "Политика конфиденциальности", "Maxfiylik siyosati", "policy", "policy.pdf"));
    });
    kit.open("GET", u"api/mobile/get-oferta"_s, [document](DemoWorld&, const Request& r) {
        return Reply::json(200, document(r, 2, "Публичная оферта", "Ommaviy oferta", "oferta", "oferta.pdf"));
    });
}

}  // namespace devserver
