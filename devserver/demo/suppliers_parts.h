#pragma once
// What the supplier book's endpoints share: the readers of their bodies, the texts of amounts
// and the shapes several areas answer with; one install function for each area.
#include "devserver/demo/suppliers.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <string>

namespace devserver {

class DemoWorld;

std::string suppliersU8(const QString& s);
Json suppliersTextOrNull(const QString& s);
std::string suppliersDecimal(double v);
qint64 suppliersSeedNow();
QString suppliersDay(qint64 secs);
// A number sent as a number or as text; none for anything else.
std::optional<double> suppliersNumber(const Json& body, const char* key);
// A flag sent as a boolean, a number or a text ("1", "true"); none when absent.
std::optional<bool> suppliersFlag(const Json& body, const char* key);
// The server's address, for the pictures' absolute links.
QString& suppliersPictureBase();
QString suppliersPicture(const QString& name);
QString suppliersUserName(DemoWorld& w, qint64 userId);
DemoSupplierRecord suppliersRecord(qint64 supplierId, bool income, qint64 currency, double amount, qint64 at,
                                   const QString& description = {});
Json suppliersSaleSummary(const DemoSupplierBook& book, const DemoSupplierSale& sale);

// The book as the world keeps it, and back (replacing it whole; throws on JSON it cannot read).
Json suppliersBookJson(const DemoSupplierBook& book);
void suppliersReadBook(DemoSupplierBook& book, const Json& j);
// The seeded orders join the supplier shop's incoming orders; none wait after that.
void suppliersPlaceSeededOrders(DemoWorld& w, DemoSupplierBook& book);

void installSuppliersBook(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book);
void installSuppliersRecords(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book);
void installSuppliersOrders(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book);
void installSuppliersReports(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book);

}  // namespace devserver
