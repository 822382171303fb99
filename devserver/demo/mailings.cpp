/*
 * Plays the SMS mailing service for the demo shops: it answers the routes for templates,
 * recipients, sends, lists, statistics and cancels. One book of mailings and templates is shared
 * by the route handlers, and a send writes finished jobs into it, with text, phone and any failure
 * already settled. No timer moves an SMS on; each request works out its state from the stored
 * times and the server's clock. Mailing status, counts and credits spent are derived from those
 * job states in the same way, so nothing derived has to be updated. Templates pass through
 * moderation by the clock too, and a send accepts one only when it is active and ready.
 */
#include "devserver/demo/mailings.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

std::string mailU8(const QString& s) { return s.toStdString(); }
Json mailTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(s.toStdString()); }
// Stored times are milliseconds while demoTime is given whole seconds, so the fraction is dropped:
// 1999 becomes 1. Zero stands for "not happened" throughout the book and comes out as null.
Json mailTime(qint64 ms) { return ms > 0 ? demoTime(ms / 1000) : Json(); }

// The seeds fill this struct by position, so a field inserted or moved here shifts their values
// and must be matched in seedMailTemplates. A shop's own template leaves both titles empty and is
// shown under its name instead.
struct DemoMailTemplate {
    qint64 id = 0;
    qint64 shopId = 0;  // 0: the service's
    QString type;
    QString name;
    QString titleUz;
    QString titleRu;
    QString contentUz;
    QString contentRu;
    QString contentEn;
    // Independent of moderation: an inactive template is still listed, but send-batch refuses it
    // even when its status is ready.
    bool active = true;
    bool forMailing = true;
    qint64 readyAtMs = 0;  // moderated from then on
    QString fixedStatus;   // a moderation that has ended otherwise ("declined"), or is stuck
};
DEMO_KEPT_FIELDS(DemoMailTemplate, id, shopId, type, name, titleUz, titleRu, contentUz, contentRu, contentEn, active,
                 forMailing, readyAtMs, fixedStatus)

struct DemoMailJob {
    // Name, phone and text are copies taken when the mailing is made, so a later change to the
    // client or the template leaves the SMS as it was written.
    qint64 clientId = 0;
    QString name;
    QString phone;
    QString text;
    QString failCode;  // with failMessage: how it fails
    QString failMessage;
    // Settled when the job is created but not shown until its send time comes; before that the SMS
    // looks like any other waiting one.
    bool fails = false;
};
DEMO_KEPT_FIELDS(DemoMailJob, clientId, name, phone, text, failCode, failMessage, fails)

struct DemoMailing {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 templateId = 0;
    QString templateType;
    QString titleUz;
    QString titleRu;
    qint64 createdMs = 0;
    qint64 scheduledMs = 0;  // 0: at once
    // 0 while the mailing stands. Otherwise the moment of the cancel, which mailJobState compares
    // with each job's send time.
    qint64 cancelledMs = 0;
    QList<DemoMailJob> jobs;

    // An unscheduled mailing has scheduledMs 0, so the creation time wins; a scheduled one starts
    // at the later of the two.
    qint64 startMs() const { return std::max(createdMs, scheduledMs); }
    // Jobs leave one by one, in list order. If the delay were 2000 and the step 500, a mailing
    // started at 10000 would send job 0 at 12000, job 1 at 12500 and job 2 at 13000. These times
    // are recomputed on each request, so changing either constant also moves the SMS of mailings
    // already in the book.
    qint64 sendAt(qsizetype job) const { return startMs() + demoSmsSendDelayMs + qint64(job) * demoSmsStepMs; }
};
DEMO_KEPT_FIELDS(DemoMailing, id, shopId, templateId, templateType, titleUz, titleRu, createdMs, scheduledMs,
                 cancelledMs, jobs)

// The mailings and templates, kept with the world. Where an SMS stands is read off the clock, so
// a restart finds each where the time has brought it.
struct DemoMailBook {
    // Ordered by id, and ids are handed out in rising order, so walking the map backwards gives
    // the newest mailing first. The list routes rely on this.
    std::map<qint64, DemoMailing> mailings;
    std::map<qint64, DemoMailTemplate> templates;
    qint64 nextMailing = 1;
    qint64 nextTemplate = 1001;
};
DEMO_KEPT_FIELDS(DemoMailBook, mailings, templates, nextMailing, nextTemplate)

// Where one SMS stands at `now`.
struct DemoMailJobState {
    // A time left at 0 means that step has not been reached, and mailTime turns it into null in
    // the answer.
    QString status;
    qint64 sentMs = 0;
    qint64 deliveredMs = 0;
    qint64 failedMs = 0;
};

