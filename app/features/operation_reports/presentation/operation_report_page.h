#pragma once
// The reports page: in its sales-history form the sales report alone, else tabs for sales,
// returns and write-offs as far as the user's report rights go. A spinner while the rights
// load, their failure with a retry, the lock without them. Another shop builds the reports
// anew.
#include "core/state/subscription.h"
#include "features/operation_reports/operation_reports_controller.h"

#include <QtWidgets/QWidget>

class ErrorView;
class NoAccessView;
class PageFold;
class PageTabBar;
class ProviderContainer;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class Spinner;

namespace opreports {

class ReportView;

struct OperationReportPageArgs {
    OperationReportTab tab = OperationReportTab::sales;
    bool salesHistory = false;
    std::optional<OperationReportType> returnType;
    FeedPeriod period = FeedPeriod::thisMonth;
    bool operator==(const OperationReportPageArgs&) const = default;
};

// What the tabs are and how each opens, by the rights.
struct ReportTabsPlan {
    QList<OperationReportTab> tabs;
    int first = 0;  // index into tabs
    OperationReportType returnType = OperationReportType::customerReturn;
    bool showSegment = false;
    // The view of a tab: the page's period on the requested tab, this month on the others.
    ReportKey keyOf(OperationReportTab tab) const;
    OperationReportTab requested = OperationReportTab::sales;
    FeedPeriod period = FeedPeriod::thisMonth;
};
ReportTabsPlan reportTabsPlan(const OperationReportsAccess& access, OperationReportTab requested,
                              std::optional<OperationReportType> returnType, FeedPeriod period);

class ReportTabs : public QWidget {
    Q_OBJECT
public:
    ReportTabs(ProviderContainer& container, ReportTabsPlan plan, QWidget* parent = nullptr);
    ~ReportTabs() override;

    const ReportTabsPlan& plan() const { return plan_; }
    PageTabBar* tabBar() const { return tabs_; }
    // Puts the tab bar at the end of line (the page's title line on a short window), or back
    // above the views for none.
    void moveTabBar(QBoxLayout* line);
    // The view of a tab once it has been shown.
    ReportView* view(OperationReportTab tab) const;
    ReportView* currentView() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void show(int index);
    void retranslate();

    ProviderContainer& container_;
    ReportTabsPlan plan_;
    QVBoxLayout* column_;
    PageTabBar* tabs_;
    QStackedWidget* stack_;
    QList<ReportView*> views_;
};

class OperationReportPage : public QWidget {
    Q_OBJECT
public:
    OperationReportPage(ProviderContainer& container, OperationReportPageArgs args, QWidget* parent = nullptr);
    ~OperationReportPage() override;

    const OperationReportPageArgs& args() const { return args_; }
    QLabel* title() const { return title_; }
    QLabel* shopName() const { return shop_; }
    QStackedWidget* body() const { return body_; }
    Spinner* spinner() const { return spinner_; }
    ErrorView* errorView() const { return error_; }
    NoAccessView* noAccess() const { return noAccess_; }
    // The tabs of the operation-reports form, or the one view of the sales-history form.
    ReportTabs* tabs() const { return tabs_; }
    ReportView* salesView() const { return salesView_; }
    ReportView* currentView() const;

    // Below this height the page folds: thinner margins, the summary's cards in one low row and
    // lower table rows, so that the table keeps its room at the smallest window.
    static constexpr int compactBelowHeight = 740;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void retranslate();
    void applyCompact();
    // On a short window the title is lower and the tabs stand on its line.
    void placeTabs();

    ProviderContainer& container_;
    OperationReportPageArgs args_;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* titleLine_ = nullptr;
    bool compact_ = false;
    PageFold* fold_ = nullptr;
    QLabel* title_;
    QLabel* shop_;
    QStackedWidget* body_;
    Spinner* spinner_;
    ErrorView* error_;
    NoAccessView* noAccess_;
    ReportTabs* tabs_ = nullptr;
    ReportView* salesView_ = nullptr;
    QString builtFor_;
    Subscriptions subscriptions_;
};

}  // namespace opreports
