/*
 * Reads and writes a shop's product folders over REST. Each repository method is a coroutine that
 * hands ApiClient::call two callables: one that issues the HTTP request and one that turns the
 * reply body into a result. Replies about one folder share a strict parser, while the two list
 * replies are read leniently and skip unusable entries. The hashtag helper does no I/O and works
 * on folders already loaded.
 */
#include "features/sklad/data/product_folders.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

const ServiceProvider<ProductFolderRepository> productFolderRepositoryProvider([](Ref ref) {
    return std::make_unique<ProductFolderRepository>(ref.read(apiClientProvider));
});

namespace {

// Shop 12 gives "api/mobile/shops/12/product-folders"; the other paths are built by appending to
// this, so it carries no trailing slash.
QString folderBase(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/product-folders"_s; }

// Create and rename need the folder back, so a missing or non-object "data" throws here, where
// list() would read it as empty.
ProductFolder folderOfData(const Json& body) {
    strictjson::requireObject(body, "answer");
    const Json* data = strictjson::find(body, "data");
    if (!data || !data->is_object()) throw ParseError("\"data\" must be an object");
    return ProductFolder::fromJson(*data);
}

}  // namespace

ProductFolder ProductFolder::fromJson(const Json& o) {
    const std::optional<qint64> id = strictjson::truncated(o, "id");
    if (!id) throw ParseError("\"id\" must be a number");
    ProductFolder f;
    f.id = *id;
    // Only the id is required: a missing name reads as empty and a missing count as 0.
    if (const Json* name = strictjson::find(o, "name")) f.name = jsonread::toText(*name).value_or(QString());
    if (const Json* count = strictjson::find(o, "products_count"))
        f.productsCount = jsonread::numberToInt(*count).value_or(0);
    return f;
}

QCoro::Task<ApiResult<QList<ProductFolder>>> ProductFolderRepository::list(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(folderBase(shopId)); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "answer");
        QList<ProductFolder> out;
        // A "data" that is absent or not a list gives an empty list. Entries that are not objects
        // are skipped, but an object without a numeric "id" throws and the whole list is lost.
        if (const Json* data = strictjson::find(body, "data"); data && data->is_array())
            for (const Json& f : *data)
                if (f.is_object()) out << ProductFolder::fromJson(f);
        return out;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<ProductFolder>> ProductFolderRepository::create(qint64 shopId, QString name) {
    const Json body{{"name", name.toStdString()}};
    auto request = [shopId, body](RequestClient& c) { return c.post(folderBase(shopId), body); };
    co_return co_await api_.call(request, &folderOfData);
}

QCoro::Task<ApiResult<ProductFolder>> ProductFolderRepository::rename(qint64 shopId, qint64 folderId, QString name) {
    const Json body{{"name", name.toStdString()}};
    // Captures are by value, so the callable owns what it sends. Folder 7 of shop 12 is put to
    // ".../shops/12/product-folders/7".
    auto request = [shopId, folderId, body](RequestClient& c) {
        return c.put(folderBase(shopId) + u'/' + QString::number(folderId), body);
    };
    co_return co_await api_.call(request, &folderOfData);
}

QCoro::Task<ApiResult<Unit>> ProductFolderRepository::remove(qint64 shopId, qint64 folderId) {
    auto request = [shopId, folderId](RequestClient& c) {
        return c.del(folderBase(shopId) + u'/' + QString::number(folderId));
    };
    // Takes the raw bytes instead of Json and ignores them, so this parser accepts an empty body.
    auto parse = [](const QByteArray&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<qint64>>> ProductFolderRepository::syncProduct(qint64 shopId, qint64 productId,
                                                                           QList<qint64> folderIds) {
    // Starts as an explicit array so that an empty folderIds is sent as [] and takes the product
    // out of its folders; a default Json would be sent as null.
    Json ids = Json::array();
    for (qint64 id : folderIds) ids.push_back(id);
    const Json body{{"folder_ids", ids}};
    auto request = [shopId, productId, body](RequestClient& c) {
        return c.put(folderBase(shopId) + u"/product/"_s + QString::number(productId), body);
    };
    auto parse = [](const Json& reply) {
        strictjson::requireObject(reply, "answer");
        QList<qint64> out;
        if (const Json* data = strictjson::find(reply, "data"); data && data->is_array())
            for (const Json& id : *data)
                if (id.is_number())
                    if (const std::optional<qint64> n = jsonread::numberToInt(id)) out << *n;
        return out;
    };
    co_return co_await api_.call(request, parse);
}

QString productFolderHashtags(const QList<ProductFolder>& folders, const QList<qint64>& folderIds) {
    QStringList tags;
    // Walks the folders, not the ids, so the order of folderIds does not matter and ids without a
    // listed folder add nothing.
    for (const ProductFolder& f : folders)
        if (folderIds.contains(f.id)) tags << u'#' + f.name;
    return tags.join(u' ');
}
