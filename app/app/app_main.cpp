#include "app/app_main.h"

#include "app/app_features.h"
#include "app/app_icon.h"
#include "app/app_routes.h"
#include "app/bexlora_app.h"
#include "app/main_window.h"
#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/desktop/background_mode.h"
#include "core/desktop/barcode_scanner_listener.h"
#include "core/desktop/desktop_notifications.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/main_window_state.h"
#include "core/desktop/notification_backend.h"
#include "core/desktop/tray_icon.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "core/update/update_host.h"
#include "core/window/window_state_keeper.h"
#include "features/kirim/kirim_routes.h"
#include "features/telegram_mailings/telegram_mailings_feature.h"
#include "router/router.h"
#include "shared/l10n/qt_texts.h"
#include "shared/virtual_keyboard/virtual_keyboard.h"
#include "shared/widgets/wheel_guard.h"
#include "theme/fonts.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

namespace {
// The program's own bindings first; a test's overrides come later and win.
std::vector<Override> programOverrides(std::vector<Override> extra) {
    std::vector<Override> all;
    // Realtime follows the session: a sign-out or another user replaces the service.
    all.push_back(realtimeUserProvider.overrideWith([](Ref ref) -> std::optional<qint64> {
        const Session s = ref.watch(sessionProvider);
        return s.isLoggedIn ? std::optional<qint64>(s.id) : std::nullopt;
    }));
    // What the features bind (the shell's frame, the warehouse hooks, ...), then the routes.
    for (Override& o : featureOverrides(appFeatures())) all.push_back(std::move(o));
    all.push_back(appRoutingOverride());
    // The client's Telegram tab writes and invites through the mailings' dialogs.
    all.push_back(telegramDialogsOverride());
    for (Override& o : extra) all.push_back(std::move(o));
    return all;
}

// Says "Home painted" once the debtors' list has first painted rows, then leaves: what the
// signed-in start is timed to (bench_signed_in_start), as "Start-up complete" is for the first
// screen. The list is known by its class name: the app's start knows no feature's widgets.
class FirstHomePaint : public QObject {
public:
    explicit FirstHomePaint(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->parent() || !watched->parent()->inherits("DebtorListView"))
            return false;
        const auto* view = static_cast<const QAbstractItemView*>(watched->parent());
        if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0) return false;
        qApp->removeEventFilter(this);
        // Queued: after the paint has reached the backing store.
        QMetaObject::invokeMethod(
            this,
            [this] {
                qDebug().noquote() << u"Home painted"_s;
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }
};
}  // namespace

AppMain::AppMain(QStringList arguments, Clock& clock, std::vector<Override> overrides)
    : arguments_(std::move(arguments)), container_(clock, programOverrides(std::move(overrides))) {
    minimized_ = arguments_.contains(u"--minimized"_s);
    // Read the desktop's scheme while the application palette is still the platform's.
    BexloraApp::platformBrightness();
    // Before any widget: the window and the tray take the program's icon, every control the
    // wheel rule of scrolled pages.
    QApplication::setWindowIcon(appIcon());
    installWheelGuard();
    window_ = std::make_unique<MainWindow>(clock);
    window_->winId();  // the native window now: the runner refuses to go on without one
    // Whether the window is in front, and where in-window toasts go, for services that live
    // outside it (the goods-receipt draft watcher).
    container_.read(mainWindowStateProvider).bind(window_.get(), window_->centralArea());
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
    // The fonts load while the credential store answers for the store's key.
    QCoro::Task<void> opening = storage.init();
    theme::loadFonts();
    co_await std::move(opening);
    if (!self) co_return;
    co_await dropTornSession(storage);
    if (!self) co_return;

    Env& env = container_.read(envProvider);
    co_await env.resolve(storage, container_.clock());
    if (!self) co_return;

    window_->setWindowTitle(env.windowTitle());
    window_->applyStartGeometry();

    keeper_ = std::make_unique<WindowStateKeeper>(window_.get(), storage, container_.clock());
    // The installer replaces the program: the window's place is saved before it starts.
    container_.read(updateHostProvider).saveWindowState = [k = keeper_.get()] { return k->saveNow(); };
    keeper_->restore(minimized_);
    windowReady_ = true;
    showWindowIfWanted();
    keeper_->startTracking();

    background_ = std::make_unique<BackgroundMode>(window_.get(), *keeper_, storage,
                                                   container_.read(trayIconFactoryProvider).make());
    background_->setToolTip(env.windowTitle());
    background_->init();
    // A hidden start with no tray to come back from would leave the program with no way in.
    if (minimized_ && !background_->hasTray()) {
        qDebug().noquote() << u"No tray: the window is shown"_s;
        minimized_ = false;
        bringToFront();
    }
    notifications_ = std::make_unique<DesktopNotifications>(makePlatformNotificationBackend(&background_->tray()));
    background_->setNotifications(notifications_.get());
    container_.read(backgroundModeProvider).mode = background_.get();
    notifications_->setClickHandler([this](const std::optional<QString>& payload) { openNotification(payload); });
    container_.read(desktopNotifierProvider).bind(notifications_.get());
    // The notification service answers while the root view is built.
    spawn(notifications_->init(), this);

    RootHooks hooks;
    hooks.languageChanged = [this](bool isRussian) {
        if (!l10n::useQtTexts(isRussian)) qWarning().noquote() << u"Qt's Russian translation is not installed"_s;
        if (background_) background_->updateTrayMenu(isRussian);
    };
    new FirstHomePaint(window_.get());
    // Built in the window, not moved there: a moved tree of widgets is styled again whole.
    window_->setRoot(new BexloraApp(container_, std::move(hooks), window_->centralArea()));
    // The on-screen keyboard sits above every page and dialog; a scan hides it.
    auto* keyboard = new VirtualKeyboardHost(container_, window_->overlayHost());
    QObject::connect(&scannerScanTick(), &ScanTick::changed, keyboard, &VirtualKeyboardHost::hideForScan);
    started_ = true;
    qDebug().noquote() << u"Start-up complete"_s;
    emit started();
}

void AppMain::openNotification(const std::optional<QString>& payload) {
    Router& router = container_.read(routerProvider);
    const bool none = !payload || payload->isEmpty();
    const QString target = none ? AppRoutes::notifications.toString() : *payload;
    // A draft opens through goods receipt, which keeps a receipt in progress below it.
    if (KirimRoutes::isDraftLocation(target))
        openKirimLocation(router, target);
    else
        router.go(target);
}

void AppMain::showWindowIfWanted() {
    if (minimized_ && !activationPending_) return;
    activationPending_ = false;
    bringToFront();
}

void AppMain::bringToFront() {
    // Also applies a maximised or full-screen state that a hidden start kept for later.
    if (background_)
        background_->showWindow();
    else if (keeper_)
        keeper_->applyDeferred();
    window_->bringToFront();
}

void AppMain::activate() {
    if (!windowReady_) {
        activationPending_ = true;
        return;
    }
    bringToFront();
}
