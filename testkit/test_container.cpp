#include "testkit/test_container.h"

namespace testkit {

TestContainer::TestContainer(std::vector<Override> overrides) : container_(clock_, std::move(overrides)) {}

TestContainer::~TestContainer() = default;

void TestContainer::settle() { testkit::settle(); }

void TestContainer::advance(qint64 ms) { testkit::advance(clock_, ms); }

bool TestContainer::runUntil(const std::function<bool()>& pred, qint64 maxVirtualMs) {
    return testkit::runUntil(clock_, pred, maxVirtualMs);
}

}  // namespace testkit
