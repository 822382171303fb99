#pragma once
// The demo service's own-account writes: the profile update (a new number waits for the demo's
// one code; photos kept and served), the phone's verification, a seller leaving a shop and
// deleting a user.
namespace devserver {

class DemoKit;

void installDemoProfile(DemoKit& kit);

}  // namespace devserver
