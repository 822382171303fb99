#pragma once
// What the confirmation cards and dialogs share: the colour and kind of a confirmation, the
// tinted block with the amount that will be written into the books, and the status pill.
#include "features/transaction_confirmation/data/confirmation_models.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <optional>

class QLabel;

// The error colour for a debt, else the green.
QColor confirmationColor(const TransactionConfirmation& confirmation);
// "Приход на склад" for a warehouse intake, else "Доход" for income, else "Расход".
QString confirmationKindLabel(const TransactionConfirmation& confirmation);

class ConfirmationAmountBlock : public QFrame {
    Q_OBJECT
public:
    ConfirmationAmountBlock(TransactionConfirmation confirmation, bool large, QWidget* parent = nullptr);

    QLabel* kindLabel() const { return kind_; }
    QLabel* amountLabel() const { return amount_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TransactionConfirmation confirmation_;
    QColor color_;
    QLabel* kind_;
    QLabel* amount_;
};

struct ConfirmationPillLook {
    QString text;
    QColor color;
};
ConfirmationPillLook confirmationPillLook(const std::optional<QString>& status);

class ConfirmationStatusPill : public QWidget {
    Q_OBJECT
public:
    ConfirmationStatusPill(std::optional<QString> status, std::optional<QString> reason, QWidget* parent = nullptr);

    QString text() const { return look_.text; }
    QColor color() const { return look_.color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::optional<QString> status_;
    std::optional<QString> reason_;
    ConfirmationPillLook look_;
};
