#pragma once
// The REST client every repository holds. call(request, parse) runs the request step on the
// shared request client and the parse step on the decoded body, and turns every outcome into
// an ApiResult: no request failure and no parse error reaches the caller as an exception.
//
//   auto request = [](RequestClient& c) { return c.get(u"api/mobile/shops/user-shops"_s); };
//   ApiResult<UserShops> r = co_await api.call(request, &UserShops::fromJson);
#include "core/network/api_result.h"
#include "core/network/http_response.h"
#include "core/network/request_client.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// A success's JSON body left undecoded (RequestOptions::jsonText), for a parse step that reads
// the text as the parser goes. Such a step also takes const Json&, for the answers still decoded
// (an empty one, or one that came as another type than JSON).
struct JsonText {
    const QByteArray& bytes;
};

namespace apidetail {
template <class Parse, bool = std::is_invocable_v<Parse&, const Json&>>
struct Parsed {
    using type = std::remove_cvref_t<std::invoke_result_t<Parse&, const Json&>>;
};
// A parse step may take the raw bytes instead (byte responses).
template <class Parse>
struct Parsed<Parse, false> {
    using type = std::remove_cvref_t<std::invoke_result_t<Parse&, const QByteArray&>>;
};

// A debug line shows at most this much of a body or an error text.
inline constexpr qsizetype maxLoggedChars = 2000;
// The first maxLoggedChars of text, and how much was left out.
QString logExcerpt(const QString& text);

// Writes "API error: ..." and maps the failure.
ApiFailure requestFailure(const HttpResponse& response);
// Writes "Parse error: ..." and gives the unknown failure with the error as raw value.
ApiFailure parseFailure(const char* what);
// The failure of a successful answer whose body could not be read (it did not decode, or the
// parse step refused it): uncertain when the request was a write.
ApiFailure unreadableAnswer(const HttpResponse& response, ApiFailure failure);

// What call() does before its parse step, the same for every result type: runs the request step
// and gives the successful answer, or the failure the caller sees (a request step that throws, a
// failed exchange, a body that did not decode). Kept out of the template, so that each call site
// compiles only a small coroutine and its parse.
struct Answer {
    HttpResponse response;
    std::optional<ApiFailure> failure;
};
using RequestStep = std::function<QCoro::Task<HttpResponse>(RequestClient&)>;
// undecoded: a JSON answer of success is left in its bytes (see RequestClient::UndecodedJson).
QCoro::Task<Answer> exchange(RequestStep request, RequestClient* client, bool undecoded = false);

// Runs work on a worker of the global pool, held as the clock's real work, and resumes on the
// caller's thread when it ended.
QCoro::Task<void> onWorker(Clock& clock, std::function<void()> work);

// Decodes an answer left undecoded for a parse step that reads decoded JSON; false, with the
// reason, for a body that is no JSON.
bool decodeJsonText(HttpResponse& response, std::string* why);
// The same for a caller that judges the answer itself: a body that is no JSON leaves the answer
// as the transport leaves it (a null body and the reason in decodeError).
void decodeLeftText(HttpResponse& response);

// The parse step on a successful answer; an exception from it is a parse failure.
template <class T, class Parse>
ApiResult<T> parseAnswer(Parse& parse, const HttpResponse& response) {
    std::string what;
    try {
        if constexpr (std::is_invocable_v<Parse&, const JsonText&>)
            if (response.jsonText) return ApiResult<T>(std::invoke(parse, JsonText{response.bytes}));
        if constexpr (std::is_invocable_v<Parse&, const Json&>)
            return ApiResult<T>(std::invoke(parse, response.json()));
        else
            return ApiResult<T>(std::invoke(parse, response.bytes));
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    return parseFailure(what.c_str());
}

// parseAnswer on a worker: decodes what the exchange left undecoded first.
template <class T, class Parse>
ApiResult<T> parseAnswerOffThread(Parse& parse, HttpResponse& response) {
    if constexpr (!std::is_invocable_v<Parse&, const JsonText&> && std::is_invocable_v<Parse&, const Json&>) {
        if (response.jsonText) {
            std::string why;
            if (!decodeJsonText(response, &why)) return parseFailure(why.c_str());
        }
    }
    return parseAnswer<T>(parse, response);
}
}  // namespace apidetail

class ApiClient {
public:
    ApiClient(const Env& env, Clock& clock, const LocalStorage& storage);
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // The shared request client, for the few callers that read raw answers.
    RequestClient& client() { return client_; }

    // Set by the session: called after a 401 answer to the token in force.
    void setOnUnauthorized(std::function<void()> callback) { client_.setOnUnauthorized(std::move(callback)); }

