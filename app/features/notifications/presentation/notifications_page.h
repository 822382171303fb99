/*
 * Declares a widget with two tabs, the feed at index 0 and the news at index 1, each with its own
 * list and detail stack. What is open is kept apart from the widgets, in selectedId_ and
 * selectedNews_, and separate render methods redraw the feed, the two details and the badges. Data
 * comes through the provider container, which is held by reference and has to outlive the page.
 */
#pragma once
// The notifications page: the service's notifications with a detail pane and the actions that
// open the place a notification is about (in its own shop), and the built-in news.
#include "core/state/subscription.h"
#include "features/notifications/data/notification_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

// Pointers and references are enough here; a source file that calls into these types includes
// their headers itself.
class AppButton;
class AsyncStack;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace notifications {

class NewsListModel;
class NotificationsListModel;

// The caption of a notification in the detail pane.
QString notificationTitle(const AppNotification& n);

class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    NotificationsPage(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);
    ~NotificationsPage() override;

    QTabBar* tabs() const { return tabBar_; }
    QListView* list() const { return list_; }
    QListView* newsList() const { return newsList_; }
    NotificationsListModel* model() const { return model_; }
    QString retentionTip() const;
    int tabCount(int tab) const;
    // Empty while no notification is chosen.
    std::optional<qint64> selectedId() const { return selectedId_; }

    void openNotification(const AppNotification& n);
    void openNews(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildNotificationsTab();
    QWidget* buildNewsTab();
    void retranslate();
    void renderFeed();
    void renderDetail();
    void renderNewsDetail();
    void renderBadges();
    void setUnreadOnly(bool on);
    void addActions(const AppNotification& n, QWidget* row);
    void go(std::optional<qint64> shopId, QString location);
    void openConfirmation(AppNotification n, qint64 confirmationId);
    QCoro::Task<bool> enterShop(std::optional<qint64> shopId);
    void openLink(int index);

    ProviderContainer& container_;
    // C++ destroys this member before the QWidget base deletes the child widgets, so a
    // subscription that ends with it can't call back into labels and lists already gone.
    Subscriptions subscriptions_;
    std::optional<qint64> selectedId_;
    std::optional<QString> selectedNews_;
    bool unreadOnly_ = false;

    // The widget pointers are null until construction fills them; a widget placed under a Qt
    // parent is deleted by that parent.
    QLabel* title_ = nullptr;
    QToolButton* info_ = nullptr;
    AppButton* settings_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QList<QLabel*> badges_;
    QStackedWidget* tabStack_ = nullptr;

    AppButton* allChip_ = nullptr;
    AppButton* unreadChip_ = nullptr;
    ProgressLine* progress_ = nullptr;
    AsyncStack* body_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    NotificationsListModel* model_ = nullptr;
    QStackedWidget* detailStack_ = nullptr;
    QLabel* detailHint_ = nullptr;
    QScrollArea* detailScroll_ = nullptr;

    QListView* newsList_ = nullptr;
    NewsListModel* newsModel_ = nullptr;
    QStackedWidget* newsStack_ = nullptr;
    QLabel* newsHint_ = nullptr;
    QScrollArea* newsScroll_ = nullptr;
};

}  // namespace notifications
