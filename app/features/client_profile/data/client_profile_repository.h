#pragma once
// The REST client of everything the client page reads and writes. One coroutine per endpoint,
// each one ApiClient::call; a write answers the decoded body unchanged (callers look only at
// success or failure). Where an answer must be an object, anything else fails the call with
// the REST client's general message; paged answers fail on a page block with a mistyped field.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/client_profile/data/client_profile_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiClient;
class Clock;

// The optional parts of a client card update; absent ones are not sent.
struct ClientUpdateExtras {
    std::optional<QString> about;  // sent trimmed
    std::optional<QString> address;
    bool clearPreferredCurrency = false;  // sends "preferred_currency_id": null
    std::optional<qint64> preferredCurrencyId;
    std::optional<bool> sendMultipleBalancesInSms;
    std::optional<bool> showMultiBalance;
    // Sends "latitude" and "longitude" as null (the given ones are then ignored): the service
    // keeps a stored point when the keys are left out.
    bool clearLocation = false;
};

struct NewDebt {
    double amount = 0;
    qint64 clientId = 0;
    std::optional<qint64> clientShopId;  // the client's own business, when it has several
    qint64 currencyId = 0;
    QString deadline;  // year-month-day, empty for none
    QString description;
    QList<qint64> imageIds;
    qint64 shopId = 0;
    std::optional<qint64> voiceId;
};

// One debt for POST debts/store/<shop>, in any of its three forms: the client page's
// (pageForm), the quick dialog's, or a sale's (amounts or a base amount, payments, the sales
// list). debtStoreBody writes the keys in the order each form sends them.
struct DebtStoreRequest {
    qint64 shopId = 0;  // named by the path alone
    // The page sends its deadline and description always (empty for none), ahead of the client
    // and the currency; the other forms send them only when given, after the currency.
    bool pageForm = false;
    std::optional<double> baseAmount;
    // A sale's amounts and payments, each a JSON object sent as it is; a null pointer sends [].
    std::optional<std::shared_ptr<const Json>> amounts;
    std::optional<std::shared_ptr<const Json>> payments;
    std::optional<qint64> clientId;
    qint64 currencyId = 0;
    std::optional<qint64> salesListId;
    QString description;
    std::optional<QString> deadline;  // year-month-day
    // A sale paid at once: its payment type, and the amount paid (null when none).
    struct Payment {
        QString type;
        std::optional<double> paidAmount;
    };
    std::optional<Payment> payment;
    // The page sends them all and the first again alone; the quick dialog its one image alone.
    QList<qint64> imageIds;
    std::optional<qint64> voiceId;
    std::optional<qint64> clientShopId;
};
Json debtStoreBody(const DebtStoreRequest& debt);
QString debtStoreEndpoint(qint64 shopId);

struct NewRepayment {
    double amount = 0;
    qint64 clientId = 0;
    std::optional<qint64> clientShopId;
    qint64 currencyId = 0;
    std::optional<qint64> debtId;  // the debt this repayment closes
    QString description;
    std::optional<qint64> imageId;  // a repayment carries one image at most
    std::optional<QString> paymentType;
    qint64 shopId = 0;
    std::optional<qint64> voiceId;
};

// What an SMS is about; a 0 or absent id is left out of the request.
struct SmsTarget {
    std::optional<qint64> debtId;
    std::optional<qint64> installmentId;
    std::optional<qint64> rentalAgreementId;
    std::optional<QString> templateType;
};

struct SmsPreviewRequest {
    std::optional<qint64> daysPassed;
    std::optional<qint64> daysToDeadline;
    SmsTarget target;
};

struct ShopSmsSettingsUpdate {
    std::optional<qint64> daysPassed;
    std::optional<qint64> daysToDeadline;
    bool sendSmsAfterDeadline = false;
    bool sendSmsBeforeDeadline = false;
    bool sendSmsOnDeadline = false;
    qint64 shopId = 0;
    std::optional<QString> smsTime;  // none: no time chosen
};

struct NewReport {
    qint64 clientId = 0;
    std::optional<qint64> currencyId;
    QString format;    // "pdf" or "xlsx"
    QString fromDate;  // year-month-day
    qint64 shopId = 0;
    QString toDate;
    QString type;  // "all", "debt" or "repayment"
};

struct OrderStatusChange {
    std::optional<QString> comment;
    qint64 orderId = 0;
    std::optional<QString> paymentType;
    qint64 shopId = 0;
    QString status;
};

// The read form without key; with a key, that one setting; with cancelRequest, the withdrawal
// of the pending request (key and value are then ignored).
struct TransactionSettingsChange {
    bool cancelRequest = false;
    std::optional<QString> key;
    std::optional<bool> value;  // none sends null
};

class ClientProfileRepository {
public:
    // The clock serves downloadFile only.
    ClientProfileRepository(ApiClient& api, Clock& clock);
    ~ClientProfileRepository();
    ClientProfileRepository(const ClientProfileRepository&) = delete;
    ClientProfileRepository& operator=(const ClientProfileRepository&) = delete;

