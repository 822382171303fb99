#pragma once
// The demo service's shops: the user's shop list, each shop's settings, a seller's
// permissions, the currency catalogue with the shops' currencies and the party visibility, and
// the shops' units. When a seller's permissions change, the notice goes out on the user's
// realtime channel once a realtime server is attached.
#include "devserver/demo/world.h"
#include "shared/models/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

namespace devserver {

class DemoKit;
class DemoWorld;
class FakeServer;
class RealtimeServer;

// Whether the user's shop list holds the shop: a created shop is its creator's alone; the seeded
// ones are the seeded accounts' (and any id the world has no account for).
bool demoListsShopFor(const DemoWorld& w, const DemoShop& shop, qint64 user);

class DemoShops : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 ownedShopId = demoOwnedShopId;
    static constexpr qint64 servedShopId = demoServedShopId;

    DemoShops(FakeServer& server, std::shared_ptr<DemoWorld> world);
    ~DemoShops() override;

    // The demo shops of a server they were installed on; null when none were.
    static DemoShops* of(FakeServer& server);

    // Realtime notices go out through it from now on.
    void attachRealtime(RealtimeServer* realtime);
    // Null until one is attached.
    RealtimeServer* realtime() const;

    // Replaces the seller's permissions in a shop (key -> bool) and sends the notice.
    void setSellerPermissions(qint64 shopId, const Json& permissions);
    Json sellerPermissions(qint64 shopId) const;

private:
    std::shared_ptr<DemoWorld> world_;
    QPointer<RealtimeServer> realtime_;
    void notifyPermissionsChanged(qint64 shopId);
};

// The catalogue's code of a currency ("UZS"); empty for one it does not know.
const char* demoCurrencyCode(qint64 currencyId);

// Registers the handlers; the shops' handle is a child of the server and lives as long as it.
DemoShops* installDemoShops(DemoKit& kit);

}  // namespace devserver
