#include "devserver/demo/ai_import.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

struct DemoDraft {
    Json json;
    qint64 confirmAt = 0;  // server time the running confirmation ends
    bool conflictNext = false;
    bool priceChangeNext = false;
};

Json freshDraft(const Request& r) {
    Json rows = Json::array();
    rows.push_back(Json{{"index", 0},
                        {"source_row", 2},
                        {"status", "create"},
                        {"fields", {{"name", "Aziz Karimov"}, {"phone", "+99890 12345"}, {"debt_amount", 1500000}}},
                        {"low_confidence", {"phone"}},
                        {"notes", {demoText(r, "Телефон читается плохо", "Telefon aniq o'qilmadi")}}});
    rows.push_back(
        Json{{"index", 1},
             {"source_row", 3},
             {"status", "create"},
             {"fields", {{"name", "Dilnoza Yusupova"}, {"phone", "+998935551122"}, {"debt_amount", 250000}}}});
    rows.push_back(Json{{"index", 2},
                        {"source_row", 4},
                        {"status", "create"},
                        {"fields", {{"name", "Bekzod Aliyev"}, {"phone", "+998977001020"}, {"debt_amount", 0}}}});
    rows.push_back(Json{{"index", 3},
                        {"source_row", 5},
                        {"status", "error"},
                        {"fields", {{"name", ""}, {"phone", "12"}, {"debt_amount", nullptr}}},
                        {"errors", {{"name", {demoText(r, "Имя не указано", "Ism ko'rsatilmagan")}}}}});
    return Json{{"id", demoAiImportDraftId},
                {"status", "ready"},
                {"target", "clients"},
                {"kind", "spreadsheet"},
                {"file_name", "mijozlar.xlsx"},
                {"version", 1},
                {"options", {{"include_debts", false}}},
                {"quote",
                 {{"feature", "ai_import"},
                  {"source", "wallet"},
                  {"units", 1},
                  {"amount", demoAiImportPrice},
                  {"currency", "UZS"}}},
                {"columns",
                 {{{"key", "name"}, {"label", demoText(r, "Имя", "Ism")}},
                  {{"key", "phone"}, {"label", demoText(r, "Телефон", "Telefon")}},
                  {{"key", "debt_amount"}, {"label", demoText(r, "Долг", "Qarz")}}}},
                {"rows", std::move(rows)}};
}

Reply draftReply(const Json& draft) { return Reply::json(200, Json{{"data", draft}}); }

void recount(Json& draft) {
    Json summary{{"create", 0}, {"update", 0}, {"skip", 0}, {"error", 0}};
    for (const Json& row : draft["rows"]) {
        const std::string s = row.value("status", "error");
        summary[summary.contains(s) ? s : "error"] = summary[summary.contains(s) ? s : "error"].get<int>() + 1;
    }
    draft["summary"] = summary;
}

// The import itself, once its 3 s are over: the rows to create become clients of the owned shop.
void finishIfDue(DemoWorld& world, DemoDraft& d, qint64 now) {
    if (d.json["status"] != "confirming" || now < d.confirmAt) return;
    int created = 0, skipped = 0, failed = 0;
    Json rowErrors = Json::array();
    for (const Json& row : d.json["rows"]) {
        const std::string s = row.value("status", "error");
        if (s == "skip")
            ++skipped;
        else if (s != "create") {
            ++failed;
            rowErrors.push_back(Json{{"row", row.value("source_row", 0)}, {"message", "Имя не указано"}});
        } else {
            DemoClient c;
            c.shopId = demoOwnedShopId;
            c.name = QString::fromStdString(row["fields"].value("name", ""));
            c.phone = QString::fromStdString(row["fields"].value("phone", ""));
            c.createdAt = c.updatedAt = now / 1000;
            world.ledger.addClient(c);
            ++created;
        }
    }
    d.json["status"] = "done";
    d.json["result"] =
        Json{{"created", created}, {"updated", 0}, {"skipped", skipped}, {"failed", failed}, {"row_errors", rowErrors}};
}

}  // namespace

