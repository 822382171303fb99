/*
 * Puts an icon with a tooltip and a context menu into the desktop's tray through QSystemTrayIcon.
 * setIcon creates the icon, so it has to succeed first: until then setToolTip and setMenu answer
 * an error and showMessage answers false. Only setMenu makes the icon visible, and calling it
 * after remove shows the same icon again. Clicks and menu choices come out as the interface's
 * signals.
 */
#include "core/desktop/tray_icon.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

using namespace Qt::StringLiterals;

struct QtTrayIcon::Impl {
    std::unique_ptr<QSystemTrayIcon> icon;
    std::unique_ptr<QMenu> menu;
};

namespace {
const QString noTray = u"no system tray is available"_s;
}

QtTrayIcon::QtTrayIcon() : d(std::make_unique<Impl>()) {}

QtTrayIcon::~QtTrayIcon() {
    if (d->icon) d->icon->hide();
}

QString QtTrayIcon::setIcon(const QIcon& icon) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return noTray;
    if (icon.isNull()) return u"the tray icon image is missing"_s;
    if (!d->icon) {
        d->icon = std::make_unique<QSystemTrayIcon>();
        connect(d->icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A double click counts as a click too; the other reasons, such as Context for the
            // right button, emit nothing.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit clicked();
        });
        connect(d->icon.get(), &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
    }
    d->icon->setIcon(icon);
    return {};
}

QString QtTrayIcon::setToolTip(const QString& toolTip) {
    if (!d->icon) return noTray;
    d->icon->setToolTip(toolTip);
    return {};
}

QString QtTrayIcon::setMenu(const QList<TrayMenuEntry>& entries) {
    if (!d->icon) return noTray;
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuEntry& entry : entries) {
        if (entry.key.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // The lambda runs when the user picks the entry, by which time entries may be gone, so it
        // holds its own copy of the key.
        const QString key = entry.key;
        menu->addAction(entry.label, this, [this, key] { emit menuTriggered(key); });
    }
    d->icon->setContextMenu(menu.get());
    d->menu = std::move(menu);  // the old menu goes only after the icon let go of it
    d->icon->show();
    return {};
}

void QtTrayIcon::remove() {
    if (d->icon) d->icon->hide();
}

bool QtTrayIcon::showMessage(const QString& title, const QString& body) {
    if (!d->icon || !d->icon->isVisible() || !QSystemTrayIcon::supportsMessages()) return false;
    d->icon->showMessage(title, body, QSystemTrayIcon::Information);
    return true;
}
