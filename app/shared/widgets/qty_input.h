#pragma once
// The quantity field of the trade screens (the warehouse cart, the point of sale) and its round
// plus and minus buttons. The field shows formatTradeQuantity of its value ("1,234.5"), selects
// everything when clicked, and commits the typed text on Enter or when it loses the focus.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

#include <optional>

// A typed quantity. A comma is a group mark only where it stands as one (between groups of
// three digits before any point: "1,234.50" is 1234.5, "1,500" is 1500); any other comma is
// the decimal point ("1,5" is 1.5). Spaces are ignored; none when it is no number.
std::optional<double> parseQtyText(QStringView text);

class QtyInput : public QLineEdit {
    Q_OBJECT
public:
    explicit QtyInput(double value = 0, QWidget* parent = nullptr);

    double value() const { return value_; }
    // A value changed from outside; shown unless the user is typing.
    void setValue(double value);

signals:
    // A committed value different from the current one. The owner answers with setValue before
    // the signal returns; the field then shows the answer.
    void valueEdited(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void commit();
    void showValue();

    double value_ = 0;
    bool selectOnRelease_ = false;
};

// A round 34 × 34 button with a white plus or minus.
class QtyRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Sign { plus, minus };
    explicit QtyRoundButton(Sign sign, QWidget* parent = nullptr);
    Sign sign() const { return sign_; }
    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sign sign_;
};
