/*
 * Fakes the supplier endpoints over one ProfileState that the handlers read when a request comes
 * in, so a test steers the page by changing that state. The rig's constructor registers the
 * replies, showProfile builds the page and waits for its loads, and changeDetail edits the detail
 * and has it loaded again. State set before showProfile is in the first load; a field written
 * later shows nothing until something asks the service again.
 */
#pragma once
// The rig of the supplier page's tests: the suppliers page rig (shops 3 and 4, owner or a seller
// with the rights given, the recording navigator, the in-window layer) with one supplier, 7,
// whose detail, history and summaries a test changes as it goes, and the shop's currencies
// UZS (1, the shop's own), USD (2) and EUR (3).
#include "features/suppliers/presentation/supplier_profile_page.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "shared/l10n/l10n.h"

namespace supplierprofiletest {

using namespace Qt::StringLiterals;
using supplierstest::Reply;

inline const QString detailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
inline const QString historyRoute = u"api/mobile/shops/{shop}/supplier-transactions/history"_s;
inline const QString summaryRoute = u"api/mobile/shops/{shop}/supplier-transactions/summary"_s;
inline const QString seenRoute = u"api/mobile/shops/{shop}/suppliers/{id}/mark-transactions-seen"_s;
// The constructor below registers no reply for this route, unlike the other four. The trailing
// slash makes it the start of a path, not a whole one.
inline const QString syncRoute = u"api/mobile/shops/{shop}/supplier-transactions/sync/"_s;

// Held through a shared pointer that each handler copies: the handlers live in the base rig's
// service, which is destroyed after the members of ProfileRig.
struct ProfileState {
    Json detail;
    // The history gives this for whichever currency is asked; the summary gives it for each
    // currency but USD, which has a fixed balance.
    double balance = 0;
    bool shopMulti = false;
    QList<int> shopCurrencies{1, 2, 3};
};

struct ProfileRig : supplierspagetest::PageRig {
    explicit ProfileRig(bool owner = true, Json permissions = Json::object())
        : supplierspagetest::PageRig({}, owner, std::move(permissions)), state(std::make_shared<ProfileState>()) {
        state->detail = Json{{"id", 7},
                             {"name", "Nur Savdo"},
                             {"phone_number", "998901234567"},
                             {"address", "Chorsu 5"},
                             {"is_bexlora_user", false}};
        // The handlers capture this copy and not the rig, so they hold the state itself and need
        // no live ProfileRig.
        auto s = state;
        // Points to a string literal, which outlives the constructor, so the handler may keep the
        // bare pointer.
        const char* role = owner ? "OWNER" : "SELLER";
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [s, role](const testkit::Request& r) {
            // Started as an explicit array so that an empty shopCurrencies still goes out as a
            // list and not as null.
            Json ids = Json::array();
            for (int id : s->shopCurrencies) ids.push_back(id);
            return Reply::json(200, Json{{"data",
                                          {{"id", r.params.value(u"shop"_s).toInt()},
                                           {"user_type", role},
                                           {"currency_id", 1},
                                           {"enabled_currency_ids", ids},
                                           {"show_multi_balance_in_list", s->shopMulti}}}});
        });
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 1}, {"code", "UZS"}, {"name", "So'm"}},
                                              {{"id", 2}, {"code", "USD"}, {"name", "Dollar"}},
                                              {{"id", 3}, {"code", "EUR"}, {"name", "Euro"}}}}}));
        service.handle("GET", detailRoute, [s](const testkit::Request&) {
            return Reply::json(200, Json{{"data", s->detail}});
        });
        service.handle("GET", historyRoute, [s](const testkit::Request& r) {
            // Whatever is not currency 2 is answered as UZS, a request with no currency included.
            const std::string code = r.queryValue(u"currency_id"_s) == u"2"_s ? "USD" : "UZS";
            return Reply::json(200, Json{{"currency_code", code},
                                         {"balance", s->balance},
                                         {"total_income", 150000},
                                         {"total_expense", 100000},
                                         {"transactions", Json::array()}});
        });
        service.handle("GET", summaryRoute, [s](const testkit::Request& r) {
            // The USD figures agree with each other: 179.5 expense less 300 income is -120.5. The
            // UZS totals are fixed and do not follow the balance a test sets.
            const bool usd = r.queryValue(u"currency_id"_s) == u"2"_s;
            return Reply::json(200, Json{{"data",
                                          {{"balance", usd ? -120.5 : s->balance},
                                           {"total_income", usd ? 300 : 150000},
                                           {"total_expense", usd ? 179.5 : 100000},
                                           {"currency_code", usd ? "USD" : "UZS"}}}});
        });
        service.reply("POST", seenRoute, Reply::json(200, Json{{"success", true}}));
        // The language is global and is set here, so a test that wants another one must set it
        // after making the rig.
        l10n::setLanguage(u"ru");
    }

    // The name handed in, Nur, differs from the detail's Nur Savdo, so the two can be told apart
    // on the page.
    SupplierProfilePage* showProfile(qint64 id = 7, QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        profile = new SupplierProfilePage(container(), id, u"Nur"_s, window.get());
        window->layout()->addWidget(profile);
        profile->show();
        settle();
        return profile;
    }
    // Until every load of the page is in.
    void settle() {
        // The second settle takes in whatever work the zero advance of the clock lets go.
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // A new detail, as the service would give it on the next load.
    void changeDetail(const Json& changes) {
        // Merges top-level keys only: a nested object is replaced whole, and a null value is
        // stored as null and does not remove the key.
        for (auto it = changes.begin(); it != changes.end(); ++it) state->detail[it.key()] = it.value();
        container().invalidate(supplierDetailProvider(7));
        settle();
    }
    OverlayDialog* top() const { return overlaytest::topDialog(*host); }
    QAbstractButton* dialogButton(const QString& key) const { return overlaytest::button(top(), key); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Gives a null Json when no such request was sent.
    Json lastBody(QByteArrayView method, const QString& route) const {
        const auto r = service.lastRequest(method, route);
        return r ? r->json() : Json();
    }

    std::shared_ptr<ProfileState> state;
    SupplierProfilePage* profile = nullptr;
};

}  // namespace supplierprofiletest
