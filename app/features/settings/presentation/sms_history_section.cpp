/*
 * Shows the SMS history as a summary figure above two tabbed, paged tables, one for sent messages
 * and one for purchases. Each table has a state record holding its page, data, error, loading flag
 * and request number; a load updates that record, shows it, and shows it again when the answer
 * arrives. The sent table loads at once, the purchases on first opening their tab. The chosen
 * period governs the summary and the purchases but not the list of sent messages. Old rows stay on
 * screen during a reload or after a failed one, and answers to outdated requests are dropped by
 * number.
 */
#include "features/settings/presentation/sms_history_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/sms_history_rows.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

namespace {
// The mouse has to rest on a message's cell this long before its full text pops up.
constexpr int shsTooltipDelayMs = 400;

// One head per column, in the order of sentSmsFlexes and of the cells the delegate paints; a new
// column must be added in all three places.
QStringList shsSentHeads() {
    return {l10n::tr(u"Время", u"Sana"), l10n::tr(u"Получатель", u"Qabul qiluvchi"), l10n::tr(u"Текст", u"Matn"),
            l10n::tr(u"Статус", u"Holati"), u"SMS"_s};
}

// Follows smsOrderFlexes and the purchase delegate's cells in the same way.
QStringList shsBoughtHeads() {
    return {l10n::tr(u"Время", u"Sana"), l10n::tr(u"Источник", u"Manba"), l10n::tr(u"Количество SMS:", u"SMS soni:"),
            l10n::tr(u"Цена", u"Narxi")};
}
}  // namespace

// ---- SmsHistoryTable

SmsHistoryTable::SmsHistoryTable(const QList<int>& flexes, int rightAligned, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QStringList blank;
    // The header is built with one empty label per column; the section's retranslate() fills in
    // the words, so this widget needs no texts of its own.
    for (qsizetype i = 0; i < flexes.size(); ++i) blank << QString();
    header_ = makeTableHeaderRow(blank, flexes, {rightAligned}, this);
    column->addWidget(header_);
    column->addWidget(tableDivider(this));

    // The pages go in as error, spinner, rows, empty. The stack's index is converted to and from
    // Shows, so the enum's values must keep this order.
    stack_ = new QStackedWidget(this);
    error_ = new ErrorView(QString(), {}, stack_);
    stack_->addWidget(error_);
    spinnerPage_ = new QWidget(stack_);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage_);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new Spinner(32, 3, {}, spinnerPage_), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    stack_->addWidget(spinnerPage_);
    // The strip lies over the top of the rows.
    auto* rowsPage = new QWidget(stack_);
    auto* grid = new QGridLayout(rowsPage);
    grid->setContentsMargins(0, 0, 0, 0);
    list_ = rowListView(rowsPage, u"smsHistoryRows"_s);
    // The list and the progress line share one grid cell, so showing the line does not push the
    // rows down.
    grid->addWidget(list_, 0, 0);
    progress_ = new ProgressLine(2, rowsPage);
    progress_->setValue(std::nullopt);
    progress_->setFixedHeight(2);
    progress_->hide();
    grid->addWidget(progress_, 0, 0, Qt::AlignTop);
    stack_->addWidget(rowsPage);
    empty_ = new EmptyHint(QString(), stack_);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);

    // Stays empty until setPager puts a bar in, so a table without data has no pager.
    pagerHolder_ = new QVBoxLayout;
    pagerHolder_->setContentsMargins(12, 4, 12, 4);
    column->addLayout(pagerHolder_);
}

// The visible page is itself the state, so there is no separate field to keep in step with it.
SmsHistoryTable::Shows SmsHistoryTable::shows() const { return Shows(stack_->currentIndex()); }

