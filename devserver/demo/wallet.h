#pragma once
// The demo service's wallet and SMS packages: the packages on sale and the price of a number of
// SMS, orders, the wallet's movements and their summary per period, the payment providers, and
// top-ups paid on the demo's own loopback payment page.
namespace devserver {

class DemoKit;

inline constexpr double demoWalletStart = 125000;

void installDemoWallet(DemoKit& kit);

}  // namespace devserver
