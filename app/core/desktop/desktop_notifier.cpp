/*
 * Forwards show() to the bound DesktopNotifications through a QPointer, which turns null when that
 * object is destroyed, so a late call does nothing instead of reaching freed memory.
 */
#include "core/desktop/desktop_notifier.h"

#include "core/desktop/desktop_notifications.h"

void DesktopNotifier::show(QString title, QString body, std::optional<QString> payload) {
    if (notifications_) notifications_->show(std::move(title), std::move(body), std::move(payload));
}

void DesktopNotifier::bind(DesktopNotifications* notifications) { notifications_ = notifications; }

DesktopNotifications* DesktopNotifier::notifications() const { return notifications_; }

const ServiceProvider<DesktopNotifier> desktopNotifierProvider([](Ref) { return std::make_unique<DesktopNotifier>(); });
