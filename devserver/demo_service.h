#pragma once
// The demo data set of the fake service: a small shop whose state lives in memory while the
// demo server runs. Each feature adds its handlers here as it arrives.
#include <QtCore/QString>

namespace devserver {

class FakeServer;

class DemoService {
public:
    // Registers every demo handler on the server. Handlers refer to this object's state:
    // it must live as long as the server answers.
    void install(FakeServer& server);

private:
    void installDocuments(FakeServer& server);

    QString baseUrl_;
};

}  // namespace devserver
