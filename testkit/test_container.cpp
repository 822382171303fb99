#include "testkit/test_container.h"

#include "core/storage/local_storage_provider.h"

namespace testkit {
namespace {
std::vector<std::function<Override()>>& programBindings() {
    static std::vector<std::function<Override()>> bindings;
    return bindings;
}

// The credential store keeps one sealing key for every store of the user, and the tests
// running beside this one write theirs there too: a store read again after another test's
// first key replaced it would open nothing. A test's store keeps its key in its own folder.
std::vector<Override> withOwnStoreKey(std::vector<Override> overrides) {
    overrides.insert(overrides.begin(), useCredentialStoreProvider.overrideWithValue(false));
    return overrides;  // a test's own override comes later and wins
}

std::vector<Override> withProgramBindings(std::vector<Override> overrides) {
    std::vector<Override> all;
    for (const std::function<Override()>& make : programBindings()) all.push_back(make());
    for (Override& o : overrides) all.push_back(std::move(o));
    return all;
}
}  // namespace

bool registerProgramBinding(std::function<Override()> make) {
    programBindings().push_back(std::move(make));
    return true;
}

TestContainer::TestContainer(std::vector<Override> overrides)
    : container_(clock_, withOwnStoreKey(withProgramBindings(std::move(overrides)))) {}

TestContainer::~TestContainer() = default;

void TestContainer::settle() {
    testkit::settle();
    // A request on the wire answers in real time, and on a busy machine its network thread can
    // stay quiet for longer than settle's idle period: a test looking right after would see no
    // answer yet.
    testkit::awaitRealWork(clock_);
}

void TestContainer::advance(qint64 ms) { testkit::advance(clock_, ms); }

void TestContainer::settleAnswers(int maxRounds) {
    for (int round = 0; round < maxRounds; ++round) {
        settle();
        advance(0);
        const qint64 due = clock_.nextDueMs();
        const bool timerDueNow = due >= 0 && due <= clock_.nowMs();
        if (clock_.realWorkInFlight() <= heldWork() && !timerDueNow) break;
    }
    settle();
}

bool TestContainer::runUntil(const std::function<bool()>& pred, qint64 maxVirtualMs) {
    return testkit::runUntil(clock_, pred, maxVirtualMs);
}

}  // namespace testkit
