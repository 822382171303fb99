#pragma once
// Who is signed in, and the one writer of that: SessionController. The session is read from
// the main store; every sign-in flow ends in completeLogin, every sign-out in logout.
#include "core/state/notifier.h"
#include "core/storage/one_shot.h"
#include "features/auth/data/auth_models.h"
#include "features/auth/data/user_info_repository.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

class AuthRepository;
class LocalStorage;
class ProviderContainer;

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
    // Awaited with the response's user after the token is stored and before the session
    // changes, so its requests carry the new token and nothing has reacted yet.
    using BeforeActivate = std::function<QCoro::Task<void>(std::optional<AuthUser>)>;

    // Awaited by completeLogin before it stores anything, with the id of the user signing in
    // (0 when the answer names none). Set once per process, by the account vault: it removes
    // the saved accounts of somebody else there.
    using BeforeStore = std::function<QCoro::Task<void>(ProviderContainer& container, qint64 userId)>;
    static void setBeforeStore(BeforeStore hook);

    // Nothing when signed in; otherwise the text to show.
    QCoro::Task<std::optional<QString>> signIn(QString phone, QString password);
    QCoro::Task<std::optional<QString>> completeLogin(SignInResponse response, BeforeActivate beforeActivate = {});
    // Erases the user's data and signs out. A call while one runs waits for that one.
    QCoro::Task<void> logout();

protected:
    Session build(Ref ref) override;

private:
    // The rejected token is compared when the queued sign-out runs: a 401 to an old token
    // must not sign out whoever signed in meanwhile.
    void onUnauthorized(const QString& rejectedToken);

    std::optional<OneShot<bool>> logoutInFlight_;
};

extern const NotifierProvider<SessionController> sessionProvider;
extern const ServiceProvider<AuthRepository> authRepositoryProvider;

// The phone field's countries, loaded once per run; the default country alone on failure.
extern const FutureProvider<BusinessCountries> countriesProvider;
// The legal documents; absent when they cannot be loaded.
extern const FutureProvider<std::optional<LegalDocument>> publicOfferProvider;
extern const FutureProvider<std::optional<LegalDocument>> privacyPolicyProvider;
