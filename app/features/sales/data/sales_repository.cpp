/*
 * Turns the sales screens' operations on products, calculator sheets and sale debts into calls to
 * the shop service. Nearly every method has the same shape: it builds the path, query or body
 * first, wraps them in a request closure, adds a parse closure that turns the JSON answer into a
 * model, and awaits the API client with both. Parse closures throw ParseError when the answer
 * lacks what the caller needs, while list elements that are not objects are passed over. The
 * methods are coroutines, so arguments come by value and the closures hold copies, which keeps
 * them valid while the call is suspended.
 */
#include "features/sales/data/sales_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/format/amount_input.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace sales {

// The three repositories share what apiClientProvider gives out and keep no sheet or sale of their
// own here, so methods can be called in any order the service accepts.
const ServiceProvider<PosProductRepository> posProductRepositoryProvider([](Ref ref) {
    return std::make_unique<PosProductRepository>(ref.read(apiClientProvider));
});
const ServiceProvider<SaleDebtRepository> saleDebtRepositoryProvider([](Ref ref) {
    return std::make_unique<SaleDebtRepository>(ref.read(apiClientProvider));
});
const ServiceProvider<SalesCalcRepository> salesCalcRepositoryProvider([](Ref ref) {
    return std::make_unique<SalesCalcRepository>(ref.read(apiClientProvider));
});

namespace {

// The tail is appended as it stands, so it must bring its own leading slash: shop 5 with
// "/products" gives "api/mobile/shops/5/products".
QString salesShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}
QString salesListPath(qint64 shopId, qint64 listId, QStringView tail = {}) {
    return salesShopPath(shopId, u"/sales-calc-lists/"_s + QString::number(listId) + tail.toString());
}

// The answer's "data" object.
const Json& salesDataObject(const Json& body, const char* missing = "\"data\" must be an object") {
    // A body that is not an object is treated like one without "data", so callers need no check
    // before this. The result refers into the body and must not outlive it; the callers here build
    // their model from it at once.
    const Json* data = body.is_object() ? strictjson::find(body, "data") : nullptr;
    if (!data || !data->is_object()) throw ParseError(missing);
    return *data;
}

// The object elements of the answer's "data" list; none when it is absent or null.
QList<const Json*> salesDataList(const Json& body) {
    // Stricter on the outside than on the inside: an answer of the wrong shape throws, but an
    // element that is not an object is skipped. The pointers refer into the body, so the list may
    // be used only while the body lives.
    if (!body.is_object()) throw ParseError("the answer must be an object");
    const Json* data = strictjson::find(body, "data");
    if (data && !data->is_null() && !data->is_array()) throw ParseError("\"data\" must be a list");
    return data ? jsonread::objectElements(*data) : QList<const Json*>{};
}

// Writes one line as the batch expects it. Optional parts are left out when absent, except a
// unit's price, which is sent as null so that the key is present beside the unit.
Json sheetLineJson(const SheetLine& line) {
    Json item = Json::object();
    item["expression"] = line.expression.toStdString();
    item["label"] = line.label.toStdString();
    item["result"] = line.result;
    item["position"] = line.position;
    // Quantity travels only with a product. The text form is preferred because it keeps the digits
    // as they were given; the number is used when there is no text.
    if (line.productId) {
        item["product_id"] = *line.productId;
        if (line.quantityText)
            item["quantity"] = line.quantityText->toStdString();
        else
            item["quantity"] = line.quantity;
    }
    if (line.currencyId) item["currency_id"] = *line.currencyId;
    if (line.unit) {
        item["product_unit_id"] = line.unit->productUnitId;
        item["unit_version"] = line.unit->version;
        item["unit_price"] = line.unit->price ? Json(line.unit->price->toStdString()) : Json(nullptr);
    } else if (line.discountPercent) {
        item["discount_percent"] = *line.discountPercent;
    }
    return item;
}

}  // namespace

