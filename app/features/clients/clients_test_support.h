#pragma once
// The rig of the clients tests: the debtors rig (shops 3 and 7, every list empty) with a
// shortcut to the clients page's query.
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_test_support.h"

namespace clientstest {

using debtorstest::Reply;

inline Json clientRow(qint64 id, const char* name) { return Json{{"id", id}, {"name", name}, {"balance", -500}}; }

struct Rig : debtorstest::Rig {
    ClientsQueryController& query() { return container().notifier(clientsQueryProvider); }
};

}  // namespace clientstest
