#pragma once
// The keypad and the dot row of the PIN pages.
//
// Typed keys are held back until 80 ms pass without a further key and only then handed on as
// digits: a barcode scanner types a whole code in one quick burst, often ending in Enter, and
// its digits must neither unlock nor count as a wrong PIN. A burst of more than 4 keys, or one
// ending in Enter, is dropped whole. Clicked keys go on at once.
#include "core/time/clock.h"

#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class PinKey;

class PinPad : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 burstQuietMs = 80;
    static constexpr int maxBurstKeys = 4;

    explicit PinPad(Clock& clock, QWidget* parent = nullptr);

    // Disabled, the keys do not react and typed keys are passed on (the pad keeps the focus,
    // so typing works again the moment it is enabled).
    void setPadEnabled(bool enabled);
    bool isPadEnabled() const { return enabled_; }

    // The key of a digit ("0".."9") or of backspace ("⌫").
    QAbstractButton* key(const QString& label) const;

    // A key typed while the pad or a control beside it has the focus: whether the pad took it.
    bool handleKey(QKeyEvent* event);

signals:
    void digitPressed(const QString& digit);
    void backspacePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Typed { Digit, Backspace };
    struct TypedKey {
        Typed kind;
        QString digit;
    };
    void type(TypedKey key);
    void endBurst();
    void dropBurst();
    void deliver(const TypedKey& key);

    Clock& clock_;
    bool enabled_ = true;
    QList<PinKey*> keys_;
    QList<TypedKey> burst_;
    bool burstRejected_ = false;
    qint64 lastKeyMs_ = 0;
    Timer quiet_;
};

// Four circles: filled up to the count, in the error colour while an error shows.
class PinDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotSize = 18;
    static constexpr int gap = 10;
    static constexpr qint64 animationMs = 150;

    explicit PinDots(Clock& clock, QWidget* parent = nullptr);

    void setState(int filled, bool error);
    int filled() const { return filled_; }
    bool isError() const { return error_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock_;
    int filled_ = 0;
    bool error_ = false;
    int from_ = 0;
    qint64 changedMs_ = 0;
    Timer frames_;
};
