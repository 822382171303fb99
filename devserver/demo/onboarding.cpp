/*
 * Serves the questionnaire shown before sign-in, the onboarding quiz texts and the storing of the
 * quiz answers. The texts are JSON built anew for each request from literals, so the only state is
 * quizAnswers in DemoWorld. The answers handler writes an entry there under the user's id, and
 * demoOnboardingQuizOf reads it back to tell whether the quiz is still due. Posting valid answers
 * is thus what stops the demo account from being asked again.
 */
#include "devserver/demo/onboarding.h"

#include "devserver/demo/auth.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

Json demoPreAuthQuestions() {
    // All eight arguments are plain texts, so a swapped pair still compiles and only shows up as
    // the wrong language on screen. Keep the order Uzbek, Russian, English, first for the title
    // and then for the pain label.
    const auto q = [](const char* slug, const char* emoji, const char* uz, const char* ru, const char* en,
                      const char* painUz, const char* painRu, const char* painEn) {
        return Json{{"slug", slug},   {"emoji", emoji},          {"title_uz", uz},          {"title_ru", ru},
                    {"title_en", en}, {"pain_label_uz", painUz}, {"pain_label_ru", painRu}, {"pain_label_en", painEn}};
    };
    return Json{
        {"data",
         Json::array(
             {q("clients_debts_manual_tracking", "📒", "Mijozlar qarzini qo'lda yozib, kuzatib borasizmi?",
                "Ведёте ли вы долги клиентов вручную?", "Do you manually track client debts?", "Mijozlar • Qarzlar",
                "Клиенты • Долги", "Clients • Debts"),
              q("suppliers_owed_amount_known", "📦", "Ta'minotchilarga qancha qarzingiz borligini bilasizmi?",
                "Всегда ли вы знаете, сколько должны поставщикам?", "Do you always know how much you owe suppliers?",
                "Ta'minotchilar • Qarzlar", "Поставщики • Долги", "Suppliers • Debts"),
              q("monthly_income_expense_tracked", "💰", "Oylik daromad va xarajatlaringizni aniq hisoblab borasizmi?",
                "Точно ли вы считаете доходы и расходы за месяц?",
                "Do you accurately track monthly income and expenses?", "Kassa • Moliya", "Касса • Финансы",
                "Cash • Finance"),
              q("stock_value_known", "🏬", "Nechi pullik mahsulotingiz borligini bilasizmi?",
                "Знаете ли вы, на какую сумму у вас товара?", "Do you know how much your stock is worth?",
                "Ombor • Mahsulot", "Склад • Товары", "Stock • Products")})}};
}

// Texts for two of the steps; the program's own texts stand in for the rest.
Json demoQuizContent() {
    const auto option = [](const char* value, const char* emoji, const char* uz, const char* ru, const char* helperUz,
                           const char* helperRu) {
        // Options carry Uzbek and Russian texts only; unlike the questions before sign-in, they
        // have no English keys.
        return Json{{"value", value}, {"emoji", emoji},        {"label_uz", uz},
                    {"label_ru", ru}, {"helper_uz", helperUz}, {"helper_ru", helperRu}};
    };
    // The option values of the first step, "biznes" and "mijoz", are the same two that the answers
    // handler accepts as account_type. A value added here must be added there too, or choosing it
    // is refused. Only this step has separate titles for existing users.
    return Json{
        {"data",
         Json::array(
             {Json{{"slug", "q1_account_type"},
                   {"title_uz", "Bexlorani nima uchun ishlatasiz?"},
                   {"title_ru", "Зачем вы используете Bexlora?"},
                   {"title_existing_uz", "Bexlorani asosan qanday ishlatasiz?"},
                   {"title_existing_ru", "Как вы в основном используете Bexlora?"},
                   {"subtitle_uz", "Keyin sozlamalardan o'zgartirish mumkin"},
                   {"subtitle_ru", "Можно изменить позже в настройках"},
                   {"options",
                    Json::array({option("biznes", "🏪", "Biznes", "Бизнес", "Do'konda mijozlar qarzini yuritaman",
                                        "Учёт долгов клиентов в магазине"),
                                 option("mijoz", "👤", "O'zim uchun", "Для себя",
                                        "Yaqinlarim bilan qarz hisobini olib boraman", "Учёт долгов с близкими")})}},
              Json{{"slug", "q4_acq_source"},
                   {"title_uz", "Bizni qayerdan topdingiz?"},
                   {"title_ru", "Откуда узнали о нас?"},
                   {"options", Json::array({option("word_of_mouth", "🤝", "Tavsiya orqali", "По рекомендации",
                                                   "Do'st yoki hamkasb maslahatiga", "Совет друга или коллеги"),
                                            option("social", "📱", "Ijtimoiy tarmoq", "Социальная сеть",
                                                   "Telegram, Instagram", "Telegram, Instagram")})}}})}};
}

bool isOneOfTexts(const Json& v, std::initializer_list<const char*> allowed) {
    // The type is tested first because reading a number, null or object as a string would throw. A
    // field that is absent reaches this function as null and so counts as not allowed.
    if (!v.is_string()) return false;
    for (const char* a : allowed)
        if (v.get<std::string>() == a) return true;
    return false;
}

}  // namespace

Json demoOnboardingQuizOf(const DemoWorld& world, qint64 userId) {
    // Only the demo account is asked, and only until it has answered; the other demo users
    // (sign-ups, linked accounts) go straight in.
    const bool due = userId == DemoAuth::demoUserId && !world.quizAnswers.contains(userId);
    // The two flags part ways once answers are stored: the demo account goes from true and true to
    // false and true, while another user gets false and false throughout.
    return Json{{"should_show_quiz", due}, {"is_existing_user", userId == DemoAuth::demoUserId}};
}

void installDemoOnboarding(DemoKit& kit) {
    // Registered as open, so the handler is given no user id, unlike the signed-in ones below.
    kit.open("GET", u"api/mobile/pre-auth-quiz"_s,
             [](DemoWorld&, const Request&) { return Reply::json(200, demoPreAuthQuestions()); });

    kit.signedIn("GET", u"api/mobile/onboarding/quiz/content"_s,
                 [](DemoWorld&, const Request&, qint64) { return Reply::json(200, demoQuizContent()); });

    kit.signedIn("POST", u"api/mobile/onboarding/quiz"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        const Json body = r.json();
        // The object test has to come first, since value() throws on JSON that is not an object.
        // Only account_type is checked; a body such as {"account_type": "other"} is refused and
        // nothing is stored, so the quiz stays due.
        if (!body.is_object() || !isOneOfTexts(body.value("account_type", Json()), {"biznes", "mijoz"}))
            return demoInvalid(r, "account_type", "Неверный тип аккаунта", "Hisob turi noto'g'ri");
        // The whole body is kept as JSON text, including fields that were not checked. For the due
        // flag only the presence of the key matters, not what the answers say.
        w.quizAnswers.insert(user, QByteArray::fromStdString(body.dump()));
        return Reply::json(200, Json{{"data", {{"success", true}}},
                                     {"message", demoText(r, "Ответы сохранены", "Javoblar saqlandi")}});
    });
}

}  // namespace devserver
