/*
 * Makes the key and the fixed body text of a returns write, restores the pair from storage, and
 * derives from it both the payload to post and the question a status check asks. The body is kept
 * as text and parsed anew for each payload, so every resend starts from the same text under the
 * same key. The helpers after the class keep no state: they check decimals, group mapped lines
 * into one document per source and build the follow-ups of a linked return.
 */
#include "features/returns/data/return_request.h"

#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <array>

using namespace Qt::StringLiterals;

QString makeReturnKey() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    std::array<unsigned char, 16> bytes{};
    // Spreads each 32-bit word over four bytes, lowest first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // Overwrites the upper half with the version, 4: 0xAB becomes 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // Sets the top two bits to the UUID variant: 0xFF becomes 0xBF, so the fourth group starts
    // with 8, 9, a or b.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 gives the 8-4-4-4-12 grouping; 32 digits and 4
        // hyphens fill the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += u'-';
        out += QChar(digits[bytes[i] >> 4]);
        out += QChar(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// ---- ReturnRequest ----

ReturnRequest::ReturnRequest(QString key, QString body)
    : key_(std::move(key)), body_(std::move(body)), flight_(std::make_shared<Flight>()) {}

// Anything but an object is replaced by an empty one, since payload() needs an object to put the
// key into.
ReturnRequest::ReturnRequest(const Json& body)
    : ReturnRequest(makeReturnKey(), QString::fromStdString((body.is_object() ? body : Json::object()).dump())) {}

std::optional<ReturnRequest> ReturnRequest::restore(const Json& serialized) {
    if (!serialized.is_object()) return std::nullopt;
    const auto key = serialized.find("key");
    const auto body = serialized.find("body");
    if (key == serialized.end() || body == serialized.end() || !key->is_string() || !body->is_string())
        return std::nullopt;
    // A body that is no object could never be posted as one.
    const std::optional<Json> decoded = parseJson(body->get_ref<const std::string&>());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    // Keeps the stored key instead of making one, so a resend after a restart is still the same
    // operation. The shared send state starts empty, so an answer received before is not
    // remembered.
    return ReturnRequest(QString::fromStdString(key->get<std::string>()),
                         QString::fromStdString(body->get<std::string>()));
}

Json ReturnRequest::serialize() const {
    Json out = Json::object();
    out["key"] = key_.toStdString();
    out["body"] = body_.toStdString();
    return out;
}

Json ReturnRequest::payload() const {
    Json out = parseJson(body_.toStdString()).value_or(Json::object());
    if (!out.is_object()) out = Json::object();
    // Assigning over an existing member would leave it in its old place; erasing it first moves
    // the key to the end.
    out.erase("idempotency_key");  // set last, over any of the body's own
    out["idempotency_key"] = key_.toStdString();
    return out;
}

// The suffix decides the operation: an empty one is "create" and carries no ids, "/12/refunds" is
// "refund" on document 12, and "/12/refunds/5/cancel" is "refund_cancel" with refund 5.
// "/12/cancel" fits neither pattern and gives none.
std::optional<Json> ReturnRequest::reconciliation(QStringView suffix) const {
    // \z: "$" would also let a suffix end in a line break.
    static const QRegularExpression refund(u"\\A/(\\d+)/refunds\\z"_s);
    static const QRegularExpression refundCancel(u"\\A/(\\d+)/refunds/(\\d+)/cancel\\z"_s);
    const QString text = suffix.toString();
    std::optional<qint64> documentId;
    std::optional<qint64> refundId;
    // Stays null when nothing fits. It is compared through string_view further down, because
    // comparing the pointers would not compare the text.
    const char* operation = nullptr;
    if (text.isEmpty()) {
        operation = "create";
    } else if (const auto m = refund.match(text); m.hasMatch()) {
        operation = "refund";
        documentId = jsonread::integerTextToInt(m.capturedView(1));
    } else if (const auto c = refundCancel.match(text); c.hasMatch()) {
        operation = "refund_cancel";
        documentId = jsonread::integerTextToInt(c.capturedView(1));
        refundId = jsonread::integerTextToInt(c.capturedView(2));
    }
    // An id beyond 64 bits names no document of ours.
    if (!operation || (std::string_view(operation) != "create" && !documentId) ||
        (std::string_view(operation) == "refund_cancel" && !refundId))
        return std::nullopt;
    Json out = Json::object();
    out["operation"] = operation;
    out["idempotency_key"] = key_.toStdString();
    out["payload"] = payload();
    if (documentId) out["document_id"] = *documentId;
    if (refundId) out["refund_id"] = *refundId;
    return out;
}

// ---- Pure helpers ----

bool validReturnDecimal(QStringView text, int maxFraction) {
    if (text.isEmpty() || maxFraction < 1) return false;
    // Compares with the ASCII range, as QChar::isDigit() would also accept the digits of other
    // scripts.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    while (i < text.size() && isDigit(text[i])) ++i;
    // At least one digit must stand before the point, so ".5" is refused.
    if (i == 0) return false;
    if (i < text.size()) {
        if (text[i] != u'.') return false;
        const qsizetype fractionStart = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        const qsizetype places = i - fractionStart;
        // With two places allowed "1.25" passes, while "1." has too few, "1.255" too many and
        // "1.2x" leaves a character over.
        if (i != text.size() || places < 1 || places > maxFraction) return false;
    }
    // By now the text holds only digits and at most one point, so any other character is a digit
    // above zero; "0.00" finds none and is refused.
    for (QChar c : text)
        if (c != u'0' && c != u'.') return true;
    return false;
}

// All or nothing: the first unusable line returns the error and drops the documents built so far,
// so a partial mapping is never returned.
LinkedMappingBuild linkedMappingDocuments(QStringView kind, const QString& reason, const Json& lines) {
    static const QString lineError = u"Every proposal line needs a source and quantity"_s;
    if (!lines.is_array()) return {nullptr, lineError};
    Json documents = Json::array();
    // Runs parallel to documents: the same index means the same source in both, so they must grow
    // together.
    QList<qint64> sources;  // the source of each document, in order
    for (const Json& line : lines) {
        const auto integer = [&line](const char* key) -> std::optional<qint64> {
            if (!line.is_object()) return std::nullopt;
            const auto it = line.find(key);
            // An id sent as the text "5" or as 5.0 is not an integer here and makes the whole line
            // fail.
            if (it == line.end() || !it->is_number_integer()) return std::nullopt;
            return jsonread::numberToInt(*it);
        };
        const std::optional<qint64> sourceId = integer("source_id");
        const std::optional<qint64> itemId = integer("source_item_id");
        const std::optional<qint64> proposalItemId = integer("proposal_source_item_id");
        const Json* quantity = line.is_object() ? jsonread::field(line, "quantity") : nullptr;
        const QString quantityText = quantity ? jsonread::toText(*quantity).value_or(QString()) : QString();
        if (!sourceId || !itemId || !proposalItemId || !validReturnDecimal(quantityText, returnQuantityPlaces))
            return {nullptr, lineError};
        // Lines with sources 7, 9, 7 give two documents: the first holds the first and third
        // items, the second holds the other.
        qsizetype at = sources.indexOf(*sourceId);
        if (at < 0) {
            Json document = Json::object();
            document["kind"] = kind.toString().toStdString();
            document["source_id"] = *sourceId;
            document["reason"] = reason.toStdString();
            document["items"] = Json::array();
            documents.push_back(std::move(document));
            sources << *sourceId;
            at = sources.size() - 1;
        }
        const auto textOr = [&line](const char* key, const char* fallback) -> Json {
            // The line is known to be an object here, since otherwise its ids would have been
            // missing. A null counts as absent and takes the fallback.
            const auto it = line.find(key);
            return it == line.end() || it->is_null() ? Json(fallback) : *it;
        };
        Json item = Json::object();
        item["source_item_id"] = *itemId;
        item["proposal_source_item_id"] = *proposalItemId;
        // Sends the value as it was received, number or text; the converted text served only for
        // the check.
        item["quantity"] = *quantity;
        item["unit_mode"] = textOr("unit_mode", "original");
        item["condition"] = textOr("condition", "sellable");
        documents[size_t(at)]["items"].push_back(std::move(item));
    }
    // Reached only for an empty list, since each accepted line belongs to some document.
    if (documents.empty()) return {nullptr, u"No mapped lines"_s};
    return {std::make_shared<const Json>(std::move(documents)), {}};
}

Json linkedFollowUpBody(QStringView operation, const Json& parentId, const Json& dialogResult) {
    Json body = Json::object();
    body["operation"] = operation.toString().toStdString();
    body["parent_proposal_id"] = parentId;
    if (operation == u"refund") {
        body["refund"] = dialogResult;
    } else {
        const auto reason = dialogResult.is_object() ? dialogResult.find("reason") : dialogResult.end();
        // Any operation but "refund" comes here. The key is always written, as null when the
        // dialog gave no reason.
        body["reason"] = dialogResult.is_object() && reason != dialogResult.end() ? *reason : Json();
    }
    return body;
}
