#pragma once
// The SMS history: how many SMS the account used or obtained in a chosen period, and two paged
// tables on tabs, the SMS sent for the user and the SMS packages obtained. Each table keeps its
// last page on screen while another loads or after one failed; only the answer to a tab's latest
// request changes it.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/settings/data/profile_models.h"
#include "features/settings/presentation/settings_common.h"

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QWidget>

#include <functional>

#include <optional>

class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class TableHeaderRow;

namespace settings {

class SectionScaffold;
class SentSmsListModel;
class SentSmsRowDelegate;
class SmsOrdersListModel;

// One tab's table: the head, a divider, then the error panel, a spinner, the rows under a thin
// strip that runs while the tab loads, or the empty hint; the pager under it once there is data.
class SmsHistoryTable : public QWidget {
    Q_OBJECT
public:
    enum class Shows { error, loading, rows, empty };

    SmsHistoryTable(const QList<int>& flexes, int rightAligned, QWidget* parent = nullptr);

    TableHeaderRow* header() const { return header_; }
    QListView* list() const { return list_; }
    ErrorView* errorView() const { return error_; }
    EmptyHint* emptyHint() const { return empty_; }
    ProgressLine* progress() const { return progress_; }
    // Null while there is no data or only one page.
    PagerBar* pager() const { return pager_; }
    Shows shows() const;

    // data: whether a page is held, rows: how many it has.
    void showState(bool data, int rows, bool loading, const std::optional<QString>& error);
    void setPager(int page, int pages, std::function<void(int)> onPage);
    void clearPager();

private:
    TableHeaderRow* header_;
    QStackedWidget* stack_;
    ErrorView* error_;
    QWidget* spinnerPage_;
    QListView* list_;
    ProgressLine* progress_;
    EmptyHint* empty_;
    QVBoxLayout* pagerHolder_;
    PagerBar* pager_ = nullptr;
};

class SmsHistorySection : public QWidget {
    Q_OBJECT
public:
    explicit SmsHistorySection(ProviderContainer& container, QWidget* parent = nullptr);
    ~SmsHistorySection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    QToolButton* refreshButton() const { return refresh_; }
    PeriodChips* periodChips() const { return chips_; }
    QLabel* summaryNumber() const { return number_; }
    QLabel* summaryCaption() const { return caption_; }
    QTabBar* tabBar() const { return tabs_; }
    SmsHistoryTable* sentTable() const { return sentTable_; }
    SmsHistoryTable* boughtTable() const { return boughtTable_; }
    SentSmsListModel* sentModel() const { return sentModel_; }
    SmsOrdersListModel* boughtModel() const { return boughtModel_; }
    SummaryPeriod period() const { return period_; }
    int sentPage() const { return sent_.page; }
    int boughtPage() const { return bought_.page; }
    bool isLoadingSent() const { return sent_.loading; }
    bool isLoadingBought() const { return bought_.loading; }

    void loadSent(int page);
    void loadBought(int page);
    void setPeriod(SummaryPeriod period);
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Page>
    struct TabState {
        int page = 1;
        std::optional<Page> data;
        bool loading = false;
        std::optional<QString> error;
        quint64 request = 0;  // the latest request; an answer to an earlier one is dropped
    };

    void onTab(int index);
    void watchSummary();
    void showSummary();
    void showSent();
    void showBought();
    void retranslate();
    void hoverText(const QPoint& pos);

    ProviderContainer& container_;
    SummaryPeriod period_ = SummaryPeriod::currentMonth;
    TabState<SentSmsPage> sent_;
    TabState<SmsPurchasesPage> bought_;

    SectionScaffold* scaffold_ = nullptr;
    QToolButton* refresh_ = nullptr;
    PeriodChips* chips_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* caption_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* views_ = nullptr;
    SmsHistoryTable* sentTable_ = nullptr;
    SmsHistoryTable* boughtTable_ = nullptr;
    SentSmsListModel* sentModel_ = nullptr;
    SmsOrdersListModel* boughtModel_ = nullptr;
    SentSmsRowDelegate* sentDelegate_ = nullptr;
    Subscription summaryWatch_;
    Timer tooltipTimer_;
    QPersistentModelIndex hovered_;
};

}  // namespace settings
