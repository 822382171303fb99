#pragma once
// The program's one router: the path table, the redirects and the page stack.
//
//   Router& router = container.read(routerProvider);
//   router.push(clientProfileLocation(5), QVariantMap{{u"name"_s, name}});   // back returns here
//   router.go(u"/kassa?tab=income"_s);                                          // a fresh stack
//
// Every navigation, and every change of the redirect's inputs (the session, the onboarding
// due-flags), runs the redirect for the top location; a redirect (also an unknown location, which
// goes home) replaces the whole stack with where it leads. RouterView shows the top entry's page.
// What is routed (the table and the rules) is the program's, bound to routingProvider at start-up.
#include "core/state/provider.h"
#include "router/navigator.h"
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <vector>

class ProviderContainer;

// The route table: the pages outside the navigation shell, then those inside it.
struct RouteTable {
    QList<RouteDef> topLevel;
    QList<RouteDef> shell;
};

// What the router routes: the table, where unknown locations lead and the program's rules.
struct Routing {
    RouteTable table;
    // Where an unknown location leads, and the first location when none was kept.
    QString home = QStringLiteral("/home");
    // Asked on every navigation before the route's own redirect: where to go instead.
    RouteRedirect redirect;
    // Whether a location is kept for the next start (after an update); absent: every one.
    std::function<bool(const RouteMatch&)> remembers;
    // Listens to the redirect's inputs inside the router's build; refresh runs it again.
    std::function<void(Ref ref, std::function<void()> refresh)> listenInputs;
};

class Router : public QObject, public Navigator {
    Q_OBJECT
public:
    // One entry of the stack. key identifies the entry's page for as long as it is on the stack.
    struct Entry {
        quint64 key = 0;
        RouteMatch match;
        PageBuilder build;
        bool inShell = false;
        // Set when the entry was pushed for a result; completed when it leaves the stack.
        std::optional<ResultPromise> result;
    };

    Router(ProviderContainer& container, Routing routing, QObject* parent = nullptr);
    // This table under the container's rules (routingProvider's redirect and home).
    Router(ProviderContainer& container, RouteTable table, QObject* parent = nullptr);
    ~Router() override;

    // Opens the first location (through the redirect); later calls do nothing.
    void start(const QString& initialLocation);
    bool isStarted() const { return started_; }

    // The location on top of the stack: path and query.
    QString location() const;
    // The match on top of the stack (pattern, parameters, query, extra).
    const RouteMatch& current() const;
    // How many entries the stack holds (1 after go).
    int depth() const;

    void go(const QString& location, const QVariant& extra = {}) override;
    void push(const QString& location, const QVariant& extra = {}) override;
    ResultPromise pushForResult(const QString& location, const QVariant& extra = {}) override;
    void replace(const QString& location, const QVariant& extra = {}) override;
    bool canPop() const override;
    void pop() override;
    void popWith(const QVariant& result) override;

    // The stack, bottom first.
    const QList<Entry>& entries() const { return stack_; }

    // The refresh counter: bumped by a change of the redirect's inputs; every bump runs the
    // redirect for the top location again.
    int refreshCount() const { return refreshCount_; }
    void bumpRefresh();

    // The table lookup alone (no redirect): absent when no route matches or an integer
    // parameter is not an integer.
    std::optional<RouteMatch> match(const QString& location) const;

signals:
    // After every change of the top entry (also after a redirect).
    void locationChanged(const QString& location);
    // After every change of the stack; RouterView follows it.
    void stackChanged();

private:
    struct Route;
    struct Resolved {
        RouteMatch match;
        const Route* route = nullptr;
        bool redirected = false;
    };

    Resolved resolve(QString location, QVariant extra) const;
    std::optional<std::pair<RouteMatch, const Route*>> find(const QString& location) const;
    std::optional<QString> redirectFor(const RouteMatch& match) const;
    Entry entryFor(const Resolved& r, const Entry* reuse);
    void setStack(QList<Entry> next);
    void pushEntry(const QString& location, const QVariant& extra, std::optional<ResultPromise> result);
    void refresh();

    ProviderContainer& container_;
    std::vector<Route> routes_;
    QString home_;
    RouteRedirect redirect_;
    QList<Entry> stack_;
    quint64 nextKey_ = 1;
    quint64 generation_ = 0;
    int refreshCount_ = 0;
    // What the entry being popped by popWith leaves with.
    std::optional<std::pair<quint64, QVariant>> popResult_;
    bool started_ = false;
};

// The program's table and rules (app/app binds them at start-up); by default nothing is routed.
extern const Provider<Routing> routingProvider;

extern const ServiceProvider<Router> routerProvider;
