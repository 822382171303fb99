#include "features/ai_support/data/ai_support_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/uploads/upload_repository.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

const Json* present(const Json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> strictText(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw ParseError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> strictTruncated(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) throw ParseError(std::string("\"") + key + "\" must be a number");
    auto n = jsonread::numberToInt(*v);
    if (!n) throw ParseError(std::string("\"") + key + "\" is out of range");
    return n;
}

bool isTrue(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

bool ok(const Json& body) { return body.is_object() && isTrue(body, "success"); }

const Json& dataMap(const Json& body, const char* what) {
    if (!ok(body)) throw ParseError(what);
    auto it = body.find("data");
    if (it == body.end() || !it->is_object()) throw ParseError(what);
    return *it;
}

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

// Upload progress only with a known total.
std::function<void(qint64, qint64)> progressOf(AiProgress onProgress) {
    if (!onProgress) return {};
    return [onProgress = std::move(onProgress)](qint64 sent, qint64 total) {
        if (total > 0) onProgress(double(sent) / double(total));
    };
}

// A file removed since it was picked: a failure without a status, and nothing is sent.
template <class T>
std::optional<ApiResult<T>> unreadable(const QString& path) {
    if (auto f = unreadableFileFailure(path)) return ApiResult<T>(*f);
    return std::nullopt;
}

}  // namespace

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

ChatMessagePtr ChatMessage::withServerId(std::optional<qint64> serverId) const {
    auto m = std::make_shared<ChatMessage>(*this);
    m->id = serverId;
    return m;
}

ChatMessage ChatMessage::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("a message must be an object");
    ChatMessage m;
    auto id = map.find("id");
    if (id == map.end() || !id->is_number()) throw ParseError("a message needs a numeric \"id\"");
    m.id = jsonread::numberToInt(*id);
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

std::optional<AiSupportCapabilities> AiSupportCapabilities::maybeFromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    return AiSupportCapabilities{isTrue(value, "files"), isTrue(value, "actions")};
}

AiSupportHistory AiSupportHistory::fromJson(const Json& map) {
    if (!map.is_object()) throw ParseError("messages");
    AiSupportHistory h;
    h.channel = strictText(map, "channel");
    if (auto it = map.find("capabilities"); it != map.end()) h.capabilities = AiSupportCapabilities::maybeFromJson(*it);
    h.hasAwaitingReplyTo = map.contains("awaiting_reply_to");
    h.awaitingReplyTo = strictTruncated(map, "awaiting_reply_to");
    if (const Json* list = present(map, "messages")) {
        if (!list->is_array()) throw ParseError("\"messages\" must be a list");
        h.messages.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            h.messages.push_back(std::make_shared<const ChatMessage>(ChatMessage::fromJson(item)));
    }
    return h;
}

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
    if (auto it = map.find("image_used"); it != map.end() && it->is_boolean()) a.imageUsed = it->get<bool>();
    if (auto it = map.find("status"); it != map.end() && it->is_string()) a.queued = it->get<std::string>() == "queued";
    const Json* nested = present(map, "assistant_message");
    if (nested && !nested->is_object()) nested = nullptr;
    auto listOf = [&](const char* key) -> const Json* {
        if (const Json* v = present(map, key)) return v;
        if (nested) return present(*nested, key);
        return nullptr;
    };
    if (const Json* v = listOf("actions")) a.actions = AiChatAction::listFrom(*v);
    if (const Json* v = listOf("charges")) a.charges = AiCharge::listFrom(*v);
    return a;
}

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
    if (!id) return std::nullopt;
    AiSupportUploadedFile out{*id, std::move(fallbackName)};
    if (auto n = from->find("name"); n != from->end() && n->is_string() && !n->get<std::string>().empty())
        out.name = QString::fromStdString(n->get<std::string>());
    return out;
}

AiSupportHistory AiSupportRepository::historyOf(const Json& body) {
    return AiSupportHistory::fromJson(dataMap(body, "messages"));
}

AiTranscript AiSupportRepository::transcriptOf(const Json& body) {
    static const Json empty = Json::object();
    const Json* data = &empty;
    if (body.is_object())
        if (auto d = body.find("data"); d != body.end() && d->is_object()) data = &*d;
    AiTranscript t;
    if (auto it = data->find("text"); it != data->end() && it->is_string())
        t.text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (t.text.isEmpty()) throw ParseError("empty transcript");
    if (auto it = data->find("voice_id"); it != data->end() && it->is_number_integer())
        t.voiceId = jsonread::numberToInt(*it);
    return t;
}

QCoro::Task<AiAskResult> AiSupportRepository::ask(QString message, QString language, std::optional<qint64> imageId,
                                                  std::optional<qint64> voiceId, std::optional<qint64> fileId) {
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["language"] = language.toStdString();
    if (imageId) body["image_id"] = *imageId;
    if (voiceId) body["voice_id"] = *voiceId;
    if (fileId) body["file_id"] = *fileId;
    auto request = [body](RequestClient& c) {
        RequestOptions options;
        options.retry = false;
        return c.post(u"api/mobile/ai-support"_s, body, {}, options);
    };
    auto parse = [](const Json& reply) {
        if (!reply.is_object()) throw ParseError("the answer must be an object");
        return AiSupportResponse::fromJson(reply);
    };
    ApiResult<AiSupportResponse> r = co_await api_.call(request, parse);
    AiAskResult out;
    if (r.isSuccess()) {
        out.response = r.takeData();
        out.statusCode = 200;
        co_return out;
    }
    out.failure = r.failure();
    out.statusCode = r.failure().statusCode.value_or(0);
    // A refused question may still name the stored message.
    if (const auto& raw = r.failure().raw; raw && raw->is_object()) {
        try {
            out.response = AiSupportResponse::fromJson(Json(*raw));
        } catch (const std::exception&) {
            out.response.reset();
        }
    }
    co_return out;
}

