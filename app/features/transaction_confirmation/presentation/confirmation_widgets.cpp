/*
 * Draws the shared parts of a confirmation: its colour and kind, the tinted amount block and the
 * status pill. Both widgets keep the raw data they were built from and derive their texts in
 * retranslate(), which runs at the end of construction and again on a language change. Colours and
 * texts come from the free functions, so cards and dialogs that call them agree with the widgets.
 * Each paintEvent() draws the background itself, from the colour worked out beforehand.
 */
#include "features/transaction_confirmation/presentation/confirmation_widgets.h"

#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

QColor confirmationColor(const TransactionConfirmation& confirmation) {
    return confirmation.isDebt() ? AppColors::errorColor() : AppColors::positive();
}

QString confirmationKindLabel(const TransactionConfirmation& confirmation) {
    // Tested before income, so an intake that also counts as recipient income is still labelled as
    // an intake.
    if (confirmation.isWarehouseIntake) return l10n::tr(u"Приход на склад", u"Omborga kirim");
    if (confirmation.isRecipientIncome()) return l10n::tr(u"Доход", u"Kirim");
    return l10n::tr(u"Расход", u"Chiqim");
}

namespace {
// QLabel draws its plain text in the WindowText role. The palette is changed as a copy and set
// back, which leaves the label's other roles as they were.
void confirmationTint(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
}  // namespace

// color_ is computed from the member confirmation_, not from the moved-from parameter. This relies
// on confirmation_ being declared before color_ in the class, since members are initialised in
// declaration order.
ConfirmationAmountBlock::ConfirmationAmountBlock(TransactionConfirmation confirmation, bool large, QWidget* parent)
    : QFrame(parent), confirmation_(std::move(confirmation)), color_(confirmationColor(confirmation_)) {
    setObjectName(u"confirmationAmountBlock"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    kind_ = plainLabel({}, this, true);
    kind_->setObjectName(u"confirmationKind"_s);
    kind_->setFont(theme::uiFont(12, QFont::DemiBold));
    amount_ = plainLabel({}, this, true);
    amount_->setObjectName(u"confirmationAmount"_s);
    amount_->setFont(theme::uiFont(large ? 26 : 20, QFont::ExtraBold));
    confirmationTint(kind_, color_);
    confirmationTint(amount_, color_);
    column->addWidget(kind_);
    column->addWidget(amount_);
    retranslate();
}

// A missing amount is formatted as 0 and a missing currency as an empty code, so the block has a
// text in either case.
void ConfirmationAmountBlock::retranslate() {
    kind_->setText(l10n::tr(u"Будет записано в ваш учёт", u"Hisobingizga yoziladi") + u": "_s +
                   confirmationKindLabel(confirmation_));
    amount_->setText(
        format::formatMoney(confirmation_.amount.value_or(0), confirmation_.currencyCode.value_or(QString())));
}

void ConfirmationAmountBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(color_, 0.35), 1));
    p.setBrush(withAlpha(color_, 0.08));
    // A pen one pixel wide is centred on its path, so the outline is drawn half a pixel inside the
    // edge. In a 200 × 60 block the path runs from 0.5 to 199.5 across and from 0.5 to 59.5 down,
    // and the stroke is not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void ConfirmationAmountBlock::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// No status at all becomes an empty string, matches none of the cases and ends as waiting, as does
// a status not listed here. The text is translated at the moment of the call, so a stored look has
// to be fetched again after a language change.
ConfirmationPillLook confirmationPillLook(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"accepted" || s == u"auto_accepted")
        return {l10n::tr(u"Принято", u"Qabul qilingan"), AppColors::positive()};
    if (s == u"rejected") return {l10n::tr(u"Отклонено", u"Rad etilgan"), AppColors::errorColor()};
    if (s == u"cancelled") return {l10n::tr(u"Отменено", u"Bekor qilingan"), AppColors::muted()};
    // The deep orange of things still waiting.
    return {l10n::tr(u"Ожидает", u"Kutilmoqda"), AppColors::returned()};
}

ConfirmationStatusPill::ConfirmationStatusPill(std::optional<QString> status, std::optional<QString> reason,
                                               QWidget* parent)
    : QWidget(parent), status_(std::move(status)), reason_(std::move(reason)) {
    setObjectName(u"confirmationStatusPill"_s);
    setFont(theme::uiFont(12, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate();
}

void ConfirmationStatusPill::retranslate() {
    look_ = confirmationPillLook(status_);
    // Only a rejection with a non-empty reason gets a tooltip. In the other cases an empty string
    // is set, which removes it.
    const bool explained = status_ == u"rejected" && reason_ && !reason_->isEmpty();
    setToolTip(explained ? *reason_ : QString());
    // The new text may be wider or narrower, so the layout has to ask sizeHint() again; update()
    // alone would repaint at the old size.
    updateGeometry();
    update();
}

QSize ConfirmationStatusPill::sizeHint() const {
    const QFontMetrics m(font());
    // Leaves 8 pixels on each side and 3 above and below, as the text is drawn centred. A text 50
    // wide in a font 15 high gives a pill of 66 × 21.
    return {m.horizontalAdvance(look_.text) + 16, m.height() + 6};
}

void ConfirmationStatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(look_.color, 0.12));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(look_.color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, look_.text);
}

void ConfirmationStatusPill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
