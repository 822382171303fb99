#pragma once
// The REST client of a client's rental agreements: one coroutine per endpoint, all under
// "api/mobile/<shop>/rentals/<client>". The writes answer with a body nobody reads.
#include "core/network/api_result.h"
#include "features/rentals/data/rentals_models.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

// "api/mobile/" + shop + "/rentals/" + client.
QString rentalsBasePath(qint64 shopId, qint64 clientId);

class RentalsRepository {
public:
    explicit RentalsRepository(ApiClient& api) : api_(api) {}

    // The whole list at once; document_id only when given and not empty.
    QCoro::Task<ApiResult<QList<RentalItem>>> getAll(qint64 clientId, std::optional<QString> documentId, qint64 shopId);
    QCoro::Task<ApiResult<RentalDetails>> getDetails(qint64 clientId, qint64 rentalId, qint64 shopId);
    QCoro::Task<ApiResult<QList<RentalPayment>>> getPayments(qint64 clientId, qint64 rentalId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> create(qint64 clientId, NewRental rental, qint64 shopId);
    QCoro::Task<ApiResult<Json>> createPayment(qint64 clientId, NewRentalPayment payment, qint64 rentalId,
                                               qint64 shopId);
    // returnedOn: "yyyy-MM-dd".
    QCoro::Task<ApiResult<Json>> returnRental(qint64 clientId, qint64 rentalId, QString returnedOn, qint64 shopId);
    QCoro::Task<ApiResult<Json>> cancel(qint64 clientId, QString reason, qint64 rentalId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> updateDocumentId(qint64 clientId, QString documentId, qint64 rentalId, qint64 shopId);

private:
    ApiClient& api_;
};