// A pure function of the stored times and `now`: nothing is written back, so the same moment gives
// the same answer. The order of the checks matters, since each one assumes that those above it did
// not apply. `at` must be a valid index into the jobs.
DemoMailJobState mailJobState(const DemoMailing& m, qsizetype at, qint64 now) {
    const DemoMailJob& j = m.jobs[at];
    const qint64 send = m.sendAt(at);
    // A cancel stops just the SMS whose send time lies after it. With send times 12000, 12500 and
    // 13000 and a cancel at 12600, the first two carry on to their usual end and the third is
    // cancelled. This has to come before the waiting check, or a cancelled SMS would show as
    // pending until its send time.
    if (m.cancelledMs > 0 && m.cancelledMs < send) return {u"cancelled"_s};
    // A mailing waiting for its date shows its SMS as scheduled. Once the date has passed they are
    // pending until their own send time, which comes later by the initial delay and the job's
    // steps.
    if (now < send) return {m.scheduledMs > now ? u"scheduled"_s : u"pending"_s};
    // Handed to the gateway, which refused it at once.
    if (j.fails) return {u"failed"_s, send, 0, send};
    if (now < send + demoSmsDeliveryMs) return {u"sent"_s, send};
    return {u"delivered"_s, send, send + demoSmsDeliveryMs};
}

// Each job falls into exactly one of these, so together they add up to the number of jobs.
struct DemoMailCounts {
    int pending = 0;
    int sent = 0;
    int delivered = 0;
    int failed = 0;
    int cancelled = 0;
};

// Counts by asking for the state of each job at the same `now`. The final branch takes both
// "pending" and "scheduled", so `pending` means every SMS still waiting to leave, whatever the
// reason.
DemoMailCounts mailCounts(const DemoMailing& m, qint64 now) {
    DemoMailCounts c;
    for (qsizetype i = 0; i < m.jobs.size(); ++i) {
        const QString s = mailJobState(m, i, now).status;
        if (s == u"sent")
            ++c.sent;
        else if (s == u"delivered")
            ++c.delivered;
        else if (s == u"failed")
            ++c.failed;
        else if (s == u"cancelled")
            ++c.cancelled;
        else
            ++c.pending;
    }
    return c;
}

// Reduces the job states to one word for the whole mailing. A cancel outranks everything, even
// when some SMS had already left. After that: all waiting gives scheduled or pending, some waiting
// gives processing, and none waiting gives failed if every job failed and completed otherwise.
// With 5 jobs, 2 failed and 3 delivered is still completed.
QString mailingStatus(const DemoMailing& m, qint64 now) {
    const DemoMailCounts c = mailCounts(m, now);
    if (m.cancelledMs > 0) return u"cancelled"_s;
    // Relies on a mailing having at least one job, which send-batch ensures. With an empty list 0
    // == 0 would hold and the mailing would stay pending for good.
    if (c.pending == int(m.jobs.size())) return m.scheduledMs > now ? u"scheduled"_s : u"pending"_s;
    if (c.pending > 0) return u"processing"_s;
    if (c.failed == int(m.jobs.size())) return u"failed"_s;
    return u"completed"_s;
}

Json mailTemplateRef(const DemoMailing& m) {
    return Json{{"type", mailU8(m.templateType)}, {"title_uz", mailU8(m.titleUz)}, {"title_ru", mailU8(m.titleRu)}};
}

// Builds the mailing as the app sees it at `now`. SMS handed over but not yet delivered count
// towards completed_sms. The end time is reckoned from the last job, whose send time is the latest
// because send times grow with the index; that index needs a non-empty job list.
Json mailingJson(const DemoMailing& m, qint64 now) {
    const DemoMailCounts c = mailCounts(m, now);
    const QString status = mailingStatus(m, now);
    // The same moment as sendAt(0), when the first SMS leaves.
    const bool started = now >= m.startMs() + demoSmsSendDelayMs && m.cancelledMs == 0;
    const bool done = status == u"completed" || status == u"failed";
    return Json{{"id", m.id},
                {"template_id", m.templateId},
                {"template_type", mailU8(m.templateType)},
                {"template", mailTemplateRef(m)},
                {"status", mailU8(status)},
                {"total_sms", m.jobs.size()},
                {"completed_sms", c.sent + c.delivered},
                {"failed_sms", c.failed},
                {"created_at", mailTime(m.createdMs)},
                {"scheduled_at", mailTime(m.scheduledMs)},
                {"started_at", started ? mailTime(m.startMs() + demoSmsSendDelayMs) : Json()},
                {"completed_at", done ? mailTime(m.sendAt(m.jobs.size() - 1) + demoSmsDeliveryMs) : Json()},
                {"error_message",
                 c.failed > 0 && done && c.failed == int(m.jobs.size()) ? Json("Hech bir SMS yuborilmadi") : Json()}};
}

Json mailJobJson(const DemoMailing& m, qsizetype at, qint64 now) {
    const DemoMailJob& j = m.jobs[at];
    const DemoMailJobState s = mailJobState(m, at, now);
    const bool failed = s.status == u"failed";
    // Jobs have no stored id, so one is made from the mailing and the position: the second job of
    // mailing 3 gets 3 * 10000 + 1 + 1 = 30002. Ids stay distinct between mailings up to 10000
    // jobs each. Error fields stay null until the failure shows, though the job already carries
    // them.
    return Json{{"id", m.id * 10000 + at + 1},
                {"sms_mailing_id", m.id},
                {"status", mailU8(s.status)},
                {"phone_number", mailU8(j.phone)},
                {"text", mailU8(j.text)},
                {"scheduled_at", mailTime(m.scheduledMs)},
                {"sent_at", mailTime(s.sentMs)},
                {"delivered_at", mailTime(s.deliveredMs)},
                {"failed_at", mailTime(s.failedMs)},
                {"error_message", failed ? mailTextOrNull(j.failMessage) : Json()},
                {"error_code", failed ? mailTextOrNull(j.failCode) : Json()},
                {"template_type", mailU8(m.templateType)},
                {"template", mailTemplateRef(m)},
                {"client", Json{{"id", j.clientId}, {"name", mailU8(j.name)}, {"phone_number", mailU8(j.phone)}}},
                {"created_at", mailTime(m.createdMs)}};
}

