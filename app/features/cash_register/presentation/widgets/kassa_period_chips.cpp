/*
 * Keeps a row of checkable chips in step with the range last handed to setRange. A click leaves
 * that range alone: it redraws the old state and sends the wish out through changed, so the
 * selection moves once the owner answers with setRange. The custom chip takes a longer way,
 * through a coroutine that asks for two days in turn and emits only when both are given.
 */
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"

#include "core/state/spawn.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// The widget may be destroyed while a picker is open, so it is held by QPointer and checked after
// each wait. Cancelling either picker ends the run without a signal.
QCoro::Task<void> kassaPickCustomRange(QPointer<KassaPeriodChips> self, KassaRange current, QDate today) {
    const QDate earliest(2020, 1, 1);
    // With no stored days the range starts as the seven days ending today: on 10 March, 4 to 10
    // March.
    const QDate from = current.isCustomWithDates() ? *current.from : today.addDays(-6);
    const QDate to = current.isCustomWithDates() ? *current.to : today;
    auto pickingFirst = pickDate(self, from, earliest, today, cash_register_texts::firstDay());
    const std::optional<QDate> first = co_await std::move(pickingFirst);
    if (!first || !self) co_return;
    // A stored end before the new first day is pulled up: 9 March with a first day of 12 March
    // opens at 12 March.
    auto pickingLast = pickDate(self, std::clamp(to, *first, today), *first, today, cash_register_texts::lastDay());
    const std::optional<QDate> last = co_await std::move(pickingLast);
    if (!last || !self) co_return;
    emit self->changed(KassaRange::customDays(*first, *last));
}

}  // namespace

KassaPeriodChips::KassaPeriodChips(QWidget* parent) : QWidget(parent), periods_(kassaChipPeriods()) {
    setObjectName(u"kassaPeriodChips"_s);
    auto* flow = new FlowLayout(this, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (KassaPeriod period : periods_) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, this);
        chip->setObjectName(u"period_"_s + kassaPeriodWireText(period));
        chip->setCheckable(true);
        if (period == KassaPeriod::custom)
            chip->setIcon(glyphIcon(kassaglyphs::dateRange, AppTheme::colors().secondaryText, 16));
        connect(chip, &QPushButton::clicked, this, [this, period] {
            // A checkable button has already toggled itself when clicked arrives; this puts the
            // checks back to what range_ says.
            render();
            if (period == KassaPeriod::custom)
                pickCustom();
            else
                emit changed(KassaRange{period});
        });
        flow->addWidget(chip);
        chips_ << chip;
    }
    render();
}

void KassaPeriodChips::setRange(const KassaRange& range) {
    range_ = range;
    render();
}

void KassaPeriodChips::pickCustom() {
    const QDate today = today_ ? today_() : QDate(2020, 1, 1);
    spawn(kassaPickCustomRange(this, range_, today), this);
}

void KassaPeriodChips::render() {
    // chips_ and periods_ were filled in one loop, so an index means the same period in both.
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const KassaPeriod period = periods_[i];
        chips_[i]->setChecked(period == range_.period);
        chips_[i]->setText(period == KassaPeriod::custom && range_.isCustomWithDates() ? range_.caption()
                                                                                       : kassaPeriodLabel(period));
    }
}

void KassaPeriodChips::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}
