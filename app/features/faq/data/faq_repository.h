#pragma once
// The service's frequently asked questions: the list in a language, one entry, and the count of
// its views. The entry's reader is strict: a value of another type fails the whole answer.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace faq {

struct FaqItem {
    std::optional<qint64> id;
    std::optional<QString> question;
    std::optional<QString> answer;
    std::optional<qint64> mobileViewCount;
    bool operator==(const FaqItem&) const = default;
    static FaqItem fromJson(const Json& map);
};

class FaqRepository {
public:
    explicit FaqRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<QList<FaqItem>>> getFaqs(QString language);
    QCoro::Task<ApiResult<FaqItem>> getFaqDetail(qint64 id);
    // Waits for the answer and reads nothing of it.
    QCoro::Task<void> increaseMobileViewCount(qint64 id);

private:
    ApiClient& api_;
};

extern const ServiceProvider<FaqRepository> faqRepositoryProvider;

}  // namespace faq
