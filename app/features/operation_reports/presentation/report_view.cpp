/*
 * Puts a report together and keeps it in step with the providers. A change in the report, the
 * currencies or the selected shop runs render(), which hands the state to the toolbar, then
 * updates the filter row, the summaries, the header and the table model, and picks the page of
 * body_. Clicks and scrolling spawn controller tasks or open a row; what the controller changes
 * comes back through the provider. render() and retranslate() call each other, as a new header
 * needs labels and new labels need a render, and headerType_ ends the round.
 */
#include "features/operation_reports/presentation/report_view.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/operation_reports/operation_reports_texts.h"
#include "features/operation_reports/presentation/operation_report_page.h"
#include "features/operation_reports/presentation/report_details_dialog.h"
#include "features/operation_reports/presentation/report_display.h"
#include "features/operation_reports/presentation/report_glyphs.h"
#include "features/operation_reports/presentation/report_row_delegate.h"
#include "features/operation_reports/presentation/report_summary.h"
#include "features/operation_reports/presentation/report_table_model.h"
#include "features/operation_reports/presentation/report_toolbar.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace opreports {

ReportView::ReportView(ProviderContainer& container, ReportKey key, bool showSegment, QWidget* parent)
    : QWidget(parent), container_(container), key_(key) {
    setObjectName(u"reportView"_s);
    // Watched first, so the holder the toolbar reaches is the one this view keeps.
    subscriptions_ += container_.listen(operationReportProvider(key_), [this] { render(); });

    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    toolbar_ = new ReportToolbar(container_, key_, showSegment, this);
    column->addWidget(toolbar_);

    filterRow_ = new QWidget(this);
    auto* filterLine = new QHBoxLayout(filterRow_);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->setSpacing(4);
    filterChip_ = new AppButton(AppButton::Variant::Chip, filterRow_);
    filterChip_->setObjectName(u"reportFilterChip"_s);
    filterChip_->setCheckable(true);
    filterChip_->setChecked(true);
    filterClear_ = new AppButton(AppButton::Variant::Text, filterRow_);
    filterClear_->setObjectName(u"reportFilterClear"_s);
    filterClear_->setIcon(glyphIcon(icons::close, AppTheme::colors().secondaryText, 16));
    // Clearing goes through the same toggle as the cards: passing the method that is set takes it
    // off again. The method is read at the click, not when the button is made.
    const auto clear = [this] {
        if (const std::optional<QString> method = state().paymentMethod)
            spawn(controller().togglePaymentMethod(*method), this);
    };
    connect(filterClear_, &QPushButton::clicked, this, clear);
    // The row shows only while a filter is set, so a click, which would uncheck the chip, is
    // undone here.
    connect(filterChip_, &QPushButton::clicked, this, [this] { filterChip_->setChecked(true); });
    filterLine->addWidget(filterChip_);
    filterLine->addWidget(filterClear_);
    filterLine->addStretch(1);
    filterRow_->hide();
    column->addWidget(filterRow_);

    // The cards stand whole: one currency's summary shows all of it, further currencies' scroll
    // under it, so that the table below keeps its room.
    summaryArea_ = new QScrollArea(this);
    summaryArea_->setObjectName(u"reportSummaryArea"_s);
    summaryArea_->setProperty("role", u"clearScroll"_s);
    summaryArea_->setFrameShape(QFrame::NoFrame);
    summaryArea_->setWidgetResizable(true);
    summaryArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summaryBox_ = new QWidget(summaryArea_);
    summaryColumn_ = new QVBoxLayout(summaryBox_);
    summaryColumn_->setContentsMargins(0, 0, 0, 0);
    summaryColumn_->setSpacing(12);
    summaryArea_->setWidget(summaryBox_);
    summaryArea_->hide();
    column->addWidget(summaryArea_);

    auto* card = new CardFrame(this);
    card->setObjectName(u"reportTableCard"_s);
    card->setPadding(0);
    card->body()->setSpacing(0);
    cardColumn_ = card->body();
    body_ = new QStackedWidget(card);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    // Added first, so it has index 0, the number by which render() shows it.
    body_->addWidget(loading);
    error_ = new ErrorView(
        QString(), [this] { spawn(controller().load(), this); }, body_);
    body_->addWidget(error_);
    empty_ = plainLabel(u"hint"_s, body_, true);
    empty_->setObjectName(u"reportEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    list_ = rowListView(body_, u"reportRows"_s, QAbstractItemView::SingleSelection);
    model_ = new ReportTableModel(list_);
    list_->setModel(model_);
    delegate_ = new ReportRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    body_->addWidget(list_);
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
    // A new first page starts at the top.
    connect(model_, &QAbstractItemModel::modelReset, list_, &QListView::scrollToTop);
    cardColumn_->addWidget(body_, 1);
    column->addWidget(card, 1);

    // The header may not exist yet; folded_ keeps the answer so that render() can give a header
    // built later the same padding.
    PageFold::withPageOf(this, u"operationReportPage", [this](bool folded) {
        folded_ = folded;
        const int pad = folded ? 6 : 10;
        if (header_) header_->layout()->setContentsMargins(reportSidePadding, pad, reportSidePadding, pad);
    });
    subscriptions_ += container_.listen(currenciesProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    // Builds the header as well: the render() it ends in finds no headerType_, makes the header
    // and calls retranslate() again for the labels, and the second render() fills the table.
    retranslate();
}

// The listeners capture this, so they go before the widgets that render() would touch.
ReportView::~ReportView() { subscriptions_.clear(); }

OperationReportState ReportView::state() const { return container_.read(operationReportProvider(key_)); }

OperationReportController& ReportView::controller() const { return container_.notifier(operationReportProvider(key_)); }

// The catalogue counts as empty while currenciesProvider has no value, so the code found here can
// change once it has one; that is why its changes render too.
QString ReportView::currencyCode() const {
    const QList<Currency> catalogue = container_.read(currenciesProvider).valueOr({});
    return reportCurrencyCode(catalogue, container_.read(selectedShopProvider), state().currencyId);
}

// The footer is tested first, since rowAt() gives null for it: it asks for the next page unless
// one is loading. A sale goes to the opener held by saleReceiptOpenerProvider, and without an
// opener nothing happens. Other documents open in the details dialog, with the currency code the
// model was filled with.
void ReportView::openRow(int row) {
    if (model_->isFooter(row)) {
        if (!model_->loadingMore()) spawn(controller().load(true), this);
        return;
    }
    const OperationReportRow* r = model_->rowAt(row);
    if (!r) return;
    if (model_->type() == OperationReportType::sales) {
        const SaleReceiptOpener open = container_.read(saleReceiptOpenerProvider);
        if (open) spawn(open(container_, this, r->id), this);
        return;
    }
    showReportDetails(this, *r, model_->currencyCode());
}

void ReportView::maybeLoadMore() {
    const QScrollBar* bar = list_->verticalScrollBar();
    // A maximum of 0 means that the rows fit and nothing scrolls; more rows then come by
    // activating the footer. Otherwise the request goes out once the bar is within loadAheadPx of
    // its end, before the user reaches it.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - loadAheadPx) spawn(controller().load(true), this);
}

void ReportView::render() {
    const OperationReportState s = state();
    const QString code = currencyCode();
    toolbar_->setState(s, container_.read(currenciesProvider).valueOr({}), controller().today());

    filterRow_->setVisible(s.paymentMethod.has_value());
    if (s.paymentMethod) {
        filterChip_->setText(operation_reports_texts::paymentMethod(*s.paymentMethod));
        filterChip_->setIcon(glyphIcon(reportglyphs::filter, AppTheme::colors().onSurface, 16));
    }
    renderSummaries(s, code);

    // Sales have four columns and the other types five, so a change of type needs a new header,
    // while other renders keep the one there.
    if (headerType_ != s.type) {
        delete header_;
        const bool sales = s.type == OperationReportType::sales;
        QList<TableHeaderRow::Column> heads;
        for (int flex : reportColumnFlex(s.type)) heads << TableHeaderRow::Column{QString(), flex};
        const int pad = folded_ ? 6 : 10;
        header_ = new TableHeaderRow(heads, {reportSidePadding, pad, reportSidePadding, pad}, this);
        header_->setObjectName(u"reportHeader"_s);
        const int amountColumn = sales ? 3 : 4;
        header_->label(amountColumn)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!sales) {
            header_->label(2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            header_->label(3)->setAlignment(Qt::AlignCenter);
        }
        cardColumn_->insertWidget(0, header_);
        // The divider is added once, with the first header. Later headers go in at 0 and push it
        // back to 1.
        if (!headerType_) cardColumn_->insertWidget(1, dividerLine(this));
        // Set before retranslate(), whose render() would otherwise build a header again without
        // end. That inner render() also does the steps below, so this one returns.
        headerType_ = s.type;
        retranslate();
        return;
    }

    model_->setReport(s.rows, s.type, code, s.hasMore, s.loadingMore);
    // Rows win over the other states: a reload or an error while rows are held leaves the list in
    // view. The spinner, the error and the empty text are for a report without rows.
    if (!s.rows.isEmpty()) {
        body_->setCurrentWidget(list_);
    } else if (s.loading) {
        body_->setCurrentIndex(0);
    } else if (s.error) {
        // 403 is the HTTP status for refused access and gets a text of its own; other errors show
        // the general text with their message on the next line.
        error_->setMessage(s.errorStatus == 403 ? operation_reports_texts::noAccess()
                                                : operation_reports_texts::loadError() + u'\n' + *s.error);
        body_->setCurrentWidget(error_);
    } else {
        empty_->setText(operation_reports_texts::empty());
        body_->setCurrentWidget(empty_);
    }
}

void ReportView::renderSummaries(const OperationReportState& s, const QString& code) {
    // Built again only when what they show changes.
    struct Shown {
        OperationReportSummary summary;
        QString code;
    };
    QList<Shown> shown;
    const bool mixed = s.type == OperationReportType::sales && s.currencyOption == u"mixed";
    // The mixed option gives one summary per currency, each under its own code; otherwise the
    // single summary, if there is one, goes under the report's code.
    if (mixed) {
        for (const OperationReportCurrencySummary& entry : s.currencySummaries)
            shown << Shown{entry.summary, entry.currencyCode};
    } else if (s.summary) {
        shown << Shown{*s.summary, code};
    }
    // The signature joins what the cards are built from: the type, the filter, a translated label,
    // and each summary's code and figures. A further figure on the cards has to be added here too,
    // or a change in it alone would leave the old cards standing.
    QString signature = QString::number(int(s.type)) + u'|' + s.paymentMethod.value_or(u"-"_s) + u'|' +
                        operation_reports_texts::total();
    for (const Shown& one : shown)
        signature += u'|' + one.code + u':' + QString::number(one.summary.total) + u':' +
                     QString::number(one.summary.count) + u':' + QString::number(one.summary.cash) + u':' +
                     QString::number(one.summary.card) + u':' + QString::number(one.summary.terminal) + u':' +
                     QString::number(one.summary.bankAccount) + u':' + QString::number(one.summary.credit) + u':' +
                     QString::number(one.summary.other) + u':' + QString::number(one.summary.quantity);
    if (signature == summariesShown_) return;
    summariesShown_ = signature;
    qDeleteAll(summaries_);
    summaries_.clear();
    // Stays empty for returns and write-offs, whose summaries filter nothing.
    std::function<void(QString)> toggle;
    if (s.type == OperationReportType::sales)
        toggle = [this](QString key) { spawn(controller().togglePaymentMethod(std::move(key)), this); };
    for (const Shown& one : shown) {
        auto* summary = new ReportSummary(one.summary, s.type, one.code, s.paymentMethod, toggle, summaryBox_);
        // The view's setCompact() reaches only the summaries there at the time, so a new one takes
        // the setting here.
        summary->setCompact(compact_);
        summaryColumn_->addWidget(summary);
        summaries_ << summary;
    }
    summaryArea_->setVisible(!summaries_.isEmpty());
    fitSummaryArea();
}

// The area gets the height of the first summary, or of the whole box if that is less. Three
// summaries of 92 with a spacing of 12 need 300 and get 92, the others scrolling; a single one is
// shown whole. It has to run again whenever the width, the spacing or the summaries change.
void ReportView::fitSummaryArea() {
    if (summaries_.isEmpty()) return;
    const int width = summaryArea_->width();
    const int need = summaryBox_->layout()->heightForWidth(width);
    const int first = summaries_.first()->layout()->heightForWidth(width);
    summaryArea_->setFixedHeight(std::min(need, first));
}

void ReportView::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    column_->setSpacing(compact ? 6 : 12);
    summaryColumn_->setSpacing(compact ? 6 : 12);
    for (ReportSummary* summary : summaries_) summary->setCompact(compact);
    delegate_->setCompact(compact);
    // The list view keeps the item positions it has worked out, so rows of another height need a
    // fresh layout after the delegate changes.
    list_->doItemsLayout();
    fitSummaryArea();
}

void ReportView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A view built after the page folded (a tab opened later) folds with it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<OperationReportPage*>(w)) {
            // The nearest page above decides and the search ends there. As this runs at each
            // showing, the view takes the page's present setting, and setCompact() returns at once
            // if nothing changed.
            setCompact(page->isCompact());
            break;
        }
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSummaryArea();
}

// The labels have to match the columns that render() made for headerType_, in number and order.
// Before the first header there are none to set, and the render() at the end sees to it.
void ReportView::retranslate() {
    if (header_) {
        if (headerType_ == OperationReportType::sales)
            header_->setLabels({operation_reports_texts::client(), operation_reports_texts::date(),
                                operation_reports_texts::payment(), operation_reports_texts::amount()});
        else
            header_->setLabels({operation_reports_texts::products(), operation_reports_texts::date(),
                                operation_reports_texts::quantity(), operation_reports_texts::status(),
                                operation_reports_texts::amount()});
    }
    filterClear_->setToolTip(operation_reports_texts::close());
    render();
}

void ReportView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // A summary's figures are the same in the new language, so the signature is dropped to
        // have the cards built again with new texts.
        summariesShown_.clear();
        // Emptying the model makes the render() that follows put the rows in anew; otherwise
        // setReport() could find them unchanged and tell the list nothing. With rows held this is
        // a reset, which also takes the list back to its top.
        model_->setReport({}, state().type, QString(), false, false);
        retranslate();
    }
}

}  // namespace opreports
