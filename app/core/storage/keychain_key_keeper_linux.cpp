// The sealing key in the Secret Service, spoken to over Qt D-Bus. We talk to it ourselves rather
// than through QtKeychain: its libsecret calls take no cancellable and keep a raw pointer to the
// job, so a call can be neither stopped nor freed, and a keyring prompt it raised stays on
// screen until somebody answers it. Here every call can be abandoned, and a prompt we opened is
// dismissed then. The entry keeps QtKeychain's attributes, so a key stored by it is still found.
#include "core/storage/one_shot.h"
#include "core/storage/sealing.h"
#include "core/storage/secret_prompt_watch.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusVariant>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcSealing)

namespace {
const QString secretsName = u"org.freedesktop.secrets"_s;
const QString secretsPath = u"/org/freedesktop/secrets"_s;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_s;
const QString collectionInterface = u"org.freedesktop.Secret.Collection"_s;
const QString itemInterface = u"org.freedesktop.Secret.Item"_s;
const QString sessionInterface = u"org.freedesktop.Secret.Session"_s;
const QString promptInterface = u"org.freedesktop.Secret.Prompt"_s;
const QString noSecretObject = u"/"_s;

using SecretAttributes = QMap<QString, QString>;

// The Secret Service's (oayays): a secret as one session carries it.
struct SecretServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
}  // namespace

Q_DECLARE_METATYPE(SecretServiceSecret)

namespace {
QDBusArgument& operator<<(QDBusArgument& out, const SecretServiceSecret& s) {
    out.beginStructure();
    out << s.session << s.parameters << s.value << s.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SecretServiceSecret& s) {
    in.beginStructure();
    in >> s.session >> s.parameters >> s.value >> s.contentType;
    in.endStructure();
    return in;
}

void registerSecretServiceTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<SecretAttributes>();
        return true;
    }();
    (void)done;
}

// One load, save or forget: its calls in turn, any of which abandon() ends at once.
class SecretServiceCall {
public:
    explicit SecretServiceCall(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~SecretServiceCall() {
        if (!session_.isEmpty())
            bus_.send(QDBusMessage::createMethodCall(secretsName, session_, sessionInterface, u"Close"_s));
    }

    const QDBusConnection& bus() const { return bus_; }
    const QString& session() const { return session_; }
    void setSession(const QString& path) { session_ = path; }

    // The answer, or nothing once abandoned.
    QCoro::Task<std::optional<QDBusMessage>> call(QDBusMessage message) {
        if (abandoned_) co_return std::nullopt;
        OneShot<std::optional<QDBusMessage>> done;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [done](QDBusPendingCallWatcher* w) mutable {
                             w->deleteLater();
                             done.set(w->reply());
                         });
        pending_ = watcher;
        reply_ = done;
        std::optional<QDBusMessage> reply = co_await done;
        reply_.reset();
        co_return reply;
    }

    // Shows the prompt at path and waits for it: its result, or nothing when it was dismissed,
    // could not be shown or the call was abandoned.
    QCoro::Task<std::optional<QVariant>> prompt(QString path) {
        if (abandoned_) co_return std::nullopt;
        OneShot<std::optional<QVariant>> done;
        auto* watch =
            new SecretPromptWatch([done](std::optional<QVariant> result) mutable { done.set(std::move(result)); });
        if (!bus_.connect(secretsName, path, promptInterface, u"Completed"_s, watch,
                          SLOT(completed(bool, QDBusVariant)))) {
            delete watch;
            co_return std::nullopt;
        }
        watch_ = watch;
        prompt_ = done;
        shownPrompt_ = path;  // from here on an abandon dismisses it
        QDBusMessage show = QDBusMessage::createMethodCall(secretsName, path, promptInterface, u"Prompt"_s);
        show.setArguments({QString()});  // no parent window: the service places it
        const std::optional<QDBusMessage> shown = co_await call(show);
        if (shown && shown->type() == QDBusMessage::ErrorMessage) done.set(std::nullopt);
        std::optional<QVariant> result = co_await done;
        shownPrompt_.clear();
        prompt_.reset();
        if (watch_) watch_->deleteLater();
        co_return result;
    }

    void abandon() {
        if (abandoned_) return;
        abandoned_ = true;
        if (!shownPrompt_.isEmpty())
            bus_.send(QDBusMessage::createMethodCall(secretsName, shownPrompt_, promptInterface, u"Dismiss"_s));
        shownPrompt_.clear();
        if (pending_) pending_->deleteLater();
        if (watch_) watch_->deleteLater();
        // Resumes the waiting step, which then finds every later step refused.
        auto reply = std::exchange(reply_, std::nullopt);
        auto prompt = std::exchange(prompt_, std::nullopt);
        if (reply) reply->set(std::nullopt);
        if (prompt) prompt->set(std::nullopt);
    }

private:
    QDBusConnection bus_;
    bool abandoned_ = false;
    QString session_;
    QString shownPrompt_;
    QPointer<QObject> pending_;
    QPointer<QObject> watch_;
    std::optional<OneShot<std::optional<QDBusMessage>>> reply_;
    std::optional<OneShot<std::optional<QVariant>>> prompt_;
};

