#pragma once
// The goods-receipt page: the ways to receive goods in its header, the phone-drafts banner, and
// two tabs, the history of posted receipts (one row per delivery) and the unfinished drafts.
// Everything it shows comes from the goods-receipt loaders, which follow the selected shop.
#include "core/state/async_value.h"
#include "core/state/subscription.h"
#include "features/kirim/data/kirim_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class AsyncStack;
class EmptyState;
class ProgressLine;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TableHeaderRow;

namespace kirim {

class KirimDraftsListModel;
class KirimHistoryListModel;
class KirimHistoryRowDelegate;
struct KirimHistoryGroup;
class PhoneKirimDraftsBanner;

// The history tab: its card with header, refresh, progress line and the deliveries.
class KirimHistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit KirimHistoryTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~KirimHistoryTab() override;

    AsyncStack* body() const { return body_; }
    QListView* list() const { return list_; }
    EmptyState* emptyState() const { return empty_; }
    ProgressLine* progressLine() const { return progress_; }
    QToolButton* refreshButton() const { return refresh_; }
    TableHeaderRow* header() const { return header_; }
    KirimHistoryListModel* model() const { return model_; }
    // A click on a row: the delivery or receipt opens, unless all of it was cancelled.
    void openRow(int row);
    // A lower head and rows, for a short window.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent* event) override;

private:
    void present(const AsyncValue<QList<SupplierInvoice>>& value);
    void retranslate();
    QCoro::Task<> open(std::optional<qint64> groupId, qint64 invoiceId);

    ProviderContainer& container_;
    TableHeaderRow* header_;
    QToolButton* refresh_;
    ProgressLine* progress_;
    AsyncStack* body_;
    QStackedWidget* content_;
    EmptyState* empty_;
    QListView* list_;
    KirimHistoryListModel* model_;
    KirimHistoryRowDelegate* delegate_;
    Subscriptions subs_;
};

// The unfinished-drafts tab.
class KirimDraftsTab : public QWidget {
    Q_OBJECT
public:
    explicit KirimDraftsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~KirimDraftsTab() override;

    AsyncStack* body() const { return body_; }
    QListView* list() const { return list_; }
    EmptyState* emptyState() const { return empty_; }
    QToolButton* refreshButton() const { return refresh_; }
    TableHeaderRow* header() const { return header_; }
    KirimDraftsListModel* model() const { return model_; }
    void resumeRow(int row);
    void deleteRow(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void present();
    void retranslate();
    QCoro::Task<> remove(qint64 draftId);

    ProviderContainer& container_;
    TableHeaderRow* header_;
    QToolButton* refresh_;
    AsyncStack* body_;
    QStackedWidget* content_;
    EmptyState* empty_;
    QListView* list_;
    KirimDraftsListModel* model_;
    Subscriptions subs_;
};

class KirimPage : public QWidget {
    Q_OBJECT
public:
    // initialTab: 0 the history, 1 the drafts; clamped to that range.
    KirimPage(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);
    ~KirimPage() override;

    int currentTab() const;
    void setCurrentTab(int tab);

    QLabel* title() const { return title_; }
    AppButton* aiButton() const { return ai_; }
    AppButton* nakladnoyButton() const { return nakladnoy_; }
    AppButton* newButton() const { return new_; }
    PhoneKirimDraftsBanner* banner() const { return banner_; }
    QTabBar* tabBar() const { return tabs_; }
    KirimHistoryTab* historyTab() const { return history_; }
    KirimDraftsTab* draftsTab() const { return drafts_; }
    // Below this height (a short window) the page folds so that its history keeps eight rows:
    // thinner margins, the tabs beside the title, the two scans' buttons as their glyphs (their
    // names in tooltips), a thin banner, lower heads and rows.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    void retranslate();
    void refreshRights();
    QCoro::Task<> newReceipt();

    ProviderContainer& container_;
    QLabel* title_;
    AppButton* ai_;
    AppButton* nakladnoy_;
    AppButton* new_;
    PhoneKirimDraftsBanner* banner_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    KirimHistoryTab* history_;
    KirimDraftsTab* drafts_;
    QHBoxLayout* header_;
    int unfinished_ = 0;
    bool compact_ = false;
    Subscriptions subs_;
};

}  // namespace kirim