QCoro::Task<ApiResult<PosProductPage>> PosProductRepository::list(qint64 shopId, PosListOptions options) {
    Query query{{u"per_page"_s, QString::number(options.perPage)}, {u"page"_s, QString::number(options.page)}};
    // Trimming comes before the emptiness test, so a search of spaces lists the products without a
    // filter.
    const QString search = options.search.trimmed();
    if (!search.isEmpty()) query.push_back({u"search"_s, search});
    if (options.inStockOnly) query.push_back({u"in_stock"_s, u"true"_s});
    query.push_back({u"include"_s, u"trade_catalog"_s});
    // Ids go as one parameter with commas, so 4, 7 and 9 become "4,7,9". An empty list sends no
    // parameter and so does not restrict the page.
    if (!options.ids.isEmpty()) {
        QStringList ids;
        for (qint64 id : options.ids) ids << QString::number(id);
        query.push_back({u"ids"_s, ids.join(u',')});
    }
    auto request = [shopId, query](RequestClient& c) {
        return c.get(salesShopPath(shopId, u"/inventory/products"), query);
    };
    // The page asked for goes to the parser along with the body, so it is copied out for the
    // closure, which then need not hold all the options.
    const int requested = options.page;
    auto parse = [requested](const Json& body) { return PosProductPage::fromJson(body, requested); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<PosProduct>> PosProductRepository::lookupByCode(QString code, qint64 shopId) {
    const Query query{{u"code"_s, code.trimmed()}};
    auto request = [shopId, query](RequestClient& c) {
        return c.get(salesShopPath(shopId, u"/inventory/products/lookup"), query);
    };
    // An answer without a "data" object throws here, so a code that finds nothing does not turn
    // into an empty product.
    auto parse = [](const Json& body) { return PosProduct::fromJson(salesDataObject(body, "empty lookup payload")); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<ProductTradeCatalog>> PosProductRepository::catalog(qint64 shopId, qint64 productId) {
    auto request = [shopId, productId](RequestClient& c) {
        return c.get(salesShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/unit-prices"_s));
    };
    auto parse = [](const Json& body) { return ProductTradeCatalog::fromJson(salesDataObject(body)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<ClientProductStat>>> PosProductRepository::clientStats(qint64 shopId, qint64 clientId) {
    auto request = [shopId, clientId](RequestClient& c) {
        return c.get(salesShopPath(shopId, u"/clients/"_s + QString::number(clientId) + u"/product-stats"_s),
                     Query{{u"limit"_s, u"50"_s}});
    };
    // Only 404 and 405 become a successful empty list, which the caller cannot tell from a client
    // without purchases. Any other failure, such as 500, is returned unchanged.
    ApiResult<QList<ClientProductStat>> result = co_await api_.call(request, &clientProductStatsFromJson);
    // Shops whose service has no statistics yet answer 404 or 405.
    if (result.isFailure() && (result.failure().statusCode == 404 || result.failure().statusCode == 405))
        co_return QList<ClientProductStat>{};
    co_return result;
}

// The path names the product without a shop, unlike the other product calls here.
QCoro::Task<ApiResult<std::shared_ptr<const Json>>> PosProductRepository::updatePrice(qint64 productId, double price) {
    Json body = Json::object();
    body["price"] = format::amountJson(price);
    auto request = [productId, body](RequestClient& c) {
        return c.patch(u"api/mobile/shops/products/"_s + QString::number(productId), body);
    };
    // The answer is handed on whole and unchecked. It is copied into shared ownership because the
    // parse step gets only a reference to it.
    auto parse = [](const Json& answer) { return std::make_shared<const Json>(answer); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<SalesCalcList>> SalesCalcRepository::createList(qint64 shopId) {
    Json body = Json::object();
    // The name is sent as an explicit null, not left out, for a sheet that starts without one.
    body["name"] = nullptr;
    auto request = [shopId, body](RequestClient& c) {
        return c.post(salesShopPath(shopId, u"/sales-calc-lists"), body);
    };
    auto parse = [](const Json& answer) { return SalesCalcList::fromJson(salesDataObject(answer)); };
    co_return co_await api_.call(request, parse);
}

// Order and numbering are separate: the array follows the list, but each "position" comes from the
// line itself, so the caller must have numbered the lines.
QCoro::Task<ApiResult<Unit>> SalesCalcRepository::batchSync(qint64 shopId, qint64 listId, QList<SheetLine> lines,
                                                            std::optional<QString> priceTier) {
    // Starting from an array matters for an empty sheet: it is sent as [], where a default Json
    // would be null.
    Json items = Json::array();
    for (const SheetLine& line : lines) items.push_back(sheetLineJson(line));
    co_return co_await putBatch(shopId, listId, std::move(items), std::move(priceTier));
}

// For items that are already JSON, such as those salesCalcBatchItems builds. They are sent
// unchanged and without a price tier.
QCoro::Task<ApiResult<Unit>> SalesCalcRepository::batchSync(qint64 shopId, qint64 listId, Json items) {
    co_return co_await putBatch(shopId, listId, std::move(items), std::nullopt);
}

// Both batchSync forms end here, so a key the service needs with every batch belongs in this body.
// The price tier is left out when not given, and the content of the answer is ignored.
QCoro::Task<ApiResult<Unit>> SalesCalcRepository::putBatch(qint64 shopId, qint64 listId, Json items,
                                                           std::optional<QString> priceTier) {
    Json body = Json::object();
    body["items"] = std::move(items);
    body["structured_units_aware"] = true;
    if (priceTier) body["price_tier"] = priceTier->toStdString();
    auto request = [shopId, listId, body](RequestClient& c) {
        return c.put(salesListPath(shopId, listId, u"/items/batch"), body);
    };
    auto parse = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<SalesCalcItem>>> SalesCalcRepository::getItems(qint64 shopId, qint64 listId) {
    auto request = [shopId, listId](RequestClient& c) { return c.get(salesListPath(shopId, listId, u"/items")); };
    auto parse = [](const Json& body) {
        QList<SalesCalcItem> items;
        for (const Json* e : salesDataList(body)) items << SalesCalcItem::fromJson(*e);
        return items;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<SalesCalcList>>> SalesCalcRepository::getLists(qint64 shopId, int days) {
    Query query;
    // Zero or a negative number of days means no limit: the parameter is not sent at all.
    if (days > 0) query.push_back({u"days"_s, QString::number(days)});
    auto request = [shopId, query](RequestClient& c) {
        return c.get(salesShopPath(shopId, u"/sales-calc-lists"), query);
    };
    auto parse = [](const Json& body) {
        QList<SalesCalcList> lists;
        for (const Json* e : salesDataList(body)) lists << SalesCalcList::fromJson(*e);
        return lists;
    };
    co_return co_await api_.call(request, parse);
}

// Uses the same route as setListClient, and each sends only its own key. The name goes untrimmed,
// and an empty one is sent as "", not as the null of a new sheet.
QCoro::Task<ApiResult<SalesCalcList>> SalesCalcRepository::renameList(qint64 shopId, qint64 listId, QString name) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    auto request = [shopId, listId, body](RequestClient& c) { return c.put(salesListPath(shopId, listId), body); };
    auto parse = [](const Json& answer) { return SalesCalcList::fromJson(salesDataObject(answer)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<Unit>> SalesCalcRepository::deleteList(qint64 shopId, qint64 listId) {
    auto request = [shopId, listId](RequestClient& c) { return c.del(salesListPath(shopId, listId)); };
    auto parse = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<ShopProduct>>> SalesCalcRepository::searchProducts(qint64 shopId, QString search) {
    Query query{{u"limit"_s, u"500"_s}};
    // Products are limited to 500 whether or not there is a search, so a full answer may not hold
    // the whole catalogue.
    if (const QString text = search.trimmed(); !text.isEmpty()) query.push_back({u"search"_s, text});
    auto request = [shopId, query](RequestClient& c) { return c.get(salesShopPath(shopId, u"/products"), query); };
    auto parse = [](const Json& body) {
        QList<ShopProduct> products;
        for (const Json* e : salesDataList(body)) products << ShopProduct::fromJson(*e);
        return products;
    };
    co_return co_await api_.call(request, parse);
}

// Gives the id of the new sheet, not the sheet; its lines have to be fetched with getItems.
QCoro::Task<ApiResult<qint64>> SalesCalcRepository::cloneList(qint64 shopId, qint64 listId) {
    auto request = [shopId, listId](RequestClient& c) { return c.post(salesListPath(shopId, listId, u"/clone")); };
    auto parse = [](const Json& body) -> qint64 {
        // A missing "data", a missing id and an id sent as text all end in the same error. A
        // number that cannot be turned into an integer gives 0 instead, so 0 is not a usable sheet
        // id.
        const Json* data = body.is_object() ? strictjson::find(body, "data") : nullptr;
        const Json* id = data && data->is_object() ? strictjson::find(*data, "id") : nullptr;
        if (!id || !id->is_number()) throw ParseError("Clone response missing data.id");
        return jsonread::numberToInt(*id).value_or(0);
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<Unit>> SalesCalcRepository::setListClient(qint64 shopId, qint64 listId, qint64 clientId) {
    Json body = Json::object();
    body["client_id"] = clientId;
    auto request = [shopId, listId, body](RequestClient& c) { return c.put(salesListPath(shopId, listId), body); };
    auto parse = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

// Builds the debt in one of two forms. With per-currency entries the sums go into the amounts and
// payments lists; without them the base amount and at most one payment are used. The two are not
// mixed: the base amount is not set when currencies are present.
QCoro::Task<ApiResult<qint64>> SaleDebtRepository::addDebtFromCalculator(SaleDebtRequest r) {
    // The sale form of the ledger's one debt body.
    DebtStoreRequest debt;
    debt.shopId = r.shopId;
    if (r.currencies) {
        Json amounts = Json::array();
        Json payments = Json::array();
        for (const CurrencyCheckout& c : *r.currencies) {
            amounts.push_back(c.amountJson());
            // Each currency gives an amount, but only those paid into give a payment: two
            // currencies with one paid make two amounts and one payment. The entries of the two
            // lists therefore do not match by index.
            if (c.hasPayment()) payments.push_back(c.paymentJson());
        }
        debt.amounts = std::make_shared<const Json>(std::move(amounts));
        debt.payments = std::make_shared<const Json>(std::move(payments));
    } else {
        debt.baseAmount = r.baseAmount;
    }
    debt.clientId = r.clientId;
    debt.currencyId = r.currencyId;
    debt.salesListId = r.listId;
    debt.description = r.description.value_or(QString());
    if (r.deadline) debt.deadline = r.deadline->toString(u"yyyy-MM-dd"_s);
    // "nasiya" sends no payment at all, so a paid amount given with it is not passed on.
    // Per-currency sales skip this too, since their payments are already in the list above.
    if (!r.currencies && r.paymentType != u"nasiya")
        debt.payment = DebtStoreRequest::Payment{r.paymentType, r.paidAmount};
    // The body is built once, when the closure is made, so the request itself does not depend on
    // the local debt.
    auto request = [path = debtStoreEndpoint(r.shopId), body = debtStoreBody(debt)](RequestClient& c) {
        return c.post(path, body);
    };
    auto parse = [](const Json& answer) -> qint64 {
        const Json* data = answer.is_object() ? strictjson::find(answer, "data") : nullptr;
        // The debt id may come in three places, tried in this order. With
        // {"data":{"debt_id":15},"id":3} the result is 15, because "id" at the top is the last
        // choice.
        const Json* candidates[] = {data && data->is_object() ? strictjson::find(*data, "debt_id") : nullptr,
                                    answer.is_object() ? strictjson::find(answer, "debt_id") : nullptr,
                                    answer.is_object() ? strictjson::find(answer, "id") : nullptr};
        // A candidate that is missing or not a number is passed over and the next one is tried;
        // the error comes only when none of the three is a number.
        for (const Json* v : candidates)
            if (v && v->is_number()) return jsonread::numberToInt(*v).value_or(0);
        throw ParseError("debt id missing");
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<ReceiptData>> SaleDebtRepository::getReceipt(qint64 debtId) {
    auto request = [debtId](RequestClient& c) { return c.get(u"api/mobile/debts/"_s + QString::number(debtId)); };
    auto parse = [](const Json& answer) -> ReceiptData {
        if (!answer.is_object()) throw ParseError("receipt must be an object");
        // The receipt is read from the whole answer, not from a "data" object inside it.
        return ReceiptData::fromDebtJson(answer);
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QByteArray>> SaleDebtRepository::getNakladnoy(qint64 debtId, QString format, QString language) {
    Query query{{u"lang"_s, language}};
    // PDF is asked for by leaving the format out; any other format is named in the query.
    if (format != u"pdf") query.push_back({u"format"_s, format});
    auto request = [debtId, query](RequestClient& c) {
        return c.get(u"api/mobile/debts/"_s + QString::number(debtId) + u"/nakladnoy"_s, query);
    };
    // A document comes as its bytes (a body that is not JSON reaches the parse step as one
    // string); some services send the bytes as a JSON list of numbers.
    auto parse = [](const Json& answer) -> QByteArray {
        QByteArray bytes;
        if (answer.is_string()) {
            const std::string& text = answer.get_ref<const std::string&>();
            // The length is passed along because a document may contain zero bytes, and without it
            // the copy would stop at the first one.
            bytes = QByteArray(text.data(), qsizetype(text.size()));
        } else if (answer.is_array()) {
            bytes.reserve(qsizetype(answer.size()));
            for (const Json& b : answer) {
                // The integer test comes first so that a fraction or a text is refused before it
                // is read as a number. The range keeps each value to one byte: 256 would otherwise
                // wrap to 0 and silently damage the document. For example [37,80,68,70] gives the
                // bytes "%PDF".
                if (!b.is_number_integer() || b.get<qint64>() < 0 || b.get<qint64>() > 255)
                    throw ParseError("empty pdf");
                bytes.append(char(b.get<int>()));
            }
        }
        // Catches an empty document as well as answers that are neither a string nor a list, since
        // those leave the bytes untouched.
        if (bytes.isEmpty()) throw ParseError("empty pdf");
        return bytes;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> SaleDebtRepository::resendTelegram(qint64 debtId,
                                                                                           qint64 shopId) {
    auto request = [debtId, shopId](RequestClient& c) {
        // The path takes the shop first and the debt second, the reverse of the parameters. Both
        // are qint64, so the compiler does not notice a swap.
        return c.post(u"api/mobile/debts/resend-telegram/"_s + QString::number(shopId) + u'/' +
                      QString::number(debtId));
    };
    auto parse = [](const Json& answer) -> std::optional<TelegramDelivery> {
        const Json* data = answer.is_object() ? strictjson::find(answer, "data") : nullptr;
        const Json* delivery = data && data->is_object() ? strictjson::find(*data, "telegram_delivery") : nullptr;
        // No delivery report is a success without a value, not a failure: the caller must handle
        // an empty optional apart from an error.
        return delivery ? TelegramDelivery::fromJson(*delivery) : std::nullopt;
    };
    co_return co_await api_.call(request, parse);
}

// The sale is addressed through the sheet it was made from, not by its debt id, so the draft must
// carry the right list id. Path and body are taken from the draft before the call starts.
QCoro::Task<ApiResult<Unit>> SaleDebtRepository::updateSale(SaleEditDraft draft) {
    auto request = [path = salesListPath(draft.shopId, draft.listId, u"/sale"),
                    body = draft.toJson()](RequestClient& c) { return c.put(path, body); };
    auto parse = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

}  // namespace sales
