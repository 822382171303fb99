/*
 * Keeps one named JSON object in memory and mirrors it to a file, with the values of secret keys
 * sealed on disk and plain in memory. open() must finish loading before an edit is accepted. An
 * edit changes memory at once, raises revision, and then persist() fetches the sealing key if
 * secrets are present and rewrites the whole file. Comparing revision with durable lets edits that
 * waited together share one write and lets a failed write be retried by a later edit. The
 * coroutines hold their own reference to Impl, so the state outlives a container destroyed while
 * the key is awaited.
 */
#include "core/storage/store_container.h"

#include "core/storage/one_shot.h"
#include "core/storage/sealing.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStore, "bexlora.storage")

namespace {
const QFileDevice::Permissions storeFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The JSON object is keyed by UTF-8 std::string, so lookups and edits convert their key here in
// the same way.
std::string keyText(QStringView key) { return key.toUtf8().toStdString(); }
}  // namespace

struct StoreContainer::Impl {
    QString directory;
    QString name;
    std::shared_ptr<SealingKeySource> keys;
    SecretTest isSecret;

    bool opened = false;
    // Set only while the first open() is loading; later callers wait on a copy of it.
    std::optional<OneShot<bool>> opening;
    Json data = Json::object();
    quint64 revision = 0;  // of memory
    // Behind revision while an edit waits for its write or after that write failed. Both start at
    // 0, so an untouched container counts as durable and needs no file.
    quint64 durable = 0;   // the last revision known to be on disk
    bool warnedNoKey = false;
    std::function<void()> onWritten;

    QString path() const { return QDir(directory).filePath(name + u".json"_s); }
    bool secret(const std::string& key) const { return isSecret && isSecret(QString::fromStdString(key)); }

    // Lets persist() skip the key lookup, and with it a possible credential store prompt, for a
    // container that holds no secret.
    bool hasSecrets() const {
        if (!isSecret) return false;
        for (const auto& item : data.items())
            if (secret(item.key())) return true;
        return false;
    }

    // Writes memory as it is now. Secrets are sealed with key, or left out when there is none.
    bool writeNow(const QByteArray& key) {
        Json out = Json::object();
        bool dropped = false;
        for (const auto& item : data.items()) {
            if (!secret(item.key())) {
                out[item.key()] = item.value();
                continue;
            }
            // The value is sealed as JSON text, so its type survives: the string 5 is sealed with
            // its quotes and the number 5 without, and load() parses either back. The replace
            // handler substitutes invalid UTF-8 instead of throwing.
            const std::string plain = item.value().dump(-1, ' ', false, Json::error_handler_t::replace);
            const QString sealed = sealing::seal(QByteArray::fromStdString(plain), key);
            // An empty result means the key is unusable. The secret is then left out rather than
            // written in the clear, and the write goes on and can still succeed.
            if (sealed.isEmpty()) {
                dropped = true;
                continue;
            }
            out[item.key()] = sealed.toStdString();
        }
        if (dropped && !warnedNoKey) {
            warnedNoKey = true;
            qCDebug(lcStore).noquote() << u"Store "_s + name + u": no sealing key, secrets are kept in memory only"_s;
        }

        const QByteArray bytes = QByteArray::fromStdString(out.dump(2, ' ', false, Json::error_handler_t::replace));
        QDir dir(directory);
        if (!dir.exists()) {
            if (!dir.mkpath(u"."_s)) {
                qCDebug(lcStore).noquote() << u"Store "_s + name + u" write failed: cannot create "_s + directory;
                return false;
            }
            // Only a folder created just now is narrowed to its owner; one that already existed
            // keeps its permissions.
            QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves the previous contents in place.
        QSaveFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            qCDebug(lcStore).noquote() << u"Store "_s + name + u" write failed: "_s + file.errorString();
            file.cancelWriting();
            return false;
        }
        QFile::setPermissions(path(), storeFilePermissions);
        // Called before persist() raises durable, so a write() made from inside the observer does
        // not take the shortcut for values already on disk.
        if (onWritten) onWritten();
        return true;
    }

