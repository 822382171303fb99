#pragma once
// The reports tab of a supplier's page: the reports the service made for the supplier, page by
// page; the dialog that orders a new one; and one report's details with its download. The
// service makes a report later: the list and the details show its state as of their last load,
// and nothing polls.
#include "core/state/subscription.h"
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/supplier_report_writes.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/report_download.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class CurrencyDropdown;
class DateField;
class EmptyState;
class PaginationBar;
class ProgressLine;
class ProviderContainer;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Spinner;
class SupplierReportListModel;
class TableHeaderRow;

// "Все", "Расход" for "debt" and "Приход" for "repayment"; any other kind or none as "all".
QString supplierReportTypeName(const std::optional<QString>& type);

struct SupplierReportStatusLook {
    QString label;
    QColor color;
};
// "ready", "error", and anything else (none too) as still being made.
SupplierReportStatusLook supplierReportStatus(const std::optional<QString>& status);
// The format upper-cased, or "—".
QString supplierReportFormatText(const SupplierReport& report);
// "dd.MM.yyyy — dd.MM.yyyy".
QString supplierReportRangeText(const SupplierReport& report);

class SupplierReportsTab : public QWidget {
    Q_OBJECT
public:
    SupplierReportsTab(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierReportsTab() override;

    QToolButton* refreshButton() const { return refresh_; }
    AppButton* createButton() const { return create_; }
    QListView* list() const { return list_; }
    SupplierReportListModel* model() const { return model_; }
    AsyncStack* body() const { return body_; }
    ProgressLine* progress() const { return progress_; }
    EmptyState* emptyState() const { return empty_; }
    QWidget* pagerLine() const { return pagerLine_; }
    PaginationBar* pager() const { return pager_; }
    // The details of the row's report; nothing for a report without id.
    void openRow(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();
    void reload();

    ProviderContainer& container_;
    qint64 supplierId_;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* create_ = nullptr;
    TableHeaderRow* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    AsyncStack* body_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    SupplierReportListModel* model_ = nullptr;
    QWidget* pagerLine_ = nullptr;
    PaginationBar* pager_ = nullptr;
    Subscriptions subscriptions_;
};

class SupplierCreateReportDialog : public ReportFormContent {
    Q_OBJECT
public:
    SupplierCreateReportDialog(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierCreateReportDialog() override;

    // The kinds "all", "debt", "repayment" and the formats "pdf", "xlsx", in that order.
    QList<QAbstractButton*> typeSegments() const;
    QList<QAbstractButton*> formatSegments() const;
    CurrencyDropdown* currencyDropdown() const { return currency_; }

protected:
    void retranslate() override;
    void render() override;
    void send() override;

private:
    static QCoro::Task<void> runSubmit(QPointer<SupplierCreateReportDialog> self, SupplierReportDraft draft);

    ProviderContainer& container_;
    qint64 supplierId_;
    QLabel* title_ = nullptr;
    QLabel* typeHead_ = nullptr;
    QButtonGroup* types_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QButtonGroup* formats_ = nullptr;
};

class SupplierReportDetailsDialog : public LoadedReportDetails<SupplierReport> {
    Q_OBJECT
public:
    SupplierReportDetailsDialog(ProviderContainer& container, qint64 reportId, SupplierReport report,
                                QWidget* parent = nullptr);
    ~SupplierReportDetailsDialog() override;

protected:
    void retranslate() override;
    void render() override;
    QCoro::Task<void> downloadSteps() override;

private:
    qint64 reportId_;
};

SupplierCreateReportDialog* openSupplierCreateReportDialog(QWidget* context, ProviderContainer& container,
                                                           qint64 supplierId);
SupplierReportDetailsDialog* openSupplierReportDetails(QWidget* context, ProviderContainer& container,
                                                       const SupplierReport& report);
