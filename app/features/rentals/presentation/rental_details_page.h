#pragma once
// One rental agreement of a client and the only place it changes after it was made: payments are
// added, an open-ended one is taken back, the document id is edited and a running one is
// cancelled, each through its dialog; after a dialog's success the agreement, its payments and
// the client's list reload together. Which actions show follows from the loaded agreement alone.
#include "core/state/subscription.h"
#include "features/rentals/data/rentals_models.h"

#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class ErrorView;
class NoteBox;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RentalPaymentRowDelegate;
class RentalPaymentsListModel;
class RentalStatusBadge;
struct RouteMatch;

class RentalDetailsPage : public QWidget {
    Q_OBJECT
public:
    // The information rows, in their order.
    enum InfoRow {
        DocumentIdRow,
        RateRow,
        PeriodRow,
        PeriodsRow,
        StartRow,
        ReminderRow,
        TotalPaidRow,
        ReturnedRow,
        SettledRow,
        InfoRowCount
    };

    RentalDetailsPage(ProviderContainer& container, qint64 clientId, qint64 rentalId, QWidget* parent = nullptr);
    ~RentalDetailsPage() override;

    // Reloads the client's list, the agreement and its payments.
    void refresh();
    void reloadPayments();
    // The dialogs and viewers; each does nothing until the agreement is loaded.
    void cancelAgreement();
    void addPayment();
    void takeBack();
    void editDocumentId();
    void showImage();
    void openFile();
    void showPaymentImage(int row);
    void openPaymentFile(int row);

    // The agreement on screen (also while it reloads, or after a reload failed).
    std::optional<RentalDetails> shownRental() const { return shown_; }

    QLabel* titleLabel() const { return title_; }
    RentalStatusBadge* badge() const { return badge_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* cancelButton() const { return cancel_; }
    QStackedWidget* body() const { return body_; }
    ErrorView* errorView() const { return errorView_; }
    QWidget* content() const { return content_; }
    QScrollArea* infoArea() const { return infoArea_; }
    QWidget* paymentsCard() const { return paymentsCard_; }
    QLabel* propertyLabel() const { return property_; }
    QLabel* customerLabel() const { return customer_; }
    NoteBox* cancelledBox() const { return cancelledBox_; }
    QLabel* cancelledText() const { return cancelledText_; }
    QLabel* reasonLabel() const { return reason_; }
    QWidget* infoRow(InfoRow row) const { return rows_[row]; }
    QLabel* infoLabel(InfoRow row) const { return labels_[row]; }
    QLabel* infoValue(InfoRow row) const { return values_[row]; }
    QToolButton* editButton() const { return edit_; }
    AppButton* returnButton() const { return return_; }
    QWidget* attachments() const { return attachments_; }
    AppButton* imageButton() const { return image_; }
    AppButton* fileButton() const { return file_; }
    AppButton* addPaymentButton() const { return addPayment_; }
    QWidget* paymentTitles() const { return paymentTitles_; }
    QStackedWidget* paymentsBody() const { return paymentsBody_; }
    ErrorView* paymentsError() const { return paymentsError_; }
    QLabel* paymentsEmpty() const { return paymentsEmpty_; }
    QListView* paymentsList() const { return paymentsList_; }
    RentalPaymentsListModel* paymentsModel() const { return paymentsModel_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildInfoCard();
    QWidget* buildPaymentsCard();
    void retranslate();
    void render();
    void renderInfo(const RentalDetails& rental);
    void renderPayments();
    // Reloads when the dialog reported a change.
    void afterDialog(std::optional<bool> changed);

    ProviderContainer& container_;
    qint64 clientId_;
    qint64 rentalId_;
    std::optional<RentalDetails> shown_;

    QLabel* title_ = nullptr;
    RentalStatusBadge* badge_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* cancel_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* infoArea_ = nullptr;
    QLabel* property_ = nullptr;
    QLabel* customer_ = nullptr;
    NoteBox* cancelledBox_ = nullptr;
    QLabel* cancelledText_ = nullptr;
    QLabel* reason_ = nullptr;
    QWidget* rows_[InfoRowCount] = {};
    QLabel* labels_[InfoRowCount] = {};
    QLabel* values_[InfoRowCount] = {};
    QToolButton* edit_ = nullptr;
    AppButton* return_ = nullptr;
    QWidget* attachmentsDivider_ = nullptr;
    QWidget* attachments_ = nullptr;
    AppButton* image_ = nullptr;
    AppButton* file_ = nullptr;
    QWidget* paymentsCard_ = nullptr;
    QLabel* paymentsTitle_ = nullptr;
    AppButton* addPayment_ = nullptr;
    QWidget* paymentTitles_ = nullptr;
    QWidget* paymentTitlesLine_ = nullptr;
    QStackedWidget* paymentsBody_ = nullptr;
    QWidget* paymentsLoading_ = nullptr;
    ErrorView* paymentsError_ = nullptr;
    QLabel* paymentsEmpty_ = nullptr;
    QListView* paymentsList_ = nullptr;
    RentalPaymentsListModel* paymentsModel_ = nullptr;
    RentalPaymentRowDelegate* paymentsDelegate_ = nullptr;
    Subscriptions subscriptions_;
};

// clientId and rentalId from the route.
QWidget* buildRentalDetailsPage(ProviderContainer& container, const RouteMatch& match);
