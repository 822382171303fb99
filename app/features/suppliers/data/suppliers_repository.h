#pragma once
// The suppliers' REST client: one coroutine per endpoint on ApiClient::call, reading with the
// supplier models. It keeps nothing between calls; the shop id is the caller's (0 without one).
// Every request body is built here.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "core/uploads/upload_repository.h"
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/data/user_order_models.h"

#include <QtCore/QDateTime>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

class ApiClient;
class Clock;

struct SupplierListRequest {
    int page = 1;
    QString search;
    qint64 shopId = 0;
    std::optional<qint64> currencyId;
    bool includeBalances = false;
    int perPage = 15;
    std::optional<QString> sort;
};

struct SupplierUpdate {
    std::optional<QString> name;  // sent as null when absent
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    bool clearPreferredCurrency = false;  // wins over preferredCurrencyId
    std::optional<qint64> preferredCurrencyId;
    std::optional<bool> showMultiBalance;
};

// A goods received (income) or a payment (expense) recorded from the full dialog.
struct SupplierRecordPosting {
    qint64 supplierId = 0;
    qint64 currencyId = 0;
    double amount = 0;
    QString description;
    std::optional<qint64> imageId;  // 0 counts as none
    std::optional<qint64> voiceId;
    QString paymentMethod;  // expenses only; empty: not sent
};

struct SupplierOrderLine {
    qint64 productId = 0;
    double quantity = 0;
};

// Turning a fulfilled order into a goods-receipt draft: ready with the draft's token, already
// received, or failed (with the service's message when it gave one).
struct OrderKirimReady {
    QString token;
    bool operator==(const OrderKirimReady&) const = default;
};
struct OrderKirimAlreadyReceived {
    bool operator==(const OrderKirimAlreadyReceived&) const = default;
};
struct OrderKirimFailed {
    std::optional<QString> message;
    bool operator==(const OrderKirimFailed&) const = default;
};
using OrderKirimStart = std::variant<OrderKirimReady, OrderKirimAlreadyReceived, OrderKirimFailed>;

struct SupplierReportRequest {
    qint64 supplierId = 0;
    qint64 shopId = 0;
    QString fromDate;  // yyyy-MM-dd
    QString toDate;
    QString type;  // "debt", "repayment" or "all"
    qint64 currencyId = 0;
    QString format;  // "pdf" or "xlsx"
};

