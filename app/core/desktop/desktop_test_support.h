/*
 * Each fake works on a State it shares with the test, so the test can set failures and read
 * records even after handing the fake to an owner. Failures are given as texts, where empty means
 * success, as in the real interfaces. Clicks are made by emitting the signals a real tray or
 * backend would send.
 */
#pragma once
// Test doubles of the desktop folder: a tray and a notification backend that record what they
// were asked and fail when told to.
#include "core/desktop/notification_backend.h"
#include "core/desktop/tray_icon.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace desktoptest {

class FakeTray final : public TrayIcon {
public:
    struct State {
        QString failWith;  // every setter answers this when set
        bool messagesWork = true;
        QIcon icon;
        QString toolTip;
        QList<TrayMenuEntry> menu;
        int menusSet = 0;
        int removed = 0;
        bool shown = false;
        QList<std::pair<QString, QString>> messages;
    };

    explicit FakeTray(std::shared_ptr<State> state) : s(std::move(state)) {}

    QString setIcon(const QIcon& icon) override {
        if (!s->failWith.isEmpty()) return s->failWith;
        s->icon = icon;
        return {};
    }
    QString setToolTip(const QString& toolTip) override {
        if (!s->failWith.isEmpty()) return s->failWith;
        s->toolTip = toolTip;
        return {};
    }
    QString setMenu(const QList<TrayMenuEntry>& entries) override {
        if (!s->failWith.isEmpty()) return s->failWith;
        s->menu = entries;
        ++s->menusSet;
        // Only setting a menu makes the tray count as shown, and showMessage depends on it; an
        // icon or tooltip alone is not enough.
        s->shown = true;
        return {};
    }
    void remove() override {
        ++s->removed;
        // Messages are refused again from here until the next setMenu.
        s->shown = false;
    }
    bool showMessage(const QString& title, const QString& body) override {
        if (!s->messagesWork || !s->shown) return false;
        s->messages.append({title, body});
        return true;
    }

    std::shared_ptr<State> s;
};

class FakeBackend final : public NotificationBackend {
public:
    struct Shown {
        quint64 id;
        QString title;
        QString body;
    };
    struct State {
        QString initError;
        QString showError;
        int inits = 0;
        QString appName;
        QList<Shown> shown;
    };

    explicit FakeBackend(std::shared_ptr<State> state) : s(std::move(state)) {}

    QCoro::Task<QString> init(QString appName) override {
        // Counted before the outcome is known, so failed attempts show up in inits too.
        ++s->inits;
        s->appName = appName;
        co_return QString(s->initError);
    }
    QCoro::Task<QString> show(quint64 id, QString title, QString body) override {
        // A failed show leaves no entry, so shown holds just the notifications that succeeded.
        if (!s->showError.isEmpty()) co_return QString(s->showError);
        s->shown.append({id, title, body});
        co_return QString();
    }
    // Takes any id, including one never shown, so tests can try clicks that must be ignored.
    void click(quint64 id) { emit activated(id); }

    std::shared_ptr<State> s;
};

}  // namespace desktoptest
