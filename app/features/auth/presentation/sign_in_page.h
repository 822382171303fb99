/*
 * Declares the sign-in page as a widget that keeps plain pointers to its children and runs the
 * request as a coroutine. submit() is public because buttons, fields and tests all call it;
 * signIn() stays private since it relies on the checks and the busy state submit() has set.
 */
#pragma once
// "/sign-in": a phone number and a password. On success the session changes and the router
// takes the user away; the page itself goes nowhere.
#include "features/auth/presentation/auth_form.h"
#include "router/navigator.h"
#include "shared/widgets/text_field.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class AuthSplitLayout;
class CountryPhoneField;
class ProviderContainer;
class QLabel;

class SignInPage : public QWidget {
    Q_OBJECT
public:
    SignInPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The getters hand out the page's own widgets, valid only while the page lives.
    CountryPhoneField* phoneField() const { return phone_; }
    TextField* passwordField() const { return password_; }
    AppButton* submitButton() const { return submit_; }
    AppButton* forgotButton() const { return forgot_; }
    AppButton* signUpButton() const { return signUp_; }
    QLabel* errorLabel() const { return error_; }
    AuthSplitLayout* frame() const { return frame_; }
    bool isLoading() const { return loading_; }

    void submit();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void setLoading(bool loading);
    QCoro::Task<void> signIn(QString phone, QString password);

    ProviderContainer& container_;
    Navigator& nav_;
    // These pointers have no initial value; the constructor sets them before anything reads them.
    AuthSplitLayout* frame_;
    QLabel* greeting_;
    QLabel* title_;
    CountryPhoneField* phone_;
    TextField* password_;
    AppButton* forgot_;
    QLabel* error_;
    AppButton* submit_;
    QLabel* noAccount_;
    AppButton* signUp_;
    // True from an accepted submit() until signIn() resumes; submit() does nothing meanwhile.
    bool loading_ = false;
    bool shown_ = false;
};