    // Returns true when the caller must stop. An edit before loading would be written over the
    // existing file, or be lost when load() replaces data.
    bool refuseClosed() const {
        if (opened) return false;
        qCWarning(lcStore).noquote() << u"Store "_s + name + u" used before it was opened"_s;
        return true;
    }

    static QCoro::Task<bool> persist(std::shared_ptr<Impl> d);
    static QCoro::Task<void> load(std::shared_ptr<Impl> d);
};

// Makes the current revision durable. A write that a later one covered reports that one's fate.
QCoro::Task<bool> StoreContainer::Impl::persist(std::shared_ptr<Impl> d) {
    // Say revisions 1 and 2 both wait for the key. The first to resume writes memory as it is,
    // revision 2, and sets durable to 2; the other then finds 2 >= 2 or 2 >= 1 and returns true
    // without writing. If that first write fails, durable stays behind and the other tries for
    // itself.
    const quint64 mine = d->revision;
    QByteArray key;
    if (d->keys && d->hasSecrets()) key = co_await d->keys->key();
    if (d->durable >= mine) co_return true;
    // Read after the wait, with no suspension before writeNow(), so it names exactly the revision
    // being written.
    const quint64 now = d->revision;
    if (!d->writeNow(key)) co_return false;
    d->durable = std::max(d->durable, now);
    co_return true;
}

// Has no failure result: a missing or unreadable file opens as an empty object. Everything is
// built in the local parsed, so nothing half loaded shows in data while the key is awaited.
QCoro::Task<void> StoreContainer::Impl::load(std::shared_ptr<Impl> d) {
    Json parsed = Json::object();
    QFile file(d->path());
    if (file.exists()) {
        QByteArray bytes;
        bool readable = file.open(QIODevice::ReadOnly);
        if (readable) bytes = file.readAll();
        if (readable && file.error() != QFileDevice::NoError) readable = false;
        file.close();
        Json value = readable ? parseJson(std::string_view(bytes.constData(), bytes.size())).value_or(Json()) : Json();
        if (readable && value.is_object()) {
            parsed = std::move(value);
        } else {
            qCDebug(lcStore).noquote() << u"Store "_s + d->name + u" unreadable, opened empty: "_s +
                                              (readable ? u"not a JSON object"_s : file.errorString());
            // Keeps the damaged file, for example prefs.json as prefs.json.bad, before a later
            // write replaces it. QFile::copy does not overwrite, so an older copy is removed
            // first.
            const QString aside = d->path() + u".bad"_s;
            QFile::remove(aside);
            if (QFile::copy(d->path(), aside)) QFile::setPermissions(aside, storeFilePermissions);
        }
    }

    // Open sealed values; one that does not open counts as absent. A secret found in the clear
    // (written before sealing existed) is kept and sealed by the rewrite below.
    bool rewrite = false;
    if (d->isSecret) {
        // Names are collected first because entries may be erased below, which must not happen
        // while iterating. An empty list also spares the key lookup.
        std::vector<std::string> sealedKeys;
        for (const auto& item : parsed.items()) {
            if (!d->secret(item.key())) continue;
            if (item.value().is_string() && sealing::isSealed(QString::fromStdString(item.value().get<std::string>())))
                sealedKeys.push_back(item.key());
            else
                rewrite = true;
        }
        if (!sealedKeys.empty()) {
            QByteArray key;
            if (d->keys) key = co_await d->keys->key();
            for (const auto& k : sealedKeys) {
                const auto plain = sealing::open(QString::fromStdString(parsed[k].get<std::string>()), key);
                const std::optional<Json> value =
                    plain ? parseJson(std::string_view(plain->constData(), plain->size())) : std::nullopt;
                if (value) {
                    parsed[k] = std::move(*value);
                } else {
                    qCDebug(lcStore).noquote() << u"Store "_s + d->name +
                                                      u": a sealed value does not open, treated as absent: "_s +
                                                      QString::fromStdString(k);
                    // Only memory loses the entry here; the sealed text stays in the file until
                    // the next rewrite.
                    parsed.erase(k);
                }
            }
        }
    }

    d->data = std::move(parsed);
    // From here isOpen() is true and edits are accepted, even while the rewrite below is still
    // awaited.
    d->opened = true;
    if (rewrite) {
        // Without the increment persist() would see durable equal to revision and write nothing.
        ++d->revision;
        co_await persist(d);
    }
}

