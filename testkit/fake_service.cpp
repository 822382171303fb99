#include "testkit/fake_service.h"

#include "devserver/demo/service.h"
#include "devserver/realtime_server.h"

#include <QtNetwork/QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

quint16 FakeService::refusingPort() {
    // Bound and never listening, for the life of the process: a connection there is refused, and
    // no listener can take the port meanwhile. A port merely given up goes back to the system,
    // which may hand it to a test running beside this one, whose listener then takes what was
    // meant to be refused.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("FakeService: no loopback port to hold");
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

QString FakeService::refusingUrl() { return u"http://127.0.0.1:"_s + QString::number(refusingPort()) + u'/'; }

}  // namespace testkit