QCoro::Task<ApiResult<AiSupportHistory>> AiSupportRepository::messages(std::optional<qint64> afterId) {
    Query query;
    if (afterId) query.push_back({u"after_id"_s, QString::number(*afterId)});
    auto request = [query](RequestClient& c) {
        RequestOptions options;
        options.retry = false;
        return c.get(u"api/mobile/ai-support/messages"_s, query, options);
    };
    co_return co_await api_.callOffThread(request, &AiSupportRepository::historyOf);
}

QCoro::Task<ApiResult<AiTranscript>> AiSupportRepository::transcribe(QString language, QString path) {
    if (auto f = unreadable<AiTranscript>(path)) co_return *f;
    MultipartForm form;
    form.addFilePath(u"voice"_s, path, fileNameOf(path));
    form.add(u"language"_s, language);
    auto request = [form](RequestClient& c) { return c.post(u"api/mobile/ai-support/transcribe"_s, form); };
    co_return co_await api_.call(request, &AiSupportRepository::transcriptOf);
}

QCoro::Task<ApiResult<qint64>> AiSupportRepository::uploadImage(AiProgress onProgress, QString path, qint64 shopId) {
    if (auto f = unreadable<qint64>(path)) co_return *f;
    MultipartForm form;
    form.addFilePath(u"image"_s, path, fileNameOf(path));
    form.add(u"model"_s, u"ai_support"_s);
    form.add(u"shop_id"_s, QString::number(shopId));
    auto progress = progressOf(std::move(onProgress));
    auto request = [form, progress](RequestClient& c) {
        RequestOptions options;
        options.onSendProgress = progress;
        return c.post(u"api/mobile/images/upload"_s, form, {}, options);
    };
    auto parse = [](const Json& body) -> qint64 {
        if (body.is_object())
            if (auto d = body.find("data"); d != body.end() && d->is_object())
                if (auto id = d->find("image_id"); id != d->end() && !id->is_null())
                    if (auto n = aiReadInt(*id)) return *n;
        throw ParseError("image_id");
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<AiSupportUploadedFile>> AiSupportRepository::uploadFile(AiProgress onProgress, QString path,
                                                                              qint64 shopId) {
    if (auto f = unreadable<AiSupportUploadedFile>(path)) co_return *f;
    const QString name = fileNameOf(path);
    MultipartForm form;
    form.addFilePath(u"file"_s, path, name);
    form.add(u"shop_id"_s, QString::number(shopId));
    auto progress = progressOf(std::move(onProgress));
    auto request = [form, progress](RequestClient& c) {
        RequestOptions options;
        options.onSendProgress = progress;
        return c.post(u"api/mobile/ai-support/files"_s, form, {}, options);
    };
    auto parse = [name](const Json& body) {
        auto file = AiSupportUploadedFile::tryParse(body, name);
        if (!file) throw ParseError("file_id");
        return *file;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<bool>> AiSupportRepository::rate(QString interactionId, QString ratingToken, bool helpful,
                                                       std::optional<qint64> firstUserMessageId) {
    Json body = Json::object();
    body["interaction_id"] = interactionId.toStdString();
    body["rating_token"] = ratingToken.toStdString();
    body["helpful"] = helpful;
    if (firstUserMessageId) body["first_user_message_id"] = *firstUserMessageId;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/ai-support/ratings"_s, body); };
    auto parse = [](const Json& reply) {
        if (!ok(reply)) throw ParseError("rate");
        return true;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<qint64>> AiSupportRepository::markRead() {
    auto request = [](RequestClient& c) { return c.post(u"api/mobile/ai-support/read"_s, Json::object()); };
    auto parse = [](const Json& reply) -> qint64 {
        if (!ok(reply)) throw ParseError("read");
        auto d = reply.find("data");
        if (d == reply.end() || !d->is_object()) return 0;
        auto n = d->find("unread_count");
        return n == d->end() ? 0 : aiReadInt(*n).value_or(0);
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<AiSupportUnread>> AiSupportRepository::unread() {
    auto request = [](RequestClient& c) {
        RequestOptions options;
        options.retry = false;
        return c.get(u"api/mobile/ai-support/unread"_s, {}, options);
    };
    auto parse = [](const Json& body) { return AiSupportUnread::fromJson(dataMap(body, "unread")); };
    co_return co_await api_.call(request, parse);
}

const ServiceProvider<AiSupportRepository> aiSupportRepositoryProvider([](Ref ref) {
    return std::make_unique<AiSupportRepository>(ref.read(apiClientProvider));
});

}  // namespace ai_support
