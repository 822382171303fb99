/*
 * Builds the surroundings in which the voice pages are tested: replies in JSON, a signed-in user,
 * a selected shop and a window. PageRig answers from canned replies that a test may replace before
 * it shows a page, while DemoPageRig runs over the demo service and can move its clock. Both add
 * their address opener before start(), then sign in, select the shop and open the window, in that
 * order. Opened addresses are collected in a list instead of being handed to the system.
 */
#pragma once
// The rig of the voice pages' tests: shop 3 selected (owner or seller), a recording navigator, a
// recording opener, and a window whose in-window layer runs on the test clock.
#include "core/desktop/url_opener.h"
#include "features/mailings_common/presentation/mailing_pages_test_support.h"
#include "features/voice_mailings/voice_mailings_test_support.h"

#include <QtCore/QUrl>

namespace voicepagestest {

using namespace Qt::StringLiterals;
using voicemailingstest::Reply;

// {shop} marks the place of the shop's id, so the same route serves whichever shop is selected.
inline const QString ownerStatusRoute = u"api/mobile/shops/{shop}/owner-status"_s;
inline const QString clientsRoute = u"api/mobile/shops/{shop}/clients/all-for-selection"_s;
inline const QString phoneRoute = u"api/mobile/shops/{shop}/check-phone"_s;
inline const QString statusRoute = u"api/mobile/voice-mailings/service-status"_s;

// The system flag also changes the name, type and titles, so the two kinds can be told apart by
// their texts. The contents carry bold marks on purpose, since the service's templates have them.
inline Json templateJson(qint64 id, bool system, bool active = true) {
    return Json{{"id", id},
                {"name", system ? "Qarz" : "Doimiy"},
                {"type", system ? "debt_reminder" : "custom"},
                {"title_uz", system ? "Qarz eslatmasi" : "Doimiy mijozlarga"},
                {"title_ru", system ? "Напоминание о долге" : "Постоянным"},
                {"content_uz", "Hurmatli mijoz, qarzingiz <b>150 000</b> so'm."},
                {"content_ru", "Уважаемый клиент, ваш долг <b>150 000</b> сум."},
                {"is_active", active},
                {"is_system", system},
                {"voice_id", "lola"}};
}

// Arguments left out are sent as null and their keys stay in the object. An empty string for the
// audio is a different case: the key then has a value, but still no address.
inline Json callJson(qint64 id, const char* status, Json audio = Json(), Json error = Json(), Json code = Json()) {
    return Json{{"id", id},
                {"status", status},
                {"phone_number", "+998901234567"},
                {"text", "Hurmatli mijoz, qarzingiz 150 000 so'm."},
                {"audio_url", audio},
                {"error_message", error},
                {"error_code", code},
                {"scheduled_at", "2026-12-01T09:30:00Z"},
                {"client", {{"name", "Aziz Karimov"}, {"phone_number", "+998901234567"}}}};
}

// Balances are keyed by currency; left out, they are an empty object and not null.
inline Json clientJson(qint64 id, Json inBalances = Json::object()) {
    return Json{{"id", id}, {"name", "Mijoz " + std::to_string(id)}, {"in_balances", std::move(inBalances)}};
}

struct PageRig : mailingpagestest::WindowRig<voicemailingstest::Rig> {
    // By default 2 of the 10 calls are left (10 − 8), and a call beyond them costs 500. A test of
    // the limit passes its own quota.
    explicit PageRig(bool owner = true,
                     Json quota = Json{
                         {"voice_call_count", 10}, {"used_voice_calls", 8}, {"tariff", {{"voice_rate", 500}}}}) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        navigate();
        // Added before start() so that the app starts with this opener. It reads opens at the
        // moment of the call, so a test can change the answer after the rig is built. It also
        // holds this, so the rig must stay where it was created.
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return opens;
        })));
        start();
        const char* type = owner ? "OWNER" : "SELLER";
        // The replies are set before signing in and selecting the shop, so that any request those
        // steps make finds its answer.
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", type}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", type}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", type}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
        service.reply("GET", ownerStatusRoute, Reply::json(200, Json{{"data", quota}}));
        service.reply("GET", phoneRoute, Reply::json(200, Json{{"has_valid_phone", true}}));
        service.reply("GET", statusRoute, Reply::json(200, Json{{"service_available", true}}));
        // Clients 1 to 5 have a negative balance and client 6 a positive one, so a choice of
        // debtors has five to take and one to leave out.
        service.reply("GET", clientsRoute,
                      Reply::json(200, Json{{"data",
                                             {clientJson(1, {{"UZS", -5000}}), clientJson(2, {{"UZS", -100}}),
                                              clientJson(3, {{"UZS", -1}}), clientJson(4, {{"UZS", -7}}),
                                              clientJson(5, {{"UZS", -9}}), clientJson(6, {{"UZS", 40}})}}}));
        service.reply("GET", voicemailingstest::statisticsRoute,
                      Reply::json(200, Json{{"statistics",
                                             {{"total", 40}, {"completed", 30}, {"scheduled", 2}, {"failed", 7}}}}));
        service.reply("GET", voicemailingstest::mailingsRoute,
                      Reply::json(200, Json{{"voice_call_actions", Json::array()}}));
        service.reply("GET", voicemailingstest::historyRoute, Reply::json(200, Json{{"voice_calls", Json::array()}}));
        // The system template is listed first, so a test can see that the page moves the own one
        // ahead of it.
        service.reply("GET", voicemailingstest::templatesRoute,
                      Reply::json(200, Json{{"templates", {templateJson(7, true), templateJson(8, false)}}}));
        signIn(1, QString::fromLatin1(type));
        selectShop(3);
        openWindow();
    }
    ~PageRig() {
        // What the closed pages left running ends before the rig goes.
        window.reset();
        settle();
    }

    QStringList topDialogTexts() const { return overlaytest::labelTexts(overlaytest::topDialog(*host)); }

    QStringList opened;
    // What the opener reports back; false stands for an address that could not be opened.
    bool opens = true;
};

// The same window over the demo service, signed in as its owner with the owned shop selected.
struct DemoPageRig : mailingpagestest::WindowRig<voicemailingstest::Rig> {
    // No replies are set here, as the demo service answers by itself. The opener reports success
    // each time, so failing to open an address is tested with PageRig.
    DemoPageRig() : WindowRig(true) {
        widgettest::prepareApplication();
        navigate();
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        })));
        start();
        signIn();
        selectShop(1);
        openWindow();
    }
    ~DemoPageRig() {
        // The window goes first and the settle follows, for the same reason as in PageRig: the
        // opener here writes to a member too.
        window.reset();
        settle();
    }
    // The service's time moves on; what the pages show follows on their refresh.
    void later(qint64 ms) {
        // The clock moves before the settle, so work that falls due in between is run in the same
        // call.
        serviceClock.advance(ms);
        settle();
    }

    QStringList opened;
};

}  // namespace voicepagestest
