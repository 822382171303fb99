/*
 * Shows one client's reports in a table, orders new ones and opens a single report for download.
 * The tab keeps no loading logic of its own: it redraws from clientReportsProvider, and its
 * refresh button and retry action only invalidate that provider. Pager clicks write
 * reportsPageProvider in the same way. The table rows and the details dialog take their wording
 * from the same helpers, so a report reads alike in both. Requests run as coroutines that hold
 * guarded pointers, because a dialog can be closed while an answer is still on its way.
 */
#include "features/client_profile/presentation/reports_tab.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// An unknown type comes back as the raw code, so a new server value still shows something; only a
// missing type gets the general word for a report.
QString reportTypeName(const std::optional<QString>& type) {
    if (!type) return l10n::tr(u"Отчёт", u"Hisobot");
    if (*type == u"all") return l10n::tr(u"В целом", u"Hammasi bo'yicha");
    if (*type == u"debt") return l10n::tr(u"По расходу", u"Chiqim bo'yicha");
    if (*type == u"repayment") return l10n::tr(u"По доходу", u"Kirim bo'yicha");
    return *type;
}

// The known statuses get a translated label and a colour. Others fall through to the raw text in
// the muted colour, so "queued" shows as "queued", while a missing status shows the missing-value
// mark.
StatusLabel reportStatusInfo(const std::optional<QString>& status) {
    if (!status) return {format::missingValue(), AppColors::muted(), 0};
    if (*status == u"creating") return {l10n::tr(u"Создаётся", u"Yaratilmoqda"), ledgercolors::amber(), 0};
    if (*status == u"ready") return {l10n::tr(u"Готов", u"Tayyor"), AppColors::positive(), 0};
    if (*status == u"error") return {l10n::tr(u"Ошибка", u"Xatolik"), AppColors::errorColor(), 0};
    if (*status == u"created") return {l10n::tr(u"Создано", u"Yaratildi"), AppColors::muted(), 0};
    return {*status, AppColors::muted(), 0};
}

namespace {
namespace reportstab {

// Takes the translated format first, then the raw one, then the missing-value mark; an empty
// string counts as missing. Upper-casing comes last and covers each source, so "Excel" becomes
// "EXCEL" and "pdf" becomes "PDF".
QString formatText(const ClientReport& r) {
    const QString text = r.translatedFormat && !r.translatedFormat->isEmpty() ? *r.translatedFormat
                         : r.format && !r.format->isEmpty()                   ? *r.format
                                                                              : format::missingValue();
    return text.toUpper();
}

// An empty translation counts as none, so the cell falls back to reportTypeName() and does not go
// blank.
QString typeText(const ClientReport& r) {
    return r.translatedType && !r.translatedType->isEmpty() ? *r.translatedType : reportTypeName(r.type);
}

// Each end is formatted by itself: 2026-11-01 and 2026-11-30 give "01.11.2026 — 30.11.2026".
QString rangeText(const ClientReport& r) {
    return format::formatDate(r.fromDate) + u" — "_s + format::formatDate(r.toDate);
}

}  // namespace reportstab
}  // namespace

ColumnRow reportRow(const ClientReport& report) {
    ColumnRow row;
    // Lower-casing lets "PDF" and "pdf" pick the same icon. Any other format, a missing one
    // included, gets the table icon.
    row.leadIcon = report.format.value_or(QString()).toLower() == u"pdf" ? icons::document : icons::table;
    // The order must match the first four headers set in ReportsTab::render(); the status goes
    // into the chip, under the fifth header.
    row.cells << reportstab::typeText(report) << reportstab::rangeText(report) << reportstab::formatText(report)
              << format::formatDateTime(report.createdAt);
    row.chip = reportStatusInfo(report.status);
    // Opening the details needs an id, so a row without one cannot be clicked.
    row.clickable = report.id.has_value();
    return row;
}

// ---- the tab

