#pragma once
// The desk calculator over the current page: the pending operation and the display of a fresh
// CalculatorEngine, a keypad for the mouse, and the number, operator and editing keys of the
// keyboard. Nothing leaves it but a copy: Ctrl+C puts the shown number on the clipboard.
//
//   showCalculatorDialog(this);   // opens on this widget's in-window layer
#include "core/time/clock.h"
#include "features/calculator/calculator_engine.h"
#include "features/calculator/calculator_feature.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class OverlayDialog;
class QLabel;

class CalculatorKey : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { Digit, Operator, Clear, Equals, Backspace };
    CalculatorKey(QString key, Role role, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    Role role() const { return role_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
    Role role_;
    bool highlighted_ = false;
};

class CalculatorDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 380;
    static constexpr qint64 flashMs = 120;

    explicit CalculatorDialog(Clock& clock, QWidget* parent = nullptr);
    ~CalculatorDialog() override;

    const CalculatorEngine& engine() const { return engine_; }
    QLabel* displayLabel() const { return display_; }
    QLabel* pendingLabel() const { return pending_; }
    CalculatorKey* keyButton(const QString& key) const;
    QAbstractButton* closeButton() const { return close_; }
    const std::optional<QString>& lastPressed() const { return lastPressed_; }

    // The one way keys reach the engine, from the keypad and the keyboard ("⌫" deletes).
    void press(const QString& key);

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitDisplay();
    void retranslate();
    std::optional<QString> keyFor(const QKeyEvent* event) const;

    Clock& clock_;
    CalculatorEngine engine_;
    std::optional<QString> lastPressed_;
    Timer flash_;
    QWidget* header_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QLabel* pending_ = nullptr;
    QLabel* display_ = nullptr;
    QList<CalculatorKey*> keys_;
};
