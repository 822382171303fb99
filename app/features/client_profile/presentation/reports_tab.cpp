#include "features/client_profile/presentation/reports_tab.h"

#include "core/currency/currency_providers.h"
#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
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
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

const Provider<ReportSavePicker> reportSavePickerProvider([](Ref) -> ReportSavePicker {
    return [](QWidget* parent, QString name, QString extension) {
        return uploads::pickSavePath(parent, std::move(name), std::move(extension));
    };
});

QString reportTypeName(const std::optional<QString>& type) {
    if (!type) return l10n::tr(u"Отчёт", u"Hisobot");
    if (*type == u"all") return l10n::tr(u"В целом", u"Hammasi bo'yicha");
    if (*type == u"debt") return l10n::tr(u"По расходу", u"Chiqim bo'yicha");
    if (*type == u"repayment") return l10n::tr(u"По доходу", u"Kirim bo'yicha");
    return *type;
}

StatusLabel reportStatusInfo(const std::optional<QString>& status) {
    if (!status) return {format::missingValue(), AppColors::muted(), 0};
    if (*status == u"creating") return {l10n::tr(u"Создаётся", u"Yaratilmoqda"), ledgercolors::amber(), 0};
    if (*status == u"ready") return {l10n::tr(u"Готов", u"Tayyor"), AppColors::positive(), 0};
    if (*status == u"error") return {l10n::tr(u"Ошибка", u"Xatolik"), AppColors::errorColor(), 0};
    if (*status == u"created") return {l10n::tr(u"Создано", u"Yaratildi"), AppColors::muted(), 0};
    return {*status, AppColors::muted(), 0};
}

std::optional<QString> reportFileExtension(const ClientReport& report) {
    const QString format = report.format.value_or(u"pdf"_s).trimmed().toLower();
    if (format == u"pdf" || format == u"xlsx") return format;
    return std::nullopt;
}

QString reportFileName(qint64 reportId, const ClientReport& report) {
    const std::optional<QString> extension = reportFileExtension(report);
    return u"report_"_s + QString::number(reportId) + (extension ? u"."_s + *extension : QString());
}

namespace {
namespace reportstab {

QString formatText(const ClientReport& r) {
    const QString text = r.translatedFormat && !r.translatedFormat->isEmpty() ? *r.translatedFormat
                         : r.format && !r.format->isEmpty()                   ? *r.format
                                                                              : format::missingValue();
    return text.toUpper();
}

QString typeText(const ClientReport& r) {
    return r.translatedType && !r.translatedType->isEmpty() ? *r.translatedType : reportTypeName(r.type);
}

QString rangeText(const ClientReport& r) {
    return format::formatDate(r.fromDate) + u" — "_s + format::formatDate(r.toDate);
}

}  // namespace reportstab
}  // namespace

ColumnRow reportRow(const ClientReport& report) {
    ColumnRow row;
    row.leadIcon = report.format.value_or(QString()).toLower() == u"pdf" ? icons::document : icons::table;
    row.cells << reportstab::typeText(report) << reportstab::rangeText(report) << reportstab::formatText(report)
              << format::formatDateTime(report.createdAt);
    row.chip = reportStatusInfo(report.status);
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
    card_ = new ColumnListCard({{3, false, 1, 14}, {3, true, 1, 14}, {2, true, 1, 14}, {2, true, 1, 14}}, 2, this);
    card_->list()->setObjectName(u"reportsList"_s);
    card_->setRetry([this] { container_.invalidate(clientReportsProvider(clientId_)); });
    pagerLine_ = new QWidget(card_);
    auto* pagerColumn = new QVBoxLayout(pagerLine_);
    pagerColumn->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(pagerLine_);
    divider->setFrameShape(QFrame::HLine);
    pagerColumn->addWidget(divider);
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(reportsPageProvider(clientId_)).setPage(page); },
        pagerLine_);
    pagerColumn->addWidget(pager_);
    card_->footer()->addWidget(pagerLine_);
    column->addWidget(card_, 1);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(clientReportsProvider(clientId_)); });
    connect(create_, &QPushButton::clicked, this, [this] { openCreateReportDialog(this, container_, clientId_); });
    connect(card_, &ColumnListCard::rowActivated, this, [this](int r) {
        if (r >= 0 && r < reports_.size()) openReportDetails(this, container_, reports_[r]);
    });
    subscriptions_ += container_.listen(clientReportsProvider(clientId_), [this] { render(); });
    render();
}

