/*
 * Draws incomes, expenses and the running balance over a chosen period, as three cards above a
 * chart. The period is a granularity plus an anchor date, and together they form the key of the
 * timeline loader. Whatever changes either one must then call listenTimeline(), which subscribes
 * to the new key and redraws. Changes of rights, data, visible lines or language all end in
 * render(), which reads the rights and the timeline afresh and picks what to show. The date picker
 * and the help dialog run as coroutines, so the page stays usable by its event loop while they
 * wait.
 */
#include "features/cash_register/presentation/kassa_balance_chart_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_charts.h"
#include "features/cash_register/presentation/widgets/kassa_currency_selector.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_no_access.h"
#include "features/cash_register/presentation/widgets/kassa_page_header.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A round dot of the colour in front of one line of the help.
QWidget* kassaHelpLine(const QColor& color, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* dot = new QLabel(line);
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label, since a
        // pixmap should not be copied while it is being painted on.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // A circle of 10 inside 12 pixels leaves one pixel on each side for the smoothed edge.
        p.drawEllipse(QRectF(1, 1, 10, 10));
    }
    dot->setPixmap(pm);
    // Taller than the dot and aligned to the top, so the dot stays beside the first line when the
    // text wraps.
    dot->setFixedSize(12, 18);
    row->addWidget(dot, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(QString(), line);
    label->setText(text);
    row->addWidget(label, 1);
    return line;
}

// Takes the day from the container's clock and in local time: 20:00 UTC already belongs to the
// next day in a UTC+5 zone.
QDate kassaToday(ProviderContainer& container) { return container.read(clockProvider).now().toLocalTime().date(); }

}  // namespace

