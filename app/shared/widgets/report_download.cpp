/*
 * Saves a report file where the user chooses, and gives two kinds of dialog their shared
 * behaviour: one asks for a new report, the other shows a report and downloads its file. A save
 * goes through the picker, the fetch and a size check, and looks again whether its owner is still
 * open before it goes on or speaks. Both dialogs change their state first and then call the
 * subclass's render(), which brings the widgets in line with it. A submit or a download raises its
 * busy flag before any work begins, and that flag turns away a second start.
 */
#include "shared/widgets/report_download.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/icons.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

const Provider<ReportSavePicker> reportSavePickerProvider([](Ref) -> ReportSavePicker {
    // The title is translated on each call, so it follows the language in use when the picker
    // opens.
    return [](QWidget* parent, QString name, QString extension) {
        return uploads::pickSavePath(parent, l10n::tr(u"Скачать", u"Yuklab olish"), std::move(name),
                                     std::move(extension));
    };
});

std::optional<QString> reportFileExtension(const std::optional<QString>& format) {
    const QString f = format.value_or(QString()).trimmed().toLower();
    if (f.isEmpty() || f == u"pdf") return u"pdf"_s;
    if (f == u"xlsx") return f;
    return std::nullopt;
}

QString reportSafeFileStem(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Format characters are invisible marks such as the right-to-left override, which can make
        // a name read differently from what it is.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (QStringView(u"/\\:*?\"<>|").contains(c)) continue;
        out += c;
    }
    // "..", a hidden name, or one Windows would cut at its end.
    qsizetype start = 0, end = out.size();
    while (start < end && (out[start] == u'.' || out[start].isSpace())) ++start;
    while (end > start && (out[end - 1] == u'.' || out[end - 1].isSpace())) --end;
    // " ..report. " becomes "report". Text made only of dots and blanks becomes empty, so a caller
    // needs a name to fall back on.
    return out.mid(start, end - start);
}

QString reportFileName(const QString& stem, const std::optional<QString>& extension) {
    return extension ? stem + u'.' + *extension : stem;
}

QString reportFileNameFromUrl(const QString& url, const QString& fallbackStem,
                              const std::optional<QString>& extension) {
    // The segment as the address spells it, decoded only once split off: an encoded "/" is no
    // separator but a character to drop.
    const QString path = QUrl(url).path(QUrl::FullyEncoded);
    // "a%2Fb.xlsx" stays one segment and decodes to "a/b.xlsx"; the stem then loses its slash, and
    // with the extension pdf the name is "ab.pdf".
    const QString segment = QUrl::fromPercentEncoding(path.section(u'/', -1).toUtf8());
    if (segment.contains(u'.')) {
        // Everything before the last point: "may.final.xlsx" gives "may.final", while ".pdf" gives
        // nothing and leads to the fallback.
        const QString stem = reportSafeFileStem(segment.section(u'.', 0, -2));
        if (!stem.isEmpty()) return reportFileName(stem, extension);
    }
    return reportFileName(fallbackStem, extension);
}

bool reportFileOpens(const QString& path) {
    // Only what follows the last point counts, so "a.pdf.exe" does not open.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"pdf" || suffix == u"xlsx";
}

namespace {
// Gone, or a dialog's content whose dialog closed: nothing more is said there.
bool reportOwnerGone(const QPointer<QWidget>& owner) {
    // The pointer turns null when the widget is destroyed. A dialog's content can still exist
    // after its dialog closed, hence the second check; an owner of another kind counts as present
    // while it lives.
    if (!owner) return true;
    const auto* content = dynamic_cast<const DialogContent*>(owner.data());
    return content && content->hasClosed();
}
}  // namespace

