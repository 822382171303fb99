#pragma once
// The demo service's linked accounts: a second demo account, link codes issued to a signed-in
// account, the sign-in with a link code, the linked-accounts summary, hand-over of the primary
// role, unlinking and signing a token out.
namespace devserver {

class DemoKit;

struct DemoAccounts {
    static constexpr const char* secondPhone = "+998907654321";
    static constexpr const char* secondPassword = "demo1234";
    static constexpr const char* secondName = "Ikkinchi Do'kon";
};

void installDemoAccounts(DemoKit& kit);

}  // namespace devserver
