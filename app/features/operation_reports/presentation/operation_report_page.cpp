/*
 * Decides which reports the user may see and builds them into one page. The rights and the
 * selected shop come from two providers; a change in either runs render(), which shows the
 * spinner, the failure, the lock or the reports. reportTabsPlan() turns rights and link into a
 * plan, and ReportTabs builds a tab's view when that tab is first opened. Built reports are kept
 * until the shop or the rights differ. On a short window the tab bar leaves ReportTabs for the
 * page's title line, so it has to be moved, hidden and deleted with care.
 */
#include "features/operation_reports/presentation/operation_report_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/operation_reports/operation_reports_texts.h"
#include "features/operation_reports/presentation/report_glyphs.h"
#include "features/operation_reports/presentation/report_view.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
// Used twice below, as the view's maximum width and as the width of its centred row; the two must
// agree.
constexpr int reportNoAccessWidth = 420;

// The returns tab is the one tab with two report types, so its type has to be passed in.
OperationReportType typeOfTab(OperationReportTab tab, OperationReportType returnType) {
    switch (tab) {
    case OperationReportTab::sales: return OperationReportType::sales;
    case OperationReportTab::returns: return returnType;
    case OperationReportTab::writeOffs: return OperationReportType::writeOff;
    }
    return OperationReportType::sales;
}
}  // namespace

// With a link to returns over the last 14 days, returns reads those 14 days while sales and
// write-offs read this month. A requested value of -1 equals no tab, so then all of them read this
// month.
ReportKey ReportTabsPlan::keyOf(OperationReportTab tab) const {
    return {tab == requested ? period : FeedPeriod::thisMonth, typeOfTab(tab, returnType)};
}

// Expects at least one right. With none, tabs stays empty and first is 0, an index that names
// nothing; render() shows the lock before it gets that far.
ReportTabsPlan reportTabsPlan(const OperationReportsAccess& access, OperationReportTab requested,
                              std::optional<OperationReportType> returnType, FeedPeriod period) {
    ReportTabsPlan plan;
    if (access.sales) plan.tabs << OperationReportTab::sales;
    if (access.customerReturns || access.supplierReturns) plan.tabs << OperationReportTab::returns;
    if (access.writeOffs) plan.tabs << OperationReportTab::writeOffs;
    // Without the sales right but with customer returns and write-offs, a link to sales finds -1
    // in {returns, writeOffs}: first becomes 0 and the returns tab opens.
    const qsizetype at = plan.tabs.indexOf(requested);
    plan.first = at < 0 ? 0 : int(at);
    // A tab the user may not see opens the first one, and that reads this month.
    plan.requested = at < 0 ? OperationReportTab(-1) : requested;
    plan.period = period;
    // An empty returnType equals neither value, so held is false and the dereference below is
    // reached just with a value present.
    const bool held = (returnType == OperationReportType::customerReturn && access.customerReturns) ||
                      (returnType == OperationReportType::supplierReturn && access.supplierReturns);
    if (held)
        plan.returnType = *returnType;
    else
        plan.returnType =
            access.customerReturns ? OperationReportType::customerReturn : OperationReportType::supplierReturn;
    // With one return right there is nothing to switch between.
    plan.showSegment = access.customerReturns && access.supplierReturns;
    return plan;
}

// The plan's tabs, the pages of stack_ and views_ share one index throughout, so they are filled
// in the same order.
ReportTabs::ReportTabs(ProviderContainer& container, ReportTabsPlan plan, QWidget* parent)
    : QWidget(parent), container_(container), plan_(std::move(plan)) {
    setObjectName(u"reportTabs"_s);
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    tabs_ = new PageTabBar(u"reportTabBar"_s, this);
    const QColor iconColor = AppTheme::colors().secondaryText;
    for (OperationReportTab tab : plan_.tabs) {
        const char16_t glyph = tab == OperationReportTab::sales     ? reportglyphs::pointOfSale
                               : tab == OperationReportTab::returns ? reportglyphs::returned
                                                                    : reportglyphs::sweep;
        // Added without a text; retranslate() at the end of the constructor writes the titles.
        tabs_->addTab(glyphIcon(glyph, iconColor, 18), QString());
    }
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    // Empty pages hold the places of views not yet opened, so that a tab's index is valid in the
    // stack from the start.
    for (qsizetype i = 0; i < plan_.tabs.size(); ++i) {
        stack_->addWidget(new QWidget(stack_));
        views_ << nullptr;
    }
    column->addWidget(stack_, 1);
    // The first view is shown by hand and the signal connected afterwards: setCurrentIndex() emits
    // nothing when the index is already current, as with first = 0, and an earlier connection
    // would make show() run twice for other indexes.
    tabs_->setCurrentIndex(plan_.first);
    show(plan_.first);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { show(index); });
    retranslate();
}