// Waiting in the queue for the first half of its moderation, then being looked at, then ready.
QString mailTemplateStatus(const DemoMailTemplate& t, qint64 now) {
    // A fixed status overrides the clock until an edit clears it. That is how a template can stay
    // declined or under moderation.
    if (!t.fixedStatus.isEmpty()) return t.fixedStatus;
    if (now >= t.readyAtMs) return u"ready"_s;
    // With a moderation of 60000 and readyAtMs at 100000, the template is queued before 70000,
    // moderating from 70000 and ready from 100000. Seeds with readyAtMs 0 are ready at once.
    return now >= t.readyAtMs - demoTemplateModerationMs / 2 ? u"moderating"_s : u"queued"_s;
}

// An own template has one name and no titles, so the name goes out as title_uz and title_ru is
// null. The app can tell the two kinds apart by is_custom.
Json mailTemplateJson(const DemoMailTemplate& t, qint64 now) {
    const bool own = t.shopId != 0;
    return Json{{"id", t.id},
                {"type", mailU8(t.type)},
                {"name", mailTextOrNull(t.name)},
                {"title_uz", own ? mailTextOrNull(t.name) : mailTextOrNull(t.titleUz)},
                {"title_ru", own ? Json() : mailTextOrNull(t.titleRu)},
                {"title_en", Json()},
                {"content_uz", mailU8(t.contentUz)},
                {"content_ru", mailTextOrNull(t.contentRu)},
                {"content_en", mailTextOrNull(t.contentEn)},
                {"status", mailU8(mailTemplateStatus(t, now))},
                {"is_active", t.active},
                {"is_custom", own},
                {"is_for_mailing", t.forMailing}};
}

void seedMailTemplates(DemoMailBook& book, qint64 now) {
    // Stores by id, so a second template with the same id would silently replace the first. The
    // constant id used below must therefore differ from the literal ones.
    const auto add = [&book](DemoMailTemplate t) { book.templates[t.id] = std::move(t); };
    add({1, 0, u"debt_reminder"_s, u"Qarz eslatmasi"_s, u"Qarz eslatmasi"_s, u"Напоминание о долге"_s,
         u"Hurmatli {{client_name}}, {{business_name}} do'konidan qarzingiz {{debt_amount}} {{currency}}. Tel: {{business_phone}}"_s,
         u"Уважаемый(ая) {{client_name}}, ваш долг в магазине {{business_name}}: {{debt_amount}} {{currency}}. Тел: {{business_phone}}"_s,
         QString(), true, true, 0});
    add({2, 0, u"holiday_greeting"_s, u"Bayram tabrigi"_s, u"Bayram tabrigi"_s, u"Праздничное поздравление"_s,
         u"{{client_name}}, {{business_name}} jamoasi sizni bayram bilan tabriklaydi!"_s,
         u"{{client_name}}, коллектив {{business_name}} поздравляет вас с праздником!"_s, QString(), true, true, 0});
    add({3, 0, u"new_products"_s, u"Yangi mahsulotlar"_s, u"Yangi mahsulotlar"_s, u"Новые товары"_s,
         u"{{business_name}} do'koniga yangi mahsulotlar keldi. Tel: {{business_phone}}"_s,
         u"В магазин {{business_name}} поступили новые товары. Тел: {{business_phone}}"_s, QString(), true, true, 0});
    // Its moderation starts with the seeding, so it goes from queued through moderating to ready
    // while the demo runs.
    add({demoQueuedServiceTemplateId, 0, u"seasonal_sale"_s, u"Mavsumiy chegirma"_s, u"Mavsumiy chegirma"_s,
         u"Сезонная скидка"_s, u"{{business_name}} do'konida mavsumiy chegirmalar!"_s,
         u"Сезонные скидки в магазине {{business_name}}!"_s, QString(), true, true, now + demoTemplateModerationMs});
    // Ready but inactive: the one seed that is listed with a ready status and still cannot be
    // sent.
    add({5, 0, u"payment_thanks"_s, u"To'lov uchun rahmat"_s, u"To'lov uchun rahmat"_s, u"Спасибо за оплату"_s,
         u"{{client_name}}, to'lovingiz uchun rahmat!"_s, u"{{client_name}}, спасибо за оплату!"_s, QString(), false,
         true, 0});
    // One own template of the owned shop, already moderated.
    add({1001, demoOwnedShopId, u"custom"_s, u"Doimiy mijozlarga"_s, QString(), QString(),
         u"Hurmatli {{client_name}}, sizni yangi mavsumda kutamiz!"_s, u"Уважаемый(ая) {{client_name}}, ждём вас!"_s,
         QString(), true, true, 0});
    // And one the moderators turned down, one they are still reading.
    add({1002, demoOwnedShopId, u"custom"_s, u"Chegirma haftaligi"_s, QString(), QString(),
         u"Faqat bugun! Barcha mahsulotlarga 90% chegirma!!!"_s, u"Только сегодня! Скидка 90% на всё!!!"_s, QString(),
         true, true, 0, u"declined"_s});
    // readyAtMs is 0 here, which alone would make it ready; the fixed status is what holds it in
    // moderation.
    add({1003, demoOwnedShopId, u"custom"_s, u"To'lov eslatmasi"_s, QString(), QString(),
         u"{{client_name}}, to'lov muddati yaqinlashdi. Tel: {{business_phone}}"_s,
         u"{{client_name}}, срок оплаты приближается. Тел.: {{business_phone}}"_s, QString(), true, true, 0,
         u"moderating"_s});
    // Must stay above the highest seeded id, or the next template created would overwrite a seed.
    book.nextTemplate = 1004;
}