// Chooses the page from the state in a fixed order: without data the error or the spinner, then
// the empty hint, then the rows. Once there is data an error is not shown here; the section
// reports it separately.
void SmsHistoryTable::showState(bool data, int rows, bool loading, const std::optional<QString>& error) {
    if (!data) {
        // An error left from the last try wins over the spinner, so the error panel stays up while
        // a retry runs, until data arrives.
        stack_->setCurrentIndex(int(error ? Shows::error : Shows::loading));
        if (error) error_->setMessage(*error);
        progress_->hide();
        return;
    }
    // An empty page shows its hint even while reloading; the progress line belongs to the rows
    // page and is not used here.
    if (rows == 0) {
        stack_->setCurrentIndex(int(Shows::empty));
        progress_->hide();
        return;
    }
    stack_->setCurrentIndex(int(Shows::rows));
    progress_->setVisible(loading);
    // The line shares its cell with the list, so it is raised to be sure it lies on top.
    progress_->raise();
}

void SmsHistoryTable::setPager(int page, int pages, std::function<void(int)> onPage) {
    // The old bar goes first, so the holder never contains two of them.
    clearPager();
    // Pager buttons are recreated on every change: the click that asked for it may still run.
    pager_ = new PagerBar(page, pages, std::move(onPage), this);
    pagerHolder_->addWidget(pager_);
}

void SmsHistoryTable::clearPager() {
    if (!pager_) return;
    pager_->hide();
    // A page click runs through onPage, the load and showSent or showBought back to here, while
    // the old bar's own handler is still on the call stack. Detaching removes the bar from the
    // table at once, and deleteLater puts off its destruction until control is back in the event
    // loop.
    pager_->setParent(nullptr);
    pager_->deleteLater();
    pager_ = nullptr;
}

// ---- SmsHistorySection

SmsHistorySection::SmsHistorySection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"section_sms-history"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* summary = new CardFrame(body);
    summary->setObjectName(u"smsSummaryCard"_s);
    summary->setPadding(16);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(16);
    chips_ = new PeriodChips(
        period_, [this](SummaryPeriod p) { setPeriod(p); }, summary);
    summaryRow->addWidget(chips_, 1, Qt::AlignVCenter);
    auto* figure = new QVBoxLayout;
    figure->setSpacing(2);
    number_ = plainLabel({}, summary);
    number_->setObjectName(u"smsSummaryNumber"_s);
    number_->setFont(theme::uiFont(22, QFont::Bold));
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTone(number_, u"primary"_s);
    figure->addWidget(number_);
    caption_ = plainLabel(u"secondary"_s, summary);
    caption_->setObjectName(u"smsSummaryCaption"_s);
    caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->addWidget(caption_);
    summaryRow->addLayout(figure);
    summary->body()->addLayout(summaryRow);
    column->addWidget(summary);

    auto* tables = new CardFrame(body);
    tables->setObjectName(u"smsTablesCard"_s);
    tables->setPadding(0);
    tables->body()->setSpacing(0);
    tabs_ = new PageTabBar(u"smsHistoryTabs"_s, tables);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tables->body()->addWidget(tabs_);
    tables->body()->addWidget(tableDivider(tables));
    views_ = new QStackedWidget(tables);
    // Column 4, the SMS count, has its head aligned right, to match the right-aligned number the
    // delegate paints there.
    sentTable_ = new SmsHistoryTable(sentSmsFlexes, 4, views_);
    sentTable_->setObjectName(u"smsSentTable"_s);
    sentModel_ = new SentSmsListModel(sentTable_);
    sentTable_->list()->setModel(sentModel_);
    // The delegate reads records straight from this model by row number, so it must be given the
    // same model as the list.
    sentDelegate_ = new SentSmsRowDelegate(sentTable_->list(), sentModel_);
    sentTable_->list()->setItemDelegate(sentDelegate_);
    // Rows differ in height with the message and the details; uniform sizes would give every row
    // the height of the first one.
    sentTable_->list()->setUniformItemSizes(false);
    // Mouse and tooltip events of an item view arrive at its viewport, not at the list itself, so
    // the filter is installed there.
    sentTable_->list()->viewport()->installEventFilter(this);
    // loadSent records the page when it is asked for, so a retry repeats the page that failed
    // rather than going back to the first.
    sentTable_->errorView()->setOnRetry([this] { loadSent(sent_.page); });
    views_->addWidget(sentTable_);
    // Column 3 is the price, which the purchase delegate also aligns right.
    boughtTable_ = new SmsHistoryTable(smsOrderFlexes, 3, views_);
    boughtTable_->setObjectName(u"smsBoughtTable"_s);
    boughtModel_ = new SmsOrdersListModel(boughtTable_);
    boughtTable_->list()->setModel(boughtModel_);
    boughtTable_->list()->setItemDelegate(new SmsOrderRowDelegate(boughtTable_->list(), boughtModel_));
    boughtTable_->list()->setUniformItemSizes(false);
    boughtTable_->errorView()->setOnRetry([this] { loadBought(bought_.page); });
    views_->addWidget(boughtTable_);
    tables->body()->addWidget(views_, 1);
    column->addWidget(tables, 1);
    // Connected only after both tables exist: a tab bar already reports a change when its first
    // tab is added, and onTab needs the stack of views.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { onTab(index); });

    refresh_ = iconButton(icons::refresh, u"smsHistoryRefresh"_s, nullptr);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    scaffold_ = new SectionScaffold(QString(), body, {refresh_}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Every widget exists by now, as retranslate() requires. showBought() then only puts the
    // purchases table into its waiting state; no request for purchases is sent until their tab or
    // a period is chosen.
    retranslate();
    watchSummary();
    showBought();
    loadSent(1);
}

