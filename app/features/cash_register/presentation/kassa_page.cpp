/*
 * Builds the cash register screen and keeps it in step with the state held in the provider
 * container. A root stack shows a spinner, a no-access panel or the real content, and the choice
 * is made again from the permissions on each render. Clicks either write to a provider (range,
 * page, retry) or start a coroutine that shows a dialog; provider changes then come back through
 * the listeners set up in the constructor, which redraw from the container instead of from copies
 * kept by the page. The request to open the add form on arrival waits until both the first frame
 * and the permissions are there. Dialog coroutines can outlast the page, so code that touches it
 * after a wait goes through a guarded pointer.
 */
#include "features/cash_register/presentation/kassa_page.h"

#include "features/cash_register/presentation/kassa_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_currency_selector.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_no_access.h"
#include "features/cash_register/presentation/widgets/kassa_payment_group_selector.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The page reads these hooks at the moment of each action and stores none of them, so what this
// provider holds at the click decides which dialog opens.
const Provider<KassaPageHooks> kassaPageHooksProvider([](Ref) -> KassaPageHooks {
    KassaPageHooks hooks;
    // The default hooks capture nothing and are not coroutines themselves: each one just hands on
    // the task made by the dialog function.
    hooks.addEntry = [](QWidget* context, ProviderContainer& container, bool incomes) -> QCoro::Task<bool> {
        return showKassaEntryForm(context, container, KassaEntryFormArgs{.isIncome = incomes});
    };
    hooks.openDetail = [](QWidget* context, ProviderContainer& container, bool incomes,
                          qint64 id) -> QCoro::Task<bool> {
        return showKassaEntryDetail(context, container, incomes, id);
    };
    hooks.syncSettings = [](QWidget* context, ProviderContainer& container) -> QCoro::Task<void> {
        return showKassaSyncSettings(context, container);
    };
    return hooks;
});

namespace {

// The values index kpis_, and the three parallel arrays in the constructor follow the same order.
// Reordering one without the others would give a card the wrong icon, dialog or figure.
enum KassaKpi { kassaNetCard = 0, kassaExpensesCard = 1, kassaIncomesCard = 2 };

// Zero counts as positive, so an empty or balanced register is drawn in the incomes' colour.
QColor kassaNetColor(double net) { return kassaAmountColor(net >= 0); }

// One line of the explanation: label at the left, the amount (or "—") at the right.
void kassaInfoLine(QGridLayout* grid, int row, const QString& label, std::optional<double> value,
                   const QString& currency, const QColor& color, bool bold, QWidget* parent) {
    QLabel* left = plainLabel(QString(), parent);
    left->setText(label);
    QLabel* right = plainLabel(QString(), parent);
    // The row number is part of the object name: the total in the balance dialog is infoValue3,
    // because row 2 holds the divider.
    right->setObjectName(u"infoValue%1"_s.arg(row));
    right->setText(value ? format::formatMoney(*value, currency) : u"—"_s);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = right->palette();
    // A missing amount drops the caller's colour for the secondary one, so the dash does not read
    // as an income or an expense.
    pal.setColor(QPalette::WindowText, value ? color : AppTheme::colors().secondaryText);
    right->setPalette(pal);
    QFont font = right->font();
    font.setPixelSize(bold ? 17 : 14);
    font.setWeight(bold ? QFont::Bold : QFont::DemiBold);
    right->setFont(font);
    if (bold) {
        QFont lf = left->font();
        lf.setPixelSize(16);
        lf.setWeight(QFont::Bold);
        left->setFont(lf);
    }
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
}

}  // namespace

