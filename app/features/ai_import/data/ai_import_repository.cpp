/*
 * Turns each draft operation into one HTTP exchange and folds what comes back into an
 * AiImportResponse that holds either a draft or a failure. A public method builds the path and
 * body, wraps the request in a lambda and hands it to run, which checks the id, awaits the answer
 * and passes it to responseOf; an error answer goes on to AiImportFailure::of. Nothing is
 * remembered between calls but the reference to the client, so versions and request ids come from
 * the caller.
 */
#include "features/ai_import/data/ai_import_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/http_response.h"
#include "core/network/path_segment.h"
#include "shared/models/json_read.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <exception>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// A missing key and a value of another type both give nullopt, so a number or null under "code"
// counts as no code and the caller's next fallback gets its turn.
std::optional<QString> textAt(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void logFailure(const QString& what) { qDebug().noquote() << u"AI import failure: "_s + what; }

using Exchange = std::function<QCoro::Task<HttpResponse>(RequestClient&)>;

// A dot segment would climb out of drafts/ however it is encoded: such an id is not sent.
bool sendable(const QString& draftId) { return !draftId.isEmpty() && draftId != u"." && draftId != u".."; }

// draftId and exchange are taken by value so the coroutine frame owns them while it is suspended.
// The ApiClient is only referenced and must outlive the task.
QCoro::Task<AiImportResponse> run(ApiClient& api, QString draftId, Exchange exchange) {
    if (!sendable(draftId)) {
        logFailure(u"unusable draft id"_s);
        co_return AiImportResponse{{}, AiImportFailure{}};
    }
    try {
        // The request is built inside the try as well, so an exception from the lambda itself
        // becomes a failure just like one from the await.
        QCoro::Task<HttpResponse> pending = exchange(api.client());
        const HttpResponse response = co_await std::move(pending);
        co_return AiImportRepository::responseOf(response);
    } catch (const std::exception& e) {
        logFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        logFailure(u"unknown exception"_s);
    }
    // Only the two handlers fall through to here. What was thrown survives in the log line alone;
    // the caller sees status 0.
    co_return AiImportResponse{{}, AiImportFailure{}};
}

// A charge bound as the service quoted it: a whole amount goes as an integer.
Json chargeJson(double amount) { return jsonread::wholeOrFractionJson(amount); }

}  // namespace

// The code is looked for in three places, the most specific first:
// {"error":{"code":"a"},"code":"b"} gives "a", and {"error":"a"} gives "a" by the last lookup. A
// null or non-object body leaves just the status.
AiImportFailure AiImportFailure::of(int status, const Json* body) {
    AiImportFailure f;
    f.statusCode = status;
    if (!body || !body->is_object()) return f;
    const Json& b = *body;
    if (auto e = b.find("error"); e != b.end() && e->is_object()) f.code = textAt(*e, "code");
    if (!f.code) f.code = textAt(b, "code");
    if (!f.code) f.code = textAt(b, "error");
    if (auto errors = b.find("errors"); errors != b.end() && errors->is_object()) {
        for (const auto& [key, value] : errors->items()) {
            if (value.is_array() && !value.empty() && value.front().is_string()) {
                f.message = QString::fromStdString(value.front().get<std::string>());
                break;
            }
        }
    }
    // "message" is read only when "errors" gave no text, and a machine word in it is taken for a
    // code: " draft.locked " becomes the code draft.locked, while "Draft is locked" has a capital
    // and blanks and stays a message. Beside a code already found, the machine word is dropped.
    if (!f.message) {
        if (auto m = textAt(b, "message")) {
            const QString trimmed = m->trimmed();
            static const QRegularExpression machineWord(u"^[a-z0-9_.]+$"_s);
            if (!trimmed.isEmpty()) {
                if (machineWord.match(trimmed).hasMatch()) {
                    if (!f.code) f.code = trimmed;
                } else {
                    f.message = trimmed;
                }
            }
        }
    }
    return f;
}

