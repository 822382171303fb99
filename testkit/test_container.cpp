#include "testkit/test_container.h"

#include "core/storage/local_storage_provider.h"

namespace testkit {
namespace {
// The credential store keeps one sealing key for every store of the user, and the tests
// running beside this one write theirs there too: a store read again after another test's
// first key replaced it would open nothing. A test's store keeps its key in its own folder.
std::vector<Override> withOwnStoreKey(std::vector<Override> overrides) {
    overrides.insert(overrides.begin(), useCredentialStoreProvider.overrideWithValue(false));
    return overrides;  // a test's own override comes later and wins
}
}  // namespace

TestContainer::TestContainer(std::vector<Override> overrides)
    : container_(clock_, withOwnStoreKey(std::move(overrides))) {}

TestContainer::~TestContainer() = default;

void TestContainer::settle() { testkit::settle(); }

void TestContainer::advance(qint64 ms) { testkit::advance(clock_, ms); }

bool TestContainer::runUntil(const std::function<bool()>& pred, qint64 maxVirtualMs) {
    return testkit::runUntil(clock_, pred, maxVirtualMs);
}

}  // namespace testkit
