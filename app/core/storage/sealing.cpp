/*
 * Turns secrets into sealed text with libsodium's secretbox, and finds or makes the key they are
 * sealed with. seal() and open() work only on the value and key they are given and report failure
 * as a null string or an empty optional. SealingKeySource::key() supplies that key: it asks the
 * credential store under a time-out, falls back to the key file, and caches what it gets. Callers
 * that arrive during a lookup wait for that lookup instead of starting another. When no key can be
 * kept the result is an empty array, which seal() and open() both refuse.
 */
#include "core/storage/sealing.h"

#include "core/desktop/session_bus.h"
#include "core/storage/one_shot.h"
#include "core/time/clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUuid>

#include <sodium.h>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSealing, "bexlora.storage")

namespace {
// isSealed() looks at nothing but this prefix, so changing it would make values already stored
// count as clear text.
constexpr QStringView sealedPrefix = u"sealed:v1:";

// sodium_init() gives 0 the first time, 1 when already initialised and -1 on failure. The static
// keeps the first outcome for the whole run.
bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Length is the only test, and an empty array fails it, which is how "no key" is passed around
// here.
bool usableKey(const QByteArray& key) { return key.size() == SealingKeySource::keySize; }

// Resolves to nothing when task does not finish within ms on clock; keeper then abandons it, so
// that no call of it waits on (or keeps a keyring prompt on screen) after the time-out.
template <class T>
QCoro::Task<std::optional<T>> within(QCoro::Task<T> task, SecretKeyKeeper* keeper, QPointer<Clock> clock, qint64 ms) {
    // Shared by the relay and the timer. The first to set it wins and the later one is ignored, so
    // an answer arriving after the time-out changes nothing.
    OneShot<std::optional<T>> done;
    // The credential store is another process: marked as real work, so that a test moving its
    // clock lets the answer arrive before the time-out can fire.
    Clock::RealWork waiting;
    // Without a clock there is no time-out, and the wait lasts as long as the task does.
    if (clock) waiting = clock->realWork();
    auto relay = [](QCoro::Task<T> t, OneShot<std::optional<T>> out) -> QCoro::Task<void> {
        T value = co_await std::move(t);
        out.set(std::optional<T>(std::move(value)));
    };
    QCoro::Task<void> running = relay(std::move(task), done);
    Timer timer;
    if (clock) timer = clock->after(ms, [done]() mutable { done.set(std::nullopt); });
    // Empty means timed out. For save() this differs from an answer of false, which is why key()
    // tests both the optional and its value.
    std::optional<T> result = co_await done;
    waiting.release();
    if (!result) keeper->abandon();
    co_return result;
}

const QFileDevice::Permissions keyFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}  // namespace

// ---- sealing ----

