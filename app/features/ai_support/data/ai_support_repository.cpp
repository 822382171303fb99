/*
 * Sends the assistant's REST calls and turns each reply into a typed result. The methods share one
 * pattern: gather what is sent, wrap the request in a lambda holding its own copy, and pass it to
 * the API client together with a parse function. A parse function reports an unusable reply by
 * throwing ParseError. Calls that send a file check first that it can be read and return the
 * failure at once if not. ask() differs in its result, as it keeps the status code and, where
 * possible, the body of a refused question.
 */
#include "features/ai_support/data/ai_support_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/uploads/upload_repository.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

// Only a boolean true counts, so a reply without the flag is treated as refused.
bool ok(const Json& body) {
    if (!body.is_object()) return false;
    const auto it = body.find("success");
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

// The same error text serves a refused reply and one without a data object. The reference leads
// into body, which must stay alive while it is used.
const Json& dataMap(const Json& body, const char* what) {
    if (!ok(body)) throw ParseError(what);
    auto it = body.find("data");
    if (it == body.end() || !it->is_object()) throw ParseError(what);
    return *it;
}

// Upload progress only with a known total.
std::function<void(qint64, qint64)> progressOf(AiProgress onProgress) {
    // An empty callback gives an empty function, so the inner lambda never calls one that is not
    // there.
    if (!onProgress) return {};
    return [onProgress = std::move(onProgress)](qint64 sent, qint64 total) {
        // Reports a fraction: 50 sent of 200 gives 0.25. The check also prevents a division by
        // zero.
        if (total > 0) onProgress(double(sent) / double(total));
    };
}

// A file removed since it was picked: a failure without a status, and nothing is sent.
template <class T>
std::optional<ApiResult<T>> unreadable(const QString& path) {
    // T is only the result type the calling method returns, as a failure carries no data. An empty
    // return means the upload may go on.
    if (auto f = unreadableFileFailure(path)) return ApiResult<T>(*f);
    return std::nullopt;
}

}  // namespace

// Static and free of shared state on purpose of use: messages() hands it to callOffThread, so it
// should touch nothing but its argument.
AiSupportHistory AiSupportRepository::historyOf(const Json& body) {
    return AiSupportHistory::fromJson(dataMap(body, "messages"));
}

// The parameters are taken by value so that they stay alive while the coroutine is suspended.
QCoro::Task<AiAskResult> AiSupportRepository::ask(QString message, QString language, std::optional<qint64> imageId,
                                                  std::optional<qint64> voiceId, std::optional<qint64> fileId) {
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["language"] = language.toStdString();
    // Ids that are not given are left out of the body, not sent as null.
    if (imageId) body["image_id"] = *imageId;
    if (voiceId) body["voice_id"] = *voiceId;
    if (fileId) body["file_id"] = *fileId;
    auto request = [body](RequestClient& c) {
        RequestOptions options;
        // A question may have arrived even though its reply was lost, so repeating the post could
        // ask it twice.
        options.retry = false;
        return c.post(u"api/mobile/ai-support"_s, body, {}, options);
    };
    // Does not look at success: a reply that says false still ends as a response, and the caller
    // judges it by its flag and message.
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
    // 0 stands for a failure that carries no status code.
    out.statusCode = r.failure().statusCode.value_or(0);
    // A refused question may still name the stored message.
    if (const auto& raw = r.failure().raw; raw && raw->is_object()) {
        // The failure is already stored, so a body that does not parse costs only the response.
        // The exception must not leave the coroutine, or the caller would lose the failure too.
        try {
            out.response = AiSupportResponse::fromJson(Json(*raw));
        } catch (const std::exception&) {
            out.response.reset();
        }
    }
    co_return out;
}

// Without afterId the query is empty, so the request sets no starting point.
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
    // The lambda owns a copy of the form, so the request does not depend on this frame's variable.
    // Retry keeps its default here, unlike in ask().
    auto request = [form](RequestClient& c) { return c.post(u"api/mobile/ai-support/transcribe"_s, form); };
    co_return co_await api_.call(request, &AiSupportRepository::transcriptOf);
}

// The number returned is the image id that ask() takes as imageId.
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
    // Every missing layer falls through to the one throw at the end. The success flag is not read:
    // a usable image_id decides, as a number or a quoted integer.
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
    // Used twice: as the name sent with the file and, in parse, as the fallback when the reply
    // gives none.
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
    // tryParse answers a missing id with nothing, so it has to be turned into an error here;
    // otherwise there would be no file to return.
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
    // The result is never a successful false: a refused rating arrives as a failure.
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
        // Success alone confirms the mark, so missing data or an unreadable count gives 0 and no
        // error.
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
    // Stricter than markRead(): the data object must be there, and a count that is not a number
    // fails the call.
    auto parse = [](const Json& body) { return AiSupportUnread::fromJson(dataMap(body, "unread")); };
    co_return co_await api_.call(request, parse);
}

// The repository keeps only a reference to the client, so the client read here must outlive it.
const ServiceProvider<AiSupportRepository> aiSupportRepositoryProvider([](Ref ref) {
    return std::make_unique<AiSupportRepository>(ref.read(apiClientProvider));
});

}  // namespace ai_support
