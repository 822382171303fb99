/*
 * Answers the account requests of a demo user: settings, sessions, passwords, referrals, balance,
 * rewards and the bot link. One AccountBook, shared by the handlers that need it, holds an account
 * per user, made from seeded values the first time it is asked for. When the world is kept, the
 * book is reduced to settings and ids, and on loading these are laid over fresh seeds. Passwords,
 * the referral code for the owner's status and the Telegram flag go to the world's own user
 * records instead.
 */
#include "devserver/demo/settings.h"

#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One signed-in device. The text fields point at string literals, so copying a session with its
// account copies no text and nothing has to free it.
struct DemoSession {
    qint64 id = 0;
    const char* name = "";
    const char* device = "";
    const char* platform = "";
    const char* ip = "";
    const char* lastUsed = "";
    bool current = false;
};

// A bonus for an invited friend: chosen is false while the user may still decide and true once the
// bonus is granted. The amount is in UZS.
struct DemoReward {
    qint64 id = 0;
    const char* friendName = "";
    const char* tariff = "";
    qint64 amount = 0;
    bool chosen = false;
};

// The state of one user; the initial values are what a new user sees. Loading relies on them too:
// sessions and rewards are kept as ids alone, so their names and amounts come from here again.
struct UserAccount {
    bool notifications = true;
    QString dailyReminder = u"20:00:00"_s;
    QString morningGreeting = u"08:00:00"_s;
    bool showKassa = true;
    bool showMahsulot = true;
    // Exactly one session is current. The delete handlers leave it alone, so after signing out the
    // others 301 still stands in the list.
    QList<DemoSession> sessions{
        {demoCurrentSessionId, "Bexlora Desktop", "Ish kompyuteri", "desktop", "192.168.1.20", "2026-03-01T09:30:00Z",
         true},
        {302, "Bexlora Android", "Samsung Galaxy A54", "android", "10.0.0.15", "2026-02-27T18:05:00Z", false},
        {303, "Bexlora iOS", "iPhone 13", "ios", "10.0.0.31", "2026-02-20T12:40:00Z", false},
    };
    QString referralCode;
    // The first reward waits for a choice, the second is granted from the start. As the second
    // does not have the pending id, its 30000 is not added in balanceOf.
    QList<DemoReward> rewards{{demoPendingRewardId, "Dilnoza Rahimova", "Biznes", 50000, false},
                              {70, "Sardor Aliyev", "Standart", 30000, true}};
};

struct AccountBook {
    QHash<qint64, UserAccount> accounts;
    // Counted across the users together, so two tokens given out by one book differ even for the
    // same user.
    int nextLink = 1;
    // Makes the seeded account on first use, so callers need not ask whether there is one; even a
    // read adds it. Take the reference anew for each request, since inserting another user may
    // move the entries of the hash.
    UserAccount& of(qint64 user) { return accounts[user]; }
};

// What a user changed of his account, kept with the world: the settings, the sessions still
// open and the rewards chosen (the rest of them is seeded). The referral code lives with the user.
struct AccountKept {
    bool notifications = true;
    QString dailyReminder;
    QString morningGreeting;
    bool showKassa = true;
    bool showMahsulot = true;
    // Ids of the sessions still open. A seeded session missing here is dropped on load.
    QList<qint64> sessions;
    QList<qint64> chosenRewards;
};
DEMO_KEPT_FIELDS(AccountKept, notifications, dailyReminder, morningGreeting, showKassa, showMahsulot, sessions,
                 chosenRewards)

struct AccountBookKept {
    // Ordered by user, so the accounts are written in the same order whatever the iteration order
    // of the hash.
    std::map<qint64, AccountKept> accounts;
    int nextLink = 1;
};
DEMO_KEPT_FIELDS(AccountBookKept, accounts, nextLink)

Json accountBookJson(const AccountBook& book) {
    // The link number is kept so that numbering goes on after a load; starting at 1 again would
    // repeat tokens already given out.
    AccountBookKept kept{{}, book.nextLink};
    for (auto it = book.accounts.cbegin(); it != book.accounts.cend(); ++it) {
        const UserAccount& a = it.value();
        // Filled by position, so the order must follow the fields of AccountKept. Swapping the two
        // times or the last two flags would still compile and would save each under the other's
        // name.
        AccountKept k{a.notifications, a.dailyReminder, a.morningGreeting, a.showKassa, a.showMahsulot, {}, {}};
        for (const DemoSession& s : a.sessions) k.sessions << s.id;
        for (const DemoReward& r : a.rewards)
            if (r.chosen) k.chosenRewards << r.id;
        kept.accounts[it.key()] = k;
    }
    return Json(kept);
}

