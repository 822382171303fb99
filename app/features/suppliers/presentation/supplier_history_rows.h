#pragma once
// The rows of a supplier's history as the tab lists them: the returns of goods first, then the
// records in the service's order, a sale (not cancelled, with its summary) as one row; and what
// each column of a row shows, in the interface's language.
#include "features/suppliers/data/supplier_models.h"

#include <QtGui/QColor>

#include <optional>
#include <variant>

struct SupplierHistoryRow {
    std::variant<SupplierReturnAdjustment, SupplierTransaction> record;
    QString currencyCode;  // the history's

    bool isReturn() const { return std::holds_alternative<SupplierReturnAdjustment>(record); }
    const SupplierTransaction* transaction() const { return std::get_if<SupplierTransaction>(&record); }
    // Not cancelled, and carrying the sale's summary.
    bool isSale() const;
    // The record the row's detail opens: a plain row with an id other than 0.
    std::optional<qint64> opensRecord() const;

    bool operator==(const SupplierHistoryRow&) const = default;
};

QList<SupplierHistoryRow> supplierHistoryRows(const SupplierHistory& history);

struct SupplierHistoryChip {
    QString label;
    QColor color;
    char16_t glyph = 0;
    bool operator==(const SupplierHistoryChip&) const = default;
};

// The texts and tones of one row, column by column.
struct SupplierHistoryCells {
    QString date;
    SupplierHistoryChip kind;
    QString amount;
    QColor amountColor;
    bool struck = false;
    QString amountNote;  // a sale's debt under its amount
    QString enteredBy;
    QString description;
    std::optional<SupplierHistoryChip> status;  // "cancelled"
    bool linkedToReceipt = false;               // the warehouse mark
};
SupplierHistoryCells supplierHistoryCells(const SupplierHistoryRow& row);

// The column heads and their shares of the width.
QList<int> supplierHistoryFlex();
QStringList supplierHistoryHeads();
