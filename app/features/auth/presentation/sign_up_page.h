#pragma once
// "/sign-up": name, phone in a chosen country, password and an optional referral code, after
// both legal documents are ticked. Ends on the code page, or, when the service needs no code,
// completes the registration itself with the token it handed out.
#include "features/auth/data/auth_models.h"
#include "features/auth/presentation/auth_form.h"
#include "router/navigator.h"
#include "shared/widgets/text_field.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AuthSplitLayout;
class CountryPhoneField;
class LegalDocCheckbox;
class ProviderContainer;
class QLabel;

class SignUpPage : public QWidget {
    Q_OBJECT
public:
    SignUpPage(ProviderContainer& container, QWidget* parent = nullptr);

    TextField* nameField() const { return name_; }
    CountryPhoneField* phoneField() const { return phone_; }
    TextField* passwordField() const { return password_; }
    TextField* referralField() const { return referral_; }
    LegalDocCheckbox* policyLine() const { return policy_; }
    LegalDocCheckbox* offerLine() const { return offer_; }
    AppButton* submitButton() const { return submit_; }
    AppButton* signInButton() const { return signIn_; }
    QLabel* errorLabel() const { return error_; }
    AuthSplitLayout* frame() const { return frame_; }
    bool hasRegistrationToken() const { return registrationToken_.has_value(); }

    bool canSubmit() const;
    void submit();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refresh();
    void edited();
    bool validate();
    void setLoading(bool loading);
    QCoro::Task<void> run();
    // true when the user is now signed in.
    QCoro::Task<bool> completeWithoutOtp(QString token);

    ProviderContainer& container_;
    Navigator& nav_;
    AuthSplitLayout* frame_;
    QLabel* title_;
    TextField* name_;
    CountryPhoneField* phone_;
    TextField* password_;
    TextField* referral_;
    LegalDocCheckbox* policy_;
    LegalDocCheckbox* offer_;
    QLabel* error_;
    AppButton* submit_;
    QLabel* haveAccount_;
    AppButton* signIn_;
    std::optional<BusinessCountry> country_;
    std::optional<QString> registrationToken_;
    bool policyAccepted_ = false;
    bool offerAccepted_ = false;
    bool loading_ = false;
    bool shown_ = false;
};
