/*
 * Lays out the filter controls of one client list and keeps them in step with that list's query.
 * The query provider for list_ holds the state: a click changes it through update() or clear(),
 * the subscription answers with render(), and render() writes the query back into the controls.
 * The amount range takes a detour through a dialog run as a coroutine, with picking_ set while it
 * is open. Signals are chosen or blocked so that writing the query into a control does not count
 * as a user's choice.
 */
#include "features/statistics/presentation/stats_list_toolbar.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/statistics/presentation/stats_list_parts.h"
#include "features/statistics/presentation/stats_range_dialog.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_fold.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr char16_t statsSortGlyph = 0xe164;  // sort
}

StatsListToolbar::StatsListToolbar(ProviderContainer& container, StatsClientList list, QWidget* parent)
    : QWidget(parent), container_(container), list_(list) {
    setObjectName(u"statsListToolbar"_s);
    auto* flow = new FlowLayout(this, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);

    auto* sortHolder = new QWidget(this);
    auto* sortRow = new QHBoxLayout(sortHolder);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(6);
    sortRow->addWidget(new IconWidget(
        statsSortGlyph, 20, [] { return AppTheme::colors().secondaryText; }, sortHolder));
    sort_ = new QComboBox(sortHolder);
    sort_->setObjectName(u"statsSortMenu"_s);
    sort_->setFixedWidth(sortWidth);
    sortRow->addWidget(sort_);
    flow->addWidget(sortHolder);
    // activated comes from the user's choice, not from setCurrentIndex(), so filling the menu does
    // not write to the query. The index is looked up in the same statsSortEntries() order that
    // rebuildSort() fills from; one outside the list falls back to no sort.
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        const QList<StatsDebtorSort> entries = statsSortEntries();
        const StatsDebtorSort sort = index >= 0 && index < entries.size() ? entries[index] : StatsDebtorSort::none;
        update([sort](StatsDebtorsQuery& q) { q.sort = sort; });
    });

    due_ = new AppButton(AppButton::Variant::Chip, this);
    due_->setObjectName(u"statsDueChip"_s);
    overpayment_ = new AppButton(AppButton::Variant::Chip, this);
    overpayment_->setObjectName(u"statsOverpaymentChip"_s);
    range_ = new AppButton(AppButton::Variant::Chip, this);
    range_->setObjectName(u"statsRangeChip"_s);
    // Being checkable makes clicked carry the new state, which the due-debt and overpayment
    // handlers store as it is.
    for (AppButton* chip : {due_, overpayment_, range_}) {
        chip->setCheckable(true);
        flow->addWidget(chip);
    }
    connect(due_, &QPushButton::clicked, this,
            [this](bool on) { update([on](StatsDebtorsQuery& q) { q.dueDebts = on; }); });
    connect(overpayment_, &QPushButton::clicked, this,
            [this](bool on) { update([on](StatsDebtorsQuery& q) { q.overpayment = on; }); });
    connect(range_, &QPushButton::clicked, this, [this] {
        render();  // the chip shows the range, not its own toggling
        if (!picking_) spawn(pickRange(this), this);
    });

    // On a short window the sort choice is as low as the chips beside it.
    PageFold::withPageOf(this, u"statisticsPage", [this](bool folded) {
        // A style sheet rule on a property takes effect once the widget is polished again, hence
        // the repolish. Equal minimum and maximum pin the height at 32; 0 and QWIDGETSIZE_MAX lift
        // both limits when the page unfolds.
        sort_->setProperty("role", folded ? u"dense"_s : QString());
        repolish(sort_);
        sort_->setMinimumHeight(folded ? 32 : 0);
        sort_->setMaximumHeight(folded ? 32 : QWIDGETSIZE_MAX);
    });

    // The button and its badge share this holder so that render() can hide both at once.
    clearHolder_ = new QWidget(this);
    auto* clearRow = new QHBoxLayout(clearHolder_);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->setSpacing(2);
    clear_ = new AppButton(AppButton::Variant::Text, clearHolder_);
    clear_->setObjectName(u"statsClearFilters"_s);
    clearRow->addWidget(clear_);
    badge_ = plainLabel(u"badge"_s, clearHolder_);
    badge_->setObjectName(u"statsClearBadge"_s);
    clearRow->addWidget(badge_, 0, Qt::AlignTop);
    flow->addWidget(clearHolder_);
    connect(clear_, &QPushButton::clicked, this,
            [this] { container_.notifier(statsListQueryProvider(list_)).clear(); });

    subscriptions_ += container_.listen(statsListQueryProvider(list_), [this] { render(); });
    // render() alone could leave the menu empty: an unfilled menu has index -1, the same value
    // indexOf() gives for a sort that is not among the entries.
    rebuildSort(container_.read(statsListQueryProvider(list_)).sort);
    render();
}

