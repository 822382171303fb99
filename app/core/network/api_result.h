#pragma once
// The result of every repository call: the value, or an ApiFailure a page can show at once.
#include "shared/models/json.h"

#include <QtCore/qglobal.h>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>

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

// A value or a failure. Held as an optional beside the failure rather than in std::variant: every
// ApiResult<T> instantiated the variant's copy, move, assignment and visiting machinery, a large
// share of the code each unit compiled.
template <class T>
class ApiResult {
public:
    ApiResult(T value) : value_(std::move(value)) {}                 // NOLINT: implicit on purpose
    ApiResult(ApiFailure failure) : failure_(std::move(failure)) {}  // NOLINT

    static ApiResult success(T value) { return ApiResult(std::move(value)); }
    static ApiResult fail(ApiFailure failure) { return ApiResult(std::move(failure)); }

    bool isSuccess() const { return value_.has_value(); }
    bool isFailure() const { return !value_.has_value(); }
    // The value of a success (std::bad_optional_access for a failure).
    const T& data() const { return value_.value(); }
    T& data() { return value_.value(); }
    T takeData() { return std::move(value_.value()); }
    const ApiFailure& failure() const {
        Q_ASSERT(!value_);
        return failure_;
    }
    const T* dataIf() const { return value_ ? &*value_ : nullptr; }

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
    std::optional<T> value_;
    ApiFailure failure_;  // of a failure; empty beside a value
};
