/*
 * Keeps the update state and moves it from a check through download and verification to the start
 * of the installer. Timers set in build() call check(), which fetches the manifest and either
 * reports that nothing is newer, announces the version, or hands over to download(). That leaves a
 * verified file under its final name, which installAndRestart() hashes again before it runs. These
 * coroutines suspend often, so each takes a guard at its start and consults it before it writes
 * state after a wait.
 */
#include "core/update/update_service.h"

#include "core/config/env_provider.h"
#include "core/network/file_download.h"
#include "core/network/transport.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/update/resume_location.h"
#include "core/update/update_files.h"
#include "core/update/update_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace {
const QString formatError = u"latest.json noto'g'ri"_s;
const QString digestMismatch = u"SHA-256 mos kelmadi"_s;

// Sent with the manifest request and with the installer download alike.
HeaderList clientHeaders() { return {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}}; }
}  // namespace

// Why a check failed: the web client's (described by its status) or any other, by its text.
struct UpdateService::Failure {
    bool web = false;
    std::optional<int> status;
    QString text;

    static Failure other(QString text) { return {false, std::nullopt, std::move(text)}; }
    QString describe() const {
        if (!web) return text;
        // A status means that the server answered; without one the request got no HTTP answer at
        // all.
        if (status) return u"Server: HTTP "_s + QString::number(*status);
        return u"Internetga ulanib bo'lmadi"_s;
    }
    // The state shows describe() alone, such as "Server: HTTP 502"; the log adds the transport's
    // own text in brackets.
    QString logText() const { return !web || text.isEmpty() ? describe() : describe() + u" ("_s + text + u")"_s; }
};

// The manager is deleted through the event loop, so that it is not destroyed in the middle of one
// of its own signals. It stays null until build() creates it.
UpdateService::UpdateService() : network_(nullptr, [](QNetworkAccessManager* n) { n->deleteLater(); }) {}

UpdateService::~UpdateService() = default;

UpdateState UpdateService::build(Ref ref) {
    if (!network_) network_.reset(new QNetworkAccessManager);
    Clock& clock = ref.read(clockProvider);
    // The periodic timer starts only when the first one fires, so the second check is due 15 s
    // plus four hours after build().
    first_ = clock.after(firstCheckDelayMs, [this, &clock] {
        spawn(check(false));
        periodic_ = clock.every(checkPeriodMs, [this] { spawn(check(false)); });
    });
    // The timer callbacks hold this, so they must not fire after disposal. Cancelling the first
    // timer also keeps the periodic one from being started.
    ref.onDispose([this] {
        first_.cancel();
        periodic_.cancel();
        cancel_.cancel();  // queued aborts of what is in flight
    });
    return UpdateState{};
}

void UpdateService::fail(const Failure& failure, bool manual) {
    qDebug().noquote() << u"Update check failed: "_s + failure.logText();
    const QString description = failure.describe();
    // The error is passed as a function so that "set to nothing" can be told from "leave as it
    // is". A failed check still counts as checked, so lastChecked moves too.
    setState(state().copyWith({.phase = manual ? UpdatePhase::error : UpdatePhase::idle,
                               .error = [description] { return std::optional<QString>(description); },
                               .lastChecked = ref().read(clockProvider).now()}));
}

