#pragma once
// The debtors feature's REST calls: the paged debtor list, the shop's total debt, the unpaged
// directory and the client folders. Every call is on ApiClient::call; failures are values.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/debtors/data/debtor_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;
class Clock;

class DebtorsRepository {
public:
    explicit DebtorsRepository(ApiClient& api) : api_(api) {}
    // The clock times the plain download of an export (the real one without it).
    DebtorsRepository(ApiClient& api, Clock& clock) : api_(api), clock_(&clock) {}

    // Strict: an answer of another shape fails as a whole.
    QCoro::Task<ApiResult<Paged<Debtor>>> getDebtors(DebtorsQuery query, qint64 shopId);
    QCoro::Task<ApiResult<ShopDebtTotal>> getShopDebtTotal(qint64 currencyId, qint64 shopId);
    // Lenient: never a parse failure.
    QCoro::Task<ApiResult<ClientDirectory>> directory(std::optional<qint64> folderId, qint64 shopId);
    QCoro::Task<ApiResult<QList<ClientFolder>>> folders(qint64 shopId);

    // ---- Folder writes and one client's folders ----
    // The folder list of the answer; callers only look at success.
    QCoro::Task<ApiResult<QList<ClientFolder>>> createFolder(QString name, std::optional<QString> icon,
                                                             std::optional<QString> color, qint64 shopId);
    QCoro::Task<ApiResult<QList<ClientFolder>>> updateFolder(qint64 folderId, QString name, std::optional<QString> icon,
                                                             std::optional<QString> color, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> deleteFolder(qint64 folderId, qint64 shopId);
    // ids in their new order.
    QCoro::Task<ApiResult<Unit>> reorderFolders(QList<qint64> folderIds, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> addClientsToFolder(QList<qint64> clientIds, qint64 folderId, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> removeClientsFromFolder(QList<qint64> clientIds, qint64 folderId, qint64 shopId);
    QCoro::Task<ApiResult<QList<qint64>>> clientFolderIds(qint64 clientId, qint64 shopId);

    // ---- Client-list exports ----
    QCoro::Task<ApiResult<QList<ShopExport>>> exports(qint64 shopId);
    // The new export's id; none when the answer names none.
    QCoro::Task<ApiResult<std::optional<qint64>>> createExport(qint64 shopId);
    QCoro::Task<ApiResult<ExportStatus>> exportStatus(qint64 exportId);
    // The finished file from its absolute address, fetched outside the REST client (no token
    // goes to it); gives savePath.
    QCoro::Task<ApiResult<QString>> download(QString savePath, QString url);

    // ---- Saved folder filters ----
    // None when nothing is saved for the folder (none: the list without a folder).
    QCoro::Task<ApiResult<std::optional<DebtorFolderFilter>>> folderFilter(std::optional<qint64> folderId,
                                                                           qint64 shopId);
    QCoro::Task<ApiResult<Unit>> saveFolderFilter(DebtorFolderFilterSave filter, qint64 shopId);

    // ---- QR codes ----
    // The token goes into the path as one segment; one outside the safe set fails unsent.
    QCoro::Task<ApiResult<QrResolved>> resolveShopQr(QString token);
    QCoro::Task<ApiResult<QrResolved>> resolveClientQr(QString token);

private:
    ApiClient& api_;
    Clock* clock_ = nullptr;
};

extern const ServiceProvider<DebtorsRepository> debtorsRepositoryProvider;

// Only letters, digits, "-" and "_": what a QR token may hold.
bool isSafeQrToken(const QString& token);
