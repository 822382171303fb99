#pragma once
// What goods receipt keeps: its receipts with their lines, the delivery groups they were posted
// in, the drafts, the shops' dollar rates and the first answer to each idempotency key.
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace devserver {

class DemoSupplierBook;

struct KirimLineRec {
    qint64 id = 0;
    qint64 productId = 0;
    QString name;
    qint64 unitId = 0;
    QString unitName;
    double quantity = 0;
    double price = 0;
    std::optional<qint64> productUnitId;
    std::optional<qint64> unitVersion;
    double baseQuantity = 0;  // what went into stock
    QString salePrice;
    QString discount = QStringLiteral("0");
    double sold = 0;
    bool costLocked = false;
    double amount() const { return quantity * price * (1 - discount.toDouble() / 100); }
};

struct KirimInvoiceRec {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 groupId = 0;
    qint64 currencyId = demoSumId;
    std::optional<qint64> supplierId;
    QString supplierName;
    QList<KirimLineRec> items;
    double paid = 0;
    bool cancelled = false;
    qint64 at = 0;
    double total() const {
        double t = 0;
        for (const KirimLineRec& l : items) t += l.amount();
        return std::round(t * 100) / 100;
    }
};

struct KirimGroupRec {
    qint64 id = 0;
    qint64 shopId = 0;
    QList<qint64> invoices;
    QString paymentMethod;
    bool cancelled = false;
    bool openingStock = false;
    qint64 at = 0;
};

struct KirimDraftRec {
    qint64 id = 0;
    qint64 shopId = 0;
    QString source = QStringLiteral("manual");
    Json payload = Json::object();
    qint64 updatedAt = 0;
    qint64 confirmedAt = 0;
};

struct KirimBook {
    std::shared_ptr<DemoSupplierBook> suppliers;  // shared with the suppliers demo
    std::map<qint64, KirimInvoiceRec> invoices;
    std::map<qint64, KirimGroupRec> groups;
    std::map<qint64, KirimDraftRec> drafts;
    QMap<qint64, double> usdRates;   // by shop; none: the service's default rate
    QHash<QString, Reply> answered;  // "shop:idempotency key" -> the first answer
    qint64 nextInvoice = 1, nextGroup = 1, nextDraft = 1, nextLine = 1;
};

// The book as the world keeps it, and back (replacing it whole; throws on JSON it cannot read).
Json kirimBookJson(const KirimBook& book);
void kirimReadBook(KirimBook& book, const Json& j);

}  // namespace devserver