ReportsTab::~ReportsTab() = default;

void ReportsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void ReportsTab::render() {
    title_->setText(l10n::tr(u"Отчёты", u"Hisobotlar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    create_->setText(l10n::tr(u"Создать отчёт", u"Hisobot yaratish"));
    card_->setHeaders({l10n::tr(u"Тип отчёта", u"Hisobot turi"), l10n::tr(u"Диапазон дат", u"Sana oralig'i"),
                       l10n::tr(u"Формат файла", u"Fayl formati"), l10n::tr(u"Дата создания", u"Yaratilgan sana"),
                       l10n::tr(u"Статус", u"Holati")});
    card_->emptyLabel()->setText(l10n::tr(u"Попробуйте использовать отчет для ежемесячного выставления счетов",
                                          u"Oylik hisob-kitob qilish uchun hisobotdan foydalanib ko'ring"));
    const AsyncValue<Paged<ClientReport>> value = container_.read(clientReportsProvider(clientId_));
    const Paged<ClientReport>* page = value.valueIf();
    pagerLine_->setVisible(page && page->paginator.lastPage > 1);
    if (page) {
        pager_->setPaginator(page->paginator);
        reports_ = page->data;
        QList<ColumnRow> rows;
        for (const ClientReport& r : reports_) rows << reportRow(r);
        card_->showRows(std::move(rows), value.isReloading());
    } else if (value.hasError()) {
        reports_.clear();
        card_->showError(value.error().message);
    } else {
        reports_.clear();
        card_->showLoading();
    }
}

// ---- create

CreateReportDialog::CreateReportDialog(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : DialogContent(parent), container_(container), clientId_(clientId) {
    setObjectName(u"createReportDialog"_s);
    currencyId_ = container_.read(effectiveCurrencyIdProvider(clientId_));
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
    auto* dates = new QHBoxLayout;
    const QDate today = OverlayHost::clockFor(this).now().date();
    fromField_ = new DateField(
        QString(), std::nullopt, [this](std::optional<QDate> d) { setFrom(d); }, std::nullopt, today, true, this);
    fromField_->setObjectName(u"reportFrom"_s);
    toField_ = new DateField(
        QString(), std::nullopt, [this](std::optional<QDate> d) { setTo(d); }, std::nullopt, std::nullopt, true, this);
    toField_->setObjectName(u"reportTo"_s);
    dates->addWidget(fromField_, 1);
    dates->addWidget(toField_, 1);
    column->addLayout(dates);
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
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"reportError"_s);
    column->addWidget(error_);
    const DialogActionRow actions = dialogActionRow(this, u"reportSubmit"_s);
    cancel_ = actions.cancel;
    submit_ = actions.primary;
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(submit_, &QPushButton::clicked, this, &CreateReportDialog::submit);
    connect(typeBox_, &QComboBox::activated, this, [this](int i) { setType(typeBox_->itemData(i).toString()); });
    connect(formatBox_, &QComboBox::activated, this, [this](int i) { setFormat(formatBox_->itemData(i).toString()); });
    connect(currencyBox_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = currencyBox_->itemData(i);
        if (id.isValid()) setCurrency(id.toLongLong());
    });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });
    retranslate();
}

CreateReportDialog::~CreateReportDialog() = default;

