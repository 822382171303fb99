/*
 * Covers the window with a PIN page while the lock state is true and asks for the lock after idle
 * time. The gate never sets its layer directly: the first showing and the idle check go to the
 * lock controller, whose state change comes back through a subscription to setLocked(). An event
 * filter on the whole application records the last input in this window, and a repeating timer
 * compares that moment with the stored idle minutes.
 */
#include "features/app_lock/presentation/app_lock_gate.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "features/app_lock/app_lock_controller.h"
#include "features/app_lock/app_lock_storage.h"
#include "features/app_lock/presentation/enter_pin_code_page.h"
#include "shared/widgets/focus_scope.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- AppLockLayer ----

AppLockLayer::AppLockLayer(ProviderContainer& container, int counter, QWidget* parent) : QWidget(parent) {
    setObjectName(u"app-lock-"_s + QString::number(counter));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new EnterPinCodePage(container, this);
    layout->addWidget(page_);
    host_ = new OverlayHost(this, container.clock());
}

void AppLockLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Filled in full, so the content beneath doesn't show around the page.
    p.fillRect(rect(), AppTheme::colors().background);
}

// Qt passes an unaccepted key on to the parent widget; accepting it keeps keys the page leaves
// unused from reaching what lies under the lock.
void AppLockLayer::keyPressEvent(QKeyEvent* event) { event->accept(); }

// Tab walks the layer's own controls and never leaves it.
bool AppLockLayer::focusNextPrevChild(bool next) { return moveFocusWithin(this, next); }

// ---- AppLockGate ----

AppLockGate::AppLockGate(ProviderContainer& container, QWidget* content, QWidget* parent)
    : QWidget(parent), container_(container), clock_(container.clock()), content_(content) {
    setObjectName(u"appLockGate"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_) layout->addWidget(content_);
    // The idle count starts now; from zero, the first check could take the whole clock reading as
    // idle time.
    lastActivityMs_ = clock_.nowMs();

    subscriptions_ += container_.listen(appLockProvider, [this](bool locked) { setLocked(locked); });
    // Signing in or out restarts the idle count. Signing out also unlocks, as the PIN page would
    // otherwise cover a window with no user.
    subscriptions_ += container_.listen(sessionProvider.select(&Session::isLoggedIn), [this](bool signedIn) {
        touch();
        if (!signedIn) container_.notifier(appLockProvider).unlock();
    });
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    idleTimer_ = clock_.every(idleCheckMs, this, [this] { checkIdle(); });
}

void AppLockGate::setContent(QWidget* content) {
    // Content is taken once, either in the constructor or here; a later or null widget is ignored.
    if (content_ || !content) return;
    content_ = content;
    layout()->addWidget(content_);
}

AppLockGate::~AppLockGate() {
    idleTimer_.cancel();
    subscriptions_.clear();
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The layer may sit in the window's host rather than under the gate, so it wouldn't go with
    // the gate. It is taken down only if that host still holds this very layer.
    if (layer_) {
        if (OverlayHost* host = OverlayHost::of(layer_->parentWidget()); host && host->lockWidget() == layer_)
            host->setLockWidget(nullptr);
    }
}

void AppLockGate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the window again must not count as a new start.
    if (shownOnce_) return;
    shownOnce_ = true;
    // After the first frame: a signed-in user with the lock on meets the PIN page at every start.
    QPointer<AppLockGate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->container_.notifier(appLockProvider).lockIfEnabled();
        },
        Qt::QueuedConnection);
}

OverlayHost* AppLockGate::lockHost() {
    // Once made, the gate's own host serves every later lock too.
    if (ownHost_) return ownHost_;
    if (OverlayHost* host = OverlayHost::of(this)) return host;
    // A window without the in-window layer: the gate covers its own content.
    ownHost_ = new OverlayHost(this, clock_);
    return ownHost_;
}

void AppLockGate::setLocked(bool locked) {
    if (locked) {
        // A layer already up stays, so a repeated signal doesn't throw away a half-typed PIN.
        if (layer_) return;
        ++counter_;
        OverlayHost* host = lockHost();
        auto* layer = new AppLockLayer(container_, counter_);
        layer_ = layer;
        host->setLockWidget(layer);
        return;
    }
    if (layer_) {
        QWidget* layer = layer_;
        // Cleared first, so a nested call while the host lets go finds no layer to remove twice.
        layer_ = nullptr;
        // The search starts at the parent because the layer carries a host of its own. A layer its
        // host no longer holds is deleted here instead.
        if (OverlayHost* host = OverlayHost::of(layer->parentWidget()); host && host->lockWidget() == layer)
            host->setLockWidget(nullptr);
        else
            layer->deleteLater();
    }
    // Time spent locked must not count towards the next idle lock.
    touch();
}

void AppLockGate::checkIdle() {
    if (container_.read(appLockProvider)) return;
    AppLockStorage storage(container_.read(localStorageProvider));
    if (!storage.isEnabled()) return;
    const int minutes = storage.idleMinutes();
    // 0 turns idle locking off; the lock at start still applies.
    if (minutes <= 0) return;
    if (!container_.read(sessionProvider).isLoggedIn) return;
    // 5 minutes are 300 000 ms, and the lock comes at the first check at or past that. The product
    // is 64-bit because an int would overflow from 35 792 minutes.
    if (clock_.nowMs() - lastActivityMs_ < qint64(minutes) * 60'000) return;
    container_.notifier(appLockProvider).lockIfEnabled();
}

void AppLockGate::touch() { lastActivityMs_ = clock_.nowMs(); }

bool AppLockGate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The filter sees events for every object in the application, so input in another
        // top-level window must not keep this one awake. Input may arrive for the native window as
        // well as for a widget, and both forms are matched.
        QWidget* mine = window();
        bool inWindow = false;
        if (auto* w = qobject_cast<QWidget*>(watched))
            inWindow = w->window() == mine;
        else if (auto* handle = qobject_cast<QWindow*>(watched))
            inWindow = handle == mine->windowHandle();
        if (inWindow) touch();
        break;
    }
    default: break;
    }
    // Events are watched, not consumed: true here would keep them from their targets.
    return false;
}