SmsHistorySection::~SmsHistorySection() = default;

void SmsHistorySection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets every text that depends on the language, both at construction and on each language change,
// so a new label belongs here and not in the constructor.
void SmsHistorySection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"История SMS", u"SMS tarixi"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    tabs_->setTabText(0, settings_texts::smsTabSent());
    tabs_->setTabText(1, settings_texts::smsTabPurchased());
    sentTable_->header()->setLabels(shsSentHeads());
    boughtTable_->header()->setLabels(shsBoughtHeads());
    sentTable_->emptyHint()->setText(l10n::tr(u"Отправленных SMS нет", u"Yuborilgan SMS yo'q"));
    boughtTable_->emptyHint()->setText(settings_texts::smsPurchasesEmpty());
    showSummary();
    // The rows' statuses and sources are painted in the language of the moment.
    sentTable_->list()->viewport()->update();
    boughtTable_->list()->viewport()->update();
}

void SmsHistorySection::onTab(int index) {
    views_->setCurrentIndex(index);
    showSummary();
    // Loads on the first visit only. If that load failed there is neither data nor a running
    // request, so opening the tab again tries once more.
    if (index == 1 && !bought_.data && !bought_.loading) loadBought(1);
}

void SmsHistorySection::setPeriod(SummaryPeriod period) {
    // Sets every chip, not just the tapped one, so exactly one stays checked.
    for (SummaryPeriod p : summaryPeriods) chips_->chip(p)->setChecked(p == period);
    // Compared before period_ is overwritten, since afterwards the two would always be equal.
    const bool changed = period != period_;
    period_ = period;
    // The summary is watched per period and needs a new watch only when the period differs.
    // Purchases restart from page 1 below, because the old page number may not exist in another
    // period.
    if (changed) watchSummary();
    // Tapping the chosen chip again reloads the purchases too.
    if (tabs_->currentIndex() == 1 || bought_.data) loadBought(1);
}

void SmsHistorySection::watchSummary() {
    // The new watch takes the place of the previous period's in summaryWatch_; its callback reads
    // period_ when it runs, so it shows the period then in force.
    summaryWatch_ = container_.listen(smsUsageSummaryProvider(wireValue(period_)), [this] { showSummary(); });
    // Shows what is known for the new period right away instead of waiting for the first
    // notification.
    showSummary();
}

