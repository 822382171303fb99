/*
 * Talks to the service about catalog imports: options, the list of drafts, one draft and its
 * image, scanning, saving and confirming. Each method builds its path and body, then hands
 * api_.call a request lambda and a function that parses the answer. The lambdas hold their own
 * copies of path and body, so they do not depend on the method's locals. Draft answers must be an
 * object with an object in "data", and the parse step throws ParseError otherwise; the list of
 * drafts is read more leniently.
 */
#include "features/sklad/data/catalog_import_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/network/path_segment.h"
#include "core/uploads/upload_repository.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace catalog_import {

namespace {

// Shared by scan, which puts it into a failure, and isUnreadablePhoto, which looks for it. It is
// stored as a bare JSON string, so failureCode, which reads objects only, gives an empty code for
// it.
const char* const unreadablePhotoMark = "unreadable photo";

QString basePath(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/catalog-imports"_s; }
// Draft ids come from the service: each goes into the path as one segment.
QString draftPath(qint64 shopId, const QString& draftId) { return basePath(shopId) + u'/' + pathSegment(draftId); }

// The reference points into body and lives only as long as body does, so callers copy or parse
// what they need at once.
const Json& dataObject(const Json& body) {
    if (!body.is_object()) throw ParseError("the answer must be an object");
    const auto it = body.find("data");
    if (it == body.end() || !it->is_object()) throw ParseError("\"data\" must be an object");
    return *it;
}

JsonPtr dataOf(const Json& body) { return std::make_shared<const Json>(dataObject(body)); }
CatalogImportDraft draftOf(const Json& body) { return CatalogImportDraft::fromJson(dataObject(body)); }
// A body of our own is taken apart: a long draft's lines are moved, not copied.
CatalogImportDraft takeDraft(Json&& body) {
    // Called for its checks alone. It has to come first, because body["data"] on a mutable object
    // would add a null entry for a missing key instead of reporting it.
    dataObject(body);
    return CatalogImportDraft::fromJson(std::move(body["data"]));
}

// Accepts the list as "data" itself, or inside it as "drafts" or "data". Any other shape gives an
// empty list, not an error.
QList<CatalogDraftSummary> summariesOf(const Json& body) {
    QList<CatalogDraftSummary> out;
    const Json* data = body.is_object() ? jsonread::field(body, "data") : nullptr;
    const Json* list = nullptr;
    if (data && data->is_array()) {
        list = data;
    } else if (data && data->is_object()) {
        const Json* inner = jsonread::field(*data, "drafts");
        // Tried only when "drafts" is not found; a "drafts" that is found but is no array leaves
        // the result empty.
        if (!inner) inner = jsonread::field(*data, "data");
        if (inner && inner->is_array()) list = inner;
    }
    if (!list) return out;
    for (const Json& e : *list) {
        if (!e.is_object()) continue;
        const Json& lines = jsonread::readList(e, "lines");
        // Missing texts become empty and a missing line list counts 0, so an incomplete entry is
        // still listed.
        out.push_back({jsonread::readOptText(e, "id").value_or(QString()),
                       jsonread::readOptText(e, "created_at").value_or(QString()),
                       lines.is_array() ? int(lines.size()) : 0});
    }
    return out;
}

}  // namespace

// True only for the failure that scan makes itself when the photo cannot be opened. The string is
// compared by content, not by address.
bool isUnreadablePhoto(const ApiFailure& failure) {
    return failure.raw && failure.raw->is_string() && failure.raw->get<std::string>() == unreadablePhotoMark;
}

QCoro::Task<ApiResult<JsonPtr>> CatalogImportRepository::options(qint64 shopId) {
    const QString path = basePath(shopId) + u"/options"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    // Passes on the "data" object as it is; turning it into CatalogImportOptions is left to the
    // caller.
    co_return co_await api_.call(request, &dataOf);
}

QCoro::Task<ApiResult<QList<CatalogDraftSummary>>> CatalogImportRepository::drafts(qint64 shopId) {
    const QString path = basePath(shopId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(request, &summariesOf);
}

QCoro::Task<ApiResult<CatalogImportDraft>> CatalogImportRepository::get(qint64 shopId, QString draftId) {
    const QString path = draftPath(shopId, draftId);
    // The text is decoded by the parse step, so that the observer hears of the answer first.
    auto request = [path](RequestClient& c) { return c.get(path, {}, RequestOptions{.jsonText = true}); };
    // Takes the answer either as parsed JSON or as raw text. Both forms call the observer before
    // any parsing, so it is told even when the parse then fails.
    struct Read {
        std::function<void()> arrived;
        CatalogImportDraft operator()(const Json& body) const {
            if (arrived) arrived();
            return draftOf(body);
        }
        CatalogImportDraft operator()(const JsonText& text) const {
            if (arrived) arrived();
            QString why;
            // The view borrows the answer's bytes, so the parse must finish while text is alive,
            // as it does here.
            std::optional<Json> body =
                parseJson(std::string_view(text.bytes.constData(), size_t(text.bytes.size())), &why);
            if (!body) throw ParseError(("the answer is " + why).toStdString());
            // The parsed body belongs to this call alone, which is what allows its lines to be
            // moved out.
            return takeDraft(std::move(*body));
        }
    };
    // The observer is copied into Read when the call starts, so replacing it later does not affect
    // a request under way.
    co_return co_await api_.call(request, Read{onDraftArrived_});
}

QCoro::Task<ApiResult<QByteArray>> CatalogImportRepository::image(qint64 shopId, QString draftId) {
    const QString path = draftPath(shopId, draftId) + u"/image"_s;
    // Asks for the raw bytes, since the answer is an image and not JSON.
    auto request = [path](RequestClient& c) { return c.get(path, {}, RequestOptions{.bytes = true}); };
    auto parse = [](const QByteArray& bytes) { return bytes; };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<CatalogImportDraft>> CatalogImportRepository::scan(qint64 shopId, QString photoPath,
                                                                         QString requestId, QString language,
                                                                         QString maxCharge,
                                                                         std::optional<QString> targetDraftId) {
    QFile file(photoPath);
    // Ends here without sending a request, so the request id has not been used.
    if (!file.open(QIODevice::ReadOnly))
        co_return ApiFailure{ApiFailureKind::unknown, QString(), std::nullopt,
                             std::make_shared<const Json>(unreadablePhotoMark)};
    // The whole photo is read into memory before the call, so the file may be removed once the
    // request is under way.
    const QByteArray bytes = file.readAll();
    file.close();
    MultipartForm form;
    form.addFile(u"image"_s, fileNameOf(photoPath), bytes);
    form.add(u"request_id"_s, requestId);
    form.add(u"language"_s, language);
    form.add(u"max_charge"_s, maxCharge);
    // With a target draft the photo goes to that draft's rescan path; without one it goes to the
    // shop's scan path.
    const QString path =
        targetDraftId ? draftPath(shopId, *targetDraftId) + u"/rescan"_s : basePath(shopId) + u"/scan"_s;
    // Automatic retry is switched off for this request, and it has a receive timeout of its own.
    // Whether the same request id may be sent again is for the caller to decide, with
    // endsRequestId.
    auto request = [path, form](RequestClient& c) {
        return c.post(path, form, {}, RequestOptions{.retry = false, .receiveTimeoutMs = scanReceiveTimeoutMs});
    };
    co_return co_await api_.call(request, &draftOf);
}

// The patches go out as given, without a check here. The version tells the service which state of
// the draft they were made on; an answer of draft_version_changed is sorted as a conflict by
// errorKindOf.
QCoro::Task<ApiResult<CatalogImportDraft>> CatalogImportRepository::save(qint64 shopId, QString draftId, qint64 version,
                                                                         Json linePatches) {
    const QString path = draftPath(shopId, draftId);
    Json body = Json::object();
    body["version"] = version;
    body["lines"] = std::move(linePatches);
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.patch(path, body); };
    co_return co_await api_.call(request, &draftOf);
}

// Sends the version and no lines, so edits that have not been saved are not part of what is
// confirmed. Use the version from the latest draft answer.
QCoro::Task<ApiResult<CatalogImportDraft>> CatalogImportRepository::confirm(qint64 shopId, QString draftId,
                                                                            qint64 version) {
    const QString path = draftPath(shopId, draftId) + u"/confirm"_s;
    Json body = Json::object();
    body["version"] = version;
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(request, &draftOf);
}

const ServiceProvider<CatalogImportRepository> catalogImportRepositoryProvider([](Ref ref) {
    return std::make_unique<CatalogImportRepository>(ref.read(apiClientProvider));
});

}  // namespace catalog_import
