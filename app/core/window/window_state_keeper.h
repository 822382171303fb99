#pragma once
// Remembers where the main window was, how large it was and whether it was maximised or in full
// screen, under the store key "window.state", and puts it back at the next start, fitted onto
// the displays that exist now. Bounds are the client geometry (QWidget::geometry) both ways:
// saving one kind and restoring another makes the window creep by its frame at every start.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "shared/models/json.h"

class LocalStorage;
class QWidget;

class WindowStateKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr const char* storeKey = "window.state";
    static constexpr int minWidth = 1024;
    static constexpr int minHeight = 640;
    static constexpr qint64 saveDelayMs = 500;

    // The keeper watches window; storage and clock outlive it.
    WindowStateKeeper(QWidget* window, LocalStorage& storage, Clock& clock, QObject* parent = nullptr);
    ~WindowStateKeeper() override;

    // At start-up, before the window is first shown: sets the saved bounds when they fit a
    // display, and the saved maximised / full-screen mode, which is kept for the first show
    // (applyDeferred) when minimized is true. Never throws; logs "Window state restore failed: ".
    void restore(bool minimized);
    // Saves 500 ms after the last move, resize or window-state change from now on.
    void startTracking();
    // Cancels a pending save and saves at once (before hiding to the tray, quitting, updating).
    // Completes when the store has the state on disk. Logs "Window state save failed: ".
    QCoro::Task<void> saveNow();
    // Applies the mode deferred by a minimised start, once; later calls do nothing.
    void applyDeferred();
    bool hasDeferred() const { return deferred_ != nullptr; }
    bool savePending() const { return pending_.active(); }

    // The saved bounds moved wholly into the work area of the first display that holds at least
    // 100 px of their width and 20 px of their 40 px top band; nothing when none does. A work
    // area smaller than the minimum size gives nothing and the reason in error.
    static std::optional<QRect> fitToDisplays(const QRect& saved, const QList<QRect>& workAreas,
                                              QString* error = nullptr);
    // The work areas of the attached displays, in the platform's order.
    static QList<QRect> displayWorkAreas();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleSave();
    QCoro::Task<void> save();
    void applyMode(const Json& state);

    QPointer<QWidget> window_;
    LocalStorage& storage_;
    Clock& clock_;
    Timer pending_;
    std::shared_ptr<const Json> deferred_;
    bool tracking_ = false;
};
