#pragma once
// Receives a Secret Service prompt's Completed signal (Qt D-Bus delivers signals to slots only).
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtDBus/QDBusVariant>

#include <functional>
#include <optional>

class SecretPromptWatch : public QObject {
    Q_OBJECT
public:
    // onDone gets the prompt's result, or nothing when it was dismissed.
    explicit SecretPromptWatch(std::function<void(std::optional<QVariant>)> onDone) : onDone_(std::move(onDone)) {}

public slots:
    void completed(bool dismissed, const QDBusVariant& result) {
        if (onDone_) onDone_(dismissed ? std::nullopt : std::optional<QVariant>(result.variant()));
    }

private:
    std::function<void(std::optional<QVariant>)> onDone_;
};