// The owner's credits spent: every SMS of the shop's mailings that left (the own-phone gateway
// spends none).
int mailSmsSpent(const DemoMailBook& book, qint64 shopId, qint64 now) {
    // This shop sends through its own phone, so its mailings cost nothing.
    if (shopId == demoServedShopId) return 0;
    int spent = 0;
    for (const auto& [id, m] : book.mailings) {
        if (m.shopId != shopId) continue;
        const DemoMailCounts c = mailCounts(m, now);
        // A failed SMS is charged like a delivered one, since it was handed to the gateway.
        // Waiting and cancelled ones are not. With 4 delivered, 1 sent, 2 failed and 3 cancelled,
        // 7 credits are spent. No counter is stored, so the figure grows by itself as the clock
        // passes each send time.
        spent += c.sent + c.delivered + c.failed;
    }
    return spent;
}

// The balances the picker shows: what the client owes per currency (negative while owing) and
// what the shop owes the client.
void mailClientBalances(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, Json& o) {
    const DemoClientTotals& totals = w.ledger.totals(c.id);
    Json in = Json::object();
    Json out = Json::object();
    // Stays 0 when the client has no entries in the shop's main currency, even if there are
    // balances in others.
    double main = 0;
    for (auto it = totals.byCurrency.cbegin(); it != totals.byCurrency.cend(); ++it) {
        const double balance = double(it.value().balance()) / 100.0;
        in[demoCurrencyCode(it.key())] = balance;
        if (balance > 0) out[demoCurrencyCode(it.key())] = balance;
        if (it.key() == shop.mainCurrency) main = balance;
    }
    o["balance"] = -main;  // above 0 while the client owes
    o["in_balances"] = std::move(in);
    o["out_balances"] = std::move(out);
}

// Fills the placeholders of a template for one client, looking at the shop's main currency alone.
// A placeholder that isn't listed here stays in the text as it is.
QString mailFilled(const QString& text, const DemoWorld& w, const DemoShop& shop, const DemoClient& c) {
    const DemoClientTotals& totals = w.ledger.totals(c.id);
    const DemoCents owed = -totals.byCurrency.value(shop.mainCurrency).balance();
    QString out = text;
    out.replace(u"{{client_name}}"_s, c.name);
    out.replace(u"{{business_name}}"_s, shop.name);
    out.replace(u"{{business_phone}}"_s, shop.phone);
    // The debt is cut at 0, so a client in credit reads as owing 0, while client_balance below
    // keeps the sign. A balance of -1500000 gives a debt of 15000 and a client balance of -15000;
    // a balance of 200000 gives 0 and 2000.
    out.replace(u"{{debt_amount}}"_s, QString::number(std::max<DemoCents>(0, owed) / 100));
    out.replace(u"{{client_balance}}"_s, QString::number(-owed / 100));
    out.replace(u"{{currency}}"_s, QString::fromLatin1(demoCurrencyCode(shop.mainCurrency)));
    return out;
}

// How an SMS to this client fails, when it does: an inactive number, the operator's code or a
// broken link to the operator, spread over the clients by a fixed rule.
void mailFailureOf(DemoMailJob& j, qint64 mailingId) {
    if (j.phone.isEmpty()) {
        j.fails = true;
        j.failCode = u"PHONE_UNREACHABLE"_s;
        j.failMessage = u"Phone number is missing"_s;
        return;
    }
    // The result depends on the ids alone, so a given client and mailing end the same way on each
    // run. Client 3 in mailing 1 gives 4 and fails as inactive; in mailing 2 the same client gives
    // 5 and gets the SMS. Three remainders of twelve fail.
    switch ((j.clientId + mailingId) % 12) {
    case 4:
        j.fails = true;
        // No code is set for this case, so error_code goes out as null and the message alone tells
        // the reason.
        j.failMessage = u"Raqam faol emas."_s;
        break;
    case 7:
        j.fails = true;
        j.failCode = u"PROVIDER_REJECTED"_s;
        j.failMessage = u"SMS delivery failed"_s;
        break;
    case 10:
        j.fails = true;
        j.failCode = u"UnknownSMSException"_s;
        j.failMessage = u"Failed to send SMS: HTTP 503 Service Unavailable"_s;
        break;
    default: break;
    }
}

