/*
 * Turns the service's JSON into the assistant's chat types and builds the messages the program
 * makes itself. Two manners of reading work side by side: the tryParse and listFrom readers leave
 * out what they cannot use, while the fromJson readers throw ParseError when a field they insist
 * on has the wrong type. A history runs through the strict readers down to each message, and the
 * message hands its buttons and charges to the tolerant ones, so a bad button costs only itself. A
 * button's params stay raw JSON and are interpreted when a typed accessor asks for one.
 */
#include "features/ai_support/data/ai_support_actions.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "features/ai_support/data/ai_support_repository.h"
#include "shared/format/number_text.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

// A function-local static, so the reference stays valid after the call and paramsJson() can hand
// it out.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// A missing key and a value of another type give the same nothing, so the tolerant readers need
// one check. An empty text is still returned as a text.
std::optional<QString> textOf(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The closed list of actions a navigate button may carry, matched exactly and by case. tryParse
// drops a button with any other action, so a new one must be added here before it can reach the
// chat.
bool isNavigateAction(const QString& a) {
    static const QStringList known{u"create_client"_s,   u"add_debt"_s,       u"open_client"_s,
                                   u"create_supplier"_s, u"create_product"_s, u"import_clients"_s};
    return known.contains(a);
}

}  // namespace

// Either route may still give nothing, for instance when a number does not fit 64 bits. Booleans,
// null, lists and objects fall through to the last return.
std::optional<qint64> aiReadInt(const Json& value) {
    if (value.is_number()) return jsonread::numberToInt(value);
    if (value.is_string()) return jsonread::integerTextToInt(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

std::optional<double> aiReadNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    // An integer or a decimal with a point; "1 500" and "1e3" are no numbers here.
    static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A very long run of digits fits the pattern and still overflows a double, so the result is
    // checked again.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Blanks go from inside the text as well as from its ends, so "1 500" reaches the parser as
// "1500", while aiReadNumber refuses the same text.
std::optional<double> aiActionAmount(const Json& value) {
    std::optional<double> n;
    if (value.is_number()) {
        n = value.get<double>();
    } else if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>());
        text.removeIf([](QChar c) { return c.isSpace(); });
        n = format::parseNumberLiteral(text);
    }
    // Zero counts as no amount, so a caller that gets a value needs no sign check of its own.
    if (!n || !std::isfinite(*n) || *n <= 0) return std::nullopt;
    return n;
}

// A blank text gives nothing, so the caller sees a blank param and a missing one alike. A number
// sent without quotes is still usable as text.
std::optional<QString> aiActionText(const Json& value) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    if (value.is_number_integer()) return format::integerText(value.get<qint64>());
    if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
    if (value.is_number_float()) return format::plainNumberText(value.get<double>());
    return std::nullopt;
}

// params is null in an action that was not built by tryParse; the shared empty object lets the
// accessors search without a null check. The reference may point into params, so it must not
// outlive them.
const Json& AiChatAction::paramsJson() const { return params ? *params : emptyObject(); }

namespace {

// Answers a missing key with a shared null, which aiActionText and aiActionAmount both turn into
// nothing, so textParam and amountParam need no case for absence.
const Json& paramOf(const Json& params, const char* key) {
    static const Json none;
    auto it = params.find(key);
    return it == params.end() ? none : *it;
}

}  // namespace

std::optional<QString> AiChatAction::textParam(const char* key) const {
    return aiActionText(paramOf(paramsJson(), key));
}

std::optional<double> AiChatAction::amountParam(const char* key) const {
    return aiActionAmount(paramOf(paramsJson(), key));
}

// amountParam cannot tell an absent price from an unusable one, so the raw value is looked at
// first. Price 0 with sale_price 500 gives nothing; price null with sale_price 500 gives 500.
std::optional<double> AiChatAction::productPrice() const {
    const Json& price = paramOf(paramsJson(), "price");
    return price.is_null() ? amountParam("sale_price") : aiActionAmount(price);
}

// Goes through the amount reader, so a quoted "12" works and 12.7 is cut to 12. The amount 0.5 is
// positive but would be cut to 0, which is why the bound is 1.
std::optional<qint64> AiChatAction::shopId() const {
    const std::optional<double> shop = amountParam("shop_id");
    // 2^63 and above hold no id: the cast would not be defined.
    if (!shop || *shop < 1 || *shop >= 9223372036854775808.0) return std::nullopt;
    return qint64(*shop);
}

// Zero and negative ids come back as they are; tryParse does the range check for the actions that
// need a client.
std::optional<qint64> AiChatAction::clientId() const {
    const Json& p = paramsJson();
    auto it = p.find("client_id");
    return it == p.end() ? std::nullopt : aiReadInt(*it);
}

