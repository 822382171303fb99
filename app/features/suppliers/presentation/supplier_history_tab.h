#pragma once
// The first tab of a supplier's page: its records in the page currency, returns first, with the
// switch that adds cancelled records and a reload. A record opens its detail, a sale the card of
// the whole sale.
#include "core/state/container.h"

#include <QtWidgets/QWidget>

class AppButton;
class AsyncStack;
class EmptyState;
class ProgressLine;
class QLabel;
class QListView;
class QScrollArea;
class QVBoxLayout;
class QStackedWidget;
class QToolButton;
class SupplierHistoryListModel;
class TableHeaderRow;
class UnsettledWritesBand;
struct SupplierHistory;
template <class T>
class AsyncValue;

class SupplierHistoryTab : public QWidget {
    Q_OBJECT
public:
    SupplierHistoryTab(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierHistoryTab() override;

    AppButton* cancelledChip() const { return cancelled_; }
    QToolButton* reloadButton() const { return reload_; }
    QListView* list() const { return list_; }
    // The shop's supplier records whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand() const { return band_; }
    SupplierHistoryListModel* model() const { return model_; }
    AsyncStack* body() const { return body_; }
    ProgressLine* progress() const { return progress_; }
    EmptyState* emptyState() const { return empty_; }
    // The confirmations of this supplier that wait for the selected shop; hidden without any.
    QWidget* confirmationsBlock() const { return confirmations_; }
    QLabel* confirmationsTitle() const { return confirmationsTitle_; }
    QToolButton* confirmationsToggle() const { return confirmationsToggle_; }
    QScrollArea* confirmationsBody() const { return confirmationsScroll_; }
    // Opens what the row opens: the record's detail, or the sale's card.
    void openRow(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void present(const AsyncValue<SupplierHistory>& value);
    void retranslate();
    void reloadHistory();
    QCoro::Task<> openRecord(qint64 transactionId);
    void openSale(int row);
    QWidget* buildConfirmations();
    void presentConfirmations();

    ProviderContainer& container_;
    qint64 supplierId_;
    AppButton* cancelled_;
    QToolButton* reload_;
    UnsettledWritesBand* band_;
    TableHeaderRow* header_;
    ProgressLine* progress_;
    AsyncStack* body_;
    QStackedWidget* content_;
    EmptyState* empty_;
    QListView* list_;
    SupplierHistoryListModel* model_;
    QWidget* confirmations_ = nullptr;
    QLabel* confirmationsTitle_ = nullptr;
    QToolButton* confirmationsToggle_ = nullptr;
    QScrollArea* confirmationsScroll_ = nullptr;
    QVBoxLayout* confirmationsList_ = nullptr;
    int confirmationsCount_ = 0;
    std::vector<Subscription> subs_;
};
