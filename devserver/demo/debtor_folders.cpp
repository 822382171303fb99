/*
 * Serves the fake API routes for a shop's saved folder filters and for its client-list exports.
 * The route handlers share one extras object, which is also registered with the world so that its
 * contents are written out and read back with it. An export is created by a POST and then moves
 * towards ready as its status is requested; no timer or background work is involved. Once it is
 * ready, the status reply carries a download URL, and the file route builds the spreadsheet from
 * the ledger at that moment.
 */
#include "devserver/demo/debtor_folders.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct DemoExport {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 at = 0;
    // Drives the whole processing-to-completed change, and is saved with the world, so a
    // half-polled export resumes where it was.
    int polls = 0;  // status requests answered so far
};

// What the exports and the saved filters keep, with the world.
struct DemoFolderExtras {
    // Saved alongside the exports so that a restored world goes on numbering from here and doesn't
    // overwrite an existing export.
    qint64 nextExportId = 1;
    std::map<qint64, DemoExport> exports;
    // (shop, folder or 0) -> the filter as the program wrote it
    std::map<std::pair<qint64, qint64>, Json> filters;
};

// The extras as the world keeps them: an export with the status requests it has answered.
Json folderExtrasJson(const DemoFolderExtras& x) {
    Json exports = Json::array();
    // The positions id, shop, time, polls are the format: folderExtrasFrom reads them back by
    // index, so both must change together.
    for (const auto& [id, e] : x.exports) exports.push_back(Json::array({e.id, e.shopId, e.at, e.polls}));
    Json filters = Json::array();
    // The pair key is flattened into the first two elements, because a JSON object could only be
    // keyed by text.
    for (const auto& [key, filter] : x.filters) filters.push_back(Json::array({key.first, key.second, filter}));
    return Json{{"next_export_id", x.nextExportId}, {"exports", exports}, {"filters", filters}};
}

// Throws on a missing key, a short entry or a wrong kind. The result is built in a local value, so
// a failed read leaves nothing half filled.
DemoFolderExtras folderExtrasFrom(const Json& j) {
    DemoFolderExtras x;
    x.nextExportId = j.at("next_export_id").get<qint64>();
    for (const Json& e : j.at("exports")) {
        const DemoExport read{e.at(0).get<qint64>(), e.at(1).get<qint64>(), e.at(2).get<qint64>(), e.at(3).get<int>()};
        x.exports[read.id] = read;
    }
    for (const Json& f : j.at("filters")) {
        // The GET route hands a stored filter back as it is, so anything but an object is rejected
        // here, matching what the POST route lets in.
        if (!f.at(2).is_object()) throw std::runtime_error("a filter is not an object");
        x.filters[{f.at(0).get<qint64>(), f.at(1).get<qint64>()}] = f.at(2);
    }
    return x;
}

// Still being built for the first two status requests, then ready.
constexpr int exportPollsUntilReady = 2;

bool exportReady(const DemoExport& e) { return e.polls >= exportPollsUntilReady; }

// The path must match the file route installed below. Export 7 gives
// api/mobile/shops/exports/7/file/clients_7.xlsx, appended directly to the base URL, which
// therefore has to end with the slash.
QString exportFileUrl(const FakeServer& server, const DemoExport& e) {
    return server.baseUrl() + u"api/mobile/shops/exports/"_s + QString::number(e.id) + u"/file/clients_"_s +
           QString::number(e.id) + u".xlsx"_s;
}

// The list form of an export. Reading it doesn't count as a status request, so listing never moves
// an export forward.
Json exportJson(const DemoExport& e) {
    return Json{{"id", e.id},
                {"status", exportReady(e) ? "completed" : "processing"},
                {"created_at", demoTime(e.at)},
                {"error_message", Json()},
                {"file_path", exportReady(e) ? Json("exports/clients_" + std::to_string(e.id) + ".xlsx") : Json()}};
}

