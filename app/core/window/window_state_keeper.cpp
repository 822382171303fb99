/*
 * Saves a window's bounds and mode as one JSON object and puts them back. On restore, the bounds
 * are read and fitted to a display first, then the mode is applied or kept in deferred_ until
 * applyDeferred() takes it. Once tracking starts, the event filter turns moves, resizes and state
 * changes into a delayed save, and each new event replaces the pending one; saveNow() drops the
 * delay and runs the same save(). Bad stored data and errors end in a debug log line, never in an
 * exception to the caller of restore().
 */
#include "core/window/window_state_keeper.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr int minOverlapX = 100;
constexpr int topBand = 40;
constexpr int minOverlapTop = 20;
// Far beyond any desktop; keeps absurd stored numbers from overflowing int.
constexpr double coordinateLimit = 1e7;

// Gives nothing for a missing key, a non-number or a non-finite value. The clamp comes before the
// rounding so that the result fits int: 60.4 gives 60, and 1e300 gives 10000000.
std::optional<int> coordinate(const Json& state, const char* key) {
    auto it = state.find(key);
    if (it == state.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int>(std::lround(std::clamp(v, -coordinateLimit, coordinateLimit)));
}

// The saved normal bounds, when all four are numbers and not below the minimum size.
std::optional<QRect> rectFrom(const Json& state) {
    const auto x = coordinate(state, "x");
    const auto y = coordinate(state, "y");
    const auto w = coordinate(state, "w");
    const auto h = coordinate(state, "h");
    if (!x || !y || !w || !h) return std::nullopt;
    // Too small a size discards the position as well, so the window keeps all its present bounds.
    if (*w < WindowStateKeeper::minWidth || *h < WindowStateKeeper::minHeight) return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

// A missing key or a value of another type, such as 1 or "true", counts as false.
bool flag(const Json& state, const char* key) {
    auto it = state.find(key);
    return it != state.end() && it->is_boolean() && it->get<bool>();
}

void logRestoreFailure(const QString& error) { qDebug().noquote() << u"Window state restore failed: "_s + error; }

void logSaveFailure(const QString& error) { qDebug().noquote() << u"Window state save failed: "_s + error; }

}  // namespace

WindowStateKeeper::WindowStateKeeper(QWidget* window, LocalStorage& storage, Clock& clock, QObject* parent)
    : QObject(parent), window_(window), storage_(storage), clock_(clock) {}

WindowStateKeeper::~WindowStateKeeper() = default;

std::optional<QRect> WindowStateKeeper::fitToDisplays(const QRect& saved, const QList<QRect>& workAreas,
                                                      QString* error) {
    // Exclusive right and bottom edges: a 100 px overlap is 100 columns.
    const qint64 left = saved.x();
    const qint64 top = saved.y();
    const qint64 right = left + saved.width();
    for (const QRect& area : workAreas) {
        const qint64 areaLeft = area.x();
        const qint64 areaTop = area.y();
        const qint64 areaRight = areaLeft + area.width();
        const qint64 areaBottom = areaTop + area.height();
        // Negative when the two ranges do not meet, which the test below rejects too. Saved x
        // -1180 with width 1280 ends at 100 and just passes on a display starting at 0; x -1190
        // leaves 90 and fails.
        const qint64 overlapX = std::min(right, areaRight) - std::max(left, areaLeft);
        // Only the top 40 px count. With top -25 the band runs from -25 to 15, so 15 px are on a
        // display starting at 0 and it is refused; top -15 leaves 25 and is accepted.
        const qint64 overlapTop = std::min(top + topBand, areaBottom) - std::max(top, areaTop);
        if (overlapX < minOverlapX || overlapTop < minOverlapTop) continue;

        // This has to precede the clamps: std::clamp is undefined when its lower bound exceeds its
        // upper one. The search also ends here, without trying later displays.
        if (area.width() < minWidth || area.height() < minHeight) {
            if (error)
                *error = u"work area %1 x %2 is smaller than %3 x %4"_s.arg(area.width())
                             .arg(area.height())
                             .arg(minWidth)
                             .arg(minHeight);
            return std::nullopt;
        }
        const int width = std::clamp(saved.width(), minWidth, area.width());
        const int height = std::clamp(saved.height(), minHeight, area.height());
        // The size is settled first, as the furthest allowed position depends on it. On a 1920 px
        // wide display a 1280 px window saved at x 1800 moves to 1920 - 1280 = 640.
        const int x = std::clamp(saved.x(), area.x(), area.x() + area.width() - width);
        const int y = std::clamp(saved.y(), area.y(), area.y() + area.height() - height);
        return QRect(x, y, width, height);
    }
    return std::nullopt;
}

QList<QRect> WindowStateKeeper::displayWorkAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        QRect area = screen->availableGeometry();
        // Falls back to the full screen rectangle when the platform reports no usable work area.
        if (!area.isValid()) area = screen->geometry();
        areas.append(area);
    }
    return areas;
}

