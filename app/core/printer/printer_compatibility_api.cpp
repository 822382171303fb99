/*
 * Asks the service which printers work on Windows and turns its JSON answer into a
 * PrinterCompatibilityResult. fetch sends one GET and hands the body of a 200 answer to
 * readCompatibility, which reads the capabilities first and the models after them. A badly shaped
 * list makes the readers throw; fetch catches that, logs it and answers the empty result, so
 * nothing read before the throw is kept.
 */
#include "core/printer/printer_compatibility_api.h"

#include "core/network/request_client.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_io.h"

#include <QtCore/QDebug>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
// Only the text entries of a list; an absent list is empty.
QStringList textEntries(const Json& o, const char* key) {
    // Entries of another kind are dropped without an error: ["58mm", 80] gives just "58mm".
    QStringList out;
    const Json* list = strictjson::find(o, key);
    if (!list || list->is_null()) return out;
    // Costs the caller the whole result, not just this list, because the catch in fetch starts
    // over with an empty one.
    if (!list->is_array()) throw ParseError("a list was expected");
    for (const Json& v : *list)
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

PrinterCompatibilityResult readCompatibility(const Json& body) {
    PrinterCompatibilityResult result;
    // A body that is not an object, or one without data, gives the empty result without a debug
    // line.
    const Json* data = body.is_object() ? strictjson::object(body, "data") : nullptr;
    if (!data || data->is_null()) return result;
    if (const Json* caps = strictjson::object(*data, "capabilities"); caps && !caps->is_null()) {
        if (const Json* windows = strictjson::object(*caps, "windows"); windows && !windows->is_null()) {
            (void)strictjson::text(*windows, "transport");
            // Looked up without a kind check, so a flag that is absent or not a boolean counts as
            // false instead of failing the answer.
            const Json* bt = strictjson::find(*windows, "thermal_bluetooth");
            const Json* sys = strictjson::find(*windows, "system_print");
            // Set only when the windows object is there; otherwise capability stays nullopt, which
            // keeps "not told" apart from "both false".
            result.capability = PrinterPlatformCapability{bt && bt->is_boolean() && bt->get<bool>(),
                                                          sys && sys->is_boolean() && sys->get<bool>()};
        }
    }
    const Json* models = strictjson::find(*data, "models");
    if (models && !models->is_null()) {
        if (!models->is_array()) throw ParseError("models is not a list");
        for (const Json& m : *models) {
            // One odd entry is skipped, while a models value that is not a list fails the whole
            // answer.
            if (!m.is_object()) continue;
            PrinterCompatibilityModel model;
            model.brand = strictjson::text(m, "brand").value_or(QString());
            model.model = strictjson::text(m, "model").value_or(QString());
            // Same default as the struct's own, so a model without a status compares equal to a
            // freshly made one.
            model.status = strictjson::text(m, "status").value_or(u"untested"_s);
            model.note = strictjson::text(m, "note");
            model.verifiedOn = strictjson::text(m, "verified_on");
            model.paperSizes = textEntries(m, "paper_sizes");
            model.connectionTypes = textEntries(m, "connection_types");
            result.models << model;
        }
    }
    return result;
}
}  // namespace

namespace PrinterCompatibilityApi {

QCoro::Task<PrinterCompatibilityResult> fetch(RequestClient& client) {
    const Query query{{u"platform"_s, u"windows"_s},
                      {u"app_version"_s, QString::fromLatin1(RequestClient::appVersionHeader)}};
    // Named first: g++ 12 destroys the default arguments' temporaries of a call inside a
    // co_await expression twice.
    QCoro::Task<HttpResponse> asking = client.get(u"api/mobile/printer-compatibility"_s, query);
    const HttpResponse r = co_await std::move(asking);
    // A success status other than 200 also ends here, but without a debug line.
    if (r.status != 200) {
        if (!r.isSuccess())
            qDebug().noquote() << u"PrinterCompatibilityApi.fetch failed: "_s +
                                      (r.errorText.isEmpty() ? u"status "_s + QString::number(r.status.value_or(0))
                                                             : r.errorText);
        co_return PrinterCompatibilityResult{};
    }
    try {
        co_return readCompatibility(r.json());
    } catch (const std::exception& e) {
        qDebug().noquote() << u"PrinterCompatibilityApi.fetch failed: "_s + QString::fromUtf8(e.what());
    }
    co_return PrinterCompatibilityResult{};
}

}  // namespace PrinterCompatibilityApi
