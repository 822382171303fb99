#pragma once
// An indeterminate circular progress mark. It animates on the clock of its window's OverlayHost
// while shown (a manual clock in tests draws the frame of its current time and schedules no
// repaints, so a visible spinner never keeps a test's event loop busy).
#include "core/time/clock.h"

#include <QtWidgets/QWidget>

#include <functional>

class Spinner : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    // An empty colour function paints in AppColors::primaryColor().
    explicit Spinner(int diameter = 36, qreal strokeWidth = 4, ColorFn color = {}, QWidget* parent = nullptr);
    ~Spinner() override;

    void setColor(ColorFn color);
    QColor currentColor() const;
    int diameter() const { return diameter_; }
    bool isAnimating() const;

    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    qreal stroke_;
    ColorFn color_;
    Clock* clock_ = nullptr;
    Timer frames_;
};

// The busy mark a button shows in place of its label: 20 x 20, white, stroke 2.
class ButtonProgress : public Spinner {
    Q_OBJECT
public:
    explicit ButtonProgress(QWidget* parent = nullptr);
};

// The smaller busy mark of a dialog's button: 18 x 18, stroke 2, in one fixed colour (for
// AppButton::setBusyMark).
Spinner* buttonSpinner(QColor color = QColor(Qt::white), QWidget* parent = nullptr);
// The same in the colour the function gives at each paint: a theme colour that follows a theme
// switch without a new mark.
Spinner* buttonSpinner(Spinner::ColorFn color, QWidget* parent = nullptr);
