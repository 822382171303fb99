/*
 * Declares the recovery page widget. Its private handlers change the mode, the sent address and
 * the busy flag, and refresh() derives the visible step and the enabled buttons from them. Each
 * submit method checks the input and starts the matching run coroutine, which reports back to the
 * page. The getters hand out child widgets, so that the page's test can type, click and read the
 * state.
 */
#pragma once
// "/forgot-password": by phone (a code is sent and the code page takes over in reset mode) or
// by e-mail (the code and the new password are taken here).
#include "features/auth/presentation/auth_form.h"
#include "router/navigator.h"
#include "shared/widgets/text_field.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AuthSplitLayout;
class PhoneField;
class ProviderContainer;
class QLabel;
class QLineEdit;

class ForgotPasswordPage : public QWidget {
    Q_OBJECT
public:
    enum class Mode { phone, email };

    ForgotPasswordPage(ProviderContainer& container, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // Empty until a code request has succeeded, and empty again after the user chooses another
    // e-mail.
    std::optional<QString> sentTo() const { return sentTo_; }

    AppButton* phoneSegment() const { return phoneSegment_; }
    AppButton* emailSegment() const { return emailSegment_; }
    PhoneField* phoneField() const { return phone_; }
    TextField* emailField() const { return email_; }
    TextField* codeField() const { return code_; }
    TextField* newPasswordField() const { return newPassword_; }
    TextField* confirmField() const { return confirm_; }
    AppButton* phoneNext() const { return phoneNext_; }
    AppButton* emailNext() const { return emailNext_; }
    AppButton* saveButton() const { return save_; }
    AppButton* otherEmailButton() const { return otherEmail_; }
    QLabel* errorLabel() const { return error_; }
    AuthSplitLayout* frame() const { return frame_; }

    // Needs no page object and accepts blanks around the address.
    static bool isEmail(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refresh();
    bool emailValid() const;
    bool resetValid() const;
    void setBusy(bool busy);
    void submitPhone();
    void sendEmailCode();
    void resetByEmail();
    // The coroutines take their arguments by value, since they outlive the call that starts them.
    QCoro::Task<void> runPhone(QString digits);
    QCoro::Task<void> runSendEmail(QString email);
    QCoro::Task<void> runReset(QString email, QString password, QString code);

    // Held by reference and read again at each request, so the container must outlive the page.
    ProviderContainer& container_;
    Navigator& nav_;
    AuthSplitLayout* frame_;
    QLabel* title_;
    AppButton* phoneSegment_;
    AppButton* emailSegment_;
    QWidget* phoneStep_;
    QLabel* phoneIntro_;
    PhoneField* phone_;
    QLabel* phoneNote_;
    AppButton* phoneNext_;
    QWidget* emailStep_;
    QLabel* emailIntro_;
    TextField* email_;
    AppButton* emailNext_;
    QWidget* codeStep_;
    QLabel* codeIntro_;
    TextField* code_;
    TextField* newPassword_;
    TextField* confirm_;
    QLabel* spamNote_;
    AppButton* otherEmail_;
    AppButton* save_;
    QLabel* error_;
    Mode mode_ = Mode::phone;
    // Chooses between the two e-mail steps: no value shows the address field, a value shows the
    // code and password fields.
    std::optional<QString> sentTo_;
    // True from a submit until its answer; meanwhile mode switches and further submits are
    // ignored.
    bool busy_ = false;
    bool shown_ = false;
};
