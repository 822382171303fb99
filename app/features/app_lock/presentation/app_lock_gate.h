#pragma once
// The lock above every route. The program's content stays built while locked (pages keep their
// state) but lies disabled under the lock layer, which fills the window on the in-window
// layer's lock slot and holds a fresh PIN page for every locking, with dialogs of its own.
//
// The gate carries out the lock policy: it locks after its first frame when the lock is in
// force, checks every 10 s whether the idle time has passed, counts every pointer press, move
// and scroll and every key in the window as activity (nothing is consumed), and unlocks when
// the user signs out so the sign-in pages are never covered.
#include "core/state/subscription.h"
#include "core/time/clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class EnterPinCodePage;
class OverlayHost;
class ProviderContainer;

// What lies on the lock slot while locked: an opaque layer with the PIN page. Focus stays
// inside it and no key passes through it.
class AppLockLayer : public QWidget {
    Q_OBJECT
public:
    AppLockLayer(ProviderContainer& container, int counter, QWidget* parent = nullptr);

    EnterPinCodePage* page() const { return page_; }
    // The layer's own dialogs and toasts ("forgot PIN" asks here, above the PIN page).
    OverlayHost* host() const { return host_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    EnterPinCodePage* page_ = nullptr;
    OverlayHost* host_ = nullptr;
};

class AppLockGate : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 idleCheckMs = 10'000;

    // content: the program's routed content; the gate takes ownership.
    AppLockGate(ProviderContainer& container, QWidget* content, QWidget* parent = nullptr);
    ~AppLockGate() override;

    // Content built with the gate as its parent, set once: a tree of widgets moved under another
    // parent is styled again, every widget of it, which a big first page pays for at start.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The layer shown while locked; null while unlocked.
    AppLockLayer* lockLayer() const { return layer_; }
    // How many times the program was locked since the gate was made.
    int lockCount() const { return counter_; }
    qint64 lastActivityMs() const { return lastActivityMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setLocked(bool locked);
    void checkIdle();
    void touch();
    OverlayHost* lockHost();

    ProviderContainer& container_;
    Clock& clock_;
    QWidget* content_;
    QPointer<AppLockLayer> layer_;
    QPointer<OverlayHost> ownHost_;  // only when the window has no in-window layer
    int counter_ = 0;
    qint64 lastActivityMs_ = 0;
    bool shownOnce_ = false;
    Timer idleTimer_;
    Subscriptions subscriptions_;
};
