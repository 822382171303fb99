#pragma once
// The point of sale's REST clients: products and their catalogs, the client's purchase
// statistics and the price edit (PosProductRepository); the sales sheets a sale is written to
// (SalesCalcRepository); the sale recorded as a debt (SaleDebtRepository). Failures are values.
// Each has its provider over the container's ApiClient.
#include "core/network/api_result.h"
#include "core/printer/receipt_models.h"
#include "core/state/provider.h"
#include "features/sales/data/pos_product.h"
#include "features/sales/data/sale_edit_draft.h"
#include "features/sales/data/sale_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiClient;

namespace sales {

struct PosListOptions {
    QList<qint64> ids;  // empty: not sent
    bool inStockOnly = false;
    int page = 1;
    int perPage = 50;
    QString search;
};

class PosProductRepository {
public:
    explicit PosProductRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<PosProductPage>> list(qint64 shopId, PosListOptions options = {});
    QCoro::Task<ApiResult<PosProduct>> lookupByCode(QString code, qint64 shopId);
    QCoro::Task<ApiResult<ProductTradeCatalog>> catalog(qint64 shopId, qint64 productId);
    // A 404 or 405 answer gives an empty list.
    QCoro::Task<ApiResult<QList<ClientProductStat>>> clientStats(qint64 shopId, qint64 clientId);
    // The answer's body as sent.
    QCoro::Task<ApiResult<std::shared_ptr<const Json>>> updatePrice(qint64 productId, double price);

private:
    ApiClient& api_;
};

class SalesCalcRepository {
public:
    explicit SalesCalcRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<SalesCalcList>> createList(qint64 shopId);
    // Replaces the sheet's lines with these, in their order.
    QCoro::Task<ApiResult<Unit>> batchSync(qint64 shopId, qint64 listId, QList<SheetLine> lines,
                                           std::optional<QString> priceTier);
    // The line objects as given (a JSON array), without a price tier.
    QCoro::Task<ApiResult<Unit>> batchSync(qint64 shopId, qint64 listId, Json items);
    QCoro::Task<ApiResult<QList<SalesCalcItem>>> getItems(qint64 shopId, qint64 listId);
    // The shop's sheets, each with the sale made from it; those of the last days only when
    // days is above 0.
    QCoro::Task<ApiResult<QList<SalesCalcList>>> getLists(qint64 shopId, int days);
    QCoro::Task<ApiResult<SalesCalcList>> renameList(qint64 shopId, qint64 listId, QString name);
    QCoro::Task<ApiResult<Unit>> deleteList(qint64 shopId, qint64 listId);
    // The shop's products offered as line names; a blank search asks for all.
    QCoro::Task<ApiResult<QList<ShopProduct>>> searchProducts(qint64 shopId, QString search);
    // The id of the copy.
    QCoro::Task<ApiResult<qint64>> cloneList(qint64 shopId, qint64 listId);
    QCoro::Task<ApiResult<Unit>> setListClient(qint64 shopId, qint64 listId, qint64 clientId);

private:
    QCoro::Task<ApiResult<Unit>> putBatch(qint64 shopId, qint64 listId, Json items, std::optional<QString> priceTier);
    ApiClient& api_;
};

struct SaleDebtRequest {
    qint64 shopId = 0;
    // A sale paid per currency: every currency's total goes in "amounts", what is paid of it
    // in "payments". None: one total (base_amount) with its payment type and paid amount.
    std::optional<QList<CurrencyCheckout>> currencies;
    std::optional<qint64> clientId;
    qint64 currencyId = 0;
    std::optional<QDate> deadline;
    std::optional<QString> description;
    double baseAmount = 0;
    std::optional<double> paidAmount;
    QString paymentType;
    std::optional<qint64> listId;
};

class SaleDebtRepository {
public:
    explicit SaleDebtRepository(ApiClient& api) : api_(api) {}

    // The new debt's id.
    QCoro::Task<ApiResult<qint64>> addDebtFromCalculator(SaleDebtRequest request);
    // The recorded sale read back as its receipt.
    QCoro::Task<ApiResult<ReceiptData>> getReceipt(qint64 debtId);
    // The sale's waybill as the service makes it: format "pdf" or "png", language "uz" or "ru".
    // The bytes as sent; the caller tells the format by their start.
    QCoro::Task<ApiResult<QByteArray>> getNakladnoy(qint64 debtId, QString format, QString language);
    // Sends the receipt to the client's Telegram again; the delivery's state the service gives
    // back, none when it gives none that is known.
    QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> resendTelegram(qint64 debtId, qint64 shopId);
    // Rewrites the lines of the sale made from the draft's sheet; the answer is not read.
    QCoro::Task<ApiResult<Unit>> updateSale(SaleEditDraft draft);

private:
    ApiClient& api_;
};

extern const ServiceProvider<PosProductRepository> posProductRepositoryProvider;
extern const ServiceProvider<SaleDebtRepository> saleDebtRepositoryProvider;
extern const ServiceProvider<SalesCalcRepository> salesCalcRepositoryProvider;

}  // namespace sales
