#pragma once
// The demo service's printers: the printers each shop has used (kept while the service runs)
// and the list of printer models known to work.
namespace devserver {

class DemoKit;

void installDemoPrinters(DemoKit& kit);

}  // namespace devserver
