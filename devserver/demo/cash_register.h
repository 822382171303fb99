#pragma once
// The demo service's cash register: each shop's incomes and expenses by category, payment type
// and currency, with their balances, timeline and category statistics per period, a seller's
// rights over them, and the two shop-wide switches by which client repayments and supplier
// payments enter the register by themselves (and their one-time backfills). The register lives
// beside the shared world and starts afresh with the service, as the supplier book does.
#include "devserver/demo/world.h"
#include "shared/models/json.h"

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <map>
#include <memory>

namespace devserver {

class DemoKit;
class DemoSupplierBook;

// What the seeded register names by id: the tests and a demo walk refer to them.
inline constexpr qint64 demoKassaSalesCategory = 1;          // owned shop, income, the busiest
inline constexpr qint64 demoKassaRepaymentsCategory = 3;     // owned shop, income: client repayments
inline constexpr qint64 demoKassaSpareIncomeCategory = 4;    // owned shop, income, no entries, no colour
inline constexpr qint64 demoKassaRentCategory = 5;           // owned shop, expense
inline constexpr qint64 demoKassaSalaryCategory = 7;         // owned shop, expense: employee payouts
inline constexpr qint64 demoKassaSupplierCategory = 8;       // owned shop, expense: supplier payments
inline constexpr qint64 demoKassaSpareExpenseCategory = 10;  // owned shop, expense, no entries, no colour
inline constexpr qint64 demoKassaEmployeePayment = 1;        // owned shop: an expense paid out to an employee
inline constexpr qint64 demoKassaDollarIncome = 2;           // owned shop: today's income in dollars
inline constexpr int demoKassaSeededDays = 183;              // how far back the seeded history goes

struct DemoKassaCategory {
    qint64 id = 0;
    qint64 shopId = 0;
    bool income = true;
    QString name;
    QString color;  // "#RRGGBB"; empty: none
};

struct DemoKassaEntry {
    qint64 id = 0;
    qint64 shopId = 0;
    bool income = true;
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;  // above 0
    qint64 categoryId = 0;
    QString description;
    QString paymentType = QStringLiteral("cash");  // "card", "terminal", "bank_account"
    QString creatorName;
    qint64 at = 0;  // seconds since the epoch
    // Where the register got it from: "employee_payment" (a payout to an employee, changed only
    // where employees are kept), "client_repayment", "supplier_payment"; empty: typed in.
    QString source;
    qint64 sourceId = 0;  // the repayment or supplier record it came from
};

class DemoCashRegister {
public:
    std::map<qint64, DemoKassaCategory> categories;
    std::map<qint64, DemoKassaEntry> entries;
    // The ledger's repayments and the supplier book's payments already brought in: a record
    // enters the register once, whichever way it came.
    QSet<qint64> repaymentsIn;
    QSet<qint64> supplierPaymentsIn;
    qint64 nextCategory = 1;
    qint64 nextEntry = 1;

    const DemoKassaCategory* category(qint64 shopId, bool income, qint64 id) const;
    DemoKassaCategory& addCategory(DemoKassaCategory category);  // takes the next id
    DemoKassaEntry& addEntry(DemoKassaEntry entry);              // the same
    // The shop's first category of that kind with this name; 0 when none.
    qint64 categoryNamed(qint64 shopId, bool income, const QString& name) const;
};

// The seeded register: both shops' categories and about six months of entries up to the
// ledger's today (none after its now) in two currencies and every payment type (a fixed
// sequence: the same day gives the same register).
std::shared_ptr<DemoCashRegister> makeDemoCashRegister(const DemoLedger& ledger);

// The shop's "kassa_sync_settings", as the shop's own answer carries them.
Json demoKassaSyncSettings(const DemoShop& shop);

// Registers the handlers over a register seeded for the world's today, and gives it. Client
// repayments come from the world's ledger, supplier payments from the book. Installed after the
// suppliers: the register's switch answer replaces theirs.
std::shared_ptr<DemoCashRegister> installDemoCashRegister(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers);

}  // namespace devserver
