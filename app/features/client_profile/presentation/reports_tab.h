/*
 * Declares a list widget and two dialogs that work on the same ProviderContainer, along with the
 * helpers that turn a report into text and a row. The container is held by reference, so it must
 * outlive each of them. The tab opens both dialogs through the free functions at the end and gets
 * nothing back from them: what they change reaches it through the providers.
 */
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
#include "shared/widgets/report_download.h"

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

// These three depend only on their argument and the current language, so they can be checked
// without a widget.
QString reportTypeName(const std::optional<QString>& type);
StatusLabel reportStatusInfo(const std::optional<QString>& status);
ColumnRow reportRow(const ClientReport& report);

// Child widgets are exposed through plain getters; the pointers belong to the Qt parent tree and
// die with the tab.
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
    // The reports behind the visible rows, in the same order; empty while nothing is loaded.
    QList<ClientReport> reports_;
    Subscriptions subscriptions_;
};

// The base class supplies the dates, the error label and the submit step; this class adds type,
// currency and format, and fills in send().
class CreateReportDialog : public ReportFormContent {
    Q_OBJECT
public:
    CreateReportDialog(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~CreateReportDialog() override;

    // The setters change the form and redraw, so code and user clicks take the same path.
    void setType(const QString& type);
    void setFormat(const QString& format);
    void setCurrency(std::optional<qint64> id);
    std::optional<qint64> currencyId() const { return form_.currencyId; }

    QComboBox* typeBox() const { return typeBox_; }
    QComboBox* formatBox() const { return formatBox_; }
    QComboBox* currencyBox() const { return currencyBox_; }

protected:
    void retranslate() override;
    void render() override;
    void send() override;

private:
    static QCoro::Task<void> runSubmit(QPointer<CreateReportDialog> self, ReportDraft report);

    ProviderContainer& container_;
    qint64 clientId_;
    // True while render() is refilling the boxes; it stops a nested redraw.
    bool rendering_ = false;

    QLabel* title_ = nullptr;
    QLabel* typeHead_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLabel* currencyHead_ = nullptr;
    QComboBox* currencyBox_ = nullptr;
    QLabel* formatHead_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    Subscriptions subscriptions_;
};

// Works by report id alone and needs no client id.
class ReportDetailsDialog : public LoadedReportDetails<ClientReport> {
    Q_OBJECT
public:
    ReportDetailsDialog(ProviderContainer& container, qint64 reportId, ClientReport report, QWidget* parent = nullptr);
    ~ReportDetailsDialog() override;

protected:
    void retranslate() override;
    void render() override;
    QCoro::Task<void> downloadSteps() override;

private:
    // Used to ask for the download address and to name the file.
    qint64 reportId_;
};

// Both functions may return null, so check the result before using it.
CreateReportDialog* openCreateReportDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
ReportDetailsDialog* openReportDetails(QWidget* context, ProviderContainer& container, const ClientReport& report);