// The shop's clients by name: name, phone and balance in the main currency.
QByteArray clientListXlsx(const DemoWorld& w, const DemoShop& shop) {
    // Pointers into the ledger's own data, good only while the ledger stays unchanged, which holds
    // within this call.
    QList<const DemoClient*> clients;
    for (const auto& [id, c] : w.ledger.data().clients)
        if (c.shopId == shop.id) clients.push_back(&c);
    // Case is ignored, and clients whose names compare equal keep the order in which the ledger
    // lists them.
    std::stable_sort(clients.begin(), clients.end(), [](const DemoClient* a, const DemoClient* b) {
        return QString::compare(a->name, b->name, Qt::CaseInsensitive) < 0;
    });
    QList<QList<DemoCell>> rows;
    rows.push_back({{shop.name}});
    rows.push_back(
        {{u"Ism"_s}, {u"Telefon"_s}, {u"Balans ("_s + QString::fromUtf8(demoCurrencyCode(shop.mainCurrency)) + u')'}});
    for (const DemoClient* c : clients) {
        // Only the main currency is taken; a client's balances in other currencies don't appear in
        // the sheet.
        const DemoCents balance = w.ledger.totals(c->id).byCurrency.value(shop.mainCurrency).balance();
        rows.push_back({{c->name}, {c->phone}, {QString::fromStdString(demoMoney(balance)), true}});
    }
    return demoSheetXlsx(u"Mijozlar"_s, rows);
}

// Every key of a saved filter, of the kind the program writes.
bool filterBodyComplete(const Json& body) {
    if (!body.is_object()) return false;
    // Presence is tested before the kind, since indexing a const Json with an absent key is not
    // allowed. Only kinds are checked: an empty from_amount passes.
    const auto has = [&body](const char* key, bool (Json::*kind)() const noexcept) {
        return body.contains(key) && (body[key].*kind)();
    };
    // The key must be there even when no folder is meant; null then says so.
    const bool folder =
        body.contains("folder_id") && (body["folder_id"].is_null() || body["folder_id"].is_number_integer());
    return folder && has("sort_value", &Json::is_string) && has("sort_key", &Json::is_string) &&
           has("sort_asc", &Json::is_boolean) && has("from_amount", &Json::is_string) &&
           has("to_amount", &Json::is_string) && has("is_contacts_mode", &Json::is_boolean);
}

}  // namespace

