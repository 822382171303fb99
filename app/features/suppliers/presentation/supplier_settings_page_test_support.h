/*
 * Answers the page's requests from one SettingsState that the rig and the route handlers share, so
 * a change to it shows up at the next request and not before. Saves are answered with success but
 * leave that state alone; a test that expects a new value after a reload must set it itself. The
 * constructor registers the default replies, a test may replace some of them, and showSettings()
 * then creates the page and lets it load. Afterwards writes() and toasts() tell what the page sent
 * and what it told the user.
 */
#pragma once
// The rig of the settings page's tests: the suppliers page rig (shops 3 and 4, owner or a seller
// with the rights given, the recording navigator, the in-window layer) with supplier 7 of shop 3,
// whose detail and the shop's cash register switch a test changes as it goes.
#include "features/suppliers/presentation/supplier_settings_page.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/l10n/l10n.h"

namespace suppliersettingstest {

using namespace Qt::StringLiterals;
using supplierstest::Reply;

// The parts in braces reach a handler as r.params. The same address serves the GET of the details
// and the PUT that saves the supplier.
inline const QString detailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
inline const QString noticesRoute = u"api/mobile/shops/{shop}/suppliers/{id}/notification-settings"_s;
inline const QString autoAcceptRoute = u"api/mobile/shops/{shop}/suppliers/{id}/auto-accept-settings"_s;
inline const QString kassaRoute = u"api/mobile/shops/{shop}/kassa-sync"_s;
inline const QString shopRoute = u"api/mobile/shops/{shop}"_s;

// Held through a shared_ptr, because the handlers keep their own reference to it and read it anew
// for each request.
struct SettingsState {
    Json detail;
    bool kassaOn = false;
};

struct SettingsRig : supplierspagetest::PageRig {
    explicit SettingsRig(bool owner = true, Json permissions = Json::object())
        : supplierspagetest::PageRig({}, owner, std::move(permissions)), state(std::make_shared<SettingsState>()) {
        // Neighbouring settings start with opposite values, SMS on and push off, debts off and
        // repayments on, so a switch tied to its neighbour's key would show the wrong state.
        state->detail = Json{{"id", 7},
                             {"shop_id", 3},
                             {"name", "Nur Savdo"},
                             {"phone_number", "998901234567"},
                             {"is_bexlora_user", true},
                             {"show_multi_balance", false},
                             {"sms_setting", true},
                             {"push_setting", false},
                             {"shop_supplier_sms_setting", true},
                             {"shop_supplier_push_setting", true},
                             {"can_manage_notifications", true},
                             {"auto_accept_debts", false},
                             {"auto_accept_repayments", true}};
        // A local copy for the lambdas to capture: they hold the state itself and do not reach it
        // through the rig's this pointer.
        auto s = state;
        const char* role = owner ? "OWNER" : "SELLER";
        // Answers for whichever shop is asked for and echoes its id, so the same handler serves
        // shop 3 and, after a switch, shop 4.
        service.handle("GET", shopRoute, [s, role](const testkit::Request& r) {
            return Reply::json(200, Json{{"data",
                                          {{"id", r.params.value(u"shop"_s).toInt()},
                                           {"currency_id", 1},
                                           {"kassa_sync_settings", {{"supplier_chiqim_enabled", s->kassaOn}}}}},
                                         {"user_type", role}});
        });
        // Added after the shop's route, which would answer it too.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.handle("GET", detailRoute, [s](const testkit::Request&) {
            return Reply::json(200, Json{{"data", s->detail}});
        });
        // Carries nothing but the id, so the page cannot take the saved value from it and has to
        // reload.
        const Reply saved = Reply::json(200, Json{{"data", {{"id", 7}}}});
        service.reply("PUT", detailRoute, saved);
        service.reply("PATCH", noticesRoute, saved);
        service.reply("PATCH", autoAcceptRoute, saved);
        service.reply("PATCH", kassaRoute, Reply::json(200, Json{{"data", Json::object()}}));
        // A test that wants another language must set it after building the rig, or this line
        // overrides it.
        l10n::setLanguage(u"ru");
    }

    // The default name "Nur" differs on purpose from the loaded "Nur Savdo", so the two can be
    // told apart. The fixed size keeps the content from stretching the window. The window is the
    // page's parent and owns it; settings is only a pointer to it.
    SupplierSettingsPage* showSettings(QSize size = {1280, 800}, std::optional<QString> name = u"Nur"_s) {
        window->resize(size);
        window->setFixedSize(size);
        settings = new SupplierSettingsPage(container(), 7, std::move(name), window.get());
        window->layout()->addWidget(settings);
        settings->show();
        settle();
        return settings;
    }
    // Changing the state alone would not reach the page; invalidating the provider makes it fetch
    // the details again.
    void changeDetail(const Json& changes) {
        for (auto it = changes.begin(); it != changes.end(); ++it) state->detail[it.key()] = it.value();
        container().invalidate(supplierDetailProvider(7));
        settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Every write that arrived, as "METHOD last-path-segment body".
    QStringList writes() const {
        // A PATCH to ".../suppliers/7/notification-settings" becomes "PATCH notification-settings
        // {...}", and a PUT to ".../suppliers/7" becomes "PUT 7 {...}". GETs are skipped so that
        // reloads do not disturb the comparison.
        QStringList out;
        for (const testkit::Request& r : service.requests())
            if (r.method != "GET")
                out << QString::fromLatin1(r.method) + u' ' + r.path.section(u'/', -1) + u' ' +
                           QString::fromStdString(r.json().dump());
        return out;
    }

    std::shared_ptr<SettingsState> state;
    SupplierSettingsPage* settings = nullptr;
};

}  // namespace suppliersettingstest
