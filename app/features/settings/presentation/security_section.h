#pragma once
// The security section: the password change (an owner gives the old password and the new one
// twice, a seller only the new one) above the PIN-lock card. Parts are named for tests:
// "oldPasswordField", "newPasswordField", "confirmPasswordField" (TextFields), "passwordSave".
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class CardFrame;
class ProviderContainer;
class TextField;

namespace settings {

class SectionScaffold;

class SecuritySection : public QWidget {
    Q_OBJECT
public:
    explicit SecuritySection(ProviderContainer& container, QWidget* parent = nullptr);
    ~SecuritySection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    // Null for a seller.
    TextField* oldField() const { return old_; }
    TextField* newField() const { return new_; }
    // Null for a seller.
    TextField* confirmField() const { return confirm_; }
    AppButton* saveButton() const { return save_; }
    bool isSeller() const { return seller_; }
    bool isObscured() const { return obscured_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Problem { required, mismatch };

    void buildForm();
    void retranslate();
    void showErrors();
    void submit();
    QCoro::Task<void> send();

    ProviderContainer& container_;
    SectionScaffold* scaffold_ = nullptr;
    CardFrame* card_ = nullptr;
    QWidget* form_ = nullptr;
    TextField* old_ = nullptr;
    TextField* new_ = nullptr;
    TextField* confirm_ = nullptr;
    AppButton* save_ = nullptr;
    bool seller_ = false;
    bool obscured_ = true;
    bool saving_ = false;
    // Counts the forms built, so that an answer for a form rebuilt meanwhile leaves the new one.
    int formGeneration_ = 0;
    std::optional<Problem> oldError_;
    std::optional<Problem> newError_;
    std::optional<Problem> confirmError_;
    Subscriptions subscriptions_;
};

}  // namespace settings