ReportTabs::~ReportTabs() {
    // A tab bar lent to the page's title line goes with its views.
    if (tabs_->parentWidget() != this) delete tabs_;
}

// Adding the bar to the line's layout makes the widget owning that layout its parent. The
// destructor and the way back both tell from the parent where the bar is.
void ReportTabs::moveTabBar(QBoxLayout* line) {
    if (line) {
        column_->removeWidget(tabs_);
        line->addWidget(tabs_, 0, Qt::AlignBottom);
    } else if (tabs_->parentWidget() != this) {
        // setParent() hides a widget, hence the show() below. Position 0 puts the bar above the
        // stack again.
        tabs_->setParent(this);
        column_->insertWidget(0, tabs_, 0, Qt::AlignLeft);
        tabs_->show();
    }
}

// Builds the view on the first visit and keeps it, so coming back to a tab finds its rows and
// filters as they were. The name hides QWidget::show() for code that holds a ReportTabs pointer.
void ReportTabs::show(int index) {
    // A QTabBar reports -1 when it has no current tab.
    if (index < 0 || index >= views_.size()) return;
    if (!views_[index]) {
        const OperationReportTab tab = plan_.tabs[index];
        auto* view = new ReportView(container_, plan_.keyOf(tab),
                                    tab == OperationReportTab::returns && plan_.showSegment, stack_);
        QWidget* standIn = stack_->widget(index);
        // The view goes in at index and pushes the empty page to index + 1; removing that page
        // brings the later ones back to their places. The current page may shift meanwhile, which
        // setCurrentIndex() below settles.
        stack_->insertWidget(index, view);
        stack_->removeWidget(standIn);
        standIn->deleteLater();
        views_[index] = view;
    }
    stack_->setCurrentIndex(index);
}

// Null for a tab outside the plan and for one not opened yet.
ReportView* ReportTabs::view(OperationReportTab tab) const {
    const qsizetype at = plan_.tabs.indexOf(tab);
    return at < 0 ? nullptr : views_[at];
}

ReportView* ReportTabs::currentView() const {
    const int at = stack_->currentIndex();
    return at < 0 || at >= views_.size() ? nullptr : views_[at];
}

void ReportTabs::retranslate() {
    for (qsizetype i = 0; i < plan_.tabs.size(); ++i) {
        const OperationReportTab tab = plan_.tabs[i];
        tabs_->setTabText(int(i), tab == OperationReportTab::sales     ? operation_reports_texts::salesTitle()
                                  : tab == OperationReportTab::returns ? operation_reports_texts::returnsTitle()
                                                                       : operation_reports_texts::writeOffsTitle());
    }
}

void ReportTabs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Acts just when the height crosses the limit: 739 is compact, 740 is not. Other resizes leave the
// layout alone.
void OperationReportPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = height() < compactBelowHeight;
    if (compact == compact_) return;
    compact_ = compact;
    applyCompact();
}

void OperationReportPage::applyCompact() {
    column_->setContentsMargins(compact_ ? 16 : 24, compact_ ? 8 : 20, compact_ ? 16 : 24, compact_ ? 8 : 20);
    column_->setSpacing(compact_ ? 6 : 12);
    for (ReportView* view : findChildren<ReportView*>()) view->setCompact(compact_);
}

OperationReportPage::OperationReportPage(ProviderContainer& container, OperationReportPageArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(args) {
    setObjectName(u"operationReportPage"_s);
    auto* column = new QVBoxLayout(this);
    column_ = column;
    // The same numbers applyCompact() uses for a tall page. compact_ starts false, so a page that
    // opens tall gets no call to applyCompact() and keeps these.
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* titleLine = new QHBoxLayout;
    titleLine_ = titleLine;
    titleLine->setSpacing(12);
    title_ = plainLabel(QString(), this);
    title_->setObjectName(u"reportTitle"_s);
    title_->setFont(theme::uiFont(24, QFont::DemiBold));
    titleLine->addWidget(title_);
    shop_ = plainLabel(u"secondary"_s, this);
    shop_->setObjectName(u"reportShopName"_s);
    // A shop's name is data, so markup in it is shown as typed.
    shop_->setTextFormat(Qt::PlainText);
    titleLine->addWidget(shop_, 0, Qt::AlignBottom);
    titleLine->addSpacing(12);
    titleLine->addStretch(1);
    column->addLayout(titleLine);

    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    // The spinner's pane must be added first: render() reaches it by index 0.
    body_->addWidget(loading);
    // The retry just invalidates the rights; the page changes through the listener that calls
    // render().
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(operationReportsAccessProvider); }, body_);
    body_->addWidget(error_);
    auto* lockPane = new QWidget(body_);
    auto* lockColumn = new QVBoxLayout(lockPane);
    noAccess_ = new NoAccessView(lockPane);
    noAccess_->setObjectName(u"reportNoAccess"_s);
    noAccess_->setMaximumWidth(reportNoAccessWidth);
    lockColumn->addStretch(1);
    lockColumn->addLayout(centredRow(noAccess_, reportNoAccessWidth));
    lockColumn->addStretch(1);
    body_->addWidget(lockPane);
    column->addWidget(body_, 1);

    // The title shrinks from 24 to 20 on a folded page, and the tabs move beside it.
    fold_ = new PageFold(this, [this](bool folded) {
        title_->setFont(theme::uiFont(folded ? 20 : 24, QFont::DemiBold));
        placeTabs();
    });
    subscriptions_ += container_.listen(operationReportsAccessProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    // Fills in the texts and, through render(), the first content. It comes last because render()
    // needs the panes, the title line and the fold.
    retranslate();
}

