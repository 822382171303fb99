#pragma once
// Who is signed in: Session, read from the main store and published by sessionProvider. Its
// notifier stores a completed sign-in (in one write), signs out, and signs out when the service
// rejects the token in force. The sign-in flows themselves live with the auth pages.
#include "core/state/notifier.h"
#include "core/storage/one_shot.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

class LocalStorage;
struct StoredSession;

struct Session {
    bool isLoggedIn = false;  // decided by the token alone
    qint64 id = 0;
    QString name;
    QString phone;
    QString userType;

    // Exactly "seller"; "Seller" and "OWNER" are not.
    bool isSeller() const { return userType == u"seller"; }
    // Who is signed in: loaders that follow the user watch this, not the whole session.
    std::pair<bool, qint64> signedInUser() const { return {isLoggedIn, id}; }

    static Session fromStore(const LocalStorage& store);
    bool operator==(const Session&) const = default;
};

class SessionController : public Notifier<Session> {
public:
    using Step = std::function<QCoro::Task<void>()>;

    // Stores the session in one write, awaits beforeActivate (its requests carry the new token
    // and nothing has reacted yet), then publishes the stored session.
    QCoro::Task<void> activate(StoredSession session, Step beforeActivate = {});
    // Erases the user's data and signs out. A call while one runs waits for that one.
    QCoro::Task<void> logout();

    // For a caller that awaits before it activates: keeps this notifier alive meanwhile and
    // tells whether it is still in its container.
    StateGuard hold() const { return guard(); }

protected:
    Session build(Ref ref) override;

private:
    // The rejected token is compared when the queued sign-out runs: a 401 to an old token
    // must not sign out whoever signed in meanwhile.
    void onUnauthorized(const QString& rejectedToken);

    std::optional<OneShot<bool>> logoutInFlight_;
};

extern const NotifierProvider<SessionController> sessionProvider;

// Run at start, after the store is opened and before the session is first read. A token
// without a user id, or a user without a token, is what a crash between the separate writes
// of an older version left behind: it counts as signed out, and the session's keys go.
QCoro::Task<void> dropTornSession(LocalStorage& store);
