#pragma once
// Secrets at rest: a value is sealed with libsodium's secretbox under a random 32-byte key. The
// key is kept by the OS credential store; where none answers (a headless box) it lives in an
// owner-only file beside the containers. A sealed value whose key is gone opens as nothing.
#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Clock;

// Keeps one sealing key somewhere.
class SecretKeyKeeper {
public:
    enum class Status { found, notFound, unavailable };
    struct Lookup {
        Status status = Status::unavailable;
        QByteArray key;
    };

    virtual ~SecretKeyKeeper() = default;
    virtual QCoro::Task<Lookup> load() = 0;
    virtual QCoro::Task<bool> save(QByteArray key) = 0;
    virtual QCoro::Task<bool> forget() = 0;
    // Gives up every call still waiting: each resolves at once (unavailable, false) and a
    // window it opened (a keyring prompt) is closed.
    virtual void abandon() {}
};

// The OS credential store: the Secret Service over D-Bus on Linux (busName: a connection made
// elsewhere; empty: the session bus), the Windows credential store through QtKeychain.
class KeychainKeyKeeper final : public SecretKeyKeeper {
public:
    explicit KeychainKeyKeeper(QString service = QStringLiteral("Bexlora"),
                               QString account = QStringLiteral("local-store-key"), QString busName = {});
    ~KeychainKeyKeeper() override;
    QCoro::Task<Lookup> load() override;
    QCoro::Task<bool> save(QByteArray key) override;
    QCoro::Task<bool> forget() override;
    void abandon() override;

private:
    struct Calls;
    QString service_;
    QString account_;
    QString busName_;
    std::shared_ptr<Calls> calls_;
};

// A file only the user may read (0600 where the OS has such modes).
class FileKeyKeeper final : public SecretKeyKeeper {
public:
    explicit FileKeyKeeper(QString path);
    const QString& path() const { return path_; }
    QCoro::Task<Lookup> load() override;
    QCoro::Task<bool> save(QByteArray key) override;
    QCoro::Task<bool> forget() override;

private:
    QString path_;
};

// Finds the sealing key once and hands it to every caller: the credential store first (each of
// its calls given timeoutMs on the clock, then abandoned), else the file. A key left in the file while the
// credential store answers is moved into the store. Concurrent callers share one lookup.
class SealingKeySource {
public:
    static constexpr qint64 credentialStoreTimeoutMs = 5000;
    static constexpr int keySize = 32;

    // credentialStore may be null (no credential store at all); fallbackFile may be null too
    // (then secrets stay in memory only when the store does not answer).
    SealingKeySource(std::unique_ptr<SecretKeyKeeper> credentialStore, std::unique_ptr<SecretKeyKeeper> fallbackFile,
                     Clock& clock, qint64 timeoutMs = credentialStoreTimeoutMs);
    ~SealingKeySource();

    // The program's source: the OS credential store, else <directory>/store.key. Without a
    // session bus the credential store is not asked at all (asking would launch a bus).
    static std::shared_ptr<SealingKeySource> standard(const QString& directory, Clock& clock);
    static std::shared_ptr<SealingKeySource> standard(const QString& directory, Clock& clock, bool credentialStore);
    bool usesCredentialStore() const;
    static QString keyFileName() { return QStringLiteral("store.key"); }

    // The key; empty when none can be had. Found once, then answered from memory.
    QCoro::Task<QByteArray> key();
    bool hasKey() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

namespace sealing {
// "sealed:v1:" followed by base64 of nonce and box. Empty when the key is unusable.
QString seal(const QByteArray& plain, const QByteArray& key);
// The plain bytes, or nothing when the text is not sealed or does not open under key.
std::optional<QByteArray> open(QStringView sealed, const QByteArray& key);
bool isSealed(QStringView text);
QByteArray newKey();
}  // namespace sealing
