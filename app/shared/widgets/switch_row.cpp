/*
 * Builds the row and turns taps, keys and switch clicks into one request to its owner. All three
 * end in flip(), which passes the opposite of value_ to the callback and changes nothing itself;
 * the row moves only when the owner calls setValue(). The setters for value, callback and busy
 * state store their field and call refresh(), which derives the look of the switch, spinner,
 * title, cursor and child from those fields.
 */
#include "shared/widgets/switch_row.h"

#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool value, ChangeFn onChanged,
                     std::optional<char16_t> leadingIcon, QWidget* child, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), child_(child) {
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    if (leadingIcon) {
        QLabel* icon = plainLabel({}, this);
        icon->setFont(theme::iconFont(22));
        // One char16_t is one UTF-16 unit, so the glyph has to lie in the Basic Multilingual
        // Plane.
        icon->setText(QString(QChar(*leadingIcon)));
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = plainLabel({}, this, true);
    title_->setObjectName(u"switchRowTitle"_s);
    QFont titleFont = title_->font();
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    title_->setText(title);
    texts->addWidget(title_);
    subtitle_ = plainLabel(u"hint"_s, this, true);
    subtitle_->setObjectName(u"switchRowSubtitle"_s);
    QFont small = subtitle_->font();
    small.setPixelSize(13);  // 12.5 px, on the pixel grid
    subtitle_->setFont(small);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    toggle_ = new SwitchToggle(this);
    toggle_->setObjectName(u"switchRowToggle"_s);
    // A checkable button has already flipped itself when clicked arrives, hence the reset first.
    // setChecked() does not emit clicked, so this cannot call itself again.
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        // The toggle shows the owner's value, not its own click.
        toggle_->setChecked(value_);
        flip();
    });
    spinner_ = new Spinner(20, 2, {}, this);
    spinner_->setObjectName(u"switchRowSpinner"_s);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (child_) {
        child_->setParent(this);
        column->addWidget(child_);
    }
    // Has to come last: refresh() uses the title, switch and spinner pointers, which are set only
    // in this body.
    refresh();
}

void SwitchRow::setTitle(const QString& title) { title_->setText(title); }

void SwitchRow::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void SwitchRow::setValue(bool value) {
    value_ = value;
    refresh();
}

void SwitchRow::setOnChanged(ChangeFn onChanged) {
    onChanged_ = std::move(onChanged);
    refresh();
}

void SwitchRow::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void SwitchRow::flip() {
    if (busy_ || !onChanged_) return;
    // The callback may replace onChanged_ through setOnChanged() while it runs; the copy keeps the
    // running function alive until it returns.
    const ChangeFn changed = onChanged_;
    changed(!value_);
}

void SwitchRow::refresh() {
    toggle_->setChecked(value_);
    toggle_->setEnabled(bool(onChanged_));
    toggle_->setVisible(!busy_);
    spinner_->setVisible(busy_);
    title_->setEnabled(bool(onChanged_));
    setCursor(onChanged_ && !busy_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (child_) child_->setVisible(value_);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
    // The child is the last item of the column, so comparing with its top edge is enough to tell
    // its area from the row's.
    const QPoint at = event->position().toPoint();
    // Taps on the child's own area are the child's.
    const bool onChild = child_ && child_->isVisible() && at.y() >= child_->geometry().top();
    if (event->button() == Qt::LeftButton && rect().contains(at) && !onChild) {
        flip();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SwitchRow::keyPressEvent(QKeyEvent* event) {
    // Key presses that a focused child leaves unhandled propagate up to here. Key_Return is the
    // main key, Key_Enter the keypad's.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        flip();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
