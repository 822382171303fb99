#pragma once
// The body of a supplier record's edit: only what the form changed, so the service keeps what
// the user left alone (a date the form could not show is one of those).
#include "features/suppliers/data/supplier_models.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

// What the edit form holds when saved.
struct SupplierRecordEdit {
    QString amountText;     // as typed; a text that reads as no amount changes nothing
    QString paymentMethod;  // a code: "naqd", "karta", "terminal", "bank_hisob"
    QString description;    // as typed; sent trimmed
    QDate date;             // the calendar day picked (or kept)
};

// The record's date as the service wrote it: its business date, else the synchronised
// source's, else when it was entered; none when all are empty.
std::optional<QString> supplierRecordShownDate(const SupplierTransactionDetail& record);
// The shown date as a local calendar day; none when missing or unreadable.
std::optional<QDate> supplierRecordShownDay(const SupplierTransactionDetail& record);
// The method the form starts from: the stored one, "naqd" when none is stored.
QString supplierRecordStartMethod(const SupplierTransactionDetail& record);

// "amount", "payment_method", "description" and "business_date" ("yyyy-MM-dd"), each only when
// it differs from the record; an empty object when nothing does.
Json supplierRecordEditBody(const SupplierTransactionDetail& record, const SupplierRecordEdit& edit);
