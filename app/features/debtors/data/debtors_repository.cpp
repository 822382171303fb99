/*
 * Turns each debtor operation into one REST call and its answer into a typed ApiResult. A method
 * first builds its query or body, wraps the call in a lambda that receives the RequestClient, and
 * hands that lambda with a parser to ApiClient::call. The QR methods check their token before this
 * and may end without a request, and the export download bypasses the API client. The object keeps
 * no data between calls, only its references to the client and the clock.
 */
#include "features/debtors/data/debtors_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/path_segment.h"
#include "core/network/plain_download.h"
#include "core/state/container.h"
#include "core/time/clock.h"

#include <QtCore/QUrl>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The tail is appended as it stands, without encoding, so callers pass only literals and numbers.
// Shop 4 with the tail "debts" gives api/mobile/shops/4/debts.
QString debtorsShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + tail.toString();
}
}  // namespace

// The repository holds on to the client and the clock without owning them, so both have to outlive
// it.
const ServiceProvider<DebtorsRepository> debtorsRepositoryProvider([](Ref ref) {
    return std::make_unique<DebtorsRepository>(ref.read(apiClientProvider), ref.read(clockProvider));
});

// Parameters are taken by value here and in the other coroutines, because a reference could dangle
// once the caller's arguments are gone and the task resumes. The repository must outlive the task
// too, since the body reaches api_ through this.
QCoro::Task<ApiResult<Paged<Debtor>>> DebtorsRepository::getDebtors(DebtorsQuery query, qint64 shopId) {
    const Query params = query.toQueryParameters();
    // The lambda owns copies of what it needs, so it does not depend on the method's locals.
    auto request = [shopId, params](RequestClient& c) {
        return c.get(debtorsShopPath(shopId, u"shop-clients"), params);
    };
    co_return co_await api_.call(request, &debtorPageFromJson);
}

QCoro::Task<ApiResult<ShopDebtTotal>> DebtorsRepository::getShopDebtTotal(qint64 currencyId, qint64 shopId) {
    const Query params{{u"currency_id"_s, QString::number(currencyId)}};
    auto request = [shopId, params](RequestClient& c) { return c.get(debtorsShopPath(shopId, u"debts"), params); };
    co_return co_await api_.call(request, &ShopDebtTotal::fromJson);
}

QCoro::Task<ApiResult<ClientDirectory>> DebtorsRepository::directory(std::optional<qint64> folderId, qint64 shopId) {
    Query params;
    // Without a folder the parameter is left out rather than sent empty or as 0.
    if (folderId) params.push_back({u"folder_id"_s, QString::number(*folderId)});
    // Thousands of rows: read from the text at once rather than decoded and then walked.
    auto request = [shopId, params](RequestClient& c) {
        return c.get(debtorsShopPath(shopId, u"clients-directory"), params, RequestOptions{.jsonText = true});
    };
    // The parser has an overload for each form of body, decoded or raw text, and both give a
    // ClientDirectory. The caller does not notice which one ran.
    struct Read {
        ClientDirectory operator()(const Json& body) const { return ClientDirectory::fromJson(body); }
        ClientDirectory operator()(const JsonText& text) const {
            // The view borrows the bytes without copying them and is valid only as long as the
            // text itself lives.
            return ClientDirectory::fromJsonText(std::string_view(text.bytes.constData(), size_t(text.bytes.size())));
        }
    };
    co_return co_await api_.call(request, Read{});
}

QCoro::Task<ApiResult<QList<ClientFolder>>> DebtorsRepository::folders(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(debtorsShopPath(shopId, u"client-folders")); };
    co_return co_await api_.call(request, &ClientFolder::listFromJson);
}

// ---- Folder writes and one client's folders ----

namespace {
// Shared by creation and update. The name is trimmed and sent even if nothing is left of it. An
// icon or color of none leaves its key out, while an empty text is sent as "", so the two are
// different requests.
Json debtorFolderBody(const QString& name, const std::optional<QString>& icon, const std::optional<QString>& color) {
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    if (icon) body["icon"] = icon->toStdString();
    if (color) body["color"] = color->toStdString();
    return body;
}

Json debtorIdList(const QList<qint64>& ids) {
    // Starting from an explicit array makes an empty id list go out as [] and not as null.
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return list;
}

// Serves as the parser for writes whose answer carries nothing the app uses. It accepts any JSON,
// so the shape of the body cannot turn a successful write into a failure.
Unit debtorUnreadAnswer(const Json&) { return {}; }

// Gives only the tail for debtorsShopPath: folder 3 of shop 4 ends up as
// api/mobile/shops/4/client-folders/3.
QString debtorFolderPath(qint64 folderId) { return u"client-folders/"_s + QString::number(folderId); }
}  // namespace