using CallPtr = std::shared_ptr<SecretServiceCall>;

bool secretCallFailed(const std::optional<QDBusMessage>& reply, const char* what) {
    if (!reply) return true;
    if (reply->type() != QDBusMessage::ErrorMessage) return false;
    qCDebug(lcSealing).noquote() << u"Credential store unavailable ("_s + QLatin1String(what) + u"): "_s +
                                        reply->errorName() + u" "_s + reply->errorMessage();
    return true;
}

QDBusMessage secretServiceCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage m = QDBusMessage::createMethodCall(secretsName, secretsPath, serviceInterface, method);
    m.setArguments(arguments);
    return m;
}

QList<QDBusObjectPath> objectPaths(const QVariant& v) { return qdbus_cast<QList<QDBusObjectPath>>(v); }

// Unlocks objects, through a prompt if the service wants one; the unlocked ones, or nothing.
QCoro::Task<std::optional<QList<QDBusObjectPath>>> unlockObjects(CallPtr call, QList<QDBusObjectPath> objects) {
    const QDBusMessage request = secretServiceCall(u"Unlock"_s, {QVariant::fromValue(objects)});
    const auto reply = co_await call->call(request);
    if (secretCallFailed(reply, "unlock")) co_return std::nullopt;
    QList<QDBusObjectPath> unlocked = objectPaths(reply->arguments().value(0));
    const QString prompt = reply->arguments().value(1).value<QDBusObjectPath>().path();
    if (prompt.isEmpty() || prompt == noSecretObject) co_return unlocked;
    const std::optional<QVariant> result = co_await call->prompt(prompt);
    if (!result) co_return std::nullopt;
    co_return objectPaths(*result);
}

// Opens a session in which secrets travel as they are (the session bus is the user's own).
QCoro::Task<bool> openSession(CallPtr call) {
    const QDBusMessage request =
        secretServiceCall(u"OpenSession"_s, {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
    const auto reply = co_await call->call(request);
    if (secretCallFailed(reply, "session")) co_return false;
    const QString path = reply->arguments().value(1).value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == noSecretObject) co_return false;
    call->setSession(path);
    co_return true;
}

// The entries of this keeper, unlocked where the service lets us; nothing when it fails.
QCoro::Task<std::optional<QList<QDBusObjectPath>>> findItems(CallPtr call, SecretAttributes attributes) {
    const QDBusMessage request = secretServiceCall(u"SearchItems"_s, {QVariant::fromValue(attributes)});
    const auto reply = co_await call->call(request);
    if (secretCallFailed(reply, "search")) co_return std::nullopt;
    QList<QDBusObjectPath> unlocked = objectPaths(reply->arguments().value(0));
    const QList<QDBusObjectPath> locked = objectPaths(reply->arguments().value(1));
    if (locked.isEmpty()) co_return unlocked;
    const auto opened = co_await unlockObjects(call, locked);
    if (!opened) co_return std::nullopt;
    co_return unlocked + *opened;
}

}  // namespace

struct KeychainKeyKeeper::Calls {
    std::vector<std::weak_ptr<SecretServiceCall>> live;

    CallPtr start(const QString& busName) {
        registerSecretServiceTypes();
        std::erase_if(live, [](const auto& w) { return w.expired(); });
        auto call = std::make_shared<SecretServiceCall>(busName.isEmpty() ? QDBusConnection::sessionBus()
                                                                          : QDBusConnection(busName));
        live.push_back(call);
        return call;
    }
};

KeychainKeyKeeper::KeychainKeyKeeper(QString service, QString account, QString busName)
    : service_(std::move(service)),
      account_(std::move(account)),
      busName_(std::move(busName)),
      calls_(std::make_shared<Calls>()) {}

KeychainKeyKeeper::~KeychainKeyKeeper() { abandon(); }

void KeychainKeyKeeper::abandon() {
    const auto live = std::move(calls_->live);
    calls_->live.clear();
    for (const auto& w : live)
        if (const CallPtr call = w.lock()) call->abandon();
}