// The container is held by reference across the waits, so it must outlive the task; the other
// arguments are the coroutine's own copies.
QCoro::Task<ReportSaveOutcome> saveReportFile(ProviderContainer& container, QPointer<QWidget> owner,
                                              QPointer<QWidget> toastContext, QString suggestedName,
                                              std::optional<QString> extension, QString url, ReportFetch fetch) {
    using Status = ReportSaveOutcome::Status;
    if (reportOwnerGone(owner)) co_return ReportSaveOutcome{.status = Status::abandoned};
    // A copy kept in the coroutine's frame, so the callable and its captures last as long as the
    // picking.
    const ReportSavePicker pick = container.read(reportSavePickerProvider);
    auto picking = pick(owner, std::move(suggestedName), extension.value_or(QString()));
    const std::optional<QString> chosen = co_await std::move(picking);
    if (!chosen || chosen->isEmpty()) co_return ReportSaveOutcome{.status = Status::cancelled};
    QString path = *chosen;
    // With pdf, "may" becomes "may.pdf", "may.xlsx" becomes "may.xlsx.pdf" and "may.PDF" stays.
    // Only the chosen suffix is lowered, so extension must come in lower case, as
    // reportFileExtension gives it.
    if (extension && QFileInfo(path).suffix().toLower() != *extension) path += u'.' + *extension;
    if (reportOwnerGone(owner)) co_return ReportSaveOutcome{.status = Status::abandoned, .path = path};
    // path is copied, not moved, because the checks and the outcome below still need it.
    auto fetching = fetch(path, std::move(url));
    const ApiResult<QString> saved = co_await std::move(fetching);
    // Comes before the failure check, so a closed owner gets no error message either; this outcome
    // does not tell whether the fetch succeeded.
    if (reportOwnerGone(owner)) co_return ReportSaveOutcome{.status = Status::abandoned, .path = path};
    if (saved.isFailure()) {
        showError(toastContext, saved.failure().message);
        co_return ReportSaveOutcome{.status = Status::failed, .path = path, .failure = saved.failure()};
    }
    // QFileInfo gives size 0 for a missing file too, so a fetch that reports success but leaves no
    // file also ends here.
    if (QFileInfo(path).size() <= 0) {
        showError(toastContext, l10n::tr(u"Загруженный файл пуст", u"Yuklangan fayl bo'sh"));
        co_return ReportSaveOutcome{.status = Status::empty, .path = path};
    }
    showSuccess(toastContext, l10n::tr(u"Файл сохранён", u"Fayl saqlandi"));
    // Never a file the service might have made runnable.
    if (reportFileOpens(path)) container.read(urlOpenerProvider)(QUrl::fromLocalFile(path));
    co_return ReportSaveOutcome{.status = Status::saved, .path = path};
}

bool ReportForm::start() {
    if (!from)
        error = l10n::tr(u"Сначала выберите начальную дату", u"Avval boshlang'ich sanani tanlang");
    else if (!to || *to < *from)
        error = l10n::tr(u"Дата окончания должна быть позже даты начала",
                         u"Tugash sanasi boshlang'ich sanadan keyin bo'lishi kerak");
    else
        error.reset();
    // busy stays on after a good check: refused() turns it off, and a success closes the dialog
    // instead.
    busy = !error;
    return busy;
}

void ReportForm::refused(const std::optional<ApiFailure>& failure) {
    busy = false;
    // Without a failure the error stays as start() left it, which is none, so the form just
    // becomes usable again.
    if (failure) error = failure->message;
}

// ---- the form

ReportFormContent::ReportFormContent(QWidget* parent) : DialogContent(parent) {
    // The overlay host's clock, not the system's, decides what today is. The constructor must not
    // call render(), which is pure virtual here; the first call is the subclass's, once it is
    // built.
    const QDate today = OverlayHost::clockFor(this).now().date();
    fromField_ = new DateField(
        QString(), std::nullopt, [this](std::optional<QDate> d) { setFrom(d); }, std::nullopt, today, true, this);
    fromField_->setObjectName(u"reportFrom"_s);
    toField_ = new DateField(
        QString(), std::nullopt, [this](std::optional<QDate> d) { setTo(d); }, std::nullopt, std::nullopt, true, this);
    toField_->setObjectName(u"reportTo"_s);
    // Made without a parent: no layout owns this row until the subclass adds it to its own.
    dates_ = new QHBoxLayout;
    dates_->setSpacing(12);
    dates_->addWidget(fromField_, 1);
    dates_->addWidget(toField_, 1);
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"reportError"_s);
    const DialogActionRow actions = dialogActionRow(this, u"reportSubmit"_s);
    cancel_ = actions.cancel;
    submit_ = actions.primary;
    actions_ = actions.row;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
}

ReportFormContent::~ReportFormContent() = default;

void ReportFormContent::setFormTexts(const QString& from, const QString& to, const QString& cancel,
                                     const QString& submit) {
    fromField_->setLabel(from);
    toField_->setLabel(to);
    cancel_->setText(cancel);
    submit_->setText(submit);
}

void ReportFormContent::renderForm() {
    fromField_->setValue(form_.from);
    toField_->setValue(form_.to);
    // A from date can still be moved past a to date already chosen, so start() compares the two
    // again.
    toField_->setFirstDate(form_.from);
    error_->setVisible(form_.error.has_value());
    error_->setText(form_.error.value_or(QString()));
    // The casts give the list one element type; the loop could not deduce it from different
    // pointer types.
    for (QWidget* w : {static_cast<QWidget*>(fromField_), static_cast<QWidget*>(toField_),
                       static_cast<QWidget*>(cancel_), static_cast<QWidget*>(submit_)})
        w->setEnabled(!form_.busy);
    submit_->setBusy(form_.busy);
}

