#pragma once
// The SMS mailings of the selected shop: the totals, then three tabs — the mailings sent (a row
// opens one), every single SMS with its fate, and the templates to send, edit or copy. A tab is
// built afresh each time it is chosen, so it keeps its page and filter only while shown.
#include "core/state/subscription.h"
#include "features/sms_mailings/data/sms_models.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class Spinner;

namespace mailings {

class EmptyText;
class MailingPager;
class SmsHistoryListModel;
class SmsHistoryRowDelegate;
class SmsMailingsListModel;
class StatsRow;
class StatusPill;
class TableHeaderRow;

// What one SMS came to, and its colour (of the status alone).
QString smsJobStatusLabel(const SmsMailingJob& job);
QColor smsJobStatusColor(const std::optional<QString>& status);
// Where a template stands in moderation.
QString smsTemplateStatusLabel(const std::optional<QString>& status);
QColor smsTemplateStatusColor(const std::optional<QString>& status);

// The head, the body of a paged table (spinner, error, empty text or the rows) and the pager.
class SmsPagedTable : public QWidget {
    Q_OBJECT
public:
    SmsPagedTable(TableHeaderRow* head, QListView* list, QString emptyText, std::function<void()> onRetry,
                  std::function<void(int)> onPage, QWidget* parent = nullptr);
    enum class Body { loading, error, empty, rows };
    void show(Body body, bool reloading, int page, int lastPage, const QString& error = {});
    Body body() const { return body_; }
    ::ProgressLine* reloadStrip() const { return strip_; }
    ErrorView* errorView() const { return error_; }
    MailingPager* pager() const { return pager_; }
    EmptyText* emptyText() const { return empty_; }
    QListView* list() const { return list_; }

private:
    Body body_ = Body::loading;
    QListView* list_;
    ::ProgressLine* strip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    MailingPager* pager_ = nullptr;
};

class SmsMailingsTab : public QWidget {
    Q_OBJECT
public:
    SmsMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsMailingsTab() override;
    // Another shop starts again at page 1.
    void setShopId(qint64 shopId);
    void setPage(int page);
    int page() const { return page_; }
    SmsPagedTable* table() const { return table_; }
    SmsMailingsListModel* model() const { return model_; }
    // Opens the mailing of the row.
    void openRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen();
    void render();

    ProviderContainer& container_;
    qint64 shopId_;
    int page_ = 1;
    SmsMailingsListModel* model_ = nullptr;
    SmsPagedTable* table_ = nullptr;
    Subscriptions watch_;
};

class SmsHistoryTab : public QWidget {
    Q_OBJECT
public:
    SmsHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsHistoryTab() override;
    // Another shop starts again at page 1 with the same filter.
    void setShopId(qint64 shopId);
    void setPage(int page);
    // A chip: the filter (none is all) and page 1, also for the chip already chosen.
    void chooseStatus(std::optional<QString> status);
    int page() const { return page_; }
    const std::optional<QString>& status() const { return status_; }
    const QList<AppButton*>& chips() const { return chips_; }
    SmsPagedTable* table() const { return table_; }
    SmsHistoryListModel* model() const { return model_; }
    SmsHistoryRowDelegate* delegate() const { return delegate_; }
    void toggleRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void listen();
    void render();
    void retranslate();

    ProviderContainer& container_;
    qint64 shopId_;
    int page_ = 1;
    std::optional<QString> status_;
    QList<AppButton*> chips_;
    SmsHistoryListModel* model_ = nullptr;
    SmsHistoryRowDelegate* delegate_ = nullptr;
    SmsPagedTable* table_ = nullptr;
    Subscriptions watch_;
};

// One template: title, own-template mark and moderation pill, the text with its placeholders
// in bold, and the actions it was given. A tap on the card copies when copying is offered.
class SmsTemplateTile : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> send;
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> copy;
    };
    SmsTemplateTile(const SmsTemplate& t, const QString& language, Actions actions, QWidget* parent = nullptr);
    const SmsTemplate& smsTemplate() const { return template_; }
    AppButton* sendButton() const { return send_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    AppButton* copyButton() const { return copy_; }
    StatusPill* pill() const { return pill_; }
    QLabel* textLabel() const { return text_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SmsTemplate template_;
    Actions actions_;
    AppButton* send_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
    AppButton* copy_ = nullptr;
    StatusPill* pill_ = nullptr;
    QLabel* text_ = nullptr;
};

class SmsTemplatesTab : public QWidget {
    Q_OBJECT
public:
    SmsTemplatesTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsTemplatesTab() override;
    void setShopId(qint64 shopId);
    AppButton* newButton() const { return new_; }
    QList<SmsTemplateTile*> cards() const { return cards_; }
    ErrorView* errorView() const { return error_; }
    EmptyText* emptyText() const { return empty_; }
    bool isLoading() const;
    // Asks, deletes under the loader, then tells and reloads.
    void deleteTemplate(const SmsTemplate& t);
    void openEditor(std::optional<SmsTemplate> copyFrom, std::optional<SmsTemplate> existing);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen();
    void render();
    void layCards();
    bool mayManage() const;

    ProviderContainer& container_;
    qint64 shopId_;
    AppButton* new_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    Spinner* spinner_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<SmsTemplateTile*> cards_;
    QList<SmsTemplate> shown_;
    bool manage_ = false;
    Subscriptions watch_;
};

class SmsMailingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SmsMailingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SmsMailingsPage() override;

    QTabBar* tabBar() const { return tabs_; }
    AppButton* newMailingButton() const { return newMailing_; }
    QToolButton* refreshButton() const { return refresh_; }
    StatsRow* statsRow() const { return stats_; }
    // The tab on screen; null while no shop is selected.
    QWidget* currentTab() const { return tab_; }
    void selectTab(int index);
    // The tiles, both paged tabs and every shop's templates.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();
    void renderStats();
    void renderTab();
    std::optional<qint64> shopId() const;

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* newMailing_ = nullptr;
    StatsRow* stats_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* tabSlot_ = nullptr;
    QWidget* tab_ = nullptr;
    int tabIndex_ = -1;
    std::optional<qint64> tabShop_;
    Subscriptions subscriptions_;
};

}  // namespace mailings
