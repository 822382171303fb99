#pragma once
// Setting or changing the PIN: enter it, enter it again, and it is saved (which switches the
// lock on). Closing the dialog at any step keeps the previous PIN and lock state.
#include "core/time/clock.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PinDots;
class PinPad;
class ProviderContainer;
class QGraphicsOpacityEffect;
class QLabel;

class SetPinCodePage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 fadeMs = 200;

    SetPinCodePage(ProviderContainer& container, std::function<void(bool saved)> onComplete, QWidget* parent = nullptr);

    bool isConfirming() const { return confirming_; }
    bool isSaving() const { return saving_; }
    const QString& first() const { return first_; }
    const QString& confirmation() const { return confirmation_; }
    std::optional<QString> error() const;

    PinPad* pad() const { return pad_; }
    PinDots* firstDots() const { return firstDots_; }
    PinDots* confirmDots() const { return confirmDots_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* messageLabel() const { return message_; }
    // The opacity of the confirmation row: a quarter before confirming, full while confirming.
    qreal confirmOpacity() const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void digit(const QString& d);
    void backspace();
    void setConfirming(bool confirming);
    void save(QString pin);
    void refresh();

    ProviderContainer& container_;
    Clock& clock_;
    std::function<void(bool)> onComplete_;
    QString first_;
    QString confirmation_;
    bool confirming_ = false;
    bool mismatch_ = false;
    bool saving_ = false;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* message_ = nullptr;
    PinDots* firstDots_ = nullptr;
    PinDots* confirmDots_ = nullptr;
    QGraphicsOpacityEffect* confirmFade_ = nullptr;
    qreal fadeFrom_ = 0.25;
    qint64 fadeStartMs_ = 0;
    Timer fadeFrames_;
    PinPad* pad_ = nullptr;
};

// Opens the set-PIN dialog above context: true once a new PIN is saved, false when it was
// closed without saving (the cross, a click outside or Esc).
QCoro::Task<bool> showSetPinCodeDialog(QWidget* context, ProviderContainer& container);
