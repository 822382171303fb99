#pragma once
// The rig of the nearby suppliers page's tests: the suppliers page rig (owner of shops 3 and 4,
// the recording navigator, the in-window layer) with the shop's stored data as the test sets
// it, the search and the add scripted, and the map's tiles drawn by the fake service as the
// demo draws them.
#include "devserver/demo/map_tiles.h"
#include "features/suppliers/presentation/supplier_discovery_list_model.h"
#include "features/suppliers/presentation/supplier_discovery_page.h"
#include "features/suppliers/presentation/supplier_discovery_row_delegate.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "shared/l10n/l10n.h"

#include <QtWidgets/QListView>

namespace supplierdiscoverytest {

using namespace Qt::StringLiterals;
using supplierstest::Reply;

inline const QString discoverRoute = u"api/mobile/shops/{shop}/suppliers/discover"_s;
inline const QString fromShopRoute = u"api/mobile/shops/{shop}/suppliers/from-shop"_s;

// Shops near the Chorsu bazaar, in no particular order.
inline Json nearbyShops() {
    return Json{{"data",
                 {{{"shop_id", 203},
                   {"name", "Sergeli Qurilish"},
                   {"distance_km", 9.27},
                   {"latitude", 41.227},
                   {"longitude", 69.219}},
                  {{"shop_id", 201},
                   {"name", "Chorsu Ulgurji"},
                   {"distance_km", 2},
                   {"latitude", 41.3265},
                   {"longitude", 69.236}},
                  {{"shop_id", 202},
                   {"name", "Yunusobod Oziq-ovqat"},
                   {"distance_km", "0.34"},
                   {"latitude", 41.365},
                   {"longitude", 69.285}}}}};
}

struct DiscoveryRig : supplierspagetest::PageRig {
    // shopData: the "data" keys of the shop's information besides its id.
    explicit DiscoveryRig(Json shopData = Json{{"lat", "41.3"}, {"lng", "69.2"}})
        : supplierspagetest::PageRig({}, true) {
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [shopData](const testkit::Request& r) {
            Json data = shopData;
            data["id"] = r.params.value(u"shop"_s).toInt();
            return Reply::json(200, Json{{"data", data}, {"user_type", "OWNER"}});
        });
        // Added after the shop's route, which would answer it too.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", discoverRoute, Reply::json(200, nearbyShops()));
        service.reply("POST", fromShopRoute, Reply::json(201, Json{{"data", {{"id", 55}}}}));
        service.handle("GET", u"tiles/{z}/{x}/{y}"_s, [](const testkit::Request& r) {
            const QByteArray png = devserver::demoMapTile(
                r.params.value(u"z"_s).toInt(), r.params.value(u"x"_s).toInt(), r.params.value(u"y"_s).toInt());
            return png.isEmpty() ? Reply::empty(404) : Reply::text(200, png, "image/png");
        });
        container().addOverride(mapTileSettingsProvider.overrideWithValue(
            MapTileSettings{service.baseUrl() + u"tiles/{z}/{x}/{y}"_s, "Bexlora/test"}));
        l10n::setLanguage(u"ru");
    }

    SupplierDiscoveryPage* showDiscovery(QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        discovery = new SupplierDiscoveryPage(container(), window.get());
        window->layout()->addWidget(discovery);
        discovery->show();
        settle();
        return discovery;
    }
    // The names in the list, top to bottom.
    QStringList shownNames() const {
        QStringList out;
        for (const DiscoveredSupplier& s : discovery->model()->results()) out << s.name;
        return out;
    }
    // "latitude=…", "longitude=…" of the last search.
    QStringList lastSearch() const { return queryOf("GET", discoverRoute); }
    QPoint addButtonOf(int row) const {
        QListView* list = discovery->list();
        return SupplierDiscoveryRowDelegate::addButtonRect(list->visualRect(discovery->model()->index(row))).center();
    }
    // By keys: Right from the line to its button, then Enter.
    void clickAdd(int row) {
        if (byKeys)
            widgettest::keyOnRow(discovery->list(), row, Qt::Key_Return, 1);
        else
            QTest::mouseClick(discovery->list()->viewport(), Qt::LeftButton, {}, addButtonOf(row));
        settle();
    }
    bool byKeys = false;
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    SupplierDiscoveryPage* discovery = nullptr;
};

}  // namespace supplierdiscoverytest
