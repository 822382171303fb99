// Replays kept returns writes of any shape as the return form restores them after a restart:
// the request, its body as posted and its status check, and the line mapping and follow-up
// bodies built from what the service sent. Beyond "no crash" it checks what they promise: a kept
// request restores only with a key and an object body, keeps both through another save, posts
// its body's members with the key last, and is checked only on the suffixes that have a status
// check; a mapping either posts every line, grouped by source, or none with a reason; a
// quantity passes only as plain digits above zero.
#include "features/returns/data/return_request.h"
#include "shared/models/fuzz_test_support.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <iterator>

using namespace fuzzkit;
using namespace Qt::StringLiterals;

namespace {

void checkPayload(const ReturnRequest& r) {
    const Json payload = r.payload();
    expect(payload.is_object() && !payload.empty());
    const auto last = std::prev(payload.end());
    expect(last.key() == "idempotency_key" && last.value() == Json(r.key().toStdString()));
    const std::optional<Json> body = parseJson(r.body().toStdString());
    expect(body && body->is_object());
    for (const auto& [key, value] : body->items())
        if (key != "idempotency_key") expect(payload.contains(key) && payload[key] == value);
    expect(payload.size() == body->size() + (body->contains("idempotency_key") ? 0 : 1));
}

void checkReconciliation(const ReturnRequest& r, const QString& suffix) {
    const std::optional<Json> check = r.reconciliation(suffix);
    static const QRegularExpression checked(u"\\A(/\\d+/refunds(/\\d+/cancel)?)?\\z"_s);
    if (!checked.match(suffix).hasMatch()) {
        expect(!check);
        return;
    }
    if (!check) return;  // an id beyond 64 bits
    const std::string operation = check->value("operation", "");
    expect(operation == (suffix.isEmpty() ? "create" : suffix.endsWith(u"/cancel") ? "refund_cancel" : "refund"));
    expect(check->value("idempotency_key", "") == r.key().toStdString());
    expect(check->value("payload", Json()) == r.payload());
    expect(check->contains("document_id") == (operation != "create"));
    expect(check->contains("refund_id") == (operation == "refund_cancel"));
}

void replay(const Json& kept, const std::optional<QString>& suffix) {
    const std::optional<ReturnRequest> r = ReturnRequest::restore(kept);
    const bool texts = kept.is_object() && kept.contains("key") && kept["key"].is_string() && kept.contains("body") &&
                       kept["body"].is_string();
    if (!r) {
        // Refused only for a missing text or a body that is no JSON object.
        if (texts) {
            const std::optional<Json> body = parseJson(kept["body"].get<std::string>());
            expect(!body || !body->is_object());
        }
        return;
    }
    expect(texts);
    expect(r->key() == QString::fromStdString(kept["key"].get<std::string>()));
    expect(r->body() == QString::fromStdString(kept["body"].get<std::string>()));
    const std::optional<ReturnRequest> again = ReturnRequest::restore(r->serialize());
    expect(again && again->key() == r->key() && again->body() == r->body());
    checkPayload(*r);
    for (const QString& s : {QString(), u"/12/refunds"_s, u"/12/refunds/5/cancel"_s, u"/linked"_s, u"/12/cancel"_s})
        checkReconciliation(*r, s);
    if (suffix) checkReconciliation(*r, *suffix);
}

void checkMapping(const Json& lines) {
    const LinkedMappingBuild built = linkedMappingDocuments(u"return", u"Singan"_s, lines);
    expect(!built.documents == !built.error.isEmpty());
    if (!built.documents) return;
    expect(lines.is_array() && !lines.empty());
    std::size_t items = 0;
    QSet<qint64> sources;
    for (const Json& document : *built.documents) {
        expect(document.value("kind", "") == "return" && document.value("reason", "") == "Singan");
        const qint64 source = document.at("source_id").get<qint64>();
        expect(!sources.contains(source));
        sources.insert(source);
        for (const Json& item : document.at("items")) {
            const Json& quantity = item.at("quantity");
            const std::optional<QString> text = jsonread::toText(quantity);
            expect(text && validReturnQuantity(*text));
            ++items;
        }
    }
    expect(items == lines.size());
}

void checkDecimal(const Json& v) {
    if (!v.is_string()) return;
    const QString text = QString::fromStdString(v.get<std::string>());
    static const QRegularExpression plain(u"\\A[0-9]+(\\.[0-9]{1,6})?\\z"_s);
    static const QRegularExpression zero(u"\\A[0.]*\\z"_s);
    expect(validReturnQuantity(text) == (plain.match(text).hasMatch() && !zero.match(text).hasMatch()));
}

void checkFollowUp(const Json& v) {
    const Json refund = linkedFollowUpBody(u"refund", Json(7), v);
    expect(refund.at("refund") == v && refund.at("parent_proposal_id") == Json(7));
    const Json reversal = linkedFollowUpBody(u"reverse", Json(7), v);
    const bool reason = v.is_object() && v.contains("reason");
    expect(reversal.at("reason") == (reason ? v.at("reason") : Json()));
}

void readAll(const Json& v) {
    // A record as the pending store keeps it: the request and the suffix it was posted on.
    std::optional<QString> suffix;
    if (v.is_object() && v.contains("suffix") && v["suffix"].is_string())
        suffix = QString::fromStdString(v["suffix"].get<std::string>());
    if (v.is_object() && v.contains("request")) replay(v["request"], suffix);
    replay(v, std::nullopt);
    checkMapping(v);
    checkDecimal(v);
    checkFollowUp(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