namespace sealing {

QByteArray newKey() {
    QByteArray key(SealingKeySource::keySize, Qt::Uninitialized);
    if (!sodiumReady()) return {};
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// The box is nonce, then authentication tag and ciphertext, all in base64 behind the prefix. A
// 3-byte value makes 24 + 16 + 3 = 43 bytes, so 60 base64 characters and 70 with the prefix.
QString seal(const QByteArray& plain, const QByteArray& key) {
    static_assert(crypto_secretbox_KEYBYTES == SealingKeySource::keySize);
    if (!sodiumReady() || !usableKey(key)) return {};
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                   Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // Each call draws a new nonce, because one nonce must not serve two messages under the same
    // key. Sealing the same value twice therefore gives different text.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), out,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return sealedPrefix.toString() + QString::fromLatin1(box.toBase64());
}

bool isSealed(QStringView text) { return text.startsWith(sealedPrefix); }

// A wrong key, altered text and a cut-off box all give nullopt, with nothing to tell them apart.
// An empty array is a valid result: the box of an empty value.
std::optional<QByteArray> open(QStringView sealed, const QByteArray& key) {
    if (!isSealed(sealed) || !sodiumReady() || !usableKey(key)) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(sealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& box = *decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Must come before the subtraction below, which would otherwise give a negative size. A box of
    // exactly 40 bytes passes and holds an empty value.
    if (box.size() < overhead) return std::nullopt;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), in,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace sealing

// ---- FileKeyKeeper ----

FileKeyKeeper::FileKeyKeeper(QString path) : path_(std::move(path)) {}

// notFound and unavailable have different effects: fromFile() answers notFound by writing a new
// key, but leaves a file it could not read alone, since that file may hold the key to stored
// values.
QCoro::Task<SecretKeyKeeper::Lookup> FileKeyKeeper::load() {
    QFile file(path_);
    if (!file.exists()) co_return Lookup{Status::notFound, {}};
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcSealing).noquote() << u"Key file unreadable: "_s + file.errorString();
        co_return Lookup{Status::unavailable, {}};
    }
    // A copy or an older umask may have widened the mode.
    if ((file.permissions() & ~(keyFilePermissions | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(keyFilePermissions);
    const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    // Content that does not decode to a key of the right length counts as no key, so the file will
    // be replaced.
    if (!usableKey(key)) co_return Lookup{Status::notFound, {}};
    co_return Lookup{Status::found, key};
}

QCoro::Task<bool> FileKeyKeeper::save(QByteArray key) {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) co_return false;
    // Created owner-only from the start, then renamed over the old one, so no reader ever sees
    // a half-written key or a moment of wider permissions.
    const QString temp = path_ + u".tmp-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, keyFilePermissions)) co_return false;
        const QByteArray text = key.toBase64() + '\n';
        if (file.write(text) != text.size() || !file.flush()) {
            file.close();
            QFile::remove(temp);
            co_return false;
        }
    }
    std::error_code ec;
    // Replaces an existing target, which QFile::rename() refuses to do. The block above has closed
    // the file by now, with its content flushed.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()), std::filesystem::path(path_.toStdU16String()),
                            ec);
    if (ec) {
        QFile::remove(temp);
        co_return false;
    }
    co_return true;
}

// A file that is already missing counts as forgotten.
QCoro::Task<bool> FileKeyKeeper::forget() { co_return !QFile::exists(path_) || QFile::remove(path_); }

// ---- SealingKeySource ----

struct SealingKeySource::Impl {
    // Either keeper may be null: no store means the file is used directly, no file means there is
    // no fallback.
    std::unique_ptr<SecretKeyKeeper> store;
    std::unique_ptr<SecretKeyKeeper> file;
    QPointer<Clock> clock;
    qint64 timeoutMs = credentialStoreTimeoutMs;
    QByteArray key;
    // Set only while a lookup runs; later callers take a copy of it and wait.
    std::optional<OneShot<bool>> pending;
};

SealingKeySource::SealingKeySource(std::unique_ptr<SecretKeyKeeper> credentialStore,
                                   std::unique_ptr<SecretKeyKeeper> fallbackFile, Clock& clock, qint64 timeoutMs)
    : d(std::make_shared<Impl>()) {
    d->store = std::move(credentialStore);
    d->file = std::move(fallbackFile);
    d->clock = &clock;
    d->timeoutMs = timeoutMs;
}

SealingKeySource::~SealingKeySource() = default;

std::shared_ptr<SealingKeySource> SealingKeySource::standard(const QString& directory, Clock& clock) {
    return standard(directory, clock, sessionbus::inEnvironment());
}

std::shared_ptr<SealingKeySource> SealingKeySource::standard(const QString& directory, Clock& clock,
                                                             bool credentialStore) {
    std::unique_ptr<SecretKeyKeeper> store;
    if (credentialStore) store = std::make_unique<KeychainKeyKeeper>();
    return std::make_shared<SealingKeySource>(
        std::move(store), std::make_unique<FileKeyKeeper>(QDir(directory).filePath(keyFileName())), clock);
}

bool SealingKeySource::usesCredentialStore() const { return d->store != nullptr; }

bool SealingKeySource::hasKey() const { return usableKey(d->key); }

namespace {
// A new key is handed out only once it is saved. Values sealed with an unsaved one could not be
// opened in the next run.
QCoro::Task<QByteArray> fromFile(SecretKeyKeeper* file) {
    if (!file) co_return QByteArray();
    const SecretKeyKeeper::Lookup found = co_await file->load();
    if (found.status == SecretKeyKeeper::Status::found) co_return found.key;
    if (found.status == SecretKeyKeeper::Status::notFound) {
        QByteArray key = sealing::newKey();
        const bool saved = co_await file->save(key);
        if (saved) co_return key;
    }
    co_return QByteArray();
}
}  // namespace

QCoro::Task<QByteArray> SealingKeySource::key() {
    std::shared_ptr<Impl> d = this->d;  // the lookup outlives this object if it must
    // QCoro 0.8 moves from a non-const lvalue given to co_return: hand out copies.
    if (usableKey(d->key)) co_return QByteArray(d->key);
    if (d->pending) {
        // Copied out first, because the running lookup resets d->pending before it wakes the
        // waiters.
        OneShot<bool> pending = *d->pending;
        co_await pending;
        co_return QByteArray(d->key);
    }
    OneShot<bool> pending;
    d->pending = pending;

    QByteArray key;
    // Stays true when the store times out, is unavailable or cannot save, so each of these ends at
    // the file.
    bool useFile = true;
    if (d->store) {
        const auto answer = co_await within(d->store->load(), d->store.get(), d->clock, d->timeoutMs);
        if (!answer) {
            qCDebug(lcSealing) << "Credential store did not answer within" << d->timeoutMs << "ms";
        } else if (answer->status == SecretKeyKeeper::Status::found) {
            key = answer->key;
            useFile = false;
        } else if (answer->status == SecretKeyKeeper::Status::notFound) {
            // A key left in the file by an earlier run without a credential store moves in.
            QByteArray candidate;
            if (d->file) {
                const SecretKeyKeeper::Lookup inFile = co_await d->file->load();
                if (inFile.status == SecretKeyKeeper::Status::found) candidate = inFile.key;
            }
            const bool fromFileKey = !candidate.isEmpty();
            if (!fromFileKey) candidate = sealing::newKey();
            const auto saved = co_await within(d->store->save(candidate), d->store.get(), d->clock, d->timeoutMs);
            if (saved && *saved) {
                // The file's key is removed only after the store has confirmed its copy, so a
                // failed move still leaves the key in the file.
                if (fromFileKey) co_await d->file->forget();
                key = candidate;
                useFile = false;
            }
        }
    }
    if (useFile && d->file) {
        key = co_await fromFile(d->file.get());
        if (!key.isEmpty()) {
            const auto* file = dynamic_cast<FileKeyKeeper*>(d->file.get());
            qCDebug(lcSealing).noquote()
                << u"No credential store answers; the sealing key is kept in an owner-only file: "_s +
                       (file ? file->path() : QString());
        }
    }
    if (key.isEmpty()) qCDebug(lcSealing) << "No sealing key can be kept; secrets stay in memory only";

    // The order matters: set() resumes the waiters on the spot, and they read d->key at once. With
    // pending already cleared and an empty key not cached as usable, the next call after a failed
    // lookup tries again.
    d->key = key;
    d->pending.reset();
    pending.set(true);
    co_return key;
}
