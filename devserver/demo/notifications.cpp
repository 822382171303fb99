/*
 * Keeps a feed of notifications for each user and answers the calls that list it, count it and
 * mark one as read. A feed is filled when it is first asked for, in the language of that request.
 * The count call also starts a timer for a token not seen before, which later puts a new reminder
 * on top and pushes a realtime event. The handlers share one book, which is saved and restored
 * with the world, so a change to it is followed by partsChanged().
 */
#include "devserver/demo/notifications.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"
#include "devserver/realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <list>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The state shared by the handlers and timers. A user is listed in seeded even when the feed stays
// empty, so an empty feed is not taken for one that was never filled.
struct NotificationBook {
    std::map<qint64, QList<Json>> byUser;  // newest first
    QSet<qint64> seeded;
    QSet<QString> announcedTokens;
    // One counter for all users, so an id is unique across the feeds.
    qint64 nextId = 1;
    // Not kept: a reminder still due when the service stops is not brought by the next run.
    std::list<Timer> timers;
    // Borrowed from the server and set at installation, before any note can be stamped; it is not
    // part of what is saved.
    Clock* clock = nullptr;
};

// The feeds as they stand, what has been read in them, and the sessions already announced to.
Json notificationsJson(const NotificationBook& book) {
    return Json{{"by_user", book.byUser},
                {"seeded", book.seeded},
                {"announced_tokens", book.announcedTokens},
                {"next_id", book.nextId}};
}

// Reads everything into locals before touching the book. A missing key or a wrong type throws, and
// the book then keeps its old content instead of being half replaced.
void restoreNotifications(NotificationBook& book, const Json& j) {
    auto byUser = j.at("by_user").get<std::map<qint64, QList<Json>>>();
    auto seeded = j.at("seeded").get<QSet<qint64>>();
    auto announced = j.at("announced_tokens").get<QSet<QString>>();
    const qint64 nextId = j.at("next_id").get<qint64>();
    book.byUser = std::move(byUser);
    book.seeded = std::move(seeded);
    book.announcedTokens = std::move(announced);
    book.nextId = nextId;
}

std::string noteStamp(const NotificationBook& book, qint64 minutesAgo) {
    return book.clock->now().toUTC().addSecs(-minutesAgo * 60).toString(Qt::ISODate).toStdString();
}

// The first clients of a shop, for reminders that lead somewhere.
QList<qint64> clientsOf(const DemoWorld& w, qint64 shopId, int count) {
    QList<qint64> out;
    for (const auto& [id, client] : w.ledger.data().clients)
        if (client.shopId == shopId && out.size() < count) out << id;
    return out;
}

// Takes the next id from the book, so notes must be made in the order their ids should have. A
// null type becomes a JSON null, and a note starts unread.
Json note(NotificationBook& book, const char* type, std::string title, std::string body, qint64 minutesAgo) {
    Json n{{"id", book.nextId++}};
    n["type"] = type ? Json(type) : Json(nullptr);
    n["title"] = std::move(title);
    n["body"] = std::move(body);
    n["is_show"] = false;
    n["created_at"] = noteStamp(book, minutesAgo);
    return n;
}

Json reminder(NotificationBook& book, const DemoWorld& w, const QString& lang, const char* type, qint64 shopId,
              qint64 clientId, qint64 minutesAgo) {
    const auto it = w.ledger.data().clients.find(clientId);
    // A client that is not in the ledger, such as id 0, gets a general word as its name.
    const std::string name = it != w.ledger.data().clients.end() ? it->second.name.toStdString() : "Mijoz";
    Json n = note(book, type, name,
                  demoText(lang, "Срок возврата долга наступил. Напомните клиенту.",
                           "Qarzni qaytarish muddati keldi. Mijozga eslatib qo'ying."),
                  minutesAgo);
    n["shop_id"] = shopId;
    n["client_id"] = clientId;
    return n;
}

