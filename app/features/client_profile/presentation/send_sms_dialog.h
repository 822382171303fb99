/*
 * Declares a dialog that keeps its state in plain fields and paints it through one render method,
 * together with the builders of its context entries and the function that opens it. chooseType and
 * chooseContext both lead to loadPreview; loadPreview and send each start a coroutine that comes
 * back to the dialog through a QPointer. The getters expose the state and the widgets to other
 * code.
 */
#pragma once
// The dialog that sends one SMS built by the service from a template: the template type, the
// debt, instalment or rental it is about, and the service's preview of the text. Only the
// newest preview request is shown.
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// The choice of a context list: its id and label, in list order.
struct SmsContextChoice {
    qint64 id = 0;
    QString label;
};
// The three builders skip records without an id and keep the order of the rest, which matters
// because the first entry is the default choice.
QList<SmsContextChoice> smsDebtChoices(const QList<ClientSmsDebt>& debts);
QList<SmsContextChoice> smsInstallmentChoices(const QList<ClientSmsInstallment>& installments);
QList<SmsContextChoice> smsRentalChoices(const QList<ClientSmsRental>& rentals);
// What the user is told when the client has nothing of the kind to write about.
QString smsEmptyContextText(SmsContextKind kind);

class SendSmsDialog : public DialogContent {
    Q_OBJECT
public:
    SendSmsDialog(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~SendSmsDialog() override;

    QString templateType() const { return type_; }
    SmsContextKind kind() const { return kind_; }
    qint64 contextId() const { return contextId_; }
    std::optional<QString> preview() const { return preview_; }
    std::optional<QString> error() const { return error_; }
    bool isLoadingPreview() const { return loadingPreview_; }
    bool isSending() const { return sending_; }

    QComboBox* typeBox() const { return typeBox_; }
    QLabel* typeError() const { return typeError_; }
    QWidget* contextRow() const { return contextRow_; }
    QLabel* contextLabel() const { return contextLabel_; }
    QComboBox* contextBox() const { return contextBox_; }
    QWidget* daysBox() const { return daysBox_; }
    QLabel* daysLabel() const { return daysLabel_; }
    QLineEdit* daysValue() const { return daysValue_; }
    QLabel* previewLabel() const { return previewLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }
    AppButton* sendButton() const { return send_; }
    AppButton* cancelButton() const { return cancel_; }

    void chooseType(const QString& type);
    void chooseContext(qint64 id);
    void loadPreview();
    void send();

protected:
    void retranslate() override;

private:
    // Static, so that no hidden this is used after a wait: self turns null once the dialog is gone
    // and has to be checked again after each co_await.
    static QCoro::Task<void> runPreview(QPointer<SendSmsDialog> self, int number);
    static QCoro::Task<void> runSend(QPointer<SendSmsDialog> self);
    void render();
    void watchContext();
    QList<SmsContextChoice> contextChoices() const;
    std::optional<SmsTemplate> templateOf(const QString& type) const;
    SmsTarget target() const;

    // Held by reference, so the container must outlive the dialog and its running coroutines.
    ProviderContainer& container_;
    qint64 clientId_;
    // Changes together with kind_ in chooseType; the two have to match, as target() picks the id
    // field by kind_.
    QString type_ = QStringLiteral("current_balance");
    SmsContextKind kind_ = SmsContextKind::none;
    // 0 means that nothing is chosen yet; send refuses it for kinds that need a record.
    qint64 contextId_ = 0;
    std::optional<QString> preview_;
    bool loadingPreview_ = false;
    bool sending_ = false;
    std::optional<QString> error_;
    // Number of the newest preview request; a coroutine holding another number drops its result.
    int previewNumber_ = 0;
    // True while render runs, to turn away nested calls.
    bool rendering_ = false;

    QLabel* title_ = nullptr;
    QToolButton* settings_ = nullptr;
    QLabel* typeHead_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLabel* typeError_ = nullptr;
    QWidget* contextRow_ = nullptr;
    QLabel* contextLabel_ = nullptr;
    QComboBox* contextBox_ = nullptr;
    QWidget* daysBox_ = nullptr;
    QLabel* daysLabel_ = nullptr;
    QLineEdit* daysValue_ = nullptr;
    QLabel* previewHead_ = nullptr;
    QStackedWidget* previewStack_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* send_ = nullptr;
    Subscriptions subscriptions_;
    // Kept apart from subscriptions_ because it is replaced when the kind changes, while the
    // others stay for the life of the dialog.
    Subscription contextSubscription_;
};

SendSmsDialog* openSendSmsDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
