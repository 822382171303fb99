/*
 * Decides what closing the main window does and carries it out. After init a close runs through
 * eventFilter and handleClose to either hideToTray or quit, while tray clicks and menu entries
 * arrive by signal at showWindow and onMenu. Hiding and quitting are spawned coroutines that save
 * the window state first; after a co_await they touch this object only through a guarded pointer.
 * The flags initialized_, trayReady_ and quitting_ choose the path, so the order in which they are
 * set matters.
 */
#include "core/desktop/background_mode.h"

#include "core/desktop/desktop_notifications.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/window/window_state_keeper.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

BackgroundMode::BackgroundMode(QWidget* window, WindowStateKeeper& keeper, LocalStorage& storage,
                               std::unique_ptr<TrayIcon> tray, QObject* parent)
    : QObject(parent),
      window_(window),
      keeper_(&keeper),
      storage_(storage),
      tray_(std::move(tray)),
      hintRussian_(l10n::isRussian()) {
    autostartSync_ = [](bool enabled) {
        const QString exe = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        return autostart::sync(enabled, exe.toStdString());
    };
    quitHandler_ = [] { QCoreApplication::exit(0); };
    connect(tray_.get(), &TrayIcon::clicked, this, &BackgroundMode::showWindow);
    connect(tray_.get(), &TrayIcon::menuTriggered, this, &BackgroundMode::onMenu);
}

BackgroundMode::~BackgroundMode() = default;

QString BackgroundMode::hintTitle() { return u"Bexlora"_s; }

QString BackgroundMode::hintBody(bool isRussian) {
    return isRussian ? u"Bexlora работает в фоне и присылает уведомления. Полностью закрыть — через значок в трее."_s
                     : u"Bexlora fonda ishlab, bildirishnomalarni yuboradi. To'liq yopish — tray'dagi belgi orqali."_s;
}

void BackgroundMode::setNotifications(DesktopNotifications* notifications) {
    notifications_ = notifications;
    if (notifications)
        notifications->setWindowRestorer([self = QPointer<BackgroundMode>(this)] {
            if (self) self->showWindow();
        });
}

bool BackgroundMode::autostart() const { return storage_.read<bool>(QString::fromLatin1(autostartKey)).value_or(true); }

bool BackgroundMode::closeToTray() const {
    return storage_.read<bool>(QString::fromLatin1(closeToTrayKey)).value_or(true);
}

QCoro::Task<void> BackgroundMode::setAutostart(bool enabled) {
    // This object may be destroyed while the write is pending. The setting is then still stored,
    // and the next init() brings the entry in line with it.
    QPointer<BackgroundMode> self(this);
    co_await storage_.write<bool>(QString::fromLatin1(autostartKey), enabled);
    if (self) self->syncAutostart(enabled);
}

QCoro::Task<void> BackgroundMode::setCloseToTray(bool enabled) {
    co_await storage_.write<bool>(QString::fromLatin1(closeToTrayKey), enabled);
}

void BackgroundMode::syncAutostart(bool enabled) {
    // Calling an empty std::function throws, so an unset one is passed over. A failure is only
    // logged: the stored setting is not rolled back.
    const autostart::Result r = autostartSync_ ? autostartSync_(enabled) : autostart::Result{};
    if (!r.ok) qDebug().noquote() << u"Autostart sync failed: "_s + QString::fromStdString(r.error);
}

void BackgroundMode::init() {
    if (initialized_) return;
    // Set before the tray is tried, so that handleClose() takes over closes even when the tray
    // fails below.
    initialized_ = true;
    syncAutostart(autostart());
    if (window_) window_->installEventFilter(this);

    QIcon icon = icon_;
    if (icon.isNull() && window_) icon = window_->windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    // Each step runs only if the one before gave no error, so the first failure is the one logged.
    // Returning early leaves trayReady_ false and Qt's quit-on-last-window setting as it was.
    QString error = tray_->setIcon(icon);
    if (error.isEmpty()) error = tray_->setToolTip(toolTip_);
    if (error.isEmpty()) error = applyTrayMenu();
    if (!error.isEmpty()) {
        qDebug().noquote() << u"Tray init failed: "_s + error;
        return;
    }
    trayReady_ = true;
    // The program lives on in the tray with no window shown; only quit() ends it.
    QApplication::setQuitOnLastWindowClosed(false);
}

QList<TrayMenuEntry> BackgroundMode::trayMenu() const {
    return {
        {QString::fromLatin1(openKey), openLabel_}, {QString(), QString()}, {QString::fromLatin1(quitKey), quitLabel_}};
}

QString BackgroundMode::applyTrayMenu() { return tray_->setMenu(trayMenu()); }

