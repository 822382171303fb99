#pragma once
// How pages move on: push (back returns here), replace the top, go (a fresh stack), back.
//
//   Navigator& nav = container.read(navigatorProvider);
//   nav.push(u"/otp"_s, QVariant::fromValue(args));
//   nav.backOrReplace(u"/sign-in"_s);
//   const QVariant posted = co_await nav.pushForResult(u"/kirim/new"_s, QVariant::fromValue(args));
//
// The program's navigator is its router; a page test overrides the provider with the
// recording one of testkit/, so the page's moves are seen without the redirects.
#include "core/state/provider.h"
#include "core/state/result_promise.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class Navigator {
public:
    virtual ~Navigator() = default;

    // Replaces the whole stack with this location.
    virtual void go(const QString& location, const QVariant& extra = {}) = 0;
    // Adds this location on top; back returns to the one below.
    virtual void push(const QString& location, const QVariant& extra = {}) = 0;
    // Replaces the top entry only.
    virtual void replace(const QString& location, const QVariant& extra = {}) = 0;
    // The same, and the promise of what the page leaves with: the value of popWith, invalid
    // when it left the stack otherwise (back, go, a redirect).
    virtual ResultPromise pushForResult(const QString& location, const QVariant& extra = {}) = 0;
    virtual bool canPop() const = 0;
    virtual void pop() = 0;
    // Pops the top entry, handing result to whoever pushed it for one.
    virtual void popWith(const QVariant& result) = 0;

    // Pops when something is below, else replaces the top with the fallback.
    void backOrReplace(const QString& fallback) {
        if (canPop())
            pop();
        else
            replace(fallback);
    }
};

extern const ServiceProvider<Navigator> navigatorProvider;
