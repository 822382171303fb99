#pragma once
// The program's start-up, after the runner made sure this is the only copy:
//
//   AppMain program(arguments);                  // the container first, then the window
//   if (!program.windowCreated()) return 1;
//   spawn(program.start(), &program);            // store, base URL, window, root view
//   connect(&instance, &SingleInstance::activationRequested, &program, &AppMain::activate);
//
// The container owns every service; the window and the root view go before it.
#include "core/state/container.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class BackgroundMode;
class BexloraApp;
class Clock;
class DesktopNotifications;
class MainWindow;
class WindowStateKeeper;

// The table of what reloads after a change of the ledger, as the features fill it; every test
// container binds it too.
Override ledgerReloadsOverride();

class AppMain : public QObject {
    Q_OBJECT
public:
    // clock and overrides: the program passes Clock::system() and none; tests their own.
    explicit AppMain(QStringList arguments, Clock& clock, std::vector<Override> overrides = {});
    ~AppMain() override;

    ProviderContainer& container() { return container_; }
    MainWindow* window() const { return window_.get(); }
    // The desktop services, from start-up on (null before).
    WindowStateKeeper* windowStateKeeper() const { return keeper_.get(); }
    BackgroundMode* backgroundMode() const { return background_.get(); }
    DesktopNotifications* notifications() const { return notifications_.get(); }
    BexloraApp* root() const;
    const QStringList& arguments() const { return arguments_; }

    // Whether the platform gave the window a native counterpart (the runner exits 1 without).
    bool windowCreated() const;
    // "--minimized" as a whole argument.
    bool startsMinimized() const { return minimized_; }
    bool isStarted() const { return started_; }

    // In order: the local store, the base URL, fonts, the window's geometry and title, the
    // saved window state, shown and focused unless started minimised, window-state tracking,
    // the tray with close-to-tray and autostart, desktop notifications, then the root view.
    // Runs once.
    QCoro::Task<void> start();

    // A later copy asked for the window: restore, show and raise it. Before start-up has shown
    // the window, the request is kept and the window is shown when start-up gets there.
    void activate();

    // A click on a desktop notification: its location, or the notifications page without one.
    void openNotification(const std::optional<QString>& payload);

signals:
    void started();

private:
    void showWindowIfWanted();
    void bringToFront();

    QStringList arguments_;
    ProviderContainer container_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WindowStateKeeper> keeper_;
    std::unique_ptr<DesktopNotifications> notifications_;
    std::unique_ptr<BackgroundMode> background_;
    bool minimized_ = false;
    bool windowReady_ = false;
    bool activationPending_ = false;
    bool starting_ = false;
    bool started_ = false;
};
