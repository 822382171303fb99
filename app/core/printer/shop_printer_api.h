#pragma once
// The printers a shop has used, kept on the service so that choosing the same printer again
// presets its paper width. Never fails: a failure is a debug line and an empty answer.
#include <QtCore/QHash>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class RequestClient;

struct ShopPrinterInfo {
    QString identifier;
    QString paperSize;  // as the service has it; the program saves only "58mm" and "80mm"
    std::optional<QString> name;
    std::optional<QString> brand;
    std::optional<QString> model;
    bool operator==(const ShopPrinterInfo&) const = default;
};

namespace ShopPrinterApi {

// By identifier; a later entry with the same identifier wins. Shop 0: empty, no request.
QCoro::Task<QHash<QString, ShopPrinterInfo>> fetch(RequestClient& client, qint64 shopId);
// False without a request for shop 0 or a paper size other than 58mm and 80mm.
QCoro::Task<bool> save(RequestClient& client, QString connectionType, QString identifier, QString name,
                       QString paperSize, qint64 shopId);

}  // namespace ShopPrinterApi