// Type and label are required of both kinds, then each kind fills its own fields: review_import a
// draftId, navigate an action and its params. Anything unusable gives nothing, which listFrom
// takes as a skip.
std::optional<AiChatAction> AiChatAction::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto type = textOf(value, "type");
    const auto label = textOf(value, "label");
    if (!type || !label || label->trimmed().isEmpty()) return std::nullopt;
    AiChatAction out;
    out.type = *type;
    out.label = label->trimmed();
    if (*type == u"review_import") {
        auto it = value.find("draft_id");
        if (it == value.end()) return std::nullopt;
        // Stays empty when draft_id is null, a boolean, a list or an object, so the single isEmpty
        // check covers a wrong type and an empty text.
        QString draft;
        if (it->is_string())
            draft = QString::fromStdString(it->get<std::string>());
        else if (it->is_number())
            draft = jsonread::numberText(*it);
        if (draft.isEmpty()) return std::nullopt;
        out.draftId = draft;
        // Keeps the rule that a parsed action has non-null params.
        out.params = std::make_shared<const Json>(Json::object());
        return out;
    }
    if (*type != u"navigate") return std::nullopt;
    const auto action = textOf(value, "action");
    if (!action || !isNavigateAction(*action)) return std::nullopt;
    auto params = value.find("params");
    out.action = *action;
    // Params that are missing or no object become an empty object, so the button survives unless
    // its action needs something from them. Copies of the action share this one JSON value.
    out.params = std::make_shared<const Json>(params != value.end() && params->is_object() ? *params : Json::object());
    // These two actions work on an existing client, so a missing, unreadable, zero or negative
    // client_id drops the button. The check must follow the assignment of params, since clientId()
    // reads them from out.
    if (*action == u"add_debt" || *action == u"open_client")
        if (out.clientId().value_or(0) < 1) return std::nullopt;
    return out;
}

QList<AiChatAction> AiChatAction::listFrom(const Json& value) {
    QList<AiChatAction> out;
    if (!value.is_array()) return out;
    for (const Json& item : value) {
        // The limit counts accepted buttons, not entries: one bad entry followed by four good ones
        // gives the first three good ones.
        if (auto a = tryParse(item)) out.push_back(std::move(*a));
        if (out.size() == 3) break;
    }
    return out;
}

// Only feature and source are required; the other fields fall back one by one, so a charge is not
// lost over a bad number.
std::optional<AiCharge> AiCharge::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto feature = textOf(value, "feature");
    const auto source = textOf(value, "source");
    if (!feature || !source) return std::nullopt;
    AiCharge out;
    out.feature = *feature;
    out.source = *source;
    // A missing or empty currency leaves the struct's default, so a parsed charge never has an
    // empty one.
    if (auto c = textOf(value, "currency"); c && !c->isEmpty()) out.currency = *c;
    if (auto it = value.find("units"); it != value.end()) out.units = aiReadInt(*it).value_or(0);
    if (auto it = value.find("amount"); it != value.end()) out.amount = aiReadNumber(*it).value_or(0);
    // Stays empty when unreadable instead of becoming 0, so an unknown quota is not taken for a
    // used-up one.
    if (auto it = value.find("quota_left"); it != value.end()) out.quotaLeft = aiReadInt(*it);
    return out;
}

// Unlike the buttons, charges have no upper count.
QList<AiCharge> AiCharge::listFrom(const Json& value) {
    QList<AiCharge> out;
    if (!value.is_array()) return out;
    for (const Json& item : value)
        if (auto c = tryParse(item)) out.push_back(std::move(*c));
    return out;
}

// An object with neither field still gives a suggestion, with both parts empty.
std::optional<AiImportSuggestion> AiImportSuggestion::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    return AiImportSuggestion{textOf(value, "stock_mode"), textOf(value, "reason")};
}

// ---- The answers' readers, declared with the REST calls ----

