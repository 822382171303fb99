#pragma once
// The fake service as tests use it: started on 127.0.0.1 with a free port and the test's clock
// (scripted delays run on it), with helpers for scripting answers and reading the requests.
//
//   ManualClock clock;
//   testkit::FakeService service(clock);
//   service.sequence("GET", u"api/mobile/x"_s, {Reply::empty(502), Reply::json(200, body)});
//   Env env(service.devUrls());
//   ...
//   QCOMPARE(service.count("GET", u"api/mobile/x"_s), 2);
#include "core/config/env.h"
#include "devserver/fake_server.h"
#include "testkit/pump.h"

#include <QtCore/QMetaType>

#include <optional>

namespace devserver {
class RealtimeServer;
}

namespace testkit {

using devserver::Reply;
using devserver::Request;

class FakeService : public devserver::FakeServer {
    Q_OBJECT
public:
    // Listens at once; a test cannot go on without it, so failing to listen aborts.
    explicit FakeService(Clock& clock);
    ~FakeService() override;

    // The demo data set (what bexlora-devserver serves).
    void installDemo();
    // A live bearer token of a demo user, as signing in would give (after installDemo).
    QString demoToken(qint64 userId);

    // The last request a route with this method and pattern would answer.
    std::optional<Request> lastRequest(QByteArrayView method, const QString& pattern) const;

    // Addresses for an Env: this service as the development host, or as production with the
    // given backup host.
    EnvUrls devUrls() const;
    EnvUrls prodUrls(const QString& backup) const;

    // A loopback port, and a base URL on it, on which nothing listens (connections are refused)
    // while the process runs.
    static quint16 refusingPort();
    static QString refusingUrl();

    // The WebSocket side, started on first use; its config and authorisation routes are then
    // answered by this service.
    devserver::RealtimeServer& realtime();

private:
    struct Demo;
    std::unique_ptr<Demo> demo_;
    std::unique_ptr<devserver::RealtimeServer> realtime_;
    // Delayed answers and silent handshakes wait for the test, not for a busy machine.
    HeldWork held_;
};

}  // namespace testkit

// Answers in a test's data table.
Q_DECLARE_METATYPE(devserver::Reply)
