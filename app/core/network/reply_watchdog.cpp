#include "core/network/reply_watchdog.h"

#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace network {

ReplyWatchdog::ReplyWatchdog(Clock& clock, QNetworkReply* reply)
    : clock_(&clock), reply_(reply), onTheWire_(clock.realWork()) {
    // Connected to the reply, so that the connection goes with it too.
    clockGone_ = QObject::connect(&clock, &QObject::destroyed, reply, [this] { abortWith(RequestErrorKind::cancel); });
}

ReplyWatchdog::~ReplyWatchdog() { finish(); }

void ReplyWatchdog::arm(qint64 ms, RequestErrorKind why) {
    timer_.cancel();
    if (ms <= 0 || reason_ != RequestErrorKind::none || !clock_) return;
    timer_ = clock_->after(ms, [this, why] { abortWith(why); });
}

void ReplyWatchdog::abortWith(RequestErrorKind why) {
    if (reason_ != RequestErrorKind::none || !reply_) return;
    reason_ = why;
    timer_.cancel();
    QPointer<QNetworkReply> r = reply_;
    QMetaObject::invokeMethod(
        r,
        [r] {
            if (r && !r->isFinished()) r->abort();
        },
        Qt::QueuedConnection);
}

void ReplyWatchdog::follow(CancelToken token) {
    if (cancel_) cancel_->unsubscribe(cancelId_);
    cancel_ = token;
    cancelId_ = cancel_->subscribe([this] { abortWith(RequestErrorKind::cancel); });
    if (token.isCancelled()) abortWith(RequestErrorKind::cancel);
}

QCoro::Task<void> ReplyWatchdog::ended() {
    if (QNetworkReply* reply = reply_.data()) co_await reply;
    // Set before the queued abort runs, so a reply that ends through it is always seen here.
    if (reason_ != RequestErrorKind::none) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    finish();
}

void ReplyWatchdog::finish() {
    timer_.cancel();
    onTheWire_.release();
    QObject::disconnect(clockGone_);
    if (cancel_) cancel_->unsubscribe(cancelId_);
    cancel_.reset();
}

}  // namespace network