// Rebuilds the book from its kept form. Each kept user starts as a fresh seeded account and the
// kept values are laid over it; a user absent from the data gets his seeds later, when a request
// first asks for him.
AccountBook accountBookFrom(const Json& j) {
    const AccountBookKept kept = j.get<AccountBookKept>();
    AccountBook book;
    book.nextLink = kept.nextLink;
    for (const auto& [user, k] : kept.accounts) {
        UserAccount& a = book.of(user);
        a.notifications = k.notifications;
        a.dailyReminder = k.dailyReminder;
        a.morningGreeting = k.morningGreeting;
        a.showKassa = k.showKassa;
        a.showMahsulot = k.showMahsulot;
        // This can only remove: with 301 and 303 kept, 302 goes. An id that no seed has is
        // ignored, since nothing here could supply its name or device.
        a.sessions.removeIf([&k](const DemoSession& s) { return !k.sessions.contains(s.id); });
        // Written both ways, so a reward whose seed is already chosen goes back to pending if its
        // id was not kept.
        for (DemoReward& r : a.rewards) r.chosen = k.chosenRewards.contains(r.id);
    }
    return book;
}

// The values sit under "data" because the GET handler passes that inner object on to the settings
// parts.
Json settingsJson(const UserAccount& a) {
    return Json{{"data",
                 {{"notification_enabled", a.notifications},
                  {"daily_reminder_time", a.dailyReminder.toStdString()},
                  {"morning_greeting_time", a.morningGreeting.toStdString()},
                  {"show_kassa_tab", a.showKassa},
                  {"show_mahsulot_tab", a.showMahsulot}}}};
}

// The platform goes out under two keys, and the creation time is the same for each session.
Json sessionJson(const DemoSession& s) {
    return Json{{"id", s.id},
                {"name", s.name},
                {"device_name", s.device},
                {"platform", s.platform},
                {"device_type", s.platform},
                {"ip_address", s.ip},
                {"last_used_at", s.lastUsed},
                {"created_at", "2026-01-10T08:00:00Z"},
                {"is_current", s.current}};
}

Reply ok() { return Reply::json(200, Json{{"success", true}}); }

// "20:00" or "20:00:00" as the service keeps it.
bool isClockTime(const QString& t) {
    // Hours run from 00 to 23 and need both digits, seconds are optional: "08:30" and "23:59:59"
    // match, "8:30" and "24:00" do not. Static, so the pattern is built once.
    static const QRegularExpression re(u"^([01]\\d|2[0-3]):[0-5]\\d(:[0-5]\\d)?$"_s);
    return re.match(t).hasMatch();
}

// With paidOnly the friend who has not registered is left out, which gives two rows instead of
// three. The count is taken from the list and so follows it.
Json invitedUsersJson(bool paidOnly) {
    Json users = Json::array();
    users.push_back(
        {{"id", 501}, {"name", "Dilnoza Rahimova"}, {"phone_number", "+998901112233"}, {"is_registered", true}});
    users.push_back(
        {{"id", 502}, {"name", "Sardor Aliyev"}, {"phone_number", "+998935554433"}, {"is_registered", true}});
    if (!paidOnly)
        users.push_back({{"id", 503}, {"name", nullptr}, {"phone_number", "+998977776655"}, {"is_registered", false}});
    return Json{{"referal_code", "DEMO10"}, {"invited_count", users.size()}, {"invited_users", users}};
}

// The sum behind both balance replies. The base of 125000 equals the two fixed entries of the
// balance history, 100 000 and 25000, so the three must change together. Once reward 71 is chosen
// its 50000 is added, giving 175000.
qint64 balanceOf(const UserAccount& a) {
    qint64 total = 125000;
    for (const DemoReward& r : a.rewards)
        if (r.chosen && r.id == demoPendingRewardId) total += r.amount;
    return total;
}

}  // namespace

