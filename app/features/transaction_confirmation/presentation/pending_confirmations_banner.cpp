/*
 * Draws a rounded, tinted bar that shows how many confirmations wait and opens their page on a
 * click. The shown state comes from three fields: the count read from the container, the pill form
 * and the folded flag. Whatever changes one of them ends in refresh(), which works out the text,
 * tooltip and visibility together. The two free functions at the end let other screens create and
 * fold the banner through a plain QWidget pointer.
 */
#include "features/transaction_confirmation/presentation/pending_confirmations_banner.h"

#include "core/state/container.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

PendingConfirmationsBanner::PendingConfirmationsBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"pendingConfirmationsBanner"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(new IconWidget(
        icons::hourglass, 20, [] { return AppColors::attention(); }, this));
    text_ = plainLabel(u"emphasis"_s, this);
    row->addWidget(text_, 1);
    chevron_ = new IconWidget(
        icons::chevronRight, 20, [] { return AppTheme::colors().secondaryText; }, this);
    row->addWidget(chevron_);
    // The callback captures this, so the subscription is kept in a member. It comes after text_ is
    // set, because refresh() writes to that label.
    subs_ += container_.listen(pendingConfirmationsCountProvider, [this] { refresh(); });
    refresh();
}

PendingConfirmationsBanner::~PendingConfirmationsBanner() = default;

void PendingConfirmationsBanner::setPill(bool pill) {
    pill_ = pill;
    // The order is left, top, right, bottom. The bar values repeat those of the constructor, so
    // setPill(false) restores the first look.
    layout()->setContentsMargins(pill ? 10 : 14, pill ? 6 : 10, pill ? 12 : 14, pill ? 6 : 10);
    layout()->setSpacing(pill ? 6 : 10);
    chevron_->setVisible(!pill);
    setSizePolicy(pill ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
    refresh();
}

void PendingConfirmationsBanner::setFolded(bool folded) {
    folded_ = folded;
    refresh();
}

void PendingConfirmationsBanner::refresh() {
    // While no value is there yet the count is taken as 0, which keeps the banner hidden.
    count_ = container_.read(pendingConfirmationsCountProvider).valueOr(0);
    const QString n = QString::number(count_);
    // The count comes first in Uzbek and last in Russian.
    const QString full = l10n::isRussian() ? u"Ожидают подтверждения: "_s + n : n + u" ta tasdiq kutilmoqda"_s;
    text_->setText(pill_ ? n : full);
    setToolTip(pill_ ? full : QString());
    setVisible(count_ >= 1 && !folded_);
}

void PendingConfirmationsBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(AppColors::attention(), 0.35), 1));
    p.setBrush(withAlpha(AppColors::attention(), 0.08));
    // A 1 px pen is centred on its path, so half a pixel of inset keeps the whole stroke inside
    // the widget and sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void PendingConfirmationsBanner::mouseReleaseEvent(QMouseEvent* event) {
    // The release goes to the widget that was pressed even when the pointer has left it, so
    // dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        container_.read(navigatorProvider).push(u"/confirmations"_s);
}

void PendingConfirmationsBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The sentence is put together in refresh(), so a new language needs it built again.
    if (event->type() == QEvent::LanguageChange) refresh();
}

QWidget* makePendingConfirmationsBanner(ProviderContainer& container, bool pill, QWidget* parent) {
    auto* banner = new PendingConfirmationsBanner(container, parent);
    if (pill) banner->setPill(true);
    return banner;
}

void setPendingConfirmationsFolded(QWidget* banner, bool folded) {
    // The cast is unchecked: banner must come from makePendingConfirmationsBanner.
    static_cast<PendingConfirmationsBanner*>(banner)->setFolded(folded);
}
