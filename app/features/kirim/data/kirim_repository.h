#pragma once
// Goods receipt's REST client: one coroutine per endpoint, each on ApiClient::call with the
// tolerant readers of kirim_models. Failures are values; the only repeat is saveDraft's one POST
// after a PUT to a draft that is gone, and a scan file that cannot be opened fails before
// anything is sent. Ids and tokens go into a path as one percent-encoded segment each.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

// What a structured posting (a delivery group, or a revision of one) says besides its lines.
struct DeliveryGroupPosting {
    bool confirmSoldEdit = false;
    std::optional<QString> deliveryDate;
    std::optional<qint64> draftId;
    QString idempotencyKey;
    std::optional<QString> nakladnoyToken;
    bool openingStock = false;
    std::optional<QString> paymentMethod;
    std::optional<qint64> revisionGroupId;
    std::optional<qint64> supplierId;
    QString supplierName;
    std::optional<QString> supplierPhone;
};

// What the older single-currency posting says besides its lines.
struct DeliveryPosting {
    qint64 currencyId = 0;
    std::optional<QString> deliveryDate;
    std::optional<qint64> draftId;
    QString idempotencyKey;
    std::optional<QString> nakladnoyToken;
    std::optional<QString> paymentMethod;
    std::optional<qint64> supplierId;
    QString supplierName;
    std::optional<QString> supplierPhone;
    double totalAmount = 0;
};

// One line of a structured posting, its numbers as exact texts ("2.5", "31875").
struct DeliveryLine {
    QString lineKey;
    qint64 productId = 0;
    qint64 productUnitId = 0;
    qint64 unitVersion = 0;
    qint64 currencyId = 0;
    QString quantity;
    QString unitPrice;
    QString discountPercent;
    std::optional<QString> salePrice;
    // Only when the sale price is in another currency than the cost.
    std::optional<qint64> saleCurrencyId;
    bool operator==(const DeliveryLine&) const = default;
};

// One line of the older single-currency posting.
struct LegacyDeliveryLine {
    QString name;
    double quantity = 0;
    qint64 unitId = 1;
    double price = 0;
    std::optional<double> salePrice;
    std::optional<QString> productCode;
    bool operator==(const LegacyDeliveryLine&) const = default;
};

// What was paid in one currency, as typed ("100").
struct PaidAmount {
    qint64 currencyId = 0;
    QString amount;
    bool operator==(const PaidAmount&) const = default;
};

// The bodies and paths the two postings send, keys in the order the service reads them. The form
// makes its request key of exactly these, so that any difference in what goes out is a new key.
Json deliveryGroupBody(const DeliveryGroupPosting& posting, Json items, Json paidAmounts);
Json deliveryGroupBody(const DeliveryGroupPosting& posting, const QList<DeliveryLine>& lines,
                       const std::optional<QList<PaidAmount>>& paid);
QString deliveryGroupPath(qint64 shopId, std::optional<qint64> revisionGroupId);
Json deliveryBody(const DeliveryPosting& posting, Json products);
Json deliveryBody(const DeliveryPosting& posting, const QList<LegacyDeliveryLine>& lines);
QString deliveryPath(qint64 shopId);
// The line maps as each posting sends them; no paid amounts is null.
Json deliveryLinesJson(const QList<DeliveryLine>& lines);
Json legacyLinesJson(const QList<LegacyDeliveryLine>& lines);
Json paidAmountsJson(const std::optional<QList<PaidAmount>>& paid);

struct SupplierPhoneLookup {
    bool exists = false;
    std::optional<MatchedSupplier> supplier;
    bool operator==(const SupplierPhoneLookup&) const = default;
};

class KirimRepository {
public:
    // The scan may take long on the service.
    static constexpr qint64 scanReceiveTimeoutMs = 180'000;

    explicit KirimRepository(ApiClient& api) : api_(api) {}