Json AiRowEdit::toJson() const {
    Json j = Json::object();
    j["index"] = index;
    if (fields) j["fields"] = *fields;
    // The optional is tested, not its value, so skip = false is sent and can undo an earlier skip;
    // an unset one leaves the member out.
    if (skip) j["skip"] = *skip;
    return j;
}

QString AiImportRepository::draftPath(const QString& draftId) {
    return u"api/mobile/ai-support/drafts/"_s + pathSegment(draftId);
}

AiImportResponse AiImportRepository::responseOf(const HttpResponse& response) {
    const int status = response.status.value_or(0);
    if (response.isSuccess()) {
        // A success status with a body that is no draft is still a failure: it keeps its status,
        // 200 for example, with neither code nor message.
        if (auto draft = AiImportDraft::tryParse(response.json())) return {std::move(draft), {}};
        return {{}, AiImportFailure{status, {}, {}}};
    }
    logFailure(response.errorText.isEmpty() ? u"status "_s + QString::number(status) : response.errorText);
    const Json* body = response.status && response.body ? response.body.get() : nullptr;
    return {{}, AiImportFailure::of(status, body)};
}

QCoro::Task<AiImportResponse> AiImportRepository::getDraft(QString draftId) {
    const QString path = draftPath(draftId);
    auto exchange = [path](RequestClient& c) { return c.get(path); };
    QCoro::Task<AiImportResponse> task = run(api_, draftId, exchange);
    co_return co_await std::move(task);
}

// Members are set in the order version, rows, options. An option key named "version" or "rows"
// would replace the value set before it, so options must not use those names.
QCoro::Task<AiImportResponse> AiImportRepository::patchDraft(QString draftId, Json options, QList<AiRowEdit> rows,
                                                             qint64 version) {
    Json body = Json::object();
    body["version"] = version;
    if (!rows.isEmpty()) {
        Json list = Json::array();
        for (const AiRowEdit& r : rows) list.push_back(r.toJson());
        body["rows"] = std::move(list);
    }
    if (options.is_object())
        for (const auto& [key, value] : options.items()) body[key] = value;
    const QString path = draftPath(draftId);
    auto exchange = [path, body](RequestClient& c) { return c.patch(path, body); };
    QCoro::Task<AiImportResponse> task = run(api_, draftId, exchange);
    co_return co_await std::move(task);
}

QCoro::Task<AiImportResponse> AiImportRepository::extract(QString draftId, double maxCharge, QString requestId) {
    const Json body{{"request_id", requestId.toStdString()}, {"max_charge", chargeJson(maxCharge)}};
    const QString path = draftPath(draftId) + u"/extract"_s;
    auto exchange = [path, body](RequestClient& c) {
        RequestOptions options;
        // The call may be charged up to max_charge, so the client must not repeat it by itself; a
        // failed attempt goes straight back to the caller.
        options.retry = false;
        return c.post(path, body, {}, options);
    };
    QCoro::Task<AiImportResponse> task = run(api_, draftId, exchange);
    co_return co_await std::move(task);
}

QCoro::Task<AiImportResponse> AiImportRepository::confirm(QString draftId, double maxCharge, QString requestId,
                                                          qint64 version) {
    const Json body{
        {"version", version}, {"request_id", requestId.toStdString()}, {"max_charge", chargeJson(maxCharge)}};
    const QString path = draftPath(draftId) + u"/confirm"_s;
    auto exchange = [path, body](RequestClient& c) {
        RequestOptions options;
        options.retry = false;
        return c.post(path, body, {}, options);
    };
    QCoro::Task<AiImportResponse> task = run(api_, draftId, exchange);
    co_return co_await std::move(task);
}

const ServiceProvider<AiImportRepository> aiImportRepositoryProvider([](Ref ref) {
    return std::make_unique<AiImportRepository>(ref.read(apiClientProvider));
});

}  // namespace ai_import