void WindowStateKeeper::restore(bool minimized) {
    // A mode left from an earlier restore must not survive, even if this one returns early.
    deferred_.reset();
    if (!window_) return;
    const std::optional<Json> stored = storage_.read<Json>(QString::fromLatin1(storeKey));
    if (!stored || !stored->is_object()) return;
    try {
        if (const auto saved = rectFrom(*stored)) {
            QString error;
            const auto fitted = fitToDisplays(*saved, displayWorkAreas(), &error);
            // A display that is too small abandons the whole restore, mode included. Finding no
            // display at all leaves error empty, and then only the bounds are skipped.
            if (!error.isEmpty()) {
                logRestoreFailure(error);
                return;
            }
            if (fitted) window_->setGeometry(*fitted);
        }
        // The bounds are already set at this point; only the mode waits. The state is copied
        // because stored ends with this call.
        if (minimized)
            deferred_ = std::make_shared<const Json>(*stored);
        else
            applyMode(*stored);
    } catch (const std::exception& e) {
        deferred_.reset();
        logRestoreFailure(QString::fromUtf8(e.what()));
    }
}

void WindowStateKeeper::applyMode(const Json& state) {
    if (!window_) return;
    // Clears only the two modes handled here, so other states such as minimised stay. With neither
    // flag set the window state is left untouched.
    const Qt::WindowStates base = window_->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    if (flag(state, "fullScreen"))
        window_->setWindowState(base | Qt::WindowFullScreen);
    else if (flag(state, "maximized"))
        window_->setWindowState(base | Qt::WindowMaximized);
}

void WindowStateKeeper::applyDeferred() {
    // The member is emptied before the mode is applied, so hasDeferred() is already false while
    // the window reacts to the change.
    const auto deferred = std::move(deferred_);
    deferred_.reset();
    if (deferred) applyMode(*deferred);
}

void WindowStateKeeper::startTracking() {
    if (tracking_ || !window_) return;
    tracking_ = true;
    window_->installEventFilter(this);
}

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: scheduleSave(); break;
        default: break;
        }
    }
    // The event is only observed; the base class lets it go on to the window.
    return QObject::eventFilter(watched, event);
}

void WindowStateKeeper::scheduleSave() {
    // Assigning a new timer replaces the previous one, so a drag with many events leads to a
    // single save after the last of them.
    pending_ = clock_.after(saveDelayMs, this, [this] { spawn(save(), this); });
}

QCoro::Task<void> WindowStateKeeper::saveNow() {
    pending_.cancel();
    co_await save();
}

QCoro::Task<void> WindowStateKeeper::save() {
    // Everything is read before the write; after it only the log line, since the keeper may
    // be gone by then.
    LocalStorage& storage = storage_;
    const QString key = QString::fromLatin1(storeKey);
    Json state;
    try {
        const QWidget* w = window_;
        // A hidden or minimised window would store nothing worth restoring.
        if (!w || !w->isVisible() || w->isMinimized()) co_return;
        const bool maximized = w->isMaximized();
        const bool fullScreen = w->isFullScreen();
        const std::optional<Json> stored = storage.read<Json>(key);
        // Starting from the stored object keeps its other keys, above all the last normal bounds,
        // which are not rewritten while the window is maximised or in full screen.
        state = stored && stored->is_object() ? *stored : Json::object();
        state["maximized"] = maximized;
        state["fullScreen"] = fullScreen;
        // In these modes geometry() is that of the enlarged window; storing it would lose the size
        // to return to.
        if (!maximized && !fullScreen) {
            const QRect g = w->geometry();
            state["x"] = g.x();
            state["y"] = g.y();
            state["w"] = g.width();
            state["h"] = g.height();
        }
    } catch (const std::exception& e) {
        logSaveFailure(QString::fromUtf8(e.what()));
        co_return;
    }
    const bool written = co_await storage.write<Json>(key, std::move(state));
    if (!written) logSaveFailure(u"the store did not reach the disk"_s);
}
