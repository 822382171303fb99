#pragma once
// The rig of the rentals section and details page tests: signed in as the owner of shop 3 over
// a scripted service that holds client 5's agreements and their payments (filtered by document
// id as the service does), a window whose in-window layer runs on the test's clock, a recording
// navigator and an opener that only writes down what it was given.
#include "core/desktop/url_opener.h"
#include "core/shop/shop_test_support.h"
#include "features/rentals/presentation/client_rentals_section.h"
#include "features/rentals/presentation/rental_details_page.h"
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

namespace rentalpagestest {

using namespace Qt::StringLiterals;
using testkit::Reply;

inline const QString listRoute = u"api/mobile/{shop}/rentals/{client}/get-all"_s;
inline const QString detailsRoute = u"api/mobile/{shop}/rentals/{client}/{id}"_s;
inline const QString paymentsRoute = u"api/mobile/{shop}/rentals/{client}/{id}/payments"_s;

// A running agreement of client 5 in shop 3: fixed-term, monthly, 1 500 000 UZS.
inline Json agreement(qint64 id, const char* property = "Ombor 2") {
    return Json{{"id", id},
                {"shop_id", 3},
                {"client_id", 5},
                {"customer_name", "Aziz Karimov"},
                {"property_name", property},
                {"rental_frequency", "monthly"},
                {"total_periods", 6},
                {"rate_per_period", "1500000"},
                {"start_date", "2025-01-10"},
                {"reminder_timing", "beginning"},
                {"currency", {{"id", 1}, {"code", "UZS"}}},
                {"total_paid", "3000000"},
                {"status", "active"},
                {"document_id", "IJ-" + std::to_string(id)},
                {"is_open_ended", false},
                {"created_at", "2025-01-10T09:30:00"}};
}

inline Json payment(const char* amount, const char* method = "cash") {
    return Json{{"amount", amount},         {"payment_date", "2025-02-10"},
                {"payment_method", method}, {"currency", {{"id", 1}, {"code", "UZS"}}},
                {"notes", nullptr},         {"image", nullptr},
                {"file", nullptr}};
}

// What the scripted service holds; tests change it between loads.
struct Store {
    std::vector<Json> agreements;
    std::map<qint64, std::vector<Json>> payments;
    // Answered in place of the list, the details or the payments while set.
    std::optional<Reply> listFailure;
    std::optional<Reply> detailsFailure;
    std::optional<Reply> paymentsFailure;
};

struct Rig : shoptest::Rig {
    Rig() : shoptest::Rig(shoptest::RigOptions{.demo = false, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        auto urls = opened;
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue([urls](const QUrl& url) {
            urls->push_back(url);
            return true;
        }));
        start();
        signIn(1, u"OWNER"_s);
        scriptShops();
        scriptRentals();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(3);
    }
    ~Rig() {
        window.reset();
        // Pages the test left open close now, so that nothing waits on them for good.
        for (const testkit::NavCall& c : nav.calls)
            if (c.result) c.result->complete(QVariant());
        testkit::settle();
        tc.reset();  // before the navigator it hands out
    }

    void scriptShops() {
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [](const testkit::Request& r) {
            return Reply::json(200,
                               Json{{"data", {{"id", r.params.value(u"shop"_s).toInt()}, {"user_type", "OWNER"}}}});
        });
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
    }

    void scriptRentals() {
        auto state = store;
        // The single agreement's route first: the later list route wins for "get-all".
        service.handle("GET", detailsRoute, [state](const testkit::Request& r) {
            if (state->detailsFailure) return *state->detailsFailure;
            const qint64 id = r.params.value(u"id"_s).toLongLong();
            for (const Json& a : state->agreements)
                if (a.contains("id") && a["id"].is_number() && a["id"].get<qint64>() == id)
                    return Reply::json(200, Json{{"data", a}});
            return Reply::json(404, Json{{"message", "Ijara topilmadi"}});
        });
        service.handle("GET", paymentsRoute, [state](const testkit::Request& r) {
            if (state->paymentsFailure) return *state->paymentsFailure;
            const auto found = state->payments.find(r.params.value(u"id"_s).toLongLong());
            Json data = Json::array();
            if (found != state->payments.end())
                for (const Json& p : found->second) data.push_back(p);
            return Reply::json(200, Json{{"data", data}});
        });
        service.handle("GET", listRoute, [state](const testkit::Request& r) {
            if (state->listFailure) return *state->listFailure;
            const QString document = r.queryValue(u"document_id"_s);
            Json data = Json::array();
            for (const Json& a : state->agreements)
                if (document.isEmpty() || (a.contains("document_id") && a["document_id"].is_string() &&
                                           QString::fromStdString(a["document_id"].get<std::string>()) == document))
                    data.push_back(a);
            return Reply::json(200, Json{{"data", data}});
        });
    }

    ClientRentalsSection* showSection(QSize size = {1100, 640}, QString clientName = u"Aziz Karimov"_s) {
        window->resize(size);
        section = new ClientRentalsSection(container(), 5, std::move(clientName), window.get());
        window->layout()->addWidget(section);
        section->show();
        settle();
        return section;
    }
    RentalDetailsPage* showDetails(qint64 rentalId, QSize size = {1280, 800}) {
        window->resize(size);
        details = new RentalDetailsPage(container(), 5, rentalId, window.get());
        window->layout()->addWidget(details);
        details->show();
        settle();
        return details;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    int listRequests() const { return service.count("GET", listRoute); }
    // The list's "get-all" fits the pattern of one agreement too: left out.
    int detailsRequests() const {
        int n = 0;
        for (const testkit::Request& r : service.requests("GET", detailsRoute))
            if (!r.path.endsWith(u"/get-all"_s)) ++n;
        return n;
    }
    int paymentsRequests() const { return service.count("GET", paymentsRoute); }
    // The document id the last list request asked for; none when it asked for none.
    std::optional<QString> lastDocumentQuery() const {
        const std::optional<testkit::Request> r = service.lastRequest("GET", listRoute);
        if (!r || !r->query.hasQueryItem(u"document_id"_s)) return std::nullopt;
        return r->queryValue(u"document_id"_s);
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    testkit::RecordingNavigator nav;
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::shared_ptr<std::vector<QUrl>> opened = std::make_shared<std::vector<QUrl>>();
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ClientRentalsSection* section = nullptr;
    RentalDetailsPage* details = nullptr;
};

}  // namespace rentalpagestest
