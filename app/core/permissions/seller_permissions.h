/*
 * Holds the rights as a single macro list, from which the struct's fields are expanded here and
 * the code to set, read and write them in the .cpp. A new right therefore takes one row, plus a
 * new value for count, which is a plain number. The service's map comes in through fromJson, the
 * program reads the booleans, and toJson gives a full map again, which PermissionsWatcher uses to
 * compare a new answer with the rights in force. A fallback names a key of the service's map, not
 * a field.
 */
#pragma once
// The named rights an owner grants a seller, one boolean per service key, in the order the
// keys are read and written. A few fine cash keys take their coarse key's value when they
// give none themselves.
#include "shared/models/json.h"

#include <QtCore/QString>

// X(field, key, fallback key or nullptr)
#define BEXLORA_SELLER_PERMISSIONS(X)                                                      \
    X(viewStatistics, "view-statistics", nullptr)                                          \
    X(viewCharts, "view-charts", nullptr)                                                  \
    X(exportData, "export-data", nullptr)                                                  \
    X(addDebt, "add-debt", nullptr)                                                        \
    X(addRepayment, "add-repayment", nullptr)                                              \
    X(editDebt, "edit-debt", nullptr)                                                      \
    X(editRepayment, "edit-repayment", nullptr)                                            \
    X(cancelDebt, "cancel-debt", nullptr)                                                  \
    X(cancelRepayment, "cancel-repayment", nullptr)                                        \
    X(deleteClient, "delete-client", nullptr)                                              \
    X(editClient, "edit-client", nullptr)                                                  \
    X(addSupplierIncome, "add-supplier-income", nullptr)                                   \
    X(addSupplierExpense, "add-supplier-expense", nullptr)                                 \
    X(manageSupplierIncome, "manage-supplier-income", nullptr)                             \
    X(manageSupplierExpense, "manage-supplier-expense", nullptr)                           \
    X(deleteSupplier, "delete-supplier", nullptr)                                          \
    X(editSupplier, "edit-supplier", nullptr)                                              \
    X(viewSupplierStatistics, "view-supplier-statistics", nullptr)                         \
    X(viewSupplierCharts, "view-supplier-charts", nullptr)                                 \
    X(syncSupplierTransactions, "sync-supplier-transactions", nullptr)                     \
    X(viewCashStatistics, "view-cash-statistics", nullptr)                                 \
    X(acceptTransactionConfirmations, "accept-transaction-confirmations", nullptr)         \
    X(viewStockHistory, "view-stock-history", nullptr)                                     \
    X(manageStock, "manage-stock", nullptr)                                                \
    X(viewProductStatistics, "view-product-statistics", nullptr)                           \
    X(viewCashCharts, "view-cash-charts", nullptr)                                         \
    X(addCashExpense, "add-cash-expense", nullptr)                                         \
    X(addCashIncome, "add-cash-income", nullptr)                                           \
    X(manageCashExpense, "manage-cash-expense", nullptr)                                   \
    X(manageCashIncome, "manage-cash-income", nullptr)                                     \
    X(manageCashCategories, "manage-cash-categories", nullptr)                             \
    X(editCashExpense, "edit-cash-expense", "manage-cash-expense")                         \
    X(deleteCashExpense, "delete-cash-expense", "manage-cash-expense")                     \
    X(editCashIncome, "edit-cash-income", "manage-cash-income")                            \
    X(deleteCashIncome, "delete-cash-income", "manage-cash-income")                        \
    X(addCashExpenseCategory, "add-cash-expense-category", "manage-cash-categories")       \
    X(editCashExpenseCategory, "edit-cash-expense-category", "manage-cash-categories")     \
    X(deleteCashExpenseCategory, "delete-cash-expense-category", "manage-cash-categories") \
    X(addCashIncomeCategory, "add-cash-income-category", "manage-cash-categories")         \
    X(editCashIncomeCategory, "edit-cash-income-category", "manage-cash-categories")       \
    X(deleteCashIncomeCategory, "delete-cash-income-category", "manage-cash-categories")   \
    X(importClients, "import-clients", nullptr)                                            \
    X(quickTransactionClient, "quick-transaction-client", nullptr)                         \
    X(manageSmsTemplates, "manage-sms-templates", nullptr)                                 \
    X(useChats, "use-chats", nullptr)                                                      \
    X(manageChats, "manage-chats", nullptr)                                                \
    X(viewEmployees, "view-employees", nullptr)                                            \
    X(manageEmployees, "manage-employees", nullptr)                                        \
    X(aiScanInvoice, "ai-scan-invoice", nullptr)                                           \
    X(manageSupplierDelivery, "manage-supplier-delivery", nullptr)                         \
    X(manageSupplierAutoAccept, "manage-supplier-auto-accept", nullptr)                    \
    X(manageCustomerReturns, "manage-customer-returns", nullptr)                           \
    X(manageSupplierReturns, "manage-supplier-returns", nullptr)                           \
    X(manageWriteOffs, "manage-write-offs", nullptr)                                       \
    X(manageReturnRefunds, "manage-return-refunds", nullptr)                               \
    X(manageProducts, "manage-products", nullptr)                                          \
    X(viewInventory, "view-inventory", nullptr)                                            \
    X(manageUserOrders, "manage-user-orders", nullptr)                                     \
    X(sellFromStock, "sell-from-stock", nullptr)                                           \
    X(scanToSell, "scan-to-sell", nullptr)                                                 \
    X(useSalesCalc, "use-sales-calc", nullptr)

// A plain value in which a missing right is a refused one. Fallbacks are resolved while reading
// and not kept: from {"manage-cash-expense": true, "edit-cash-expense": false} editCashExpense is
// false by its own key, while deleteCashExpense, whose key is missing, becomes true. The fallback
// is one step deep, as the coarse keys have none of their own. toJson writes the resolved values,
// so reading its output back gives an equal object.
struct SellerPermissions {
// The default of false makes a freshly made object grant nothing, so forgetting to fill one denies
// rights instead of giving them. The macro is undefined right after use so that its name does not
// spread to files that include this header.
#define BEXLORA_PERMISSION_FIELD(field, key, fallback) bool field = false;
    // Each row becomes one bool member; the key and the fallback are ignored in this expansion. A
    // field name must be a valid and unique identifier, and a key must be unique too, or toJson
    // would write two fields to the same entry.
    BEXLORA_SELLER_PERMISSIONS(BEXLORA_PERMISSION_FIELD)
#undef BEXLORA_PERMISSION_FIELD

    static constexpr int count = 61;

    // Assigns the value to each field through the list, so a right added as a new row is covered
    // without a change here.
    static SellerPermissions all(bool value);
    // Grants the full set, including rights added to the list later, with no map from the service
    // needed.
    static SellerPermissions owner() { return all(true); }
    // Equal to a default-made object and to what fromJson gives for an empty map or for JSON that
    // is not an object.
    static SellerPermissions none() { return all(false); }

    // Reads the keys of a map (key -> value): a boolean, or a number (true when not 0); the
    // fallback key is tried when the key gives neither; otherwise false.
    static SellerPermissions fromJson(const Json& map);
    // Every key in order with its boolean.
    Json toJson() const;

    // The compiler compares the fields one by one, so new rows take part by themselves. Two
    // objects read from different maps can be equal: a missing key and an explicit false give the
    // same field when no fallback grants it. For the same reason comparing the toJson results, as
    // PermissionsWatcher does, leads to the same verdict.
    bool operator==(const SellerPermissions&) const = default;
};