class SuppliersRepository {
public:
    SuppliersRepository(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

    // ---- Suppliers ----
    // "search" only when not empty, "sort" only when given and not empty.
    QCoro::Task<ApiResult<Paged<SupplierListItem>>> list(SupplierListRequest request);
    QCoro::Task<ApiResult<SupplierDetail>> detail(qint64 shopId, qint64 supplierId);
    QCoro::Task<ApiResult<SupplierListItem>> add(qint64 shopId, QString name, QString phoneNumber,
                                                 std::optional<QString> address);
    // The new supplier's id.
    QCoro::Task<ApiResult<qint64>> quickCreate(qint64 shopId, QString name, QString phoneNumber);
    QCoro::Task<ApiResult<qint64>> addFromShop(qint64 shopId, qint64 sourceShopId);
    QCoro::Task<ApiResult<QList<DiscoveredSupplier>>> discover(qint64 shopId, double latitude, double longitude);
    // The supplier as saved, when the answer held it.
    QCoro::Task<ApiResult<std::optional<SupplierDetail>>> update(qint64 shopId, qint64 supplierId,
                                                                 SupplierUpdate changes);
    // The service's message.
    QCoro::Task<ApiResult<std::optional<QString>>> remove(qint64 shopId, qint64 supplierId, bool excludeFromStatistics);
    QCoro::Task<ApiResult<Json>> uploadImage(qint64 shopId, qint64 supplierId, QString filePath);
    QCoro::Task<ApiResult<SupplierDetail>> updateAutoAcceptSettings(qint64 shopId, qint64 supplierId,
                                                                    std::optional<bool> autoAcceptDebts,
                                                                    std::optional<bool> autoAcceptRepayments);
    QCoro::Task<ApiResult<SupplierDetail>> updateNotificationSettings(qint64 shopId, qint64 supplierId,
                                                                      std::optional<bool> smsSetting,
                                                                      std::optional<bool> pushSetting);
    QCoro::Task<ApiResult<Json>> markTransactionsSeen(qint64 shopId, qint64 supplierId);
    QCoro::Task<ApiResult<Json>> answerEntryRequest(qint64 shopId, qint64 supplierId, qint64 requestId, bool accept);
    QCoro::Task<ApiResult<SupplierCatalog>> catalog(qint64 shopId, qint64 supplierId);

    // ---- Records ----
    // Sales grouped always; cancelled records only when asked for.
    QCoro::Task<ApiResult<SupplierHistory>> history(qint64 shopId, qint64 supplierId, qint64 currencyId,
                                                    bool includeCancelled);
    QCoro::Task<ApiResult<SupplierSummary>> summary(qint64 shopId, qint64 supplierId, qint64 currencyId);
    QCoro::Task<ApiResult<SupplierTransactionDetail>> transactionDetail(qint64 shopId, qint64 transactionId);
    // body goes out as the caller built it.
    QCoro::Task<ApiResult<std::optional<QString>>> updateTransaction(qint64 shopId, qint64 transactionId, Json body);
    QCoro::Task<ApiResult<std::optional<QString>>> deleteTransaction(qint64 shopId, qint64 transactionId,
                                                                     bool cancelLinkedInvoice);
    QCoro::Task<ApiResult<std::optional<QString>>> cancelTransaction(qint64 shopId, qint64 transactionId,
                                                                     bool cancelLinkedInvoice);
    // Every value as text; the posting's paymentMethod is not sent.
    QCoro::Task<ApiResult<Json>> addIncome(qint64 shopId, SupplierRecordPosting posting);
    QCoro::Task<ApiResult<Json>> addExpense(qint64 shopId, SupplierRecordPosting posting);
    // Numbers as numbers, no media.
    QCoro::Task<ApiResult<Json>> quickTransaction(qint64 shopId, qint64 supplierId, qint64 currencyId, double amount,
                                                  QString description, bool income);
    // How many records were synchronised, when the service says.
    QCoro::Task<ApiResult<std::optional<qint64>>> sync(qint64 shopId, qint64 supplierId);

    // ---- Media: an unreadable file is a Failure naming it, before any request ----
    // model: "repayment" for goods received, "debt" for a payment. The image's id.
    QCoro::Task<ApiResult<qint64>> uploadTransactionImage(qint64 shopId, qint64 supplierId, QString filePath,
                                                          QString model);
    QCoro::Task<ApiResult<VoiceUpload>> uploadVoice(qint64 supplierId, qint64 userId, QString filePath);

    QCoro::Task<ApiResult<Json>> setKassaSyncSupplierChiqim(qint64 shopId, bool enabled);

    // ---- Orders ----
    QCoro::Task<ApiResult<UserOrder>> createOrder(qint64 shopId, qint64 supplierId, QList<SupplierOrderLine> lines,
                                                  QString note, std::optional<QDateTime> deliveryAt);
    QCoro::Task<ApiResult<QList<UserOrder>>> outgoingOrders(qint64 shopId, qint64 supplierId);
    // Never a failure: a refusal is one of the outcomes.
    QCoro::Task<OrderKirimStart> startOrderKirim(qint64 shopId, qint64 orderId);

    // ---- Reports ----
    QCoro::Task<ApiResult<Json>> createReport(SupplierReportRequest request);
    QCoro::Task<ApiResult<Paged<SupplierReport>>> reports(qint64 supplierId, int page);
    QCoro::Task<ApiResult<SupplierReport>> reportById(qint64 reportId);
    // A plain download without the token; gives targetPath. A failed one leaves targetPath as it was.
    QCoro::Task<ApiResult<QString>> downloadFile(QString targetPath, QString url);

private:
    ApiClient& api_;
    Clock& clock_;
};

extern const ServiceProvider<SuppliersRepository> suppliersRepositoryProvider;
