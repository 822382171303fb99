#pragma once
// What the stall benchmarks measure with: a heartbeat on the UI thread and a pump that drives
// the event loop (and the test clocks' due timers) without waiting for it to go quiet, since the
// heartbeat never lets it (header-only).
//
//   testkit::Heartbeat heart;
//   heart.start();
//   ... work on the UI thread ...
//   const double worstMs = heart.stopMs();   // the longest gap between two turns of the loop
#include "core/time/clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

namespace testkit {

// The longest gap between two firings of a 1 ms timer of the real clock, up to stopMs().
class Heartbeat {
public:
    void start() {
        maxGapNs_ = 0;
        since_.start();
        timer_ = Clock::system().every(1, [this] { beat(); });
    }
    double stopMs() {
        beat();
        timer_.cancel();
        return double(maxGapNs_) / 1e6;
    }

private:
    void beat() {
        maxGapNs_ = std::max(maxGapNs_, since_.nsecsElapsed());
        since_.restart();
    }
    QElapsedTimer since_;
    qint64 maxGapNs_ = 0;
    Timer timer_;
};

// Processes events and fires what is due now on the given manual clocks until pred holds or
// maxMs of real time passed.
inline bool pumpUntil(const std::function<bool()>& pred, std::initializer_list<ManualClock*> clocks = {},
                      qint64 maxMs = 120'000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > maxMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (ManualClock* c : clocks) c->advance(0);
    }
    return true;
}

// A name of chars characters (words with spaces, as a name would have them), UTF-8.
inline std::string longName(std::size_t chars = 10'000'000) {
    const std::string word = "Mirzo Karimov ";
    std::string name;
    name.reserve(chars + word.size());
    while (name.size() < chars) name += word;
    name.resize(chars);
    return name;
}

inline double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The nearest-rank 95th percentile.
inline double p95(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(std::ceil(0.95 * double(v.size()))) - 1)];
}

// Notes when a watched widget paints: install it as an event filter and clear `painted`.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace testkit
