#pragma once
// The statistics at "/statistics": the title, the four tabs (clients, suppliers, products,
// employees) and the chosen tab's content. The chosen tab is kept under "statistics.tab" and read
// once when the page opens; only that tab is built, its data kept by the loaders. A spinner shows
// only while the rights load for the first time.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class PageTabBar;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace stats {

inline constexpr auto statisticsTabKey = u"statistics.tab";

class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { clients = 0, suppliers = 1, products = 2, employees = 3 };

    explicit StatisticsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~StatisticsPage() override;

    // The stored tab, 0 when it is missing or unreadable, held within 0..3.
    static int storedTab(ProviderContainer& container);

    int currentTab() const;
    void setCurrentTab(int tab);
    PageTabBar* tabBar() const { return tabs_; }
    QLabel* title() const { return title_; }
    bool showsSpinner() const;
    // The built tab's content, or none while the spinner shows.
    QWidget* content() const { return content_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void renderLoading();
    void buildTab();
    void retranslate();

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    PageTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* area_ = nullptr;
    QVBoxLayout* areaLayout_ = nullptr;
    QWidget* content_ = nullptr;
    int builtTab_ = -1;
    bool ready_ = false;
    Subscriptions subscriptions_;
};

}  // namespace stats