namespace {
// The attributes QtKeychain gives a binary entry: server is the service, user the account.
SecretAttributes keeperAttributes(const QString& service, const QString& account) {
    return {{u"server"_s, service}, {u"user"_s, account}, {u"type"_s, u"base64"_s}};
}

QDBusMessage createItemCall(const QString& collection, const QString& label, const SecretAttributes& attributes,
                            const SecretServiceSecret& secret) {
    QDBusMessage m = QDBusMessage::createMethodCall(secretsName, collection, collectionInterface, u"CreateItem"_s);
    const QVariantMap properties{{u"org.freedesktop.Secret.Item.Label"_s, label},
                                 {u"org.freedesktop.Secret.Item.Attributes"_s, QVariant::fromValue(attributes)}};
    m.setArguments({properties, QVariant::fromValue(secret), true});
    return m;
}

// Runs the prompt a reply names in field, if any: true when there was none or it completed.
QCoro::Task<bool> promptIfAsked(CallPtr call, QDBusMessage reply, int field) {
    const QString prompt = reply.arguments().value(field).value<QDBusObjectPath>().path();
    if (prompt.isEmpty() || prompt == noSecretObject) co_return true;
    const std::optional<QVariant> result = co_await call->prompt(prompt);
    co_return result.has_value();
}
}  // namespace

QCoro::Task<SecretKeyKeeper::Lookup> KeychainKeyKeeper::load() {
    const CallPtr call = calls_->start(busName_);
    const SecretAttributes attributes = keeperAttributes(service_, account_);
    if (!call->bus().isConnected()) co_return Lookup{Status::unavailable, {}};
    const bool opened = co_await openSession(call);
    if (!opened) co_return Lookup{Status::unavailable, {}};
    const auto items = co_await findItems(call, attributes);
    if (!items) co_return Lookup{Status::unavailable, {}};
    if (items->isEmpty()) co_return Lookup{Status::notFound, {}};
    QDBusMessage get =
        QDBusMessage::createMethodCall(secretsName, items->first().path(), itemInterface, u"GetSecret"_s);
    get.setArguments({QVariant::fromValue(QDBusObjectPath(call->session()))});
    const std::optional<QDBusMessage> reply = co_await call->call(get);
    if (secretCallFailed(reply, "read")) co_return Lookup{Status::unavailable, {}};
    const auto secret = qdbus_cast<SecretServiceSecret>(reply->arguments().value(0));
    const QByteArray key = QByteArray::fromBase64(secret.value);
    // A damaged entry is as good as none: a new key replaces it.
    if (key.size() != SealingKeySource::keySize) co_return Lookup{Status::notFound, {}};
    co_return Lookup{Status::found, key};
}

QCoro::Task<bool> KeychainKeyKeeper::save(QByteArray key) {
    const CallPtr call = calls_->start(busName_);
    SecretAttributes attributes = keeperAttributes(service_, account_);
    attributes.insert(u"xdg:schema"_s, u"org.qt.keychain"_s);
    const QString label = service_ + u" ("_s + account_ + u")"_s;
    if (!call->bus().isConnected()) co_return false;
    const bool opened = co_await openSession(call);
    if (!opened) co_return false;
    const QDBusMessage readAlias = secretServiceCall(u"ReadAlias"_s, {u"default"_s});
    const auto alias = co_await call->call(readAlias);
    if (secretCallFailed(alias, "default keyring")) co_return false;
    const QString collection = alias->arguments().value(0).value<QDBusObjectPath>().path();
    // Without a default keyring we would have to ask for a new keyring's password: the key
    // file serves instead.
    if (collection.isEmpty() || collection == noSecretObject) {
        qCDebug(lcSealing) << "Credential store has no default keyring";
        co_return false;
    }
    const SecretServiceSecret secret{QDBusObjectPath(call->session()), {}, key.toBase64(), u"text/plain"_s};
    const QDBusMessage create = createItemCall(collection, label, attributes, secret);
    std::optional<QDBusMessage> created = co_await call->call(create);
    if (created && created->errorName() == u"org.freedesktop.Secret.Error.IsLocked") {
        const QList<QDBusObjectPath> locked{QDBusObjectPath(collection)};
        const auto unlocked = co_await unlockObjects(call, locked);
        if (!unlocked || unlocked->isEmpty()) co_return false;
        created = co_await call->call(create);
    }
    if (secretCallFailed(created, "write")) co_return false;
    const bool done = co_await promptIfAsked(call, *created, 1);
    co_return done;
}

QCoro::Task<bool> KeychainKeyKeeper::forget() {
    const CallPtr call = calls_->start(busName_);
    const SecretAttributes attributes = keeperAttributes(service_, account_);
    if (!call->bus().isConnected()) co_return false;
    const auto items = co_await findItems(call, attributes);
    if (!items) co_return false;
    for (const QDBusObjectPath& item : *items) {
        const QDBusMessage remove =
            QDBusMessage::createMethodCall(secretsName, item.path(), itemInterface, u"Delete"_s);
        const auto removed = co_await call->call(remove);
        if (secretCallFailed(removed, "delete")) co_return false;
        const bool confirmed = co_await promptIfAsked(call, *removed, 0);
        if (!confirmed) co_return false;
    }
    co_return true;
}
