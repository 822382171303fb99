#pragma once
// The quantity stepper of a catalog tile: minus, the number field, plus. Minus reports one less
// (not below 0), plus one more up to the maximum, and the field reports every number above 0 as
// it is typed (a comma is read as a point) and 0 once Enter or leaving the field commits it; the
// owner answers with setValue. The field keeps what was typed
// while it reads as the value the owner answers with, so "2." stays.
#include <QtWidgets/QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

class SupplierCatalogStepper : public QWidget {
    Q_OBJECT
public:
    explicit SupplierCatalogStepper(QWidget* parent = nullptr);

    void setValue(double value, std::optional<double> maximum);
    double value() const { return value_; }

    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QLineEdit* field() const { return field_; }

signals:
    void valueEdited(double value);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void typed(const QString& text);
    void committed();
    void retranslate();

    double value_ = 0;
    std::optional<double> maximum_;
    QToolButton* minus_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* plus_ = nullptr;
};
