#pragma once
// The demo service's guidance videos.
namespace devserver {

class DemoKit;

void installDemoGuidance(DemoKit& kit);

}  // namespace devserver
