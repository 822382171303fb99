// The SMS sent to a client: the list, sending one, and one SMS with its delivery.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// The list, the single SMS and the answer to a send all use this shape, so a change here reaches
// the three of them. The preview is the first 60 characters of the content.
Json smsActionJson(const DemoSmsAction& a) {
    return Json{{"id", a.id},
                {"created_at", demoTime(a.at)},
                {"type", profileText(a.type)},
                {"title", profileText(a.title)},
                {"content", profileText(a.content)},
                {"status", profileText(a.status)},
                {"error_message", textOrNull(a.errorMessage)},
                {"preview_content", profileText(a.content.left(60))}};
}

// Describes the delivery of an action as one job built from the action itself; no job is stored.
// Its id joins the action's id and the attempt count: action 12 gives 121 on attempt 1 and 122 on
// attempt 2. That keeps jobs of different actions apart while the count is a single digit. The
// phone number is the client's present one, not a copy from the time of sending.
Json smsJobJson(const DemoSmsAction& a, const DemoClient* c) {
    return Json{{"id", a.id * 10 + a.attempts},
                {"status", profileText(a.status)},
                {"phone_number", c ? profileText(c->phone) : std::string()},
                {"text", profileText(a.content)},
                {"attempts", a.attempts},
                {"error_message", textOrNull(a.errorMessage)},
                {"scheduled_at", demoTime(a.scheduledAt)},
                {"sent_at", demoTime(a.sentAt)},
                {"delivered_at", demoTime(a.deliveredAt)},
                {"cancelled_at", demoTime(a.cancelledAt)},
                {"failed_at", demoTime(a.failedAt)},
                {"created_at", demoTime(a.at)}};
}

}  // namespace

