#include "shared/widgets/wheel_guard.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollBar>

namespace {

// A control whose value the wheel changes; scroll bars are what the wheel is for.
bool isValueControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

// The value control that w is or belongs to (a spin box's editor, a combo box's line edit).
QWidget* valueControlOf(QWidget* w) {
    for (QWidget* c = w; c && !c->isWindow(); c = c->parentWidget()) {
        if (isValueControl(c)) return c;
        if (qobject_cast<QAbstractScrollArea*>(c)) return nullptr;
    }
    return nullptr;
}

bool insideScrollArea(const QWidget* w) {
    for (const QWidget* c = w->parentWidget(); c; c = c->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(c)) return true;
        if (c->isWindow()) return false;
    }
    return false;
}

class WheelGuard final : public QObject {
public:
    explicit WheelGuard(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(name)); }
    static constexpr const char* name = "bexloraWheelGuard";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // The wheel would otherwise hand these controls the focus before they see it, so
            // a page scrolled past one would start changing its value.
            if (isValueControl(w) && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        QWidget* control = valueControlOf(w);
        if (!control || control->hasFocus() || !insideScrollArea(control)) return false;
        // Not for the control: the application passes an ignored wheel on to the parents,
        // up to the scroll area's viewport.
        event->ignore();
        return true;
    }
};

}  // namespace

void installWheelGuard() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(QString::fromLatin1(WheelGuard::name), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new WheelGuard(app));
}
