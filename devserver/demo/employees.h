#pragma once
// The demo service's employees, kept per shop of the shared world: their phones, salary
// schedules (monthly and daily), earned and paid records per currency (UZS and USD), the
// currencies each one's balance is shown in (the world's party currencies), and the employees'
// feed of the monitoring pages. Reads need "view-employees" and writes "manage-employees" of a
// seller. Switches posted to the switch route make the list or the writes fail (500) until they
// are posted back. The employees and their records are kept with the world; the switches are not.
#include <QtCore/QString>

#include <memory>

namespace devserver {

class DemoCashRegister;
class DemoKit;

// {"list_fails", "writes_fail", "history_fails", "salaries_fail"}: bools, each optional; answers
// the switches as they stand.
inline const QString demoEmployeesSwitchRoute = QStringLiteral("api/mobile/demo/employees-switches");
inline constexpr qint64 demoFirstEmployeeId = 101;  // the owned shop's first seeded employee

// A payout taken from the cash register enters the register as its employee payment, and leaves
// it with the record; one employee (Sardor) may not be paid from it.
void installDemoEmployees(DemoKit& kit, std::shared_ptr<DemoCashRegister> kassa = {});

}  // namespace devserver
