/*
 * Answers the demo server's Telegram routes for a shop: mass mailings, their templates, single
 * messages to a client and invitations. No job runs in the background: a mailing stores its times,
 * and its progress and status are worked out from the server's clock whenever it is asked for. The
 * route handlers share one book of mailings and counters, while single messages go to the world's
 * notes. Both are saved and restored together as one kept part, and a few seeded mailings fill the
 * book at the start.
 */
#include "devserver/demo/telegram_mailings.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// Stands in the type's own namespace, where the JSON library looks for conversions, and ahead of
// TgKept, whose notes hold this type.
DEMO_KEPT_FIELDS(DemoTelegramNote, id, text, templateType, templateTitle, at)

namespace {

// The contents carry placeholders in double braces, which tgFill replaces. A name that tgFill does
// not know would stay in the text as written.
struct TgTemplate {
    qint64 id;
    const char* type;
    const char* titleUz;
    const char* titleRu;
    const char* contentUz;
    const char* contentRu;
};
// Mailings store just the template's id, and tgSeed refers to 1 and 4, so changing an id here
// changes what existing mailings show.
const TgTemplate tgTemplates[] = {
    {1, "debt_created", "Yangi qarz", "Новый долг",
     "Hurmatli {{client_name}}, {{business_name}} do'konida yangi qarz yozildi. Qarzingiz: <b>{{debt_amount}} "
     "{{currency}}</b>",
     "Уважаемый {{client_name}}, в магазине {{business_name}} записан новый долг. Ваш долг: <b>{{debt_amount}} "
     "{{currency}}</b>"},
    {2, "custom", "Bayram tabrigi", "Поздравление",
     "Hurmatli {{client_name}}, {{business_name}} sizni bayram bilan tabriklaydi!",
     "Уважаемый {{client_name}}, {{business_name}} поздравляет вас с праздником!"},
    {3, "current_balance", "Joriy balans", "Текущий баланс",
     "{{client_name}}, {{business_name}} do'konidagi balansingiz: <b>{{debt_amount}} {{currency}}</b>",
     "{{client_name}}, ваш баланс в магазине {{business_name}}: <b>{{debt_amount}} {{currency}}</b>"},
    {4, "pay_debt_now", "Qarzni to'lang", "Оплатите долг",
     "Hurmatli {{client_name}}, {{days}} kun ichida <b>{{debt_amount}} {{currency}}</b> qarzingizni to'lang.",
     "Уважаемый {{client_name}}, оплатите долг <b>{{debt_amount}} {{currency}}</b> в течение {{days}} дней."},
    {5, "repayment_created", "To'lov qabul qilindi", "Оплата получена",
     "{{client_name}}, to'lovingiz qabul qilindi. Qolgan qarz: <b>{{debt_amount}} {{currency}}</b>",
     "{{client_name}}, ваша оплата получена. Остаток долга: <b>{{debt_amount}} {{currency}}</b>"},
};
// Returns a pointer into the static table, so it stays valid for the whole run. An unknown id
// gives null, and so does 0, which mailings use for "no template"; callers have to check.
const TgTemplate* tgTemplate(qint64 id) {
    for (const TgTemplate& t : tgTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

// Holds no status and no count of sent messages on purpose of keeping: both follow from the times
// below and the size of the client list. Times are in milliseconds, with 0 for "not set".
struct TgMailing {
    qint64 id = 0;
    qint64 shopId = 0;
    QList<qint64> clients;
    qint64 templateId = 0;  // 0: an own text only
    QString text;
    qint64 createdMs = 0;
    qint64 scheduledMs = 0;  // 0: at once
    qint64 cancelledMs = 0;  // 0: not cancelled
};
// A field added to the struct has to be named here too, or it would be lost when the state is
// saved and restored.
DEMO_KEPT_FIELDS(TgMailing, id, shopId, clients, templateId, text, createdMs, scheduledMs, cancelledMs)

struct TgBook {
    // The seed and send-batch keep this order by hand, and the list route shows it without
    // sorting.
    QList<TgMailing> mailings;  // newest first
    // The counters run across shops, so an id is unique in the whole book. They are kept with it,
    // which stops a restored server from handing out used ids.
    qint64 nextMailingId = 1;
    qint64 nextMessageId = 1;
    qint64 nextInviteId = 1;
};
DEMO_KEPT_FIELDS(TgBook, mailings, nextMailingId, nextMessageId, nextInviteId)

// The book and the messages sent by hand, which the client's history shows from the world.
struct TgKept {
    TgBook book;
    // A copy made for saving; the world holds the live notes in a container of its own, and
    // installDemoTelegramMailings converts both ways.
    std::map<qint64, QList<DemoTelegramNote>> notes;  // by client
};
DEMO_KEPT_FIELDS(TgKept, book, notes)

std::string tgU8(const QString& s) { return s.toStdString(); }
// Milliseconds become seconds for demoTime. An unset time of 0 becomes null, so an unscheduled
// mailing does not show a date in 1970.
Json tgTime(qint64 ms) { return ms > 0 ? demoTime(ms / 1000) : Json(); }

// The later of creation and schedule, plus a fixed delay. With scheduledMs at 0 the creation time
// wins, which is how "at once" works.
qint64 tgStartMs(const TgMailing& m) { return std::max(m.createdMs, m.scheduledMs) + demoTelegramMailingDelayMs; }
// How many messages have gone by `at` (the cancellation stops the rest).
int tgDelivered(const TgMailing& m, qint64 now) {
    // After a cancellation the clock stands still at that moment, so the count no longer grows.
    const qint64 at = m.cancelledMs > 0 ? std::min(now, m.cancelledMs) : now;
    // Needed because integer division rounds toward zero: just before the start the quotient would
    // be 0, and the +1 below would count a message too early.
    if (at < tgStartMs(m)) return 0;
    // The first message goes at the start itself, hence +1: two steps after the start, three have
    // gone. The client count caps it, so with two clients the answer stays 2.
    return int(std::min<qint64>(m.clients.size(), (at - tgStartMs(m)) / demoTelegramMessageStepMs + 1));
}
// The order of the checks matters: a cancelled mailing says so even if part of it has gone out.
QString tgStatus(const TgMailing& m, qint64 now) {
    if (m.cancelledMs > 0) return u"cancelled"_s;
    const int delivered = tgDelivered(m, now);
    // Before the planned time it is "scheduled". Once that time is reached it turns "pending" for
    // the short delay until the first message.
    if (delivered == 0) return m.scheduledMs > now ? u"scheduled"_s : u"pending"_s;
    return delivered < m.clients.size() ? u"processing"_s : u"completed"_s;
}

// Takes the time as an argument, so that the count and the status in one answer are worked out for
// the same moment.
Json tgMailingJson(const TgMailing& m, qint64 now) {
    const int delivered = tgDelivered(m, now);
    const QString status = tgStatus(m, now);
    const qint64 total = m.clients.size();
    const TgTemplate* t = tgTemplate(m.templateId);
    // The percentage is rounded to one decimal: 1 of 3 gives round(333.3) / 10 = 33.3. The end
    // time is that of the last message, total - 1 steps after the start, because the first one
    // needs no step. Start and end are null until they have happened.
    Json o{{"id", m.id},
           {"status", tgU8(status)},
           {"source", "desktop"},
           {"total_messages", total},
           {"completed_messages", delivered},
           {"failed_messages", 0},
           {"progress_percentage", total > 0 ? std::round(1000.0 * delivered / double(total)) / 10.0 : 0.0},
           {"template_type", t ? Json(t->type) : Json()},
           {"template",
            t ? Json{{"id", t->id}, {"type", t->type}, {"title_uz", t->titleUz}, {"title_ru", t->titleRu}} : Json()},
           {"scheduled_at", tgTime(m.scheduledMs)},
           {"started_at", delivered > 0 ? tgTime(tgStartMs(m)) : Json()},
           {"completed_at",
            status == u"completed" ? tgTime(tgStartMs(m) + (total - 1) * demoTelegramMessageStepMs) : Json()},
           {"error_message", nullptr},
           {"created_at", tgTime(m.createdMs)}};
    return o;
}

// A client counts as connected once a chat id is stored. The same test decides who is listed,
// counted and accepted as a recipient.
bool tgConnected(const DemoClient& c) { return !c.telegramChatId.isEmpty(); }

// Debt in the shop's main currency only. A negative balance means the client owes, so the sign is
// turned and a credit becomes 0. Amounts are in hundredths and the rest is dropped: -1234567 gives
// "12345".
QString tgDebtText(const DemoWorld& w, const DemoShop& shop, const DemoClient& c) {
    const DemoClientTotals& totals = w.ledger.totals(c.id);
    const auto it = totals.byCurrency.constFind(shop.mainCurrency);
    const DemoCents owed = it == totals.byCurrency.constEnd() ? 0 : std::max<DemoCents>(0, -it->balance());
    return QString::number(owed / 100);
}

QString tgFill(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, QString text) {
    const QList<std::pair<QString, QString>> values{
        {u"client_name"_s, c.name}, {u"business_name"_s, shop.name},
        {u"phone"_s, c.phone},      {u"debt_amount"_s, tgDebtText(w, shop, c)},
        {u"currency"_s, u"UZS"_s},  {u"days"_s, u"3"_s}};
    // The double-brace form must go first. Replacing {days} first would turn {{days}} into {3},
    // with a pair of braces left over.
    for (const auto& [k, v] : values) text.replace(u"{{"_s + k + u"}}"_s, v).replace(u"{"_s + k + u"}"_s, v);
    return text;
}

// Null covers both an id that cannot be read and a client who is not in this shop, so callers
// answer 404 for either without telling which.
const DemoClient* tgShopClient(const DemoWorld& w, const DemoShop& shop, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s));
    return id ? w.ledger.client(shop.id, *id) : nullptr;
}

void tgSeed(TgBook& book, const DemoWorld& w, qint64 now) {
    QList<qint64> connected;
    for (const auto& [id, c] : w.ledger.data().clients)
        if (c.shopId == demoOwnedShopId && tgConnected(c)) connected << id;
    // With nobody connected the book stays empty and the counters untouched, so no mailing without
    // recipients is seeded.
    if (connected.isEmpty()) return;
    TgMailing done;
    done.id = book.nextMailingId++;
    done.shopId = demoOwnedShopId;
    // Takes up to six; a shorter list is used as it is.
    done.clients = connected.mid(0, 6);
    done.templateId = 1;
    done.createdMs = now - 2 * 24 * 3600 * 1000LL;
    TgMailing planned;
    planned.id = book.nextMailingId++;
    planned.shopId = demoOwnedShopId;
    planned.clients = connected.mid(0, 3);
    planned.templateId = 4;
    planned.createdMs = now - 3600 * 1000LL;
    // A day ahead of the start, so this one reads as scheduled and can be cancelled, while the
    // other was made two days ago.
    planned.scheduledMs = now + 24 * 3600 * 1000LL;
    // The planned one was created an hour ago and goes first to keep the newest at the front,
    // although it also has the higher id.
    book.mailings = {planned, done};
}

}  // namespace