// The balances are taken by value, so they live in the coroutine frame for as long as the dialog
// is open. The figures are a snapshot: a reload behind the dialog does not change them.
QCoro::Task<void> showKassaBalanceInfo(QWidget* context, std::optional<ExpensesBalance> expenses,
                                       std::optional<IncomesBalance> incomes, KassaBalanceMode mode) {
    OverlayHost* host = OverlayHost::of(context);
    // With no overlay host for this widget the task ends at once and nothing is shown.
    if (!host) co_return;
    // These point into the by-value parameters above, so they stay valid across the wait at the
    // end.
    const ExpensesBalance* e = expenses ? &*expenses : nullptr;
    const IncomesBalance* i = incomes ? &*incomes : nullptr;
    // Currency comes from the expenses' balance first, then the incomes', and falls back to UZS
    // when neither is loaded.
    const QString currency = e ? e->currencyCode : i ? i->currencyCode : u"UZS"_s;
    // The expenses' balance carries the net figure; without it there is none to show, rather
    // than the incomes passed off as one.
    std::optional<double> totalExpense, dailyExpense, monthlyExpense, net;
    std::optional<double> totalIncome, dailyIncome, monthlyIncome;
    if (e) {
        totalExpense = e->totalExpense;
        dailyExpense = e->dailyExpense;
        monthlyExpense = e->monthlyExpense;
        // The expenses' balance also carries the income totals, so when it is present all the
        // lines come from one source and the incomes' balance is not consulted, even if it is
        // loaded too.
        totalIncome = e->totalIncome;
        dailyIncome = e->dailyIncome;
        monthlyIncome = e->monthlyIncome;
        net = e->balance;
    } else if (i) {
        // Only the income side can be filled from here. The expense figures and the net stay empty
        // and are shown as dashes.
        totalIncome = i->totalIncome;
        dailyIncome = i->dailyIncome;
        monthlyIncome = i->monthlyIncome;
    }
    const QColor green = kassaAmountColor(true);
    const QColor red = kassaAmountColor(false);

    auto* content = new QWidget;
    content->setObjectName(u"kassaBalanceInfo"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setObjectName(u"infoTitle"_s);
    QLabel* text = plainLabel(u"hint"_s, content, true);
    text->setObjectName(u"infoText"_s);
    column->addWidget(title);
    column->addWidget(text);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    // The three layouts share one shape: two detail lines in rows 0 and 1, a divider across both
    // columns in row 2, and the bold total in row 3.
    switch (mode) {
    case KassaBalanceMode::income:
        title->setText(cash_register_texts::incomes());
        text->setText(cash_register_texts::incomeExplanation());
        kassaInfoLine(grid, 0, cash_register_texts::today(), dailyIncome, currency, green, false, content);
        kassaInfoLine(grid, 1, cash_register_texts::thisMonth(), monthlyIncome, currency, green, false, content);
        grid->addWidget(dividerLine(content), 2, 0, 1, 2);
        kassaInfoLine(grid, 3, cash_register_texts::totalIncome(), totalIncome, currency, green, true, content);
        break;
    case KassaBalanceMode::expense:
        title->setText(cash_register_texts::expenses());
        text->setText(cash_register_texts::expenseExplanation());
        kassaInfoLine(grid, 0, cash_register_texts::today(), dailyExpense, currency, red, false, content);
        kassaInfoLine(grid, 1, cash_register_texts::thisMonth(), monthlyExpense, currency, red, false, content);
        grid->addWidget(dividerLine(content), 2, 0, 1, 2);
        kassaInfoLine(grid, 3, cash_register_texts::totalExpense(), totalExpense, currency, red, true, content);
        break;
    case KassaBalanceMode::net:
        title->setText(cash_register_texts::netBalance());
        text->setText(cash_register_texts::netExplanation());
        kassaInfoLine(grid, 0, cash_register_texts::totalIncome(), totalIncome, currency, green, false, content);
        kassaInfoLine(grid, 1, cash_register_texts::totalExpense(), totalExpense, currency, red, false, content);
        grid->addWidget(dividerLine(content), 2, 0, 1, 2);
        // value_or(0) only picks a colour here. The amount itself is passed as the optional, so a
        // missing net shows a dash in the secondary colour, not a zero.
        kassaInfoLine(grid, 3, cash_register_texts::netBalance(), net, currency, kassaNetColor(net.value_or(0)), true,
                      content);
        break;
    }
    column->addLayout(grid);
    auto* close = new AppButton(cash_register_texts::close(), AppButton::Variant::Text, content);
    close->setObjectName(u"infoClose"_s);
    column->addWidget(close, 0, Qt::AlignRight);
    DialogOptions options;
    options.width = 420;
    options.initialFocus = close;
    OverlayDialog* dialog = host->open(content, options);
    // The click handler holds a guarded pointer, so a click that arrives once the dialog has been
    // destroyed does nothing.
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    // Suspends until the dialog gives its result, so a caller awaiting this function resumes only
    // after that.
    co_await dialog->result();
}

// The order matters: render() touches nearly every widget made here, so the signals and listeners
// that can trigger it are connected once the tables exist, and the first draw comes last.
CashRegisterPage::CashRegisterPage(ProviderContainer& container, int initialTab, bool openAdd, QWidget* parent)
    : QWidget(parent), container_(container), openAdd_(openAdd) {
    setObjectName(u"cashRegisterPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds the three states of the page: waiting for the permissions, no access, and the content.
    // render() alone switches between them.
    root_ = new QStackedWidget(this);
    outer->addWidget(root_);

    loading_ = new QWidget(root_);
    loading_->setObjectName(u"kassaRightsLoading"_s);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    root_->addWidget(loading_);
    noAccess_ = new KassaNoAccess(root_);
    root_->addWidget(noAccess_);

    content_ = new QWidget(root_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = plainLabel(u"largeTitle"_s, content_);
    header->addWidget(title_);
    header->addStretch(1);
    currency_ = new KassaCurrencySelector(container_, content_);
    header->addWidget(currency_);
    chart_ = iconButton(kassaglyphs::lineChart, u"kassaChart"_s, content_);
    connect(chart_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QString::fromUtf16(KassaRoutes::balanceChart)); });
    header->addWidget(chart_);
    settings_ = iconButton(icons::tune, u"kassaSettings"_s, content_);
    connect(settings_, &QToolButton::clicked, this, [this] {
        const KassaPageHooks hooks = container_.read(kassaPageHooksProvider);
        spawn(hooks.syncSettings(this, container_), this);
    });
    header->addWidget(settings_);
    refresh_ = iconButton(icons::refresh, u"kassaRefresh"_s, content_);
    // Refresh only invalidates the data. The redraw follows from the listeners at the end of this
    // constructor.
    connect(refresh_, &QToolButton::clicked, this, [this] { invalidateKassa(container_); });
    header->addWidget(refresh_);
    column->addLayout(header);

    // New entries whose answer was lost and could not be checked; a found one reloads the
    // figures itself (the check does what a save does).
    for (const bool incomes : {false, true}) {
        // The check captures the container by reference and not the page, so it uses no member of
        // the page while it runs.
        auto* band = new UnsettledWritesBand(
            container_, kassaEntryFamily(incomes),
            [&container = container_](UnsettledWrite write) { return checkUnsettledKassaEntry(container, write); },
            content_);
        band->setObjectName(incomes ? u"kassaUnsettledIncomes"_s : u"kassaUnsettledExpenses"_s);
        column->addWidget(band);
        (incomes ? incomesBand_ : expensesBand_) = band;
    }

    kpiRow_ = new QWidget(content_);
    kpiRow_->setObjectName(u"kassaKpiRow"_s);
    auto* kpiLayout = new QHBoxLayout(kpiRow_);
    kpiLayout->setContentsMargins(0, 0, 0, 0);
    kpiLayout->setSpacing(12);
    // Three parallel arrays in KassaKpi order. At i = 1 they give arrowUpRight, the expense mode
    // and kpiExpenses, which matches kassaExpensesCard = 1.
    const char16_t kpiIcons[] = {kassaglyphs::wallet, kassaglyphs::arrowUpRight, kassaglyphs::arrowDownLeft};
    const KassaBalanceMode modes[] = {KassaBalanceMode::net, KassaBalanceMode::expense, KassaBalanceMode::income};
    const char16_t* kpiNames[] = {u"kpiNet", u"kpiExpenses", u"kpiIncomes"};
    for (int i = 0; i < 3; ++i) {
        kpis_[i] = new KassaKpiCard(kpiIcons[i], kpiRow_);
        kpis_[i]->setObjectName(QString::fromUtf16(kpiNames[i]));
        // Copied for each round because the tap handler runs long after the loop is over.
        const KassaBalanceMode mode = modes[i];
        kpis_[i]->setOnTap([this, mode] { openBalanceInfo(mode); });
        kpiLayout->addWidget(kpis_[i], 1);
    }
    column->addWidget(kpiRow_);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(16);
    group_ = new KassaPaymentGroupSelector(container_, content_);
    filterRow->addWidget(group_, 0, Qt::AlignTop);
    chips_ = new KassaPeriodChips(content_);
    // Passed as a function so that the chips can ask for the local date when they need it. A date
    // stored here would be wrong once midnight passes with the page open.
    chips_->setToday([this] { return container_.read(clockProvider).now().toLocalTime().date(); });
    connect(chips_, &KassaPeriodChips::changed, this, [this](const KassaRange& range) {
        // The filter is written only on a real change, so choosing the current range again does
        // not set it anew. render() still runs and hands the filter's range back to the chips.
        if (range != container_.read(kassaFilterProvider).range)
            container_.notifier(kassaFilterProvider).setRange(range);
        render();
    });
    filterRow->addWidget(chips_, 1);
    column->addLayout(filterRow);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(10);
    tabs_ = new QTabBar(content_);
    tabs_->setObjectName(u"kassaTabs"_s);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    // Out-of-range requests land on the nearest tab: -3 opens the expenses and 5 the incomes.
    // currentChanged is not connected yet, so this does not call render() before the tables are
    // built.
    tabs_->setCurrentIndex(std::clamp(initialTab, 0, 1));
    tabRow->addWidget(tabs_);
    tabRow->addStretch(1);
    summary_ = new AppButton(QString(), AppButton::Variant::Outlined, content_);
    summary_->setObjectName(u"kassaSummary"_s);
    summary_->setIcon(glyphIcon(kassaglyphs::pieChart, AppColors::primaryColor()));
    connect(summary_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(KassaRoutes::statistics(incomesOpen())); });
    tabRow->addWidget(summary_);
    add_ = new AppButton(QString(), AppButton::Variant::Filled, content_);
    add_->setObjectName(u"kassaAdd"_s);
    add_->setIcon(glyphIcon(icons::add, Qt::white));
    connect(add_, &QPushButton::clicked, this, [this] { openAddDialog(incomesOpen()); });
    tabRow->addWidget(add_);
    column->addLayout(tabRow);

    tabView_ = new QStackedWidget(content_);
    expensesTable_ = new KassaTransactionsTable(false, tabView_);
    incomesTable_ = new KassaTransactionsTable(true, tabView_);
    // false comes first, so expenses get index 0 and incomes index 1. incomesOpen() and render()
    // rely on the same order in the tab bar and in this stack.
    for (const bool incomes : {false, true}) {
        KassaTransactionsTable* table = this->table(incomes);
        tabView_->addWidget(table);
        connect(table, &KassaTransactionsTable::opened, this,
                [this, incomes](const KassaTransaction& e) { openDetail(e.id, incomes); });
        connect(table, &KassaTransactionsTable::deleteRequested, this,
                [this, incomes](const KassaTransaction& e) { deleteEntry(e.id, incomes); });
        // Reloads only the list whose table asked, leaving the other list and the balances alone.
        connect(table, &KassaTransactionsTable::retryRequested, this,
                [this, incomes] { container_.invalidate(kassaListProvider(incomes)); });
        // The page number lives in the filter, separately for each list, so moving through one
        // table does not move the other.
        connect(table, &KassaTransactionsTable::pageRequested, this,
                [this, incomes](int page) { container_.notifier(kassaFilterProvider).setPage(incomes, page); });
    }
    column->addWidget(tabView_, 1);
    root_->addWidget(content_);
    // Connected only now because render() uses the tables, the summary button and the add button,
    // which were all made after the tab bar.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { render(); });

    // The permissions may arrive after the first frame, so a pending request for the add form is
    // tried again here, once render() has switched the page to its new state.
    subscriptions_ += container_.listen(kassaPermissionsProvider, [this] {
        render();
        openAddOnce();
    });
    subscriptions_ += container_.listen(kassaIsOwnerProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaFilterProvider, [this] { render(); });
    subscriptions_ += container_.listen(kassaListProvider(false), [this] { listChanged(false); });
    subscriptions_ += container_.listen(kassaListProvider(true), [this] { listChanged(true); });
    // A balance affects only the cards, so these two listeners skip the full render().
    subscriptions_ += container_.listen(kassaExpensesBalanceProvider, [this] { renderKpi(); });
    subscriptions_ += container_.listen(kassaIncomesBalanceProvider, [this] { renderKpi(); });
    retranslate();
    render();
}

