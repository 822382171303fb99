#pragma once
// A thin linear progress bar: a fraction, or a running segment when there is none. Like Spinner
// it animates on the clock of its window's OverlayHost while shown (a style's busy bar runs on a
// timer of its own, which would keep a test's event loop busy for good).
#include "core/time/clock.h"

#include <QtWidgets/QWidget>

#include <optional>

class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(int height = 4, QWidget* parent = nullptr);
    ~ProgressLine() override;

    // Between 0 and 1; nothing: indeterminate.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }
    bool isAnimating() const { return frames_.active(); }

    QSize sizeHint() const override { return {120, height_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void animate();

    int height_;
    std::optional<double> value_;
    Clock* clock_ = nullptr;
    Timer frames_;
};
