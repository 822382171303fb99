/*
 * Turns the three FAQ requests into typed results: each method builds a request and a parse
 * function and passes both to ApiClient::call(), which gives back the value or the failure. Both
 * loaders read entries through FaqItem::fromJson(), so the list and the detail follow the same
 * rules.
 */
#include "features/faq/data/faq_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace faq {

namespace {

QString faqPath(qint64 id) { return u"api/mobile/faqs/"_s + QString::number(id); }

}  // namespace

FaqItem FaqItem::fromJson(const Json& map) {
    strictjson::requireObject(map, "a question");
    (void)strictjson::text(map, "language");
    (void)strictjson::integer(map, "order");
    // The language and the order are read above only so that their types are checked; they are not
    // kept. The fields kept are optional, so callers must cope with an entry that lacks an id or
    // an answer.
    return {strictjson::integer(map, "id"), strictjson::text(map, "question"), strictjson::text(map, "answer"),
            strictjson::integer(map, "mobile_view_count")};
}

QCoro::Task<ApiResult<QList<FaqItem>>> FaqRepository::getFaqs(QString language) {
    // Only active entries are asked for; the filter is the service's work, and nothing is filtered
    // here.
    const Query query{{u"language"_s, language}, {u"active_only"_s, u"true"_s}};
    auto request = [query](RequestClient& c) { return c.get(u"api/mobile/faqs"_s, query); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "the answer");
        QList<FaqItem> out;
        const Json* list = strictjson::find(body, "data");
        // An absent list counts as no questions, whereas a "data" of another type is an error. One
        // bad entry fails the list as a whole.
        if (!list) return out;
        if (!list->is_array()) throw ParseError("\"data\" must be a list");
        for (const Json& item : *list) out.push_back(FaqItem::fromJson(item));
        return out;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<FaqItem>> FaqRepository::getFaqDetail(qint64 id) {
    auto request = [path = faqPath(id)](RequestClient& c) { return c.get(path); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "the answer");
        const Json* data = strictjson::object(body, "data");
        // Unlike the list, a single entry has no sensible empty form, so its absence is an error.
        if (!data) throw ParseError("\"data\" is required");
        return FaqItem::fromJson(*data);
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<void> FaqRepository::increaseMobileViewCount(qint64 id) {
    auto request = [path = faqPath(id) + u"/increase-mobile-view-count"_s](RequestClient& c) {
        return c.post(path, Json::object());
    };
    // The result is dropped, so a failed count stays unknown to the caller.
    auto ignored = [](const Json&) { return Unit{}; };
    (void)co_await api_.call(request, ignored);
}

const ServiceProvider<FaqRepository> faqRepositoryProvider([](Ref ref) {
    return std::make_unique<FaqRepository>(ref.read(apiClientProvider));
});

}  // namespace faq
