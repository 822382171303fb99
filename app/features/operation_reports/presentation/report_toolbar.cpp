/*
 * Shows a report's state and sends the user's choices to its controller. setState() keeps a copy
 * of the state, the catalogue and the day, and render() draws the controls from those copies, so
 * it can run again after a click, a translation or a theme change. Choices go the other way: a
 * click spawns a controller task and writes nothing to state_ itself, and the result shows once
 * setState() brings the new state. The period chips and the folded menu offer the same choice, and
 * both end in select().
 */
#include "features/operation_reports/presentation/report_toolbar.h"

#include "core/shop/shop_models.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/operation_reports/operation_reports_texts.h"
#include "features/operation_reports/presentation/report_glyphs.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_fold.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
// The first of code and name that is set and not empty, else the id: a currency 7 with neither
// reads "#7".
QString currencyEntryLabel(const Currency& c) {
    if (c.code && !c.code->isEmpty()) return *c.code;
    if (c.name && !c.name->isEmpty()) return *c.name;
    return u"#"_s + QString::number(c.id);
}
}  // namespace

// The days replace the name only for custom with a range, as in "01.03.2024 — 05.03.2024"; custom
// without one keeps its plain name.
QString reportPeriodChipLabel(FeedPeriod period, const std::optional<FeedDateRange>& range) {
    if (period == FeedPeriod::custom && range)
        return range->start.toString(u"dd.MM.yyyy"_s) + u" \u2014 "_s + range->end.toString(u"dd.MM.yyyy"_s);
    return operation_reports_texts::period(period);
}

// Both ends are capped alike, so their order holds: with today 10 March, 1 to 31 March becomes 1
// to 10 March, and a range wholly ahead shrinks to today alone.
FeedDateRange reportPickerPreselection(const FeedDateRange& current, QDate today) {
    return {std::min(current.start, today), std::min(current.end, today)};
}

