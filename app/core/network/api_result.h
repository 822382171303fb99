#pragma once
// The result of every repository call: the value, or an ApiFailure a page can show at once.
#include "shared/models/json.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

enum class ApiFailureKind { timeout, network, validation, unauthorized, forbidden, notFound, server, unknown };

struct ApiFailure {
    ApiFailureKind kind = ApiFailureKind::unknown;
    QString message;
    std::optional<int> statusCode;
    // The decoded error body, or the error text of a parse failure (as a JSON string).
    std::shared_ptr<const Json> raw;
    // A write that went out and got no answer (a time-out or a broken connection): the service
    // may have recorded it, so a retry may record it twice.
    bool uncertain = false;

    // The fixed texts, in the language of the interface at the time of the failure.
    static QString genericMessage();
    static ApiFailure timeoutFailure();
    static ApiFailure networkFailure();
    static ApiFailure unknownFailure(QString message = genericMessage()) {
        return {ApiFailureKind::unknown, std::move(message), {}, {}};
    }

    // Equal kind, message and status (the raw body is not compared).
    bool operator==(const ApiFailure& o) const {
        return kind == o.kind && message == o.message && statusCode == o.statusCode;
    }
};

// The failure's message in the language of the interface now: the fixed texts of a time-out, a
// connection error and an unknown failure exist in both languages (a failure kept across a
// change of language is shown in the new one); a message of the service (sent in the language
// of the request) stays as it is. An uncertain failure says that the write may have been done.
QString localizedMessage(const ApiFailure& failure);

// "no value" for calls whose answer carries nothing the caller needs.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <class T>
class ApiResult {
public:
    ApiResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}               // NOLINT: implicit on purpose
    ApiResult(ApiFailure failure) : v_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

    static ApiResult success(T value) { return ApiResult(std::move(value)); }
    static ApiResult fail(ApiFailure failure) { return ApiResult(std::move(failure)); }

    bool isSuccess() const { return v_.index() == 0; }
    bool isFailure() const { return v_.index() == 1; }
    const T& data() const { return std::get<0>(v_); }
    T& data() { return std::get<0>(v_); }
    T takeData() { return std::move(std::get<0>(v_)); }
    const ApiFailure& failure() const { return std::get<1>(v_); }
    const T* dataIf() const { return std::get_if<0>(&v_); }

    template <class S, class F>
    auto when(S&& success, F&& failure) const {
        if (isSuccess()) return success(data());
        return failure(this->failure());
    }

    // A result of another type with the same failure.
    template <class Fn>
    auto map(Fn&& fn) const -> ApiResult<std::invoke_result_t<Fn, const T&>> {
        if (isSuccess()) return fn(data());
        return failure();
    }

private:
    std::variant<T, ApiFailure> v_;
};
