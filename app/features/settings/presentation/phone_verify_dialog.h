#pragma once
// The one-time SMS code asked after a phone change, or to verify the number already saved. The
// code may be sent again at any time no request runs; there is no countdown.
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QLabel;
class TextField;

namespace settings {

class PhoneVerifyDialog : public DialogContent {
    Q_OBJECT
public:
    // phone: where the code went, stored as it is once verified.
    PhoneVerifyDialog(ProviderContainer& container, QString phone, qint64 userId, QWidget* parent = nullptr);

    TextField* codeField() const { return code_; }
    AppButton* verifyButton() const { return verify_; }
    AppButton* resendButton() const { return resend_; }
    AppButton* cancelButton() const { return cancel_; }
    bool isBusy() const { return busy_; }

    void submit();
    void resend();

protected:
    void retranslate() override;

private:
    QCoro::Task<void> sendCode(QString code);
    QCoro::Task<void> askAgain();
    void setBusy(bool busy);

    ProviderContainer& container_;
    QString phone_;
    qint64 userId_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
    TextField* code_ = nullptr;
    AppButton* resend_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* verify_ = nullptr;
};

// True once the service accepted a code; false when cancelled.
QCoro::Task<bool> showPhoneVerifyDialog(QWidget* context, ProviderContainer& container, QString phoneNumber,
                                        qint64 userId);

}  // namespace settings
