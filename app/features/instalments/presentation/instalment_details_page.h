#pragma once
// One agreement: the client, what was sold, how much is paid (a segment per month), the next
// payment, the attached documents and the schedule with a pay button per unpaid entry. Fields
// the details lack are taken from the agreement as the lists showed it. The route's "id" names
// the agreement.
#include "core/state/subscription.h"
#include "features/instalments/data/instalment_models.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class AsyncStack;
class CardFrame;
class InstalmentScheduleModel;
class InstalmentStatusChip;
class ProviderContainer;
class QLabel;
class QListView;
class QToolButton;
class QVBoxLayout;
class Spinner;
class UnsettledWritesBand;
struct RouteMatch;

QWidget* buildInstalmentDetailsPage(ProviderContainer& container, const RouteMatch& match);

// What the page shows of an agreement: each field from the details, else from the cached row.
struct InstalmentShown {
    std::optional<QString> currency;
    std::optional<QString> clientName;
    std::optional<QString> description;
    RawAmount totalAmount;
    RawAmount remainingAmount;
    RawAmount initialPayment;
    std::optional<QString> image;
    std::optional<QString> pdf;
    double paid = 0;
    qint64 count = 0;
    int paidCount = 0;
    InstalmentStatus status = InstalmentStatus::active;
    std::optional<InstalmentPayment> nextPayment;
    // The next payment card: its date ("—" when none) and subtitle.
    QString nextDate;
    std::optional<QString> nextSubtitle;

    static InstalmentShown of(const InstalmentDetails& details, const std::optional<Instalment>& cached, QDate today);
};

// A row of count equal segments, the first paidCount of them green; nothing below one.
class InstalmentProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit InstalmentProgressBar(QWidget* parent = nullptr);

    void setCounts(qint64 count, int paidCount);
    qint64 count() const { return count_; }
    int paidCount() const { return paidCount_; }
    // The colour of each segment, in order.
    QList<QColor> segmentColors() const;

    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_ = 0;
    int paidCount_ = 0;
};

class InstalmentDetailsPage : public QWidget {
    Q_OBJECT
public:
    InstalmentDetailsPage(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);
    ~InstalmentDetailsPage() override;

    qint64 id() const { return id_; }
    // Opens a document address of the agreement (relative ones under the service's address).
    void openDocument(const QString& address);
    // The schedule entry of that row, or the next payment without one.
    void pay(std::optional<int> row = std::nullopt);
    void back();
    void reload();

    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* numberLabel() const { return number_; }
    AppButton* payButton() const { return pay_; }
    // The shop's payments whose answer was lost and could not be checked; while one of this
    // agreement's is there, paying waits for its check.
    UnsettledWritesBand* unsettledBand() const { return band_; }
    Spinner* reloadMark() const { return reloading_; }
    QToolButton* refreshButton() const { return refresh_; }
    AsyncStack* body() const { return stack_; }
    InstalmentStatusChip* statusChip() const { return status_; }
    InstalmentProgressBar* progressBar() const { return progress_; }
    QLabel* paidCountLabel() const { return paidCount_; }
    QLabel* clientLabel() const { return client_; }
    QLabel* phoneLabel() const { return phone_; }
    QLabel* descriptionLabel() const { return description_; }
    AppButton* imageChip() const { return imageChip_; }
    AppButton* pdfChip() const { return pdfChip_; }
    // The summary cards' labels and values, in order, as shown.
    QList<QPair<QString, QString>> summary() const;
    QLabel* summaryValue(int index) const;
    QLabel* noScheduleLabel() const { return noSchedule_; }
    QListView* scheduleList() const { return schedule_; }
    InstalmentScheduleModel* scheduleModel() const { return scheduleModel_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody();
    void retranslate();
    void render();
    void renderSummary(const InstalmentShown& shown);

    ProviderContainer& container_;
    qint64 id_;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* number_ = nullptr;
    AppButton* pay_ = nullptr;
    UnsettledWritesBand* band_ = nullptr;
    Spinner* reloading_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QWidget* avatarBox_ = nullptr;
    QLabel* client_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* description_ = nullptr;
    InstalmentStatusChip* status_ = nullptr;
    InstalmentProgressBar* progress_ = nullptr;
    QLabel* paidCount_ = nullptr;
    QWidget* documents_ = nullptr;
    AppButton* imageChip_ = nullptr;
    AppButton* pdfChip_ = nullptr;
    std::optional<QString> image_;
    std::optional<QString> pdf_;
    QWidget* summaryBox_ = nullptr;
    QList<CardFrame*> summaryCards_;
    QLabel* scheduleTitle_ = nullptr;
    CardFrame* scheduleCard_ = nullptr;
    QWidget* scheduleHead_ = nullptr;
    QLabel* noSchedule_ = nullptr;
    QListView* schedule_ = nullptr;
    InstalmentScheduleModel* scheduleModel_ = nullptr;
    Subscriptions subscriptions_;
};