QCoro::Task<void> UpdateService::check(bool manual) {
    // Nothing is awaited between these tests and the move to checking, so a second call on the
    // same thread finds the new phase and returns.
    const UpdatePhase phase = state().phase;
    if (phase == UpdatePhase::checking || phase == UpdatePhase::downloading || phase == UpdatePhase::installing)
        co_return;
    if (phase == UpdatePhase::ready && state().installerPath) co_return;
    const StateGuard guard = this->guard();
    setState(state().copyWith({.phase = UpdatePhase::checking, .error = [] { return std::optional<QString>(); }}));

    Ref r = ref();
    Clock& clock = r.read(clockProvider);
    const Env& env = r.read(envProvider);
    QString base = env.defaultBaseUrl();
    // The manifest path has no leading slash, so the base must end with one.
    if (!base.endsWith(u'/')) base += u'/';
    QUrl url(base + QString::fromLatin1(manifestPath));
    // The changing time makes each address new, so a cache on the way cannot answer with an old
    // manifest.
    url.setQuery(u"t="_s + QString::number(clock.nowMs()));

    network::Exchange exchange;
    exchange.method = "GET";
    exchange.url = url;
    exchange.path = QString::fromLatin1(manifestPath);
    exchange.headers = clientHeaders();
    exchange.timeouts = manifestTimeouts;
    exchange.cancel = cancel_;
    QCoro::Task<HttpResponse> pending = network::perform(*network_, clock, std::move(exchange));
    const HttpResponse response = co_await std::move(pending);
    // The service may have moved on during the wait; the answer is then dropped without touching
    // the state.
    if (!guard.current()) co_return;
    if (!response.isSuccess()) {
        fail({true, response.status, response.errorText}, manual);
        co_return;
    }
    const std::optional<UpdateManifest> manifest = UpdateManifest::tryParse(response.json());
    if (!manifest) {
        fail(Failure::other(formatError), manual);
        co_return;
    }
    const QDateTime now = clock.now();
    // Equal and older versions both end here. The manifest is kept all the same, because its
    // minimum version can still matter when it offers nothing newer.
    if (!(manifest->parsedVersion() > update::runningVersion())) {
        setState(state().copyWith({.phase = UpdatePhase::upToDate, .manifest = manifest, .lastChecked = now}));
        update::cleanDirectory(r.read(updateDirectoryProvider));
        co_return;
    }
    if (!r.read(updateHostProvider).startsInstallers) {
        // An installer that cannot run here is not worth its download.
        setState(state().copyWith({.phase = UpdatePhase::available, .manifest = manifest, .lastChecked = now}));
        update::cleanDirectory(r.read(updateDirectoryProvider));
        co_return;
    }
    // The phase stays at checking here; download() changes it to downloading only if the file on
    // disk cannot be used.
    setState(state().copyWith({.manifest = manifest, .lastChecked = now}));
    QCoro::Task<std::optional<Failure>> downloading = download(*manifest);
    // An empty result means that the phase is already ready or that the guard lapsed on the way,
    // so only a failure is left to report.
    const std::optional<Failure> failure = co_await std::move(downloading);
    if (!guard.current()) co_return;
    if (failure) fail(*failure, manual);
}

// The manifest is taken by value, so the coroutine owns its copy across every wait.
QCoro::Task<std::optional<UpdateService::Failure>> UpdateService::download(UpdateManifest manifest) {
    const StateGuard guard = this->guard();
    Ref r = ref();
    const QString dir = r.read(updateDirectoryProvider);
    if (auto problem = update::prepareDirectory(dir)) co_return Failure::other(*problem);
    // Built from the parsed numbers, not from the version text, so "1.4.24+../../x" cannot add
    // path steps.
    const QString path = update::installerPath(dir, manifest.parsedVersion());
    // Called only once the digest of the file at path has matched and the guard still holds.
    const auto ready = [this, path] {
        setState(state().copyWith({.phase = UpdatePhase::ready, .progress = 1.0, .installerPath = [path] {
                                       return std::optional<QString>(path);
                                   }}));
    };

    if (QFile::exists(path)) {
        const std::optional<QString> present = co_await update::sha256OfFile(path);
        if (!guard.current()) co_return std::nullopt;
        // A file that could not be hashed gives an empty optional, which never equals a digest, so
        // it is fetched again.
        if (present == manifest.sha256) {
            ready();
            co_return std::nullopt;
        }
    }
    // Removes older installers and a file of the right name but wrong content before the new one
    // arrives.
    update::cleanDirectory(dir);
    setState(state().copyWith({.phase = UpdatePhase::downloading, .progress = 0.0}));

    // The data goes to a side name first, so a broken-off download never appears under the
    // installer's name.
    const QString part = path + u".part"_s;
    network::DownloadRequest request;
    request.url = QUrl(manifest.url);
    request.targetPath = part;
    request.headers = clientHeaders();
    request.connectTimeoutMs = manifestTimeouts.connectMs;
    request.receiveTimeoutMs = downloadReceiveTimeoutMs;
    request.cancel = cancel_;
    const std::optional<qint64> size = manifest.size;
    request.onProgress = [this, guard, size](qint64 received, qint64 total) {
        // A late report must not write progress over a phase that has already changed.
        if (!guard.current() || state().phase != UpdatePhase::downloading) return;
        // The server's length wins and the manifest's size stands in for it: 100 bytes received of
        // a stated 400 give 0.25. With neither known, progress stays at 0; a size stated too small
        // is held at 1.0 by the clamp.
        const qint64 whole = total >= 1 ? total : size.value_or(0);
        if (whole <= 0) return;
        const double p = std::clamp(static_cast<double>(received) / static_cast<double>(whole), 0.0, 1.0);
        setState(state().copyWith({.progress = p}));
    };
    QCoro::Task<network::DownloadOutcome> fetching =
        network::downloadToFile(*network_, r.read(clockProvider), std::move(request));
    const network::DownloadOutcome outcome = co_await std::move(fetching);
    // Comes before any guard test, so the partial file is removed even if nobody waits for the
    // result; check() then drops the failure.
    if (!outcome.ok) {
        QFile::remove(part);
        co_return Failure{outcome.webFailure, outcome.status, outcome.errorText};
    }
    const std::optional<QString> digest = co_await update::sha256OfFile(part);
    if (!guard.current()) co_return std::nullopt;
    if (digest != manifest.sha256) {
        QFile::remove(part);
        co_return Failure::other(digestMismatch);
    }
    // QFile::rename does not overwrite, so a file already at the target has to go first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        co_return Failure::other(u"cannot rename "_s + part);
    }
    ready();
    co_return std::nullopt;
}

