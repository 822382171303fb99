// The shop's SMS reminders about deadlines.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {

void installReminders(DemoKit& kit) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-settings"_s,
               [](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   // For a shop that has saved nothing, value() gives a default DemoSmsSettings,
                   // so the route answers with defaults and not with an error.
                   const DemoSmsSettings s = w.ledger.data().smsSettings.value(shop.id);
                   return Reply::json(200, Json{{"data",
                                                 {{"send_sms_before_deadline", s.beforeDeadline},
                                                  {"send_sms_on_deadline", s.onDeadline},
                                                  {"send_sms_after_deadline", s.afterDeadline},
                                                  {"days_to_deadline", s.daysToDeadline},
                                                  {"days_passed", s.daysPassed},
                                                  {"sms_time", textOrNull(s.smsTime)}}}});
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/sms-settings"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (shop.role.toUpper() != u"OWNER"_s)
                       return demoMessage(r, 403, "Только владелец меняет настройки SMS",
                                          "SMS sozlamalarini faqat do'kon egasi o'zgartiradi");
                   const Json body = r.json();
                   // Starts from defaults, not from the stored settings: PUT replaces the whole
                   // set. That is why the flags and day counts are all required below; a missing
                   // one would otherwise be reset unnoticed.
                   DemoSmsSettings s;
                   // Returns whether the flag was given, not its value: false in the body is
                   // stored as false and still returns true. The chain below stops at the first
                   // flag that is missing.
                   const auto flag = [&body](const char* key, bool& into) {
                       const std::optional<bool> v = flagField(body, key);
                       if (v) into = *v;
                       return v.has_value();
                   };
                   if (!flag("send_sms_before_deadline", s.beforeDeadline) ||
                       !flag("send_sms_on_deadline", s.onDeadline) || !flag("send_sms_after_deadline", s.afterDeadline))
                       return demoInvalid(r, "send_sms_on_deadline", "Укажите все переключатели",
                                          "Barcha almashtirgichlarni belgilang");
                   for (const auto& [key, into] :
                        {std::pair{"days_to_deadline", &s.daysToDeadline}, std::pair{"days_passed", &s.daysPassed}}) {
                       // The order of the tests matters, as reading a key that a const JSON object
                       // lacks is not allowed. Both ends count: 0 and 365 pass, 366 and -1 do not,
                       // nor do 3.5 or the string "3".
                       if (!body.contains(key) || !body[key].is_number_integer() || body[key].get<int>() < 0 ||
                           body[key].get<int>() > 365)
                           return demoInvalid(r, key, "Число дней от 0 до 365", "Kunlar soni 0 dan 365 gacha");
                       *into = body[key].get<int>();
                   }
                   // A missing or null time is accepted and leaves the setting empty.
                   s.smsTime.clear();
                   if (body.contains("sms_time") && !body["sms_time"].is_null()) {
                       // Takes a 24-hour time with two-digit parts and optional seconds: "09:30"
                       // and "23:59:10" match, "9:30" and "24:00" do not. Static, so the pattern
                       // is built once.
                       static const QRegularExpression time(u"^([01]\\d|2[0-3]):([0-5]\\d)(?::([0-5]\\d))?$"_s);
                       const QRegularExpressionMatch m = time.match(demoField(body, "sms_time"));
                       if (!m.hasMatch()) return demoInvalid(r, "sms_time", "Неверное время", "Vaqt noto'g'ri");
                       // Seconds that were sent are dropped, so "09:30" and "09:30:45" are both
                       // stored as "09:30:00".
                       s.smsTime = m.captured(1) + u':' + m.captured(2) + u":00"_s;
                   }
                   // Reached only when each field has passed, so a refused request leaves the
                   // shop's earlier settings whole.
                   w.ledger.change().smsSettings.insert(shop.id, s);
                   return demoMessage(r, 200, "Настройки сохранены", "Sozlamalar saqlandi");
               });
}

}  // namespace devserver::profile
