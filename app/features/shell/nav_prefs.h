#pragma once
// What the device remembers of the navigation, for whoever signs in on it: the entries the
// user hid and whether the sidebar is pinned open. Both live in the device container, so they
// survive logout and account switches.
#include "core/state/notifier.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

class HiddenNavItems : public Notifier<QSet<QString>> {
public:
    // "/home" and "/settings" can never be hidden: nothing changes and nothing is written.
    QCoro::Task<void> setVisible(QString path, bool visible);
    QCoro::Task<void> showAll();

protected:
    QSet<QString> build(Ref ref) override;
};

extern const NotifierProvider<HiddenNavItems> hiddenNavItemsProvider;

// None until the user first presses the pin button; the shell decides what none means.
class SidebarPin : public Notifier<std::optional<bool>> {
public:
    QCoro::Task<void> set(bool pinned);

protected:
    std::optional<bool> build(Ref ref) override;
};

extern const NotifierProvider<SidebarPin> sidebarPinProvider;
