#include "shared/widgets/app_button.h"

#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

#include <cmath>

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
    if (auto* button = qobject_cast<AppButton*>(widget)) button->restyled();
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
    // Deferred: a caller may run inside a style or palette change that Qt is still delivering
    // to this button's children, and a child deleted there is read after it is gone.
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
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

void AppButton::restyled() {
    bevels_.clear();
    update();
}

// What changes the look of the button without changing its style option (its rules, fonts,
// properties, style) lets the kept frames go; what only moves, shows or reports it keeps them.
bool AppButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Timer:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
    case QEvent::ToolTip:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::InputMethodQuery:
    case QEvent::ZOrderChange: break;
    default: bevels_.clear(); break;
    }
    return QPushButton::event(event);
}

const QPixmap* AppButton::keptBevel(const QStyleOptionButton& option, qreal ratio) {
    const qint64 palette = option.palette.cacheKey();
    for (const KeptBevel& k : std::as_const(bevels_))
        if (k.size == option.rect.size() && k.ratio == ratio && k.state == int(option.state) &&
            k.features == int(option.features) && k.palette == palette)
            return &k.picture;
    // Two looks are enough for the common toggles (enabled and not, hovered and not).
    if (bevels_.size() >= 2) bevels_.removeFirst();
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // As a painter on the button starts.
    p.setPen(QPen(option.palette.brush(foregroundRole()), 1));
    p.setBackground(option.palette.brush(backgroundRole()));
    p.setFont(font());
    QStyleOptionButton at = option;
    at.rect.moveTopLeft(QPoint());
    style()->drawControl(QStyle::CE_PushButtonBevel, &at, &p, this);
    p.end();
    bevels_.push_back({option.rect.size(), ratio, int(option.state), int(option.features), palette, picture});
    return &bevels_.back().picture;
}

void AppButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (busy_) {
        // The frame without the label: the busy mark sits where the text was, and the button
        // keeps the width its label gave it.
        option.text.clear();
        option.icon = QIcon();
    }
    // A push button as the style draws one: its bevel, its label, its focus frame. The bevel,
    // under the style sheet a rounded frame and fill that cost as much as the label, is drawn
    // once per look and copied after; on a fractional scale or a turned painter it is drawn.
    const qreal ratio = devicePixelRatioF();
    const bool whole = ratio == std::floor(ratio) && p.worldTransform().type() <= QTransform::TxTranslate;
    if (const QPixmap* bevel = whole ? keptBevel(option, ratio) : nullptr)
        p.drawPixmap(option.rect.topLeft(), *bevel);
    else
        p.drawControl(QStyle::CE_PushButtonBevel, option);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    p.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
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
