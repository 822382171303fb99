/*
 * Sets up canned replies for the shops, the user's info and the notification counts, then builds a
 * container whose providers point at the fake service, the temporary folder and the test's
 * session. The replies and the folder belong to the rig rather than to the container, so start()
 * can be called again and the new container finds what the old one stored. Rights reach the code
 * under test through a notifier that setCaps() writes to.
 */
#pragma once
// The rig of the shell's tests: the fake service, a store in a temporary folder (restartable
// over the same folder), a signed-in session and rights the test sets by hand, and the
// onboarding gate out of the way.
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/storage/local_storage_provider.h"
#include "features/onboarding/onboarding_gate.h"
#include "router/router_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/test_container.h"

#include "shared/models/json_io.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace shelltest {

// Starts as an owner with the owner's permissions, so a test that sets nothing sees an owner's
// shell.
class CapsNotifier : public Notifier<Capabilities> {
public:
    void set(Capabilities c) { setState(std::move(c)); }

protected:
    Capabilities build(Ref) override {
        Capabilities c;
        c.isOwner = true;
        c.permissions = SellerPermissions::owner();
        return c;
    }
};

inline const NotifierProvider<CapsNotifier> testCapsProvider;

// Turns on the listed rights over the defaults of Capabilities; with no arguments the defaults
// stay as they are.
inline Capabilities seller(std::initializer_list<bool SellerPermissions::*> granted = {}) {
    Capabilities c;
    for (auto key : granted) c.permissions.*key = true;
    return c;
}

inline Json shopsBody(std::initializer_list<std::pair<qint64, const char*>> shops) {
    Json list = Json::array();
    for (const auto& [id, name] : shops) {
        Json s{{"id", id}};
        // A null name becomes JSON null, which lets a test describe a shop without a name.
        s["name"] = name ? Json(name) : Json(nullptr);
        list.push_back(s);
    }
    return Json{{"data", list}};
}

struct Rig {
    explicit Rig(Session session = routertest::signedIn()) : session_(std::move(session)) {
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      devserver::Reply::json(200, shopsBody({{1, "Markaz"}})));
        service.reply("GET", QStringLiteral("api/mobile/users/info"),
                      devserver::Reply::json(200, Json{{"data", {{"accepted_policy", true}}}}));
        service.reply("GET", QStringLiteral("api/mobile/notifications/get-all-count"),
                      devserver::Reply::json(200, Json{{"all", 3}, {"read", 1}, {"unread", 2}}));
        start();
    }

    // A fresh container over the same folder: what a restart sees.
    void start() {
        // The old container goes first, so two of them do not hold the same folder at once.
        tc.reset();
        // Copies for the lambdas below, which outlive this call.
        const EnvUrls urls = service.devUrls();
        const Session s = session_;
        auto no = [](Ref) { return routertest::gated(false, nullptr); };
        tc = std::make_unique<testkit::TestContainer>(std::vector<Override>{
            appRoutingOverride(), storeDirectoryProvider.overrideWithValue(dir.path()),
            envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
            sessionProvider.overrideWith([s] { return std::make_unique<routertest::FakeSession>(s); }),
            currentCapabilitiesProvider.overrideWith([](Ref ref) { return ref.watch(testCapsProvider); }),
            shouldSelectLanguageProvider.overrideWith(no), shouldShowPreAuthQuizProvider.overrideWith(no),
            shouldShowOnboardingQuizProvider.overrideWith(no)});
        // The store is initialised before the token is written to it.
        nettest::finish(store().init(), tc->clock());
        nettest::finish(store().setToken(QStringLiteral("test-token")), tc->clock());
    }

    // currentCapabilitiesProvider watches testCapsProvider, so a change here reaches its
    // listeners.
    void setCaps(Capabilities c) { container().notifier(testCapsProvider).set(std::move(c)); }

    template <class T>
    auto run(QCoro::Task<T> task) {
        return nettest::finish(std::move(task), tc->clock());
    }

    ProviderContainer& container() { return tc->container(); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }

    Session session_;
    // Order matters: the clock is built before the service that takes it, and the container,
    // declared last, is destroyed before the folder and the service.
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

}  // namespace shelltest