void installDemoSettings(DemoKit& kit) {
    // Shared ownership, because the handlers go on using the book after this function has
    // returned.
    auto book = std::make_shared<AccountBook>();
    // Loading assigns into the existing book instead of making a new one: the handlers hold the
    // same pointer and so see the loaded accounts.
    kit.world().keepPart(
        u"accounts"_s, [book] { return accountBookJson(*book); },
        [book](const Json& j) { *book = accountBookFrom(j); });
    // Installed from here, so whoever installs the settings gets the SMS history routes as well.
    installDemoSmsHistory(kit);

    kit.signedIn("GET", u"api/mobile/user-settings"_s,
                 [book, parts = kit.userSettingsParts()](DemoWorld&, const Request& r, qint64 user) {
                     Json answer = settingsJson(book->of(user));
                     // The parts are asked in order, and the first one to return a reply ends the
                     // request with it; the settings answer is then dropped. The list is read at
                     // each request, not copied at install.
                     for (const DemoKit::UserSettingsPart& part : *parts)
                         if (std::optional<Reply> own = part(r, user, answer["data"])) return *own;
                     return Reply::json(200, answer);
                 });
    // Registers the PATCH route of one boolean setting; the member pointer says which field to
    // write, so the three settings share one check. Only this outer lambda refers to the kit, and
    // it runs during the install. The handler copies what it needs, and key points at a literal.
    auto flag = [book, &kit](const QString& slug, const char* key, bool UserAccount::*field) {
        kit.signedIn("PATCH", u"api/mobile/user-settings/"_s + slug,
                     [book, key, field](DemoWorld&, const Request& r, qint64 user) {
                         const Json body = r.json();
                         // The order matters: body is const, so body[key] may be read only once
                         // the key is known to exist. A number or a string such as "true" is
                         // refused and the setting stays as it was.
                         if (!body.is_object() || !body.contains(key) || !body[key].is_boolean())
                             return demoInvalid(r, key, "Неверное значение", "Noto'g'ri qiymat");
                         book->of(user).*field = body[key].get<bool>();
                         return ok();
                     });
    };
    flag(u"notification-enabled"_s, "notification_enabled", &UserAccount::notifications);
    flag(u"show-kassa-tab"_s, "show_kassa_tab", &UserAccount::showKassa);
    flag(u"show-mahsulot-tab"_s, "show_mahsulot_tab", &UserAccount::showMahsulot);
    // The same scheme for the two times of day, with text fields instead of flags.
    auto time = [book, &kit](const QString& slug, const char* key, QString UserAccount::*field) {
        kit.signedIn("PATCH", u"api/mobile/user-settings/"_s + slug,
                     [book, key, field](DemoWorld&, const Request& r, qint64 user) {
                         const QString t = demoField(r.json(), key);
                         if (!isClockTime(t)) return demoInvalid(r, key, "Неверное время", "Vaqt noto'g'ri");
                         // After the check five characters can only be hours and minutes, so
                         // "20:00" is stored as "20:00:00". A time sent with seconds is stored
                         // unchanged.
                         book->of(user).*field = t.size() == 5 ? t + u":00"_s : t;
                         return ok();
                     });
    };
    time(u"daily-reminder-time"_s, "daily_reminder_time", &UserAccount::dailyReminder);
    time(u"morning-greeting-time"_s, "morning_greeting_time", &UserAccount::morningGreeting);

    kit.signedIn("GET", u"api/mobile/sessions"_s, [book](DemoWorld&, const Request&, qint64 user) {
        Json list = Json::array();
        for (const DemoSession& s : book->of(user).sessions) list.push_back(sessionJson(s));
        return Reply::json(200, Json{{"data", list}});
    });
    kit.signedIn("DELETE", u"api/mobile/sessions/{id}"_s, [book](DemoWorld&, const Request& r, qint64 user) {
        // An id that cannot be read leaves this empty; the loop is then skipped and the request
        // ends in the 404 below.
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        QList<DemoSession>& sessions = book->of(user).sessions;
        for (qsizetype i = 0; id && i < sessions.size(); ++i)
            if (sessions[i].id == *id) {
                if (sessions[i].current)
                    return demoMessage(r, 422, "Текущий сеанс нельзя завершить здесь",
                                       "Joriy seansni bu yerda tugatib bo'lmaydi");
                // Returns right after the removal, so the loop does not go on over shifted
                // indexes.
                sessions.removeAt(i);
                return ok();
            }
        return demoMessage(r, 404, "Сеанс не найден", "Seans topilmadi");
    });
    kit.signedIn("DELETE", u"api/mobile/sessions"_s, [book](DemoWorld&, const Request&, qint64 user) {
        QList<DemoSession>& sessions = book->of(user).sessions;
        // Leaves the current device alone. A second call finds nothing to remove and still answers
        // with success.
        sessions.removeIf([](const DemoSession& s) { return !s.current; });
        return ok();
    });

    kit.signedIn("POST", u"api/mobile/users/{id}/change_password"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        // An unreadable id also compares unequal to the user, so it gets the same 403 as the id of
        // somebody else.
        if (demoId(r.params.value(u"id"_s)) != user) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
        const Json body = r.json();
        DemoUser& u = w.users[user];
        if (demoField(body, "old_password") != u.password)
            return demoInvalid(r, "old_password", "Старый пароль неверен", "Eski parol noto'g'ri");
        const QString password = demoField(body, "password");
        // The size counts UTF-16 units, so six Latin or Cyrillic letters are enough and five are
        // not.
        if (password.size() < 6)
            return demoInvalid(r, "password", "Пароль должен быть не короче 6 символов",
                               "Parol kamida 6 ta belgidan iborat bo'lishi kerak");
        if (password != demoField(body, "password_confirmation"))
            return demoInvalid(r, "password_confirmation", "Пароли не совпадают", "Parollar mos kelmadi");
        // Reached only when the old password, the length and the confirmation have passed, so a
        // refused request leaves the former password in force.
        u.password = password;
        w.commit();
        return ok();
    });
    // Takes the new password alone; the id must again be the signed-in user's own.
    kit.signedIn("POST", u"api/mobile/seller/{id}/change-password"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        if (demoId(r.params.value(u"id"_s)) != user) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
        const QString password = demoField(r.json(), "password");
        if (password.size() < 6)
            return demoInvalid(r, "password", "Пароль должен быть не короче 6 символов",
                               "Parol kamida 6 ta belgidan iborat bo'lishi kerak");
        w.users[user].password = password;
        w.commit();
        return ok();
    });

    kit.open("POST", u"api/mobile/version"_s, [](DemoWorld&, const Request& r) {
        const QString version = demoField(r.json(), "version");
        // Versions are compared for equality, not order: "1.4.55" needs no update, while "1.4.54"
        // and "1.5.0" are both told to update.
        return Reply::json(200,
                           Json{{"back_version", 2.3}, {"update_needed", version != u"1.4.55"}, {"message", nullptr}});
    });

    kit.signedIn("POST", u"api/mobile/users/send-ivite-link"_s, [](DemoWorld&, const Request& r, qint64) {
        // The country code with its plus sign and nine digits, without spaces: "+998901112233"
        // passes, "998901112233" does not. Nothing is stored for the invitation.
        static const QRegularExpression phone(u"^\\+998\\d{9}$"_s);
        if (!phone.match(demoField(r.json(), "phone_number")).hasMatch())
            return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqam noto'g'ri");
        return Reply::json(200, Json{{"message", demoText(r, "Приглашение отправлено", "Taklif yuborildi")}});
    });
    kit.signedIn("GET", u"api/mobile/users/invited-users"_s,
                 [](DemoWorld&, const Request&, qint64) { return Reply::json(200, invitedUsersJson(false)); });
    kit.signedIn("GET", u"api/mobile/users/paid-invited-users"_s,
                 [](DemoWorld&, const Request&, qint64) { return Reply::json(200, invitedUsersJson(true)); });
    kit.signedIn("POST", u"api/mobile/users/create-referal"_s, [book](DemoWorld& w, const Request& r, qint64 user) {
        static const QRegularExpression code(u"^[A-Za-z0-9]{4,16}$"_s);
        const QString c = demoField(r.json(), "referal_code");
        if (!code.match(c).hasMatch())
            return demoInvalid(r, "referal_code", "Код должен быть из 4–16 латинских букв и цифр",
                               "Kod 4–16 ta lotin harfi va raqamdan iborat bo'lsin");
        // A later request with another valid code replaces this one.
        book->of(user).referralCode = c;
        // The owner's status carries it from now on.
        w.users[user].referralCode = c;
        return Reply::json(200, Json{{"success", true},
                                     {"message", demoText(r, "Код создан", "Kod yaratildi")},
                                     {"referal_code", c.toStdString()}});
    });
    kit.signedIn("GET", u"api/mobile/users/balance-history"_s, [book](DemoWorld&, const Request&, qint64 user) {
        const UserAccount& a = book->of(user);
        Json entries = Json::array();
        // This amount is text with a space in it, while the next entry has a plain number, so
        // whoever reads the list must take both forms.
        entries.push_back({{"id", 1},
                           {"amount", "100 000"},
                           {"type", "in"},
                           {"description", "Referal bonus: Dilnoza Rahimova"},
                           {"created_at", "2026-02-10T10:00:00Z"}});
        entries.push_back({{"id", 2},
                           {"amount", 25000},
                           {"type", "in"},
                           {"description", "Do'stingiz to'lovi uchun bonus"},
                           {"created_at", "2026-02-18T15:30:00Z"}});
        // The same condition as in balanceOf. If only one of the two changed, the entries would no
        // longer add up to total_balance.
        for (const DemoReward& r : a.rewards)
            if (r.chosen && r.id == demoPendingRewardId)
                entries.push_back({{"id", 3},
                                   {"amount", r.amount},
                                   {"type", "in"},
                                   {"description", "Mukofot balansga (bonus)"},
                                   {"created_at", "2026-03-01T09:00:00Z"}});
        return Reply::json(200, Json{{"total_balance", balanceOf(a)}, {"invited_count", entries}});
    });
    kit.signedIn("GET", u"api/mobile/users/balance-summary"_s, [book](DemoWorld&, const Request&, qint64 user) {
        return Reply::json(200, Json{{"total_balance", balanceOf(book->of(user))}});
    });
    kit.signedIn("GET", u"api/mobile/users/referral-rewards"_s, [book](DemoWorld&, const Request&, qint64 user) {
        Json pending = Json::array();
        Json history = Json::array();
        // Each reward lands in exactly one of the lists. At first 71 is pending and 70 is history;
        // after the choice both are history and pending goes out as an empty array.
        for (const DemoReward& r : book->of(user).rewards) {
            Json item{{"id", r.id},
                      {"friend_name", r.friendName},
                      {"friend_tariff_name", r.tariff},
                      {"status", r.chosen ? "granted" : "pending"},
                      {"value_uzs", r.amount}};
            if (r.chosen) {
                item["granted_amount"] = r.amount;
                item["resolved_at"] = "2026-03-01T09:00:00Z";
                history.push_back(item);
            } else {
                item["auto_resolve_at"] = "2026-03-15T00:00:00Z";
                // The one option offered is also the one choice that the choose route accepts.
                item["options"] = {{"balance", {{"amount", r.amount}}}};
                pending.push_back(item);
            }
        }
        return Reply::json(
            200,
            Json{{"data", {{"enabled", true}, {"this_month_count", 1}, {"pending", pending}, {"history", history}}}});
    });
    kit.signedIn("POST", u"api/mobile/users/referral-rewards/{id}/choose"_s,
                 [book](DemoWorld&, const Request& r, qint64 user) {
                     // Checked before the id, so an unknown choice is reported even when the
                     // reward does not exist.
                     if (demoField(r.json(), "choice") != u"balance")
                         return demoInvalid(r, "choice", "Неизвестный выбор", "Noma'lum tanlov");
                     const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                     // A reward already chosen is passed over, so a second request for 71 gets the
                     // same 404 as an unknown id.
                     for (DemoReward& reward : book->of(user).rewards)
                         if (id && reward.id == *id && !reward.chosen) {
                             reward.chosen = true;
                             return ok();
                         }
                     return demoMessage(r, 404, "Награда не найдена", "Mukofot topilmadi");
                 });

    kit.signedIn("POST", u"api/mobile/owner/telegram-link-token"_s, [book](DemoWorld& w, const Request&, qint64 user) {
        // No bot answers in the demo: a link handed out counts as followed.
        if (w.users.contains(user)) w.users[user].telegramConnected = true;
        // For user 5 in a new book the tokens are "link_5_1" and then "link_5_2": asking again
        // gives a new one each time.
        const QString token = u"link_"_s + QString::number(user) + u'_' + QString::number(book->nextLink++);
        const QString bot = QString::fromLatin1(demoOwnerBot);
        return Reply::json(200,
                           Json{{"bot_username", demoOwnerBot},
                                {"deeplink", (u"tg://resolve?domain="_s + bot + u"&start="_s + token).toStdString()},
                                {"web_deeplink", (u"https://t.me/"_s + bot + u"?start="_s + token).toStdString()}});
    });
}

}  // namespace devserver
