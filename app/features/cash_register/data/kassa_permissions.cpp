/*
 * Turns the service's rights object into a set of yes-or-no fields. Anything missing or not
 * understood ends as a refusal, so a broken answer gives fewer rights, not more.
 */
#include "features/cash_register/data/kassa_permissions.h"

#include "shared/models/json_io.h"

#include <string>

namespace {

// true, 1 or "1"; false, 0, "true", 2 and the rest refuse.
bool kassaGranted(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() == 1.0;
    if (v.is_string()) return v.get<std::string>() == "1";
    return false;
}

// With "edit-cash-expense" at 0 and "manage-cash-expense" at 1 the answer is no; with the first
// null or absent it is yes.
bool kassaRight(const Json& rights, const char* key, const char* fallbackKey = nullptr) {
    if (!rights.is_object()) return false;
    auto it = rights.find(key);
    if ((it == rights.end() || it->is_null()) && fallbackKey) it = rights.find(fallbackKey);
    // Checked again because the fallback key can be absent too.
    return it != rights.end() && kassaGranted(*it);
}

}  // namespace

KassaPermissions KassaPermissions::fromJson(const Json& r) {
    KassaPermissions p;
    // Viewing and adding have no coarse key, so a missing key refuses them.
    p.viewStatistics = kassaRight(r, "view-cash-statistics");
    p.viewCharts = kassaRight(r, "view-cash-charts");
    p.addExpense = kassaRight(r, "add-cash-expense");
    p.addIncome = kassaRight(r, "add-cash-income");
    p.editExpense = kassaRight(r, "edit-cash-expense", "manage-cash-expense");
    p.deleteExpense = kassaRight(r, "delete-cash-expense", "manage-cash-expense");
    p.editIncome = kassaRight(r, "edit-cash-income", "manage-cash-income");
    p.deleteIncome = kassaRight(r, "delete-cash-income", "manage-cash-income");
    p.addExpenseCategory = kassaRight(r, "add-cash-expense-category", "manage-cash-categories");
    p.editExpenseCategory = kassaRight(r, "edit-cash-expense-category", "manage-cash-categories");
    p.deleteExpenseCategory = kassaRight(r, "delete-cash-expense-category", "manage-cash-categories");
    p.addIncomeCategory = kassaRight(r, "add-cash-income-category", "manage-cash-categories");
    p.editIncomeCategory = kassaRight(r, "edit-cash-income-category", "manage-cash-categories");
    p.deleteIncomeCategory = kassaRight(r, "delete-cash-income-category", "manage-cash-categories");
    return p;
}

KassaPermissions KassaPermissions::owner() {
    // The values are positional, one for each field down to isOwner. A field added to the struct
    // needs its own true here, or the owner gets its default.
    return {true, true, true, true, true, true, true, true, true, true, true, true, true, true, true};
}
