/*
 * Declares the warehouse repository with the reply and option types its callers exchange with it.
 * A caller fills SkladListOptions or passes plain ids, awaits a task, and checks the ApiResult
 * before using the data. Picture uploads wrap that result in a variant, so their callers check for
 * a file error first. The repository itself holds just a reference to the client.
 */
#pragma once
// The warehouse's REST client: one coroutine per endpoint of the product API, each on
// ApiClient::call with a strict reader. Failures are values; only a picture file that cannot be
// read is reported apart, before any request is made.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/data/trade_catalog.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

// A forward declaration is enough, since the header merely binds and stores a reference.
class ApiClient;

// The charge and wallet state shown before an image is generated or enhanced. Its defaults are
// also what a reply with missing balance fields gives.
struct AiChargePreview {
    qint64 priceUzs = 0;
    bool hasBalance = false;
    double walletBalance = 0;

    // Throws ParseError on a reply of the wrong shape; defaultPrice fills in for a missing price.
    static AiChargePreview fromJson(const Json& body, qint64 defaultPrice);
    bool operator==(const AiChargePreview&) const = default;
};

// One price before and after a base unit change. Amounts are text, and an empty optional means the
// reply gave no such value.
struct BaseUnitChangePrice {
    QString priceType;
    std::optional<QString> currencyCode;
    std::optional<QString> before;
    std::optional<QString> after;
    bool kept = false;
    bool operator==(const BaseUnitChangePrice&) const = default;
};

// The result of a base unit change or of its dry run. The defaults match the reader's fallbacks,
// so an empty reply object equals a default-constructed value.
struct ProductBaseUnitChange {
    QString fromUnit;
    QString toUnit;
    QString numerator = QStringLiteral("1");
    QString denominator = QStringLiteral("1");
    std::optional<QString> quantityBefore;
    std::optional<QString> quantityAfter;
    QList<BaseUnitChangePrice> prices;
    std::optional<ProductTradeCatalog> unitPrices;

    static ProductBaseUnitChange fromJson(const Json& data);
    bool operator==(const ProductBaseUnitChange&) const = default;
};

// Filters for listProducts; the defaults ask for page 1 without any filter.
struct SkladListOptions {
    QString search;
    int page = 1;
    bool inStockOnly = false;
    bool outOfStock = false;
    // An empty optional sends no folder filter, whereas a value of 0 would be sent.
    std::optional<qint64> folderId;
    // An empty list means no id filter, not a request for zero products.
    QList<qint64> ids;
    bool includeTradeCatalog = false;
};

// A picture that could not be read from disk; nothing was sent.
struct SkladFileError {
    // Taken from the file's own error text at the failed open.
    QString message;
};
using SkladUploadResult = std::variant<SkladFileError, ApiResult<SkladProduct>>;

// Methods are independent of each other and need no call order, as no state is kept between them.
class SkladRepository {
public:
    explicit SkladRepository(ApiClient& api) : api_(api) {}

    // Options are taken by value so that they live in the coroutine frame.
    QCoro::Task<ApiResult<SkladProductPage>> listProducts(int perPage, qint64 shopId, SkladListOptions options = {});
    QCoro::Task<ApiResult<SkladProduct>> getProduct(qint64 productId, qint64 shopId);
    QCoro::Task<ApiResult<SkladProduct>> lookupProductByCode(QString code, qint64 shopId);
    // An empty optional inside a successful result means the reply had no usable product.
    QCoro::Task<ApiResult<std::optional<SkladProduct>>> createProduct(QString code, std::optional<qint64> currencyId,
                                                                      QString name, std::optional<double> price,
                                                                      qint64 shopId, std::optional<qint64> unitId);
    QCoro::Task<ApiResult<SkladProduct>> updateProductDetails(qint64 productId, ProductDetailsChange change);
    QCoro::Task<ApiResult<Unit>> deleteProduct(qint64 productId);
    QCoro::Task<ApiResult<SkladProduct>> toggleProductVisibility(bool visible, qint64 productId);
    QCoro::Task<ApiResult<SkladProduct>> updateClientDisplaySettings(qint64 productId, ClientDisplayChange change);
    QCoro::Task<ApiResult<ProductTradeCatalog>> catalog(qint64 shopId, qint64 productId);
    QCoro::Task<ApiResult<ProductTradeCatalog>> savePrice(qint64 shopId, qint64 productId, QString amount,
                                                          qint64 currencyId, QString priceType, qint64 productUnitId);
    // Several neighbouring parameters share a type, so a swapped numerator and denominator would
    // still compile.
    QCoro::Task<ApiResult<ProductTradeCatalog>> saveUnit(qint64 shopId, qint64 productId, qint64 unitId,
                                                         QString denominator, bool initializeBaseUnit,
                                                         QString numerator, std::optional<qint64> version);
    // dryRun defaults to false, so leaving it out makes the real change.
    QCoro::Task<ApiResult<ProductBaseUnitChange>> changeBaseUnit(qint64 shopId, qint64 productId, qint64 unitId,
                                                                 qint64 unitVersion, bool dryRun = false);
    QCoro::Task<ApiResult<SkladProduct>> generateProductImage(qint64 productId);
    QCoro::Task<ApiResult<AiChargePreview>> preCalculateGeneration(qint64 productId);
    QCoro::Task<SkladUploadResult> enhanceProductImage(QString filePath, qint64 productId);
    QCoro::Task<ApiResult<AiChargePreview>> preCalculateEnhancement(qint64 productId);
    QCoro::Task<SkladUploadResult> uploadRawProductImage(QString filePath, qint64 productId);
    QCoro::Task<ApiResult<SkladProduct>> selectEnhancement(qint64 enhancementId, qint64 productId);
    QCoro::Task<ApiResult<SkladJsonEntries>> fetchEnhancementHistory(qint64 productId);
    QCoro::Task<ApiResult<PriceHistoryPage>> fetchPriceHistory(std::optional<qint64> currencyId, int page,
                                                               qint64 productId, std::optional<QString> type,
                                                               std::optional<qint64> unitId);
    QCoro::Task<ApiResult<StockMovementPage>> listStockMovements(int page, qint64 productId, qint64 shopId,
                                                                 QString type);

private:
    // The tail chooses the endpoint and must start with a slash.
    QCoro::Task<SkladUploadResult> uploadImage(QString filePath, qint64 productId, QString tail);
    // Not owned: the client must outlive the repository and its running tasks.
    ApiClient& api_;
};

extern const ServiceProvider<SkladRepository> skladRepositoryProvider;
