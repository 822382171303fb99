#pragma once
// Watches a widget for a left-button press held still for a while. When the hold completes the
// press is reported, and the release that ends it is swallowed so that it is no click as well.
#include "core/time/clock.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QWidget;

class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int holdMs = 500;

    LongPress(Clock& clock, QWidget* target);
    // While inactive no hold starts and every release passes.
    void setActive(bool active);

signals:
    // pos in the target's coordinates, where the press began.
    void held(QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Clock& clock_;
    Timer hold_;
    QPoint pressedAt_;
    bool fired_ = false;
    bool active_ = true;
};