void SmsHistorySection::showSummary() {
    std::optional<qint64> value;
    // The open tab decides what the figure means: SMS used, from the summary provider, or SMS
    // bought, from the purchases answer. Whatever changes the tab, the period or the purchases has
    // to call this method again.
    if (tabs_->currentIndex() == 0) {
        const auto summary = container_.read(smsUsageSummaryProvider(wireValue(period_)));
        // A reload keeps the last number; a failed first load leaves the dots.
        if (const SmsUsageSummary* s = summary.valueIf()) value = s->totalSms;
        caption_->setText(settings_texts::smsUsedSummary());
    } else {
        // The total comes with the loaded page, which is kept during a reload, so the former
        // figure stays until the new answer arrives.
        if (bought_.data) value = bought_.data->totalSms;
        caption_->setText(settings_texts::smsPurchasedSummary());
    }
    // A known total of zero is still a value and is printed as a number; the dots mean only that
    // nothing has been loaded.
    number_->setText(value ? format::formatMoney(double(*value)) : u"…"_s);
}

void SmsHistorySection::showSent() {
    // The model is filled first, because the next line takes its row count to choose between the
    // rows and the empty hint.
    sentModel_->setItems(sent_.data ? sent_.data->items : QList<SentSms>());
    sentTable_->showState(sent_.data.has_value(), sentModel_->rowCount(), sent_.loading, sent_.error);
    if (sent_.data)
        sentTable_->setPager(sent_.page, int(sent_.data->lastPage), [this](int p) { loadSent(p); });
    else
        sentTable_->clearPager();
}

// Works like showSent(), but ends by refreshing the figure as well, since the purchases total is
// part of this data.
void SmsHistorySection::showBought() {
    boughtModel_->setOrders(bought_.data ? bought_.data->orders : QList<SmsOrder>());
    boughtTable_->showState(bought_.data.has_value(), boughtModel_->rowCount(), bought_.loading, bought_.error);
    if (bought_.data)
        boughtTable_->setPager(bought_.page, int(bought_.data->lastPage), [this](int p) { loadBought(p); });
    else
        boughtTable_->clearPager();
    showSummary();
}

void SmsHistorySection::loadSent(int page) {
    // Each load takes the next number and its answer must still match it. If page 2 is request 5
    // and page 3 is request 6, a late answer to 5 finds 6 here and is ignored.
    const quint64 mine = ++sent_.request;
    sent_.loading = true;
    // Stored before the answer, so the pager marks the requested page at once and a retry or
    // refresh asks for the same one.
    sent_.page = page;
    // Shows the waiting state now; the rows already loaded stay in sent_.data and remain visible
    // under the progress line.
    showSent();
    // The answer may come after the section is gone, so the callback holds a guarded pointer and
    // tests it before touching any member.
    QPointer<SmsHistorySection> self(this);
    spawn(container_.read(profileRepositoryProvider).getMySmsHistory(page), this,
          [self, mine](ApiResult<SentSmsPage> result) {
              // A quick change of page: only the latest request's answer counts.
              if (!self || mine != self->sent_.request) return;
              // Cleared only for the current request; an outdated answer has returned above and
              // leaves the newer load marked as running.
              self->sent_.loading = false;
              if (result.isSuccess()) {
                  self->sent_.data = result.takeData();
                  self->sent_.error.reset();
              } else {
                  // The data is left as it was, so a failed page change keeps the rows; only
                  // without data does the table show this text in its error panel.
                  self->sent_.error = localizedMessage(result.failure());
                  // With rows on screen the panel stays hidden: say why the page did not change.
                  if (self->sent_.data) showError(self, *self->sent_.error);
              }
              self->showSent();
          });
}