    // ---- Receipts and delivery groups ----
    QCoro::Task<ApiResult<QList<SupplierInvoice>>> invoices(qint64 shopId);
    QCoro::Task<ApiResult<SupplierInvoice>> getInvoice(qint64 shopId, qint64 invoiceId);
    // products: entries made by SupplierInvoiceLine::toEditJson, as a JSON list.
    QCoro::Task<ApiResult<SupplierInvoice>> updateInvoice(qint64 shopId, qint64 invoiceId, bool confirmSoldEdit,
                                                          qint64 currencyId, Json products);
    // The answer's data object.
    QCoro::Task<ApiResult<Json>> deliveryGroup(qint64 shopId, qint64 groupId);
    // The raw answer.
    QCoro::Task<ApiResult<Json>> cancelDeliveryGroup(qint64 shopId, qint64 groupId);
    // items: the line maps as a JSON list; paidAmounts: a JSON list, or null for none. The
    // answer's data object.
    QCoro::Task<ApiResult<Json>> createDeliveryGroup(qint64 shopId, DeliveryGroupPosting posting, Json items,
                                                     Json paidAmounts);
    // products: the line maps as a JSON list. The raw answer.
    QCoro::Task<ApiResult<Json>> submitDelivery(qint64 shopId, DeliveryPosting posting, Json products);
    // The same two postings of typed lines.
    QCoro::Task<ApiResult<Json>> createDeliveryGroup(qint64 shopId, DeliveryGroupPosting posting,
                                                     QList<DeliveryLine> lines, std::optional<QList<PaidAmount>> paid);
    QCoro::Task<ApiResult<Json>> submitDelivery(qint64 shopId, DeliveryPosting posting, QList<LegacyDeliveryLine> lines);

    // ---- Drafts kept on the service ----
    QCoro::Task<ApiResult<QList<KirimDraftSummary>>> drafts(qint64 shopId);
    QCoro::Task<ApiResult<Json>> draft(qint64 shopId, qint64 draftId);
    // A PUT to the draft when it has an id; once it answers 404 or 410 (the draft is gone), one POST
    // of the same body makes a new draft. A 409 (received already) is given back as it is. The
    // answer's data object (its "id" is the draft's).
    QCoro::Task<ApiResult<Json>> saveDraft(qint64 shopId, Json body, std::optional<qint64> draftId);
    QCoro::Task<ApiResult<Json>> deleteDraft(qint64 shopId, qint64 draftId);

    // ---- Suppliers ----
    QCoro::Task<ApiResult<SupplierPhoneLookup>> supplierPhoneLookup(qint64 shopId, QString phone);
    QCoro::Task<ApiResult<Json>> inviteSupplier(qint64 shopId, QString name, QString phoneNumber);

    // ---- Products ----
    QCoro::Task<ApiResult<QList<KirimProduct>>> products(QString search, qint64 shopId, int perPage = 30);
    QCoro::Task<ApiResult<KirimProduct>> lookup(QString code, qint64 shopId);
    QCoro::Task<ApiResult<kirim::ProductTradeCatalog>> catalog(qint64 shopId, qint64 productId);
    QCoro::Task<ApiResult<KirimProduct>> createProduct(qint64 shopId, QString name, std::optional<double> price,
                                                       qint64 currencyId, std::optional<qint64> unitId,
                                                       std::optional<QString> code);

    // ---- Shop settings ----
    QCoro::Task<ApiResult<KirimCapabilities>> capabilities(qint64 shopId);
    QCoro::Task<ApiResult<std::optional<ShopUsdRate>>> usdRate(qint64 shopId);
    QCoro::Task<ApiResult<Json>> setUsdRate(qint64 shopId, qint64 fromCurrencyId, qint64 toCurrencyId, double rate);

    // ---- Scans and waybills ----
    QCoro::Task<ApiResult<ScanResult>> scanInvoice(QString path, qint64 shopId);
    // The result carries the token asked for, whatever the answer says.
    QCoro::Task<ApiResult<ScanResult>> importNakladnoy(qint64 shopId, QString token);

private:
    ApiClient& api_;
};

extern const ServiceProvider<KirimRepository> kirimRepositoryProvider;