// Finds a template the shop may use: the service's or its own. Another shop's template gives null
// just like an unknown id, so the caller's answer doesn't reveal that it exists. The pointer
// refers into the book and holds until that template is erased.
const DemoMailTemplate* mailTemplateFor(const DemoMailBook& book, qint64 shopId, qint64 id) {
    const auto it = book.templates.find(id);
    if (it == book.templates.end() || (it->second.shopId != 0 && it->second.shopId != shopId)) return nullptr;
    return &it->second;
}

// Lists the placeholders the editor offers for a template type. The names must match those
// mailFilled replaces, or the client would receive the braces.
Json mailVariables(const QString& type) {
    struct Var {
        const char* name;
        bool required;
        const char* uz;
        const char* ru;
    };
    static const Var all[] = {{"client_name", false, "Mijoz ismi", "Имя клиента"},
                              {"business_name", false, "Do'kon nomi", "Название магазина"},
                              {"business_phone", true, "Do'kon telefoni", "Телефон магазина"},
                              {"debt_amount", false, "Qarz summasi", "Сумма долга"},
                              {"client_balance", false, "Mijoz balansi", "Баланс клиента"},
                              {"currency", false, "Valyuta", "Валюта"}};
    Json list = Json::array();
    for (const Var& v : all) {
        // Debt placeholders are offered for debt reminders and custom templates alone. For
        // "new_products" debt_amount is skipped and the other five remain.
        if (type != u"debt_reminder" && type != u"custom" && std::string_view(v.name).find("debt") == 0) continue;
        // The placeholder as the editor inserts it, braces and all.
        list.push_back(Json{{"variable", "{{" + std::string(v.name) + "}}"},
                            {"is_required", v.required && type == u"debt_reminder"},
                            {"description_uz", v.uz},
                            {"description_ru", v.ru}});
    }
    return list;
}

// Returns nothing both for a missing time and for one that can't be parsed; the send then treats
// either as "at once". A text without an offset is read by Qt as local time.
std::optional<qint64> mailScheduledMs(const Json& body) {
    const QString text = demoField(body, "scheduled_at");
    if (text.isEmpty()) return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) return std::nullopt;
    return at.toMSecsSinceEpoch();
}

// The service's "now" in milliseconds.
using MailNow = std::function<qint64()>;