void seed(NotificationBook& book, const DemoWorld& w, qint64 user, const QString& lang) {
    // Marked before the check on the user, so the others get an empty feed and are not considered
    // again.
    book.seeded.insert(user);
    QList<Json>& list = book.byUser[user];
    if (user != demoUserId) return;
    const QList<qint64> owned = clientsOf(w, demoOwnedShopId, 2);
    const QList<qint64> served = clientsOf(w, demoServedShopId, 1);
    // Collected from oldest to newest, from three days down to 30 minutes ago, so that ids grow
    // with time. The loop at the end turns the order round, because feeds are held newest first.
    QList<Json> seeded;
    if (!owned.isEmpty()) {
        Json seen = reminder(book, w, lang, "debt_reminder", demoOwnedShopId, owned[0], 60 * 24 * 3);
        // The oldest reminder is the one note that starts as read.
        seen["is_show"] = true;
        seeded << seen;
    }
    Json pending = note(book, "transaction_confirmation_pending",
                        demoText(lang, "Поставщик записал операцию", "Ta'minotchi operatsiya yozdi"),
                        demoText(lang, "Подтвердите или отклоните запись поставщика.",
                                 "Ta'minotchi yozuvini tasdiqlang yoki rad eting."),
                        60 * 30);
    pending["client_shop_id"] = demoOwnedShopId;
    pending["supplier_id"] = 1;
    seeded << pending;
    Json accepted = note(
        book, "transaction_confirmation_auto_accepted",
        demoText(lang, "Операция принята автоматически", "Operatsiya avtomatik qabul qilindi"),
        demoText(lang, "Запись поставщика принята без ответа.", "Ta'minotchi yozuvi javobsiz qabul qilindi."), 60 * 26);
    accepted["client_shop_id"] = demoOwnedShopId;
    accepted["supplier_id"] = 1;
    seeded << accepted;
    Json order = note(book, "user_order_created", demoText(lang, "Новый заказ", "Yangi buyurtma"),
                      demoText(lang, "Клиент оформил заказ из каталога.", "Mijoz katalogdan buyurtma berdi."), 60 * 20);
    order["shop_id"] = demoOwnedShopId;
    order["user_order_id"] = 1;
    seeded << order;
    Json activity =
        note(book, "seller_activity", demoText(lang, "Продавец принял оплату", "Sotuvchi to'lov qabul qildi"),
             demoText(lang, "Касса пополнена на 150 000 UZS.", "Kassaga 150 000 UZS qo'shildi."), 60 * 8);
    activity["shop_id"] = demoOwnedShopId;
    activity["seller_activity_target"] = "kassa";
    seeded << activity;
    if (!served.isEmpty())
        seeded << reminder(book, w, lang, "overdue_debt_reminder", demoServedShopId, served[0], 60 * 5);
    if (owned.size() > 1) seeded << reminder(book, w, lang, nullptr, demoOwnedShopId, owned[1], 60 * 2);
    seeded << note(book, "announcement", demoText(lang, "Обновление сервиса", "Xizmat yangilandi"),
                   demoText(lang, "Мы ускорили загрузку отчётов.", "Hisobotlar yuklanishi tezlashdi."), 30);
    for (auto it = seeded.rbegin(); it != seeded.rend(); ++it) list << *it;
}

}  // namespace

