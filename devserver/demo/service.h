#pragma once
// The demo service: every demo endpoint over one shared world (see world.h), what
// bexlora-devserver serves and what the tests' in-process service installs.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <memory>

namespace devserver {

class DemoWorld;
class FakeServer;
class RealtimeServer;
struct DemoWarehouse;
class DemoSupplierBook;
struct DemoChatRecords;

class DemoService {
public:
    DemoService();
    ~DemoService();

    // Registers every demo handler on the server. The handlers share this service's world,
    // which lives as long as they do.
    void install(FakeServer& server);

    // The owned shop's clients replaced by this many generated ones (the list benchmarks' shop).
    void seedClients(int count);
    // The owned shop's products replaced by this many generated ones (the point-of-sale benchmark).
    void seedProducts(int count);
    // The long-history supplier given this many records (the supplier history's benchmark).
    void seedSupplierRecords(int count);
    // The supplier shop's catalog given this many products (the catalog's benchmark).
    void seedSupplierProducts(int count);

    // Holds the world's calendar on the day it is now and gives that day, so that a test run
    // across midnight finds its writes and its periods on one day.
    QDate pinToday();

    // The world is kept in this file from now on (see DemoWorld::keepIn).
    bool keepStateIn(const QString& path, QString* error);

    // The whole world as it would be written to the state file now.
    QByteArray savedText() const;

    // A live bearer token for the user, as a sign-in would give.
    QString tokenFor(qint64 userId);

    // Realtime from now on: the seller's notices go out through it, and its channel
    // authorisation accepts the demo's tokens only, each for its own user's channels and its
    // own shops' chats.
    void attachRealtime(FakeServer& server, RealtimeServer* realtime);

private:
    std::shared_ptr<DemoWorld> world_;
    std::shared_ptr<DemoWarehouse> warehouse_;
    std::shared_ptr<DemoSupplierBook> suppliers_;
    std::shared_ptr<DemoChatRecords> chats_;
};

}  // namespace devserver
