#include "shared/widgets/app_button.h"

#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

using namespace Qt::StringLiterals;

namespace {
QString variantName(AppButton::Variant v) {
    switch (v) {
    case AppButton::Variant::Filled: return u"filled"_s;
    case AppButton::Variant::Outlined: return u"outlined"_s;
    case AppButton::Variant::Text: return u"text"_s;
    case AppButton::Variant::Danger: return u"danger"_s;
    case AppButton::Variant::Chip: return u"chip"_s;
    }
    return {};
}
}  // namespace

void repolish(QWidget* widget) {
    if (!widget) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

AppButton::AppButton(Variant variant, QWidget* parent) : QPushButton(parent), variant_(variant) {
    setProperty("variant", variantName(variant));
    setProperty("busy", false);
    setCursor(Qt::PointingHandCursor);
    // Enter on a focused button presses it, as Space does.
    setAutoDefault(true);
    if (variant == Variant::Chip) setCheckable(true);
}

AppButton::AppButton(const QString& text, Variant variant, QWidget* parent) : AppButton(variant, parent) {
    setText(text);
}

void AppButton::setVariant(Variant variant) {
    if (variant_ == variant) return;
    variant_ = variant;
    setProperty("variant", variantName(variant));
    repolish(this);
}

void AppButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    if (busy) {
        enabledBeforeBusy_ = !testAttribute(Qt::WA_ForceDisabled);
        if (!progress_) progress_ = new ButtonProgress(this);
        const bool onFill = variant_ == Variant::Filled || variant_ == Variant::Danger;
        if (!ownMark_)
            progress_->setColor(onFill ? Spinner::ColorFn([] { return QColor(Qt::white); })
                                       : Spinner::ColorFn([] { return AppColors::primaryColor(); }));
        placeProgress();
        progress_->show();
        setEnabled(false);
    } else {
        if (progress_) progress_->hide();
        if (enabledBeforeBusy_) setEnabled(true);
    }
    setProperty("busy", busy);
    repolish(this);
}

void AppButton::setBusyMark(Spinner* mark) {
    if (mark == progress_) return;
    delete progress_;
    progress_ = mark;
    ownMark_ = mark != nullptr;
    if (!mark) return;
    mark->setParent(this);
    placeProgress();
    mark->setVisible(busy_);
}

void AppButton::placeProgress() {
    if (!progress_) return;
    const QSize s = progress_->sizeHint();
    progress_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

// The focus ring shows only for focus moved by the keyboard, as a browser's :focus-visible.
void AppButton::focusInEvent(QFocusEvent* event) {
    const auto reason = event->reason();
    const bool ring =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (property("focusRing").toBool() != ring) {
        setProperty("focusRing", ring);
        repolish(this);
    }
    QPushButton::focusInEvent(event);
}

void AppButton::focusOutEvent(QFocusEvent* event) {
    if (property("focusRing").toBool()) {
        setProperty("focusRing", false);
        repolish(this);
    }
    QPushButton::focusOutEvent(event);
}

void AppButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    placeProgress();
}

void AppButton::paintEvent(QPaintEvent* event) {
    if (!busy_) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame without the label: the busy mark sits where the text was, and the button keeps
    // the width its label gave it.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);
}

DialogActionRow dialogActionRow(QWidget* parent, const QString& primaryName) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* cancel = new AppButton(AppButton::Variant::Text, parent);
    cancel->setObjectName(u"cancelButton"_s);
    auto* primary = new AppButton(AppButton::Variant::Filled, parent);
    primary->setObjectName(primaryName);
    primary->setMinimumWidth(112);
    row->addWidget(cancel);
    row->addWidget(primary);
    return {row, cancel, primary};
}
