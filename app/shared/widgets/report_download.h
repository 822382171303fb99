#pragma once
// What the report screens of the ledgers share: the new report's form, the frame of one report's
// details, and saving a report the service built: the user picks where, the file is fetched
// there, an empty file is reported, and only a PDF or a workbook goes to the system opener. The
// file's name and type come from the report's format, never from the address the service gave:
// a name taken from the address keeps its stem only, without path characters.
#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QToolButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class DateField;
class QHBoxLayout;
class ProviderContainer;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Spinner;

// Where the user saves a download (parent, proposed name, extension): the path, or none when
// cancelled. A test puts its own in the container.
using ReportSavePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString name, QString extension)>;
extern const Provider<ReportSavePicker> reportSavePickerProvider;

// "pdf" or "xlsx" for a format in any case, blanks around it ignored; "pdf" for none or a blank
// one; none for any other format.
std::optional<QString> reportFileExtension(const std::optional<QString>& format);

// text without path separators, characters Windows refuses in names, control characters and
// leading or trailing dots and blanks: what is left may be a file name in a folder the user chose.
QString reportSafeFileStem(const QString& text);

// stem "." extension; the stem alone without an extension.
QString reportFileName(const QString& stem, const std::optional<QString>& extension);

// When the address's last path segment has a ".", the stem before its last "." (made safe, see
// above) with extension; otherwise, or when nothing safe is left of it, fallbackStem with it.
QString reportFileNameFromUrl(const QString& url, const QString& fallbackStem, const std::optional<QString>& extension);

// Whether a saved file may be handed to the system opener: it ends in .pdf or .xlsx.
bool reportFileOpens(const QString& path);

struct ReportSaveOutcome {
    enum class Status { saved, cancelled, failed, empty, abandoned };
    Status status = Status::saved;
    QString path;                       // saved and empty: where the file is
    std::optional<ApiFailure> failure;  // failed
};

// Fetches the file at url into path; its success value is the path.
using ReportFetch = std::function<QCoro::Task<ApiResult<QString>>(QString path, QString url)>;

// The picker opens over owner on suggestedName; a chosen path without the extension gets it.
// The file is fetched there, and then, unless owner was closed meanwhile (abandoned: nothing
// more is said), the user hears on toastContext: "Файл сохранён" and the file opens when it is
// a PDF or a workbook, "Загруженный файл пуст" for an empty file (which stays), or the
// failure's message.
QCoro::Task<ReportSaveOutcome> saveReportFile(ProviderContainer& container, QPointer<QWidget> owner,
                                              QPointer<QWidget> toastContext, QString suggestedName,
                                              std::optional<QString> extension, QString url, ReportFetch fetch);

// What a new report's dialog holds while it is filled in and sent.
struct ReportForm {
    QString type = QStringLiteral("all");
    QString format = QStringLiteral("pdf");
    std::optional<qint64> currencyId;
    std::optional<QDate> from;
    std::optional<QDate> to;
    bool busy = false;
    std::optional<QString> error;

    // Before sending: false with the period's problem as the error (no from date; no to date or
    // one before the from date, the same day being a period of one day), else true, busy and
    // without an error.
    bool start();
    // A refusal: not busy, and its message as the error; what was entered stays.
    void refused(const std::optional<ApiFailure>& failure);
};

// The dialog of a new report: the period's two fields (the from date at the latest today, the
// to date from the from date on, both clearable), the error line, and "Cancel" and a submit
// button with its spinner, all disabled while the report is sent. The subclass places the
// rows, adds its own choices and sends; submit() checks the period first.
class ReportFormContent : public DialogContent {
public:
    explicit ReportFormContent(QWidget* parent = nullptr);
    ~ReportFormContent() override;

    void setFrom(std::optional<QDate> day);
    void setTo(std::optional<QDate> day);
    void submit();

