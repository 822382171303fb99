#pragma once
// The in-window layer of a window: dialogs, sheets, toasts, the PIN lock and the on-screen
// keyboard live here as child widgets stacked above the pages, never as windows of their own.
// Bottom to top: pages < dialogs and sheets < toasts < the lock < the keyboard.
//
//   auto* host = new OverlayHost(centralArea);           // the program: the real clock
//   OverlayDialog* d = OverlayHost::of(someWidget)->open(content, {.dismissible = true});
//   const QVariant result = co_await d->result();        // invalid: dismissed
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>

#include "core/state/result_promise.h"
#include "core/time/clock.h"

class OverlayHost;
class Toast;
enum class ToastKind;

struct DialogOptions {
    // Esc and a click outside close the dialog with a dismissal (an invalid result).
    bool dismissible = true;
    // Draw the rounded surface frame around the content; false: the content paints itself.
    bool framed = true;
    // Where the frame sits: centred (dialogs), or at an edge (sheets).
    Qt::Alignment alignment = Qt::AlignCenter;
    // Frame width; 0: the content's size hint, between minWidth and maxWidth.
    int width = 0;
    int minWidth = 280;
    int maxWidth = 560;
    // Inner padding of the frame and the least distance to the window's edges.
    int padding = 24;
    int margin = 24;
    // Receives the focus when the dialog opens; null: the first focusable widget of the content.
    QWidget* initialFocus = nullptr;
};

// The rounded surface that holds a dialog's content (styled by the theme).
class DialogFrame : public QFrame {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget* parent = nullptr);
};

// One open dialog or sheet: the dimmed scrim over the window with the frame on it.
class OverlayDialog : public QWidget {
    Q_OBJECT
public:
    ~OverlayDialog() override;

    QWidget* content() const { return content_; }
    QWidget* frame() const { return frame_; }
    const DialogOptions& options() const { return options_; }
    bool isFinished() const;
    QVariant resultValue() const;

    // Closes the dialog with a result; the first call wins.
    void done(QVariant result);
    // Closes it as if dismissed (an invalid result).
    void dismiss() { done(QVariant()); }
    // Whether Esc and a click outside close it from now on (a form that is saving refuses them).
    void setDismissible(bool dismissible) { options_.dismissible = dismissible; }

    // co_await dialog->result(): the value the dialog closed with; invalid when it was dismissed
    // or destroyed before closing. The waiter resumes on the next turn of the event loop.
    ResultPromise result() const { return result_; }

signals:
    // Emitted once, when the dialog closes (also as a dismissal when it is destroyed open).
    void finished(const QVariant& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    friend class OverlayHost;
    OverlayDialog(OverlayHost* host, QWidget* content, DialogOptions options);
    void layoutFrame();
    void focusInside();
    QList<QWidget*> focusables() const;
    void finish(QVariant result, bool fromDestructor);

    QPointer<OverlayHost> host_;
    QPointer<QWidget> content_;
    QWidget* frame_ = nullptr;
    DialogOptions options_;
    QPointer<QWidget> previousFocus_;
    ResultPromise result_;
    bool pressedOutside_ = false;
};

class OverlayHost : public QObject {
    Q_OBJECT
public:
    // Installs the layer over target's content; the host is a child of target and lives with it.
    explicit OverlayHost(QWidget* target, Clock& clock = Clock::system());
    ~OverlayHost() override;

    // The nearest host from widget up to its window; null when there is none.
    static OverlayHost* of(const QWidget* widget);
    // The host's clock, or the real one when widget has no host.
    static Clock& clockFor(const QWidget* widget);

    QWidget* target() const { return target_; }
    Clock& clock() const { return *clock_; }

    // Opens content in a dialog above the pages and the dialogs already open; the dialog takes
    // ownership of content and deletes itself once it has closed.
    OverlayDialog* open(QWidget* content, DialogOptions options = {});
    // Open dialogs, bottom to top.
    QList<OverlayDialog*> dialogs() const;
    OverlayDialog* topDialog() const;

    // A toast above the dialogs; a new one replaces the one shown. Hidden after toastMs.
    static constexpr qint64 toastMs = 4000;
    Toast* showToast(ToastKind kind, const QString& text);
    // The same, shown for durationMs instead.
    Toast* showToast(ToastKind kind, const QString& text, qint64 durationMs);
    Toast* toast() const;
    void hideToast();

    // The two upper slots. The lock fills the window; the keyboard places itself. The host
    // owns what it is given; null clears the slot. While a lock is set, everything else on the
    // layer but the keyboard (pages, dialogs, toasts) is disabled, so no shortcut, key or scan
    // reaches what lies under it; clearing the lock enables again what it disabled.
    void setLockWidget(QWidget* widget);
    QWidget* lockWidget() const;
    void setKeyboardWidget(QWidget* widget);
    QWidget* keyboardWidget() const;
    // The docked keyboard's strip along the bottom: the pages (through the target's layout),
    // dialogs, toasts and the lock share the area above it. 0: the whole target.
    void setKeyboardReserve(int height);
    int keyboardReserve() const { return reserve_; }
    // The target's rect less the keyboard's strip: where everything but the keyboard lies.
    QRect layerRect() const;

    // Whether an open dialog or the lock lies above widget, so that keys, shortcuts and scans
    // meant for it must not reach it. False for widgets outside the target.
    bool isCovered(const QWidget* widget) const;

signals:
    void dialogsChanged();
    void toastChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class OverlayDialog;
    enum Rank { PageRank = 0, DialogRank = 1, ToastRank = 1000, LockRank = 2000, KeyboardRank = 3000 };
    int rankOf(const QWidget* topLevelChild) const;
    int topModalRank() const;
    QWidget* topModal() const;
    QWidget* overlayChildOf(const QWidget* widget) const;
    void restack();
    void relayout();
    void placeToast();
    void dialogClosed(OverlayDialog* dialog);
    void onFocusChanged(QWidget* old, QWidget* now);
    void disableUnderLock();
    void enableUnderLock();
    bool coveredShortcutMatches(QEvent* keyEvent) const;

    QPointer<QWidget> target_;
    Clock* clock_;
    QList<QPointer<OverlayDialog>> dialogs_;
    QPointer<Toast> toast_;
    Timer toastTimer_;
    QPointer<QWidget> lock_;
    QPointer<QWidget> keyboard_;
    QList<QPointer<QWidget>> lockDisabled_;  // what the lock disabled, to enable again
    int reserve_ = 0;
    int layoutBottom_ = 0;  // the target layout's own bottom margin, under the reserve
    bool restacking_ = false;
};
