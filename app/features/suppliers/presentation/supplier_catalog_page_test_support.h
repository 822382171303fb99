/*
 * Tests set up the shared state and then open the page; the scripted GET handler turns whatever
 * that state holds at the moment of each request into the reply. A product changed after a load
 * therefore shows up only when the page asks again, which catalogLoads counts. showCatalog builds
 * the page inside the rig's window and settles before returning, so the page and the overlay
 * readers can be used straight away.
 */
#pragma once
// The rig of the catalog page's tests: the suppliers page rig (shop 3, the recording navigator,
// the in-window layer) with supplier 7's catalog scripted, products a test sets as it goes, and
// the order route answering as the test says.
#include "features/suppliers/presentation/supplier_catalog_page.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "shared/l10n/l10n.h"

namespace suppliercatalogtest {

using namespace Qt::StringLiterals;
using supplierstest::Reply;

inline const QString catalogRoute = u"api/mobile/shops/{shop}/suppliers/{id}/catalog"_s;
inline const QString orderRoute = u"api/mobile/shops/{shop}/user-orders"_s;

// The defaults describe an orderable product at 1000 UZS with no stock figure and no wholesale
// tier. An optional left unset reaches the page as a JSON null, not as a missing key.
struct CatalogProductSpec {
    qint64 id = 0;
    std::string name;
    std::optional<double> price = 1000;
    std::string currency = "UZS";
    std::optional<double> stock;
    std::optional<double> wholesalePrice;
    std::optional<double> wholesaleMin;
    bool available = true;
    std::vector<qint64> folders;
    std::string unit = "шт";
};

// An empty currency becomes null instead of an object with an empty code. The code follows from
// the id: product 7 gets "SK-7".
inline Json catalogProductJson(const CatalogProductSpec& p) {
    Json folders = Json::array();
    for (qint64 f : p.folders) folders.push_back(f);
    return Json{{"id", p.id},
                {"name", p.name},
                {"code", "SK-" + std::to_string(p.id)},
                {"price", p.price ? Json(*p.price) : Json()},
                {"wholesale_price", p.wholesalePrice ? Json(*p.wholesalePrice) : Json()},
                {"client_wholesale_min_quantity", p.wholesaleMin ? Json(*p.wholesaleMin) : Json()},
                {"quantity", p.stock ? Json(*p.stock) : Json()},
                {"unit", {{"short_name", p.unit}}},
                {"currency", p.currency.empty() ? Json() : Json{{"code", p.currency}}},
                {"folder_ids", folders},
                {"is_available", p.available}};
}

struct CatalogState {
    std::vector<CatalogProductSpec> products;
    Json folders = Json::array();
    bool fails = false;
};

struct CatalogRig : supplierspagetest::PageRig {
    CatalogRig() : state(std::make_shared<CatalogState>()) {
        // The handler captures its own shared pointer, so it reads the same state the test changes
        // and does not depend on the rig's member.
        auto s = state;
        service.handle("GET", catalogRoute, [s](const testkit::Request&) {
            if (s->fails) return Reply::json(404, Json{{"message", "Katalog yuklanmadi"}});
            Json data = Json::array();
            for (const CatalogProductSpec& p : s->products) data.push_back(catalogProductJson(p));
            return Reply::json(200, Json{{"data", data}, {"meta", {{"folders", s->folders}}}});
        });
        // A test that wants another language must set it after the rig is built.
        l10n::setLanguage(u"ru");
    }

    SupplierCatalogPage* showCatalog(QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        page = new SupplierCatalogPage(container(), 7, u"Ulgurji Savdo"_s, window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    int catalogLoads() const { return service.count("GET", catalogRoute); }
    OverlayDialog* top() const { return overlaytest::topDialog(*host); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::shared_ptr<CatalogState> state;
    SupplierCatalogPage* page = nullptr;
};

}  // namespace suppliercatalogtest
