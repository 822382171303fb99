/*
 * Supplies the questions shown before sign-up and converts them between JSON and their struct.
 * getQuestions opens the device preferences, then tries a fresh cache, the service, a stale cache
 * and the built-in set, in that order. The service's reply wraps its list in "data" while the
 * cache holds the bare list, but both pass through objectItems and fromJson, so they obey the same
 * type rules. The cached text and its time stamp lie under separate keys and are written one after
 * the other. The seen flag is handled by the functions of the onboarding gate.
 */
#include "features/onboarding/data/pre_auth_quiz.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/onboarding/device_prefs.h"
#include "features/onboarding/onboarding_gate.h"

#include <QtCore/QDebug>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Text, or nothing for an absent or null key; another type makes the item unreadable.
std::optional<QString> optText(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ParseError(std::string("pre-auth question: ") + key + " is not text");
    return QString::fromStdString(it->get<std::string>());
}

// Writes null for an absent text, which optText reads back as absent, so a question survives the
// trip through the cache unchanged.
Json jsonOf(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }

// For a language other than "ru" and "en" the pointer stays null and the Uzbek text is returned.
// Trimming only decides whether a text is blank: "   " falls back to Uzbek, while " a " is
// returned with its spaces.
QString pick(QStringView lang, const QString& uz, const std::optional<QString>& ru, const std::optional<QString>& en) {
    const std::optional<QString>* wanted = lang == u"ru" ? &ru : lang == u"en" ? &en : nullptr;
    if (wanted && *wanted && !(*wanted)->trimmed().isEmpty()) return **wanted;
    return uz;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later.
QString kindName(ApiFailureKind kind) {
    switch (kind) {
    case ApiFailureKind::timeout: return u"timeout"_s;
    case ApiFailureKind::network: return u"network"_s;
    case ApiFailureKind::validation: return u"validation"_s;
    case ApiFailureKind::unauthorized: return u"unauthorized"_s;
    case ApiFailureKind::forbidden: return u"forbidden"_s;
    case ApiFailureKind::notFound: return u"notFound"_s;
    case ApiFailureKind::server: return u"server"_s;
    case ApiFailureKind::unknown: break;
    }
    return u"unknown"_s;
}

// A non-object item is dropped alone, but a field of the wrong type throws and costs the whole
// list: [{"slug":"a"}, 7] gives one question, [{"slug":"a"}, {"slug":5}] gives none.
PreAuthQuizQuestions objectItems(const Json& list) {
    PreAuthQuizQuestions out;
    for (const Json& item : list)
        if (item.is_object()) out.push_back(PreAuthQuizQuestion::fromJson(item));
    return out;
}

}  // namespace

// Kind server, message "down" and status 500 give "ApiFailure(server, down, 500)"; without a
// status the last part is left out.
QString failureText(const ApiFailure& failure) {
    QString s = u"ApiFailure("_s + kindName(failure.kind) + u", "_s + failure.message;
    if (failure.statusCode) s += u", "_s + QString::number(*failure.statusCode);
    return s + u')';
}

// An absent slug, emoji, Uzbek title or Uzbek label becomes an empty string and does not reject
// the question, so {} yields a blank one.
PreAuthQuizQuestion PreAuthQuizQuestion::fromJson(const Json& o) {
    PreAuthQuizQuestion q;
    q.slug = optText(o, "slug").value_or(QString());
    q.emoji = optText(o, "emoji").value_or(QString());
    q.titleUz = optText(o, "title_uz").value_or(QString());
    q.titleRu = optText(o, "title_ru");
    q.titleEn = optText(o, "title_en");
    q.painLabelUz = optText(o, "pain_label_uz").value_or(QString());
    q.painLabelRu = optText(o, "pain_label_ru");
    q.painLabelEn = optText(o, "pain_label_en");
    return q;
}

Json PreAuthQuizQuestion::toJson() const {
    return Json{{"slug", slug.toStdString()},           {"emoji", emoji.toStdString()},
                {"title_uz", titleUz.toStdString()},    {"title_ru", jsonOf(titleRu)},
                {"title_en", jsonOf(titleEn)},          {"pain_label_uz", painLabelUz.toStdString()},
                {"pain_label_ru", jsonOf(painLabelRu)}, {"pain_label_en", jsonOf(painLabelEn)}};
}

QString PreAuthQuizQuestion::titleFor(QStringView lang) const { return pick(lang, titleUz, titleRu, titleEn); }

QString PreAuthQuizQuestion::painLabelFor(QStringView lang) const {
    return pick(lang, painLabelUz, painLabelRu, painLabelEn);
}

PreAuthQuizQuestions preAuthQuestionsFromJson(const Json& body) {
    if (!body.is_object()) return {};
    auto data = body.find("data");
    if (data == body.end()) return {};
    // This also catches {"data": null}: the key is present but holds no list, so it throws,
    // whereas {} gives an empty list.
    if (!data->is_array()) throw ParseError("pre-auth quiz: data is not a list");
    return objectItems(*data);
}