void BackgroundMode::updateTrayMenu(bool isRussian) {
    // Set before the overload is called, because that returns early when the labels are unchanged.
    hintRussian_ = isRussian;
    if (isRussian)
        updateTrayMenu(u"Открыть Bexlora"_s, u"Выход"_s);
    else
        updateTrayMenu(u"Bexlora'ni ochish"_s, u"Chiqish"_s);
}

void BackgroundMode::updateTrayMenu(const QString& openLabel, const QString& quitLabel) {
    if (openLabel == openLabel_ && quitLabel == quitLabel_) return;
    openLabel_ = openLabel;
    quitLabel_ = quitLabel;
    // Before init() the labels are only stored; init() then builds its first menu from them.
    if (!trayReady_) return;
    const QString error = applyTrayMenu();
    if (!error.isEmpty()) qDebug().noquote() << u"Tray init failed: "_s + error;
}

// Takes the keys that trayMenu() hands out; a key that is neither of the two does nothing.
void BackgroundMode::onMenu(const QString& key) {
    if (key == QLatin1String(openKey))
        showWindow();
    else if (key == QLatin1String(quitKey))
        quit();
}

void BackgroundMode::showWindow() {
    if (!window_) return;
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    if (keeper_) keeper_->applyDeferred();
    window_->raise();
    window_->activateWindow();
}

bool BackgroundMode::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return QObject::eventFilter(watched, event);
    // The window may be shown by other means than showWindow.
    if (event->type() == QEvent::Show && keeper_) keeper_->applyDeferred();
    // The close button, whichever way it reaches the window: the window's own closeEvent
    // never sees a close taken over here.
    if (event->type() == QEvent::Close && handleClose()) {
        // An ignored close event makes QWidget::close() return false and leaves the window open;
        // returning true keeps the event from the window itself.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool BackgroundMode::handleClose() {
    if (!initialized_) return false;
    // Closing now could end the event loop before the quit's save reached the disk.
    if (quitting_) return true;
    // Without a tray icon a hidden window would have no icon to bring it back, so the close quits
    // whatever the setting says.
    if (trayReady_ && closeToTray())
        spawn(hideToTray(), this);
    else
        quit();
    return true;
}

void BackgroundMode::showHint() {
    if (firstHideHint_) {
        firstHideHint_();
        return;
    }
    if (notifications_) notifications_->show(hintTitle(), hintBody(hintRussian_));
}

QCoro::Task<void> BackgroundMode::hideToTray() {
    QPointer<BackgroundMode> self(this);
    // Taken as a local reference because the coroutine goes on using the storage after its awaits,
    // when this object may be gone; the storage outlives it.
    LocalStorage& storage = storage_;
    // The keeper reads the window before its first await, so the window may hide at once.
    const bool saving = keeper_ != nullptr;
    // A QCoro task starts running when it is called, so the state is read here, before hide(), and
    // only the rest of the save is awaited below. The default-made task has no coroutine behind it
    // and is not awaited.
    QCoro::Task<void> save = saving ? keeper_->saveNow() : QCoro::Task<void>();
    if (window_) window_->hide();
    if (saving) co_await std::move(save);
    const QString key = QString::fromLatin1(hintShownKey);
    if (storage.read<bool>(key).value_or(false)) co_return;
    co_await storage.write<bool>(key, true);  // memory changes at once: a second close sees it
    // A quit may have begun during the awaits; a hint about running on in the background would
    // then be wrong.
    if (self && !self->quitting_) self->showHint();
}

void BackgroundMode::quit() {
    if (quitting_) return;
    // Set before the task is spawned, so a second quit() or a close that arrives during the save
    // already sees it.
    quitting_ = true;
    spawn(quitTask(), this);
}

QCoro::Task<void> BackgroundMode::quitTask() {
    QPointer<BackgroundMode> self(this);
    if (keeper_) {
        QPointer<WindowStateKeeper> keeper = keeper_;
        co_await keeper->saveNow();
    }
    if (!self) co_return;
    // The tray icon goes before the handler runs, because the default handler ends the event loop.
    self->tray_->remove();
    if (self->quitHandler_) self->quitHandler_();
}

const ServiceProvider<BackgroundModeSlot> backgroundModeProvider([](Ref) {
    return std::make_unique<BackgroundModeSlot>();
});

const ServiceProvider<TrayIconFactory> trayIconFactoryProvider([](Ref) {
    return std::make_unique<TrayIconFactory>(
        TrayIconFactory{[]() -> std::unique_ptr<TrayIcon> { return std::make_unique<QtTrayIcon>(); }});
});
