#pragma once
// The demo service's client page: the client's card, totals per currency and history with its
// filters, the details of one debt or repayment, adding, editing and cancelling them, the
// client's switches, settings and debt limits, SMS (cost, templates, sending, delivery), the
// shop's reminder settings, reports with their files and the settings of a client who is a
// business on the service. The client's orders are the orders inbox's (orders_inbox.h).
#include "devserver/fake_server.h"
#include "shared/models/json.h"

namespace devserver {

class DemoKit;
class DemoWorld;
struct DemoEntry;
struct DemoShop;

void installDemoClientProfile(DemoKit& kit);

// One debt or repayment as the service details it (GET api/mobile/debts/{id}); a sale from a
// sheet also carries what its receipt reads.
Json demoEntryDetails(const DemoWorld& world, const FakeServer& server, const DemoEntry& entry);
// The client page's form of POST api/mobile/debts/store/{shop}: one debt of a client.
Reply demoStoreDebt(DemoWorld& world, const FakeServer& server, DemoShop& shop, const Request& request, qint64 user);

}  // namespace devserver
