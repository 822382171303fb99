/*
 * Shows one supplier's reports as a paged list and opens two dialogs from it: one orders a new
 * report, the other shows a report and downloads its file. State lives in providers: the tab
 * subscribes to the reports provider and render copies its value into the model and the pager,
 * while reload and page turns only act on providers. Both dialogs build on shared bases and supply
 * the texts, the fields and the steps to send or download. Work that waits on the network holds
 * its dialog through a QPointer and checks it again after the wait.
 */
#include "features/suppliers/presentation/supplier_reports_tab.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_report_list_model.h"
#include "features/suppliers/presentation/supplier_report_row_delegate.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/report_download.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_list_card.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The colour for a report still being made, and for a status that is not known here.
const QColor supplierReportBeingMade(0xEF, 0x6C, 0x00);
// The order is part of the contract: a chip's button id is its index in these lists, and
// retranslate labels the chips by the same numbers.
const QStringList supplierReportTypes{u"all"_s, u"debt"_s, u"repayment"_s};
const QStringList supplierReportFormats{u"pdf"_s, u"xlsx"_s};

// A single-choice row of chips, one per value, checked where current is.
QButtonGroup* supplierReportSegments(QWidget* parent, QHBoxLayout* row, const QStringList& values,
                                     const QString& namePrefix) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (int i = 0; i < values.size(); ++i) {
        auto* chip = new AppButton(AppButton::Variant::Chip, parent);
        chip->setObjectName(namePrefix + values[i]);
        chip->setCheckable(true);
        // Without this a chip could become the dialog's default button and be pressed by Enter.
        chip->setAutoDefault(false);
        // The id is the value's index, so a click on id 2 among the types means repayment.
        group->addButton(chip, i);
        row->addWidget(chip);
    }
    return group;
}
}  // namespace

// A missing or unknown type is named like "all"; an empty optional equals none of the strings, so
// it needs no check of its own.
QString supplierReportTypeName(const std::optional<QString>& type) {
    if (type == u"debt"_s) return suppliers_texts::reportsTypeDebt();
    if (type == u"repayment"_s) return suppliers_texts::reportsTypeRepayment();
    return suppliers_texts::reportsTypeAll();
}

// Anything but ready and error, a missing status included, counts as still being made.
SupplierReportStatusLook supplierReportStatus(const std::optional<QString>& status) {
    if (status == u"ready"_s) return {suppliers_texts::reportsReady(), AppColors::positive()};
    if (status == u"error"_s) return {suppliers_texts::reportsError(), AppColors::errorColor()};
    return {suppliers_texts::reportsCreating(), supplierReportBeingMade};
}

// A missing format and an empty one both give the placeholder; "xlsx" becomes "XLSX".
QString supplierReportFormatText(const SupplierReport& report) {
    return report.format && !report.format->isEmpty() ? report.format->toUpper() : format::missingValue();
}

QString supplierReportRangeText(const SupplierReport& report) {
    return format::formatDate(report.fromDate) + u" — "_s + format::formatDate(report.toDate);
}

// ---- the tab