// The expandingDirections() check tells the closing stretch from the fixed 12 pixel spacing, which
// must stay. takeAt() hands over the item, so it is deleted here. fold_ is still null if the fold
// calls back while being constructed.
void OperationReportPage::placeTabs() {
    // The stretch closing the title line goes, so that the tabs come before it.
    if (QLayoutItem* last = titleLine_->itemAt(titleLine_->count() - 1);
        last && last->spacerItem() && last->spacerItem()->expandingDirections())
        delete titleLine_->takeAt(titleLine_->count() - 1);
    if (tabs_) tabs_->moveTabBar(fold_ && fold_->isFolded() ? titleLine_ : nullptr);
    titleLine_->addStretch(1);
}

// The listeners end first, so no change of rights or shop can call render() on a page being
// destroyed.
OperationReportPage::~OperationReportPage() { subscriptions_.clear(); }

// Names the built view even while body_ shows the spinner, the failure or the lock; null before
// the first build.
ReportView* OperationReportPage::currentView() const {
    if (salesView_) return salesView_;
    return tabs_ ? tabs_->currentView() : nullptr;
}

void OperationReportPage::render() {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const QString name = shop ? shop->name.value_or(QString()) : QString();
    shop_->setText(name);
    shop_->setVisible(!name.isEmpty());

    const AsyncValue<OperationReportsAccess> access = container_.read(operationReportsAccessProvider);
    // A failure shows while its retries run; a value kept from another shop never stands in.
    if (access.hasError()) {
        error_->setMessage(access.error().message);
        body_->setCurrentWidget(error_);
        return;
    }
    // A value that is still loading again counts as loading. Reports built earlier stay in body_
    // behind the spinner and return if the key below is unchanged.
    if (!access.hasValue() || access.isLoading()) {
        body_->setCurrentIndex(0);
        return;
    }
    const OperationReportsAccess rights = access.value();
    // The sales history needs the sales right itself; another report's right doesn't open it.
    if (!rights.any() || (args_.salesHistory && !rights.sales)) {
        // body_ holds the pane around the lock view, not the view, so the pane has to be named.
        body_->setCurrentWidget(noAccess_->parentWidget());
        return;
    }
    // Built again for another shop or other rights.
    const QString key = QString::number(shop ? shop->id : 0) + u'|' + QString::number(rights.sales) +
                        QString::number(rights.customerReturns) + QString::number(rights.supplierReturns) +
                        QString::number(rights.writeOffs);
    // Shop 3 with the rights to sales and write-offs gives "3|1001". The language is not in the
    // key, so a change of language keeps the loaded views.
    if (key != builtFor_) {
        builtFor_ = key;
        QWidget* old = tabs_ ? static_cast<QWidget*>(tabs_) : static_cast<QWidget*>(salesView_);
        tabs_ = nullptr;
        salesView_ = nullptr;
        QWidget* built = nullptr;
        if (args_.salesHistory) {
            salesView_ = new ReportView(container_, {args_.period, OperationReportType::sales}, false, body_);
            built = salesView_;
        } else {
            tabs_ =
                new ReportTabs(container_, reportTabsPlan(rights, args_.tab, args_.returnType, args_.period), body_);
            built = tabs_;
        }
        body_->addWidget(built);
        // removeWidget() leaves the old widget a child of body_, so it is hidden and then deleted.
        // Its tab bar may stand on the title line, where hiding the widget doesn't reach it, and
        // needs its own hide().
        if (old) {
            body_->removeWidget(old);
            old->hide();
            if (auto* gone = qobject_cast<ReportTabs*>(old)) gone->tabBar()->hide();
            old->deleteLater();
        }
        placeTabs();
    }
    body_->setCurrentWidget(tabs_ ? static_cast<QWidget*>(tabs_) : static_cast<QWidget*>(salesView_));
}

// Sets the page's own texts; the reports and their tabs get their own language event.
void OperationReportPage::retranslate() {
    title_->setText(args_.salesHistory ? operation_reports_texts::salesHistoryTitle()
                                       : operation_reports_texts::pageTitle());
    noAccess_->setTexts(operation_reports_texts::noAccess(), QString());
    render();
}

void OperationReportPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace opreports
