/*
 * Builds the statistics page for one kind, incomes or expenses, and keeps it in step with the
 * container's providers. The constructor creates the widgets and subscribes; a change of rights,
 * range or stats then leads to render(), which reads the providers afresh and picks what the
 * nested stacks show. User input goes the other way: a chip writes the range provider, refresh and
 * retry invalidate the stats provider, and a table row opens a route or a dialog. Stats changes
 * pass through statsChanged() first, because a refused period has to be replaced before drawing.
 */
#include "features/cash_register/presentation/kassa_statistics_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "features/cash_register/presentation/widgets/kassa_category_table.h"
#include "features/cash_register/presentation/widgets/kassa_charts.h"
#include "features/cash_register/presentation/widgets/kassa_currency_selector.h"
#include "features/cash_register/presentation/widgets/kassa_no_access.h"
#include "features/cash_register/presentation/widgets/kassa_page_header.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kassaStatsLeftWidth = 340;

// Works on a copy of the label's palette and changes one role, so the label's other colours stay
// as they were.
void kassaSetColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}
}  // namespace

KassaStatisticsPage::KassaStatisticsPage(ProviderContainer& container, bool incomes, QWidget* parent)
    : QWidget(parent), container_(container), incomes_(incomes) {
    setObjectName(u"kassaStatisticsPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    root_ = new QStackedWidget(this);
    outer->addWidget(root_);
    noAccess_ = new KassaNoAccess(root_);
    root_->addWidget(noAccess_);

    content_ = new QWidget(root_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    header_ = new KassaPageHeader(container_, content_);
    currency_ = new KassaCurrencySelector(container_, header_);
    header_->addAction(currency_);
    refresh_ = iconButton(icons::refresh, u"statsRefresh"_s, header_);
    // Invalidates the stats of this page's kind only; the answer comes back through the listener
    // set up at the end of the constructor.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(kassaStatsProvider(incomes_)); });
    header_->addAction(refresh_);
    column->addWidget(header_);

    chips_ = new KassaPeriodChips(content_);
    // Passed as a function, so the date can be asked for when it is needed instead of being frozen
    // at construction. It comes from the container's clock, which a test can set.
    chips_->setToday([this] { return container_.read(clockProvider).now().toLocalTime().date(); });
    connect(chips_, &KassaPeriodChips::changed, this, [this](const KassaRange& range) {
        // Writes the provider only when the range differs. render() runs either way and hands the
        // stored range back to the chips, even when nothing was written.
        if (range != container_.read(kassaStatsRangeProvider(incomes_)))
            container_.notifier(kassaStatsRangeProvider(incomes_)).set(range);
        render();
    });
    column->addWidget(chips_);

    // The strip keeps its height so the body never moves.
    auto* strip = new QWidget(content_);
    strip->setFixedHeight(3);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(3, strip);
    progress_->hide();
    stripColumn->addWidget(progress_);
    column->addWidget(strip);

    body_ = new QStackedWidget(content_);
    loading_ = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    // The message is empty until render() fills in the failure's text. Retry does the same as the
    // refresh button.
    errorView_ = new ErrorView(
        QString(), [this] { container_.invalidate(kassaStatsProvider(incomes_)); }, body_);
    body_->addWidget(errorView_);

    stats_ = new QWidget(body_);
    auto* columns = new QHBoxLayout(stats_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    auto* left = new QWidget(stats_);
    left->setFixedWidth(kassaStatsLeftWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(12);
    auto* totalCard = new CardFrame(left);
    totalCard->setObjectName(u"statsTotalCard"_s);
    caption_ = wrappedTextLabel(u"hint"_s, totalCard);
    caption_->setObjectName(u"statsCaption"_s);
    totalCard->body()->addWidget(caption_);
    total_ = plainLabel(QString(), totalCard);
    total_->setObjectName(u"statsTotal"_s);
    QFont big = total_->font();
    big.setPixelSize(26);
    big.setWeight(QFont::Bold);
    total_->setFont(big);
    // With an ignored width hint, a long sum cannot push the card wider than the fixed left
    // column.
    total_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    totalCard->body()->addWidget(total_);
    failure_ = wrappedTextLabel(QString(), totalCard);
    failure_->setObjectName(u"statsFailure"_s);
    setTone(failure_, u"danger"_s);
    failure_->hide();
    totalCard->body()->addWidget(failure_);
    leftColumn->addWidget(totalCard);

    auto* doughnutCard = new CardFrame(left);
    doughnutCard->setObjectName(u"statsDoughnutCard"_s);
    // Holds the chart and a "no data" text as two pages, so the card keeps its place in the column
    // when there is nothing to draw.
    doughnutStack_ = new QStackedWidget(doughnutCard);
    doughnut_ = kassaCharts().newDoughnut(doughnutStack_);
    doughnut_->setMinimumHeight(200);
    doughnutStack_->addWidget(doughnut_);
    doughnutEmpty_ = plainLabel(u"hint"_s, doughnutStack_);
    doughnutEmpty_->setObjectName(u"doughnutEmpty"_s);
    doughnutEmpty_->setAlignment(Qt::AlignCenter);
    doughnutStack_->addWidget(doughnutEmpty_);
    doughnutCard->body()->addWidget(doughnutStack_);
    leftColumn->addWidget(doughnutCard, 1);
    message_ = wrappedTextLabel(u"hint"_s, left);
    message_->setObjectName(u"statsMessage"_s);
    message_->setAlignment(Qt::AlignCenter);
    leftColumn->addWidget(message_);
    columns->addWidget(left);

    table_ = new KassaCategoryTable(stats_);
    connect(table_, &KassaCategoryTable::opened, this, &KassaStatisticsPage::openCategory);
    connect(table_, &KassaCategoryTable::editRequested, this, &KassaStatisticsPage::editCategory);
    // The stretch gives the table the width left over by the fixed column.
    columns->addWidget(table_, 1);
    body_->addWidget(stats_);
    column->addWidget(body_, 1);
    root_->addWidget(content_);

    // Subscribing comes after the widgets are built, since the handlers write to them. The stats
    // provider gets a handler of its own; the other three go straight to render().
    subscriptions_ += container_.listen(kassaPermissionsProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaPermsProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaStatsRangeProvider(incomes_), [this] { render(); });
    subscriptions_ += container_.listen(kassaStatsProvider(incomes_), [this] { statsChanged(); });
    // Fills in the fixed texts and draws for the first time.
    retranslate();
    // A refusal that came before the page did still wants its answer.
    statsChanged();
}

KassaStatisticsPage::~KassaStatisticsPage() = default;

// On a refused period, puts the range back to the last accepted one, or takes this month as the
// fallback when none was accepted, and then draws. With the last 7 days accepted and the last 365
// days refused, the fallback differs from the current range, so a toast appears and the range is
// restored. If the fallback is the refused range itself, there is neither toast nor change.
void KassaStatisticsPage::statsChanged() {
    const AsyncValue<KassaStats> stats = container_.read(kassaStatsProvider(incomes_));
    if (const ApiFailure* failure = stats.errorIf(); failure && isKassaPeriodRejected(*failure)) {
        KassaStatsRangeController& range = container_.notifier(kassaStatsRangeProvider(incomes_));
        const KassaRange fallback = range.lastAccepted().value_or(KassaRange::thisMonth());
        // Only a change reloads: a refused fallback would otherwise ask again and again.
        if (fallback != container_.read(kassaStatsRangeProvider(incomes_))) {
            showError(this, cash_register_texts::periodUnavailable());
            range.restoreLastAccepted();
        }
    }
    render();
}

// Derived from the inner stack rather than kept in a field, so it cannot drift from what that
// stack holds. It ignores the outer stack: with the no-access page up it still tells the inner
// state.
KassaStatisticsPage::Body KassaStatisticsPage::bodyState() const {
    const QWidget* w = body_->currentWidget();
    if (w == errorView_) return Body::Error;
    if (w == stats_) return Body::Stats;
    return Body::Loading;
}

bool KassaStatisticsPage::showsDoughnut() const { return doughnutStack_->currentWidget() == doughnut_; }

// Decides from the outside in: rights choose between the no-access page and the content, then the
// stats choose between spinner, error and figures. Each early return leaves the widgets further
// down as they were, which is fine because they are hidden then.
void KassaStatisticsPage::render() {
    const AsyncValue<KassaPermissions> rights = container_.read(kassaPermissionsProvider);
    // Only permissions that are at hand can close the page: while valueIf() gives null, the
    // content stays up. An owner passes without viewStatistics.
    if (const KassaPermissions* perms = rights.valueIf(); perms && !perms->isOwner && !perms->viewStatistics) {
        root_->setCurrentWidget(noAccess_);
        return;
    }
    root_->setCurrentWidget(content_);
    const KassaRange range = container_.read(kassaStatsRangeProvider(incomes_));
    // The chips follow the stored range, which may have been restored by statsChanged() and not
    // chosen by a click.
    chips_->setRange(range);

    const AsyncValue<KassaStats> loaded = container_.read(kassaStatsProvider(incomes_));
    const KassaStats* stats = loaded.valueIf();
    // Marks a reload while earlier figures are still on show. A load without any stats yet shows
    // the spinner instead.
    progress_->setVisible(stats && loaded.isLoading());
    if (!stats) {
        const ApiFailure* failure = loaded.errorIf();
        // A refused period does not count as an error here. statsChanged() deals with it, and the
        // spinner covers the wait for the restored period's answer.
        if (failure && !isKassaPeriodRejected(*failure)) {
            errorView_->setMessage(failure->message);
            body_->setCurrentWidget(errorView_);
        } else {
            body_->setCurrentWidget(loading_);
        }
        return;
    }
    body_->setCurrentWidget(stats_);
    // Either part may be absent, so the code below checks each one before reading it.
    const std::optional<KassaChart>& chart = stats->chart;
    const std::optional<KassaSummary>& summary = stats->summary;
    const QDate today = container_.read(clockProvider).now().toLocalTime().date();
    // Without a chart the from and to dates are empty, and the caption has to come from the
    // period, the summary's date and today.
    caption_->setText(kassaPeriodHeaderLabel(chart ? chart->from : QString(), chart ? chart->to : QString(),
                                             range.period, summary ? summary->summaryDate : QString(), today));
    // The summary goes first and the chart steps in for it. Amount and currency use the same
    // order, so they belong to the same part: 900000 with "so'm" from the summary, or with "UZS"
    // from the chart when there is no summary. With neither, the total is 0 with an empty
    // currency.
    const double amount = summary ? summary->totalAmount : chart ? chart->totalAmount : 0;
    const QString currency = summary ? summary->totalCurrency : chart ? chart->currencyCode : QString();
    total_->setText(format::formatMoney(amount, currency));
    // The colour follows the page's kind, not the sign of the amount.
    kassaSetColor(total_, kassaAmountColor(incomes_));
    // With no failed part the old text stays in the label, which is then hidden.
    if (stats->failedPart == u"chart"_s)
        failure_->setText(cash_register_texts::chartNotLoaded());
    else if (stats->failedPart == u"summary"_s)
        failure_->setText(cash_register_texts::summaryNotLoaded(incomes_));
    failure_->setVisible(stats->failedPart.has_value());

    if (chart && !chart->categories.isEmpty()) {
        // Takes the currency chosen above, not the chart's own code, so the doughnut's amounts
        // read like the total beside it.
        kassaCharts().setChart(doughnut_, *chart, currency);
        doughnutStack_->setCurrentWidget(doughnut_);
    } else {
        doughnutStack_->setCurrentWidget(doughnutEmpty_);
    }
    message_->setVisible(summary && !summary->summaryMessage.isEmpty());
    message_->setText(summary ? summary->summaryMessage : QString());

    // Editing is a right per kind: on the incomes page the right to edit expense categories does
    // not count. Owners may edit both.
    const KassaPermissions perms = container_.read(kassaPermsProvider);
    const bool editable = perms.isOwner || (incomes_ ? perms.editIncomeCategory : perms.editExpenseCategory);
    table_->setRows(stats->categories(), currency, incomes_, editable);
}

// A row without an id has no route to open, so the click does nothing. The share itself travels
// along as the route's extra value.
void KassaStatisticsPage::openCategory(const KassaCategoryShare& share) {
    if (!share.categoryId) return;
    container_.read(navigatorProvider)
        .push(KassaRoutes::category(*share.categoryId, incomes_), QVariant::fromValue(share));
}

// Needs an id just as opening does. The dialog takes a category, so id, name and colour are copied
// from the share and its amounts are left behind.
void KassaStatisticsPage::editCategory(const KassaCategoryShare& share) {
    if (!share.categoryId) return;
    const KassaCategory category{*share.categoryId, share.name, share.color};
    spawn(showKassaCategoryDialog(this, container_, incomes_, category), this);
}

// Sets the texts that do not depend on data, then draws again, because the caption and the failure
// note are put together in render().
void KassaStatisticsPage::retranslate() {
    header_->setTitle(cash_register_texts::statisticsTitle(incomes_));
    refresh_->setToolTip(cash_register_texts::refresh());
    doughnutEmpty_->setText(cash_register_texts::noData());
    render();
}

// The base class handles the event first; a language change then replaces the texts already set on
// the widgets.
void KassaStatisticsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
