#pragma once
// The demo service's legal documents. "get-policy" is also the start-up probe of the
// production host.
namespace devserver {

class DemoKit;

void installDemoDocuments(DemoKit& kit);

}  // namespace devserver
