#pragma once
// One debt or repayment of the history: its details, and the edits the ledger allows on a
// recorded operation (cancel, SMS again, due date, description, a photo, the sale receipt).
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// Hands an address to the system; a test puts its own in the container.
using ProfileUrlOpener = std::function<bool(const QUrl&)>;
extern const Provider<ProfileUrlOpener> profileUrlOpenerProvider;

// The content of a loaded record: amount, who, when, the states, the description, the voice
// note and the photos.
class TransactionDetailsBody : public QWidget {
    Q_OBJECT
public:
    TransactionDetailsBody(ProviderContainer& container, const TransactionDetails& details, bool isDebt,
                           const HistoryItem& item, QWidget* parent = nullptr);
    // Each row as "label: value", top to bottom.
    QStringList rows() const { return rows_; }
    AppButton* voiceButton() const { return voice_; }
    QList<QWidget*> photos() const { return photos_; }

private:
    QStringList rows_;
    AppButton* voice_ = nullptr;
    QList<QWidget*> photos_;
};

class TransactionDetailsDialog : public DialogContent {
    Q_OBJECT
public:
    TransactionDetailsDialog(ProviderContainer& container, qint64 clientId, HistoryItem item, qint64 id,
                             QWidget* parent = nullptr);
    ~TransactionDetailsDialog() override;
    QSize sizeHint() const override;

    TransactionDetailsBody* body() const { return body_; }
    AppButton* button(const QString& name) const;
    QStringList visibleButtons() const;
    bool isCancelled() const;

    void cancelRecord();
    void resendSms();
    void editDeadline();
    void editDescription();
    void attachPhoto();
    // Closes the details and opens the receipt of the sale this debt came from.
    void openSaleReceipt();
    // Prints this debt's receipt from the loaded details.
    void printDebtReceipt();

protected:
    void retranslate() override;

private:
    void render();
    TransactionKey key() const { return {id_, isDebt_}; }
    const TransactionDetails* details() const;

    ProviderContainer& container_;
    qint64 clientId_;
    HistoryItem item_;
    qint64 id_;
    bool isDebt_;
    QLabel* title_ = nullptr;
    QWidget* cancelledChip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QVBoxLayout* bodySlot_ = nullptr;
    TransactionDetailsBody* body_ = nullptr;
    QHash<QString, AppButton*> buttons_;
    AppButton* close_ = nullptr;
    Subscriptions subscriptions_;
    std::optional<TransactionDetails> shown_;
};

// Opens the details of a history item; null when the item has no id of its kind.
TransactionDetailsDialog* openTransactionDetails(QWidget* context, ProviderContainer& container, qint64 clientId,
                                                 const HistoryItem& item);
QCoro::Task<void> showTransactionDetailsDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                               HistoryItem item);
// True when a new description was saved.
QCoro::Task<bool> showEditDescriptionDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                            std::optional<QString> current, qint64 id, bool isDebt);
// True when a new due date was saved.
QCoro::Task<bool> showEditDeadlineDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                         std::optional<QDateTime> current, qint64 debtId);