// What every mailing shares: the gateway, the recipients, the services' status and the owner's.
void mailInstallShared(DemoKit& kit, const std::shared_ptr<DemoMailBook>& book, const MailNow& now) {
    // The provider named here matches the credit rules: the shop on "mobsms" is the one
    // mailSmsSpent and the send check leave out.
    kit.inShop(
        "GET", u"api/mobile/shops/{shopId}/sms-gateway"_s, [](DemoWorld&, DemoShop& shop, const Request&, qint64) {
            // The served shop sends from its own phone through the MobSMS gateway.
            if (shop.id == demoServedShopId)
                return Reply::json(
                    200, Json{{"data", {{"reminder_provider", "mobsms"}, {"sender_number", mailU8(shop.phone)}}}});
            return Reply::json(200, Json{{"data", {{"reminder_provider", "eskiz"}, {"sender_number", nullptr}}}});
        });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/all-for-selection"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QString folderText = r.queryValue(u"folder_id"_s);
                   const DemoFolder* folder = nullptr;
                   // Without folder_id all the shop's clients are listed. A folder id that is
                   // malformed, unknown or another shop's ends in the same 404 instead of falling
                   // back to the full list.
                   if (!folderText.isEmpty()) {
                       const std::optional<qint64> folderId = demoId(folderText);
                       const auto it =
                           folderId ? w.ledger.data().folders.find(*folderId) : w.ledger.data().folders.end();
                       if (it == w.ledger.data().folders.end() || it->second.shopId != shop.id)
                           return demoMessage(r, 404, "Папка не найдена", "Papka topilmadi");
                       folder = &it->second;
                   }
                   Json list = Json::array();
                   for (const auto& [id, c] : w.ledger.data().clients) {
                       if (c.shopId != shop.id || (folder && !folder->clients.contains(id))) continue;
                       Json o{{"id", c.id}, {"name", mailU8(c.name)}, {"phone_number", mailTextOrNull(c.phone)}};
                       mailClientBalances(w, shop, c, o);
                       list.push_back(std::move(o));
                   }
                   return Reply::json(200, Json{{"data", std::move(list)}});
               });
    for (const QString kind : {u"sms-mailings"_s, u"voice-mailings"_s})
        kit.signedIn("GET", u"api/mobile/"_s + kind + u"/service-status"_s, [](DemoWorld&, const Request&, qint64) {
            return Reply::json(200, Json{{"service_available", true}});
        });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/check-phone"_s,
               [](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   return Reply::json(200, Json{{"has_valid_phone", !shop.phone.isEmpty()}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/owner-status"_s,
               [book, now](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   const int spent = mailSmsSpent(*book, shop.id, now());
                   // A shop opened in the demo has no SMS package and an empty wallet yet.
                   const bool seeded = shop.id == demoOwnedShopId || shop.id == demoServedShopId;
                   const qint64 ownerId = shop.id == demoOwnedShopId ? demoUserId : qint64(2);
                   // The wallet balance is a string with two decimals, not a number. The referral
                   // code is added below just when the owner has one, so otherwise the key is
                   // absent and not null.
                   Json owner{{"id", ownerId}, {"wallet_balance", seeded ? "125000.00" : "0.00"}};
                   if (const QString code = w.users.value(ownerId).referralCode; !code.isEmpty())
                       owner["owned_referal_code"] = code.toStdString();
                   return Reply::json(200, Json{{"data",
                                                 {{"sms_count", seeded ? demoSmsCredits : 0},
                                                  {"used_sms", spent},
                                                  {"voice_call_count", demoVoiceCalls},
                                                  {"used_voice_calls", demoVoiceCallsUsed},
                                                  {"owner", owner},
                                                  {"tariff", {{"name", "Standart"}, {"voice_rate", demoVoiceRate}}}}}});
               });
}

// SMS mailings: a send, its SMS as the clock moves them on, the lists and a cancel.
void mailInstallSms(DemoKit& kit, const std::shared_ptr<DemoMailBook>& book, const MailNow& now) {
    // Creates a mailing in two stages: first every check, none of which changes the book, then the
    // mailing with all its jobs. A refused send therefore uses up no id and leaves nothing behind.
    kit.inShop("POST", u"api/mobile/shops/{shopId}/sms-mailings/send-batch"_s,
               [book, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const Json body = r.json();
                   const std::optional<qint64> templateId = demoIdField(body, "template_id");
                   const DemoMailTemplate* tpl = templateId ? mailTemplateFor(*book, shop.id, *templateId) : nullptr;
                   if (!tpl) return demoInvalid(r, "template_id", "Шаблон не найден", "Shablon topilmadi");
                   if (!tpl->active || mailTemplateStatus(*tpl, now()) != u"ready")
                       return demoInvalid(r, "template_id", "Шаблон ещё не прошёл модерацию",
                                          "Shablon hali moderatsiyadan o'tmagan");
                   QList<const DemoClient*> clients;
                   const Json ids = body.is_object() && body.contains("client_ids") ? body["client_ids"] : Json();
                   if (ids.is_array())
                       for (const Json& id : ids)
                           if (id.is_number_integer())
                               if (const DemoClient* c = w.ledger.client(shop.id, id.get<qint64>())) clients << c;
                   // One bad entry refuses the whole send. From [5, "6"] just one client is found
                   // for two entries, so the sizes differ; an unknown client or one of another
                   // shop has the same effect. An id given twice passes and yields two SMS.
                   if (clients.isEmpty() || !ids.is_array() || clients.size() != qsizetype(ids.size()))
                       return demoInvalid(r, "client_ids", "Выберите клиентов магазина", "Do'kon mijozlarini tanlang");
                   if (shop.id != demoServedShopId &&
                       demoSmsCredits - mailSmsSpent(*book, shop.id, now()) < int(clients.size()))
                       return demoInvalid(r, "client_ids", "Недостаточно SMS-кредитов", "SMS balansi yetarli emas");
                   // Type and titles are copied from the template so that the mailing can still be
                   // shown after the template is edited or deleted.
                   DemoMailing m;
                   m.id = book->nextMailing++;
                   m.shopId = shop.id;
                   m.templateId = tpl->id;
                   m.templateType = tpl->type;
                   m.titleUz = tpl->shopId ? tpl->name : tpl->titleUz;
                   m.titleRu = tpl->shopId ? tpl->name : tpl->titleRu;
                   m.createdMs = now();
                   m.scheduledMs = std::max<qint64>(0, mailScheduledMs(body).value_or(0));
                   // A time that isn't in the future means "at once". Clearing it keeps
                   // scheduled_at null and makes the start fall on the creation time.
                   if (m.scheduledMs <= m.createdMs) m.scheduledMs = 0;
                   // Russian is used when the request asks for it and the template has a Russian
                   // text; in every other case the Uzbek text goes out.
                   const QString text =
                       demoLanguage(r) == u"ru" && !tpl->contentRu.isEmpty() ? tpl->contentRu : tpl->contentUz;
                   for (const DemoClient* c : clients) {
                       DemoMailJob j;
                       j.clientId = c->id;
                       j.name = c->name;
                       // The plus is removed from a copy, so the client's own record keeps it.
                       // mailFailureOf below looks at this stripped number.
                       j.phone = QString(c->phone).remove(u'+');
                       j.text = mailFilled(text, w, shop, *c);
                       mailFailureOf(j, m.id);
                       m.jobs << j;
                   }
                   // Has to be built before the mailing is moved into the book, because the move
                   // empties `m` of its jobs.
                   const Json answer{{"success", true},
                                     {"message", demoText(r, "Рассылка создана", "Jo'natma yaratildi")},
                                     {"sms_mailing", mailingJson(m, now())}};
                   book->mailings[m.id] = std::move(m);
                   return Reply::json(201, answer);
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-mailings"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   // One reading of the clock serves the filter and the output, so an SMS picked
                   // as pending can't be printed as sent.
                   const qint64 t = now();
                   const QString status = r.queryValue(u"status"_s);
                   QList<Json> jobs;  // newest mailing first, its SMS in order
                   for (auto it = book->mailings.rbegin(); it != book->mailings.rend(); ++it) {
                       if (it->second.shopId != shop.id) continue;
                       for (qsizetype i = 0; i < it->second.jobs.size(); ++i)
                           if (status.isEmpty() || mailJobState(it->second, i, t).status == status)
                               jobs << mailJobJson(it->second, i, t);
                   }
                   const DemoPage page = demoPage(r, 20, 100);
                   return Reply::json(
                       200, Json{{"sms_jobs", page.items(jobs.size(), [&](qsizetype at) { return jobs[at]; })},
                                 {"pagination", page.meta(jobs.size())}});
               });
    kit.inShop(
        "GET", u"api/mobile/shops/{shopId}/sms-mailings/{mailingId}"_s,
        [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"mailingId"_s));
            const auto it = id ? book->mailings.find(*id) : book->mailings.end();
            if (it == book->mailings.end() || it->second.shopId != shop.id)
                return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
            const qint64 t = now();
            Json jobs = Json::array();
            for (qsizetype i = 0; i < it->second.jobs.size(); ++i) jobs.push_back(mailJobJson(it->second, i, t));
            return Reply::json(200, Json{{"sms_mailing", mailingJson(it->second, t)}, {"sms_jobs", std::move(jobs)}});
        });
    // After the mailing's route, which would answer these paths too.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-mailings/actions"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const qint64 t = now();
                   // Pointers into the book, good for this request since nothing here changes the
                   // map. Only the mailings on the requested page are turned into JSON.
                   QList<const DemoMailing*> mine;
                   for (auto it = book->mailings.rbegin(); it != book->mailings.rend(); ++it)
                       if (it->second.shopId == shop.id) mine << &it->second;
                   const DemoPage page = demoPage(r, 20, 100);
                   return Reply::json(
                       200, Json{{"sms_mailings",
                                  page.items(mine.size(), [&](qsizetype at) { return mailingJson(*mine[at], t); })},
                                 {"pagination", page.meta(mine.size())}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-mailings/statistics"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   const qint64 t = now();
                   // Counts SMS, not mailings. SMS on their way or cancelled appear in the total
                   // alone: 10 SMS with 6 delivered, 2 failed, 1 sent and 1 cancelled give total
                   // 10, delivered 6, scheduled 0, failed 2. "scheduled" covers all that are still
                   // waiting, with or without a date.
                   int total = 0;
                   DemoMailCounts sum;
                   for (const auto& [id, m] : book->mailings) {
                       if (m.shopId != shop.id) continue;
                       const DemoMailCounts c = mailCounts(m, t);
                       total += int(m.jobs.size());
                       sum.delivered += c.delivered;
                       sum.pending += c.pending;
                       sum.failed += c.failed;
                   }
                   return Reply::json(200, Json{{"statistics",
                                                 {{"total", total},
                                                  {"delivered", sum.delivered},
                                                  {"scheduled", sum.pending},
                                                  {"failed", sum.failed}}}});
               });
    kit.inShop(
        "POST", u"api/mobile/shops/{shopId}/sms-mailings/{mailingId}/cancel"_s,
        [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"mailingId"_s));
            const auto it = id ? book->mailings.find(*id) : book->mailings.end();
            if (it == book->mailings.end() || it->second.shopId != shop.id)
                return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
            const QString status = mailingStatus(it->second, now());
            // These are the states in which at least one SMS is still waiting. A mailing cancelled
            // before is refused too, which keeps the first cancel time; moving it later would let
            // SMS it had stopped count as sent.
            if (status != u"pending" && status != u"processing" && status != u"scheduled")
                return demoMessage(r, 422, "Рассылку уже нельзя отменить", "Jo'natmani endi bekor qilib bo'lmaydi");
            // Storing the time is all a cancel does. mailJobState derives from it which SMS are
            // stopped and which had already left.
            it->second.cancelledMs = now();
            return Reply::json(
                200, Json{{"success", true}, {"message", demoText(r, "Рассылка отменена", "Jo'natma bekor qilindi")}});
        });
}

