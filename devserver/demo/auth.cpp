/*
 * Registers the account routes on a kit and keeps their state in the DemoWorld: users, sign-ups
 * waiting to be confirmed, and codes stored by phone or e-mail. A sign-up is held under a random
 * token until otp/login or register/complete turns it into a user. Password resets first store a
 * code and later take it back together with the new password. Routes added with open need no
 * signed-in user, while handlers added with signedIn are given the user's id. Successful sign-ins
 * share demoSignInData, which issues the token.
 */
#include "devserver/demo/auth.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/onboarding.h"
#include "devserver/demo/world.h"

#include <QtCore/QUuid>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

Reply signedInAnswer(DemoWorld& world, const DemoUser& u) {
    return Reply::json(200, Json{{"data", demoSignInData(world, u.id)}});
}

Reply noSuchUser(const Request& r) { return demoMessage(r, 404, "Пользователь не найден", "Foydalanuvchi topilmadi"); }

// The field is a parameter because sign-up calls it "password" and the resets call it
// "new_password"; the error has to name the one that was sent.
Reply shortPassword(const Request& r, const char* field) {
    return demoInvalid(r, field, "Пароль должен содержать не менее 6 символов",
                       "Parol kamida 6 ta belgidan iborat bo'lishi kerak");
}

Reply phoneTaken(const Request& r) {
    return demoInvalid(r, "phone_number", "Этот номер телефона уже зарегистрирован",
                       "Bu telefon raqam allaqachon ro'yxatdan o'tgan");
}

// A code is "sent" to a phone or an address; the demo always sends the same one.
void sendCode(DemoWorld& world, const QString& to) { world.codes.insert(to, QString::fromLatin1(DemoAuth::demoOtp)); }

// A code works once: a match removes it, so the same code fails the second time until another is
// sent. A wrong code leaves the stored one in place, so the user can try again.
bool takeCode(DemoWorld& world, const QString& to, const QString& code) {
    auto it = world.codes.find(to);
    if (it == world.codes.end() || *it != code) return false;
    world.codes.erase(it);
    return true;
}

Json demoCountries() {
    const auto country = [](int id, const char* iso2, const char* name, const char* ru, const char* code) {
        return Json{{"id", id},
                    {"iso2", iso2},
                    {"name", name},
                    {"localized_names", {{"uz", name}, {"ru", ru}}},
                    {"calling_codes", Json::array({code})}};
    };
    // Calling codes don't identify a country, since "7" appears twice here; id and iso2 do.
    return Json{{"data",
                 {{"countries", Json::array({country(1, "UZ", "O\u2018zbekiston", "Узбекистан", "998"),
                                             country(2, "KG", "Qirg\u2018iziston", "Кыргызстан", "996"),
                                             country(3, "KZ", "Qozog\u2018iston", "Казахстан", "7"),
                                             country(4, "TJ", "Tojikiston", "Таджикистан", "992"),
                                             country(5, "RU", "Rossiya", "Россия", "7"),
                                             country(6, "TR", "Turkiya", "Турция", "90")})}}}};
}

}  // namespace

Json demoSignInData(DemoWorld& world, qint64 userId) {
    // userId must belong to an existing user, because operator[] on a Qt container inserts an
    // empty entry for an unknown key.
    const DemoUser& u = world.users[userId];
    const QString token = world.issueToken(u.id);
    return Json{{"token", token.toStdString()},
                {"user", {{"id", u.id}, {"name", u.name.toStdString()}, {"phone_number", u.phone.toStdString()}}},
                {"user_type", Json::array({"OWNER"})}};
}

Reply demoPasswordSignIn(DemoWorld& world, const Request& r) {
    const Json body = r.json();
    const std::optional<qint64> id =
        world.userWithPassword(demoField(body, "phone_number"), demoField(body, "password"));
    // An unknown phone and a wrong password get the same answer, under the phone field.
    if (!id)
        return demoInvalid(r, "phone_number", "Неверный номер телефона или пароль",
                           "Telefon raqam yoki parol noto'g'ri");
    return signedInAnswer(world, world.users[*id]);
}

