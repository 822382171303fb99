/*
 * Wires the update service to fake surroundings inside one object. A test first scripts the fake
 * service's answers with offer() or manifest(), then drives check() and install(), which run the
 * service's coroutines through nettest::finish on the container's clock. It reads the outcome from
 * state(), downloads() and the calls recorded by the host. The host callbacks write into the rig's
 * own fields through this, so a rig has to stay where it was built.
 */
#pragma once
// The rig of the update tests: the fake service as the development host, a store and an update
// folder in a temporary folder, and a host that records instead of starting or quitting.
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/storage/local_storage_provider.h"
#include "core/update/update_files.h"
#include "core/update/update_host.h"
#include "core/update/update_service.h"
#include "testkit/fake_service.h"
#include "testkit/test_container.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "shared/models/json_io.h"

#include <memory>

namespace updatetest {

inline QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QFile creates no missing folders, so the parent of path must exist. A failed open ends the
    // test program instead of letting the test go on without its file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write a test file");
    f.write(bytes);
}

// The service with a state a test sets by hand (the rest of it works as usual).
class ScriptedUpdateService : public UpdateService {
public:
    void set(UpdateState s) { setState(std::move(s)); }
};

struct Rig {
    explicit Rig(std::vector<Override> extra = {}) {
        host.saveWindowState = [this]() -> QCoro::Task<void> {
            ++windowSaves;
            co_return;
        };
        host.startInstaller = [this](const QString& path, const QStringList& args) {
            started.append(path);
            startArgs = args;
            return startResult;
        };
        host.exitProgram = [this](int code) { exitCodes.append(code); };
        const EnvUrls urls = service.devUrls();
        // The host is handed over with its callbacks already set, and the container is built once
        // the list is complete, with the test's own overrides at its end.
        std::vector<Override> overrides{storeDirectoryProvider.overrideWithValue(dir.path()),
                                        envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                        updateDirectoryProvider.overrideWithValue(updateDir()),
                                        updateHostProvider.overrideWithInstance(host)};
        for (Override& o : extra) overrides.push_back(std::move(o));
        tc = std::make_unique<testkit::TestContainer>(std::move(overrides));
        nettest::finish(store().init(), tc->clock());
    }

    QString updateDir() const { return dir.filePath(QStringLiteral("cache/Bexlora-update")); }
    QString inUpdateDir(const QString& name) const { return QDir(updateDir()).filePath(name); }

    // The manifest the service answers, offering the installer bytes at "files/setup.exe".
    void offer(const QString& version, const QByteArray& installer, Json extra = Json::object()) {
        Json m{{"version", version.toStdString()},
               {"url", (service.baseUrl() + QStringLiteral("files/setup.exe")).toStdString()},
               {"sha256", sha256(installer).toStdString()}};
        // Runs after the defaults, so extra can replace keys as well as add them: a "sha256" of
        // other bytes makes an offer whose checksum does not match the served file.
        for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
        manifest(m);
        service.reply("GET", QStringLiteral("files/setup.exe"),
                      testkit::Reply::text(200, installer, "application/octet-stream"));
    }
    void manifest(const Json& body) {
        service.reply("GET", QStringLiteral("api/desktop/latest.json"), testkit::Reply::json(200, body));
    }

    // Sets the state of a rig made with scripted() (its service is a ScriptedUpdateService).
    void set(UpdateState s) { static_cast<ScriptedUpdateService&>(updates()).set(std::move(s)); }
    // Pass the result to the constructor before using set(), which casts to ScriptedUpdateService
    // without a check and is undefined behaviour on a service of another type.
    static std::vector<Override> scripted() {
        std::vector<Override> o;
        o.push_back(updateServiceProvider.overrideWith([] { return std::make_unique<ScriptedUpdateService>(); }));
        return o;
    }

    UpdateService& updates() { return tc->container().notifier(updateServiceProvider); }
    UpdateState state() { return tc->container().read(updateServiceProvider); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }
    void check(bool manual) { nettest::finish(updates().check(manual), tc->clock()); }
    void install() { nettest::finish(updates().installAndRestart(), tc->clock()); }
    int downloads() { return service.count("GET", QStringLiteral("files/setup.exe")); }

    QTemporaryDir dir;
    // Declared before service, since members are built in this order and service is built from it.
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    UpdateHost host;
    int windowSaves = 0;
    QStringList started;
    QStringList startArgs;
    installer::Result startResult;
    QList<int> exitCodes;
    // Declared last and so destroyed first, while the host, the fake service and the temporary
    // folder still exist.
    std::unique_ptr<testkit::TestContainer> tc;
};

}  // namespace updatetest