namespace {

// Treats an explicit null as an absent key, so the strict readers throw only over a real value of
// the wrong type. The pointer leads into o and must not outlive it.
const Json* present(const Json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// The text is returned untrimmed and may be empty. A throw here fails the whole object being read.
std::optional<QString> strictText(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw ParseError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(v->get<std::string>());
}

// Stricter than aiReadInt: a quoted "5" throws. A number out of range throws too, so it cannot
// pass for an absent field.
std::optional<qint64> strictTruncated(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) throw ParseError(std::string("\"") + key + "\" must be a number");
    auto n = jsonread::numberToInt(*v);
    if (!n) throw ParseError(std::string("\"") + key + "\" is out of range");
    return n;
}

// Never throws: a missing key, the text "true" or the number 1 all count as false.
bool isTrue(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// There is no default role; a missing or unknown one fails the message and with it the history.
ChatRole roleOf(const Json& o) {
    auto it = o.find("role");
    if (it != o.end() && it->is_string()) {
        const std::string& r = it->get_ref<const std::string&>();
        if (r == "user") return ChatRole::user;
        if (r == "assistant") return ChatRole::assistant;
        if (r == "operator") return ChatRole::operator_;
    }
    throw ParseError("\"role\" must be user, assistant or operator");
}

}  // namespace

// Leaves id and createdAt empty, as the service has not named the message yet; withServerId can
// supply the id.
ChatMessagePtr ChatMessage::user(QString text, std::optional<QString> attachmentName,
                                 std::optional<QString> imagePath) {
    auto m = std::make_shared<ChatMessage>();
    m->role = ChatRole::user;
    m->content = std::move(text);
    m->attachmentName = std::move(attachmentName);
    m->imagePath = std::move(imagePath);
    return m;
}

ChatMessagePtr ChatMessage::assistant(QString answer, QList<AiChatAction> actions, QList<AiCharge> charges) {
    auto m = std::make_shared<ChatMessage>();
    m->role = ChatRole::assistant;
    m->content = std::move(answer);
    m->actions = std::move(actions);
    m->charges = std::move(charges);
    return m;
}

// The failure stands in the thread as an assistant message, with the question and the upload ids
// kept beside it for another try. fileId and imageId share a type, so swapped arguments would
// compile.
ChatMessagePtr ChatMessage::failedReply(QString question, std::optional<qint64> fileId,
                                        std::optional<QString> attachmentName, std::optional<qint64> imageId,
                                        std::optional<QString> imagePath, QString text) {
    auto m = std::make_shared<ChatMessage>();
    m->role = ChatRole::assistant;
    m->content = std::move(text);
    m->failed = true;
    m->retryText = std::move(question);
    m->retryFileId = fileId;
    m->retryImageId = imageId;
    m->imagePath = std::move(imagePath);
    m->attachmentName = std::move(attachmentName);
    return m;
}

// Messages are shared as const, so the id goes on a copy and the caller has to put the new pointer
// in place of the old one. Passing nothing clears the id.
ChatMessagePtr ChatMessage::withServerId(std::optional<qint64> serverId) const {
    auto m = std::make_shared<ChatMessage>(*this);
    m->id = serverId;
    return m;
}

// Strict about id, rating_token, role and content; is_fallback, actions and charges never make it
// throw.
ChatMessage ChatMessage::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("a message must be an object");
    ChatMessage m;
    auto id = map.find("id");
    if (id == map.end() || !id->is_number()) throw ParseError("a message needs a numeric \"id\"");
    m.id = jsonread::numberToInt(*id);
    // A number may still not fit 64 bits; throwing keeps the rule that a parsed message has an id.
    if (!m.id) throw ParseError("\"id\" is out of range");
    m.ratingToken = strictText(map, "rating_token");
    m.role = roleOf(map);
    m.content = strictText(map, "content").value_or(QString());
    m.isFallback = isTrue(map, "is_fallback");
    if (auto it = map.find("created_at"); it != map.end()) m.createdAt = parseDate(*it);
    if (auto it = map.find("actions"); it != map.end()) m.actions = AiChatAction::listFrom(*it);
    if (auto it = map.find("charges"); it != map.end()) m.charges = AiCharge::listFrom(*it);
    return m;
}

// An object without the flags gives both as false, while a value that is no object gives nothing,
// which keeps "unknown" apart from "not offered".
std::optional<AiSupportCapabilities> AiSupportCapabilities::maybeFromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    return AiSupportCapabilities{isTrue(value, "files"), isTrue(value, "actions")};
}

AiSupportHistory AiSupportHistory::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("messages");
    AiSupportHistory h;
    h.channel = strictText(map, "channel");
    if (auto it = map.find("capabilities"); it != map.end()) h.capabilities = AiSupportCapabilities::maybeFromJson(*it);
    // contains() is also true for an explicit null, so null sets the flag without an id and a
    // missing key leaves both unset. awaitingReplyTo alone could not tell these apart.
    h.hasAwaitingReplyTo = map.contains("awaiting_reply_to");
    h.awaitingReplyTo = strictTruncated(map, "awaiting_reply_to");
    // A missing or null list is an empty history, but any other non-list throws.
    if (const Json* list = present(map, "messages")) {
        if (!list->is_array()) throw ParseError("\"messages\" must be a list");
        h.messages.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            h.messages.push_back(std::make_shared<const ChatMessage>(ChatMessage::fromJson(item)));
    }
    return h;
}

// A missing count reads as 0; a count that is not a number throws.
AiSupportUnread AiSupportUnread::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("unread");
    return AiSupportUnread{strictText(map, "channel"), strictTruncated(map, "unread_count").value_or(0)};
}

