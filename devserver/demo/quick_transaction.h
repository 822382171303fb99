#pragma once
// The demo service's quick transactions and QR codes: a shop's clients dealt with last (with
// their recent debts), and whom a business or a client QR code stands for. Business codes are
// "shop-<id>", client codes "client-<user id>"; anything else is unknown.
namespace devserver {

class DemoKit;

void installDemoQuickTransaction(DemoKit& kit);

}  // namespace devserver
