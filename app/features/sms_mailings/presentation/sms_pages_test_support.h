#pragma once
// The rig of the SMS pages' tests: shop 3 selected (owner, or a seller with the permissions
// given), a recording navigator, and a window whose in-window layer runs on the test clock.
#include "features/mailings_common/presentation/mailing_pages_test_support.h"
#include "features/sms_mailings/sms_mailings_test_support.h"

namespace smspagestest {

using namespace Qt::StringLiterals;
using smsmailingstest::Reply;

// One mailing as the service lists it.
inline Json mailingJson(qint64 id, const char* status, Json total, Json completed, Json failed) {
    return Json{{"id", id},
                {"status", status},
                {"template", {{"title_uz", "Qarz eslatmasi"}, {"title_ru", "Напоминание о долге"}}},
                {"total_sms", total},
                {"completed_sms", completed},
                {"failed_sms", failed},
                {"created_at", "2026-12-01T09:30:00Z"}};
}

inline Json jobJson(const char* status, Json name, Json phone, Json clientPhone, Json error = Json()) {
    return Json{{"status", status},
                {"phone_number", phone},
                {"text", "Hurmatli mijoz, qarzingiz 150000 UZS."},
                {"error_message", error},
                {"client", {{"name", name}, {"phone_number", clientPhone}}}};
}

inline Json templateJson(qint64 id, bool custom, const char* status, bool active = true) {
    return Json{{"id", id},
                {"type", custom ? "custom" : "debt_reminder"},
                {"name", custom ? "Doimiy" : "Qarz"},
                {"title_uz", custom ? "Doimiy mijozlarga" : "Qarz eslatmasi"},
                {"title_ru", custom ? "Постоянным" : "Напоминание о долге"},
                {"content_uz", "Hurmatli {{client_name}}, tel: {{business_phone}}"},
                {"content_ru", "Уважаемый {{client_name}}, тел.: {{business_phone}}"},
                {"status", status},
                {"is_active", active},
                {"is_custom", custom}};
}

struct PageRig : mailingpagestest::WindowRig<smsmailingstest::Rig> {
    // owner false: a seller with exactly these permissions.
    explicit PageRig(bool owner = true, Json permissions = Json::object()) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        navigate();
        start();
        const char* type = owner ? "OWNER" : "SELLER";
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", type}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", type}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
        service.reply("GET", smsmailingstest::statisticsRoute,
                      Reply::json(200, Json{{"statistics",
                                             {{"total", 40}, {"delivered", 30}, {"scheduled", 2}, {"failed", 7}}}}));
        service.reply("GET", smsmailingstest::mailingsRoute, Reply::json(200, Json{{"sms_mailings", Json::array()}}));
        service.reply("GET", smsmailingstest::historyRoute, Reply::json(200, Json{{"sms_jobs", Json::array()}}));
        service.reply("GET", smsmailingstest::serviceTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        signIn(1, QString::fromLatin1(type));
        openWindow();
    }
};

// The same window over the demo service, signed in as its owner with the owned shop selected.
struct DemoPageRig : mailingpagestest::WindowRig<smsmailingstest::Rig> {
    DemoPageRig() : WindowRig(true) {
        widgettest::prepareApplication();
        navigate();
        start();
        signIn();
        selectShop(1);
        openWindow();
    }
    // The service's time moves on; what the pages show follows on their refresh.
    void later(qint64 ms) {
        serviceClock.advance(ms);
        settle();
    }
};

}  // namespace smspagestest
