#pragma once
// The shop's automatic debt reminders by SMS (before, on and after the due date, and the hour
// they go out), and the section of a linked client's transaction settings.
#include "core/state/subscription.h"
#include "features/client_profile/data/client_profile_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QTime>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class ErrorView;
class ProviderContainer;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// "HH:mm" of a stored "HH:mm[:ss]"; none unless its first two parts are integers.
std::optional<QTime> smsTimeFromText(const std::optional<QString>& text);
QString smsTimeText(const std::optional<QTime>& time);  // "--:--" for none

class DebtSettingsDialog : public DialogContent {
    Q_OBJECT
public:
    explicit DebtSettingsDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtSettingsDialog() override;

    bool isLoaded() const { return loaded_; }
    QAbstractButton* beforeSwitch() const { return before_; }
    QAbstractButton* onSwitch() const { return on_; }
    QAbstractButton* afterSwitch() const { return after_; }
    QLineEdit* daysBeforeField() const { return daysBefore_; }
    QLineEdit* daysAfterField() const { return daysAfter_; }
    AppButton* timeButton() const { return time_; }
    std::optional<QTime> chosenTime() const { return chosenTime_; }
    void setChosenTime(std::optional<QTime> time);
    QLabel* errorLine() const { return error_; }
    AppButton* saveButton() const { return save_; }
    ErrorView* errorView() const;
    void save();

protected:
    void retranslate() override;

private:
    void onSettings();
    void init(const ShopSmsSettings& settings);
    void render();

    ProviderContainer& container_;
    bool loaded_ = false;
    bool saving_ = false;
    std::optional<QTime> chosenTime_;
    QLabel* title_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QAbstractButton* before_ = nullptr;
    QAbstractButton* on_ = nullptr;
    QAbstractButton* after_ = nullptr;
    QLabel* beforeLabel_ = nullptr;
    QLabel* onLabel_ = nullptr;
    QLabel* afterLabel_ = nullptr;
    QWidget* beforeRow_ = nullptr;
    QWidget* afterRow_ = nullptr;
    QLineEdit* daysBefore_ = nullptr;
    QLineEdit* daysAfter_ = nullptr;
    QList<QLabel*> dayWords_;
    QLabel* beforeTail_ = nullptr;
    QLabel* afterTail_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    AppButton* time_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
    Subscriptions subscriptions_;
};

DebtSettingsDialog* openDebtSettingsDialog(QWidget* context, ProviderContainer& container);
// Completes when the dialog closes.
QCoro::Task<void> showDebtSettingsDialog(QWidget* context, ProviderContainer& container);

// For a client linked to the shop through the service: whether the shop accepts the entries the
// client records and whether the client may record income and expense, each as the shop's own
// setting or overridden; a change waits for the client's confirmation.
class TransactionSettingsSection : public QWidget {
    Q_OBJECT
public:
    TransactionSettingsSection(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~TransactionSettingsSection() override;

    // The chips of one row: the shop's value, yes, no.
    QList<AppButton*> chips(const QString& key) const;
    QWidget* pendingBox() const { return pending_; }
    QLabel* rejectedLine() const { return rejected_; }
    AppButton* cancelRequestButton() const { return cancelRequest_; }
    std::optional<QString> runningKey() const { return running_; }
    void change(std::optional<QString> key, std::optional<bool> value, bool cancel = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    std::optional<QString> running_;
    QVBoxLayout* body_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* pending_ = nullptr;
    QLabel* rejected_ = nullptr;
    AppButton* cancelRequest_ = nullptr;
    QHash<QString, QList<AppButton*>> chips_;
    Subscriptions subscriptions_;
};
