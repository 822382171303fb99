#pragma once
// The demo service's accounts: sign-in with a password or a one-time code, sign-up confirmed
// by a code, password reset, the terms, countries and "users/info". State lives in memory
// while the server runs. The demo codes are fixed so the demo can print them.
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace devserver {

class FakeServer;
struct Request;

class DemoAuth {
public:
    static constexpr const char* demoPhone = "+998901234567";
    static constexpr const char* demoPassword = "demo1234";
    static constexpr const char* demoEmail = "demo@bexlora.uz";
    static constexpr const char* demoName = "Demo Do'kon";
    static constexpr qint64 demoUserId = 1;
    // Every one-time code the demo sends is this one.
    static constexpr const char* demoOtp = "123456";
    static constexpr const char* demoReferralCode = "DEMO";

    // The user whose bearer token the request carries.
    virtual std::optional<qint64> userIdOf(const Request& request) const = 0;
    virtual ~DemoAuth() = default;
};

// Registers the handlers; they share the returned state, which lives as long as the routes.
std::shared_ptr<DemoAuth> installDemoAuth(FakeServer& server);

}  // namespace devserver
