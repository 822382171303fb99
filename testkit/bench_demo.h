#pragma once
// The demo service on a local port, for the benchmarks that time its answers (they link the
// demo service). Seed `demo` first, then start().
#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/service.h"
#include "devserver/fake_server.h"
#include "testkit/bench.h"

#include <cstdio>

namespace bench {

struct DemoBench {
    devserver::DemoService demo;
    devserver::FakeServer server{Clock::system()};

    // Listens and installs the service; false, with a line naming the benchmark, when it cannot.
    bool start(const char* name) {
        if (!server.listen()) {
            std::fprintf(stderr, "%s: cannot listen\n", name);
            return false;
        }
        demo.install(server);
        return true;
    }
    // The body of GET path as the demo user, waited for.
    QByteArray get(const QString& path) {
        return demoGet(server.baseUrl(), demo.tokenFor(devserver::DemoAuth::demoUserId), path);
    }
};

}  // namespace bench
