#pragma once
// The demo service's accounts: sign-in with a password or a one-time code, sign-up confirmed
// by a code, password reset, the terms, countries and "users/info". State lives in memory
// while the server runs. The demo codes are fixed so the demo can print them.
#include "shared/models/json.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace devserver {

class FakeServer;
struct Reply;
struct Request;

class DemoAuth {
public:
    static constexpr const char* demoPhone = "+998901234567";
    static constexpr const char* demoPassword = "demo1234";
    static constexpr const char* demoEmail = "demo@bexlora.uz";
    static constexpr const char* demoName = "Demo Do'kon";
    static constexpr qint64 demoUserId = 1;
    // Every one-time code the demo sends is this one.
    static constexpr const char* demoOtp = "1234";  // four digits, as the code pages take
    static constexpr const char* demoReferralCode = "DEMO";

    // The user whose bearer token the request carries.
    virtual std::optional<qint64> userIdOf(const Request& request) const = 0;
    // The "onboarding_quiz" object "users/info" gives for a user; unset: nobody is sent to it.
    std::function<Json(qint64 userId)> onboardingQuizOf;

    // For the other demo sets (linked accounts): the password sign-in as its route answers
    // it, a further user, a password check, a fresh sign-in answer and the end of a token.
    virtual Reply login(const Request& request) = 0;
    virtual qint64 addUser(const QString& name, const QString& phone, const QString& password) = 0;
    virtual std::optional<qint64> checkPassword(const QString& phone, const QString& password) const = 0;
    // The "data" object of a sign-in answer, with a new token for the user.
    virtual Json signInData(qint64 userId) = 0;
    virtual void revokeToken(const QString& token) = 0;
    virtual ~DemoAuth() = default;
};

// Registers the handlers; they share the returned state, which lives as long as the routes.
std::shared_ptr<DemoAuth> installDemoAuth(FakeServer& server);

}  // namespace devserver
