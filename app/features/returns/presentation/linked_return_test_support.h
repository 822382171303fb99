#pragma once
// The rig of the linked return page's tests: signed in as user 7 in shop 12 (owner, or a seller
// with the given rights), a recording navigator, a window whose in-window layer runs on the test
// container's clock, and the page opened through its route builder. Requests are scripted on
// the fake service, or come from the demo data set.
#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "features/returns/presentation/linked_return_mapping_dialog.h"
#include "features/returns/presentation/linked_return_page.h"
#include "features/returns/returns_controller.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace linkedreturntest {

using namespace Qt::StringLiterals;
using testkit::Reply;

inline const QString requestRoute = u"api/mobile/shops/{shop}/returns/linked/{id}"_s;
inline const QString proposeRoute = u"api/mobile/shops/{shop}/returns/linked"_s;
inline QString actionRoute(const QString& action) { return requestRoute + u'/' + action; }

// A request of shop 13 to shop 12 (the viewing one): a supplier return of one line in UZS.
inline Json linkedRequest(const char* status = "pending", Json actions = Json::array({"accept", "reject"})) {
    Json item{{"source_item_id", 501}, {"product_name", "Olma"}, {"quantity", "2"},   {"base_quantity", "2"},
              {"unit_name", "kg"},     {"base_unit_name", "kg"}, {"amount", "30000"}, {"currency_code", "UZS"}};
    Json snapshot{{"kind", "supplier_return"},
                  {"reason", "Qadoq shikastlangan"},
                  {"items", Json::array({item})},
                  {"totals", Json::array({Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"amount", "30000"}}})}};
    return Json{{"id", 1},
                {"operation", "return"},
                {"status", status},
                {"initiating_shop_id", 13},
                {"initiating_shop_name", "Ikki"},
                {"destination_shop_id", 12},
                {"destination_shop_name", "Bir"},
                {"own_kind", "customer_return"},
                {"snapshot", snapshot},
                {"payload", {{"operation", "return"}, {"return", {{"kind", "supplier_return"}}}}},
                {"available_actions", actions}};
}

struct LinkedPageRig : shoptest::Rig {
    explicit LinkedPageRig(bool owner = true, Json permissions = Json::object(), bool demo = false,
                           bool signedIn = true, bool select = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        if (demo) {
            signIn(1);
            selectShop(1);
            return;
        }
        // Signed out: no returns service.
        if (signedIn) signIn(7, owner ? u"OWNER"_s : u"SELLER"_s);
        const char* role = owner ? "OWNER" : "SELLER";
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [role](const testkit::Request& r) {
            const int shop = r.params.value(u"shop"_s).toInt();
            return Reply::json(200, Json{{"data",
                                          {{"id", shop},
                                           {"user_type", role},
                                           {"currency_id", 1},
                                           {"enabled_currency_ids", Json::array({1, 2})}}}});
        });
        // After the information's route, which would answer the list's path too.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 12}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 13}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 1}, {"code", "UZS"}},
                                                                  Json{{"id", 2}, {"code", "USD"}}})}}));
        if (signedIn && select) selectShop(12);
    }
    ~LinkedPageRig() {
        // A dialog left open is dismissed, so that its waiter ends before the window goes.
        if (host)
            for (OverlayDialog* d : host->dialogs()) d->dismiss();
        tc->settle();
        window.reset();
        tc.reset();
    }

    // The request GET answers, and what every write answers.
    void answer(const Json& request) { service.reply("GET", requestRoute, Reply::json(200, Json{{"data", request}})); }
    void answerWrites(const QString& route, const Reply& reply) { service.reply("POST", route, reply); }

    // The page of the route "/returns/linked/<id>", shown in the window.
    LinkedReturnPage* open(const QString& id = u"1"_s, QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        RouteMatch match;
        match.pattern = u"/returns/linked/:id"_s;
        match.path = u"/returns/linked/"_s + id;
        match.location = match.path;
        match.params.insert(u"id"_s, id);
        page = static_cast<LinkedReturnPage*>(buildLinkedReturnPage(container(), match));
        page->setParent(window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    // The visible button under the page or the top dialog with this object name or text.
    QAbstractButton* button(const QString& key) const { return overlaytest::button(page, key); }
    QStringList buttonNames() const {
        QStringList out;
        for (AppButton* b : page->actionButtons()) out << b->objectName();
        return out;
    }
    QStringList labels() const { return overlaytest::labelTexts(page); }
    OverlayDialog* dialog() const { return host->topDialog(); }
    Json sent(const QString& route) const {
        const auto r = service.lastRequest("POST", route);
        return r ? r->json() : Json();
    }
    // The body without its idempotency key, compact.
    std::string sentBody(const QString& route) const {
        Json body = sent(route);
        if (body.is_object()) body.erase("idempotency_key");
        return body.dump();
    }
    int gets() const { return service.count("GET", requestRoute); }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    LinkedReturnPage* page = nullptr;
};

}  // namespace linkedreturntest
