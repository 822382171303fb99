/*
 * Sends photos and voice notes as multipart POSTs and turns the JSON answers into results. Each
 * upload takes the same path: the file is probed by opening it, a form is filled, and a request
 * callable and a parser go to the API client, whose result is handed on unchanged. The two static
 * parsers report a malformed answer by throwing ParseError with the name of the offending key, so
 * a half-read value never comes back.
 */
#include "core/uploads/upload_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"

#include <QtCore/QFile>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The result points into body, so body has to outlive it. A body that is no object, a missing
// "data" and a "data" of another type all throw the same ParseError.
const Json& dataObject(const Json& body) {
    if (!body.is_object()) throw ParseError("data");
    auto it = body.find("data");
    if (it == body.end() || !it->is_object()) throw ParseError("data");
    return *it;
}

qint64 integerOf(const Json& v, const char* what) {
    if (const std::optional<qint64> n = jsonread::numberToInt(v)) return *n;
    throw ParseError(what);
}

}  // namespace

std::optional<ApiFailure> unreadableFileFailure(const QString& path) {
    QFile file(path);
    // Opening is the whole test: nothing is read, and the handle closes when file leaves scope.
    if (file.open(QIODevice::ReadOnly)) return std::nullopt;
    return ApiFailure::unknownFailure(l10n::tr(u"Не удалось прочитать файл: ", u"Faylni o'qib bo'lmadi: ") +
                                      fileNameOf(path));
}

QString fileNameOf(const QString& path) {
    // lastIndexOf gives -1 for an absent separator, so max picks whichever comes last: in
    // "C:\a/b\c.png" the backslash at 6 beats the slash at 4, leaving "c.png". A path ending in a
    // separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? path : path.mid(cut + 1);
}

qint64 UploadRepository::parseImageId(const Json& body) {
    const Json& data = dataObject(body);
    auto it = data.find("image_id");
    if (it == data.end()) throw ParseError("image_id");
    return integerOf(*it, "image_id");
}

VoiceUpload UploadRepository::parseVoice(const Json& body) {
    const Json& data = dataObject(body);
    VoiceUpload out;
    auto id = data.find("id");
    if (id == data.end()) throw ParseError("id");
    out.id = integerOf(*id, "id");
    // A missing or null text leaves out.text empty; any other non-string is an error.
    if (auto text = data.find("text"); text != data.end() && !text->is_null()) {
        if (!text->is_string()) throw ParseError("text");
        out.text = QString::fromStdString(text->get<std::string>());
    }
    // Only the type is checked; the URL is not part of VoiceUpload.
    if (auto url = data.find("voice_url"); url != data.end() && !url->is_null() && !url->is_string())
        throw ParseError("voice_url");
    return out;
}

QCoro::Task<ApiResult<qint64>> UploadRepository::uploadImage(qint64 clientId, QString model, QString filePath,
                                                             std::optional<qint64> shopId) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    MultipartForm form;
    form.addFilePath(u"image"_s, filePath, fileNameOf(filePath));
    form.add(u"model"_s, model);
    if (shopId) form.add(u"shop_id"_s, QString::number(*shopId));
    form.add(u"client_id"_s, QString::number(clientId));
    // The callable owns a copy of the form, so it does not depend on this local.
    auto request = [form](RequestClient& c) { return c.post(u"api/mobile/images/upload"_s, form); };
    ApiResult<qint64> result = co_await api_.call(request, &UploadRepository::parseImageId);
    co_return result;
}

QCoro::Task<ApiResult<VoiceUpload>> UploadRepository::uploadVoice(qint64 clientId, QString filePath, qint64 userId,
                                                                  std::optional<QString> model) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    MultipartForm form;
    form.addFilePath(u"voice"_s, filePath, fileNameOf(filePath));
    form.add(u"client_id"_s, QString::number(clientId));
    form.add(u"user_id"_s, QString::number(userId));
    if (model) form.add(u"model"_s, *model);
    auto request = [form](RequestClient& c) { return c.post(u"api/mobile/voice/store"_s, form); };
    ApiResult<VoiceUpload> result = co_await api_.call(request, &UploadRepository::parseVoice);
    co_return result;
}

QCoro::Task<ApiResult<Json>> UploadRepository::attachDebtImage(qint64 debtId, QString filePath) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    MultipartForm form;
    form.addFilePath(u"image"_s, filePath, fileNameOf(filePath));
    const QString path = u"api/mobile/debts/"_s + QString::number(debtId) + u"/attach-image"_s;
    auto request = [form, path](RequestClient& c) { return c.post(path, form); };
    // The body passes through with no check of its shape, unlike the other two uploads.
    auto parse = [](const Json& body) { return body; };
    ApiResult<Json> result = co_await api_.call(request, parse);
    co_return result;
}

// The repository keeps a reference to the client, which therefore has to outlive it.
const ServiceProvider<UploadRepository> uploadRepositoryProvider([](Ref ref) {
    return std::make_unique<UploadRepository>(ref.read(apiClientProvider));
});
