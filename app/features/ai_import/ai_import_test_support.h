/*
 * Supplies a scripted draft as JSON and a rig that is signed in as soon as it is built. A test
 * answers a route with the draft, drives the repository through repo(), then reads back what was
 * sent with bodyOf().
 */
#pragma once
// The rig of the AI import tests: the fake service, scripted, and a run signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/ai_import/data/ai_import_repository.h"

#include "shared/models/json_io.h"

namespace aiimporttest {

using testkit::Reply;

// Route patterns with {id} left unfilled; bodyOf() takes its route in the form the fake service
// records it.
inline const QString draftRoute = QStringLiteral("api/mobile/ai-support/drafts/{id}");
inline const QString extractRoute = QStringLiteral("api/mobile/ai-support/drafts/{id}/extract");
inline const QString confirmRoute = QStringLiteral("api/mobile/ai-support/drafts/{id}/confirm");

// A clients draft "d1" of three rows, ready, at the version given.
inline Json draftJson(const char* status = "ready", int version = 1, const char* id = "d1") {
    Json rows = Json::array();
    rows.push_back(Json{{"index", 0},
                        {"source_row", 2},
                        {"status", "create"},
                        {"fields", {{"name", "Ali"}, {"phone", "901234567"}, {"debt_amount", 1500}}},
                        {"low_confidence", {"phone"}}});
    rows.push_back(Json{{"index", 1},
                        {"source_row", 3},
                        {"status", "create"},
                        {"fields", {{"name", "Vali"}, {"phone", "907654321"}, {"debt_amount", 12.0}}}});
    // The error row has no debt_amount, and error rows are left out of totalDebt() anyway, so the
    // draft's debts are 1500 + 12 = 1512.
    rows.push_back(Json{{"index", 2},
                        {"source_row", 4},
                        {"status", "error"},
                        {"fields", {{"name", ""}, {"phone", "1"}}},
                        {"errors", {"Имя не указано"}}});
    // No "summary" is given, so the parser counts the rows: two to create, one in error.
    return Json{{"id", id},
                {"status", status},
                {"target", "clients"},
                {"file_name", "clients.xlsx"},
                {"version", version},
                {"options", {{"include_debts", false}}},
                {"quote", {{"feature", "ai_import"}, {"source", "wallet"}, {"units", 1}, {"amount", 1500}}},
                {"columns",
                 {{{"key", "name"}, {"label", "Имя"}},
                  {{"key", "phone"}, {"label", "Телефон"}},
                  {{"key", "debt_amount"}, {"label", "Долг"}}}},
                {"rows", rows}};
}

// Puts the draft under "data", the envelope that AiImportDraft::tryParse unwraps.
inline Json wrapped(Json draft) { return Json{{"data", std::move(draft)}}; }

struct Rig : shoptest::Rig {
    Rig() : shoptest::Rig(shoptest::RigOptions{.realtime = false}) { signIn(); }

    ai_import::AiImportRepository& repo() { return container().read(ai_import::aiImportRepositoryProvider); }

    // The JSON body of a recorded request: the latest for a negative nth, else the one at that
    // zero-based position, which must exist. With no requests the result is JSON null.
    Json bodyOf(QByteArrayView method, const QString& route, int nth = -1) const {
        const auto list = service.requests(method, route);
        if (list.isEmpty()) return nullptr;
        return (nth < 0 ? list.last() : list.at(nth)).json();
    }
};

}  // namespace aiimporttest
