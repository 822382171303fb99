#pragma once
// The employee's balance in the page's currency on a tint of its sign's colour, with a spinner
// while it reloads, and what he earned and was paid side by side under it.
#include "features/employees/data/employees_models.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class Spinner;

namespace employees {

class EmployeeBalanceCard : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeBalanceCard(QWidget* parent = nullptr);

    void setHistory(const EmployeeTransactionHistory& history, bool reloading);
    QString balanceText() const;
    // The error colour above zero, green below, muted at zero.
    QColor signColor() const;
    QString earnedText() const;
    QString paidText() const;
    bool isReloading() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EmployeeTransactionHistory history_;
    Spinner* spinner_;
};

}  // namespace employees
