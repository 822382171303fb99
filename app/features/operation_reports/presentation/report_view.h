#pragma once
// One report on screen, bound to its holder in operationReportProvider: the toolbar, the chip
// of the payment filter, the summaries, and the table that pages in further rows when
// scrolled near its end or by its "load more" row. A sale opens its receipt, a document its
// details.
#include "core/state/subscription.h"
#include "features/operation_reports/operation_reports_controller.h"

#include <QtWidgets/QWidget>

class AppButton;
class ErrorView;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Spinner;
class TableHeaderRow;

namespace opreports {

class ReportSummary;
class ReportTableModel;
class ReportToolbar;

class ReportView : public QWidget {
    Q_OBJECT
public:
    ReportView(ProviderContainer& container, ReportKey key, bool showSegment, QWidget* parent = nullptr);
    ~ReportView() override;

    const ReportKey& key() const { return key_; }
    OperationReportState state() const;
    OperationReportController& controller() const;
    // The code amounts without their own currency are shown in.
    QString currencyCode() const;

    ReportToolbar* toolbar() const { return toolbar_; }
    AppButton* filterChip() const { return filterChip_; }
    AppButton* filterClear() const { return filterClear_; }
    QList<ReportSummary*> summaries() const { return summaries_; }
    QStackedWidget* body() const { return body_; }
    Spinner* spinner() const { return spinner_; }
    ErrorView* errorView() const { return error_; }
    QLabel* emptyLabel() const { return empty_; }
    QListView* list() const { return list_; }
    ReportTableModel* model() const { return model_; }
    TableHeaderRow* header() const { return header_; }

    // What a click on a list row does.
    void openRow(int row);

    // The fold of a short page: the cards in one low row, lower rows, less space between.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    static constexpr int loadAheadPx = 200;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderSummaries(const OperationReportState& s, const QString& code);
    void retranslate();
    void maybeLoadMore();

    ProviderContainer& container_;
    const ReportKey key_;
    bool compact_ = false;
    // A short window: the table's head is lower.
    bool folded_ = false;
    QVBoxLayout* column_ = nullptr;
    class ReportRowDelegate* delegate_ = nullptr;
    ReportToolbar* toolbar_ = nullptr;
    QWidget* filterRow_ = nullptr;
    AppButton* filterChip_ = nullptr;
    AppButton* filterClear_ = nullptr;
    QWidget* summaryBox_ = nullptr;
    QScrollArea* summaryArea_ = nullptr;
    void fitSummaryArea();
    QVBoxLayout* summaryColumn_ = nullptr;
    QList<ReportSummary*> summaries_;
    QString summariesShown_;
    TableHeaderRow* header_ = nullptr;
    std::optional<OperationReportType> headerType_;
    QStackedWidget* body_ = nullptr;
    Spinner* spinner_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    ReportTableModel* model_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace opreports
