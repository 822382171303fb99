/*
 * Builds a row of icon, wrapped text and optional action button, and keeps it high enough for its
 * contents after it has been placed. A click on the toast or its action hides nothing here: both
 * emit dismissRequested and leave the hiding to the listener. WA_Resized, which Qt sets once a
 * widget is given a size, separates two phases: before it the layout's own hint holds, after it
 * the width is kept and the height is worked out from that width.
 */
#include "shared/widgets/toast.h"

#include "shared/widgets/icon_widget.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

Toast::Toast(ToastKind kind, const QString& text, QWidget* parent) : QFrame(parent), kind_(kind) {
    setProperty("kind", kind == ToastKind::Success ? u"success"_s : u"error"_s);
    // A toast may appear while the user types, so showing it must not take the activation, nor
    // clicking it the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* icon = new IconWidget(
        kind == ToastKind::Success ? icons::checkCircle : icons::errorOutline, 20,
        [kind] { return kind == ToastKind::Error ? AppTheme::colors().onDanger : QColor(Qt::white); }, this);
    row->addWidget(icon, 0, Qt::AlignTop);
    label_ = new QLabel(this);
    // Plain, so that markup characters in a message show as they are.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setText(text);
    label_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(label_, 1, Qt::AlignVCenter);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
}

QString Toast::text() const { return label_->text(); }

QAbstractButton* Toast::addAction(const QString& label, std::function<void()> action) {
    // One action per toast: a second call returns the first button and drops its own label and
    // action.
    if (action_) return action_;
    auto* button = new QPushButton(label, this);
    button->setObjectName(u"toastAction"_s);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    static_cast<QHBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignVCenter);
    action_ = button;
    fitHeight();
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // Hiding deletes the toast later; the action may show a toast of its own.
        emit dismissRequested();
        if (action) action();
    });
    return button;
}

// Placed before the action came (or before it took its style's size): as wide as it was, grown
// upwards from the same bottom edge.
void Toast::fitHeight() {
    if (!testAttribute(Qt::WA_Resized)) return;
    const QRect placed = geometry();
    const int h = heightForWidth(placed.width());
    if (h <= placed.height()) return;
    // QRect::bottom() is y + height - 1, hence the + 1: a toast at y = 700 and 50 high has bottom
    // 749; if it needs 70, it moves to 750 - 70 = 680 and still ends at 749.
    setGeometry(placed.x(), placed.bottom() + 1 - h, placed.width(), h);
}

bool Toast::event(QEvent* event) {
    const bool done = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest) fitHeight();
    return done;
}

QSize Toast::sizeHint() const {
    if (!testAttribute(Qt::WA_Resized)) return QFrame::sizeHint();
    return {width(), std::max(height(), heightForWidth(width()))};
}

void Toast::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the toast before the release does not dismiss it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit dismissRequested();
    event->accept();
}
