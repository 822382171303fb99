#pragma once
// A write whose answer was lost is settled before anything is offered again. A time-out or a cut
// connection after the request went out (ApiFailure::uncertain) says nothing about the record:
// sending again may record it twice. So the service is asked whether the record is there (what
// the write would have made, read back), and only a read that shows it is not lets the form send
// again. A read that fails too leaves the write unsettled: the caller keeps it (see
// core/storage/unsettled_writes.h) and offers to check again, never to send again.
#include "core/network/api_result.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

enum class WriteState {
    done,       // the service answered: recorded
    refused,    // the service answered: not recorded
    found,      // the answer was lost; the record is on the service
    notMade,    // the answer was lost; the record is not on the service: it may be sent again
    unsettled,  // the answer was lost and the check failed too
};

template <class T>
struct SettledWrite {
    WriteState state = WriteState::refused;
    std::optional<T> value;             // done: the answer; found: the record read back
    std::optional<ApiFailure> failure;  // refused: the service's; notMade, unsettled: the lost answer's

    bool recorded() const { return state == WriteState::done || state == WriteState::found; }
    // Whether the form may offer to send the same again.
    bool mayResend() const { return state == WriteState::refused || state == WriteState::notMade; }
};

// The check: the record when it is on the service, nothing when it is not, a failure when the
// service could not be asked.
template <class T>
using FindWritten = std::function<QCoro::Task<ApiResult<std::optional<T>>>()>;

// Settles a write whose answer was lost: asks the service whether its record is there.
template <class T>
QCoro::Task<SettledWrite<T>> settleLostWrite(FindWritten<T> find, ApiFailure lost) {
    ApiResult<std::optional<T>> read = co_await find();
    if (read.isFailure()) co_return SettledWrite<T>{WriteState::unsettled, std::nullopt, std::move(lost)};
    if (read.data()) co_return SettledWrite<T>{WriteState::found, std::move(*read.data()), std::nullopt};
    co_return SettledWrite<T>{WriteState::notMade, std::nullopt, std::move(lost)};
}

// Sends once; a lost answer is settled by the check, never by sending again.
template <class T>
QCoro::Task<SettledWrite<T>> settleWrite(std::function<QCoro::Task<ApiResult<T>>()> send, FindWritten<T> find) {
    ApiResult<T> sent = co_await send();
    if (sent.isSuccess()) co_return SettledWrite<T>{WriteState::done, sent.takeData(), std::nullopt};
    if (!sent.failure().uncertain) co_return SettledWrite<T>{WriteState::refused, std::nullopt, sent.failure()};
    co_return co_await settleLostWrite<T>(std::move(find), sent.failure());
}

// What a form says of a settled write that did not plainly succeed or fail, in the language of
// the interface now; empty for done and refused (the form shows those as it always did).
QString settledWriteMessage(WriteState state);
// Shown while the check runs.
QString settlingWriteMessage();