// Registers the routes over the stored SMS actions. Listing, reading and jobs only look at the
// ledger; sending adds a record through sendSms(), while cancelling and resending edit the record
// in place.
void installSmsActions(DemoKit& kit) {
    forClient(kit, "GET", u"api/mobile/sms/client/{clientId}/actions"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                  const DemoPage page = demoFixedPage(r, 20);
                  // These point into the ledger's own map, which holds good because nothing in
                  // this handler changes the ledger.
                  QList<const DemoSmsAction*> mine;
                  for (const auto& [id, a] : w.ledger.data().smsActions)
                      if (a.clientId == c.id) mine.push_back(&a);
                  // Newest first. Actions stamped with the same time fall back to the higher id,
                  // so the order is total and a row can't move between pages from one request to
                  // the next.
                  std::sort(mine.begin(), mine.end(), [](const DemoSmsAction* a, const DemoSmsAction* b) {
                      return a->at != b->at ? a->at > b->at : a->id > b->id;
                  });
                  const Json list = page.items(mine.size(), [&mine](qsizetype i) { return smsActionJson(*mine[i]); });
                  return Reply::json(200, Json{{"data", list}, {"paginator", page.meta(mine.size())}});
              });
    forClient(kit, "POST", u"api/mobile/sms/client/{clientId}/actions"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const Json body = r.json();
                  const QString type = demoField(body, "template_type");
                  const SmsTemplateInfo* t = smsTemplate(type);
                  // The types a new entry sends by itself are not in the table, so they can't be
                  // sent by hand either.
                  if (!t) return demoInvalid(r, "template_type", "Выберите тип SMS", "SMS turini tanlang");
                  const DemoEntry* debt = nullptr;
                  // For a template that needs no debt a "debt_id" in the body is ignored; the text
                  // then uses the client's own currency and the action is stored with debt id 0.
                  if (t->needsDebt) {
                      const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                      debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                      // Beyond what the preview asks, the debt must be present, and it must not be
                      // cancelled.
                      if (!debt || !debt->debt || debt->clientId != c.id || debt->cancelled)
                          return demoInvalid(r, "debt_id", "Выберите долг", "Qarzni tanlang");
                  }
                  // Tested after the body, so a wrong template or debt is reported first even for
                  // a client with SMS switched off.
                  if (!c.sendingSms)
                      return demoMessage(r, 422, "SMS для этого клиента выключены", "Bu mijoz uchun SMS o'chirilgan");
                  int days = 0;
                  // The days come from the deadline and the ledger's today, not from the body. The
                  // sign is dropped since the template's wording tells before from after: a
                  // deadline 3 days ahead and one 3 days past both give 3. A debt with no deadline
                  // leaves 0.
                  if (debt && debt->due) days = static_cast<int>(std::abs(w.ledger.today().daysTo(*debt->due)));
                  // The stored title is the Uzbek one whatever the language of the request; only
                  // the answer's message follows the user's language.
                  const DemoSmsAction& a =
                      sendSms(w, shop, c, type, QString::fromUtf8(t->uz),
                              smsText(w, shop, c, type, debt ? debt->amount : 0, debt, days), debt ? debt->id : 0);
                  return Reply::json(200, Json{{"message", demoText(r, "SMS отправлено", "SMS yuborildi")},
                                               {"data", smsActionJson(a)}});
              });

    // One SMS action and its delivery; "{actionId}" must be the client's.
    using ActionHandler =
        std::function<Reply(DemoWorld&, DemoShop&, const DemoClient&, const DemoSmsAction&, const Request&)>;
    // Adds a route below one action. The wrapper finds the action and checks its owner, so the
    // handlers can take it as given. The handler is captured by value because the route is called
    // long after this function has returned; the kit is captured by reference and used only while
    // registering.
    const auto forAction = [&kit](QByteArray method, const QString& tail, ActionHandler handler) {
        forClient(kit, std::move(method), u"api/mobile/sms/client/{clientId}/actions/{actionId}"_s + tail,
                  [handler](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      const std::optional<qint64> id = demoId(r.params.value(u"actionId"_s));
                      const auto it = id ? w.ledger.data().smsActions.find(*id) : w.ledger.data().smsActions.end();
                      // A malformed id, an unknown one and another client's action all get the
                      // same 404, so the answer doesn't tell whether the id exists elsewhere.
                      if (it == w.ledger.data().smsActions.end() || it->second.clientId != c.id)
                          return demoMessage(r, 404, "SMS не найдено", "SMS topilmadi");
                      return handler(w, shop, c, it->second, r);
                  });
    };
    forAction("GET", QString(), [](DemoWorld&, DemoShop&, const DemoClient&, const DemoSmsAction& a, const Request&) {
        return Reply::json(200, Json{{"data", smsActionJson(a)}});
    });
    forAction("GET", u"/jobs"_s,
              [](DemoWorld&, DemoShop&, const DemoClient& c, const DemoSmsAction& a, const Request&) {
                  return Reply::json(200, Json{{"data", {{"jobs", Json::array({smsJobJson(a, &c)})}}}});
              });
    forAction("POST", u"/cancel"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient&, const DemoSmsAction& a, const Request& r) {
                  // sendSms() stores its records as "sent", so those are refused here.
                  if (a.status != u"scheduled"_s && a.status != u"pending"_s)
                      return demoMessage(r, 422, "Отменить можно только запланированное SMS",
                                         "Faqat rejalashtirilgan SMSni bekor qilish mumkin");
                  // The handler's action is read-only, so the same record is fetched again through
                  // change(). Its key was found a moment ago, so the subscript can't create an
                  // empty record.
                  DemoSmsAction& edit = w.ledger.change().smsActions[a.id];
                  edit.status = u"cancelled"_s;
                  edit.cancelledAt = profileNow(w);
                  return demoMessage(r, 200, "SMS отменено", "SMS bekor qilindi");
              });
    forAction("POST", u"/resend"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient& c, const DemoSmsAction& a, const Request& r) {
                  // Lowered first, so "FAILED" and "failed" are treated alike.
                  const QString state = a.status.toLower();
                  if (state != u"failed"_s && state != u"cancelled"_s && state != u"error"_s)
                      return demoMessage(r, 422, "Это SMS уже отправлено", "Bu SMS allaqachon yuborilgan");
                  // The client may have switched SMS off since this one was first stored.
                  if (!c.sendingSms)
                      return demoMessage(r, 422, "SMS для этого клиента выключены", "Bu mijoz uchun SMS o'chirilgan");
                  // Resending reuses the record: id, content and creation time stay, so the text
                  // is the one written then, with the balance of that day, and the SMS keeps its
                  // place in the list.
                  DemoSmsAction& edit = w.ledger.change().smsActions[a.id];
                  edit.status = u"sent"_s;
                  edit.errorMessage.clear();
                  edit.sentAt = profileNow(w);
                  // Without clearing both times the SMS would read as sent and also as failed or
                  // cancelled.
                  edit.failedAt = edit.cancelledAt = 0;
                  // The count is part of the job id, so the jobs route shows the new attempt under
                  // a new id.
                  ++edit.attempts;
                  return demoMessage(r, 200, "SMS отправлено повторно", "SMS qayta yuborildi");
              });
}

}  // namespace devserver::profile