    const ReportForm& form() const { return form_; }
    DateField* fromField() const { return fromField_; }
    DateField* toField() const { return toField_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* submitButton() const { return submit_; }

protected:
    // The two date fields, side by side; the error line; the buttons.
    QHBoxLayout* datesRow() const { return dates_; }
    QHBoxLayout* actionsRow() const { return actions_; }
    void setFormTexts(const QString& from, const QString& to, const QString& cancel, const QString& submit);
    // Shows form_ in the shared widgets; the subclass's render() calls it.
    void renderForm();
    virtual void render() = 0;
    // form_ holds a good period and is busy; the subclass sends it and calls sent().
    virtual void send() = 0;
    // After the write: a refusal's message in the form, or the dialog closes and "Отчёт успешно
    // создан" shows where it was opened.
    void sent(bool done, const std::optional<ApiFailure>& failure);

    ReportForm form_;

private:
    DateField* fromField_ = nullptr;
    DateField* toField_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
    QHBoxLayout* dates_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
};

// The frame of one report's details dialog: the title with a small spinner while the report
// loads and a refresh button, label and value rows ending in the status chip, a note in the
// error colour, then "Close" and a filled "Download" that shows its spinner while the download
// runs. The dialog fills it in; one download runs at a time and ends however its steps end.
class ReportDetailsContent : public DialogContent {
public:
    explicit ReportDetailsContent(QWidget* parent = nullptr);
    ~ReportDetailsContent() override;

    // Each row as "label: value", top to bottom, the status last.
    QStringList rows() const { return rows_; }
    AppButton* downloadButton() const { return download_; }
    AppButton* closeButton() const { return close_; }
    QToolButton* refreshButton() const { return refresh_; }
    Spinner* loadingSpinner() const { return spinner_; }
    QLabel* errorLabel() const { return error_; }
    bool isDownloading() const { return downloading_; }
    void download();

protected:
    struct Row {
        QString label;
        QString value;
    };
    struct Shown {
        QList<Row> rows;
        QString statusLabel;
        QString status;
        QColor statusColor;
        QString note;  // under the rows when not empty
        bool loading = false;
        bool downloadable = false;  // "Download" is enabled while no download runs
    };
    void setFrameTexts(const QString& title, const QString& refreshTip, const QString& close, const QString& download);
    void showReport(const Shown& shown);
    // Sets what showReport() shows; called again when a download starts and ends.
    virtual void render() = 0;
    // The download itself; it must not touch the dialog after an await without checking it.
    virtual QCoro::Task<void> downloadSteps() = 0;

private:
    static QCoro::Task<void> runDownload(QPointer<ReportDetailsContent> self, QCoro::Task<void> steps);

    bool downloading_ = false;
    QLabel* title_ = nullptr;
    Spinner* spinner_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    QWidget* rowsContent_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* close_ = nullptr;
    AppButton* download_ = nullptr;
    QStringList rows_;
};

// The details of one report as the loader gives it, the listed copy until then and when loading
// it failed; the refresh loads it again and calls reloadLists.
template <class Report>
class LoadedReportDetails : public ReportDetailsContent {
public:
    LoadedReportDetails(ProviderContainer& container, FutureProvider<Report> loader, Report listed,
                        std::function<void()> reloadLists, QWidget* parent = nullptr)
        : ReportDetailsContent(parent),
          container_(container),
          loader_(std::move(loader)),
          listed_(std::move(listed)),
          reloadLists_(std::move(reloadLists)) {
        connect(refreshButton(), &QToolButton::clicked, this, [this] {
            container_.invalidate(loader_);
            reloadLists_();
        });
        subscriptions_ += container_.listen(loader_, [this] { render(); });
    }

protected:
    AsyncValue<Report> loaded() const { return container_.read(loader_); }
    Report shown() const {
        const AsyncValue<Report> value = loaded();
        return value.hasValue() ? value.value() : listed_;
    }

    ProviderContainer& container_;

private:
    FutureProvider<Report> loader_;
    Report listed_;
    std::function<void()> reloadLists_;
    Subscriptions subscriptions_;
};
