#pragma once
// The demo service's frequently asked questions: eight entries in Uzbek and Russian, their
// details and view counts.
namespace devserver {

class DemoKit;

void installDemoFaq(DemoKit& kit);

}  // namespace devserver