ReportsTab::ReportsTab(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"reportsTabView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    // The title, tooltip and button text stay empty here; render() fills them, so the first
    // display and a language change take the same path.
    title_ = plainLabel(u"heading"_s, this);
    row->addWidget(title_);
    row->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"reportsRefresh"_s, this);
    create_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    create_->setObjectName(u"reportsCreate"_s);
    create_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    row->addWidget(refresh_);
    row->addSpacing(8);
    row->addWidget(create_);
    column->addLayout(row);
    // One column spec for each cell that reportRow() builds; a cell added there needs a spec here
    // and a header in render().
    card_ = new ColumnListCard({{3, false, 1, 14}, {3, true, 1, 14}, {2, true, 1, 14}, {2, true, 1, 14}}, 2, this);
    card_->list()->setObjectName(u"reportsList"_s);
    card_->setRetry([this] { container_.invalidate(clientReportsProvider(clientId_)); });
    // The divider and the pager share one parent so that render() can hide both with a single
    // call.
    pagerLine_ = new QWidget(card_);
    auto* pagerColumn = new QVBoxLayout(pagerLine_);
    pagerColumn->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(pagerLine_);
    divider->setFrameShape(QFrame::HLine);
    pagerColumn->addWidget(divider);
    // The bar starts with a default paginator until render() passes it a loaded one. A click only
    // stores the page number; the bar itself changes when the new page reaches render().
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(reportsPageProvider(clientId_)).setPage(page); },
        pagerLine_);
    pagerColumn->addWidget(pager_);
    card_->footer()->addWidget(pagerLine_);
    column->addWidget(card_, 1);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(clientReportsProvider(clientId_)); });
    connect(create_, &QPushButton::clicked, this, [this] { openCreateReportDialog(this, container_, clientId_); });
    // The row number is an index into reports_, which render() empties on errors and first loads,
    // so the bounds check drops an index that no longer has a report.
    connect(card_, &ColumnListCard::rowActivated, this, [this](int r) {
        if (r >= 0 && r < reports_.size()) openReportDetails(this, container_, reports_[r]);
    });
    // The listener covers later changes; the direct call below paints the first state and the
    // texts without waiting for one.
    subscriptions_ += container_.listen(clientReportsProvider(clientId_), [this] { render(); });
    render();
}

ReportsTab::~ReportsTab() = default;

