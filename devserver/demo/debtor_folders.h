#pragma once
// The demo service's saved folder filters of the debtors home and its client-list exports: an
// export is built after a couple of status requests and then served as a real workbook from a
// plain address, without the token.
namespace devserver {

class DemoKit;

void installDemoDebtorFolders(DemoKit& kit);

}  // namespace devserver
