#pragma once
// The program's one router: the path table, the redirects and the page stack.
#include "core/state/provider.h"
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class Router : public QObject {
    Q_OBJECT
public:
    // The location on top of the stack: path and query.
    QString location() const;
    // The match on top of the stack (pattern, parameters, query, extra).
    const RouteMatch& current() const;
    // How many entries the stack holds (1 after go).
    int depth() const;

    // Replaces the whole stack with this location.
    void go(const QString& location, const QVariant& extra = {});
    // Adds this location on top; back returns to the one below.
    void push(const QString& location, const QVariant& extra = {});
    // Replaces the top entry only.
    void replace(const QString& location, const QVariant& extra = {});
    bool canPop() const;
    void pop();
    // Pops when something is below, else replaces the top with the fallback.
    void backOrReplace(const QString& fallback);

signals:
    // After every change of the top entry (also after a redirect).
    void locationChanged(const QString& location);

    // (The router helper adds the constructor, the table and the private state.)
};

extern const ServiceProvider<Router> routerProvider;
