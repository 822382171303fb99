/*
 * Builds the card and keeps it in step with its last value, accent and failure. valueText_ and
 * accent_ hold what setValue() was last given; fitValue() and paintBadge() draw from them again on
 * a resize, a compact switch or a style change, so the caller need not send the value anew. A
 * non-empty retryAction_ is what marks the card as failed, and setHint() looks at it before
 * showing the hint.
 */
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kassaBadgeSize = 44;
constexpr int kassaValuePx = 22;
}  // namespace

KassaKpiCard::KassaKpiCard(char16_t icon, QWidget* parent) : CardFrame(parent), icon_(icon) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    badge_ = new QLabel(this);
    badge_->setFixedSize(kassaBadgeSize, kassaBadgeSize);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column_ = column;
    column->setSpacing(2);
    label_ = plainLabel(u"hint"_s, this);
    label_->setObjectName(u"kpiLabel"_s);
    column->addWidget(label_);
    value_ = plainLabel(QString(), this);
    value_->setObjectName(u"kpiValue"_s);
    // Ignored keeps the text's width out of the layout, so a long value does not widen the card
    // and fitValue() shrinks the font instead.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_->setMinimumWidth(40);
    column->addWidget(value_);
    hint_ = plainLabel(QString(), this);
    hint_->setObjectName(u"kpiHint"_s);
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint_->hide();
    column->addWidget(hint_);
    row->addLayout(column, 1);
    retry_ = iconButton(icons::refresh, u"kpiRetry"_s, this);
    retry_->hide();
    connect(retry_, &QToolButton::clicked, this, [this] {
        if (retryAction_) retryAction_();
    });
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    info_ = plainLabel(u"hint"_s, this);
    info_->setFont(theme::iconFont(18));
    info_->setText(QString(QChar(icons::info)));
    info_->hide();
    row->addWidget(info_, 0, Qt::AlignTop);
    body()->addLayout(row);
    connect(this, &CardFrame::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    // Gives the badge a colour to be drawn in before the first setValue().
    accent_ = AppColors::primaryColor();
    paintBadge();
}

void KassaKpiCard::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    badge_->setVisible(!compact);
    body()->setContentsMargins(compact ? 12 : 16, compact ? 6 : 16, compact ? 12 : 16, compact ? 6 : 16);
    column_->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    column_->setSpacing(compact ? 8 : 2);
    column_->setAlignment(label_, compact ? Qt::AlignVCenter : Qt::Alignment());
    // The largest size tried depends on compact_, 16 px or 22 px, so the value has to be fitted
    // again.
    fitValue();
}

void KassaKpiCard::setLabel(const QString& label) { label_->setText(label); }

void KassaKpiCard::setValue(const QString& value, const QColor& accent) {
    valueText_ = value;
    accent_ = accent;
    QPalette pal = value_->palette();
    pal.setColor(QPalette::WindowText, accent);
    value_->setPalette(pal);
    hint_->setPalette(pal);
    fitValue();
    paintBadge();
}

void KassaKpiCard::setHint(const std::optional<QString>& hint) {
    // The failure is read at this moment, so on recovery clear it with setFailed() first and set
    // the hint afterwards, or the hint stays hidden.
    hint_->setVisible(hint.has_value() && !retryAction_);
    hint_->setText(hint.value_or(QString()));
}

void KassaKpiCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setClickable(bool(onTap_));
    info_->setVisible(bool(onTap_));
}

void KassaKpiCard::setFailed(std::function<void()> retry) {
    retryAction_ = std::move(retry);
    const bool failed = bool(retryAction_);
    retry_->setVisible(failed);
    retry_->setToolTip(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    if (failed) {
        hint_->hide();
        // The dash and its colour overwrite valueText_ and accent_, so after a recovery setValue()
        // has to supply both again.
        setValue(u"—"_s, AppTheme::colors().secondaryText);
    }
}

void KassaKpiCard::fitValue() {
    // Scaled down until it fits, never below 12 px.
    QFont font = value_->font();
    font.setWeight(QFont::Bold);
    const int room = std::max(40, value_->width());
    int px = compact_ ? 16 : kassaValuePx;
    // Tries the sizes downwards and stops at the first that fits. A value 120 px wide at 22 px
    // with room for 100 ends near 18 px, where it is about 98 px wide. If 13 px is still too wide,
    // the loop runs out at 12, which is used without being measured.
    for (; px > 12; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(valueText_) <= room) break;
    }
    font.setPixelSize(px);
    value_->setFont(font);
    QFont hintFont = hint_->font();
    hintFont.setPixelSize(12);
    hint_->setFont(hintFont);
    value_->setText(valueText_);
}

void KassaKpiCard::paintBadge() {
    const qreal dpr = badge_->devicePixelRatioF();
    // The pixmap is sized in device pixels, 66 by 66 at a ratio of 1.5, and setting its ratio lets
    // the drawing below keep to 44 px units.
    QPixmap pm(QSize(kassaBadgeSize, kassaBadgeSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent_, 0.12));
    p.drawEllipse(QRectF(0, 0, kassaBadgeSize, kassaBadgeSize));
    p.setFont(theme::iconFont(22));
    p.setPen(accent_);
    p.drawText(QRect(0, 0, kassaBadgeSize, kassaBadgeSize), Qt::AlignCenter, QString(QChar(icon_)));
    p.end();
    badge_->setPixmap(pm);
}

void KassaKpiCard::resizeEvent(QResizeEvent* event) {
    CardFrame::resizeEvent(event);
    fitValue();
}

void KassaKpiCard::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    // The badge is a finished pixmap, so a new style or palette does not reach it until it is
    // drawn again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) paintBadge();
}
