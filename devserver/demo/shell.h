#pragma once
// The demo service's side of the navigation shell: the user's notification counts.
namespace devserver {

class DemoKit;

void installDemoShell(DemoKit& kit);

}  // namespace devserver
