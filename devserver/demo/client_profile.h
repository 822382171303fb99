#pragma once
// The demo service's client page: the client's card, totals per currency and history with its
// filters, the details of one debt or repayment, adding, editing and cancelling them, the
// client's switches, settings and debt limits, SMS (cost, templates, sending, delivery), the
// shop's reminder settings, reports with their files, the client's orders and the settings of a
// client who is a business on the service.
namespace devserver {

class DemoKit;

void installDemoClientProfile(DemoKit& kit);

}  // namespace devserver
