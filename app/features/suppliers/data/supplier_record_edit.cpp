/*
 * Compares a stored supplier record with what the edit form holds and builds a JSON body from the
 * differences. The date is resolved in steps, from the first usable text to a local day, and the
 * body is compared with that same day, so an untouched date is not sent.
 */
#include "features/suppliers/data/supplier_record_edit.h"

#include "core/network/parse_date.h"
#include "shared/format/amount_input.h"

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The reference points into the record and must not outlive it. The last choice is returned
// unchecked, so the caller still has to handle an absent or empty text.
const std::optional<QString>& supplierEditFirstPresent(const SupplierTransactionDetail& r) {
    if (r.businessDate && !r.businessDate->isEmpty()) return r.businessDate;
    if (r.syncedSourceCreatedAt && !r.syncedSourceCreatedAt->isEmpty()) return r.syncedSourceCreatedAt;
    return r.createdAt;
}
}  // namespace

std::optional<QString> supplierRecordShownDate(const SupplierTransactionDetail& record) {
    const std::optional<QString>& date = supplierEditFirstPresent(record);
    return date && !date->isEmpty() ? date : std::nullopt;
}

std::optional<QDate> supplierRecordShownDay(const SupplierTransactionDetail& record) {
    const std::optional<QString> text = supplierRecordShownDate(record);
    if (!text) return std::nullopt;
    const std::optional<QDateTime> at = parseDate(QStringView(*text));
    return at ? std::optional<QDate>(at->toLocalTime().date()) : std::nullopt;
}

QString supplierRecordStartMethod(const SupplierTransactionDetail& record) {
    return record.paymentMethod && !record.paymentMethod->isEmpty() ? *record.paymentMethod : u"naqd"_s;
}

Json supplierRecordEditBody(const SupplierTransactionDetail& record, const SupplierRecordEdit& edit) {
    Json body = Json::object();
    // Stored amounts may be negative: -150000 against a typed 150000 is no change.
    if (const std::optional<double> amount = format::parseInputAmount(edit.amountText);
        amount && *amount != std::fabs(record.amount))
        body["amount"] = format::amountJson(*amount);
    // Compared with the stored method, not the starting one, so "naqd" is sent when none was
    // stored.
    if (!edit.paymentMethod.isEmpty() && edit.paymentMethod != record.paymentMethod.value_or(QString()))
        body["payment_method"] = edit.paymentMethod.toStdString();
    const QString description = edit.description.trimmed();
    if (description != record.description.value_or(QString())) body["description"] = description.toStdString();
    const std::optional<QDate> stored = supplierRecordShownDay(record);
    if (!stored || *stored != edit.date) body["business_date"] = edit.date.toString(u"yyyy-MM-dd"_s).toStdString();
    return body;
}