CashRegisterPage::~CashRegisterPage() = default;

// The tab bar is the only record of which list is open. The summary button, the add button and
// render() all ask it here.
bool CashRegisterPage::incomesOpen() const { return tabs_->currentIndex() == 1; }

void CashRegisterPage::listChanged(bool incomes) {
    const AsyncValue<KassaPage> list = container_.read(kassaListProvider(incomes));
    // A period the service refuses falls back to all time; the other list then finds all time
    // and says nothing, so one toast for both.
    if (list.hasError() && list.error().statusCode == 422 &&
        container_.read(kassaFilterProvider).range.period != KassaPeriod::allTime) {
        showError(this, cash_register_texts::periodUnavailable());
        // The test for allTime above ends the chain: if all time is refused as well, there is no
        // second toast or reset, and the error goes on to the table through render().
        container_.notifier(kassaFilterProvider).setRange(KassaRange::allTime());
    }
    render();
}

// Redraws the whole page from what the container holds now. It keeps no state of its own, so it
// can be called after any change and more than once in a row.
void CashRegisterPage::render() {
    const AsyncValue<KassaPermissions> loaded = container_.read(kassaPermissionsProvider);
    // Points into the local value above, which has to stay alive until the end of the function.
    const KassaPermissions* perms = loaded.valueIf();
    // No value covers both a load still running and one that failed, so the spinner shows in
    // either case.
    if (!perms) {
        root_->setCurrentWidget(loading_);
        return;
    }
    if (!perms->isOwner && !perms->viewStatistics) {
        root_->setCurrentWidget(noAccess_);
        return;
    }
    root_->setCurrentWidget(content_);
    const bool incomes = incomesOpen();
    chart_->setVisible(perms->isOwner || perms->viewCharts);
    // Ownership for this button comes from its own provider and not from perms, which is why the
    // constructor listens to kassaIsOwnerProvider too.
    settings_->setVisible(container_.read(kassaIsOwnerProvider));
    kpiRow_->setVisible(perms->isOwner || perms->viewStatistics);
    summary_->setVisible(perms->isOwner || perms->viewStatistics);
    summary_->setText(incomes ? cash_register_texts::incomesSummary() : cash_register_texts::expensesSummary());
    // The add and delete rights are used just as they come; unlike the chart right, they are not
    // widened here for an owner.
    add_->setVisible(incomes ? perms->addIncome : perms->addExpense);
    add_->setText(incomes ? cash_register_texts::addIncome() : cash_register_texts::addExpense());
    // The button is shared by both tabs, so the empty tone is needed to take the green fill off
    // again when going back to expenses.
    setTone(add_, incomes ? u"positiveFill"_s : QString());
    tabView_->setCurrentIndex(incomes ? 1 : 0);
    expensesTable_->setDeletable(perms->deleteExpense);
    incomesTable_->setDeletable(perms->deleteIncome);
    // Both tables are filled, not just the open one, so the hidden one is already current when the
    // tab changes.
    expensesTable_->setValue(container_.read(kassaListProvider(false)));
    incomesTable_->setValue(container_.read(kassaListProvider(true)));
    chips_->setRange(container_.read(kassaFilterProvider).range);
    renderKpi();
}