// The service's templates and each shop's own.
void mailInstallTemplates(DemoKit& kit, const std::shared_ptr<DemoMailBook>& book, const MailNow& now) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-templates/mailings"_s,
               [book, now](DemoWorld&, DemoShop&, const Request&, qint64) {
                   Json list = Json::array();
                   // Inactive and unmoderated templates are listed as well, with their status and
                   // is_active telling the app what can be sent.
                   for (const auto& [id, t] : book->templates)
                       if (t.shopId == 0) list.push_back(mailTemplateJson(t, now()));
                   return Reply::json(200, Json{{"data", std::move(list)}});
               });
    kit.inShop("GET", u"api/mobile/sms-templates/user/{shopId}"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   Json list = Json::array();
                   for (const auto& [id, t] : book->templates)
                       if (t.shopId == shop.id) list.push_back(mailTemplateJson(t, now()));
                   return Reply::json(200, Json{{"data", std::move(list)}});
               });
    // Shared by create and edit: checks the body, then writes it into `t` and returns nothing, or
    // returns the refusal with `t` unchanged. Blank name or Uzbek text is refused, but the texts
    // are stored untrimmed. The other texts are overwritten from the body as well, so an edit has
    // to send the complete template, not just what changed.
    const auto upsert = [now](const Request& r, DemoMailTemplate& t) -> std::optional<Reply> {
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        const QString content = demoField(body, "content_uz").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Укажите название шаблона", "Shablon nomini kiriting");
        if (content.isEmpty()) return demoInvalid(r, "content_uz", "Введите текст шаблона", "Shablon matnini kiriting");
        t.name = name;
        t.type = demoField(body, "type").isEmpty() ? u"custom"_s : demoField(body, "type");
        t.contentUz = demoField(body, "content_uz");
        t.contentRu = demoField(body, "content_ru");
        t.contentEn = demoField(body, "content_en");
        // A missing flag counts as false here, unlike the struct's default of true. The object
        // check comes first because value() works on JSON objects alone.
        t.forMailing = body.is_object() && body.value("is_for_mailing", false) == true;
        // Every change goes through moderation again.
        t.readyAtMs = now() + demoTemplateModerationMs;
        // Without this an edited template that had been declined would stay so, since the fixed
        // status outranks the clock.
        t.fixedStatus.clear();
        return std::nullopt;
    };
    kit.inShop(
        "POST", u"api/mobile/sms-templates/user/{shopId}"_s,
        [book, now, upsert](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            DemoMailTemplate t;
            t.shopId = shop.id;
            if (std::optional<Reply> refused = upsert(r, t)) return *refused;
            // Taken after the checks, so a refused template uses up no id.
            t.id = book->nextTemplate++;
            book->templates[t.id] = t;
            return Reply::json(
                201, Json{{"message", demoText(r, "Шаблон отправлен на модерацию", "Shablon moderatsiyaga yuborildi")},
                          {"data", mailTemplateJson(t, now())}});
        });
    // Finds a shop's own template by the id in the path. The service's templates come back as
    // null, which keeps them out of reach of the edit and delete routes.
    const auto ownTemplate = [book](const Request& r) -> DemoMailTemplate* {
        const std::optional<qint64> id = demoId(r.params.value(u"templateId"_s));
        const auto it = id ? book->templates.find(*id) : book->templates.end();
        return it == book->templates.end() || it->second.shopId == 0 ? nullptr : &it->second;
    };
    // These paths name a template and no shop, so the kit is told the shop through the template's
    // owner.
    const auto templateShop = [ownTemplate](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const DemoMailTemplate* t = ownTemplate(r);
        return t ? std::optional(t->shopId) : std::nullopt;
    };
    kit.ofShop("PUT", u"api/mobile/sms-templates/user/{templateId}"_s, templateShop,
               [now, upsert, ownTemplate](DemoWorld& w, const Request& r, qint64) {
                   DemoMailTemplate* t = ownTemplate(r);
                   if (!t || !w.shop(t->shopId)) return demoMessage(r, 404, "Шаблон не найден", "Shablon topilmadi");
                   // Changed on a copy and written back once accepted, so a refusal leaves the
                   // kept template as it was.
                   DemoMailTemplate changed = *t;
                   if (std::optional<Reply> refused = upsert(r, changed)) return *refused;
                   *t = changed;
                   return Reply::json(200, Json{{"data", mailTemplateJson(*t, now())}});
               });
    kit.ofShop("DELETE", u"api/mobile/sms-templates/user/{templateId}"_s, templateShop,
               [book, ownTemplate](DemoWorld&, const Request& r, qint64) {
                   DemoMailTemplate* t = ownTemplate(r);
                   if (!t) return demoMessage(r, 404, "Шаблон не найден", "Shablon topilmadi");
                   // Mailings made from the template are unaffected, as they hold their own titles
                   // and texts. `t` must not be used after this.
                   book->templates.erase(t->id);
                   return Reply::json(
                       200, Json{{"success", true}, {"message", demoText(r, "Шаблон удалён", "Shablon o'chirildi")}});
               });
    kit.signedIn("GET", u"api/mobile/sms-templates/variables/{type}"_s, [](DemoWorld&, const Request& r, qint64) {
        return Reply::json(200, Json{{"data", mailVariables(r.params.value(u"type"_s))}});
    });
}

}  // namespace

// Creates the book, seeds it and installs the three groups of routes on the kit. The handlers
// share ownership of the book, so it lives as long as any of them. The clock function holds a
// plain pointer to the server, which must therefore outlive the routes. Time comes from the
// server's clock and not the system's, so whatever moves that clock moves the mailings and the
// moderation too. Seeding comes before the book is handed over for keeping, so the templates are
// already in it by then.
void installDemoMailings(DemoKit& kit) {
    FakeServer* server = &kit.server();
    const MailNow now = [server] { return server->clock().nowMs(); };
    auto book = std::make_shared<DemoMailBook>();
    seedMailTemplates(*book, now());
    demoKeepBook(kit.world(), u"sms_mailings"_s, book);
    mailInstallShared(kit, book, now);
    mailInstallSms(kit, book, now);
    mailInstallTemplates(kit, book, now);
}

}  // namespace devserver
