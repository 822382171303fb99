/*
 * Keeps the state of the code page and offers its widgets to callers through plain accessors. The
 * arguments given at construction decide which widgets are built, so pointers start as null and
 * those of the other mode stay null. Typing enters through CodeField, verify() chooses one of the
 * coroutines by args_, and remaining_ and loading_ decide through refresh() what can be used.
 */
#pragma once
// "/otp": the 4-digit code sent by SMS. In registration it signs the new user in; in password
// reset it also takes the new password. Another code may be asked for after 120 s.
#include "core/time/clock.h"
#include "features/auth/presentation/auth_form.h"
#include "router/navigator.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QMetaType>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AuthSplitLayout;
class ProviderContainer;
class QLabel;
class QLineEdit;

struct OtpArgs {
    // Registration: "+" and digits as the phone field made them; reset: nine national digits.
    QString phone;
    // Decides whether a password field is built and which request verify() sends.
    bool isReset = false;
};
// Lets the arguments travel in a QVariant, which a data column of Qt Test needs too.
Q_DECLARE_METATYPE(OtpArgs)

// Four boxes over a hidden field that takes the typing.
class CodeField : public QWidget {
    Q_OBJECT
public:
    explicit CodeField(QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void clear();
    void focusCode();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Child of this widget, which deletes it.
    QLineEdit* edit_;
};

class OtpPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 120;

    OtpPage(ProviderContainer& container, std::optional<OtpArgs> args, QWidget* parent = nullptr);

    bool hasArgs() const { return args_.has_value(); }
    // Null without arguments, like the other widgets of the form.
    CodeField* codeField() const { return code_; }
    // Null unless the page was opened for a password reset.
    TextField* passwordField() const { return password_; }
    AppButton* submitButton() const { return submit_; }
    AppButton* clearButton() const { return clear_; }
    AppButton* resendButton() const { return resend_; }
    QLabel* countdownLabel() const { return countdown_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* phoneLine() const { return subtitle_; }
    // Null when the page has arguments.
    AppButton* signInButton() const { return signIn_; }
    AuthSplitLayout* frame() const { return frame_; }
    int remainingSeconds() const { return remaining_; }
    bool isLoading() const { return loading_; }

    // Does nothing while a request runs or the input is incomplete.
    void verify();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMissing(QWidget* form);
    void buildForm(QWidget* form);
    void retranslate();
    void refresh();
    void startCountdown();
    void setLoading(bool loading);
    QCoro::Task<void> verifyCode(QString code);
    QCoro::Task<void> changePassword(QString code, QString password);
    QCoro::Task<void> resend();

    ProviderContainer& container_;
    Navigator& nav_;
    std::optional<OtpArgs> args_;
    AuthSplitLayout* frame_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    CodeField* code_ = nullptr;
    AppButton* clear_ = nullptr;
    QLabel* countdown_ = nullptr;
    AppButton* resend_ = nullptr;
    TextField* password_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* submit_ = nullptr;
    QLabel* missing_ = nullptr;
    AppButton* signIn_ = nullptr;
    Timer ticker_;
    // Seconds until another code may be asked for; 0 shows the resend button.
    int remaining_ = 0;
    // Blocks a second submit. Set it through setLoading(), so that the controls follow.
    bool loading_ = false;
    // Set by the first show event, which alone gives the focus.
    bool shown_ = false;
};
