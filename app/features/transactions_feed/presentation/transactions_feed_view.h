#pragma once
// One feed on screen: the totals that filter by direction, the currency choice when the service
// offers more than one currency, the period chips with a refresh button, and the table that
// pages in further rows. Its feed is the one it was opened with; an embedder that wants another
// builds a new view.
#include "core/state/subscription.h"
#include "features/transactions_feed/transactions_feed_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ErrorView;
class ProgressLine;
class ProviderContainer;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class Spinner;
class TableHeaderRow;

namespace feed {

class FeedPeriodSelector;
class FeedSummaryCards;
class FeedTableList;

class TransactionsFeedView : public QWidget {
    Q_OBJECT
public:
    TransactionsFeedView(ProviderContainer& container, FeedSource source, qint64 shopId, int currencyId,
                         std::optional<QString> initialDirection, FeedPeriod initialPeriod, QWidget* parent = nullptr);
    ~TransactionsFeedView() override;

    const FeedKey& key() const { return key_; }
    FeedState state() const;
    FeedController& controller() const;

    FeedSummaryCards* summaryCards() const { return cards_; }
    QWidget* currencyBox() const { return currencyBox_; }
    QComboBox* currencyChoice() const { return currency_; }
    FeedPeriodSelector* periodSelector() const { return periods_; }
    QToolButton* refreshButton() const { return refresh_; }
    ProgressLine* progress() const { return progress_; }
    QStackedWidget* body() const { return body_; }
    FeedTableList* table() const { return table_; }
    QLabel* emptyLabel() const { return empty_; }
    ErrorView* errorView() const { return error_; }
    Spinner* spinner() const { return spinner_; }

    // What tapping a row does: whether it does anything, and doing it.
    bool rowTappable(const FeedItem& item, bool expense) const;
    void tapRow(const FeedItem& item, bool expense);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void renderCurrencies();
    void retranslate();
    static QCoro::Task<void> openSupplierRecord(QPointer<TransactionsFeedView> self, qint64 supplierId,
                                                qint64 transactionId);

    ProviderContainer& container_;
    const FeedKey key_;
    FeedSummaryCards* cards_ = nullptr;
    QWidget* currencyBox_ = nullptr;
    QComboBox* currency_ = nullptr;
    FeedPeriodSelector* periods_ = nullptr;
    QToolButton* refresh_ = nullptr;
    TableHeaderRow* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    Spinner* spinner_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* empty_ = nullptr;
    FeedTableList* table_ = nullptr;
    std::optional<QString> shownError_;
    Subscriptions subscriptions_;
};

}  // namespace feed