AiSupportAnswer AiSupportAnswer::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("\"data\" must be an object");
    AiSupportAnswer a;
    a.userMessageId = strictTruncated(map, "user_message_id");
    a.assistantMessageId = strictTruncated(map, "assistant_message_id");
    a.ratingToken = strictText(map, "rating_token");
    a.answer = strictText(map, "answer");
    a.question = strictText(map, "question");
    // Another type leaves imageUsed empty, not false.
    if (auto it = map.find("image_used"); it != map.end() && it->is_boolean()) a.imageUsed = it->get<bool>();
    if (auto it = map.find("status"); it != map.end() && it->is_string()) a.queued = it->get<std::string>() == "queued";
    const Json* nested = present(map, "assistant_message");
    // The nested message is only a second place to look for the lists, so a wrong type here is
    // ignored, not thrown on.
    if (nested && !nested->is_object()) nested = nullptr;
    // The top level wins. A null there falls through to the nested message, but an empty list is a
    // value and hides the nested one.
    auto listOf = [&](const char* key) -> const Json* {
        if (const Json* v = present(map, key)) return v;
        if (nested) return present(*nested, key);
        return nullptr;
    };
    if (const Json* v = listOf("actions")) a.actions = AiChatAction::listFrom(*v);
    if (const Json* v = listOf("charges")) a.charges = AiCharge::listFrom(*v);
    return a;
}

// Writes only three of the fields, so ids, rating token, lists and queued do not survive a round
// trip. Absent values go out as null, which fromJson reads back as absent.
Json AiSupportAnswer::toJson() const {
    Json j = Json::object();
    j["answer"] = answer ? Json(answer->toStdString()) : Json(nullptr);
    j["question"] = question ? Json(question->toStdString()) : Json(nullptr);
    j["image_used"] = imageUsed ? Json(*imageUsed) : Json(nullptr);
    return j;
}

AiSupportResponse AiSupportResponse::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("the answer must be an object");
    AiSupportResponse r;
    // Only the type is checked: a reply with success false is read like any other, and the caller
    // has to look at the flag.
    if (const Json* v = present(map, "success")) {
        if (!v->is_boolean()) throw ParseError("\"success\" must be a bool");
        r.success = v->get<bool>();
    }
    r.message = strictText(map, "message");
    if (const Json* d = present(map, "data")) r.data = AiSupportAnswer::fromJson(*d);
    return r;
}

Json AiSupportResponse::toJson() const {
    Json j = Json::object();
    j["success"] = success ? Json(*success) : Json(nullptr);
    j["message"] = message ? Json(message->toStdString()) : Json(nullptr);
    j["data"] = data ? data->toJson() : Json(nullptr);
    return j;
}

// Reads from "data" when that is an object and from the value itself otherwise, so a wrapped and a
// bare reply both work.
std::optional<AiSupportUploadedFile> AiSupportUploadedFile::tryParse(const Json& value, QString fallbackName) {
    if (!value.is_object()) return std::nullopt;
    const Json* from = &value;
    if (auto d = value.find("data"); d != value.end() && d->is_object()) from = &*d;
    std::optional<qint64> id;
    auto it = from->find("file_id");
    if (it != from->end()) {
        if (it->is_number())
            id = jsonread::numberToInt(*it);
        else if (it->is_string())
            id = jsonread::integerTextToInt(QString::fromStdString(it->get<std::string>()));
    }
    // Without an id the upload cannot be referred to later, so nothing is returned.
    if (!id) return std::nullopt;
    AiSupportUploadedFile out{*id, std::move(fallbackName)};
    // Only a non-empty name replaces the fallback, so the result is nameless only if the fallback
    // was empty.
    if (auto n = from->find("name"); n != from->end() && n->is_string() && !n->get<std::string>().empty())
        out.name = QString::fromStdString(n->get<std::string>());
    return out;
}

// A body without a usable "data" is searched as an empty object, so each bad shape ends in the
// same ParseError as a blank text.
AiTranscript AiSupportRepository::transcriptOf(const Json& body) {
    static const Json empty = Json::object();
    const Json* data = &empty;
    if (body.is_object())
        if (auto d = body.find("data"); d != body.end() && d->is_object()) data = &*d;
    AiTranscript t;
    if (auto it = data->find("text"); it != data->end() && it->is_string())
        t.text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (t.text.isEmpty()) throw ParseError("empty transcript");
    // voice_id is optional: one of another type is ignored and the transcript still counts.
    if (auto it = data->find("voice_id"); it != data->end() && it->is_number_integer())
        t.voiceId = jsonread::numberToInt(*it);
    return t;
}

}  // namespace ai_support
