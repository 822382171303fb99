#pragma once
// The instalments page's by-client view: the shop's clients with agreements, one currency at a
// time (a chip per currency with what is left and how many clients), paged; a row opens the
// client's agreements.
#include "core/state/subscription.h"
#include "features/instalments/data/instalment_models.h"
#include "features/instalments/presentation/instalments_table_card.h"

#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class ProviderContainer;
class ShopInstallmentClientsListModel;

class ShopInstallmentClientsView : public QWidget {
    Q_OBJECT
public:
    using OpenClient = std::function<void(const ShopInstallmentClient&)>;

    ShopInstallmentClientsView(ProviderContainer& container, OpenClient openClient, QWidget* parent = nullptr);
    ~ShopInstallmentClientsView() override;

    // A click on a row, or Enter on the current one.
    void openRow(int row);

    QList<AppButton*> currencyChips() const { return chips_; }
    const InstalmentsTableCard& table() const { return table_; }
    ShopInstallmentClientsListModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderChips(const ShopInstallmentClientsPage* page, std::optional<qint64> queryCurrency);

    ProviderContainer& container_;
    OpenClient openClient_;
    QWidget* chipBox_ = nullptr;
    QList<AppButton*> chips_;
    QList<ShopInstallmentCurrency> chipCurrencies_;
    InstalmentsTableCard table_;
    ShopInstallmentClientsListModel* model_ = nullptr;
    Subscriptions subscriptions_;
};