// Changes a copy of the present query, so filters that the change does not touch keep their
// values. The change is captured by reference and must be applied before this returns.
void StatsListToolbar::update(const std::function<void(StatsDebtorsQuery&)>& change) {
    container_.notifier(statsListQueryProvider(list_)).update([&change](const StatsDebtorsQuery& q) {
        StatsDebtorsQuery next = q;
        change(next);
        return next;
    });
}

// Static with a QPointer because the toolbar can be destroyed while the dialog is open: after the
// co_await, self has to be tested before any member is touched.
QCoro::Task<void> StatsListToolbar::pickRange(QPointer<StatsListToolbar> self) {
    self->picking_ = true;
    const StatsDebtorsQuery current = self->container_.read(statsListQueryProvider(self->list_));
    QCoro::Task<std::optional<StatsRange>> picking = pickStatsRange(self, current);
    const std::optional<StatsRange> range = co_await std::move(picking);
    if (!self) co_return;
    // Reset before the test for a result, so a cancelled dialog can be opened again.
    self->picking_ = false;
    if (!range) co_return;
    // Both bounds go into one update, so the list is not asked for with a new lower and an old
    // upper amount.
    self->update([&range](StatsDebtorsQuery& q) {
        q.fromAmount = range->from;
        q.toAmount = range->to;
    });
}

void StatsListToolbar::rebuildSort(StatsDebtorSort sort) {
    // Filled afresh, so that the menu always shows the query's sort ("Standart" once cleared).
    const QSignalBlocker quiet(sort_);
    sort_->clear();
    const QList<StatsDebtorSort> entries = statsSortEntries();
    for (StatsDebtorSort entry : entries) sort_->addItem(statsSortLabel(list_, entry));
    sort_->setCurrentIndex(int(entries.indexOf(sort)));
}

// Brings the controls to the query's state. setChecked() emits toggled but not clicked, so the
// chips' handlers stay quiet here.
void StatsListToolbar::render() {
    const StatsDebtorsQuery q = container_.read(statsListQueryProvider(list_));
    if (sort_->currentIndex() != statsSortEntries().indexOf(q.sort)) rebuildSort(q.sort);
    due_->setChecked(q.dueDebts);
    overpayment_->setChecked(q.overpayment);
    // One bound is enough to mark the chip, as a range may be open at either end.
    range_->setChecked(q.fromAmount || q.toAmount);
    range_->setText(rangeChipLabel(q));
    due_->setText(StatsListText::dueDebts());
    overpayment_->setText(StatsListText::overpayment());
    clear_->setText(StatsListText::clear());
    const int active = q.activeCount();
    clearHolder_->setVisible(active > 0);
    badge_->setText(QString::number(active));
    const QColor muted = AppTheme::colors().secondaryText;
    range_->setIcon(glyphIcon(icons::tune, muted, 18));
    clear_->setIcon(glyphIcon(icons::close, AppTheme::colors().onSurface, 18));
}

// A new language changes the sort labels but not the index, so render() would see no difference
// and keep the old words; the menu is therefore rebuilt first. Palette and style changes need
// render() because the icons are drawn in the theme's colours.
void StatsListToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange) rebuildSort(container_.read(statsListQueryProvider(list_)).sort);
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) render();
}

}  // namespace stats
