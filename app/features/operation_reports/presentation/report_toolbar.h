#pragma once
// A report's toolbar: the return direction (when both are open), the period's days, the
// currency choice (the sales options, else the catalogue with two or more currencies) and
// refresh; under it the seven period chips, the custom one opening the range picker. On a short
// window the chips fold into one button on the toolbar's line that drops them as a menu.
#include "core/shop/shop_models.h"
#include "features/operation_reports/operation_reports_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace opreports {

// The custom chip's label: the picked days while custom has them.
QString reportPeriodChipLabel(FeedPeriod period, const std::optional<FeedDateRange>& range);
// What the range picker preselects: the current days, each moved back to today when later.
FeedDateRange reportPickerPreselection(const FeedDateRange& current, QDate today);
inline const QDate reportPickerFirstDay{2000, 1, 1};

class ReportToolbar : public QWidget {
    Q_OBJECT
public:
    ReportToolbar(ProviderContainer& container, ReportKey key, bool showSegment, QWidget* parent = nullptr);

    void setState(const OperationReportState& state, const QList<Currency>& catalogue, QDate today);

    AppButton* segment(OperationReportType type) const;
    QLabel* rangeLabel() const { return range_; }
    QComboBox* currencyChoice() const { return currency_; }
    QWidget* currencyBox() const { return currencyBox_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* chip(FeedPeriod period) const { return chips_[int(period)]; }
    // The folded chips: the period shown, its menu the periods.
    AppButton* periodMenuButton() const { return periodButton_; }
    // Whether the currency choice lists the sales options (else the catalogue).
    bool listsOptions() const { return listsOptions_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    OperationReportController& controller() const;
    void select(FeedPeriod period);
    static QCoro::Task<void> pickRange(QPointer<ReportToolbar> self);
    void retranslate();
    void render();

    ProviderContainer& container_;
    ReportKey key_;
    AppButton* customer_ = nullptr;
    AppButton* supplier_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* range_ = nullptr;
    QWidget* currencyBox_ = nullptr;
    QLabel* currencyLabel_ = nullptr;
    QComboBox* currency_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* chips_[7] = {};
    QWidget* chipsRow_ = nullptr;
    AppButton* periodButton_ = nullptr;
    QMenu* periodMenu_ = nullptr;
    OperationReportState state_;
    QList<Currency> catalogue_;
    QDate today_;
    bool listsOptions_ = false;
};

}  // namespace opreports
