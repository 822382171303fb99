#include "app/app_main.h"

#include "app/bexlora_app.h"
#include "app/main_window.h"
#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/desktop/background_mode.h"
#include "core/desktop/desktop_notifications.h"
#include "core/desktop/notification_backend.h"
#include "core/desktop/tray_icon.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "core/window/window_state_keeper.h"
#include "theme/fonts.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

AppMain::AppMain(QStringList arguments, Clock& clock, std::vector<Override> overrides)
    : arguments_(std::move(arguments)), container_(clock, std::move(overrides)) {
    minimized_ = arguments_.contains(u"--minimized"_s);
    // Read the desktop's scheme while the application palette is still the platform's.
    BexloraApp::platformBrightness();
    window_ = std::make_unique<MainWindow>(clock);
    window_->winId();  // the native window now: the runner refuses to go on without one
}

AppMain::~AppMain() {
    // Users of the window first, then the window with the root view (whose subscriptions end
    // before the container goes).
    background_.reset();
    notifications_.reset();
    keeper_.reset();
    window_.reset();
}

BexloraApp* AppMain::root() const { return window_ ? qobject_cast<BexloraApp*>(window_->root()) : nullptr; }

bool AppMain::windowCreated() const { return window_ && window_->windowHandle() != nullptr; }

QCoro::Task<void> AppMain::start() {
    if (starting_) co_return;
    starting_ = true;
    QPointer<AppMain> self(this);

    LocalStorage& storage = container_.read(localStorageProvider);
    co_await storage.init();
    if (!self) co_return;

    Env& env = container_.read(envProvider);
    co_await env.resolve(storage, container_.clock());
    if (!self) co_return;

    // Wiring point: the warehouse hooks of the returns and goods-receipt features go here,
    // before any page is built.

    theme::loadFonts();
    window_->setWindowTitle(env.windowTitle());
    window_->applyStartGeometry();

    keeper_ = std::make_unique<WindowStateKeeper>(window_.get(), storage, container_.clock());
    keeper_->restore(minimized_);
    windowReady_ = true;
    showWindowIfWanted();
    keeper_->startTracking();

    background_ = std::make_unique<BackgroundMode>(window_.get(), *keeper_, storage, std::make_unique<QtTrayIcon>());
    background_->setToolTip(env.windowTitle());
    background_->init();
    notifications_ = std::make_unique<DesktopNotifications>(makePlatformNotificationBackend(&background_->tray()));
    background_->setNotifications(notifications_.get());
    // Wiring point: the click handler that navigates to a notification's payload comes with
    // the router; until then a click only brings the window back.
    co_await notifications_->init();
    if (!self) co_return;

    RootHooks hooks;
    hooks.languageChanged = [this](bool isRussian) {
        if (background_) background_->updateTrayMenu(isRussian);
    };
    window_->setRoot(new BexloraApp(container_, std::move(hooks)));
    started_ = true;
    qDebug().noquote() << u"Start-up complete"_s;
    emit started();
}

void AppMain::showWindowIfWanted() {
    if (minimized_ && !activationPending_) return;
    activationPending_ = false;
    bringToFront();
}

void AppMain::bringToFront() {
    // Also applies a maximised or full-screen state that a hidden start kept for later.
    if (background_) background_->showWindow();
    else if (keeper_) keeper_->applyDeferred();
    window_->bringToFront();
}

void AppMain::activate() {
    if (!windowReady_) {
        activationPending_ = true;
        return;
    }
    bringToFront();
}
