#pragma once
// The desk calculator's key-by-key state machine: a pocket calculator that applies operations
// strictly left to right, on exact number texts. It knows nothing of the screen.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

class CalculatorEngine {
public:
    // "0".."9", ".", "+", "-", "×", "÷", "%", "=" and "C"; any other key is ignored.
    void press(QStringView key);
    // The backspace key.
    void deleteLastDigit();

    // "1234567.500" -> "1 234 567.5", "0012" -> "12", "12." -> "12"; "" and "Error" -> "0".
    static QString formatNumber(QStringView number);

    // A formatted number, a number being typed, or "Error".
    const QString& display() const { return display_; }
    // The number being typed exactly as typed, or the last result.
    const QString& input() const { return input_; }
    const std::optional<QString>& operand() const { return operand_; }
    const std::optional<QString>& pendingOperator() const { return operator_; }
    bool startNew() const { return startNew_; }

private:
    QString currentNumber() const;
    QString readOperand() const;
    void fail();
    void clear();

    QString display_ = QStringLiteral("0");
    QString input_;
    std::optional<QString> operand_;
    std::optional<QString> operator_;
    bool startNew_ = false;
};
