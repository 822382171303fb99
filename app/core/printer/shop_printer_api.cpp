/*
 * Reads and stores a shop's printers over HTTP as JSON. Both calls share one address built from
 * the shop id, refuse shop 0 before any request, and turn failures into a debug line plus an empty
 * or false result, so callers see no reason for a failure. The client is held by reference across
 * the wait and must outlive the task.
 */
#include "core/printer/shop_printer_api.h"

#include "core/network/request_client.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_io.h"

#include <QtCore/QDebug>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
QString shopPrintersPath(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/printers"_s; }

// With neither an error text nor a status the message reads "status 0".
QString failureText(const HttpResponse& r) {
    return r.errorText.isEmpty() ? u"status "_s + QString::number(r.status.value_or(0)) : r.errorText;
}
}  // namespace

namespace ShopPrinterApi {

QCoro::Task<QHash<QString, ShopPrinterInfo>> fetch(RequestClient& client, qint64 shopId) {
    QHash<QString, ShopPrinterInfo> printers;
    if (shopId == 0) co_return printers;
    // Named first: g++ 12 destroys the default arguments' temporaries of a call inside a
    // co_await expression twice.
    QCoro::Task<HttpResponse> asking = client.get(shopPrintersPath(shopId));
    const HttpResponse r = co_await std::move(asking);
    // Only 200 is read for a list; another success status gives an empty result without a debug
    // line.
    if (r.status != 200) {
        if (!r.isSuccess()) qDebug().noquote() << u"ShopPrinterApi.fetch failed: "_s + failureText(r);
        co_return printers;
    }
    try {
        const Json& body = r.json();
        const Json* data = body.is_object() ? strictjson::find(body, "data") : nullptr;
        // A missing or null list counts as no printers, while an object or a string here goes to
        // the handler below.
        if (data && !data->is_null() && !data->is_array()) throw ParseError("data is not a list");
        if (data && data->is_array()) {
            for (const Json& entry : *data) {
                if (!entry.is_object()) continue;
                const Json* id = strictjson::find(entry, "identifier");
                const Json* paper = strictjson::find(entry, "paper_size");
                // An entry lacking either string is skipped on its own and the others are kept.
                if (!id || !id->is_string() || !paper || !paper->is_string()) continue;
                ShopPrinterInfo info;
                info.identifier = QString::fromStdString(id->get<std::string>());
                info.paperSize = QString::fromStdString(paper->get<std::string>());
                info.name = strictjson::text(entry, "name");
                info.brand = strictjson::text(entry, "brand");
                info.model = strictjson::text(entry, "model");
                printers.insert(info.identifier, info);
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << u"ShopPrinterApi.fetch failed: "_s + QString::fromUtf8(e.what());
        // Drops entries read before the exception, so a broken answer never yields part of a list.
        printers.clear();
    }
    co_return printers;
}

// The strings are taken by value so that they live in the coroutine's frame.
QCoro::Task<bool> save(RequestClient& client, QString connectionType, QString identifier, QString name,
                       QString paperSize, qint64 shopId) {
    if (shopId == 0 || (paperSize != u"58mm" && paperSize != u"80mm")) co_return false;
    Json body = Json::object();
    body["identifier"] = identifier.toStdString();
    // A blank name is left out of the body instead of being sent empty; the identifier goes as
    // given, untrimmed.
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty()) body["name"] = trimmed.toStdString();
    body["connection_type"] = connectionType.toStdString();
    body["platform"] = "windows";
    body["paper_size"] = paperSize.toStdString();
    QCoro::Task<HttpResponse> posting = client.post(shopPrintersPath(shopId), body);
    const HttpResponse r = co_await std::move(posting);
    if (r.status == 200 || r.status == 201) co_return true;
    qDebug().noquote() << u"ShopPrinterApi.save failed: "_s + failureText(r);
    co_return false;
}

}  // namespace ShopPrinterApi
