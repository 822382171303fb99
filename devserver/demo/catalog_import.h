#pragma once
// The demo service's shelf-photo import: options with units, so'm and dollars and a 500 so'm
// rate after three free scans; scans that think for a few seconds and answer with lines,
// suggestions from the warehouse, warnings and prices read off the photo; one charge per
// request id; saves and confirmations checked against the draft's version; a confirmation that
// creates and links warehouse products.
#include <QtCore/QtGlobal>

#include <memory>

namespace devserver {

class DemoKit;
struct DemoWarehouse;

// How long a scan thinks, on the service's clock.
inline constexpr qint64 demoCatalogScanMs = 3000;
inline constexpr int demoCatalogFreeScans = 3;
inline constexpr qint64 demoCatalogRate = 500;
// A photo smaller than this shows nothing: "no_products_found".
inline constexpr qint64 demoCatalogMinPhotoBytes = 10 * 1024;
// The demo control: POST with the query "lines" (1 to 500, 200 by default) makes an open draft
// of that many lines in the bearer token's user's shop "shop" (default: the owned one) and
// answers its id.
inline constexpr const char* demoCatalogSeedPath = "demo/catalog-import/seed-draft";

void installDemoCatalogImport(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

}  // namespace devserver
