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
#include <type_traits>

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

    // The user-facing message of an error body (a decoded JSON value; a text body is a string).
    static QString errorMessage(const Json& body);
    // A failed exchange as the failure a page shows.
    static ApiFailure failureOf(const HttpResponse& response);

private:
    RequestClient client_;
};

template <class Request, class Parse>
auto ApiClient::call(Request request, Parse parse) -> QCoro::Task<ApiResult<typename apidetail::Parsed<Parse>::type>> {
    using T = typename apidetail::Parsed<Parse>::type;
    HttpResponse response;
    const char* error = nullptr;
    std::string what;
    try {
        QCoro::Task<HttpResponse> pending = std::invoke(request, client_);
        response = co_await std::move(pending);
    } catch (const std::exception& e) {
        what = e.what();
        error = what.c_str();
    } catch (...) {
        error = "unknown exception";
    }
    if (error) co_return apidetail::parseFailure(error);
    if (!response.isSuccess()) co_return apidetail::requestFailure(response);
    if (!response.decodeError.isEmpty()) co_return apidetail::parseFailure(response.decodeError.toUtf8().constData());
    try {
        if constexpr (std::is_invocable_v<Parse&, const JsonText&>)
            if (response.jsonText) co_return ApiResult<T>(std::invoke(parse, JsonText{response.bytes}));
        if constexpr (std::is_invocable_v<Parse&, const Json&>)
            co_return ApiResult<T>(std::invoke(parse, response.json()));
        else
            co_return ApiResult<T>(std::invoke(parse, response.bytes));
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    co_return apidetail::parseFailure(what.c_str());
}
