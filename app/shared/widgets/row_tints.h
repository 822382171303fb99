#pragma once
// The background tint of list rows, each fading to its new strength over a fixed time when it
// changes (selected, highlighted, in the cart), so a row's change reads as a change.
#include <QtCore/QHash>

class Clock;

class RowTints {
public:
    static constexpr int fadeMs = 200;

    explicit RowTints(Clock& clock) : clock_(clock) {}

    // The strength row id should have now; a row seen for the first time starts there at once.
    void setTarget(qint64 id, double strength);
    // The strength to paint now, on the way from the old strength to the target.
    double current(qint64 id) const;
    bool isFading() const;
    // Forgets rows no longer shown.
    void clear() { rows_.clear(); }

private:
    struct Fade {
        double from = 0;
        double to = 0;
        qint64 startMs = 0;
    };
    double at(const Fade& fade, qint64 now) const;

    Clock& clock_;
    QHash<qint64, Fade> rows_;
};