// The cells hold text that is already translated, so a language change has to rebuild the rows as
// well as the labels.
void ReportsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// Sets the texts, then picks one of three states. A page that is at hand wins, even during a
// reload; an error shows only when there is no page, and loading is what remains.
void ReportsTab::render() {
    title_->setText(l10n::tr(u"Отчёты", u"Hisobotlar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    create_->setText(l10n::tr(u"Создать отчёт", u"Hisobot yaratish"));
    card_->setHeaders({l10n::tr(u"Тип отчёта", u"Hisobot turi"), l10n::tr(u"Диапазон дат", u"Sana oralig'i"),
                       l10n::tr(u"Формат файла", u"Fayl formati"), l10n::tr(u"Дата создания", u"Yaratilgan sana"),
                       l10n::tr(u"Статус", u"Holati")});
    card_->emptyLabel()->setText(l10n::tr(u"Попробуйте использовать отчет для ежемесячного выставления счетов",
                                          u"Oylik hisob-kitob qilish uchun hisobotdan foydalanib ko'ring"));
    // This copy must stay alive to the end of the method, because page points into it.
    const AsyncValue<Paged<ClientReport>> value = container_.read(clientReportsProvider(clientId_));
    const Paged<ClientReport>* page = value.valueIf();
    // A single page needs no pager: lastPage 1 hides the line and lastPage 3 shows it. Without a
    // loaded page it is hidden too.
    pagerLine_->setVisible(page && page->paginator.lastPage > 1);
    if (page) {
        pager_->setPaginator(page->paginator);
        // reports_ and the rows are filled from the same page in the same order, which is what
        // lets a clicked row number find its report.
        reports_ = page->data;
        QList<ColumnRow> rows;
        for (const ClientReport& r : reports_) rows << reportRow(r);
        // The reloading flag travels with the current rows, so the list need not be emptied while
        // a fresh copy loads.
        card_->showRows(std::move(rows), value.isReloading());
    } else if (value.hasError()) {
        // Without this, a late row activation could open a report that is no longer listed.
        reports_.clear();
        card_->showError(value.error().message);
    } else {
        reports_.clear();
        card_->showLoading();
    }
}

// ---- create

CreateReportDialog::CreateReportDialog(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : ReportFormContent(parent), container_(container), clientId_(clientId) {
    setObjectName(u"createReportDialog"_s);
    // Must be set before retranslate() below, whose render() selects this currency in the box.
    form_.currencyId = container_.read(effectiveCurrencyIdProvider(clientId_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    typeHead_ = plainLabel(u"inputLabel"_s, this);
    typeBox_ = new QComboBox(this);
    typeBox_->setObjectName(u"reportTypeBox"_s);
    column->addWidget(typeHead_);
    column->addWidget(typeBox_);
    // The dates row, the error label and the actions row come from ReportFormContent; this dialog
    // only places them among its own fields.
    column->addLayout(datesRow());
    currencyHead_ = plainLabel(u"inputLabel"_s, this);
    currencyBox_ = new QComboBox(this);
    currencyBox_->setObjectName(u"reportCurrencyBox"_s);
    column->addWidget(currencyHead_);
    column->addWidget(currencyBox_);
    formatHead_ = plainLabel(u"inputLabel"_s, this);
    formatBox_ = new QComboBox(this);
    formatBox_->setObjectName(u"reportFormatBox"_s);
    column->addWidget(formatHead_);
    column->addWidget(formatBox_);
    column->addWidget(errorLabel());
    column->addLayout(actionsRow());
    // QComboBox emits activated for a user's choice only, so refilling the boxes in render() does
    // not call the setters.
    connect(typeBox_, &QComboBox::activated, this, [this](int i) { setType(typeBox_->itemData(i).toString()); });
    connect(formatBox_, &QComboBox::activated, this, [this](int i) { setFormat(formatBox_->itemData(i).toString()); });
    connect(currencyBox_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = currencyBox_->itemData(i);
        // An entry without data gives an invalid QVariant, which toLongLong() would turn into id
        // 0.
        if (id.isValid()) setCurrency(id.toLongLong());
    });
    // The currencies may load after the dialog has opened; the listener then refills the box.
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });
    retranslate();
}

CreateReportDialog::~CreateReportDialog() = default;

// Ends in render() because the entries of the type box are translated too and have to be built
// again.
void CreateReportDialog::retranslate() {
    title_->setText(l10n::tr(u"Создать отчёт", u"Hisobot yaratish"));
    typeHead_->setText(l10n::tr(u"Тип отчёта", u"Hisobot turi"));
    currencyHead_->setText(l10n::tr(u"Валюта", u"Valyuta"));
    currencyBox_->setPlaceholderText(l10n::tr(u"Выберите валюту", u"Valyutani tanlang"));
    formatHead_->setText(l10n::tr(u"Формат файла", u"Fayl formati"));
    setFormTexts(l10n::tr(u"От", u"Dan"), l10n::tr(u"До", u"Gacha"), l10n::tr(u"Отменить", u"Bekor qilish"),
                 l10n::tr(u"Создать", u"Yaratish"));
    render();
}

// Rebuilds the three boxes from form_, which holds the real choices; the widgets only mirror it.
// The flag makes a nested call return at once, so it cannot clear boxes that are half filled.
void CreateReportDialog::render() {
    if (rendering_) return;
    rendering_ = true;
    typeBox_->clear();
    typeBox_->addItem(l10n::tr(u"Все", u"Hammasi"), u"all"_s);
    typeBox_->addItem(l10n::tr(u"Расход", u"Chiqim"), u"debt"_s);
    typeBox_->addItem(l10n::tr(u"Приход", u"Kirim"), u"repayment"_s);
    // findData() gives -1 for a value that is not listed, and max() turns that into the first
    // entry: "repayment" selects index 2, an unknown type index 0.
    typeBox_->setCurrentIndex(std::max(0, typeBox_->findData(form_.type)));
    formatBox_->clear();
    formatBox_->addItem(u"PDF (.pdf)"_s, u"pdf"_s);
    formatBox_->addItem(u"Excel (.xlsx)"_s, u"xlsx"_s);
    formatBox_->setCurrentIndex(std::max(0, formatBox_->findData(form_.format)));
    currencyBox_->clear();
    const AsyncValue<QList<CurrencyInfo>> currencies = container_.read(shopCurrenciesProvider);
    // Until the currencies have loaded there is no list and the box stays empty. A currency
    // without a code is listed by its id.
    if (const QList<CurrencyInfo>* list = currencies.valueIf())
        for (const CurrencyInfo& c : *list)
            currencyBox_->addItem(c.code && !c.code->isEmpty() ? *c.code : QString::number(c.id), c.id);
    // Unlike the type and format boxes, this one does not fall back to the first entry: an unset
    // or unlisted currency gives -1, and the placeholder asks the user to choose.
    currencyBox_->setCurrentIndex(form_.currencyId ? currencyBox_->findData(*form_.currencyId) : -1);
    // The choices are locked while the form is busy.
    for (QWidget* w :
         {static_cast<QWidget*>(typeBox_), static_cast<QWidget*>(formatBox_), static_cast<QWidget*>(currencyBox_)})
        w->setEnabled(!form_.busy);
    renderForm();
    rendering_ = false;
}

// An empty type means "all". The render() call brings the box in line when the type is set from
// code and not by a click.
void CreateReportDialog::setType(const QString& type) {
    form_.type = type.isEmpty() ? u"all"_s : type;
    render();
}

// An empty format means "pdf", so the draft does not go out with an empty one.
void CreateReportDialog::setFormat(const QString& format) {
    form_.format = format.isEmpty() ? u"pdf"_s : format;
    render();
}

// An empty id keeps the current currency; it does not clear it.
void CreateReportDialog::setCurrency(std::optional<qint64> id) {
    if (id) form_.currencyId = id;
    render();
}

// Both dates are dereferenced without a check, so they must be set before this runs. The choices
// are copied into a draft, which later changes to the form cannot reach.
void CreateReportDialog::send() {
    ReportDraft report;
    report.clientId = clientId_;
    report.fromDate = *form_.from;
    report.toDate = *form_.to;
    report.type = form_.type;
    report.currencyId = form_.currencyId;
    report.format = form_.format;
    spawn(runSubmit(QPointer<CreateReportDialog>(this), std::move(report)), this);
}

// Static, with a guarded pointer in place of this, because the dialog may be destroyed during the
// wait. The container reference is taken before the wait for the same reason, and the draft
// belongs to the coroutine.
QCoro::Task<void> CreateReportDialog::runSubmit(QPointer<CreateReportDialog> self, ReportDraft report) {
    ProviderContainer& container = self->container_;
    const ProfileWriteOutcome outcome = co_await createClientReport(container, std::move(report));
    // A closed dialog has nowhere to show the outcome.
    if (!self) co_return;
    self->sent(outcome.done(), outcome.failure);
}

// ---- details

ReportDetailsDialog::ReportDetailsDialog(ProviderContainer& container, qint64 reportId, ClientReport report,
                                         QWidget* parent)
    : LoadedReportDetails(
          container, reportByIdProvider(reportId), std::move(report),
          [c = &container] { c->invalidate(clientReportsProvider); }, parent),
      reportId_(reportId) {
    // The base class received the report at hand, the provider that loads it by id, and a callback
    // that invalidates clientReportsProvider with no client id, since this dialog does not know
    // one.
    setObjectName(u"reportDetailsDialog"_s);
    // Called here because a virtual call made in the base constructor would not reach this class's
    // override.
    retranslate();
}

ReportDetailsDialog::~ReportDetailsDialog() = default;

void ReportDetailsDialog::retranslate() {
    setFrameTexts(l10n::tr(u"Детали отчёта", u"Hisobot tafsilotlari"), l10n::tr(u"Обновить", u"Yangilash"),
                  l10n::tr(u"Закрыть", u"Yopish"), l10n::tr(u"Скачать", u"Yuklab olish"));
    render();
}

// The fields come from shown(), while loaded() supplies only the error and the loading flag. A
// failed load therefore adds a note and leaves the rows in place.
void ReportDetailsDialog::render() {
    const AsyncValue<ClientReport> value = loaded();
    const ClientReport report = shown();
    Shown view;
    view.rows = {{l10n::tr(u"Клиент", u"Mijoz"),
                  report.clientName && !report.clientName->isEmpty() ? *report.clientName : format::missingValue()},
                 {l10n::tr(u"Тип отчёта", u"Hisobot turi"), reportstab::typeText(report)},
                 {l10n::tr(u"Диапазон дат", u"Sana oralig'i"), reportstab::rangeText(report)},
                 {l10n::tr(u"Формат файла", u"Fayl formati"), reportstab::formatText(report)},
                 {l10n::tr(u"Дата создания", u"Yaratilgan sana"), format::formatDateTime(report.createdAt)}};
    const StatusLabel status = reportStatusInfo(report.status);
    view.statusLabel = l10n::tr(u"Статус", u"Holati");
    view.status = status.label;
    view.statusColor = status.color;
    if (value.hasError()) view.note = value.error().message;
    view.loading = value.isLoading();
    // Only the exact status "ready" allows a download; a missing status compares as unequal and
    // keeps it off.
    view.downloadable = report.status == u"ready";
    showReport(view);
}

namespace {
// Finds the address, then fetches and saves the file. The report arrives by value and the dialog
// as a guarded pointer, so neither is left dangling if the dialog closes during a wait.
QCoro::Task<void> clientReportDownload(ProviderContainer& container, QPointer<DialogContent> self, qint64 reportId,
                                       ClientReport report) {
    // Taken before the first wait, while self is surely alive, so that errors can still be shown
    // after the dialog has closed.
    QPointer<QWidget> anchor = self->anchor();
    ClientProfileRepository& repo = container.read(clientProfileRepositoryProvider);
    QString url = report.downloadUrl.value_or(QString());
    // The service is asked only when the report carries no address.
    if (url.isEmpty()) {
        const ApiResult<std::optional<QString>> asked = co_await repo.reportDownloadUrl(reportId);
        if (asked.isFailure()) {
            showError(anchor, asked.failure().message);
            co_return;
        }
        // A successful answer may still hold no address; it becomes an empty string and is
        // reported just below.
        url = asked.data().value_or(QString());
    }
    if (url.isEmpty()) {
        showError(anchor, l10n::tr(u"Ссылка для загрузки не найдена", u"Yuklab olish havolasi topilmadi"));
        co_return;
    }
    // The dialog may have closed while the address was being asked for, and the save step needs
    // it.
    if (!self) co_return;
    // The file takes its name and type from the report, whatever the address ends in.
    const std::optional<QString> extension = reportFileExtension(report.format);
    // Holds the repository by reference and stays in this coroutine's frame until the save has
    // finished.
    const ReportFetch fetch = [&repo](QString path, QString from) { return repo.downloadFile(path, from); };
    // Report 9 as a PDF is suggested as "report_9.pdf"; a format that yields no extension leaves
    // "report_9".
    auto saving =
        saveReportFile(container, self.data(), anchor,
                       reportFileName(u"report_"_s + QString::number(reportId), extension), extension, url, fetch);
    co_await std::move(saving);
}
}  // namespace

// Passes a copy of the report on show at the moment of the click, so a later refresh does not
// change a running download.
QCoro::Task<void> ReportDetailsDialog::downloadSteps() {
    return clientReportDownload(container_, QPointer<DialogContent>(this), reportId_, shown());
}

// Returns null, with no dialog created, when the context has no overlay host. Otherwise the dialog
// is made without a parent and handed to the host, so the caller should not delete it.
CreateReportDialog* openCreateReportDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new CreateReportDialog(container, clientId);
    host->open(dialog, {.width = 480, .maxWidth = 520});
    return dialog;
}

// Both conditions are checked before anything is created, so a report without an id or a context
// without a host simply gives null.
ReportDetailsDialog* openReportDetails(QWidget* context, ProviderContainer& container, const ClientReport& report) {
    OverlayHost* host = OverlayHost::of(context);
    if (!report.id || !host) return nullptr;
    auto* dialog = new ReportDetailsDialog(container, *report.id, report);
    host->open(dialog, {.width = 520, .maxWidth = 560});
    return dialog;
}