StoreContainer::StoreContainer(QString directory, QString name, std::shared_ptr<SealingKeySource> keys,
                               SecretTest isSecret)
    : d(std::make_shared<Impl>()) {
    d->directory = std::move(directory);
    d->name = std::move(name);
    d->keys = std::move(keys);
    d->isSecret = std::move(isSecret);
}

StoreContainer::~StoreContainer() = default;

QCoro::Task<void> StoreContainer::open() {
    std::shared_ptr<Impl> d = this->d;
    if (d->opened) co_return;
    if (d->opening) {
        // A copy, because the finishing open() resets the optional before waking its waiters.
        OneShot<bool> opening = *d->opening;
        co_await opening;
        co_return;
    }
    OneShot<bool> opening;
    d->opening = opening;
    co_await Impl::load(d);
    d->opening.reset();
    opening.set(true);
}

bool StoreContainer::isOpen() const { return d->opened; }
const QString& StoreContainer::name() const { return d->name; }
QString StoreContainer::filePath() const { return d->path(); }

// Gives null only for an absent key; a stored JSON null gives a valid pointer. Do not keep the
// pointer across an edit, since erase() and update() can replace the whole object.
const Json* StoreContainer::find(QStringView key) const {
    const auto it = d->data.find(keyText(key));
    return it == d->data.end() ? nullptr : &*it;
}

bool StoreContainer::contains(QStringView key) const { return find(key) != nullptr; }

QStringList StoreContainer::keys() const {
    QStringList out;
    out.reserve(qsizetype(d->data.size()));
    for (const auto& item : d->data.items()) out << QString::fromStdString(item.key());
    return out;
}

const Json& StoreContainer::data() const { return d->data; }
quint64 StoreContainer::revision() const { return d->revision; }
void StoreContainer::setOnWritten(std::function<void()> observer) { d->onWritten = std::move(observer); }

QCoro::Task<bool> StoreContainer::write(QString key, Json value) {
    std::shared_ptr<Impl> d = this->d;
    if (d->refuseClosed()) co_return false;
    const std::string k = keyText(key);
    // The type is compared as well as the value because the JSON library treats 1 and 1.0 as
    // equal, and such a change must still be written.
    const auto it = d->data.find(k);
    // Rewriting what is already on disk changes nothing.
    if (it != d->data.end() && it->type() == value.type() && *it == value && d->durable >= d->revision) co_return true;
    d->data[k] = std::move(value);
    ++d->revision;
    const bool ok = co_await Impl::persist(d);
    co_return ok;
}

QCoro::Task<bool> StoreContainer::remove(QString key) {
    std::shared_ptr<Impl> d = this->d;
    if (d->refuseClosed()) co_return false;
    // Removing an absent key succeeds without a write, unless an earlier edit has not reached the
    // disk; then this call tries that write again.
    if (d->data.erase(keyText(key)) == 0 && d->durable >= d->revision) co_return true;
    ++d->revision;
    const bool ok = co_await Impl::persist(d);
    co_return ok;
}

// Empties the object but keeps the file, which then holds just {}.
QCoro::Task<bool> StoreContainer::erase() {
    std::shared_ptr<Impl> d = this->d;
    if (d->refuseClosed()) co_return false;
    d->data = Json::object();
    ++d->revision;
    const bool ok = co_await Impl::persist(d);
    co_return ok;
}

// The edit runs at once on live data, so several changes cost one write. A result that is not an
// object is replaced by an empty one, because the other methods rely on data being an object. The
// revision rises even if nothing changed.
QCoro::Task<bool> StoreContainer::update(std::function<void(Json& object)> edit) {
    std::shared_ptr<Impl> d = this->d;
    if (d->refuseClosed()) co_return false;
    edit(d->data);
    if (!d->data.is_object()) d->data = Json::object();
    ++d->revision;
    const bool ok = co_await Impl::persist(d);
    co_return ok;
}
