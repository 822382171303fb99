#pragma once
// The bar under the catalog while its cart holds something: how many products, the totals per
// currency, "Clear" and the order button, which spins and takes no clicks while an order is
// under way.
#include "shared/widgets/card_frame.h"

class AppButton;
class QLabel;

class SupplierCatalogCartBar : public CardFrame {
    Q_OBJECT
public:
    explicit SupplierCatalogCartBar(QWidget* parent = nullptr);

    void setCart(int products, const QString& totals, bool submitting);

    QLabel* countLabel() const { return count_; }
    QLabel* totalsLabel() const { return totals_; }
    AppButton* clearButton() const { return clear_; }
    AppButton* orderButton() const { return order_; }

signals:
    void clearPressed();
    void orderPressed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    int products_ = 0;
    QLabel* icon_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* totals_ = nullptr;
    AppButton* clear_ = nullptr;
    AppButton* order_ = nullptr;
};
