#pragma once
// The clients feature's REST calls: the directory's pages, the phone check and creation of one
// client, and the four steps of an import from a spreadsheet.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/clients/data/client_import_models.h"
#include "features/clients/data/client_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

class ClientsRepository {
public:
    explicit ClientsRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<Paged<ShopClient>>> getClients(ClientsQuery query, qint64 shopId);

    // The shop's client with this phone; nothing when the number is free.
    QCoro::Task<ApiResult<std::optional<ClientCheckData>>> checkClient(QString phone, qint64 shopId,
                                                                       std::optional<qint64> sourceShopId = {});
    QCoro::Task<ApiResult<std::optional<ClientCheckData>>> addClient(QString name, QString phone, qint64 shopId,
                                                                     std::optional<QString> about = {},
                                                                     QString address = {},
                                                                     std::optional<qint64> sourceShopId = {});

    // A file that cannot be read fails before anything is sent.
    QCoro::Task<ApiResult<ImportUploadResult>> uploadImportFile(QString fileName, QString filePath, qint64 shopId);
    QCoro::Task<ApiResult<ImportPreview>> previewImport(ImportMapping mapping, QString uploadId);
    QCoro::Task<ApiResult<bool>> startImport(QString uploadId, ImportMapping mapping, qint64 shopId,
                                             bool updateExisting, bool addDebtForExisting);
    QCoro::Task<ApiResult<ImportStatusResult>> importStatus(QString uploadId);

    // The upload's content type by the file name's ending.
    static QByteArray importContentType(const QString& fileName);

private:
    ApiClient& api_;
};

extern const ServiceProvider<ClientsRepository> clientsRepositoryProvider;