ReportToolbar::ReportToolbar(ProviderContainer& container, ReportKey key, bool showSegment, QWidget* parent)
    : QWidget(parent), container_(container), key_(key) {
    setObjectName(u"reportToolbar"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    // Without the segment both pointers stay null, which render() and retranslate() have to test
    // for and segment() passes on.
    if (showSegment) {
        auto* segment = new QHBoxLayout;
        segment->setSpacing(0);
        customer_ = new AppButton(AppButton::Variant::Chip, this);
        customer_->setObjectName(u"reportSegment-customer"_s);
        supplier_ = new AppButton(AppButton::Variant::Chip, this);
        supplier_->setObjectName(u"reportSegment-supplier"_s);
        for (AppButton* b : {customer_, supplier_}) {
            b->setCheckable(true);
            segment->addWidget(b);
        }
        // The click has already flipped the button's check by now. render() sets both buttons from
        // state_, so a click on the direction in use does not leave it unchecked.
        connect(customer_, &QPushButton::clicked, this, [this] {
            spawn(controller().setType(OperationReportType::customerReturn), this);
            render();
        });
        connect(supplier_, &QPushButton::clicked, this, [this] {
            spawn(controller().setType(OperationReportType::supplierReturn), this);
            render();
        });
        line->addLayout(segment);
        line->addSpacing(6);
    }
    title_ = plainLabel(u"emphasis"_s, this);
    line->addWidget(title_);
    range_ = plainLabel(u"secondary"_s, this);
    range_->setObjectName(u"reportRange"_s);
    line->addWidget(range_);
    periodButton_ = new AppButton(AppButton::Variant::Chip, this);
    periodButton_->setObjectName(u"reportPeriodMenu"_s);
    periodButton_->setProperty("menuIndicator", false);
    periodMenu_ = new QMenu(periodButton_);
    for (FeedPeriod period : feed::allFeedPeriods) {
        QAction* entry = periodMenu_->addAction(QString());
        entry->setCheckable(true);
        entry->setData(int(period));
        connect(entry, &QAction::triggered, this, [this, period] { select(period); });
    }
    periodButton_->setMenu(periodMenu_);
    periodButton_->hide();
    line->addWidget(periodButton_);
    line->addStretch(1);

    currencyBox_ = new QWidget(this);
    currencyBox_->setObjectName(u"reportCurrencyBox"_s);
    auto* currencyRow = new QHBoxLayout(currencyBox_);
    currencyRow->setContentsMargins(0, 0, 0, 0);
    currencyRow->setSpacing(6);
    currencyLabel_ = plainLabel(u"secondary"_s, currencyBox_);
    currencyRow->addWidget(currencyLabel_);
    currency_ = new QComboBox(currencyBox_);
    currency_->setObjectName(u"reportCurrency"_s);
    currencyRow->addWidget(currency_);
    // activated comes from the user's choice, not from render() refilling the box. What an entry's
    // data means depends on how the box was last filled: an option's key or a currency's id, told
    // apart by listsOptions_.
    connect(currency_, &QComboBox::activated, this, [this](int index) {
        const QVariant value = currency_->itemData(index);
        if (!value.isValid()) return;
        if (listsOptions_)
            spawn(controller().setCurrencyOption(value.toString()), this);
        else
            spawn(controller().setCurrency(value.toLongLong()), this);
    });
    currencyBox_->hide();
    line->addWidget(currencyBox_);
    refresh_ = iconButton(icons::refresh, u"reportRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { spawn(controller().load(), this); });
    line->addWidget(refresh_);
    column->addLayout(line);

    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (FeedPeriod period : feed::allFeedPeriods) {
        auto* chip = new AppButton(AppButton::Variant::Chip, chips);
        chip->setObjectName(u"reportPeriod-"_s + feed::feedPeriodName(period));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, period] { select(period); });
        // The enum value is the slot, so the periods have to lie within 0 to 6 to fit chips_.
        chips_[int(period)] = chip;
        flow->addWidget(chip);
    }
    chipsRow_ = chips;
    column->addWidget(chips);
    // A short window: the chips' line goes, the button on the toolbar's line drops them, and the
    // currency choice is as low as the line.
    PageFold::withPageOf(this, u"operationReportPage", [this, column](bool folded) {
        chipsRow_->setVisible(!folded);
        periodButton_->setVisible(folded);
        column->setSpacing(folded ? 6 : 10);
        currency_->setProperty("role", folded ? u"dense"_s : QString());
        // Qt does not match style rules again when a dynamic property changes, hence the repolish.
        repolish(currency_);
    });
    // Texts come last because retranslate() ends in render(), which touches most of the widgets
    // made above.
    retranslate();
}

OperationReportController& ReportToolbar::controller() const {
    return container_.notifier(operationReportProvider(key_));
}

AppButton* ReportToolbar::segment(OperationReportType type) const {
    if (type == OperationReportType::customerReturn) return customer_;
    if (type == OperationReportType::supplierReturn) return supplier_;
    return nullptr;
}

void ReportToolbar::select(FeedPeriod period) {
    if (period == FeedPeriod::custom)
        spawn(pickRange(this), this);
    else
        spawn(controller().setPeriod(period), this);
    // A click toggles a checkable chip: the state's period decides what is checked.
    render();
}

// Static and holding a QPointer, since the toolbar can be destroyed while the picker is open:
// after the wait self is tested before use, and the controller is looked up again through it. A
// picker closed without days leaves the period as it was.
QCoro::Task<void> ReportToolbar::pickRange(QPointer<ReportToolbar> self) {
    OperationReportController& c = self->controller();
    const QDate today = c.today();
    const FeedDateRange shown = reportPickerPreselection(c.state().range(today), today);
    auto picking = pickDateRange(self, reportPickerFirstDay, today, today, PickedDays{shown.start, shown.end},
                                 operation_reports_texts::period(FeedPeriod::custom));
    const std::optional<PickedDays> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    co_await self->controller().setPeriod(FeedPeriod::custom, FeedDateRange{picked->first, picked->last});
}

void ReportToolbar::setState(const OperationReportState& state, const QList<Currency>& catalogue, QDate today) {
    state_ = state;
    catalogue_ = catalogue;
    today_ = today;
    render();
}

