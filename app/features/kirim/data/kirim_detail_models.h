#pragma once
// What the receipt and delivery dialogs read of a delivery group and send back of a receipt:
// the group's receipts and totals, the goods-receipt form's arguments that revise it, and the
// lines of a receipt edit.
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// One line of a receipt edit: the line as it was loaded and its new texts.
struct SupplierInvoiceEdit {
    SupplierInvoiceLine line;
    QString price;
    QString quantity;
};
// The "products" list of a receipt edit, one entry per line in the order given.
Json invoiceEditProducts(const QList<SupplierInvoiceEdit>& edits);

struct DeliveryGroupTotal {
    QString amount;  // as the service wrote it: "1250.50", 1250.5 -> "1250.5"
    std::optional<qint64> currencyId;
    QString currencyText;  // the currency_id value itself, for a currency no receipt has
    bool operator==(const DeliveryGroupTotal&) const = default;
};

// A delivery group's data object as the delivery dialog shows it.
struct DeliveryGroup {
    QList<SupplierInvoice> invoices;
    QList<DeliveryGroupTotal> totals;

    // Elements that are not objects are skipped; a missing list is empty.
    static DeliveryGroup fromJson(const Json& data);
    // Each receipt's currency id to its code (else the id as text), a later receipt winning.
    QMap<qint64, QString> currencyCodes() const;
    bool anyCancelled() const;
    bool anyCostLocked() const;
    bool operator==(const DeliveryGroup&) const = default;
};

// The form's payment method for a receipt's payment type: cash, debt, card and transfer; none
// for anything else.
std::optional<QString> kirimMethodFromType(QStringView paymentType);

// The goods-receipt form's arguments that revise the group: every line of every receipt with a
// new line key, the first receipt's supplier, payment and opening stock. None without receipts.
std::optional<KirimFormArgs> deliveryRevisionArgs(const Json& data, qint64 groupId);