// Each balance can be waiting, failed, loaded but empty, or loaded with figures. A value wins over
// an error, so a card shows a failure only when there is no figure to fall back on.
void CashRegisterPage::renderKpi() {
    const AsyncValue<std::optional<ExpensesBalance>> ev = container_.read(kassaExpensesBalanceProvider);
    const AsyncValue<std::optional<IncomesBalance>> iv = container_.read(kassaIncomesBalanceProvider);
    // There are two layers: valueIf() tells whether the load gave a value, and that value is
    // itself optional. Both cases end as an empty optional here, so the flags below are needed to
    // tell them apart.
    const std::optional<ExpensesBalance> e = ev.valueIf() ? *ev.valueIf() : std::nullopt;
    const std::optional<IncomesBalance> i = iv.valueIf() ? *iv.valueIf() : std::nullopt;
    const bool eFailed = !ev.valueIf() && ev.hasError();
    const bool iFailed = !iv.valueIf() && iv.hasError();
    const bool eWaiting = !ev.valueIf() && !ev.hasError();
    const QString currency = e ? e->currencyCode : i ? i->currencyCode : u"UZS"_s;
    const KassaRange range = container_.read(kassaFilterProvider).range;
    const bool allTime = range.period == KassaPeriod::allTime;
    const QColor muted = AppTheme::colors().secondaryText;

    // Returns a handler that copies incomes, because the card calls it long after this function
    // has returned. It reloads only the balance that failed.
    const auto retry = [this](bool incomes) -> std::function<void()> {
        return [this, incomes] {
            if (incomes)
                container_.invalidate(kassaIncomesBalanceProvider);
            else
                container_.invalidate(kassaExpensesBalanceProvider);
        };
    };
    // The net figure is the expenses' balance alone: the incomes never stand in for it.
    KassaKpiCard* net = kpis_[kassaNetCard];
    if (eFailed) {
        net->setFailed(retry(false));
    } else {
        // An empty handler clears an earlier failure, which must happen before the new value is
        // shown.
        net->setFailed({});
        // Loaded but empty counts as zero and is drawn as an amount; only a load still running
        // gets the dash.
        const double value = e ? e->balance : 0;
        if (eWaiting)
            net->setValue(u"—"_s, muted);
        else
            net->setValue(format::formatMoney(value, currency, true), kassaNetColor(value));
    }

    // Fills an expense or income card. A period figure of 500 shows 500 with the range as its
    // caption. Without one, a monthly 1200 and a daily 50 show 1200 with today's 50 as the hint;
    // with a daily 0 the hint just says this month.
    const auto figure = [&](KassaKpiCard* card, bool failed, bool waiting, std::optional<double> period,
                            std::optional<double> monthly, std::optional<double> daily, bool positive, bool incomes) {
        if (failed) {
            card->setFailed(retry(incomes));
            return;
        }
        card->setFailed({});
        if (waiting) {
            card->setValue(u"—"_s, muted);
            card->setHint(std::nullopt);
            return;
        }
        card->setValue(format::formatMoney(period ? *period : monthly.value_or(0), currency),
                       kassaAmountColor(positive));
        if (period)
            card->setHint(range.caption());
        else if (daily && *daily != 0)
            card->setHint(cash_register_texts::today() + u": "_s + format::formatMoney(*daily, currency));
        else
            card->setHint(cash_register_texts::thisMonth());
    };
    // For all time the period figure is dropped even if the balance has one, so the card shows the
    // month. The test for an empty balance must come before the dereference.
    figure(kpis_[kassaExpensesCard], eFailed, eWaiting, allTime || !e ? std::nullopt : e->periodExpense,
           e ? std::optional<double>(e->monthlyExpense) : std::nullopt,
           e ? std::optional<double>(e->dailyExpense) : std::nullopt, false, false);
    // This card uses the incomes' own balance and flags, so it can fail or wait while the other
    // two show figures, and the other way round.
    figure(kpis_[kassaIncomesCard], iFailed, !iv.valueIf() && !iv.hasError(),
           allTime || !i ? std::nullopt : i->periodIncome, i ? std::optional<double>(i->monthlyIncome) : std::nullopt,
           i ? std::optional<double>(i->dailyIncome) : std::nullopt, true, true);
}

