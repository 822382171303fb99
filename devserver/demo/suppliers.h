#pragma once
// The demo service's suppliers: each shop's supplier book with balances per currency, the
// goods received from a supplier (income, "kirim") and the payments made to it (expense,
// "chiqim") with their photos and voice notes, a supplier that is itself a shop of the service
// with its catalog, its sales to this shop and the orders placed with it, supplier reports and
// the shops found nearby. Goods receipt (kirim.cpp) keeps its postings' effect on the balances
// through the book. The book is kept with the world (part "suppliers").
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace devserver {

class DemoKit;

// The seeded owned shop's suppliers, as the tests name them.
inline constexpr qint64 demoSupplierBaraka = 1;        // owes in so'm and dollars
inline constexpr qint64 demoSupplierNur = 2;           // no balance
inline constexpr qint64 demoSupplierOqtepa = 3;        // 0 in so'm
inline constexpr qint64 demoSupplierShop = 4;          // the served shop: catalog, sales, orders, three currencies
inline constexpr qint64 demoSupplierBulk = 5;          // the long history (--supplier-records)
inline constexpr qint64 demoSupplierPartner = 6;       // the second demo account's shop; its chat keeps both books
inline constexpr qint64 demoSupplierEntryRequest = 1;  // the supplier shop's pending entry request
inline constexpr int demoSupplierBulkRecords = 40;
inline constexpr int demoSupplierCatalogProducts = 60;

struct DemoSupplierRecord {
    qint64 id = 0;
    qint64 supplierId = 0;
    bool income = true;  // goods received; false: a payment to the supplier
    qint64 currencyId = 1;
    double amount = 0;  // above 0
    QString description;
    QString paymentMethod;  // payments: "cash", "card", "transfer"; empty: not told
    QString userName;
    QString userPhone;
    qint64 at = 0;         // seconds since the epoch
    QString businessDate;  // yyyy-MM-dd; empty: the day of `at`
    bool cancelled = false;
    qint64 invoiceId = 0;  // the goods receipt that made it
    qint64 saleId = 0;     // the supplier shop's sale it belongs to
    qint64 imageId = 0;
    qint64 voiceId = 0;
    QString voiceText;
};

struct DemoSupplierSaleLine {
    QString label;
    double quantity = 1;
    double unitPrice = 0;
};

// A sale the supplier shop made to this shop: its goods are one income record, what was paid
// with it one payment record each.
struct DemoSupplierSale {
    qint64 id = 0;
    qint64 supplierId = 0;
    qint64 currencyId = 1;
    qint64 at = 0;
    qint64 confirmedAt = 0;  // 0: not accepted yet
    QString senderName;
    QList<DemoSupplierSaleLine> lines;
    double goods() const;
};

struct DemoSupplierReturn {
    qint64 supplierId = 0;
    qint64 currencyId = 1;
    double amount = 0;
    qint64 at = 0;
    qint64 documentId = 0;
};

struct DemoSupplier {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
    QString phone;  // empty: none
    QString address;
    QString creatorName;
    QString imageUrl;
    QList<QPair<QString, QString>> extraPhones;  // name, phone
    qint64 linkedShopId = 0;                     // the supplier is this shop of the service; 0: none
    QMap<qint64, double> balances;               // currency -> balance; below 0: the shop owes it
    std::optional<qint64> preferredCurrency;
    bool showMultiBalance = false;
    bool autoAcceptDebts = false;
    bool autoAcceptRepayments = false;
    bool sms = false;
    bool push = true;
    bool incomeEnabled = true;  // whether this shop may record goods received from it
    bool expenseEnabled = true;
    std::optional<qint64> entryRequestId;  // the supplier asks for the two below
    bool requestedIncome = true;
    bool requestedExpense = true;
    int unseen = 0;
};

struct DemoCatalogProduct {
    qint64 id = 0;
    QString name;
    QString title;
    QString code;
    double price = 0;
    std::optional<double> wholesalePrice;
    std::optional<double> wholesaleMin;
    std::optional<double> stock;
    QString unit;
    qint64 currencyId = 1;
    QList<qint64> folderIds;
    bool available = true;
};

struct DemoCatalogFolder {
    qint64 id = 0;
    QString name;
};

struct DemoSupplierOrderLine {
    qint64 productId = 0;
    QString name;
    double price = 0;
    double quantity = 0;
    QString unit;
    bool wholesale = false;
    qint64 currencyId = 1;
};

// An order this shop placed with a supplier shop.
struct DemoSupplierOrder {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 supplierId = 0;
    QString status = QStringLiteral("pending");  // accepted, fulfilled, rejected, cancelled
    QString note;
    qint64 deliveryAt = 0;  // 0: none
    qint64 at = 0;
    qint64 receivedAt = 0;  // 0: not received into the warehouse
    QString createdBy;
    QString buyerShop;
    QList<DemoSupplierOrderLine> lines;
};

struct DemoSupplierReport {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 supplierId = 0;
    QString type;    // "all", "debt", "repayment"
    QString format;  // "pdf", "xlsx"
    QString from;    // yyyy-MM-dd
    QString to;
    qint64 currencyId = 1;
    QString status = QStringLiteral("ready");  // "error", "processing"
    QString error;
    QString creatorName;
    qint64 at = 0;
};

// Every shop's suppliers and what hangs on them. Records go through addRecord() and
// cancelRecord(), which keep the suppliers' balances equal to their live records.
class DemoSupplierBook {
public:
    std::map<qint64, DemoSupplier> suppliers;
    std::map<qint64, DemoSupplierRecord> records;
    std::map<qint64, DemoSupplierSale> sales;
    QList<DemoSupplierReturn> returns;
    QList<DemoCatalogProduct> catalog;  // the supplier shop's
    QList<DemoCatalogFolder> folders;
    std::map<qint64, DemoSupplierOrder> orders;  // by the id of the seller's order
    // Seeded, waiting to join the supplier shop's incoming orders at the install; a book read
    // back from the world has none.
    QList<DemoSupplierOrder> seededOrders;
    std::map<qint64, DemoSupplierReport> reports;
    qint64 nextSupplier = 1, nextRecord = 1, nextSale = 1, nextOrder = 1, nextReport = 1;
    // Set by goods receipt: cancels that receipt of the shop (and so its records) at that moment;
    // false when it cannot.
    std::function<bool(qint64 shopId, qint64 invoiceId, qint64 at)> cancelInvoice;

    DemoSupplier* find(qint64 shopId, qint64 id);
    DemoSupplier& add(qint64 shopId, const QString& name, const QString& phone);
    DemoSupplierRecord& addRecord(DemoSupplierRecord record);  // takes the next id
    void cancelRecord(DemoSupplierRecord& record);
    void setAmount(DemoSupplierRecord& record, double amount);
    // A posting of goods receipt moved the balance by delta (below 0: the shop owes more):
    // undoes the receipt's live records first when it takes back what they did, and records
    // the rest.
    void post(qint64 supplierId, qint64 currencyId, double delta, qint64 invoiceId, qint64 at);

    // The waybill of a fulfilled order, by the token its receiving hands to goods receipt;
    // null for an unknown token.
    const DemoSupplierOrder* orderOfToken(const QString& token) const;
    static QString orderToken(qint64 orderId);

private:
    void apply(const DemoSupplierRecord& record, double sign);
};

// The seeded book: the owned shop's five suppliers with their histories, the supplier shop's
// catalog, sales, orders in every status and reports.
std::shared_ptr<DemoSupplierBook> makeDemoSupplierBook();
// The long-history supplier's records replaced by this many generated ones.
void seedDemoSupplierRecords(DemoSupplierBook& book, int count);
// The supplier shop's catalog replaced by this many generated products.
void seedDemoSupplierProducts(DemoSupplierBook& book, int count);

// A supplier as goods receipt's picker shows it: id, name, phone, the balance in the currency
// and every balance.
Json demoSupplierRef(const DemoSupplier& supplier, qint64 currencyId);

// A sale of the supplier shop with what was paid with it, as the history's "sale_summary" has it.
Json demoSupplierSaleSummary(const DemoSupplierBook& book, const DemoSupplierSale& sale);

void installDemoSuppliers(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book);

}  // namespace devserver
