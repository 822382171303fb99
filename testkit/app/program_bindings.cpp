// The start-up bindings of the program that the tests of the app's folders make in every test
// container, as the program makes them in its own.
#include "app/app_features.h"
#include "testkit/test_container.h"

namespace {
const bool ledgerReloads = testkit::registerProgramBinding([] { return ledgerReloadsOverride(appFeatures()); });
}  // namespace
