#pragma once
// Keeps the program running in the background: a tray icon with "open" and "quit", the close
// button turned into hiding to the tray (unless switched off), a one-time hint after the first
// hide, a clean quit from the tray, and the autostart entry (started hidden at log-on).
//
// The program creates one at start-up, after the window and its WindowStateKeeper, and wires
// the main window to it:
//
//   BackgroundMode background(&window, keeper, storage, std::make_unique<QtTrayIcon>());
//   background.setToolTip(env.windowTitle());
//   background.init();                                    // after keeper.restore()
//   background.setNotifications(&notifications);          // hint and notification clicks
//   background.updateTrayMenu(l10n::isRussian());         // on every language change
//
// From init() on it watches the window's close events itself (an event filter), so the main
// window needs no closeEvent of its own; one that has it may call handleClose() there too.
#include "core/desktop/autostart.h"
#include "core/desktop/tray_icon.h"
#include "core/state/provider.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class DesktopNotifications;
class LocalStorage;
class QWidget;
class WindowStateKeeper;

class BackgroundMode : public QObject {
    Q_OBJECT
public:
    static constexpr const char* autostartKey = "background.autostart";
    static constexpr const char* closeToTrayKey = "background.close_to_tray";
    static constexpr const char* hintShownKey = "background.tray_hint_shown";
    static constexpr const char* openKey = "open";
    static constexpr const char* quitKey = "quit";

    using AutostartSync = std::function<autostart::Result(bool enabled)>;

    // window, keeper and storage outlive this object; tray is owned (QtTrayIcon in the program,
    // a fake in tests).
    BackgroundMode(QWidget* window, WindowStateKeeper& keeper, LocalStorage& storage, std::unique_ptr<TrayIcon> tray,
                   QObject* parent = nullptr);
    ~BackgroundMode() override;

    // Before init(). The icon defaults to the window's icon; the tooltip to "Bexlora".
    void setIcon(const QIcon& icon) { icon_ = icon; }
    void setToolTip(const QString& toolTip) { toolTip_ = toolTip; }
    // Writes or removes the entry; defaults to autostart::sync for the running executable.
    void setAutostartSync(AutostartSync sync) { autostartSync_ = std::move(sync); }
    // Ends the process once the state is saved; defaults to QCoreApplication::exit(0).
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }
    // Runs the first time the window is hidden to the tray (replaces the notification hint).
    void setFirstHideHint(std::function<void()> hint) { firstHideHint_ = std::move(hint); }
    // The first-hide hint becomes a desktop notification, and a click on any notification
    // brings the window back (showWindow) before its payload is handled.
    void setNotifications(DesktopNotifications* notifications);

    // The two settings; true when never set.
    bool autostart() const;
    bool closeToTray() const;
    // Stores the setting, then writes or removes the autostart entry.
    QCoro::Task<void> setAutostart(bool enabled);
    // Stores the setting; the next close follows it.
    QCoro::Task<void> setCloseToTray(bool enabled);

    // Start-up: syncs the autostart entry, starts handling the window's close, and puts up the
    // tray icon with tooltip and menu (then the last window's close no longer ends the
    // application). Without a tray ("Tray init failed: ") a close quits.
    void init();
    bool hasTray() const { return trayReady_; }

    // The menu labels in the language given (also the language of the first-hide hint).
    void updateTrayMenu(bool isRussian);
    // Rebuilds the menu only when a label changed.
    void updateTrayMenu(const QString& openLabel, const QString& quitLabel);
    QList<TrayMenuEntry> trayMenu() const;

    // Un-minimises, shows, applies a maximise or full screen deferred by a hidden start, and
    // gives the window the focus.
    void showWindow();

    // What a close of the window does. True: ignore the close, this object took it over (hid
    // the window to the tray, or quits, which ends the process once the state is saved; a
    // close during that is ignored too). False: let the window close (before init).
    bool handleClose();

    // Saves the window state once, removes the tray icon and ends the process; later calls
    // and closes do nothing.
    void quit();
    bool isQuitting() const { return quitting_; }

    TrayIcon& tray() { return *tray_; }

    static QString hintTitle();
    static QString hintBody(bool isRussian);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncAutostart(bool enabled);
    QString applyTrayMenu();
    void onMenu(const QString& key);
    void showHint();
    QCoro::Task<void> hideToTray();
    QCoro::Task<void> quitTask();

    QPointer<QWidget> window_;
    QPointer<WindowStateKeeper> keeper_;
    LocalStorage& storage_;
    std::unique_ptr<TrayIcon> tray_;
    QPointer<DesktopNotifications> notifications_;
    QIcon icon_;
    QString toolTip_ = QStringLiteral("Bexlora");
    AutostartSync autostartSync_;
    std::function<void()> quitHandler_;
    std::function<void()> firstHideHint_;
    QString openLabel_ = QStringLiteral("Bexlora");
    QString quitLabel_ = QStringLiteral("Chiqish");
    bool hintRussian_;
    bool initialized_ = false;
    bool trayReady_ = false;
    bool quitting_ = false;
};

// The program's background controller as views reach it: bound by start-up once it exists;
// empty where none runs (tests, the demo before the window is up).
struct BackgroundModeSlot {
    QPointer<BackgroundMode> mode;
};
extern const ServiceProvider<BackgroundModeSlot> backgroundModeProvider;

// Makes the tray icon that start-up puts up: the system's (QtTrayIcon), a fake in a test.
struct TrayIconFactory {
    std::function<std::unique_ptr<TrayIcon>()> make;
};
extern const ServiceProvider<TrayIconFactory> trayIconFactoryProvider;