QCoro::Task<void> UpdateService::installAndRestart() {
    const UpdateState current = state();
    if (!current.installerPath || !current.manifest || !QFile::exists(*current.installerPath)) co_return;
    if (current.phase == UpdatePhase::installing) co_return;
    const StateGuard guard = this->guard();
    // Path and digest are copied before the first wait, so the file that is hashed and the one
    // that is started are the same path.
    const QString path = *current.installerPath;
    const QString expected = current.manifest->sha256;
    setState(current.copyWith({.phase = UpdatePhase::installing}));

    Ref r = ref();
    UpdateHost& host = r.read(updateHostProvider);
    LocalStorage& storage = r.read(localStorageProvider);
    QString failure;
    bool keepInstaller = true;
    // Window and page are stored before the installer starts, because a successful start ends this
    // program.
    co_await host.saveWindowState();
    co_await ResumeLocation::markPending(storage);
    if (!guard.current()) co_return;
    // Read back from storage to learn whether the mark was really stored; a missing value compares
    // unequal to true.
    const bool marked = storage.read<bool>(QString::fromLatin1(ResumeLocation::pendingKey)) == true;
    // Checked again right before it runs: the file may have changed since it was verified.
    const std::optional<QString> digest = co_await update::sha256OfFile(path);
    if (!guard.current()) co_return;
    // Tested before the digest, so a storage failure leaves the installer file where it is.
    if (!marked) {
        failure = u"cannot store the page to return to"_s;
    } else if (digest != expected) {
        QFile::remove(path);
        keepInstaller = false;
        failure = digestMismatch;
    } else {
        const installer::Result started = host.startInstaller(QDir::toNativeSeparators(path), [] {
            QStringList args;
            for (const std::string& a : installer::silentArguments()) args.append(QString::fromStdString(a));
            return args;
        }());
        // On success the phase stays at installing and the mark stays set, so further checks and
        // installs are ignored until the program ends.
        if (started.ok) {
            co_await r.read(clockProvider).sleep(exitDelayMs);
            if (!guard.alive()) co_return;
            host.exitProgram(0);
            co_return;
        }
        failure = QString::fromStdString(started.error);
    }
    // Reached only when no installer was started, so the mark must not survive into the next
    // ordinary start.
    co_await ResumeLocation::clearPending(storage);
    if (!guard.current()) co_return;
    qDebug().noquote() << u"Update install failed: "_s + failure;
    UpdateState::Changes changes{.phase = UpdatePhase::error,
                                 .error = [failure] { return std::optional<QString>(failure); }};
    // The path is dropped only with the deleted file. After a refused start it stays, and the
    // install can be tried again without a download.
    if (!keepInstaller) changes.installerPath = [] { return std::optional<QString>(); };
    setState(state().copyWith(changes));
}

const NotifierProvider<UpdateService> updateServiceProvider;
