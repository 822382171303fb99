#include "testkit/fake_service.h"

#include "devserver/demo/service.h"
#include "devserver/realtime_server.h"

#include <QtNetwork/QTcpServer>

using namespace Qt::StringLiterals;

namespace testkit {

struct FakeService::Demo {
    devserver::DemoService service;
};

FakeService::FakeService(Clock& clock)
    : devserver::FakeServer(clock),
      held_([this] { return pendingReplies() + (realtime_ ? realtime_->silentConnections() : 0); }) {
    if (!listen()) qFatal("FakeService: cannot listen on 127.0.0.1");
}

FakeService::~FakeService() = default;

void FakeService::installDemo() {
    if (!demo_) demo_ = std::make_unique<Demo>();
    demo_->service.install(*this);
    if (realtime_) demo_->service.attachRealtime(*this, realtime_.get());
}

QString FakeService::demoToken(qint64 userId) {
    if (!demo_) qFatal("FakeService: demoToken before installDemo");
    return demo_->service.tokenFor(userId);
}

std::optional<Request> FakeService::lastRequest(QByteArrayView method, const QString& pattern) const {
    const QList<Request> all = requests(method, pattern);
    if (all.isEmpty()) return std::nullopt;
    return all.last();
}

devserver::RealtimeServer& FakeService::realtime() {
    if (!realtime_) {
        realtime_ = std::make_unique<devserver::RealtimeServer>();
        if (!realtime_->listen()) qFatal("FakeService: cannot listen for WebSockets on 127.0.0.1");
        realtime_->installRoutes(*this);
        if (demo_) demo_->service.attachRealtime(*this, realtime_.get());
    }
    return *realtime_;
}

EnvUrls FakeService::devUrls() const { return EnvUrls{QString(), QString(), baseUrl()}; }

EnvUrls FakeService::prodUrls(const QString& backup) const { return EnvUrls{baseUrl(), backup, baseUrl()}; }

QString FakeService::refusingUrl() {
    // A port just given up by the system: nothing listens there any more.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("FakeService: no free loopback port");
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:"_s + QString::number(port) + u'/';
}

}  // namespace testkit
