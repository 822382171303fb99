#pragma once
// The REST calls of an AI import draft. Each gives the draft as the service returned it or a
// failure that keeps the service's error code beside its message; nothing is thrown.
#include "core/state/provider.h"
#include "features/ai_import/data/ai_import_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;
struct HttpResponse;

namespace ai_import {

struct AiImportFailure {
    int statusCode = 0;  // 0 without an answer
    std::optional<QString> code;
    std::optional<QString> message;

    bool isPriceChanged() const {
        return statusCode == 402 && code.value_or(QString()).contains(u"price_confirmation_required");
    }
    bool isInsufficientBalance() const { return statusCode == 402 && !isPriceChanged(); }

    // The failure of an error answer with this status and decoded body.
    static AiImportFailure of(int status, const Json* body);
};

struct AiImportResponse {
    std::optional<AiImportDraft> draft;
    std::optional<AiImportFailure> failure;
};

struct AiRowEdit {
    qint64 index = 0;
    std::shared_ptr<const Json> fields;  // an object, or none
    std::optional<bool> skip;
    Json toJson() const;
};

class AiImportRepository {
public:
    explicit AiImportRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<AiImportResponse> getDraft(QString draftId);
    // options: an object of option key to value, sent after "version" and "rows".
    QCoro::Task<AiImportResponse> patchDraft(QString draftId, Json options, QList<AiRowEdit> rows, qint64 version);
    QCoro::Task<AiImportResponse> extract(QString draftId, double maxCharge, QString requestId);
    QCoro::Task<AiImportResponse> confirm(QString draftId, double maxCharge, QString requestId, qint64 version);

    // The draft's path: the id is one segment, whatever an answer or a link put in it.
    static QString draftPath(const QString& draftId);
    // The response of one exchange.
    static AiImportResponse responseOf(const HttpResponse& response);

private:
    ApiClient& api_;
};

extern const ServiceProvider<AiImportRepository> aiImportRepositoryProvider;

}  // namespace ai_import