// Sets the texts that do not depend on state. The closing render() redoes those that do, such as
// the button labels and the card hints.
void CashRegisterPage::retranslate() {
    title_->setText(cash_register_texts::kassa());
    chart_->setToolTip(cash_register_texts::balanceChart());
    settings_->setToolTip(cash_register_texts::settings());
    refresh_->setToolTip(cash_register_texts::refresh());
    tabs_->setTabText(0, cash_register_texts::expenses());
    tabs_->setTabText(1, cash_register_texts::incomes());
    kpis_[kassaNetCard]->setLabel(cash_register_texts::netBalance());
    kpis_[kassaExpensesCard]->setLabel(cash_register_texts::expenses());
    kpis_[kassaIncomesCard]->setLabel(cash_register_texts::incomes());
    render();
}

void CashRegisterPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Does nothing unless the page was asked to open the add form. Several shows before the queued
// call runs may queue it more than once, which is harmless because openAddOnce() uses the request
// up the first time.
void CashRegisterPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstFrameShown_ || !openAdd_) return;
    // After the first frame has been painted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            firstFrameShown_ = true;
            openAddOnce();
        },
        Qt::QueuedConnection);
}

// Called from two sides, after the first frame and on each permissions change. Whichever condition
// is met last opens the form.
void CashRegisterPage::openAddOnce() {
    if (!openAdd_ || !firstFrameShown_) return;
    const AsyncValue<KassaPermissions> loaded = container_.read(kassaPermissionsProvider);
    const KassaPermissions* perms = loaded.valueIf();
    if (!perms) return;
    // Cleared before the form opens, so a later permissions change cannot open a second one. The
    // request is also spent when the right is missing or the page is hidden: it is not kept for
    // later.
    openAdd_ = false;
    const bool incomes = incomesOpen();
    if (isVisible() && (incomes ? perms->addIncome : perms->addExpense)) openAddDialog(incomes);
}

