#pragma once
// The page the lock shows: enter the PIN, five wrong ones give a 30-second pause, or leave
// through "forgot PIN", which signs out. Made afresh for every locking, so a new locking
// starts with an empty entry and no count.
#include "core/state/subscription.h"
#include "core/time/clock.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <optional>

class IconWidget;
class PinDots;
class PinPad;
class ProviderContainer;
class QLabel;
class QPushButton;

class EnterPinCodePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWrongTries = 5;
    static constexpr int cooldownSeconds = 30;

    explicit EnterPinCodePage(ProviderContainer& container, QWidget* parent = nullptr);
    ~EnterPinCodePage() override;

    const QString& entered() const { return entered_; }
    int wrongTries() const { return wrongTries_; }
    int cooldownLeft() const { return cooldown_; }
    // The wrong-PIN message shown, if any.
    std::optional<QString> error() const;

    PinPad* pad() const { return pad_; }
    PinDots* dots() const { return dots_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* forgotButton() const { return forgot_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void digit(const QString& d);
    void backspace();
    void startCooldown();
    void tick();
    void forgotPin();
    void refresh();
    void retranslate();

    ProviderContainer& container_;
    Clock& clock_;
    QString entered_;
    std::optional<int> errorTries_;  // the count the wrong-PIN message shows
    int wrongTries_ = 0;
    int cooldown_ = 0;
    Timer cooldownTimer_;
    Subscriptions subscriptions_;

    QLabel* name_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    PinDots* dots_ = nullptr;
    PinPad* pad_ = nullptr;
    QPushButton* forgot_ = nullptr;
};

// What "forgot PIN" does once confirmed: the saved accounts go first (so nobody can use the
// reset to reach them), then the PIN, then the session.
QCoro::Task<void> forgetPinAndSignOut(ProviderContainer& container);
