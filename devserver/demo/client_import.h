#pragma once
// The demo service's client import: an uploaded spreadsheet is read for real (its own headers
// and rows), previewed under the program's column mapping, imported into the shop's ledger on
// start, and reported through status polls (one "processing" answer, then the outcome).
namespace devserver {

class DemoKit;

void installDemoClientImport(DemoKit& kit);

}  // namespace devserver
