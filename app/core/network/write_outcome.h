#pragma once
// What a write ended with, as a controller hands it to its page: the status the page branches
// on, what the write gave back (a new id, say) and, when the service refused it or its answer
// was lost, the failure. A controller makes no text: the page turns the status and the failure
// into words (`localizedMessage` for the failure), in the language shown at that moment.
#include "core/network/api_result.h"

#include <optional>
#include <utility>

template <class Status, class Value = Unit>
struct WriteOutcome {
    Status status{};
    Value value{};
    std::optional<ApiFailure> failure;

    static WriteOutcome of(Status status, Value value = {}) { return {status, std::move(value), std::nullopt}; }
    static WriteOutcome failed(Status status, ApiFailure failure) { return {status, {}, std::move(failure)}; }

    // The failure may have been recorded by the service (its answer was lost).
    bool uncertain() const { return failure && failure->uncertain; }
    bool operator==(const WriteOutcome&) const = default;
};