void installDemoAuth(DemoKit& kit) {
    // A named function rather than a lambda, since the header also offers it to other callers.
    kit.open("POST", u"api/mobile/login"_s, demoPasswordSignIn);

    kit.open("POST", u"api/mobile/otp/generate"_s, [](DemoWorld& w, const Request& r) {
        const QString phone = demoField(r.json(), "phone_number");
        // The phone need not belong to a user: a code is stored for any number that isn't empty,
        // and otp/login decides later whose it is.
        if (phone.isEmpty())
            return demoInvalid(r, "phone_number", "Номер телефона не указан", "Telefon raqam kiritilmagan");
        sendCode(w, phone);
        return Reply::json(200, Json{{"data", {{"success", true}}},
                                     {"message", demoText(r, "SMS-код отправлен", "SMS kod yuborildi")}});
    });

    // Signs in a known user, or completes a sign-up that waits for its code.
    kit.open("POST", u"api/mobile/otp/login"_s, [](DemoWorld& w, const Request& r) {
        const Json body = r.json();
        const QString phone = demoField(body, "phone_number");
        // The code is taken before anyone is looked up, so a right code is spent even when the
        // request then ends in "user not found".
        if (!takeCode(w, phone, demoField(body, "otp")))
            return demoInvalid(r, "otp", "Неверный SMS-код", "SMS kod noto'g'ri");
        // An existing user comes before a waiting sign-up with the same phone.
        if (DemoUser* u = w.userByPhone(phone)) return signedInAnswer(w, *u);
        // Waiting sign-ups are keyed by their token, so finding one by phone means going through
        // them.
        for (auto it = w.registrations.begin(); it != w.registrations.end(); ++it) {
            if (it->phone != phone) continue;
            // Copied because erase destroys the entry and the fields are still needed to add the
            // user. Returning straight after also keeps the loop from using the erased iterator.
            const DemoRegistration p = *it;
            w.registrations.erase(it);
            return signedInAnswer(w, w.addUser(p.name, p.phone, p.password));
        }
        return noSuchUser(r);
    });

    kit.open("POST", u"api/mobile/register"_s, [](DemoWorld& w, const Request& r) {
        const Json body = r.json();
        DemoRegistration p{demoField(body, "name"), demoField(body, "phone_number"), demoField(body, "password")};
        // Trimmed for this check only: a name of spaces is refused, any other is kept as typed.
        if (p.name.trimmed().isEmpty()) return demoInvalid(r, "name", "Имя не указано", "Ism kiritilmagan");
        if (p.phone.isEmpty())
            return demoInvalid(r, "phone_number", "Номер телефона не указан", "Telefon raqam kiritilmagan");
        // Six characters are enough; five are refused.
        if (p.password.size() < 6) return shortPassword(r, "password");
        if (p.password != demoField(body, "password_confirmation"))
            return demoInvalid(r, "password", "Пароли не совпадают", "Parollar mos emas");
        if (w.userByPhone(p.phone)) return phoneTaken(r);
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // No user exists yet. The details wait here under the new token, and the phone stays free
        // until the sign-up is completed.
        w.registrations.insert(token, p);
        // Stored like any sign-in code, which is why otp/login can finish this sign-up as well.
        sendCode(w, p.phone);
        return Reply::json(200, Json{{"data",
                                      {{"otp_required", true},
                                       {"registration_token", token.toStdString()},
                                       {"message", demoText(r, "SMS-код отправлен", "SMS kod yuborildi")}}}});
    });

    kit.open("POST", u"api/mobile/register/complete"_s, [](DemoWorld& w, const Request& r) {
        auto it = w.registrations.find(demoField(r.json(), "registration_token"));
        // A token that was already used ends up here too, since completing a sign-up removes it.
        if (it == w.registrations.end())
            return demoInvalid(r, "registration_token", "Срок регистрации истёк", "Ro'yxatdan o'tish muddati tugagan");
        // Copied before erase, which would leave the iterator pointing at nothing.
        const DemoRegistration p = *it;
        w.registrations.erase(it);
        // Checked again because the phone may have been registered since this sign-up began, for
        // instance through a second one for the same number. The waiting entry is already gone by
        // then, so the user has to start over.
        if (w.userByPhone(p.phone)) return phoneTaken(r);
        return signedInAnswer(w, w.addUser(p.name, p.phone, p.password));
    });

    kit.open("POST", u"api/mobile/check-referal"_s, [](DemoWorld&, const Request& r) {
        // Letter case is ignored, so "demo" is accepted like "DEMO". The answer is fixed and
        // nothing is recorded in the world.
        if (demoField(r.json(), "code").compare(QString::fromLatin1(DemoAuth::demoReferralCode), Qt::CaseInsensitive) !=
            0)
            return demoMessage(r, 404, "Код приглашения не найден", "Taklif kodi topilmadi");
        return Reply::json(200, Json{{"data",
                                      {{"code", DemoAuth::demoReferralCode},
                                       {"name", "Demo Do'kon:1"},
                                       {"source", "user"},
                                       {"discount", 10},
                                       {"owner_id", DemoAuth::demoUserId},
                                       {"is_active", true},
                                       {"user_type", "OWNER"}}}});
    });

    kit.open("POST", u"api/mobile/users/forgot-password"_s, [](DemoWorld& w, const Request& r) {
        const QString phone = demoField(r.json(), "phone_number");
        // Unlike otp/generate, a reset sends a code only to a phone that already has a user.
        if (!w.userByPhone(phone)) return noSuchUser(r);
        sendCode(w, phone);
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    kit.open("POST", u"api/mobile/users/forgot-password-email"_s, [](DemoWorld& w, const Request& r) {
        const QString email = demoField(r.json(), "email");
        if (!w.userByEmail(email)) return noSuchUser(r);
        // The code is stored under the address in lower case. change-password-email lowers it in
        // the same way before taking the code, so the two requests may differ in case; changing
        // one side alone would break the match.
        sendCode(w, email.toLower());
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    kit.open("POST", u"api/mobile/users/change-password"_s, [](DemoWorld& w, const Request& r) {
        const Json body = r.json();
        const QString phone = demoField(body, "phone_number");
        DemoUser* u = w.userByPhone(phone);
        if (!u) return noSuchUser(r);
        const QString password = demoField(body, "new_password");
        // Has to stand before takeCode: a password that is too short is then refused without
        // spending the code, and the user can send a longer one with the same code.
        if (password.size() < 6) return shortPassword(r, "new_password");
        if (!takeCode(w, phone, demoField(body, "otp")))
            return demoInvalid(r, "otp", "Неверный SMS-код", "SMS kod noto'g'ri");
        u->password = password;
        // A reset by phone also signs the user in, so the answer carries a new token.
        return signedInAnswer(w, *u);
    });

    kit.open("POST", u"api/mobile/users/change-password-email"_s, [](DemoWorld& w, const Request& r) {
        const Json body = r.json();
        const QString email = demoField(body, "email");
        DemoUser* u = w.userByEmail(email);
        if (!u) return noSuchUser(r);
        const QString password = demoField(body, "new_password");
        if (password.size() < 6) return shortPassword(r, "new_password");
        // Last of the checks for the same reason as in the reset by phone: taking the code uses it
        // up.
        if (!takeCode(w, email.toLower(), demoField(body, "otp")))
            return demoInvalid(r, "otp", "Неверный код", "Kod noto'g'ri");
        u->password = password;
        // Only confirms the change; unlike the reset by phone it gives no token, so the user signs
        // in afterwards.
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    kit.signedIn("PUT", u"api/mobile/users/update-terms/{id}"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        // Users may accept the terms only for themselves. The ids are compared as text, so "07"
        // does not pass for user 7.
        if (r.params.value(u"id"_s) != QString::number(user))
            return demoMessage(r, 403, "Доступ запрещён", "Ruxsat berilmagan");
        w.users[user].acceptedTerms = true;
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    kit.signedIn("GET", u"api/mobile/users/info"_s, [](DemoWorld& w, const Request&, qint64 user) {
        const DemoUser& u = w.users[user];
        // Whoever has a seat is reported as a seller, everyone else as an owner.
        const bool seller = demoSeatOf(u.id) != nullptr;
        // A missing photo is sent as null, not as an empty string. accepted_policy and
        // accepted_terms both come from the single flag that update-terms sets.
        Json data{{"id", u.id},
                  {"name", u.name.toStdString()},
                  {"phone_number", u.phone.toStdString()},
                  {"image", u.photoUrl.isEmpty() ? Json(nullptr) : Json(u.photoUrl.toStdString())},
                  {"is_verified_phone", u.phoneVerified},
                  {"google_email", nullptr},
                  {"google_linked", false},
                  {"telegram_connected", u.telegramConnected},
                  {"is_seller_active", seller},
                  {"owner_phone", nullptr},
                  {"accepted_policy", u.acceptedTerms},
                  {"accepted_terms", u.acceptedTerms},
                  {"onboarding_quiz", demoOnboardingQuizOf(w, u.id)}};
        // For other users the "inviter" key is absent altogether, not null.
        if (u.id == demoUserId)
            data["inviter"] = {{"id", 7},
                               {"name", "Bobur Qodirov"},
                               {"phone_number", "+998901234500"},
                               {"businessName", "Bobur Savdo"}};
        // user_type stands beside "data" here, whereas a sign-in answer has it inside "data" and
        // as an array.
        return Reply::json(200, Json{{"user_type", seller ? "SELLER" : "OWNER"}, {"data", data}});
    });

    // Open, so the list can be loaded before anyone has signed in.
    kit.open("GET", u"api/mobile/countries"_s,
             [](DemoWorld&, const Request&) { return Reply::json(200, demoCountries()); });
}

}  // namespace devserver