QCoro::Task<ApiResult<QList<ClientFolder>>> DebtorsRepository::createFolder(QString name, std::optional<QString> icon,
                                                                            std::optional<QString> color,
                                                                            qint64 shopId) {
    const Json body = debtorFolderBody(name, icon, color);
    auto request = [shopId, body](RequestClient& c) {
        return c.post(debtorsShopPath(shopId, u"client-folders"), body);
    };
    co_return co_await api_.call(request, &ClientFolder::listFromJson);
}

QCoro::Task<ApiResult<QList<ClientFolder>>> DebtorsRepository::updateFolder(qint64 folderId, QString name,
                                                                            std::optional<QString> icon,
                                                                            std::optional<QString> color,
                                                                            qint64 shopId) {
    // The name goes out with every update, so a caller who changes only the color has to pass the
    // current name as well.
    const Json body = debtorFolderBody(name, icon, color);
    auto request = [shopId, folderId, body](RequestClient& c) {
        return c.put(debtorsShopPath(shopId, debtorFolderPath(folderId)), body);
    };
    co_return co_await api_.call(request, &ClientFolder::listFromJson);
}

QCoro::Task<ApiResult<Unit>> DebtorsRepository::deleteFolder(qint64 folderId, qint64 shopId) {
    auto request = [shopId, folderId](RequestClient& c) {
        return c.del(debtorsShopPath(shopId, debtorFolderPath(folderId)));
    };
    co_return co_await api_.call(request, &debtorUnreadAnswer);
}

QCoro::Task<ApiResult<Unit>> DebtorsRepository::reorderFolders(QList<qint64> folderIds, qint64 shopId) {
    // The position in the array carries the new order: [3, 1] puts folder 3 before folder 1. The
    // list is sent as given, without a check for duplicates or gaps.
    const Json body = {{"folder_ids", debtorIdList(folderIds)}};
    auto request = [shopId, body](RequestClient& c) {
        return c.post(debtorsShopPath(shopId, u"client-folders/reorder"), body);
    };
    co_return co_await api_.call(request, &debtorUnreadAnswer);
}

QCoro::Task<ApiResult<Unit>> DebtorsRepository::addClientsToFolder(QList<qint64> clientIds, qint64 folderId,
                                                                   qint64 shopId) {
    const Json body = {{"client_ids", debtorIdList(clientIds)}};
    auto request = [shopId, folderId, body](RequestClient& c) {
        // Adding and removing clients share this path and body and differ only in the HTTP method.
        return c.post(debtorsShopPath(shopId, debtorFolderPath(folderId) + u"/clients"_s), body);
    };
    co_return co_await api_.call(request, &debtorUnreadAnswer);
}

QCoro::Task<ApiResult<Unit>> DebtorsRepository::removeClientsFromFolder(QList<qint64> clientIds, qint64 folderId,
                                                                        qint64 shopId) {
    // The ids travel in the body of the DELETE.
    const Json body = {{"client_ids", debtorIdList(clientIds)}};
    auto request = [shopId, folderId, body](RequestClient& c) {
        return c.del(debtorsShopPath(shopId, debtorFolderPath(folderId) + u"/clients"_s), body);
    };
    co_return co_await api_.call(request, &debtorUnreadAnswer);
}

QCoro::Task<ApiResult<QList<qint64>>> DebtorsRepository::clientFolderIds(qint64 clientId, qint64 shopId) {
    auto request = [shopId, clientId](RequestClient& c) {
        // The extra "client" segment keeps a client id apart from a folder id, which would stand
        // directly after client-folders.
        return c.get(debtorsShopPath(shopId, u"client-folders/client/"_s + QString::number(clientId)));
    };
    co_return co_await api_.call(request, &clientFolderIdsFromJson);
}

// ---- Client-list exports ----

