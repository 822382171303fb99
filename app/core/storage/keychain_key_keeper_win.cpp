// The Windows credential store through QtKeychain. Its jobs answer at once there, so abandoning
// only resolves what still waits.
#include "core/storage/one_shot.h"
#include "core/storage/sealing.h"

#include <QtCore/QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcSealing)

struct KeychainKeyKeeper::Calls {
    // Copies of a OneShot share one state: the copy kept here, the one in the finished handler and
    // the one being awaited are the same signal, so setting any of them wakes the coroutine.
    std::vector<OneShot<std::optional<QKeychain::Job*>>> waiting;  // set to nothing on abandon
};

namespace {
// The finished job, or nothing when the keeper abandons it first.
QCoro::Task<std::optional<QKeychain::Job*>> runKeychainJob(QKeychain::Job* job,
                                                           std::shared_ptr<KeychainKeyKeeper::Calls> calls) {
    OneShot<std::optional<QKeychain::Job*>> done;
    // Drops the entries already resolved, so the list does not grow with each job.
    std::erase_if(calls->waiting, [](const auto& w) { return w.isSet(); });
    calls->waiting.push_back(done);
    // Connected before start(), so a job that finishes at once is not missed.
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* j) mutable { done.set(j); });
    job->start();
    std::optional<QKeychain::Job*> result = co_await done;
    // An auto-deleting job goes away after it has finished, so the caller must read the result
    // before it suspends again.
    co_return result;
}
}  // namespace

KeychainKeyKeeper::KeychainKeyKeeper(QString service, QString account, QString busName)
    : service_(std::move(service)),
      account_(std::move(account)),
      busName_(std::move(busName)),
      calls_(std::make_shared<Calls>()) {}

// Resumes whoever still waits. For that reason load, save and forget touch no member after their
// co_await: the keeper may be gone by then.
KeychainKeyKeeper::~KeychainKeyKeeper() { abandon(); }

void KeychainKeyKeeper::abandon() {
    // The list is moved out first, because set() may resume a coroutine that starts another job
    // and appends to it during the loop.
    auto waiting = std::move(calls_->waiting);
    calls_->waiting.clear();
    for (auto& w : waiting) w.set(std::nullopt);
}

QCoro::Task<SecretKeyKeeper::Lookup> KeychainKeyKeeper::load() {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    // Without this QtKeychain could be allowed to store the key unprotected when no credential
    // store is there.
    job->setInsecureFallback(false);
    job->setKey(account_);
    const std::optional<QKeychain::Job*> done = co_await runKeychainJob(job, calls_);
    if (!done) co_return Lookup{Status::unavailable, {}};
    auto* read = static_cast<QKeychain::ReadPasswordJob*>(*done);
    switch (read->error()) {
    case QKeychain::NoError: {
        const QByteArray key = read->binaryData();
        // A damaged entry is as good as none: a new key replaces it.
        if (key.size() == SealingKeySource::keySize) co_return Lookup{Status::found, key};
        co_return Lookup{Status::notFound, {}};
    }
    case QKeychain::EntryNotFound: co_return Lookup{Status::notFound, {}};
    // Other errors do not show whether a key exists, so they must not be reported as notFound.
    default:
        qCDebug(lcSealing).noquote() << u"Credential store unavailable: "_s + read->errorString();
        co_return Lookup{Status::unavailable, {}};
    }
}

// An abandoned write counts as failed, just like one the store refused.
QCoro::Task<bool> KeychainKeyKeeper::save(QByteArray key) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account_);
    job->setBinaryData(key);
    const std::optional<QKeychain::Job*> done = co_await runKeychainJob(job, calls_);
    if (!done) co_return false;
    if ((*done)->error() != QKeychain::NoError)
        qCDebug(lcSealing).noquote() << u"Credential store write failed: "_s + (*done)->errorString();
    co_return (*done)->error() == QKeychain::NoError;
}

QCoro::Task<bool> KeychainKeyKeeper::forget() {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account_);
    const std::optional<QKeychain::Job*> done = co_await runKeychainJob(job, calls_);
    // A missing entry is success as well, since afterwards no key is stored either way.
    co_return done && ((*done)->error() == QKeychain::NoError || (*done)->error() == QKeychain::EntryNotFound);
}