void ReportToolbar::render() {
    const OperationReportState& s = state_;
    if (customer_) customer_->setChecked(s.type == OperationReportType::customerReturn);
    if (supplier_) supplier_->setChecked(s.type == OperationReportType::supplierReturn);
    // Until setState() brings a valid day, a fixed date lets range() be called; the label is then
    // left alone, so those days do not show.
    const FeedDateRange range = s.range(today_.isValid() ? today_ : QDate(2000, 1, 1));
    if (today_.isValid())
        range_->setText(range.start.toString(u"dd.MM.yyyy"_s) + u" \u2014 "_s + range.end.toString(u"dd.MM.yyyy"_s));
    refresh_->setEnabled(!s.loading);
    for (FeedPeriod period : feed::allFeedPeriods) {
        AppButton* chip = chips_[int(period)];
        chip->setChecked(period == s.period);
        // Only the state's own period gets the custom days, so the custom chip returns to its
        // plain name when another period is set.
        chip->setText(reportPeriodChipLabel(period, period == s.period ? s.customRange : std::nullopt));
    }
    // The icon is drawn in a theme colour, so it is made anew here, and changeEvent() calls
    // render() when the palette changes.
    chips_[int(FeedPeriod::custom)]->setIcon(glyphIcon(reportglyphs::dateRange, AppTheme::colors().onSurface, 18));
    periodButton_->setText(reportPeriodChipLabel(s.period, s.customRange));
    periodButton_->setIcon(glyphIcon(reportglyphs::dateRange, AppTheme::colors().onSurface, 18));
    for (QAction* entry : periodMenu_->actions()) {
        const auto period = FeedPeriod(entry->data().toInt());
        entry->setText(reportPeriodChipLabel(period, period == s.period ? s.customRange : std::nullopt));
        entry->setChecked(period == s.period);
    }

    // Emptying and refilling would otherwise signal index changes that no user made; the block
    // lasts to the end of the method.
    const QSignalBlocker quiet(currency_);
    currency_->clear();
    int selected = -1;
    // Set together with the fill, as the activated handler goes by it to read the entries' data.
    listsOptions_ = s.type == OperationReportType::sales && !s.currencyOptions.isEmpty();
    if (listsOptions_) {
        currency_->setFixedWidth(200);
        for (const OperationReportCurrencyOption& option : s.currencyOptions) {
            const QString key = option.key.value_or(QString());
            // count() before addItem() is the index the entry is about to get. A chosen option is
            // matched by key; without one, the first option holding just the report's currency is
            // taken: for currency 2, options of {1}, {1, 2} and {2} select index 2.
            if (s.currencyOption
                    ? key == *s.currencyOption
                    : (selected < 0 && option.currencyIds.size() == 1 && option.currencyIds[0] == s.currencyId))
                selected = currency_->count();
            currency_->addItem(option.label.isEmpty() ? key : option.label, key);
        }
    } else if (catalogue_.size() >= 2) {
        currency_->setFixedWidth(160);
        for (const Currency& c : catalogue_) {
            if (c.id == s.currencyId) selected = currency_->count();
            currency_->addItem(currencyEntryLabel(c), QVariant::fromValue(c.id));
        }
    }
    // With no match this is -1 and the box shows no choice. With no sales options and fewer than
    // two currencies nothing was added, and the empty box is hidden along with its label.
    currency_->setCurrentIndex(selected);
    currencyBox_->setVisible(currency_->count() > 0);
}

void ReportToolbar::retranslate() {
    if (customer_) customer_->setText(operation_reports_texts::customerSegment());
    if (supplier_) supplier_->setText(operation_reports_texts::supplierSegment());
    title_->setText(operation_reports_texts::periodSummary());
    currencyLabel_->setText(operation_reports_texts::currency());
    refresh_->setToolTip(operation_reports_texts::refresh());
    render();
}

void ReportToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange) retranslate();
    if (type == QEvent::PaletteChange || type == QEvent::StyleChange) render();
}

}  // namespace opreports