void installDemoAiImport(DemoKit& kit) {
    auto drafts = std::make_shared<std::map<qint64, DemoDraft>>();
    Clock* clock = &kit.server().clock();
    auto draftOf = [drafts](const Request& r, qint64 user) -> DemoDraft* {
        if (r.params.value(u"id"_s) != QLatin1String(demoAiImportDraftId)) return nullptr;
        auto it = drafts->find(user);
        if (it == drafts->end()) {
            it = drafts->emplace(user, DemoDraft{freshDraft(r)}).first;
            recount(it->second.json);
        }
        return &it->second;
    };
    const auto missing = [] { return Reply::json(404, Json{{"message", "draft.not_found"}}); };

    kit.signedIn("GET", u"api/mobile/ai-support/drafts/{id}"_s,
                 [draftOf, clock, missing](DemoWorld& w, const Request& r, qint64 user) {
                     DemoDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     finishIfDue(w, *d, clock->nowMs());
                     return draftReply(d->json);
                 });
    kit.signedIn("PATCH", u"api/mobile/ai-support/drafts/{id}"_s,
                 [draftOf, missing](DemoWorld&, const Request& r, qint64 user) {
                     DemoDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     const Json body = r.json();
                     if (d->json["status"] != "ready") return Reply::json(409, Json{{"error", "draft.not_editable"}});
                     if (std::exchange(d->conflictNext, false) || body.value("version", -1) != d->json["version"]) {
                         d->json["version"] = d->json["version"].get<int>() + 1;
                         return Reply::json(409, Json{{"error", "draft.version_conflict"}});
                     }
                     for (const Json& edit : body.value("rows", Json::array())) {
                         for (Json& row : d->json["rows"]) {
                             if (row["index"] != edit.value("index", Json())) continue;
                             if (edit.contains("fields"))
                                 for (const auto& [k, v] : edit["fields"].items()) row["fields"][k] = v;
                             if (edit.contains("skip")) {
                                 if (edit["skip"] == true)
                                     row["status"] = "skip";
                                 else if (row["status"] == "skip")
                                     row["status"] = "create";
                             }
                             // A name typed into a row in error makes it one to create.
                             if (row["status"] == "error" && !row["fields"].value("name", "").empty()) {
                                 row["status"] = "create";
                                 row["errors"] = Json::array();
                             }
                         }
                     }
                     for (const char* key : {"include_debts", "stock_mode", "supplier_name", "include_balances"})
                         if (body.contains(key)) d->json["options"][key] = body[key];
                     d->json["version"] = d->json["version"].get<int>() + 1;
                     recount(d->json);
                     return draftReply(d->json);
                 });
    kit.signedIn("POST", u"api/mobile/ai-support/drafts/{id}/confirm"_s,
                 [draftOf, clock, missing](DemoWorld&, const Request& r, qint64 user) {
                     DemoDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     const Json body = r.json();
                     if (d->json["status"] != "ready" || body.value("version", -1) != d->json["version"])
                         return Reply::json(409, Json{{"error", "draft.version_conflict"}});
                     if (std::exchange(d->priceChangeNext, false)) {
                         d->json["quote"]["amount"] = d->json["quote"]["amount"].get<double>() + 500;
                         return Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}});
                     }
                     if (body.value("max_charge", 0.0) < d->json["quote"]["amount"].get<double>())
                         return Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}});
                     d->json["status"] = "confirming";
                     d->confirmAt = clock->nowMs() + demoAiImportConfirmMs;
                     return draftReply(d->json);
                 });
    kit.signedIn("POST", demoAiImportSwitchRoute, [drafts](DemoWorld&, const Request& r, qint64 user) {
        const Json body = r.json();
        DemoDraft& d = (*drafts)[user];
        if (d.json.is_null()) {
            d.json = freshDraft(r);
            recount(d.json);
        }
        d.conflictNext = body.value("conflict", false);
        d.priceChangeNext = body.value("price_change", false);
        return Reply::json(200, Json{{"success", true}});
    });
}

}  // namespace devserver
