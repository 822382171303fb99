#include "core/network/reply_watchdog.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <coroutine>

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

namespace {
// Resumes the awaiting coroutine from the event loop, on its next turn.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
}  // namespace

QCoro::Task<void> ReplyWatchdog::ended() {
    if (QNetworkReply* reply = reply_.data()) co_await reply;
    // Set before the queued abort runs, so a reply that ends through it is always seen here.
    if (reason_ != RequestErrorKind::none) co_await NextTurn{};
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
