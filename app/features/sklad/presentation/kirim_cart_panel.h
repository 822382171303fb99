#pragma once
// The goods-receipt cart beside the warehouse table: its lines with quantity and cost, the cost
// totals per currency and the button that hands the cart to goods receipt. The page owns the
// cart; the panel shows it and reports what the user did.
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>

class AppButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QtyInput;
class QtyRoundButton;

// Spaces removed, "," read as "."; none for text that is no number.
std::optional<double> parseKirimCost(QStringView cost);

// The cost totals in the order their currencies first occur, and how many lines have no cost.
struct KirimTotals {
    QList<QPair<QString, double>> byCurrency;  // code ("" without one) -> total
    int withoutCost = 0;
    // One text per currency: "24 000 UZS"; "0" without any total.
    QStringList lines() const;
};
KirimTotals kirimTotals(const QList<SkladKirimItem>& items);

// Minus, the quantity field and plus; only plus at 0 or less.
class KirimQtyStepper : public QWidget {
    Q_OBJECT
public:
    explicit KirimQtyStepper(QWidget* parent = nullptr);
    void setQuantity(double quantity);
    QtyInput* input() const { return input_; }
    QtyRoundButton* minus() const { return minus_; }
    QtyRoundButton* plus() const { return plus_; }

signals:
    void quantityChanged(double quantity);

private:
    double quantity_ = 0;
    QtyRoundButton* minus_;
    QtyInput* input_;
    QtyRoundButton* plus_;
};

class KirimCartRow : public QWidget {
    Q_OBJECT
public:
    KirimCartRow(const SkladKirimItem& item, QWidget* parent = nullptr);
    void update(const SkladKirimItem& item);
    qint64 productId() const { return productId_; }
    KirimQtyStepper* stepper() const { return stepper_; }
    QLineEdit* cost() const { return cost_; }
    QToolButton* remove() const { return remove_; }

signals:
    void quantityChanged(double quantity);
    void costChanged(const QString& text);

private:
    qint64 productId_;
    QLabel* name_;
    QLabel* stock_;
    QToolButton* remove_;
    KirimQtyStepper* stepper_;
    QLineEdit* cost_;
    QLabel* sum_;
};

class KirimCartPanel : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const SkladKirimItem&, double)> quantity;
        std::function<void(const SkladKirimItem&, const QString&)> cost;
        std::function<void()> clear;
        std::function<void()> submit;
        std::function<void()> history;  // empty: no history button
    };

    KirimCartPanel(Callbacks callbacks, QWidget* parent = nullptr);
    void setItems(const QList<SkladKirimItem>& items);

    QLabel* title() const { return title_; }
    QToolButton* clearButton() const { return clear_; }
    AppButton* submitButton() const { return submit_; }
    QLabel* totals() const { return totals_; }
    QLabel* warning() const { return warning_; }
    KirimCartRow* row(qint64 productId) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Callbacks callbacks_;
    QList<SkladKirimItem> items_;
    QLabel* title_;
    AppButton* history_ = nullptr;
    QToolButton* clear_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QWidget* empty_;
    QLabel* emptyText_;
    QLabel* totalTitle_;
    QLabel* totals_;
    QLabel* warning_;
    AppButton* submit_;
    QLabel* caption_;
    QHash<qint64, QPointer<KirimCartRow>> rowOf_;
};