// Finishes when the dialog has given its result, or at once, showing nothing, if no overlay host
// is found for the widget.
QCoro::Task<void> showKassaChartHelp(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    auto* content = new QWidget;
    content->setObjectName(u"kassaChartHelp"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setText(cash_register_texts::chartHelpTitle());
    column->addWidget(title);
    column->addWidget(
        kassaHelpLine(QColor::fromRgba(kassaIncomeGreen), cash_register_texts::chartHelpIncomes(), content));
    column->addWidget(kassaHelpLine(AppColors::errorColor(), cash_register_texts::chartHelpExpenses(), content));
    column->addWidget(kassaHelpLine(AppColors::primaryColor(), cash_register_texts::chartHelpBalance(), content));
    column->addWidget(kassaHelpLine(AppTheme::colors().secondaryText, cash_register_texts::chartHelpHover(), content));
    auto* ok = new AppButton(cash_register_texts::understood(), AppButton::Variant::Filled, content);
    ok->setObjectName(u"helpClose"_s);
    column->addWidget(ok, 0, Qt::AlignRight);
    DialogOptions options;
    options.width = 480;
    options.initialFocus = ok;
    OverlayDialog* dialog = host->open(content, options);
    QPointer<OverlayDialog> guard(dialog);
    // The connection ends with the dialog and the guard empties when it is deleted, so a late
    // click has nothing to dismiss.
    QObject::connect(ok, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    co_await dialog->result();
}

// Builds every widget before the first subscription, because render() touches the header's
// neighbours, the cards and the body pages without null checks.
KassaBalanceChartPage::KassaBalanceChartPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), anchor_(kassaToday(container)) {
    setObjectName(u"kassaBalanceChartPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    root_ = new QStackedWidget(this);
    outer->addWidget(root_);
    noAccess_ = new KassaNoAccess(root_);
    root_->addWidget(noAccess_);

    content_ = new QWidget(root_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    header_ = new KassaPageHeader(container_, content_);
    currency_ = new KassaCurrencySelector(container_, header_);
    header_->addAction(currency_);
    help_ = iconButton(icons::help, u"chartHelp"_s, header_);
    connect(help_, &QToolButton::clicked, this, [this] { spawn(showKassaChartHelp(this), this); });
    header_->addAction(help_);
    refresh_ = iconButton(icons::refresh, u"chartRefresh"_s, header_);
    // key() is worked out at the click, so the reload hits the period on screen and not the one
    // the page opened with.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(kassaTimelineProvider(key())); });
    header_->addAction(refresh_);
    column->addWidget(header_);

    periodBar_ = new KassaPeriodBar(content_);
    connect(periodBar_, &KassaPeriodBar::granularityChosen, this, &KassaBalanceChartPage::chooseGranularity);
    connect(periodBar_, &KassaPeriodBar::shiftRequested, this, &KassaBalanceChartPage::shift);
    connect(periodBar_, &KassaPeriodBar::pickRequested, this, [this] {
        // Keeps a second request from opening another picker while one is open; runPick sets and
        // clears the flag.
        if (!picking_) spawn(runPick(this), this);
    });
    column->addWidget(periodBar_);

    summaryRow_ = new QWidget(content_);
    summaryRow_->setObjectName(u"chartSummary"_s);
    auto* summary = new QHBoxLayout(summaryRow_);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(12);
    // The order must match the Card values, as the index is cast to Card below and render()
    // reaches the cards through those names.
    const char16_t* names[] = {u"chartIncomes", u"chartBalance", u"chartExpenses"};
    for (int i = 0; i < 3; ++i) {
        cards_[i] = new KassaKpiCard(icons::visibility, summaryRow_);
        cards_[i]->setObjectName(QString::fromUtf16(names[i]));
        // render() casts this effect back without a check, so each card needs it before the first
        // render.
        cards_[i]->setGraphicsEffect(new QGraphicsOpacityEffect(cards_[i]));
        // Copied into the lambda by value, so each card keeps its own identity after the loop
        // moves on.
        const auto card = Card(i);
        cards_[i]->setOnTap([this, card] { toggle(card); });
        summary->addWidget(cards_[i], 1);
    }
    column->addWidget(summaryRow_);

    auto* bodyCard = new CardFrame(content_);
    bodyCard->setObjectName(u"chartCard"_s);
    body_ = new QStackedWidget(bodyCard);
    loading_ = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    errorView_ = new ErrorView(
        QString(), [this] { container_.invalidate(kassaTimelineProvider(key())); }, body_);
    body_->addWidget(errorView_);
    empty_ = plainLabel(u"hint"_s, body_);
    empty_->setObjectName(u"chartEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    // The chart is made by kassaCharts() and must also be filled through it, as render() does.
    chart_ = kassaCharts().newBalanceChart(body_);
    body_->addWidget(chart_);
    bodyCard->body()->addWidget(body_);
    column->addWidget(bodyCard, 1);
    root_->addWidget(content_);

    subscriptions_ += container_.listen(kassaPermissionsProvider, [this] { render(); });
    // Already renders once, before the labels have their texts; retranslate() fills them in and
    // renders again.
    listenTimeline();
    retranslate();
}

KassaBalanceChartPage::~KassaBalanceChartPage() = default;

KassaTimelineKey KassaBalanceChartPage::key() const {
    return {kassaApiDate(anchor_), kassaGranularityWire(granularity_)};
}

// Needed after each change of anchor_ or granularity_. render() reads the loader of the current
// key, so without a new subscription its data would arrive with nothing to trigger a redraw.
void KassaBalanceChartPage::listenTimeline() {
    // The new key's loader is held before the old one is let go.
    Subscription next = container_.listen(kassaTimelineProvider(key()), [this] { render(); });
    timeline_ = std::move(next);
    render();
}

// Returns to today as well, so an anchor reached by stepping in one granularity is not carried
// into the next.
void KassaBalanceChartPage::chooseGranularity(KassaGranularity granularity) {
    granularity_ = granularity;
    anchor_ = kassaToday(container_);
    listenTimeline();
}

void KassaBalanceChartPage::shift(int n) {
    anchor_ = kassaShiftAnchor(granularity_, anchor_, n);
    listenTimeline();
}

// Changes only what is drawn: the key stays the same, so there is no new subscription, just a
// redraw.
void KassaBalanceChartPage::toggle(Card card) {
    switch (card) {
    case incomesCard: shown_.incomes = !shown_.incomes; break;
    case balanceCard: shown_.balance = !shown_.balance; break;
    case expensesCard: shown_.expenses = !shown_.expenses; break;
    }
    render();
}

// Takes a QPointer because the page may be deleted while the picker is open. It must be non-null
// at the start, and after the wait it is checked before any member is used.
QCoro::Task<void> KassaBalanceChartPage::runPick(QPointer<KassaBalanceChartPage> self) {
    self->picking_ = true;
    const QDate first(2020, 1, 1);
    // With today at 10 March 2025 the last day on offer is 11 March 2026.
    const QDate last = kassaToday(self->container_).addDays(366);
    auto picking = pickDate(self, kassaPickerStart(self->anchor_, first, last), first, last);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self) co_return;
    // Cleared before the result is looked at, so a cancelled pick also lets the picker open again.
    self->picking_ = false;
    if (!picked) co_return;
    self->anchor_ = *picked;
    self->listenTimeline();
}

// Reads back what render() set: 1 for a line that is drawn, 0.45 for one switched off.
qreal KassaBalanceChartPage::cardOpacity(Card card) const {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(cards_[card]->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

// Derived from the visible page of the body, so there is no separate state to keep in step. It
// ignores root_: with the no-access page up, it still gives the body's last state.
KassaBalanceChartPage::Body KassaBalanceChartPage::bodyState() const {
    const QWidget* w = body_->currentWidget();
    if (w == errorView_) return Body::Error;
    if (w == empty_) return Body::Empty;
    if (w == chart_) return Body::Chart;
    return Body::Loading;
}

void KassaBalanceChartPage::render() {
    const AsyncValue<KassaPermissions> rights = container_.read(kassaPermissionsProvider);
    // Only loaded rights can close the page, and then only for someone who is neither owner nor
    // allowed to view charts. While there is no value yet, the content is shown.
    if (const KassaPermissions* perms = rights.valueIf(); perms && !perms->isOwner && !perms->viewCharts) {
        root_->setCurrentWidget(noAccess_);
        return;
    }
    root_->setCurrentWidget(content_);
    periodBar_->setPeriod(granularity_, anchor_);

    const AsyncValue<KassaTimeline> loaded = container_.read(kassaTimelineProvider(key()));
    const KassaTimeline* timeline = loaded.valueIf();
    summaryRow_->setVisible(timeline != nullptr);
    if (timeline) {
        double incomes = 0;
        double expenses = 0;
        for (const KassaTimelineBucket& b : timeline->buckets) {
            incomes += b.income;
            expenses += b.expense;
        }
        // Taken from the last bucket, not from the sums. Incomes of 100 and 50, expenses of 30 and
        // 20 and a last running balance of 480 give cards of 150, 480 and -50.
        const double balance = timeline->buckets.isEmpty() ? 0 : timeline->buckets.last().runningBalance;
        const QString& currency = timeline->currencyCode;
        cards_[incomesCard]->setValue(format::formatMoney(incomes, currency), QColor::fromRgba(kassaIncomeGreen));
        cards_[balanceCard]->setValue(format::formatMoney(balance, currency), AppColors::primaryColor());
        cards_[expensesCard]->setValue(format::formatMoney(-expenses, currency), AppColors::errorColor());
    }
    // Listed in the order of the cards, since the loop uses one index for both.
    const bool shown[] = {shown_.incomes, shown_.balance, shown_.expenses};
    for (int i = 0; i < 3; ++i) {
        cards_[i]->setIcon(shown[i] ? icons::visibility : icons::visibilityOff);
        static_cast<QGraphicsOpacityEffect*>(cards_[i]->graphicsEffect())->setOpacity(shown[i] ? 1.0 : 0.45);
    }

    // The order of the cases matters: a timeline wins over an error, so the error page appears
    // only when there is no data to show. Loading is what remains when there is neither.
    if (timeline && timeline->buckets.isEmpty()) {
        body_->setCurrentWidget(empty_);
    } else if (!timeline && loaded.hasError()) {
        errorView_->setMessage(loaded.error().message);
        body_->setCurrentWidget(errorView_);
    } else if (!timeline) {
        body_->setCurrentWidget(loading_);
    } else {
        // The chart gets its data and the set of visible lines before it is brought to the front.
        kassaCharts().setTimeline(chart_, *timeline, shown_);
        body_->setCurrentWidget(chart_);
    }
}

// Ends in render() so that the amounts and the period bar are refreshed along with the fixed
// labels.
void KassaBalanceChartPage::retranslate() {
    header_->setTitle(cash_register_texts::balanceChart());
    help_->setToolTip(cash_register_texts::chartHelpTitle());
    refresh_->setToolTip(cash_register_texts::refresh());
    cards_[incomesCard]->setLabel(cash_register_texts::incomes());
    cards_[balanceCard]->setLabel(cash_register_texts::balance());
    cards_[expensesCard]->setLabel(cash_register_texts::expenses());
    empty_->setText(cash_register_texts::noChartData());
    render();
}

void KassaBalanceChartPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Covers later language switches only; the constructor calls retranslate() itself for the
    // first texts.
    if (event->type() == QEvent::LanguageChange) retranslate();
}
