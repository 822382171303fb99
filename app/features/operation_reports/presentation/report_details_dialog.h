#pragma once
// The details of one return or write-off document: its date, its status when cancelled, every
// item whatever its currency, and the document's totals.
#include "features/operation_reports/data/operation_reports_models.h"
#include "shared/widgets/dialog_plumbing.h"

class AppButton;
class QLabel;

namespace opreports {

class ReportDetailsDialog : public DialogContent {
    Q_OBJECT
public:
    ReportDetailsDialog(OperationReportRow row, QString currencyCode, QWidget* parent = nullptr);

    // Label and value of each line, in order; the totals line last, with an empty label.
    QList<std::pair<QString, QString>> lines() const;
    AppButton* closeButton() const { return close_; }

    static constexpr int contentWidth = 460;

protected:
    void retranslate() override;

private:
    OperationReportRow row_;
    QString currencyCode_;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    AppButton* close_ = nullptr;
    QList<std::pair<QString, QString>> lines_;
};

// Opens the dialog over context.
void showReportDetails(QWidget* context, const OperationReportRow& row, const QString& currencyCode);

}  // namespace opreports