void installDemoDebtorFolders(DemoKit& kit) {
    // Shared ownership, because the callbacks outlive this function and must all see the same
    // exports and filters.
    auto extras = std::make_shared<DemoFolderExtras>();
    // Loading assigns into the existing object instead of replacing the pointer, so handlers
    // already installed see the restored state. If parsing throws, the assignment isn't reached
    // and the old state stays.
    kit.world().keepPart(
        u"debtor_folder_extras"_s, [extras] { return folderExtrasJson(*extras); },
        [extras](const Json& j) { *extras = folderExtrasFrom(j); });
    FakeServer* server = &kit.server();

    // ---- saved folder filters ----
    kit.inShop("GET", u"api/mobile/shops/{shopId}/client-folder-filter"_s,
               [extras](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   // Without a usable folder id the lookup falls to key 0, the same key a POST
                   // with a null folder_id writes.
                   const qint64 folder = demoId(r.queryValue(u"folder_id"_s)).value_or(0);
                   const auto it = extras->filters.find({shop.id, folder});
                   return Reply::json(200, Json{{"data", it == extras->filters.end() ? Json() : it->second}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/client-folder-filter"_s,
               [extras](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const Json body = r.json();
                   if (!filterBodyComplete(body))
                       return demoInvalid(r, "folder_id", "Фильтр заполнен не полностью", "Filtr to'liq emas");
                   qint64 folder = 0;
                   // A named folder must exist and belong to this shop; a null one skips the check
                   // and keeps 0.
                   if (body["folder_id"].is_number_integer()) {
                       folder = body["folder_id"].get<qint64>();
                       const auto f = w.ledger.data().folders.find(folder);
                       if (f == w.ledger.data().folders.end() || f->second.shopId != shop.id)
                           return demoMessage(r, 404, "Папка не найдена", "Papka topilmadi");
                   }
                   // Replaces any earlier filter under the same key. The whole body is kept, extra
                   // keys included.
                   extras->filters[{shop.id, folder}] = body;
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Фильтр сохранён", "Filtr saqlandi")}, {"data", body}});
               });

    // ---- exports ----
    kit.inShop("GET", u"api/mobile/shops/{shopId}/exports"_s,
               [extras](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "export-data")) return *denied;
                   Json list = Json::array();
                   // Ids only grow, so walking the map backwards lists the newest export first.
                   for (auto it = extras->exports.rbegin(); it != extras->exports.rend(); ++it)
                       if (it->second.shopId == shop.id) list.push_back(exportJson(it->second));
                   return Reply::json(200, Json{{"data", list}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/exports"_s,
               [extras](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "export-data")) return *denied;
                   DemoExport e;
                   e.id = extras->nextExportId++;
                   e.shopId = shop.id;
                   e.at = w.ledger.nowSecs();
                   extras->exports[e.id] = e;
                   // The service names the new export as text.
                   return Reply::json(202, Json{{"message", demoText(r, "Экспорт создаётся", "Eksport tayyorlanmoqda")},
                                                {"export_id", std::to_string(e.id)}});
               });
    // These paths carry no shop id, so the shop is found through the export. An unusable or
    // unknown export id gives no shop.
    const auto exportShop = [extras](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> id = demoId(r.params.value(u"exportId"_s));
        const auto it = id ? extras->exports.find(*id) : extras->exports.end();
        return it != extras->exports.end() ? std::optional(it->second.shopId) : std::nullopt;
    };
    kit.ofShop("GET", u"api/mobile/shops/exports/{exportId}"_s, exportShop,
               [extras, server](DemoWorld& w, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"exportId"_s));
                   const auto it = id ? extras->exports.find(*id) : extras->exports.end();
                   // The lookup is repeated because the resolver passes on only the shop. A
                   // missing export and a missing shop both end in the same 404.
                   const DemoShop* shop = it != extras->exports.end() ? w.shop(it->second.shopId) : nullptr;
                   if (!shop) return demoMessage(r, 404, "Экспорт не найден", "Eksport topilmadi");
                   if (auto denied = demoDenied(r, *shop, "export-data")) return *denied;
                   // A reference, so that the increment below reaches the stored export. Refused
                   // requests have returned by now and don't count.
                   DemoExport& e = it->second;
                   // Taken before the increment: the first two requests see polls 0 and 1 and
                   // answer processing, the third sees 2 and answers completed. The list and the
                   // file route already treat the export as ready after the second.
                   const bool ready = exportReady(e);
                   ++e.polls;
                   return Reply::json(
                       200, Json{{"data",
                                  {{"id", e.id},
                                   {"status", ready ? "completed" : "processing"},
                                   {"download_url", ready ? Json(exportFileUrl(*server, e).toStdString()) : Json()}}}});
               });
    // The file itself: a plain download without the token, as the program fetches it.
    kit.open("GET", u"api/mobile/shops/exports/{exportId}/file/{name}"_s, [extras](DemoWorld& w, const Request& r) {
        const std::optional<qint64> id = demoId(r.params.value(u"exportId"_s));
        const auto it = id ? extras->exports.find(*id) : extras->exports.end();
        const DemoShop* shop = it != extras->exports.end() ? w.shop(it->second.shopId) : nullptr;
        // An export that is still processing answers like an unknown one. The name part of the
        // path isn't looked at; the id alone picks the export.
        if (!shop || !exportReady(it->second)) return Reply::empty(404);
        return Reply::text(200, clientListXlsx(w, *shop),
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    });
}

}  // namespace devserver