// A new date does not clear an error already shown; the next submit() checks again and replaces or
// removes it.
void ReportFormContent::setFrom(std::optional<QDate> day) {
    form_.from = day;
    render();
}

void ReportFormContent::setTo(std::optional<QDate> day) {
    form_.to = day;
    render();
}

void ReportFormContent::submit() {
    if (form_.busy) return;
    const bool sending = form_.start();
    // Drawn before sending, so the fields are locked while the request runs, and a failed check
    // shows its error. send() comes last because it may lead to sent(), which can close the
    // dialog.
    render();
    if (sending) send();
}

void ReportFormContent::sent(bool done, const std::optional<ApiFailure>& failure) {
    if (!done) {
        form_.refused(failure);
        render();
        return;
    }
    // Asked for while the dialog is still open; the message belongs on the widget it was opened
    // from, not on the closing dialog.
    QWidget* anchor = this->anchor();
    closeDialog();
    showSuccess(anchor, l10n::tr(u"Отчёт успешно создан", u"Hisobot mavaffaqiyatli yaratildi"));
}

// ---- the details frame

ReportDetailsContent::ReportDetailsContent(QWidget* parent) : DialogContent(parent) {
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
    // Holds the place of the rows between the heading and the note; showReport() puts a new widget
    // into it each time.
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
    download_->setIcon(glyphIcon(icons::download, Qt::white, 18));
    buttons->addWidget(close_);
    buttons->addWidget(download_);
    column->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(download_, &QPushButton::clicked, this, [this] { download(); });
}

ReportDetailsContent::~ReportDetailsContent() = default;

void ReportDetailsContent::setFrameTexts(const QString& title, const QString& refreshTip, const QString& close,
                                         const QString& download) {
    title_->setText(title);
    refresh_->setToolTip(refreshTip);
    close_->setText(close);
    download_->setText(download);
}

void ReportDetailsContent::showReport(const Shown& shown) {
    spinner_->setVisible(shown.loading);
    // Deleting the widget takes its rows and layout along and frees its place in the slot; on the
    // first call the pointer is null and nothing happens. As this happens at once, showReport()
    // must not run from a signal of a widget inside it.
    delete rowsContent_;
    rowsContent_ = new QWidget(this);
    rowsSlot_->addWidget(rowsContent_);
    auto* column = new QVBoxLayout(rowsContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rows_.clear();
    for (const Row& row : shown.rows) {
        column->addWidget(new InfoRow(row.label, row.value, std::nullopt, rowsContent_));
        // The same rows as text for rows(): the label "Amount" and the value "5" give "Amount: 5".
        rows_ << row.label + u": "_s + row.value;
    }
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 7, 0, 7);
    QLabel* statusLabel = plainLabel(u"secondary"_s, rowsContent_);
    statusLabel->setText(shown.statusLabel);
    statusLabel->setFixedWidth(170);
    statusRow->addWidget(statusLabel);
    statusRow->addStretch(1);
    statusRow->addWidget(new StatusChip(shown.status, shown.statusColor, std::nullopt, rowsContent_));
    column->addLayout(statusRow);
    rows_ << shown.statusLabel + u": "_s + shown.status;
    error_->setVisible(!shown.note.isEmpty());
    error_->setText(shown.note);
    // Both lines read downloading_, so a redraw in mid-download, such as after a refresh, keeps
    // the button locked and its spinner on.
    download_->setEnabled(shown.downloadable && !downloading_);
    download_->setBusy(downloading_);
}

void ReportDetailsContent::download() {
    if (downloading_) return;
    // Set before the redraw and before the steps begin, so the button locks at once and a second
    // call returns above.
    downloading_ = true;
    render();
    // downloadSteps() is called here, while the dialog surely exists; runDownload is static and
    // reaches the dialog only through its guarded pointer.
    spawn(runDownload(QPointer<ReportDetailsContent>(this), downloadSteps()), this);
}

QCoro::Task<void> ReportDetailsContent::runDownload(QPointer<ReportDetailsContent> self, QCoro::Task<void> steps) {
    // The download ends however its steps end, an escaping exception included.
    struct DownloadEnd {
        QPointer<ReportDetailsContent> dialog;
        ~DownloadEnd() {
            // The dialog may have been destroyed while the steps ran; there is no flag to clear
            // then.
            if (!dialog) return;
            dialog->downloading_ = false;
            // render() runs inside a destructor here, so an exception leaving it would end the
            // program.
            dialog->render();
        }
    } end{self};
    // end lives until this wait is over, so downloading_ stays set throughout; an exception from
    // the steps clears it on its way out and then passes on.
    co_await std::move(steps);
}