PreAuthQuizQuestions builtInPreAuthQuestions() {
    const auto q = [](const char* slug, const char* emoji, const char* tUz, const char* tRu, const char* tEn,
                      const char* pUz, const char* pRu, const char* pEn) {
        // Aggregate initialization goes by position, so the arguments must follow the field order
        // of the struct: slug, emoji, three titles, three labels. Swapping two languages would
        // still compile.
        return PreAuthQuizQuestion{QString::fromUtf8(slug), QString::fromUtf8(emoji), QString::fromUtf8(tUz),
                                   QString::fromUtf8(tRu),  QString::fromUtf8(tEn),   QString::fromUtf8(pUz),
                                   QString::fromUtf8(pRu),  QString::fromUtf8(pEn)};
    };
    return {q("clients_debts_manual_tracking", "📒", "Mijozlar qarzini qo'lda yozib, kuzatib borasizmi?",
              "Ведёте ли вы долги клиентов вручную?", "Do you manually track client debts?", "Mijozlar • Qarzlar",
              "Клиенты • Долги", "Clients • Debts"),
            q("suppliers_owed_amount_known", "📦", "Ta'minotchilarga qancha qarzingiz borligini bilasizmi?",
              "Всегда ли вы знаете, сколько должны поставщикам?", "Do you always know how much you owe suppliers?",
              "Ta'minotchilar • Qarzlar", "Поставщики • Долги", "Suppliers • Debts"),
            q("monthly_income_expense_tracked", "💰", "Oylik daromad va xarajatlaringizni aniq hisoblab borasizmi?",
              "Точно ли вы считаете доходы и расходы за месяц?", "Do you accurately track monthly income and expenses?",
              "Kassa • Moliya", "Касса • Финансы", "Cash • Finance"),
            q("stock_value_known", "🏬", "Nechi pullik mahsulotingiz borligini bilasizmi?",
              "Знаете ли вы, на какую сумму у вас товара?", "Do you know how much your stock is worth?",
              "Ombor • Mahsulot", "Склад • Товары", "Stock • Products")};
}

// Judges only whether the text can be used, not how old it is, so that getQuestions can still fall
// back on a stale cache. Missing, empty, malformed or question-free text all count as no cache.
std::optional<PreAuthQuizQuestions> PreAuthQuizRepository::readCache() const {
    const std::optional<QString> text = prefs_.readText(QString::fromLatin1(DevicePrefs::preAuthQuizCacheKey));
    if (!text || text->isEmpty()) return std::nullopt;
    try {
        const Json list = Json::parse(text->toStdString());
        if (!list.is_array()) return std::nullopt;
        PreAuthQuizQuestions questions = objectItems(list);
        if (questions.isEmpty()) return std::nullopt;
        return questions;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<PreAuthQuizQuestions> PreAuthQuizRepository::getQuestions() {
    // Reads yield nothing until the container is open, so without this wait an existing cache
    // would be missed.
    co_await prefs_.open();
    const std::optional<PreAuthQuizQuestions> cached = readCache();
    // Both conditions are needed: a fresh stamp beside unreadable text still leads to the service.
    if (cached && prefs_.isCacheFresh(QString::fromLatin1(DevicePrefs::preAuthQuizCacheTsKey), clock_.nowMs()))
        co_return PreAuthQuizQuestions(*cached);

    RequestOptions options;
    // The visitor has no session yet, so the request goes out without an Authorization header.
    options.auth = false;
    auto request = [options](RequestClient& c) { return c.get(u"api/mobile/pre-auth-quiz"_s, {}, options); };
    ApiResult<PreAuthQuizQuestions> r = co_await api_.call(request, &preAuthQuestionsFromJson);
    // An empty list is a success too, but storing it would replace usable questions with nothing,
    // so it takes the fallback path below.
    if (r.isSuccess() && !r.data().isEmpty()) {
        Json list = Json::array();
        for (const PreAuthQuizQuestion& q : r.data()) list.push_back(q.toJson());
        // The text goes before the stamp. If only the first write happens, the old stamp merely
        // causes another fetch; in the reverse order the old text would pass as fresh for a day.
        co_await prefs_.writeText(QString::fromLatin1(DevicePrefs::preAuthQuizCacheKey),
                                  QString::fromStdString(list.dump()));
        co_await prefs_.writeInt(QString::fromLatin1(DevicePrefs::preAuthQuizCacheTsKey), clock_.nowMs());
        co_return r.takeData();
    }
    if (r.isFailure()) qDebug().noquote() << u"pre-auth quiz fetch failure: "_s + failureText(r.failure());
    // Reached when the cache is readable but not fresh and the service gave no questions; old
    // questions are preferred to the built-in ones.
    if (cached) co_return PreAuthQuizQuestions(*cached);
    co_return builtInPreAuthQuestions();
}

QCoro::Task<bool> PreAuthQuizRepository::hasBeenSeen() { return preAuthQuizHasBeenSeen(prefs_); }

// Stores the flag only. The gate's markPreAuthQuizSeen also bumps the preferences revision, which
// makes shouldShowPreAuthQuizProvider compute again.
QCoro::Task<void> PreAuthQuizRepository::markSeen() { return markPreAuthQuizSeenInPrefs(prefs_); }

// The repository keeps plain references to these three objects, so they have to outlive it.
const ServiceProvider<PreAuthQuizRepository> preAuthQuizRepositoryProvider([](Ref ref) {
    return std::make_unique<PreAuthQuizRepository>(ref.read(apiClientProvider), ref.read(devicePrefsProvider),
                                                   ref.read(clockProvider));
});
