#pragma once
// The demo service's accounts: sign-in with a password or a one-time code, sign-up confirmed
// by a code, password reset, the terms, countries and "users/info". The demo codes are fixed
// so that the demo can print them.
#include "devserver/demo/world.h"
#include "shared/models/json.h"

#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;
class DemoWorld;
struct Reply;
struct Request;

struct DemoAuth {
    static constexpr const char* demoPhone = "+998901234567";
    static constexpr const char* demoPassword = "demo1234";
    static constexpr const char* demoEmail = "demo@bexlora.uz";
    static constexpr const char* demoName = "Demo Do'kon";
    static constexpr qint64 demoUserId = devserver::demoUserId;
    // Every one-time code the demo sends is this one.
    static constexpr const char* demoOtp = "1234";  // four digits, as the code pages take
    static constexpr const char* demoReferralCode = "DEMO";
};

// The "data" object of a sign-in answer, with a new token for the user.
Json demoSignInData(DemoWorld& world, qint64 userId);
// The password sign-in as its route answers it.
Reply demoPasswordSignIn(DemoWorld& world, const Request& request);

void installDemoAuth(DemoKit& kit);

}  // namespace devserver
