#pragma once
// What the router's tests and the root view's tests share: a session the test sets by hand,
// onboarding due-flags the test sets by hand, a store in a temporary folder, and the program's
// routing (its table and rules), which start-up binds.
#include "app/app_routes.h"
#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/session/session.h"
#include "core/storage/local_storage_provider.h"
#include "features/onboarding/onboarding_gate.h"
#include "testkit/test_container.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace routertest {

class FakeSession : public SessionController {
public:
    explicit FakeSession(Session initial = {}) : initial_(std::move(initial)) {}
    void set(Session s) { setState(std::move(s)); }
    void signIn(qint64 id = 7);
    void signOut() { set(Session{}); }

protected:
    Session build(Ref) override { return initial_; }

private:
    Session initial_;
};

inline Session signedIn(qint64 id = 7) { return Session{.isLoggedIn = true, .id = id, .name = QStringLiteral("Test")}; }
inline void FakeSession::signIn(qint64 id) { set(signedIn(id)); }

// The three due-flags; quizLoading keeps the quiz flag loading until quizGate opens.
struct Flags {
    bool selectLanguage = false;
    bool preAuthQuiz = false;
    bool onboardingQuiz = false;
    bool operator==(const Flags&) const = default;
};

class FlagsNotifier : public Notifier<Flags> {
public:
    void set(Flags f) { setState(f); }

protected:
    Flags build(Ref) override { return Flags{}; }
};

inline const NotifierProvider<FlagsNotifier> flagsProvider;

inline QCoro::Task<ApiResult<bool>> gated(bool value, std::shared_ptr<testkit::Gate<bool>> gate) {
    if (gate) co_return co_await gate->wait();
    co_return value;
}

// session: who is signed in at start. quizGate: while it is not open, the quiz flag is still
// loading.
inline std::vector<Override> overrides(const QString& storeDir, Session session = {},
                                       std::shared_ptr<testkit::Gate<bool>> quizGate = {}) {
    return {appRoutingOverride(),
            storeDirectoryProvider.overrideWithValue(storeDir),
            envProvider.overrideWith([](Ref) {
                return std::make_unique<Env>(EnvUrls{{}, {}, QStringLiteral("http://127.0.0.1:9/")});
            }),
            sessionProvider.overrideWith([session] { return std::make_unique<FakeSession>(session); }),
            shouldSelectLanguageProvider.overrideWith(
                [](Ref ref) { return gated(ref.watch(flagsProvider).selectLanguage, nullptr); }),
            shouldShowPreAuthQuizProvider.overrideWith(
                [](Ref ref) { return gated(ref.watch(flagsProvider).preAuthQuiz, nullptr); }),
            shouldShowOnboardingQuizProvider.overrideWith([quizGate](Ref ref) {
                const bool due = ref.watch(flagsProvider).onboardingQuiz;
                return gated(due, quizGate && !quizGate->isOpen() ? quizGate : nullptr);
            })};
}

inline FakeSession& session(ProviderContainer& c) { return static_cast<FakeSession&>(c.notifier(sessionProvider)); }
inline void setFlags(ProviderContainer& c, Flags f) { c.notifier(flagsProvider).set(f); }

// The main store's file, written before the store is opened.
inline bool writeStore(const QString& dir, const QByteArray& json) {
    QFile f(dir + QStringLiteral("/bexlora.json"));
    return f.open(QIODevice::WriteOnly) && f.write(json) == json.size();
}

}  // namespace routertest