void CreateReportDialog::retranslate() {
    title_->setText(l10n::tr(u"Создать отчёт", u"Hisobot yaratish"));
    typeHead_->setText(l10n::tr(u"Тип отчёта", u"Hisobot turi"));
    fromField_->setLabel(l10n::tr(u"От", u"Dan"));
    toField_->setLabel(l10n::tr(u"До", u"Gacha"));
    currencyHead_->setText(l10n::tr(u"Валюта", u"Valyuta"));
    currencyBox_->setPlaceholderText(l10n::tr(u"Выберите валюту", u"Valyutani tanlang"));
    formatHead_->setText(l10n::tr(u"Формат файла", u"Fayl formati"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    submit_->setText(l10n::tr(u"Создать", u"Yaratish"));
    render();
}

void CreateReportDialog::render() {
    if (rendering_) return;
    rendering_ = true;
    typeBox_->clear();
    typeBox_->addItem(l10n::tr(u"Все", u"Hammasi"), u"all"_s);
    typeBox_->addItem(l10n::tr(u"Расход", u"Chiqim"), u"debt"_s);
    typeBox_->addItem(l10n::tr(u"Приход", u"Kirim"), u"repayment"_s);
    typeBox_->setCurrentIndex(std::max(0, typeBox_->findData(type_)));
    formatBox_->clear();
    formatBox_->addItem(u"PDF (.pdf)"_s, u"pdf"_s);
    formatBox_->addItem(u"Excel (.xlsx)"_s, u"xlsx"_s);
    formatBox_->setCurrentIndex(std::max(0, formatBox_->findData(format_)));
    currencyBox_->clear();
    const AsyncValue<QList<CurrencyInfo>> currencies = container_.read(shopCurrenciesProvider);
    if (const QList<CurrencyInfo>* list = currencies.valueIf())
        for (const CurrencyInfo& c : *list)
            currencyBox_->addItem(c.code && !c.code->isEmpty() ? *c.code : QString::number(c.id), c.id);
    currencyBox_->setCurrentIndex(currencyId_ ? currencyBox_->findData(*currencyId_) : -1);
    fromField_->setValue(from_);
    toField_->setValue(to_);
    toField_->setFirstDate(from_);
    error_->setVisible(errorText_.has_value());
    error_->setText(errorText_.value_or(QString()));
    for (QWidget* w :
         {static_cast<QWidget*>(typeBox_), static_cast<QWidget*>(formatBox_), static_cast<QWidget*>(currencyBox_),
          static_cast<QWidget*>(fromField_), static_cast<QWidget*>(toField_), static_cast<QWidget*>(cancel_)})
        w->setEnabled(!busy_);
    submit_->setEnabled(!busy_);
    submit_->setBusy(busy_);
    rendering_ = false;
}

void CreateReportDialog::setType(const QString& type) {
    type_ = type.isEmpty() ? u"all"_s : type;
    render();
}

void CreateReportDialog::setFormat(const QString& format) {
    format_ = format.isEmpty() ? u"pdf"_s : format;
    render();
}

void CreateReportDialog::setFrom(std::optional<QDate> day) {
    from_ = day;
    render();
}

void CreateReportDialog::setTo(std::optional<QDate> day) {
    to_ = day;
    render();
}

void CreateReportDialog::setCurrency(std::optional<qint64> id) {
    if (id) currencyId_ = id;
    render();
}

void CreateReportDialog::submit() {
    if (busy_) return;
    if (!from_) {
        errorText_ = l10n::tr(u"Сначала выберите начальную дату", u"Avval boshlang'ich sanani tanlang");
        render();
        return;
    }
    if (!to_ || *to_ < *from_) {
        errorText_ = l10n::tr(u"Дата окончания должна быть позже даты начала",
                              u"Tugash sanasi boshlang'ich sanadan keyin bo'lishi kerak");
        render();
        return;
    }
    busy_ = true;
    errorText_.reset();
    render();
    ReportDraft report;
    report.clientId = clientId_;
    report.fromDate = *from_;
    report.toDate = *to_;
    report.type = type_;
    report.currencyId = currencyId_;
    report.format = format_;
    spawn(runSubmit(QPointer<CreateReportDialog>(this), std::move(report)), this);
}

QCoro::Task<void> CreateReportDialog::runSubmit(QPointer<CreateReportDialog> self, ReportDraft report) {
    ProviderContainer& container = self->container_;
    const ProfileWriteOutcome outcome = co_await createClientReport(container, std::move(report));
    if (!self) co_return;
    if (!outcome.done()) {
        self->busy_ = false;
        if (outcome.failure) self->errorText_ = outcome.failure->message;
        self->render();
        co_return;
    }
    QWidget* anchor = self->anchor();
    self->closeDialog();
    showSuccess(anchor, l10n::tr(u"Отчёт успешно создан", u"Hisobot mavaffaqiyatli yaratildi"));
}

// ---- details

ReportDetailsDialog::ReportDetailsDialog(ProviderContainer& container, qint64 reportId, ClientReport report,
                                         QWidget* parent)
    : DialogContent(parent), container_(container), reportId_(reportId), listed_(std::move(report)) {
    setObjectName(u"reportDetailsDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    title_ = plainLabel(u"dialogTitle"_s, this);
    spinner_ = new Spinner(18, 2, {}, this);
    refresh_ = iconButton(icons::refresh, u"reportDetailsRefresh"_s, this);
    head->addWidget(title_);
    head->addWidget(spinner_);
    head->addStretch(1);
    head->addWidget(refresh_);
    column->addLayout(head);
    rowsSlot_ = new QVBoxLayout;
    rowsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rowsSlot_);
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"reportDetailsError"_s);
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = new AppButton(QString(), AppButton::Variant::Text, this);
    close_->setObjectName(u"reportClose"_s);
    download_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    download_->setObjectName(u"reportDownload"_s);
    download_->setIcon(glyphIcon(0xe2c4, Qt::white, 18));
    buttons->addWidget(close_);
    buttons->addWidget(download_);
    column->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(download_, &QPushButton::clicked, this, &ReportDetailsDialog::download);
    connect(refresh_, &QToolButton::clicked, this, [this] {
        container_.invalidate(reportByIdProvider(reportId_));
        container_.invalidate(clientReportsProvider);
    });
    subscriptions_ += container_.listen(reportByIdProvider(reportId_), [this] { render(); });
    retranslate();
}

ReportDetailsDialog::~ReportDetailsDialog() = default;

ClientReport ReportDetailsDialog::shown() const {
    const AsyncValue<ClientReport> loaded = container_.read(reportByIdProvider(reportId_));
    return loaded.hasValue() ? loaded.value() : listed_;
}

void ReportDetailsDialog::retranslate() {
    title_->setText(l10n::tr(u"Детали отчёта", u"Hisobot tafsilotlari"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    download_->setText(l10n::tr(u"Скачать", u"Yuklab olish"));
    render();
}

void ReportDetailsDialog::render() {
    const AsyncValue<ClientReport> loaded = container_.read(reportByIdProvider(reportId_));
    const ClientReport report = shown();
    spinner_->setVisible(loaded.isLoading());
    if (rowsContent_) rowsContent_->deleteLater();
    rowsContent_ = new QWidget(this);
    rowsSlot_->addWidget(rowsContent_);
    auto* column = new QVBoxLayout(rowsContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rows_.clear();
    const auto info = [&](const QString& label, const QString& value) {
        column->addWidget(new InfoRow(label, value, std::nullopt, rowsContent_));
        rows_ << label + u": "_s + value;
    };
    info(l10n::tr(u"Клиент", u"Mijoz"),
         report.clientName && !report.clientName->isEmpty() ? *report.clientName : format::missingValue());
    info(l10n::tr(u"Тип отчёта", u"Hisobot turi"), reportstab::typeText(report));
    info(l10n::tr(u"Диапазон дат", u"Sana oralig'i"), reportstab::rangeText(report));
    info(l10n::tr(u"Формат файла", u"Fayl formati"), reportstab::formatText(report));
    info(l10n::tr(u"Дата создания", u"Yaratilgan sana"), format::formatDateTime(report.createdAt));
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 7, 0, 7);
    QLabel* statusLabel = plainLabel(u"secondary"_s, rowsContent_);
    statusLabel->setText(l10n::tr(u"Статус", u"Holati"));
    statusLabel->setFixedWidth(170);
    const StatusLabel status = reportStatusInfo(report.status);
    statusRow->addWidget(statusLabel);
    statusRow->addStretch(1);
    statusRow->addWidget(new StatusChip(status.label, status.color, std::nullopt, rowsContent_));
    column->addLayout(statusRow);
    rows_ << statusLabel->text() + u": "_s + status.label;
    error_->setVisible(loaded.hasError());
    if (loaded.hasError()) error_->setText(loaded.error().message);
    download_->setEnabled(report.status == u"ready" && !downloading_);
    download_->setBusy(downloading_);
}

void ReportDetailsDialog::download() {
    if (downloading_) return;
    downloading_ = true;
    render();
    spawn(runDownload(QPointer<ReportDetailsDialog>(this), shown()), this);
}

QCoro::Task<void> ReportDetailsDialog::runDownload(QPointer<ReportDetailsDialog> self, ClientReport report) {
    ProviderContainer& container = self->container_;
    const qint64 reportId = self->reportId_;
    QPointer<QWidget> anchor = self->anchor();
    ClientProfileRepository& repo = container.read(clientProfileRepositoryProvider);
    // Downloading ends however this does, an escaping exception included.
    struct DownloadEnd {
        QPointer<ReportDetailsDialog> dialog;
        ~DownloadEnd() {
            if (!dialog) return;
            dialog->downloading_ = false;
            dialog->render();
        }
    } end{self};
    QString url = report.downloadUrl.value_or(QString());
    if (url.isEmpty()) {
        const ApiResult<std::optional<QString>> asked = co_await repo.reportDownloadUrl(reportId);
        if (asked.isFailure()) {
            showError(anchor, asked.failure().message);
            co_return;
        }
        url = asked.data().value_or(QString());
    }
    if (url.isEmpty()) {
        showError(anchor, l10n::tr(u"Ссылка для загрузки не найдена", u"Yuklab olish havolasi topilmadi"));
        co_return;
    }
    if (!self) co_return;
    // The file takes its name and type from the report, whatever the address ends in.
    const std::optional<QString> extension = reportFileExtension(report);
    const ReportSavePicker pick = container.read(reportSavePickerProvider);
    const std::optional<QString> chosen =
        co_await pick(self, reportFileName(reportId, report), extension.value_or(QString()));
    if (!chosen || chosen->isEmpty()) {
        co_return;
    }
    QString path = *chosen;
    if (extension && QFileInfo(path).suffix().toLower() != *extension) path += u"."_s + *extension;
    const ApiResult<QString> saved = co_await repo.downloadFile(path, url);
    if (saved.isFailure()) {
        showError(anchor, saved.failure().message);
        co_return;
    }
    if (QFileInfo(path).size() <= 0) {
        showError(anchor, l10n::tr(u"Загруженный файл пуст", u"Yuklangan fayl bo'sh"));
        co_return;
    }
    showSuccess(anchor, l10n::tr(u"Файл сохранён", u"Fayl saqlandi"));
    // Only a PDF or a workbook goes to the system opener: never a file the service might have
    // made runnable.
    if (extension) container.read(urlOpenerProvider)(QUrl::fromLocalFile(path));
}

CreateReportDialog* openCreateReportDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new CreateReportDialog(container, clientId);
    host->open(dialog, {.width = 480, .maxWidth = 520});
    return dialog;
}

ReportDetailsDialog* openReportDetails(QWidget* context, ProviderContainer& container, const ClientReport& report) {
    OverlayHost* host = OverlayHost::of(context);
    if (!report.id || !host) return nullptr;
    auto* dialog = new ReportDetailsDialog(container, *report.id, report);
    host->open(dialog, {.width = 520, .maxWidth = 560});
    return dialog;
}
