#pragma once
// The demo service's debtors home and clients directory: the debtor list with its search,
// filters, orders and pages, the shop's total debt, the unpaged alphabetical directory, the
// client folders with their members, and the clients' search. The lists are served from
// orders kept per shop and rebuilt only when the ledger changed, so that a shop of ten thousand
// clients answers a page without sorting it.
namespace devserver {

class DemoKit;

void installDemoDebtors(DemoKit& kit);

}  // namespace devserver
