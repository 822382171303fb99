#pragma once
// The cash-register rights of the signed-in user in the selected shop. A fine right whose key
// is absent or null takes its coarse key's value ("manage-cash-expense" for editing and
// deleting expenses); a key present with any value keeps its own answer.
#include "shared/models/json.h"

struct KassaPermissions {
    bool viewStatistics = false;
    bool viewCharts = false;
    bool addExpense = false;
    bool addIncome = false;
    bool editExpense = false;
    bool deleteExpense = false;
    bool editIncome = false;
    bool deleteIncome = false;
    bool addExpenseCategory = false;
    bool editExpenseCategory = false;
    bool deleteExpenseCategory = false;
    bool addIncomeCategory = false;
    bool editIncomeCategory = false;
    bool deleteIncomeCategory = false;
    bool isOwner = false;

    // The rights object ("data"."permissions"). Granted: true, the number 1 or the text "1";
    // never the owner.
    static KassaPermissions fromJson(const Json& rights);
    // No shop, no rights loaded, or the rights call failed.
    static KassaPermissions none() { return {}; }
    // The shop's owner: everything.
    static KassaPermissions owner();

    bool operator==(const KassaPermissions&) const = default;
};