void CashRegisterPage::openAddDialog(bool incomes) { spawn(runAdd(this, incomes), this); }

QCoro::Task<void> CashRegisterPage::runAdd(QPointer<CashRegisterPage> self, bool incomes) {
    // The page is used only up to the first suspension, and nothing after the wait touches it.
    // This copy of the hooks stays in the coroutine frame until the form is finished.
    const KassaPageHooks hooks = self->container_.read(kassaPageHooksProvider);
    auto adding = hooks.addEntry(self, self->container_, incomes);
    co_await std::move(adding);
}

void CashRegisterPage::openDetail(qint64 id, bool incomes) {
    const KassaPageHooks hooks = container_.read(kassaPageHooksProvider);
    spawn(hooks.openDetail(this, container_, incomes, id), this);
}

// Takes the figures as they are at the tap. A balance that is still loading or has failed is
// passed on as empty, and its lines then show dashes.
void CashRegisterPage::openBalanceInfo(KassaBalanceMode mode) {
    const AsyncValue<std::optional<ExpensesBalance>> ev = container_.read(kassaExpensesBalanceProvider);
    const AsyncValue<std::optional<IncomesBalance>> iv = container_.read(kassaIncomesBalanceProvider);
    spawn(showKassaBalanceInfo(this, ev.valueIf() ? *ev.valueIf() : std::nullopt,
                               iv.valueIf() ? *iv.valueIf() : std::nullopt, mode),
          this);
}

void CashRegisterPage::deleteEntry(qint64 id, bool incomes) {
    // One deletion at a time for the whole page, so a second request is ignored, even from the
    // other table, until the first flow has ended.
    if (deleting_) return;
    spawn(runDelete(this, id, incomes), this);
}

QCoro::Task<void> CashRegisterPage::runDelete(QPointer<CashRegisterPage> self, qint64 id, bool incomes) {
    // A QCoro task runs at once up to its first suspension, so the flag is already set when
    // deleteEntry() returns and a quick second click finds it.
    self->deleting_ = true;
    // Reads the entry first: an employee's pay is refused before anything is asked or sent.
    auto flow = deleteKassaEntryFlow(self, self->container_, incomes, id);
    co_await std::move(flow);
    // The page may have been destroyed during the wait, so the pointer is tested before the flag
    // is cleared.
    if (self) self->deleting_ = false;
}
