#pragma once
// The reports tab of the client page: the client's statements built by the service, page by
// page; the dialog that orders a new one; and one report's details with the download. A
// downloaded file is named from the report's format, never from the server's address, and only
// a PDF or a workbook is handed to the system opener.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/presentation/column_list.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class DateField;
class PaginationBar;
class ProviderContainer;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

QString reportTypeName(const std::optional<QString>& type);
StatusLabel reportStatusInfo(const std::optional<QString>& status);
// "pdf" or "xlsx" for the report's format (any case; "pdf" when none); none for anything else.
std::optional<QString> reportFileExtension(const ClientReport& report);
// "report_<id>.<extension>"; a format we do not know gets no extension.
QString reportFileName(qint64 reportId, const ClientReport& report);
ColumnRow reportRow(const ClientReport& report);

// Where the user saves a download: the path, or none when cancelled. A test puts its own in the
// container.
using ReportSavePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString name, QString extension)>;
extern const Provider<ReportSavePicker> reportSavePickerProvider;

class ReportsTab : public QWidget {
    Q_OBJECT
public:
    ReportsTab(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~ReportsTab() override;
    ColumnListCard* card() const { return card_; }
    PaginationBar* pager() const { return pager_; }
    QWidget* pagerLine() const { return pagerLine_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* createButton() const { return create_; }
    const QList<ClientReport>& reports() const { return reports_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    ProviderContainer& container_;
    qint64 clientId_;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* create_ = nullptr;
    ColumnListCard* card_ = nullptr;
    QWidget* pagerLine_ = nullptr;
    PaginationBar* pager_ = nullptr;
    QList<ClientReport> reports_;
    Subscriptions subscriptions_;
};

class CreateReportDialog : public DialogContent {
    Q_OBJECT
public:
    CreateReportDialog(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~CreateReportDialog() override;

    void setType(const QString& type);
    void setFormat(const QString& format);
    void setFrom(std::optional<QDate> day);
    void setTo(std::optional<QDate> day);
    void setCurrency(std::optional<qint64> id);
    std::optional<qint64> currencyId() const { return currencyId_; }
    void submit();

    QComboBox* typeBox() const { return typeBox_; }
    QComboBox* formatBox() const { return formatBox_; }
    QComboBox* currencyBox() const { return currencyBox_; }
    DateField* fromField() const { return fromField_; }
    DateField* toField() const { return toField_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* submitButton() const { return submit_; }

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runSubmit(QPointer<CreateReportDialog> self, ReportDraft report);
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    QString type_ = QStringLiteral("all");
    QString format_ = QStringLiteral("pdf");
    std::optional<qint64> currencyId_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    bool busy_ = false;
    std::optional<QString> errorText_;
    bool rendering_ = false;

    QLabel* title_ = nullptr;
    QLabel* typeHead_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    DateField* fromField_ = nullptr;
    DateField* toField_ = nullptr;
    QLabel* currencyHead_ = nullptr;
    QComboBox* currencyBox_ = nullptr;
    QLabel* formatHead_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
    Subscriptions subscriptions_;
};

class ReportDetailsDialog : public DialogContent {
    Q_OBJECT
public:
    ReportDetailsDialog(ProviderContainer& container, qint64 reportId, ClientReport report, QWidget* parent = nullptr);
    ~ReportDetailsDialog() override;

    // Each row as "label: value", top to bottom.
    QStringList rows() const { return rows_; }
    AppButton* downloadButton() const { return download_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* errorLabel() const { return error_; }
    bool isDownloading() const { return downloading_; }
    void download();

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runDownload(QPointer<ReportDetailsDialog> self, ClientReport report);
    void render();
    ClientReport shown() const;

    ProviderContainer& container_;
    qint64 reportId_;
    ClientReport listed_;
    bool downloading_ = false;
    QLabel* title_ = nullptr;
    QWidget* spinner_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    QWidget* rowsContent_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* close_ = nullptr;
    AppButton* download_ = nullptr;
    QStringList rows_;
    Subscriptions subscriptions_;
};

CreateReportDialog* openCreateReportDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
ReportDetailsDialog* openReportDetails(QWidget* context, ProviderContainer& container, const ClientReport& report);
