#pragma once
// Desktop notifications as a service of the container, for code that cannot reach the program's
// DesktopNotifications object: the program binds the one it creates at start-up. Unbound (before
// start-up, in most tests) show does nothing.
#include "core/state/provider.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class DesktopNotifications;

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // DesktopNotifications::show on the bound object; nothing without one.
    virtual void show(QString title, QString body, std::optional<QString> payload);

    void bind(DesktopNotifications* notifications);
    DesktopNotifications* notifications() const;

private:
    QPointer<DesktopNotifications> notifications_;
};

extern const ServiceProvider<DesktopNotifier> desktopNotifierProvider;
