#pragma once
// Watches one QNetworkReply: a time-out on the Clock or a cancel breaks it off, and the reason
// is recorded, since Qt reports its own abort and a deliberate one alike (OperationCanceledError).
//
// The abort is queued, never run inside the caller's code, and the end of an aborted reply is
// handed on from the event loop: QNetworkReply::abort() emits finished() and then goes on using
// the reply, so a coroutine resumed there must not delete the reply or its manager. The clock is held through a QPointer, because a
// reply can outlive the container whose clock watches it (a download of a closed list); when the
// clock goes first, the reply is broken off as cancelled rather than left without time-outs.
#include "core/network/http_response.h"
#include "core/network/request_types.h"
#include "core/time/clock.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkReply;

namespace network {

class ReplyWatchdog {
public:
    // Holds the clock's real work while the reply runs (see Clock::RealWork).
    ReplyWatchdog(Clock& clock, QNetworkReply* reply);
    ~ReplyWatchdog();
    ReplyWatchdog(const ReplyWatchdog&) = delete;
    ReplyWatchdog& operator=(const ReplyWatchdog&) = delete;

    // (Re)starts the one time-out: after ms without another arm, the reply is aborted for why.
    // 0 or less leaves it without a time-out.
    void arm(qint64 ms, RequestErrorKind why);
    // Aborts the reply for why (once: the first reason is kept).
    void abortWith(RequestErrorKind why);
    // A cancel of the token aborts the reply as RequestErrorKind::cancel; an already cancelled
    // token does so at once.
    void follow(CancelToken token);
    // The reply has finished: no time-out, cancel or real work is held any longer.
    void finish();
    // Waits for the reply's end, then finish(). After an abort of the watchdog's, it resumes from
    // the event loop, once abort() has returned.
    QCoro::Task<void> ended();

    // Why the watchdog aborted the reply; none when it did not.
    RequestErrorKind reason() const { return reason_; }

private:
    QPointer<Clock> clock_;
    QPointer<QNetworkReply> reply_;
    RequestErrorKind reason_ = RequestErrorKind::none;
    Timer timer_;
    Clock::RealWork onTheWire_;
    QMetaObject::Connection clockGone_;
    std::optional<CancelToken> cancel_;
    int cancelId_ = 0;
};

}  // namespace network