QCoro::Task<ApiResult<QList<ShopExport>>> DebtorsRepository::exports(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(debtorsShopPath(shopId, u"exports")); };
    co_return co_await api_.call(request, &ShopExport::listFromJson);
}

// First step of an export: the id from here is what exportStatus asks for, and download then
// fetches the finished file. A success may still hold no id, so it has to be checked before going
// on.
QCoro::Task<ApiResult<std::optional<qint64>>> DebtorsRepository::createExport(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.post(debtorsShopPath(shopId, u"exports")); };
    co_return co_await api_.call(request, &createdExportIdFromJson);
}

QCoro::Task<ApiResult<ExportStatus>> DebtorsRepository::exportStatus(qint64 exportId) {
    auto request = [exportId](RequestClient& c) {
        // Unlike the other export calls, this path names no shop; the export id alone selects the
        // export.
        return c.get(u"api/mobile/shops/exports/"_s + QString::number(exportId));
    };
    co_return co_await api_.call(request, &ExportStatus::fromJson);
}

QCoro::Task<ApiResult<QString>> DebtorsRepository::download(QString savePath, QString url) {
    // The pointer is null when the repository was built from an ApiClient alone, and the system
    // clock then steps in.
    Clock& clock = clock_ ? *clock_ : Clock::system();
    // The order of the two texts is turned round here: this method takes savePath first,
    // plainDownload the url. Both are QString, so the compiler would not notice a mix-up.
    co_return co_await plainDownload(clock, std::move(url), std::move(savePath));
}

// ---- Saved folder filters ----

QCoro::Task<ApiResult<std::optional<DebtorFolderFilter>>> DebtorsRepository::folderFilter(
    std::optional<qint64> folderId, qint64 shopId) {
    Query params;
    // As in directory, no folder means no parameter, which asks for the filter of the list without
    // a folder.
    if (folderId) params.push_back({u"folder_id"_s, QString::number(*folderId)});
    auto request = [shopId, params](RequestClient& c) {
        return c.get(debtorsShopPath(shopId, u"client-folder-filter"), params);
    };
    co_return co_await api_.call(request, &DebtorFolderFilter::fromAnswer);
}

QCoro::Task<ApiResult<Unit>> DebtorsRepository::saveFolderFilter(DebtorFolderFilterSave filter, qint64 shopId) {
    const Json body = filter.toJson();
    auto request = [shopId, body](RequestClient& c) {
        // The same path that folderFilter reads from; POST stores the filter.
        return c.post(debtorsShopPath(shopId, u"client-folder-filter"), body);
    };
    co_return co_await api_.call(request, &debtorUnreadAnswer);
}

// ---- QR codes ----

bool isSafeQrToken(const QString& token) {
    // The loop below would let an empty token through, and the path would then end in
    // "resolve-qr/" with no segment after it.
    if (token.isEmpty()) return false;
    for (QChar c : token) {
        const char16_t u = c.unicode();
        // The ranges are written out because QChar's letter and digit tests also accept characters
        // outside ASCII, such as "é". Surrogate halves fall outside the ranges too, so emoji are
        // refused.
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!ok) return false;
    }
    return true;
}

namespace {
// The kind is a fixed word from the callers below; only the token comes from outside, and it is
// passed through pathSegment even after the check.
QString qrResolvePath(QStringView kind, const QString& token) {
    return u"api/mobile/"_s + kind.toString() + u"/resolve-qr/"_s + pathSegment(token);
}
}  // namespace

QCoro::Task<ApiResult<QrResolved>> DebtorsRepository::resolveShopQr(QString token) {
    // The check comes before the path is built, so a refused token costs no request. The caller
    // gets an ordinary failure value and needs no separate branch for it.
    if (!isSafeQrToken(token)) co_return ApiFailure::unknownFailure();
    const QString path = qrResolvePath(u"shops", token);
    auto request = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(request, &QrResolved::fromShopJson);
}

QCoro::Task<ApiResult<QrResolved>> DebtorsRepository::resolveClientQr(QString token) {
    if (!isSafeQrToken(token)) co_return ApiFailure::unknownFailure();
    const QString path = qrResolvePath(u"clients", token);
    auto request = [path](RequestClient& c) { return c.get(path); };
    // The client answer needs its own parser, because its id is read from shop_id and not from id.
    co_return co_await api_.call(request, &QrResolved::fromClientJson);
}
