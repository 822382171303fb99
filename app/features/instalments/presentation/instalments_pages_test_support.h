/*
 * Runs instalment pages against scripted answers and records what they ask for. A test fills the
 * rig's Scripted data; the request handlers hold the same object and read it on each request, so a
 * change shows from the next request on. The constructor keeps a fixed order: overrides, start,
 * sign-in, routes, window, and the shop last. After that a test shows a page, lets the clock
 * settle, and compares the requests sent, the toasts, the opened files and the recorded navigation
 * with what it expects.
 */
#pragma once
// The rig of the instalment pages' tests: the owner of shop 3 (in UZS) signed in over the fake
// service, which answers the agreement list (paged, by client and currency), the details, a
// client's balances and the shop's clients from what the test scripts; the navigator and the
// file opener record what the pages asked for, and a window holds the in-window layer on the
// test container's clock.
#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "core/shop/shop_test_support.h"
#include "features/instalments/instalments_controller.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <map>
#include <memory>

#include "shared/models/json_io.h"

namespace instalmentspagetest {

using namespace Qt::StringLiterals;
using testkit::Reply;

// The handlers read their parameters by the names in braces, so renaming {id}, {client} or {shop}
// means changing the lookups too. The path of the list also fits the pattern of the details; the
// two stay apart because one is a POST and the other a GET.
inline const QString listRoute = u"api/mobile/installments/get-all"_s;
inline const QString detailsRoute = u"api/mobile/installments/{id}"_s;
inline const QString balancesRoute = u"api/mobile/shops/{shop}/clients/{client}/installment-balances"_s;
inline const QString shopClientsRoute = u"api/mobile/shops/{shop}/installment-clients"_s;
inline const QString searchRoute = u"api/mobile/clients/search"_s;

// An agreement as the lists give it: 1 200 000 UZS over 12 months, 300 000 paid.
inline Json agreement(qint64 id, const char* client = "Aziz Karimov", qint64 clientId = 50, qint64 currencyId = 1) {
    // The sums agree, 300000 + 900000 = 1200000, and a test that overwrites one should keep an eye
    // on the others. The currency code follows the id, UZS for 1 and USD for anything else, while
    // the amounts stay the same.
    return Json{{"id", id},
                {"client_id", clientId},
                {"currency_id", currencyId},
                {"client_name", client},
                {"description", "Muzlatgich Artel"},
                {"total_amount", 1200000},
                {"initial_payment", 0},
                {"installment_count", 12},
                {"currency", currencyId == 1 ? "UZS" : "USD"},
                {"due_date", "2030-05-10"},
                {"next_payment_date", "2030-01-10"},
                {"remaining_amount", 900000},
                {"paid_amount", 300000},
                {"is_completed", false}};
}

// What the service holds, as the test changes it.
struct Scripted {
    // Agreements of all clients and currencies together; the list handler picks those asked for
    // and keeps this order.
    std::vector<Json> agreements;
    // Must be above zero, because the handler divides by it.
    int perPage = 20;
    std::map<qint64, Json> details;         // by agreement id: the whole body
    std::map<qint64, Reply> balances;       // by client id; absent: 404
    std::vector<Json> shopClients;          // every client, in every currency
    std::vector<Json> shopCurrencies;       // the chips
    qint64 shopClientsDefaultCurrency = 1;  // the page's currency without "currency_id"
    int shopClientsLastPage = 1;
};

// A base of its own so that nav is built before shoptest::Rig and destroyed after it; a member of
// PageRig would go the other way round.
struct NavigatorHolder {
    testkit::RecordingNavigator nav;
};

struct PageRig : NavigatorHolder, shoptest::Rig {
    // slashlessBase: the service's address in use has no trailing "/" (requests to it fail, but
    // file addresses still join).
    // pickShop: shop 3 is selected (else none is).
    explicit PageRig(bool slashlessBase = false, bool pickShop = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = false, .realtime = false, .start = false}),
          data(std::make_shared<Scripted>()) {
        widgettest::prepareApplication();
        // Overrides are only gathered here and take effect with start(), so all of them have to be
        // added before that call.
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        // The opener holds its own share of the list, not the rig. It reports success for every
        // address, so the pages do not meet a failed opening here.
        auto opened = openedUrls;
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue([opened](const QUrl& url) {
            opened->push_back(url);
            return true;
        }));
        if (slashlessBase) {
            // Cuts the last character whatever it is, and so relies on the service's address
            // ending in a slash.
            QString base = service.baseUrl();
            base.chop(1);
            extraOverrides.push_back(envProvider.overrideWith([base](Ref) {
                return std::make_unique<Env>(EnvUrls{{}, {}, base});
            }));
        }
        start();
        signIn(1, u"OWNER"_s);
        // Both sets of routes are in place before the shop is chosen and before a test can build a
        // page.
        scriptShop();
        scriptInstalments();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        // Left out with the slashless address, where requests fail and the shop could not be
        // loaded.
        if (!slashlessBase && pickShop) selectShop(3);
    }
    // Takes the widgets down first, while the container and the clock they were built on still
    // exist.
    ~PageRig() { window.reset(); }

    // These answers are fixed: whichever shop is asked for, the reply describes shop 3 in currency
    // 1 with its owner and an empty set of permissions.
    void scriptShop() {
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"user_type", "OWNER"}, {"data", {{"id", 3}, {"currency_id", 1}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3},
                                               {"name", "Bir"},
                                               {"user_type", "OWNER"},
                                               {"currency", {{"id", 1}, {"code", "UZS"}}}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
    }

    void scriptInstalments() {
        // The handlers capture this shared pointer and not the rig, so the data lives as long as a
        // handler does.
        auto state = data;
        service.handle("POST", listRoute, [state](const testkit::Request& r) {
            const Json body = r.json();
            std::vector<Json> shown;
            for (const Json& a : state->agreements) {
                // The two fallbacks differ on purpose of the comparison: a body without client_id
                // gives -1, which equals neither a real id nor the 0 of an agreement without one,
                // so nothing is listed.
                if (a.value("client_id", 0) != body.value("client_id", -1)) continue;
                // Without currency_id in the body the agreements of every currency are listed.
                if (body.contains("currency_id") && a.value("currency_id", 0) != body["currency_id"]) continue;
                shown.push_back(a);
            }
            // A missing or unreadable page becomes 0 and is raised to 1.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            // Rounds up: 7 agreements at 6 per page give (7 + 5) / 6 = 2. An empty list gives 0,
            // raised to 1, so there is at least one page.
            const int last = std::max<int>(1, int((shown.size() + state->perPage - 1) / state->perPage));
            Json rows = Json::array();
            // Page 2 at 6 per page starts at index 6 and would run to 11; with 7 agreements it
            // holds one row. A page past the end comes back empty with status 200.
            for (std::size_t i = std::size_t((page - 1) * state->perPage);
                 i < shown.size() && i < std::size_t(page * state->perPage); ++i)
                rows.push_back(shown[i]);
            return Reply::json(200, Json{{"data", rows},
                                         {"meta",
                                          {{"current_page", page},
                                           {"last_page", last},
                                           {"per_page", state->perPage},
                                           {"total", shown.size()}}}});
        });
        service.handle("GET", detailsRoute, [state](const testkit::Request& r) {
            const qint64 id = r.params.value(u"id"_s).toLongLong();
            // The scripted body is sent as it is, so the test has to put the agreement under
            // "data" itself.
            if (auto it = state->details.find(id); it != state->details.end()) return Reply::json(200, it->second);
            return Reply::json(404, Json{{"message", "Topilmadi"}});
        });
        service.handle("GET", balancesRoute, [state](const testkit::Request& r) {
            const qint64 client = r.params.value(u"client"_s).toLongLong();
            // A whole Reply is stored, not just a body, so a test can script an error for one
            // client as well.
            if (auto it = state->balances.find(client); it != state->balances.end()) return it->second;
            return Reply::json(404, Json{{"message", "Not found"}});
        });
        // The same two clients come back for any search text, and the second has no phone number.
        service.reply("GET", searchRoute,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 60}, {"name", "Nodira"}, {"phone_number", "998901112233"}},
                                              {{"id", 61}, {"name", "Bekzod"}}}}}));
        // The currency is echoed back even when no client has it; the client list is then empty.
        service.handle("GET", shopClientsRoute, [state](const testkit::Request& r) {
            const qint64 currency = r.query.hasQueryItem(u"currency_id"_s) ? r.queryValue(u"currency_id"_s).toLongLong()
                                                                           : state->shopClientsDefaultCurrency;
            Json clients = Json::array();
            for (const Json& c : state->shopClients)
                if (c.value("currency_id", 0) == currency) clients.push_back(c);
            // The page number is only echoed. The clients are not cut into pages, so each page
            // carries all clients of the currency.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            Json currencies = Json::array();
            for (const Json& c : state->shopCurrencies) currencies.push_back(c);
            return Reply::json(
                200, Json{{"data",
                           {{"currencies", currencies},
                            {"currency_id", currency},
                            {"currency_code", currency == 1 ? "UZS" : "USD"},
                            {"clients", clients},
                            {"pagination", {{"current_page", page}, {"last_page", state->shopClientsLastPage}}}}}});
        });
    }

    // Shows the widget alone in the window, at that size.
    template <class W>
    W* show(W* widget, QSize size = {1280, 800}) {
        // Meant for one widget per rig, as nothing takes an earlier one out of the layout. The
        // fixed size keeps the page's own minimum size from stretching the window.
        window->resize(size);
        window->setFixedSize(size);
        widget->setParent(window.get());
        window->layout()->addWidget(widget);
        widget->show();
        settle();
        return widget;
    }
    // Work already started is finished first, the advance by 0 lets what is due now run, and the
    // second settle finishes what came of it.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        // Empty both when no such request was sent and when it had no query. Values are decoded,
        // so they are compared as plain text: page 2 in currency 1 gives "page=2" and
        // "currency_id=1".
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // An empty string means that the list was not asked for yet, which differs from an empty JSON
    // body.
    std::string lastListBody() const {
        const auto r = service.lastRequest("POST", listRoute);
        return r ? r->json().dump() : std::string();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Reads what the controller holds now, which may be ahead of the last request sent.
    InstalmentsQuery query() { return container().read(instalmentsQueryProvider); }

    // Tests change this object in place. Pointing it at a new one would leave the handlers with
    // the old data.
    std::shared_ptr<Scripted> data;
    std::shared_ptr<std::vector<QUrl>> openedUrls = std::make_shared<std::vector<QUrl>>();
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace instalmentspagetest
