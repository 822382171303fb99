#pragma once
// What the four auth pages share: how they navigate and their texts. Their fields are the
// shared TextField and phone fields.
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

// How an auth page moves on. The routes bind it to the router; tests record the calls.
struct AuthNavigator {
    std::function<void(const QString&, const QVariant&)> push;
    std::function<void(const QString&, const QVariant&)> replace;
    std::function<void(const QString&, const QVariant&)> go;
    std::function<bool()> canPop;
    std::function<void()> pop;

    void pushTo(const QString& location, const QVariant& extra = {}) const {
        if (push) push(location, extra);
    }
    void replaceWith(const QString& location, const QVariant& extra = {}) const {
        if (replace) replace(location, extra);
    }
    void goTo(const QString& location) const {
        if (go) go(location, {});
    }
    // Back when something is below, else replaces this page with fallback.
    void backOrReplace(const QString& fallback) const {
        if (canPop && canPop() && pop)
            pop();
        else
            replaceWith(fallback);
    }
};

namespace authform {
// The page title (28 px, semi-bold).
QLabel* title(QWidget* parent);
// The red error text above a page's button (hidden while empty).
QLabel* errorLine(QWidget* parent);
void setError(QLabel* label, const std::optional<QString>& text);
}  // namespace authform
