#pragma once
// The self-update service: reads the manifest 15 s after the shell first shows and every four
// hours, downloads a newer installer into the update folder, verifies its SHA-256, and on
// request starts it silently and ends the program. Where the installer cannot run (Linux), a
// newer version is only announced (phase available).
//
//   container.read(updateServiceProvider)                 the UpdateState
//   spawn(container.notifier(updateServiceProvider).check(true));
#include "core/network/request_types.h"
#include "core/state/notifier.h"
#include "core/time/clock.h"
#include "core/update/update_state.h"

#include <memory>

class QNetworkAccessManager;

class UpdateService : public Notifier<UpdateState> {
public:
    static constexpr qint64 firstCheckDelayMs = 15'000;
    static constexpr qint64 checkPeriodMs = 14'400'000;
    static constexpr Timeouts manifestTimeouts{15'000, 0, 600'000};
    static constexpr qint64 downloadReceiveTimeoutMs = 1'800'000;
    static constexpr qint64 exitDelayMs = 300;
    static constexpr const char* manifestPath = "api/desktop/latest.json";

    UpdateService();
    ~UpdateService() override;

    // One check; ignored while checking, downloading, installing or holding a ready installer.
    // A failed manual check ends in phase error, an automatic one back in idle (error set).
    QCoro::Task<void> check(bool manual = false);
    // Verifies the ready installer once more, starts it and ends the program.
    QCoro::Task<void> installAndRestart();

protected:
    UpdateState build(Ref ref) override;

private:
    struct Failure;
    QCoro::Task<std::optional<Failure>> download(UpdateManifest manifest);
    void fail(const Failure& failure, bool manual);

    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> network_;
    CancelToken cancel_;
    Timer first_;
    Timer periodic_;
};

extern const NotifierProvider<UpdateService> updateServiceProvider;