void installDemoNotifications(DemoKit& kit) {
    auto book = std::make_shared<NotificationBook>();
    FakeServer* server = &kit.server();
    book->clock = &server->clock();
    kit.world().keepPart(
        u"notifications"_s, [book] { return notificationsJson(*book); },
        [book](const Json& j) { restoreNotifications(*book, j); });
    // Fills the feed on first use and returns the stored list. The return type is spelled out as a
    // reference because a lambda would otherwise return a copy, and marking a note as read would
    // be lost.
    auto listOf = [book](DemoWorld& w, const Request& r, qint64 user) -> QList<Json>& {
        if (!book->seeded.contains(user)) {
            seed(*book, w, user, demoLanguage(r));
            w.partsChanged();
        }
        return book->byUser[user];
    };

    // Each sign-in (a token not seen before) brings a new reminder a little later.
    auto announceLater = [book, server, weakWorld = std::weak_ptr<DemoWorld>(kit.shared())](const Request& r,
                                                                                            qint64 user) {
        const QString token = DemoKit::bearerToken(r);
        if (user != demoUserId || book->announcedTokens.contains(token)) return;
        // Recorded before the timer starts, so repeated count calls with the same token bring one
        // reminder and not one each.
        book->announcedTokens.insert(token);
        if (const std::shared_ptr<DemoWorld> w = weakWorld.lock()) w->partsChanged();
        const QString lang = demoLanguage(r);
        // The book holds the timers, so a callback holding the book in turn would keep both alive
        // for good. Weak pointers let the callback find out that the book or the world is gone and
        // do nothing.
        std::weak_ptr<NotificationBook> weak = book;
        book->timers.push_back(server->clock().after(demoNewReminderMs, [weak, weakWorld, server, user, lang] {
            const std::shared_ptr<NotificationBook> b = weak.lock();
            const std::shared_ptr<DemoWorld> w = weakWorld.lock();
            if (!b || !w) return;
            const QList<qint64> served = clientsOf(*w, demoServedShopId, 2);
            // The second client of the served shop if there is one, otherwise the first, and 0
            // when there are none.
            const qint64 client = served.isEmpty() ? 0 : served.back();
            b->byUser[user].prepend(reminder(*b, *w, lang, "debt_reminder", demoServedShopId, client, 0));
            w->partsChanged();
            const DemoShops* shops = DemoShops::of(*server);
            // Looked up when the timer fires. Without a realtime server the reminder is still in
            // the feed and shows at the next request. The event carries only the type, so the text
            // has to be fetched.
            if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
                realtime->push(u"private-user-notifications."_s + QString::number(user), u"notification.created"_s,
                               Json{{"type", "debt_reminder"}});
        }));
    };

    kit.signedIn("GET", u"api/mobile/notifications/get-all"_s, [listOf](DemoWorld& w, const Request& r, qint64 user) {
        Json data = Json::array();
        for (const Json& n : listOf(w, r, user)) data.push_back(n);
        return Reply::json(200, Json{{"data", data}, {"retention_days", demoNotificationRetentionDays}});
    });
    kit.signedIn("GET", u"api/mobile/notifications/get-all-count"_s,
                 [listOf, announceLater](DemoWorld& w, const Request& r, qint64 user) {
                     // The same request goes on to fill the feed through listOf, so the later
                     // reminder is put on top of a filled feed.
                     announceLater(r, user);
                     int read = 0;
                     const QList<Json>& list = listOf(w, r, user);
                     for (const Json& n : list)
                         if (n["is_show"] == true) ++read;
                     // A fresh feed with all eight notes gives all 8, read 1 and unread 7.
                     const int all = int(list.size());
                     return Reply::json(200, Json{{"all", all}, {"read", read}, {"unread", all - read}});
                 });
    kit.signedIn("GET", u"api/mobile/notifications/{user}/{id}/change-show"_s,
                 [listOf](DemoWorld& w, const Request& r, qint64 user) {
                     // Compared as text with the signed-in user's number, so a user cannot mark
                     // notes in another's feed.
                     if (r.params.value(u"user"_s) != QString::number(user))
                         return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
                     // Text that is not a number becomes 0. Ids start at 1, so it ends in the 404
                     // below.
                     const qint64 id = r.params.value(u"id"_s).toLongLong();
                     for (Json& n : listOf(w, r, user))
                         if (n["id"] == id) {
                             n["is_show"] = true;
                             w.partsChanged();
                             return Reply::json(200, Json{{"message", "ok"}});
                         }
                     return demoMessage(r, 404, "Уведомление не найдено", "Bildirishnoma topilmadi");
                 });
}

}  // namespace devserver