void SmsHistorySection::loadBought(int page) {
    // Counted separately from the sent messages, so loading one table never discards an answer
    // meant for the other.
    const quint64 mine = ++bought_.request;
    bought_.loading = true;
    bought_.page = page;
    // Besides the table this also redraws the figure and the pager before the request goes out.
    showBought();
    QPointer<SmsHistorySection> self(this);
    spawn(container_.read(profileRepositoryProvider).getSmsPurchases(page, wireValue(period_)), this,
          [self, mine](ApiResult<SmsPurchasesPage> result) {
              // A quick change of period or page: only the latest request's answer counts.
              if (!self || mine != self->bought_.request) return;
              self->bought_.loading = false;
              if (result.isSuccess()) {
                  // Rows, page count and total are replaced together, so the table and the figure
                  // describe the same answer.
                  self->bought_.data = result.takeData();
                  self->bought_.error.reset();
              } else {
                  self->bought_.error = localizedMessage(result.failure());
                  if (self->bought_.data) showError(self, *self->bought_.error);
              }
              self->showBought();
          });
}

// Reloads the figure and the page each table stands on. Purchases that were never loaded are left
// alone; opening their tab fetches them.
void SmsHistorySection::refresh() {
    container_.invalidate(smsUsageSummaryProvider);
    loadSent(sent_.page);
    if (bought_.data) loadBought(bought_.page);
}

// Watches the sent list for hovering but passes mouse events on, so the list still scrolls and
// highlights. Only the ToolTip event is swallowed, which keeps the view's standard tooltip from
// competing with the delayed one.
bool SmsHistorySection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sentTable_->list()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: hoverText(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
        case QEvent::Leave:
        case QEvent::Wheel:
            // Scrolling moves another row under a still cursor without a mouse move, so the wheel
            // ends the hover just as leaving does.
            tooltipTimer_.cancel();
            hovered_ = QPersistentModelIndex();
            QToolTip::hideText();
            break;
        // The message's tooltip keeps its own delay.
        case QEvent::ToolTip: return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Starts the delay when the cursor enters a message's cell and ends the hover anywhere else, the
// row's other columns included.
void SmsHistorySection::hoverText(const QPoint& pos) {
    QListView* list = sentTable_->list();
    const QModelIndex index = list->indexAt(pos);
    // The order of the tests matters: the index must be valid before its row is looked up, and the
    // text must be present before it is dereferenced.
    const bool overText = index.isValid() && sentDelegate_->textCell(list->visualRect(index)).contains(pos) &&
                          sentModel_->at(index.row()).text && !sentModel_->at(index.row()).text->isEmpty();
    if (!overText) {
        tooltipTimer_.cancel();
        hovered_ = QPersistentModelIndex();
        QToolTip::hideText();
        return;
    }
    // Moving within the same cell returns here; otherwise each small movement would restart the
    // delay and hide a tooltip already shown.
    if (QPersistentModelIndex(index) == hovered_) return;
    // Kept as a persistent index, which becomes invalid when the model is reset with another page,
    // where a plain row number would point at a different message.
    hovered_ = index;
    QToolTip::hideText();
    QPointer<QListView> view(list);
    tooltipTimer_ = container_.read(clockProvider).after(shsTooltipDelayMs, this, [this, view] {
        // The list may be gone or its page replaced during the delay. A still valid index means
        // the same contents, whose text was checked on entry, so it can be dereferenced below.
        if (!view || !hovered_.isValid()) return;
        // Worked out afresh, since the rows may have moved since the delay began. The cell is also
        // given to showText, which hides the tooltip once the cursor leaves that rectangle.
        const QRect cell = sentDelegate_->textCell(view->visualRect(hovered_));
        QToolTip::showText(view->viewport()->mapToGlobal(cell.bottomLeft()), *sentModel_->at(hovered_.row()).text,
                           view->viewport(), cell);
    });
}

}  // namespace settings
