#pragma once
// A navigator that only writes down where a page asked to go, for page tests:
//
//   testkit::RecordingNavigator nav;                   // outlives the container
//   TestContainer tc({navigatorProvider.overrideWithInstance(nav)});
//   ... click ...
//   QCOMPARE(nav.calls.back().kind, u"push"_s);
//
// canPop answers what the test set, so both sides of "back, else ..." can be driven.
#include "router/navigator.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

namespace testkit {

struct NavCall {
    QString kind;  // "push", "replace", "go" or "pop"
    QString location;
    QVariant extra;  // a pop's: what popWith handed back
    // A push for a result: the test completes it as the page would leave.
    std::optional<ResultPromise> result;
};

class RecordingNavigator : public Navigator {
public:
    void go(const QString& location, const QVariant& extra = {}) override {
        calls.push_back({QStringLiteral("go"), location, extra});
    }
    void push(const QString& location, const QVariant& extra = {}) override {
        calls.push_back({QStringLiteral("push"), location, extra});
    }
    // Recorded as a push; the promise completes with autoResult at once when that is set.
    ResultPromise pushForResult(const QString& location, const QVariant& extra = {}) override {
        ResultPromise promise;
        if (autoResult) promise.complete(*autoResult);
        calls.push_back({QStringLiteral("push"), location, extra, promise});
        return promise;
    }
    void replace(const QString& location, const QVariant& extra = {}) override {
        calls.push_back({QStringLiteral("replace"), location, extra});
    }
    bool canPop() const override { return poppable; }
    void pop() override { calls.push_back({QStringLiteral("pop"), {}, {}}); }
    void popWith(const QVariant& result) override { calls.push_back({QStringLiteral("pop"), {}, result}); }

    QString lastLocation() const { return calls.empty() ? QString() : calls.back().location; }
    // The moves in short: a go as its location, a pop as "<pop>", the rest as "kind location".
    QStringList moves() const {
        QStringList out;
        for (const NavCall& c : calls) {
            if (c.kind == u"go")
                out << c.location;
            else if (c.kind == u"pop")
                out << QStringLiteral("<pop>");
            else
                out << c.kind + u' ' + c.location;
        }
        return out;
    }

    std::vector<NavCall> calls;
    bool poppable = false;
    std::optional<QVariant> autoResult;
};

}  // namespace testkit