void installDemoTelegramMailings(DemoKit& kit) {
    // The handlers run long after this function has returned, so they capture pointers to the
    // server and the world rather than the kit.
    FakeServer* server = &kit.server();
    const auto now = [server] { return server->clock().nowMs(); };
    // Shared by the handlers and the save and restore functions, which together keep it alive.
    auto book = std::make_shared<TgBook>();
    tgSeed(*book, kit.world(), now());
    DemoWorld* world = &kit.world();
    world->keepPart(
        u"telegram_mailings"_s,
        [book, world] {
            // Gathers the book and the world's notes into one value, so they are saved from the
            // same moment.
            TgKept kept{*book, {}};
            for (auto it = world->telegramNotes.cbegin(); it != world->telegramNotes.cend(); ++it)
                kept.notes[it.key()] = it.value();
            return Json(kept);
        },
        [book, world](const Json& j) {
            // The saved state is read in full before anything is replaced. The book is then
            // overwritten in place, because the routes hold this very object.
            const TgKept kept = j.get<TgKept>();
            *book = kept.book;
            // Cleared first, or notes of clients missing from the saved state would remain beside
            // the restored ones.
            world->telegramNotes.clear();
            for (const auto& [client, notes] : kept.notes) world->telegramNotes.insert(client, notes);
        });

    // The last route added answers first: one mailing before the fixed words under the same path.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/telegram-mailings/{id}"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   // An unreadable id matches nothing and ends in the same 404 as an unknown one
                   // or one of another shop.
                   const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                   for (const TgMailing& m : book->mailings)
                       if (id && m.id == *id && m.shopId == shop.id)
                           return Reply::json(200, Json{{"data", {{"telegram_mailing", tgMailingJson(m, now())}}}});
                   return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/telegram-mailings/statistics"_s,
               [book, now](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   int total = 0, sent = 0, scheduled = 0, processing = 0, eligible = 0;
                   for (const TgMailing& m : book->mailings) {
                       if (m.shopId != shop.id) continue;
                       ++total;
                       // Adds up messages, not mailings: a finished mailing to 6 clients and a
                       // planned one to 3 give sent 6 and total 2.
                       sent += tgDelivered(m, now());
                       const QString s = tgStatus(m, now());
                       scheduled += s == u"scheduled" ? 1 : 0;
                       processing += s == u"processing" ? 1 : 0;
                   }
                   for (const auto& [id, c] : w.ledger.data().clients)
                       if (c.shopId == shop.id && tgConnected(c)) ++eligible;
                   return Reply::json(200, Json{{"data",
                                                 {{"total", total},
                                                  {"sent", sent},
                                                  {"failed", 0},
                                                  {"eligible_clients", eligible},
                                                  {"scheduled", scheduled},
                                                  {"processing", processing}}}});
               });
    kit.inShop(
        "GET", u"api/mobile/shops/{shopId}/telegram-mailings/eligible-clients"_s,
        [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const QString search = r.queryValue(u"search"_s).trimmed();
            Json list = Json::array();
            for (const auto& [id, c] : w.ledger.data().clients) {
                if (c.shopId != shop.id || !tgConnected(c)) continue;
                // The name is matched without regard to case. The phone is matched as typed, so
                // spaces in the search must be in the stored number too.
                if (!search.isEmpty() && !c.name.contains(search, Qt::CaseInsensitive) && !c.phone.contains(search))
                    continue;
                list.push_back(
                    Json{{"id", id}, {"name", tgU8(c.name)}, {"phone_number", tgU8(c.phone)}, {"locale_id", 1}});
            }
            return Reply::json(200, Json{{"data", list}});
        });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/telegram-mailings"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   // Pointers into the book, good for this one answer since nothing changes the
                   // list meanwhile. The filter runs before paging, so the total counts this
                   // shop's mailings alone.
                   QList<const TgMailing*> shown;
                   for (const TgMailing& m : book->mailings)
                       if (m.shopId == shop.id) shown << &m;
                   const DemoPage page = demoPage(r, 20, 100);
                   const Json items =
                       page.items(shown.size(), [&](qsizetype i) { return tgMailingJson(*shown[i], now()); });
                   const Json meta = page.meta(shown.size());
                   return Reply::json(200, Json{{"data", items}, {"pagination", meta}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/telegram-mailings/{id}/cancel"_s,
               [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                   // Walks by reference because the mailing is changed in place below.
                   for (TgMailing& m : book->mailings) {
                       if (!id || m.id != *id || m.shopId != shop.id) continue;
                       // A completed or already cancelled mailing is refused, so the time of the
                       // first cancellation is not overwritten.
                       const QString s = tgStatus(m, now());
                       if (s != u"pending" && s != u"scheduled" && s != u"processing")
                           return demoMessage(r, 422, "Эту рассылку уже нельзя отменить",
                                              "Bu jo'natmani endi bekor qilib bo'lmaydi");
                       // Setting the time is the whole cancellation. With 2 of 6 messages gone by
                       // now, the count stays at 2 and the status reads cancelled from here on.
                       m.cancelledMs = now();
                       return Reply::json(200, Json{{"success", true}, {"data", tgMailingJson(m, now())}});
                   }
                   return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
               });
    kit.inShop(
        "POST", u"api/mobile/shops/{shopId}/telegram-mailings/send-batch"_s,
        [book, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            // The mailing is put together in a local and joins the book after the last check, so a
            // refused request uses up no id and leaves no trace.
            const Json body = r.json();
            TgMailing m;
            m.shopId = shop.id;
            // A body that is no object, or lacks the key, becomes null here and is refused by the
            // next check together with an empty list.
            const Json ids = body.is_object() && body.contains("client_ids") ? body["client_ids"] : Json();
            if (!ids.is_array() || ids.empty())
                return demoInvalid(r, "client_ids", "Выберите клиентов", "Mijozlarni tanlang");
            // One client who is unknown, of another shop or not connected refuses the whole batch.
            // Repeated ids are kept: a client listed twice counts as two messages.
            for (const Json& id : ids) {
                const DemoClient* c = id.is_number_integer() ? w.ledger.client(shop.id, id.get<qint64>()) : nullptr;
                if (!c || !tgConnected(*c))
                    return demoInvalid(r, "client_ids", "Клиент не подключён к Telegram", "Mijoz Telegramga ulanmagan");
                m.clients << c->id;
            }
            // Without a template id the field stays 0, and then the own text below becomes
            // mandatory. An id that is given must exist.
            if (const std::optional<qint64> t = demoIdField(body, "template_id")) {
                if (!tgTemplate(*t)) return demoInvalid(r, "template_id", "Шаблон не найден", "Andoza topilmadi");
                m.templateId = *t;
            }
            m.text = demoField(body, "text").trimmed();
            if (m.templateId == 0 && m.text.isEmpty())
                return demoInvalid(r, "text", "Введите текст или выберите шаблон", "Matn kiriting yoki andoza tanlang");
            if (const QString at = demoField(body, "scheduled_at"); !at.isEmpty()) {
                const QDateTime when = QDateTime::fromString(at, Qt::ISODateWithMs);
                if (!when.isValid()) return demoInvalid(r, "scheduled_at", "Неверное время", "Vaqt noto'g'ri");
                // A time that has already passed is accepted and leaves scheduledMs at 0, so the
                // mailing goes out at once.
                if (when.toMSecsSinceEpoch() > now()) m.scheduledMs = when.toMSecsSinceEpoch();
            }
            m.id = book->nextMailingId++;
            m.createdMs = now();
            book->mailings.prepend(m);
            return Reply::json(200, Json{{"success", true}, {"telegram_mailing", tgMailingJson(m, now())}});
        });
    // The templates are the same for each shop; the shop's own id is merely written into the rows.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/telegram-templates"_s,
               [](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   Json list = Json::array();
                   for (const TgTemplate& t : tgTemplates)
                       list.push_back(Json{{"id", t.id},
                                           {"shop_id", shop.id},
                                           {"type", t.type},
                                           {"message_type", "telegram"},
                                           {"title_uz", t.titleUz},
                                           {"title_ru", t.titleRu},
                                           {"content_uz", t.contentUz},
                                           {"content_ru", t.contentRu},
                                           {"is_active", true}});
                   return Reply::json(200, Json{{"data", list}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/{clientId}/telegram-templates/{id}/preview"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const DemoClient* c = tgShopClient(w, shop, r);
                   const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                   const TgTemplate* t = id ? tgTemplate(*id) : nullptr;
                   if (!c || !t) return demoMessage(r, 404, "Не найдено", "Topilmadi");
                   // Russian for "ru", Uzbek for any other language.
                   const QString content = QString::fromUtf8(demoLanguage(r) == u"ru" ? t->contentRu : t->contentUz);
                   return Reply::json(200, Json{{"data", {{"preview", tgU8(tgFill(w, shop, *c, content))}}}});
               });
    kit.inShop(
        "POST", u"api/mobile/shops/{shopId}/clients/{clientId}/telegram-messages"_s,
        [book, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const DemoClient* c = tgShopClient(w, shop, r);
            if (!c) return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
            // The same text is given twice, as the general message and under the "client" error,
            // so a reader of either finds it.
            if (!tgConnected(*c))
                return Reply::json(
                    422,
                    Json{
                        {"message", demoText(r, "Клиент не подключён к Telegram", "Mijoz Telegramga ulanmagan")},
                        {"errors",
                         {{"client", {demoText(r, "Клиент не подключён к Telegram", "Mijoz Telegramga ulanmagan")}}}}});
            const Json body = r.json();
            const QString text = demoField(body, "text").trimmed();
            if (text.isEmpty()) return demoInvalid(r, "text", "Введите текст", "Matn kiriting");
            // Unlike in a mailing, a missing or unknown template is no error: the note is filed as
            // "custom" with an empty title.
            const std::optional<qint64> templateId = demoIdField(body, "template_id");
            const TgTemplate* t = templateId ? tgTemplate(*templateId) : nullptr;
            DemoTelegramNote note;
            note.id = book->nextMessageId++;
            // Stored as sent. The placeholders are not filled in here, so the text is expected to
            // be ready, as the preview route returns it.
            note.text = text;
            note.templateType = t ? QString::fromLatin1(t->type) : u"custom"_s;
            note.templateTitle = t ? QString::fromUtf8(t->titleUz) : QString();
            // In seconds, whereas the mailings keep milliseconds.
            note.at = now() / 1000;
            // Creates the client's list on the first message and keeps the newest in front. Being
            // in the world, the note is also seen by the client's history.
            w.telegramNotes[c->id].prepend(note);
            return Reply::json(200, Json{{"success", true}, {"message_id", note.id}});
        });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/clients/{clientId}/telegram-invite"_s,
               [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const DemoClient* c = tgShopClient(w, shop, r);
                   if (!c) return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   // Taken after the client check, so a 404 uses up no number. The invitation
                   // itself is not stored; just the counter moves on.
                   const qint64 invite = book->nextInviteId++;
                   const QString body =
                       u"%1 do'koni sizni Telegram botiga taklif qiladi: qarz va to'lovlar haqida "
                       u"xabarlar. https://t.me/bexlora_client_bot?start=inv%2"_s.arg(shop.name)
                           .arg(invite);
                   // The text and the phone go back to the caller, and nothing is sent from here.
                   return Reply::json(
                       200, Json{{"invite_id", invite}, {"sms_body", tgU8(body)}, {"recipient_phone", tgU8(c->phone)}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/clients/{clientId}/telegram-invite/sent"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // Confirms that the client exists and records nothing, so calling it again
                   // changes nothing.
                   if (!tgShopClient(w, shop, r)) return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   return Reply::json(200, Json{{"success", true}});
               });
}

}  // namespace devserver
