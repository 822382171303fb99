#pragma once
// The Telegram mailings of the selected shop: up to four counters, then a table of the
// mailings, twenty a page, whose rows open a mailing's details and cancel one that has not run
// yet; and the words and colours of a Telegram mailing's status.
#include "core/state/subscription.h"
#include "features/telegram_mailings/data/telegram_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class UnsettledWritesBand;

namespace mailings {

class EmptyText;
class MailingPager;
class MetricChip;
class StatsRow;
class StatusPill;
class TableHeaderRow;
class TelegramMailingRowDelegate;
class TelegramMailingsListModel;

// Compared exactly; another status shows as itself.
QString telegramStatusLabel(const QString& status);
QColor telegramStatusColor(const QString& status);
// "delivered / total".
QString telegramCountsText(const TelegramMailing& m);

// One counter of the statistics as a tile shows it.
struct TelegramStatTile {
    QString key;
    qint64 value = 0;
    QString label;
    QColor color;
    char16_t icon = 0;
};
// The first four entries of the answer whose key is known and whose value is a JSON number
// (a number sent as text does not count), in the answer's order.
QList<TelegramStatTile> telegramStatTiles(const Json& statistics);

class TelegramMailingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TelegramMailingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~TelegramMailingsPage() override;

    int page() const { return page_; }
    void setPage(int page);
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* composeButton() const { return compose_; }
    StatsRow* statsRow() const { return stats_; }
    UnsettledWritesBand* unsettledBand() const { return band_; }
    QWidget* table() const { return table_; }
    QListView* list() const { return list_; }
    TelegramMailingsListModel* model() const { return model_; }
    TelegramMailingRowDelegate* delegate() const { return delegate_; }
    ::ProgressLine* reloadStrip() const { return strip_; }
    ErrorView* errorView() const { return error_; }
    EmptyText* emptyText() const { return empty_; }
    MailingPager* pager() const { return pager_; }
    // What the table's body shows now.
    enum class Body { loading, error, empty, rows };
    Body body() const { return body_; }

    void openRow(int row);
    // Asks, cancels under the loader, then tells and reloads.
    void cancelRow(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void followShop();
    void listenPage();
    void renderStats();
    void renderTable();
    QCoro::Task<void> cancel(qint64 shopId, TelegramMailing mailing);

    ProviderContainer& container_;
    int page_ = 1;
    std::optional<qint64> pageShop_;
    bool seenShop_ = false;
    Body body_ = Body::loading;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* compose_ = nullptr;
    UnsettledWritesBand* band_ = nullptr;
    QVBoxLayout* statsSlot_ = nullptr;
    StatsRow* stats_ = nullptr;
    QWidget* table_ = nullptr;
    TableHeaderRow* head_ = nullptr;
    ::ProgressLine* strip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QListView* list_ = nullptr;
    TelegramMailingsListModel* model_ = nullptr;
    TelegramMailingRowDelegate* delegate_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    MailingPager* pager_ = nullptr;
    Subscriptions subscriptions_;
    Subscriptions pageWatch_;
};

// One mailing: its title and status, progress, counts, times and error. Shows the row's data
// until the service's answer is there, and keeps it when that fails.
class TelegramMailingDetailDialog : public DialogContent {
    Q_OBJECT
public:
    TelegramMailingDetailDialog(ProviderContainer& container, TelegramMailing mailing, QWidget* parent = nullptr);
    ~TelegramMailingDetailDialog() override;
    // The mailing shown now.
    const TelegramMailing& shown() const { return shown_; }
    QLabel* titleLabel() const { return title_; }
    StatusPill* pill() const { return pill_; }
    ::ProgressLine* loadingStrip() const { return loading_; }
    QList<MetricChip*> chips() const;
    QWidget* bodyWidget() const { return body_; }
    AppButton* closeButton() const { return close_; }
    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void render();
    ProviderContainer& container_;
    TelegramMailing row_;
    TelegramMailing shown_;
    qint64 shopId_ = 0;
    QLabel* title_ = nullptr;
    StatusPill* pill_ = nullptr;
    ::ProgressLine* loading_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    AppButton* close_ = nullptr;
    Subscriptions subscriptions_;
    Subscriptions detailWatch_;
};

TelegramMailingDetailDialog* openTelegramMailingDetailDialog(QWidget* context, ProviderContainer& container,
                                                             const TelegramMailing& mailing);
QCoro::Task<void> showTelegramMailingDetailDialog(QWidget* context, ProviderContainer& container,
                                                  TelegramMailing mailing);

}  // namespace mailings
