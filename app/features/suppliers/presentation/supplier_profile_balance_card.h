#pragma once
// The balance card of a supplier's page: the supplier's balance in the listed currencies, side
// by side (column mode), or the page currency's totals under a row of currency chips (single
// mode). A tap picks the page currency; a right click or a long press sets or removes the
// supplier's preferred currency. Nothing shows until the supplier's detail is in.
#include "core/currency/currency_models.h"
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class CardFrame;
class FlowLayout;
class ProviderContainer;
class QHBoxLayout;
class QToolButton;

// The shop currencies in their order; with a non-empty enabled list, only those in it or equal
// to the page currency.
QList<CurrencyInfo> supplierListedCurrencies(const QList<CurrencyInfo>& shopCurrencies,
                                             const std::optional<QList<qint64>>& enabledIds, qint64 pageCurrencyId);
// Columns need at least two listed currencies and either switch on.
bool supplierBalanceInColumns(qsizetype listed, bool supplierMultiBalance, bool shopMultiBalance);

class SupplierProfileBalanceCard : public QWidget {
    Q_OBJECT
public:
    SupplierProfileBalanceCard(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierProfileBalanceCard() override;

    bool inColumns() const { return inColumns_; }
    QList<qint64> listedIds() const;
    QList<AppButton*> chips() const { return chips_; }
    QList<CardFrame*> columns() const { return columns_; }
    QToolButton* gear() const { return gear_; }
    // The totals line's texts (single mode), in order.
    QStringList totalsTexts() const;
    // Asks to make the currency the preferred one, or to remove it when it is that already.
    void togglePreferred(qint64 currencyId);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void clear();
    void pick(qint64 currencyId);
    void watchPreferredGestures(QWidget* target, qint64 currencyId);
    QWidget* buildColumn(const CurrencyInfo& currency, qint64 pageCurrency, std::optional<qint64> preferred);
    void buildTotals();
    void openCurrencies();

    ProviderContainer& container_;
    qint64 supplierId_;
    CardFrame* card_;
    QHBoxLayout* head_;
    QWidget* chipsBox_;
    FlowLayout* chipsRow_;
    QWidget* body_;
    FlowLayout* bodyRow_;
    QToolButton* gear_;
    QList<AppButton*> chips_;
    QList<CardFrame*> columns_;
    QList<CurrencyInfo> listed_;
    bool inColumns_ = false;
    Subscriptions subscriptions_;
    Subscriptions summarySubscriptions_;
};