    // request: RequestClient& -> QCoro::Task<HttpResponse>; parse: const Json& -> T (or
    // const QByteArray& -> T for a byte response; or also const JsonText& -> T, see JsonText).
    template <class Request, class Parse>
    auto call(Request request, Parse parse) -> QCoro::Task<ApiResult<typename apidetail::Parsed<Parse>::type>>;

    // call() for an answer that may be long (a list of many thousand rows): its JSON is decoded,
    // read by parse and freed on a worker thread, so the UI thread only sends and receives. parse
    // must touch nothing but its argument and what it holds by value.
    template <class Request, class Parse>
    auto callOffThread(Request request, Parse parse) -> QCoro::Task<ApiResult<typename apidetail::Parsed<Parse>::type>>;

    // For a caller of client() that judges the answer itself: a request sent while a
    // RequestClient::UndecodedJson stood is decoded here, and read(response) runs, on a worker,
    // as callOffThread does. read must touch nothing but its argument and what it holds by value.
    template <class Read>
    auto readOffThread(HttpResponse response, Read read)
        -> QCoro::Task<std::remove_cvref_t<std::invoke_result_t<Read&, const HttpResponse&>>>;

    // The user-facing message of an error body (a decoded JSON value; a text body is a string).
    static QString errorMessage(const Json& body);
    // A failed exchange as the failure a page shows.
    static ApiFailure failureOf(const HttpResponse& response);
    // A write that went out: without an answer that can be read, it may still have been recorded.
    static bool wroteWithoutAnswer(const HttpResponse& response);

    // How many answers were handed to a worker to be read so far: what a reader of long answers
    // promises the window (its tests ask it).
    qint64 answersReadOffThread() const { return handedToWorkers_; }

private:
    Clock& clock_;
    RequestClient client_;
    qint64 handedToWorkers_ = 0;
};

template <class Request, class Parse>
auto ApiClient::call(Request request, Parse parse) -> QCoro::Task<ApiResult<typename apidetail::Parsed<Parse>::type>> {
    using T = typename apidetail::Parsed<Parse>::type;
    QCoro::Task<apidetail::Answer> pending = apidetail::exchange(std::move(request), &client_);
    apidetail::Answer answer = co_await std::move(pending);
    if (answer.failure) co_return std::move(*answer.failure);
    ApiResult<T> parsed = apidetail::parseAnswer<T>(parse, answer.response);
    if (parsed.isFailure()) co_return apidetail::unreadableAnswer(answer.response, parsed.failure());
    co_return parsed;
}

template <class Request, class Parse>
auto ApiClient::callOffThread(Request request, Parse parse)
    -> QCoro::Task<ApiResult<typename apidetail::Parsed<Parse>::type>> {
    using T = typename apidetail::Parsed<Parse>::type;
    QCoro::Task<apidetail::Answer> pending = apidetail::exchange(std::move(request), &client_, true);
    apidetail::Answer answer = co_await std::move(pending);
    if (answer.failure) co_return std::move(*answer.failure);
    // Shared with the worker, which drops the answer's bytes and JSON before it ends.
    auto result = std::make_shared<std::optional<ApiResult<T>>>();
    auto response = std::make_shared<HttpResponse>(std::move(answer.response));
    std::function<void()> work = [result, response, parse = std::move(parse)]() mutable {
        ApiResult<T> parsed = apidetail::parseAnswerOffThread<T>(parse, *response);
        if (parsed.isFailure())
            result->emplace(apidetail::unreadableAnswer(*response, parsed.failure()));
        else
            result->emplace(std::move(parsed));
        *response = HttpResponse{};
    };
    ++handedToWorkers_;
    QCoro::Task<void> parsing = apidetail::onWorker(clock_, std::move(work));
    co_await std::move(parsing);
    co_return std::move(**result);
}

template <class Read>
auto ApiClient::readOffThread(HttpResponse response, Read read)
    -> QCoro::Task<std::remove_cvref_t<std::invoke_result_t<Read&, const HttpResponse&>>> {
    using T = std::remove_cvref_t<std::invoke_result_t<Read&, const HttpResponse&>>;
    auto result = std::make_shared<std::optional<T>>();
    auto answer = std::make_shared<HttpResponse>(std::move(response));
    std::function<void()> work = [result, answer, read = std::move(read)]() mutable {
        apidetail::decodeLeftText(*answer);
        result->emplace(std::invoke(read, std::as_const(*answer)));
        *answer = HttpResponse{};
    };
    ++handedToWorkers_;
    QCoro::Task<void> reading = apidetail::onWorker(clock_, std::move(work));
    co_await std::move(reading);
    co_return std::move(**result);
}