SupplierReportsTab::SupplierReportsTab(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierReportsTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    title_ = plainLabel(u"heading"_s, this);
    bar->addWidget(title_);
    bar->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"supplierReportsRefresh"_s, this);
    create_ = new AppButton(AppButton::Variant::Filled, this);
    create_->setObjectName(u"supplierReportsCreate"_s);
    create_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    bar->addWidget(refresh_);
    bar->addSpacing(8);
    bar->addWidget(create_);
    column->addLayout(bar);

    const TableListCard table = tableListCard(
        this, SupplierReportRowDelegate::columnFlex(), SupplierReportRowDelegate::sidePadding, [this] { reload(); },
        icons::document, u"supplierReportsList"_s);
    CardFrame* card = table.card;
    header_ = table.header;
    progress_ = table.progress;
    progress_->setObjectName(u"supplierReportsProgress"_s);
    body_ = table.body;
    content_ = table.content;
    empty_ = table.empty;
    list_ = table.list;
    // Model and delegate are children of the list and go with it.
    model_ = new SupplierReportListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new SupplierReportRowDelegate(list_));

    pagerLine_ = new QWidget(card);
    auto* pagerColumn = new QVBoxLayout(pagerLine_);
    pagerColumn->setContentsMargins(0, 0, 0, 0);
    pagerColumn->setSpacing(0);
    pagerColumn->addWidget(dividerLine(pagerLine_));
    // The pager keeps no page of its own choosing: a click sets the page in the provider, and
    // render later hands the pager the paginator that came with the answer.
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(supplierReportsPageProvider(supplierId_)).setPage(page); },
        pagerLine_);
    pager_->setObjectName(u"supplierReportsPager"_s);
    pager_->setContentsMargins(12, 6, 12, 6);
    pagerColumn->addWidget(pager_);
    // Hidden until an answer shows that there is more than one page.
    pagerLine_->hide();
    card->body()->addWidget(pagerLine_);
    column->addWidget(card, 1);

    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    connect(create_, &QPushButton::clicked, this,
            [this] { openSupplierCreateReportDialog(this, container_, supplierId_); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // A mouse click comes through clicked and the keyboard's Enter through activated; both end in
    // openRow.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // Subscribed only once all the widgets exist, since render touches most of them. The
    // retranslate below ends in render, so the state already in the provider is shown without
    // waiting for a change.
    subscriptions_ += container_.listen(supplierReportsProvider(supplierId_), [this] { render(); });
    retranslate();
}

SupplierReportsTab::~SupplierReportsTab() = default;

// Drops the held answer so that the page is read again; the result reaches the screen through the
// subscription, not from here. The card's own reload callback uses this too.
void SupplierReportsTab::reload() { container_.invalidate(supplierReportsProvider(supplierId_)); }

void SupplierReportsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Ends in render because the rows hold translated text as well, and they must be drawn again in
// the new language.
void SupplierReportsTab::retranslate() {
    title_->setText(suppliers_texts::reportsTitle());
    refresh_->setToolTip(suppliers_texts::reportsRefresh());
    create_->setText(suppliers_texts::reportsCreate());
    header_->setLabels({suppliers_texts::reportsColumnType(), suppliers_texts::reportsColumnRange(),
                        suppliers_texts::reportsColumnFormat(), suppliers_texts::reportsColumnCreated(),
                        suppliers_texts::reportsColumnStatus()});
    empty_->setTitle(suppliers_texts::reportsEmpty());
    render();
}

// Brings the screen in line with the provider's value. The body decides what is shown for it and
// returns the page, or null when there is none to show; in that case the model and the pager keep
// what they had.
void SupplierReportsTab::render() {
    const AsyncValue<Paged<SupplierReport>> value = container_.read(supplierReportsProvider(supplierId_));
    const Paged<SupplierReport>* page = body_->showValue(value);
    // The thin progress line is for a reload over a page already on screen; without a page it
    // stays hidden.
    progress_->setVisible(page && value.isLoading());
    pagerLine_->setVisible(page && page->paginator.lastPage > 1);
    if (!page) return;
    pager_->setPaginator(page->paginator);
    model_->setReports(page->data);
    // Page 0 of the stack is the empty state, page 1 the list.
    content_->setCurrentIndex(model_->rowCount() == 0 ? 0 : 1);
    // The model stays silent when the reports are unchanged, yet after a language change their
    // kinds and statuses read differently, so the repaint is asked for here.
    list_->viewport()->update();
}

// The one gate for opening a row: it ignores a row outside the model and a report without an id,
// which has no details to load.
void SupplierReportsTab::openRow(int row) {
    if (row < 0 || row >= model_->rowCount() || !model_->at(row).id) return;
    openSupplierReportDetails(this, container_, model_->at(row));
}

// ---- create

SupplierCreateReportDialog::SupplierCreateReportDialog(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : ReportFormContent(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierCreateReportDialog"_s);
    // Read once, as the starting choice; a later change of the supplier's currency does not alter
    // a form already open.
    form_.currencyId = container_.read(supplierCurrencyIdProvider(supplierId_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    typeHead_ = plainLabel(u"strong"_s, this);
    column->addWidget(typeHead_);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(6);
    types_ = supplierReportSegments(this, typeRow, supplierReportTypes, u"reportType_"_s);
    column->addLayout(typeRow);
    column->addLayout(datesRow());

    // Only the supplier's own currencies when it has any; the shop's otherwise.
    std::optional<QList<qint64>> own;
    // The list stays unset when the detail has no value yet, has no currency list or has an empty
    // one; the three cases are treated alike.
    if (const SupplierDetail* detail = container_.read(supplierDetailProvider(supplierId_)).valueIf())
        if (detail->enabledCurrencyIds && !detail->enabledCurrencyIds->isEmpty()) own = detail->enabledCurrencyIds;
    auto* choice = new QHBoxLayout;
    choice->setSpacing(12);
    // Half of the row; the dropdown keeps its label from here.
    currency_ = new CurrencyDropdown(
        container_, form_.currencyId, [this](const CurrencyInfo& c) { form_.currencyId = c.id; }, own,
        suppliers_texts::reportsCurrency(), true, 230, this);
    currency_->setObjectName(u"supplierReportCurrency"_s);
    choice->addWidget(currency_);
    auto* formatBox = new QWidget(this);
    auto* formatRow = new QHBoxLayout(formatBox);
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(6);
    formats_ = supplierReportSegments(formatBox, formatRow, supplierReportFormats, u"reportFormat_"_s);
    formatRow->addStretch(1);
    choice->addWidget(formatBox, 1, Qt::AlignBottom);
    column->addLayout(choice);
    column->addWidget(errorLabel());
    column->addLayout(actionsRow());

    // idClicked comes from the user's clicks only, so the setChecked calls in render cannot lead
    // back here.
    connect(types_, &QButtonGroup::idClicked, this, [this](int id) {
        form_.type = supplierReportTypes.value(id, u"all"_s);
        render();
    });
    connect(formats_, &QButtonGroup::idClicked, this, [this](int id) {
        form_.format = supplierReportFormats.value(id, u"pdf"_s);
        render();
    });
    retranslate();
}

SupplierCreateReportDialog::~SupplierCreateReportDialog() = default;

QList<QAbstractButton*> SupplierCreateReportDialog::typeSegments() const { return types_->buttons(); }
QList<QAbstractButton*> SupplierCreateReportDialog::formatSegments() const { return formats_->buttons(); }

// Chips are labelled by number, which must follow the order of the value lists: 0 all, 1 debt, 2
// repayment, then 0 PDF and 1 Excel.
void SupplierCreateReportDialog::retranslate() {
    title_->setText(suppliers_texts::reportsCreate());
    typeHead_->setText(suppliers_texts::reportsColumnType());
    types_->button(0)->setText(supplierReportTypeName(u"all"_s));
    types_->button(1)->setText(supplierReportTypeName(u"debt"_s));
    types_->button(2)->setText(supplierReportTypeName(u"repayment"_s));
    formats_->button(0)->setText(u"PDF"_s);
    formats_->button(1)->setText(u"Excel"_s);
    setFormTexts(suppliers_texts::reportsFrom(), suppliers_texts::reportsTo(), suppliers_texts::cancel(),
                 suppliers_texts::reportsSubmit());
    render();
}

// Sets the chips from the form, which is the only source of truth. A value not in the list has
// index -1 and is raised to 0, so the first chip is checked rather than a null button being used.
void SupplierCreateReportDialog::render() {
    types_->button(int(std::max<qsizetype>(0, supplierReportTypes.indexOf(form_.type))))->setChecked(true);
    formats_->button(int(std::max<qsizetype>(0, supplierReportFormats.indexOf(form_.format))))->setChecked(true);
    // While a request is on its way the choices are locked, so the form keeps showing what was
    // sent.
    for (QAbstractButton* b : types_->buttons() + formats_->buttons()) b->setEnabled(!form_.busy);
    currency_->setEditable(!form_.busy);
    renderForm();
}

// Both dates must be set before this is called, as they are dereferenced without a check. Without
// a chosen currency the draft carries 0.
void SupplierCreateReportDialog::send() {
    SupplierReportDraft draft{.supplierId = supplierId_,
                              .from = *form_.from,
                              .to = *form_.to,
                              .type = form_.type,
                              .format = form_.format,
                              .currencyId = form_.currencyId.value_or(0)};
    // The draft is a copy of the form, so the request does not depend on the dialog's fields once
    // it has started.
    spawn(runSubmit(QPointer<SupplierCreateReportDialog>(this), std::move(draft)), this);
}

// Reaches the dialog through self and never through this, because the user may close it while the
// request runs.
QCoro::Task<void> SupplierCreateReportDialog::runSubmit(QPointer<SupplierCreateReportDialog> self,
                                                        SupplierReportDraft draft) {
    // Taken before the wait, while self is known to exist; the container is used here without
    // going through the dialog again.
    ProviderContainer& container = self->container_;
    auto creating = createSupplierReport(container, std::move(draft));
    const SupplierReportOutcome outcome = co_await std::move(creating);
    // A dialog that is gone or closed has nobody to tell. The request itself has been answered by
    // then, so leaving here undoes nothing.
    if (!self || self->hasClosed()) co_return;
    self->sent(outcome.done(), outcome.failure);
}

// ---- details

SupplierReportDetailsDialog::SupplierReportDetailsDialog(ProviderContainer& container, qint64 reportId,
                                                         SupplierReport report, QWidget* parent)
    : LoadedReportDetails(
          container, supplierReportByIdProvider(reportId), std::move(report),
          [c = &container] { c->invalidate(supplierReportsProvider); }, parent),
      reportId_(reportId) {
    setObjectName(u"supplierReportDetailsDialog"_s);
    retranslate();
}

SupplierReportDetailsDialog::~SupplierReportDetailsDialog() = default;

void SupplierReportDetailsDialog::retranslate() {
    setFrameTexts(suppliers_texts::reportsDetailsTitle(), suppliers_texts::reportsRefresh(),
                  suppliers_texts::reportsClose(), suppliers_texts::reportsDownload());
    render();
}

void SupplierReportDetailsDialog::render() {
    // A copy, so all the rows below describe the same report.
    const SupplierReport report = shown();
    Shown view;
    const QString supplier = report.supplierName.value_or(QString());
    view.rows = {{suppliers_texts::reportsSupplier(), supplier.isEmpty() ? format::missingValue() : supplier},
                 {suppliers_texts::reportsColumnType(), supplierReportTypeName(report.type)},
                 {suppliers_texts::reportsColumnRange(), supplierReportRangeText(report)},
                 {suppliers_texts::reportsColumnFormat(), supplierReportFormatText(report)},
                 {suppliers_texts::reportsColumnCreated(), format::formatDateTime(report.createdAt)}};
    // The creator's row is left out when the name is unknown, whereas the supplier's row stays and
    // shows the placeholder.
    if (report.creatorName && !report.creatorName->isEmpty())
        view.rows.append({suppliers_texts::reportsCreator(), *report.creatorName});
    const SupplierReportStatusLook status = supplierReportStatus(report.status);
    view.statusLabel = suppliers_texts::reportsColumnStatus();
    view.status = status.label;
    view.statusColor = status.color;
    // The message is shown for a failed report only; text that comes with another status is
    // ignored.
    if (report.status == u"error"_s) view.note = report.errorMessage.value_or(QString());
    view.loading = loaded().isLoading();
    // Only a ready report has a file to fetch, so a failed one or one still being made cannot be
    // downloaded.
    view.downloadable = report.status == u"ready"_s;
    showReport(view);
}

namespace {
// The download in order: get the address, stop if the dialog has closed, name the file, then fetch
// and save it. All parameters but the container are copies, so they last as long as the coroutine
// does.
QCoro::Task<void> supplierReportDownload(ProviderContainer& container, QPointer<DialogContent> self, qint64 reportId,
                                         SupplierReport report) {
    // Taken before the first wait, while the dialog is there to ask. As a QPointer it turns null
    // if that widget is destroyed in the meantime.
    const QPointer<QWidget> anchor = self->anchor();
    auto asking = supplierReportDownloadUrl(container, reportId, report.downloadUrl);
    const std::optional<QString> url = co_await std::move(asking);
    if (!self || self->hasClosed()) co_return;
    // Without an address there is no file yet: the user gets a message and the dialog is left
    // open.
    if (!url) {
        showError(anchor, suppliers_texts::reportsNotReady());
        co_return;
    }
    // Named by the report's format, whatever the address ends in.
    const std::optional<QString> extension = reportFileExtension(report.format);
    // For report 12 the name passed along is supplier_report_12, so files of different reports do
    // not share it.
    const QString name = reportFileNameFromUrl(*url, u"supplier_report_"_s + QString::number(reportId), extension);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Ties the shared saving code to this feature's repository, which does the actual transfer.
    const ReportFetch fetch = [&repository](QString path, QString from) {
        return repository.downloadFile(std::move(path), std::move(from));
    };
    auto saving = saveReportFile(container, self.data(), anchor, name, extension, *url, fetch);
    // Waiting here to the end keeps name, extension, url and fetch alive while the file is being
    // saved, since they are locals of this coroutine.
    co_await std::move(saving);
}
}  // namespace

// Hands over the report as it is shown at this moment; a refresh that arrives during the download
// does not change its format or address.
QCoro::Task<void> SupplierReportDetailsDialog::downloadSteps() {
    return supplierReportDownload(container_, QPointer<DialogContent>(this), reportId_, shown());
}

// Returns null when there is no overlay host around the context. The host is looked up first, so
// no dialog is created without one to take it.
SupplierCreateReportDialog* openSupplierCreateReportDialog(QWidget* context, ProviderContainer& container,
                                                           qint64 supplierId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new SupplierCreateReportDialog(container, supplierId);
    host->open(dialog, {.width = 520, .maxWidth = 560});
    return dialog;
}

// Returns null for a report without an id or a context without a host. The dialog gets its own
// copy of the report, so it can show the row's data at once and does not mind the list replacing
// its rows.
SupplierReportDetailsDialog* openSupplierReportDetails(QWidget* context, ProviderContainer& container,
                                                       const SupplierReport& report) {
    OverlayHost* host = OverlayHost::of(context);
    if (!report.id || !host) return nullptr;
    auto* dialog = new SupplierReportDetailsDialog(container, *report.id, report);
    host->open(dialog, {.width = 520, .maxWidth = 560});
    return dialog;
}
