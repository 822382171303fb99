#pragma once
// Which server the program talks to, decided once at start-up, and what depends on it.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;
class LocalStorage;

// The three service addresses. The program takes them from the build settings, and a build that
// talks to dev also takes that address from $BEXLORA_DEV_URL, so the demo picks its port at run
// time; tests pass their own (the fake service's address).
struct EnvUrls {
    QString prod;    // production desktop API host; empty: the build talks to dev with no probe
    QString backup;  // backup production API host
    QString dev;     // development API host

    static EnvUrls fromBuild();
    // `built` with `devUrl` as its dev entry, when it has no production address and devUrl is
    // an http(s) address with a host; else `built` as it is. A build with a production address
    // never talks to dev, so nothing set at run time can point it elsewhere.
    static EnvUrls withRunTimeDevUrl(EnvUrls built, const QString& devUrl);
};

class Env {
public:
    static constexpr const char* appVersion = "1.4.23";
    static constexpr qint64 probeTimeoutMs = 5000;

    explicit Env(EnvUrls urls = EnvUrls::fromBuild());

    // The service's Telegram bot for clients, with its at sign: a build setting.
    static QString clientBotHandle();
    // The bot that reports sellers' actions into the owner's group, without its at sign: a
    // build setting.
    static QString sellerActivityBotUsername();

    const EnvUrls& urls() const { return urls_; }

    // The "prod" entry, or "dev" when the build has no production address.
    QString defaultBaseUrl() const;
    // The override when resolve() switched to the backup host, else defaultBaseUrl().
    QString baseUrl() const;
    std::optional<QString> baseUrlOverride() const { return override_; }

    // Host of the "prod" entry: requests to it are rewritten from api/mobile/ to api/.
    QString desktopApiHost() const;
    bool usesDesktopApi() const;
    QString apiPath(const QString& path) const;
    bool isProd() const;
    QString windowTitle() const;

    // Probes production ("api/get-policy") unless a token for it is held, and switches to the
    // backup host, silently and for the rest of the process, when the probe gives anything
    // but a 200 object with "data". Never fails; called once before the first request.
    QCoro::Task<void> resolve(const LocalStorage& storage, Clock& clock);

private:
    EnvUrls urls_;
    std::optional<QString> override_;
};
