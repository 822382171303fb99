/*
 * Keeps the demo users, their tokens, one-time codes and waiting sign-ups in memory and serves the
 * sign-in, sign-up and password routes from them. A successful sign-in goes through signInData,
 * which makes a token; userIdOf later turns that token back into a user id. Codes follow a pair of
 * calls: sendCode stores one under a phone or e-mail, and takeCode checks and removes it. A
 * sign-up waits in registrations_ until otp/login or register/complete calls create. The state
 * object is shared by the route handlers and the returned DemoAuth, so other demo sets see the
 * same users and tokens.
 */
#include "devserver/demo_auth.h"

#include "devserver/fake_server.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct User {
    qint64 id = 0;
    QString name;
    QString phone;
    QString email;
    QString password;
    bool acceptedTerms = false;
};

// A sign-up has no user id yet; create gives it one when the sign-up is finished.
struct PendingRegistration {
    QString name;
    QString phone;
    QString password;
};

QString text(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::string s(const QString& value) { return value.toStdString(); }

// The message appears twice: at the top and in a one-element array under the field's name in
// errors, so a form can mark the input.
Reply invalid(const char* message, const char* field) {
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

class DemoAuthImpl final : public DemoAuth {
public:
    DemoAuthImpl() {
        User demo;
        demo.id = demoUserId;
        demo.name = QString::fromUtf8(demoName);
        demo.phone = QString::fromLatin1(demoPhone);
        demo.email = QString::fromLatin1(demoEmail);
        demo.password = QString::fromLatin1(demoPassword);
        demo.acceptedTerms = true;
        users_.insert(demo.id, demo);
    }

    // Needs the exact prefix "Bearer ", 7 characters, before the token; a token that was revoked
    // or never issued gives nullopt like a missing header.
    std::optional<qint64> userIdOf(const Request& request) const override {
        const QByteArray header = request.header("Authorization");
        if (!header.startsWith("Bearer ")) return std::nullopt;
        auto it = tokens_.constFind(QString::fromLatin1(header.mid(7)));
        if (it == tokens_.constEnd()) return std::nullopt;
        return *it;
    }

    // The pointer goes into users_, and an insert there may move the entries, so use it before the
    // next create.
    User* byPhone(const QString& phone) {
        for (User& u : users_)
            if (u.phone == phone) return &u;
        return nullptr;
    }
    // The empty check matters: users made by create have no e-mail, so an empty search would
    // otherwise match one of them.
    User* byEmail(const QString& email) {
        for (User& u : users_)
            if (!email.isEmpty() && u.email.compare(email, Qt::CaseInsensitive) == 0) return &u;
        return nullptr;
    }

    Reply signedIn(const User& u) { return Reply::json(200, Json{{"data", signInData(u.id)}}); }

    Json signInData(qint64 userId) override {
        // operator[] would add a blank user for an unknown id, so callers have to pass an id that
        // is already in users_.
        const User& u = users_[userId];
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tokens_.insert(token, u.id);
        return Json{{"token", s(token)},
                    {"user", {{"id", u.id}, {"name", s(u.name)}, {"phone_number", s(u.phone)}}},
                    {"user_type", Json::array({"OWNER"})}};
    }

    Reply login(const Request& r) override {
        const Json body = r.json();
        User* u = byPhone(text(body, "phone_number"));
        // An unknown phone and a wrong password get the same answer.
        if (!u || u->password != text(body, "password"))
            return invalid("Telefon raqam yoki parol noto'g'ri", "phone_number");
        return signedIn(*u);
    }

    qint64 addUser(const QString& name, const QString& phone, const QString& password) override {
        return create(PendingRegistration{name, phone, password}).id;
    }

    // Checks the pair without issuing a token, so a caller can do more work before it calls
    // signInData.
    std::optional<qint64> checkPassword(const QString& phone, const QString& password) const override {
        for (const User& u : users_)
            if (u.phone == phone && u.password == password) return u.id;
        return std::nullopt;
    }

    void revokeToken(const QString& token) override { tokens_.remove(token); }

    // New users start with no e-mail and with the terms not accepted. The returned reference
    // points into users_ and should not be kept past the next insert.
    User& create(const PendingRegistration& p) {
        User u;
        u.id = nextId_++;
        u.name = p.name;
        u.phone = p.phone;
        u.password = p.password;
        return users_.insert(u.id, u).value();
    }

    // A code is "sent" to a phone or an address; the demo always sends demoOtp.
    void sendCode(const QString& to) { codes_.insert(to, QString::fromLatin1(demoOtp)); }
    // A match removes the code, so it works once; a wrong code leaves the stored one in place for
    // another try.
    bool takeCode(const QString& to, const QString& code) {
        auto it = codes_.find(to);
        if (it == codes_.end() || *it != code) return false;
        codes_.erase(it);
        return true;
    }

    QHash<qint64, User> users_;
    QHash<QString, qint64> tokens_;
    QHash<QString, QString> codes_;                      // phone or e-mail -> code
    QHash<QString, PendingRegistration> registrations_;  // registration token -> data
    // Starts well above demoUserId, 1, so created users get 100, 101 and so on without replacing
    // the demo user.
    qint64 nextId_ = 100;
};

Json countries() {
    // The Uzbek name serves both as name and as the uz entry of localized_names.
    const auto country = [](int id, const char* iso2, const char* name, const char* ru, const char* code) {
        return Json{{"id", id}, {"iso2", iso2}, {"name", name},
                    {"localized_names", {{"uz", name}, {"ru", ru}}}, {"calling_codes", Json::array({code})}};
    };
    return Json{{"data",
                 {{"countries",
                   Json::array({country(1, "UZ", "O\u2018zbekiston", "Узбекистан", "998"),
                                country(2, "KG", "Qirg\u2018iziston", "Кыргызстан", "996"),
                                country(3, "KZ", "Qozog\u2018iston", "Казахстан", "7"),
                                country(4, "TJ", "Tojikiston", "Таджикистан", "992"),
                                country(5, "RU", "Rossiya", "Россия", "7"),
                                country(6, "TR", "Turkiya", "Турция", "90")})}}}};
}

}  // namespace

std::shared_ptr<DemoAuth> installDemoAuth(FakeServer& server) {
    auto st = std::make_shared<DemoAuthImpl>();
    // The handlers own the state: it lives as long as the routes do.
    const auto on = [&server, st](QByteArray method, QString path, auto handler) {
        // The route copies st and handler, because on and its arguments are gone once this
        // function returns.
        server.handle(std::move(method), path, [st, handler](const Request& r) { return handler(*st, r); });
    };

    on("POST", u"api/mobile/login"_s, [](DemoAuthImpl& a, const Request& r) { return a.login(r); });

    on("POST", u"api/mobile/otp/generate"_s, [](DemoAuthImpl& a, const Request& r) {
        const QString phone = text(r.json(), "phone_number");
        if (phone.isEmpty()) return invalid("Telefon raqam kiritilmagan", "phone_number");
        // A phone without an account gets a code too; otp/login sorts out afterwards whether a
        // user or a waiting sign-up matches it.
        a.sendCode(phone);
        return Reply::json(200, Json{{"data", {{"success", true}}}, {"message", "SMS kod yuborildi"}});
    });

    // Signs in a known user, or completes a sign-up that waits for its code.
    on("POST", u"api/mobile/otp/login"_s, [](DemoAuthImpl& a, const Request& r) {
        const Json body = r.json();
        const QString phone = text(body, "phone_number");
        // The code is used up here, even if no user or sign-up turns up and the answer is 404.
        if (!a.takeCode(phone, text(body, "otp"))) return invalid("SMS kod noto'g'ri", "otp");
        if (User* u = a.byPhone(phone)) return a.signedIn(*u);
        // This request carries no registration token, so the waiting sign-up is searched by phone.
        for (auto it = a.registrations_.begin(); it != a.registrations_.end(); ++it) {
            if (it->phone != phone) continue;
            // Copied out, since erase destroys the entry that it points to.
            const PendingRegistration p = *it;
            a.registrations_.erase(it);
            return a.signedIn(a.create(p));
        }
        return Reply::json(404, Json{{"message", "Foydalanuvchi topilmadi"}});
    });

    on("POST", u"api/mobile/register"_s, [](DemoAuthImpl& a, const Request& r) {
        const Json body = r.json();
        PendingRegistration p{text(body, "name"), text(body, "phone_number"), text(body, "password")};
        // trimmed serves the test alone; the name is stored as sent.
        if (p.name.trimmed().isEmpty()) return invalid("Ism kiritilmagan", "name");
        if (p.phone.isEmpty()) return invalid("Telefon raqam kiritilmagan", "phone_number");
        if (p.password.size() < 6) return invalid("Parol kamida 6 ta belgidan iborat bo'lishi kerak", "password");
        if (p.password != text(body, "password_confirmation")) return invalid("Parollar mos emas", "password");
        if (a.byPhone(p.phone)) return invalid("Bu telefon raqam allaqachon ro'yxatdan o'tgan", "phone_number");
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Reached after the checks above, so a refused sign-up leaves no entry and sends no code.
        a.registrations_.insert(token, p);
        a.sendCode(p.phone);
        return Reply::json(200, Json{{"data",
                                      {{"otp_required", true},
                                       {"registration_token", s(token)},
                                       {"message", "SMS kod yuborildi"}}}});
    });

    on("POST", u"api/mobile/register/complete"_s, [](DemoAuthImpl& a, const Request& r) {
        auto it = a.registrations_.find(text(r.json(), "registration_token"));
        if (it == a.registrations_.end()) return invalid("Ro'yxatdan o'tish muddati tugagan", "registration_token");
        const PendingRegistration p = *it;
        // Removed before the phone check, so the registration token is spent even when the answer
        // is a refusal.
        a.registrations_.erase(it);
        // Two sign-ups for one phone can wait under two tokens; once the first creates the user,
        // the second ends here.
        if (a.byPhone(p.phone)) return invalid("Bu telefon raqam allaqachon ro'yxatdan o'tgan", "phone_number");
        return a.signedIn(a.create(p));
    });

    on("POST", u"api/mobile/check-referal"_s, [](DemoAuthImpl&, const Request& r) {
        // Case is ignored, so "demo" also matches; the answer gives the code in its own spelling.
        if (text(r.json(), "code").compare(QString::fromLatin1(DemoAuth::demoReferralCode), Qt::CaseInsensitive) != 0)
            return Reply::json(404, Json{{"message", "Taklif kodi topilmadi"}});
        return Reply::json(200, Json{{"data",
                                      {{"code", DemoAuth::demoReferralCode},
                                       {"name", "Demo Do'kon:1"},
                                       {"source", "user"},
                                       {"discount", 10},
                                       {"owner_id", DemoAuth::demoUserId},
                                       {"is_active", true},
                                       {"user_type", "OWNER"}}}});
    });

    on("POST", u"api/mobile/users/forgot-password"_s, [](DemoAuthImpl& a, const Request& r) {
        const QString phone = text(r.json(), "phone_number");
        if (!a.byPhone(phone)) return Reply::json(404, Json{{"message", "Foydalanuvchi topilmadi"}});
        a.sendCode(phone);
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    on("POST", u"api/mobile/users/forgot-password-email"_s, [](DemoAuthImpl& a, const Request& r) {
        const QString email = text(r.json(), "email");
        if (!a.byEmail(email)) return Reply::json(404, Json{{"message", "Foydalanuvchi topilmadi"}});
        // The key is lower case here and in change-password-email, so a code is found whichever
        // case the address was typed in.
        a.sendCode(email.toLower());
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    on("POST", u"api/mobile/users/change-password"_s, [](DemoAuthImpl& a, const Request& r) {
        const Json body = r.json();
        const QString phone = text(body, "phone_number");
        User* u = a.byPhone(phone);
        if (!u) return Reply::json(404, Json{{"message", "Foydalanuvchi topilmadi"}});
        const QString password = text(body, "new_password");
        if (password.size() < 6) return invalid("Parol kamida 6 ta belgidan iborat bo'lishi kerak", "new_password");
        // Comes last because takeCode removes the code: a password that is too short leaves it
        // usable for the next attempt.
        if (!a.takeCode(phone, text(body, "otp"))) return invalid("SMS kod noto'g'ri", "otp");
        u->password = password;
        // The phone reset signs the user in at once, while the e-mail reset answers success
        // without a token.
        return a.signedIn(*u);
    });

    on("POST", u"api/mobile/users/change-password-email"_s, [](DemoAuthImpl& a, const Request& r) {
        const Json body = r.json();
        const QString email = text(body, "email");
        User* u = a.byEmail(email);
        if (!u) return Reply::json(404, Json{{"message", "Foydalanuvchi topilmadi"}});
        const QString password = text(body, "new_password");
        if (password.size() < 6) return invalid("Parol kamida 6 ta belgidan iborat bo'lishi kerak", "new_password");
        if (!a.takeCode(email.toLower(), text(body, "otp"))) return invalid("Kod noto'g'ri", "otp");
        u->password = password;
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    on("PUT", u"api/mobile/users/update-terms/{id}"_s, [](DemoAuthImpl& a, const Request& r) {
        const std::optional<qint64> id = a.userIdOf(r);
        if (!id) return Reply::json(401, Json{{"message", "Unauthenticated."}});
        // The token's user has to be the one in the path; the compare is on text, so "01" does not
        // equal "1".
        if (r.params.value(u"id"_s) != QString::number(*id)) return Reply::json(403, Json{{"message", "Forbidden"}});
        a.users_[*id].acceptedTerms = true;
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    on("GET", u"api/mobile/users/info"_s, [](DemoAuthImpl& a, const Request& r) {
        const std::optional<qint64> id = a.userIdOf(r);
        if (!id) return Reply::json(401, Json{{"message", "Unauthenticated."}});
        const User& u = a.users_[*id];
        // Both policy and terms report the one acceptedTerms flag. onboardingQuizOf is read per
        // request, so it may be set after the routes; calling it while unset would throw, hence
        // the fallback.
        return Reply::json(200, Json{{"data",
                                      {{"id", u.id},
                                       {"name", s(u.name)},
                                       {"phone_number", s(u.phone)},
                                       {"accepted_policy", u.acceptedTerms},
                                       {"accepted_terms", u.acceptedTerms},
                                       {"onboarding_quiz", a.onboardingQuizOf ? a.onboardingQuizOf(u.id)
                                                                              : Json{{"should_show_quiz", false},
                                                                                     {"is_existing_user", true}}}}}});
    });

    server.reply("GET", u"api/mobile/countries"_s, Reply::json(200, countries()));
    return st;
}

}  // namespace devserver