    // The card and totals.
    QCoro::Task<ApiResult<ClientInfo>> getClientInfo(qint64 clientId, qint64 shopId);
    QCoro::Task<ApiResult<ClientSummary>> clientSummary(qint64 clientId, qint64 currencyId);
    // amount 0 removes the limit.
    QCoro::Task<ApiResult<Json>> setDebtLimit(qint64 clientId, qint64 currencyId, qint64 shopId, double amount);
    QCoro::Task<ApiResult<Json>> updateClient(qint64 clientId, std::optional<double> latitude,
                                              std::optional<QString> localeId, std::optional<double> longitude,
                                              QString name, QString phoneNumber, qint64 shopId,
                                              ClientUpdateExtras extras = {});
    QCoro::Task<ApiResult<ClientCheck>> clientCheck(QString phoneNumber, qint64 shopId);
    QCoro::Task<ApiResult<std::optional<bool>>> toggleSms(qint64 clientId, qint64 shopId, bool value);
    QCoro::Task<ApiResult<std::optional<bool>>> toggleTelegram(qint64 clientId, qint64 shopId, bool value);
    QCoro::Task<ApiResult<Json>> toggleBlock(bool blocked, qint64 clientId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> setTargetShop(qint64 clientId, qint64 shopId, std::optional<qint64> targetShopId);
    // The first 50 Telegram messages sent to the client.
    QCoro::Task<ApiResult<QList<TelegramHistoryItem>>> telegramHistory(qint64 clientId);
    QCoro::Task<ApiResult<Json>> uploadClientImage(qint64 clientId, QString filePath, qint64 shopId);
    QCoro::Task<ApiResult<Json>> deleteClient(qint64 clientId, qint64 shopId);

    // History and entries. The history's filter travels in the body of its GET.
    QCoro::Task<ApiResult<HistoryPage>> history(qint64 clientId, HistoryQuery query);
    QCoro::Task<ApiResult<TransactionDetails>> debtDetails(qint64 debtId);
    QCoro::Task<ApiResult<TransactionDetails>> repaymentDetails(qint64 repaymentId);
    QCoro::Task<ApiResult<Json>> addDebt(NewDebt debt);
    QCoro::Task<ApiResult<Json>> addRepayment(NewRepayment repayment);
    QCoro::Task<ApiResult<SmsPreCalc>> smsPreCalculate(qint64 amount, qint64 clientId, qint64 shopId,
                                                       QString templateType);
    QCoro::Task<ApiResult<Json>> updateDebtDescription(qint64 clientId, qint64 debtId,
                                                       std::optional<QString> description, qint64 shopId);
    QCoro::Task<ApiResult<Json>> updateRepaymentDescription(qint64 clientId, std::optional<QString> description,
                                                            qint64 repaymentId, qint64 shopId);
    // The service's confirmation text, when it sent one.
    QCoro::Task<ApiResult<std::optional<QString>>> updateDebtDeadline(qint64 clientId, qint64 debtId,
                                                                      QString newDeadline, qint64 shopId);
    QCoro::Task<ApiResult<Json>> resendDebtSms(qint64 debtId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> resendRepaymentSms(qint64 repaymentId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> cancelDebt(qint64 debtId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> cancelRepayment(qint64 repaymentId, qint64 shopId);

    // SMS.
    QCoro::Task<ApiResult<QList<SmsTemplate>>> smsTemplates();
    QCoro::Task<ApiResult<Paged<SmsAction>>> smsActions(qint64 clientId);
    QCoro::Task<ApiResult<SmsAction>> smsActionDetails(qint64 actionId, qint64 clientId);
    QCoro::Task<ApiResult<QList<SmsJob>>> smsActionJobs(qint64 actionId, qint64 clientId);
    QCoro::Task<ApiResult<Json>> cancelSmsAction(qint64 actionId, qint64 clientId);
    QCoro::Task<ApiResult<Json>> resendSmsAction(qint64 actionId, qint64 clientId);
    QCoro::Task<ApiResult<QList<ClientSmsDebt>>> smsDebts(qint64 clientId);
    QCoro::Task<ApiResult<QList<ClientSmsInstallment>>> smsInstallments(qint64 clientId);
    QCoro::Task<ApiResult<QList<ClientSmsRental>>> smsRentalAgreements(qint64 clientId);
    QCoro::Task<ApiResult<Json>> sendSms(qint64 clientId, SmsTarget target);
    QCoro::Task<ApiResult<std::optional<QString>>> previewSms(qint64 clientId, SmsPreviewRequest request);
    QCoro::Task<ApiResult<ShopSmsSettings>> shopSmsSettings(qint64 shopId);
    QCoro::Task<ApiResult<Json>> updateShopSmsSettings(ShopSmsSettingsUpdate settings);

    // Reports.
    QCoro::Task<ApiResult<Paged<ClientReport>>> reports(qint64 clientId, int page);
    QCoro::Task<ApiResult<ClientReport>> reportById(qint64 reportId);
    QCoro::Task<ApiResult<Json>> createReport(NewReport report);
    QCoro::Task<ApiResult<std::optional<QString>>> reportDownloadUrl(qint64 reportId);
    // Streams an absolute address into targetPath over a plain client: no base address, no
    // token, no headers of the service, no retry. Gives targetPath.
    QCoro::Task<ApiResult<QString>> downloadFile(QString targetPath, QString url);

    // Orders and linked-client settings.
    QCoro::Task<ApiResult<QList<ClientOrder>>> clientOrders(qint64 clientId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> setOrderStatus(OrderStatusChange change);
    QCoro::Task<ApiResult<ClientTransactionSettings>> transactionSettings(qint64 clientId, qint64 shopId,
                                                                          TransactionSettingsChange change = {});

private:
    ApiClient& api_;
    Clock& clock_;
};

// Built once over the shared REST client.
extern const ServiceProvider<ClientProfileRepository> clientProfileRepositoryProvider;
